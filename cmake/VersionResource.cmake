# The resources every Windows executable of ours carries: a VERSIONINFO block generated from
# project(VERSION), the manifest and the program icon (ID 1, the one Explorer shows), compiled by
# windres as CMake's RC language.
enable_language(RC)
include(${CMAKE_CURRENT_LIST_DIR}/WindowsIcon.cmake)
set(VEILBOX_RC_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/VersionResource.rc.in)
# The manifest names the version too.
set(VEILBOX_MANIFEST ${PROJECT_BINARY_DIR}/Windows.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/Windows.manifest.in ${VEILBOX_MANIFEST} @ONLY)

# Usage: veilbox_add_version_resource(target NAME file-stem DESCRIPTION "text")
function(veilbox_add_version_resource target)
  cmake_parse_arguments(RC "" "NAME;DESCRIPTION" "" ${ARGN})
  string(REPLACE "." "," VERSION_COMMAS "${PROJECT_VERSION}")
  set(RC_PRODUCT_VERSION "${PROJECT_VERSION}")
  set(RC_FILE_NAME "${RC_NAME}.exe")
  set(RC_MANIFEST "${VEILBOX_MANIFEST}")
  set(RC_ICON "${VEILBOX_ICON}")
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${VEILBOX_RC_TEMPLATE} ${source} @ONLY)
  target_sources(${target} PRIVATE ${source})
  # windres reads the icon and the manifest but names neither as a dependency.
  set_source_files_properties(${source} PROPERTIES OBJECT_DEPENDS "${VEILBOX_ICON};${VEILBOX_MANIFEST}")
  add_dependencies(${target} veilbox_icon)
  # No link time in the PE header, so the same sources link to the same bytes.
  target_link_options(${target} PRIVATE -Wl,--no-insert-timestamp)
endfunction()
