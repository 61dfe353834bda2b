# Files Debian keeps compressed (manual pages, changelogs), gzipped without a timestamp so the
# package is reproducible, and installed.

# Installs `file` (absolute, or relative to the calling folder) gzipped, as `name`.gz in
# `destination`.
function(veilbox_install_gzipped file destination name)
  cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/gzipped/${name})
  set(gzipped ${copy}.gz)
  add_custom_command(OUTPUT ${gzipped}
    COMMAND ${CMAKE_COMMAND} -E copy ${file} ${copy}
    COMMAND gzip -9nf ${copy}
    DEPENDS ${file} VERBATIM)
  string(MAKE_C_IDENTIFIER "gzip_${name}" target)
  add_custom_target(${target} ALL DEPENDS ${gzipped})
  install(FILES ${gzipped} DESTINATION ${destination})
endfunction()

# A manual page of section 1, with the project's version in its title line
# (@VEILBOX_VERSION@), in ${CMAKE_CURRENT_BINARY_DIR}/`page` for the tests to render.
function(veilbox_install_manual page)
  veilbox_configure_versioned(${page} ${page})
  veilbox_install_gzipped(${CMAKE_CURRENT_BINARY_DIR}/${page} ${CMAKE_INSTALL_MANDIR}/man1 ${page})
endfunction()
