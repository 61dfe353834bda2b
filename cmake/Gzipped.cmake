# Files Debian keeps compressed (manual pages, changelogs), gzipped without a timestamp so the
# package is reproducible, and installed.

# Installs `source` (relative to the calling folder) gzipped, as `name`.gz in `destination`.
function(veilbox_install_gzipped source destination name)
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/${name})
  set(gzipped ${copy}.gz)
  add_custom_command(OUTPUT ${gzipped}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/${source} ${copy}
    COMMAND gzip -9nf ${copy}
    DEPENDS ${source} VERBATIM)
  string(MAKE_C_IDENTIFIER "gzip_${name}" target)
  add_custom_target(${target} ALL DEPENDS ${gzipped})
  install(FILES ${gzipped} DESTINATION ${destination})
endfunction()

# A manual page of section 1.
function(veilbox_install_manual page)
  veilbox_install_gzipped(${page} ${CMAKE_INSTALL_MANDIR}/man1 ${page})
endfunction()
