# Read by CPack for each generator, after CPackConfig.cmake and cpack's -D options, so that what
# follows from the version holds for a version given there too.

# Windows wants four numbers in a version block.
set(CPACK_VEILBOX_VERSION4 ${CPACK_PACKAGE_VERSION})
while(CPACK_VEILBOX_VERSION4 MATCHES "^[0-9]+(\\.[0-9]+)?(\\.[0-9]+)?$")
  string(APPEND CPACK_VEILBOX_VERSION4 ".0")
endwhile()

# The setup program says what it is in its name.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}-setup")
endif()

# The staged files get the release's time (SOURCE_DATE_EPOCH) and, when scripts/sign-windows.sh
# runs CPack, the programs and the setup program's plugins are signed before they are packed.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PrepareStaged.cmake)
set(CPACK_VEILBOX_SIGN_COMMANDS "")
if(DEFINED ENV{VEILBOX_SIGN_SCRIPT})
  set(sign "'\"$ENV{VEILBOX_SIGN_SCRIPT}\" --file \"%1\"' = 0")
  set(CPACK_VEILBOX_SIGN_COMMANDS "!uninstfinalize ${sign}\n!finalize ${sign}")
  # The NSIS plugins that the setup program and the uninstaller unpack and load as they run come
  # from signed copies, which PrepareStaged.cmake makes in this folder of the package's own.
  set(CPACK_VEILBOX_SIGNED_PLUGINS signed-plugins)
endif()
