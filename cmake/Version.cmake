# The project's version, from project(VERSION) alone, in the forms the build hands on.
#   VEILBOX_VERSION        1.0.0.11: --version, the version blocks, the manual pages, the metainfo
#                          and the Debian package (debian/changelog is held to it, packaging/)
#   VEILBOX_VERSION_LABEL  v1.00.00.0011: what the window's label shows, worked out here apart
#                          from the C++ that formats it, so that tests have an expectation of
#                          their own
set(VEILBOX_VERSION ${PROJECT_VERSION})
foreach(part MAJOR MINOR PATCH TWEAK)
  if(PROJECT_VERSION_${part} STREQUAL "")
    message(FATAL_ERROR "project(VERSION) needs four numbers, as the version blocks do")
  endif()
endforeach()
function(veilbox_zero_padded number width result)
  string(LENGTH "${number}" length)
  set(padded "${number}")
  while(length LESS width)
    string(PREPEND padded "0")
    math(EXPR length "${length} + 1")
  endwhile()
  set(${result} "${padded}" PARENT_SCOPE)
endfunction()
veilbox_zero_padded(${PROJECT_VERSION_MINOR} 2 minor)
veilbox_zero_padded(${PROJECT_VERSION_PATCH} 2 patch)
veilbox_zero_padded(${PROJECT_VERSION_TWEAK} 4 tweak)
set(VEILBOX_VERSION_LABEL "v${PROJECT_VERSION_MAJOR}.${minor}.${patch}.${tweak}")

# Copies `source` (relative to the calling folder) to `output` in its binary folder with
# @VEILBOX_VERSION@ and the names (cmake/ProgramNames.cmake) replaced: a manual page or the
# metainfo.
function(veilbox_configure_versioned source output)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/${source} ${CMAKE_CURRENT_BINARY_DIR}/${output} @ONLY)
endfunction()
