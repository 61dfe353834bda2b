# The compiler settings of our own code: warnings (errors in CI), the sanitizers when asked for,
# and, from Hardening.cmake, Debian's hardening. They travel on one INTERFACE target that every
# target of our own folders links, so code of others built beside ours (GoogleTest from its
# sources on Windows) is compiled as its authors meant.
add_library(veilbox_settings INTERFACE)
target_compile_options(veilbox_settings INTERFACE
  -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow)
if(VEILBOX_WARNINGS_AS_ERRORS)
  target_compile_options(veilbox_settings INTERFACE -Werror)
endif()

if(VEILBOX_SANITIZE)
  # Any finding aborts the process, so a test that trips a sanitizer fails.
  target_compile_options(veilbox_settings INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(veilbox_settings INTERFACE -fsanitize=address,undefined
                      -fno-sanitize-recover=all)
endif()

# The targets built from `directory` and the folders below it, leaving out folders of code from
# outside the source tree. Only targets that compile or link: no imported, interface or utility
# targets.
function(veilbox_collect_own_targets directory result)
  get_property(source_dir DIRECTORY ${directory} PROPERTY SOURCE_DIR)
  cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${source_dir}" NORMALIZE inside)
  if(NOT inside)
    set(${result} "" PARENT_SCOPE)
    return()
  endif()
  set(found "")
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(imported ${target} IMPORTED)
    if(NOT imported AND type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    veilbox_collect_own_targets(${subdirectory} below)
    list(APPEND found ${below})
  endforeach()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

# Gives every target of our own the settings above. Called once, after the last of them is
# defined.
function(veilbox_apply_settings_to_own_targets)
  veilbox_collect_own_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    target_link_libraries(${target} PRIVATE veilbox_settings)
  endforeach()
  list(LENGTH targets count)
  message(STATUS "Project compiler settings on ${count} targets of our own")
endfunction()
