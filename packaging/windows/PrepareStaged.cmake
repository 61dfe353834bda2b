# Run by CPack once the files are staged, before they are packed (CPACK_PRE_BUILD_SCRIPTS).
# Signs the programs and the setup program's plugins when scripts/sign-windows.sh runs CPack,
# then gives every staged file and folder the time SOURCE_DATE_EPOCH names, so that the zip and
# the setup program, which keep each file's time, come out the same from every build of one
# source.
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_DIRECTORY}/*.exe")
if(DEFINED ENV{VEILBOX_SIGN_SCRIPT} AND programs)
  execute_process(COMMAND "$ENV{VEILBOX_SIGN_SCRIPT}" --file ${programs} COMMAND_ERROR_IS_FATAL ANY)
endif()
# The setup program's NSIS plugins (NSIS's own x86-unicode folder, all of it), copied beside the
# staged files and signed there: the setup program's script takes its plugins from the copies.
if(DEFINED CPACK_VEILBOX_SIGNED_PLUGINS AND CPACK_GENERATOR STREQUAL "NSIS")
  set(makensis makensis)
  if(CPACK_NSIS_EXECUTABLE)
    set(makensis "${CPACK_NSIS_EXECUTABLE}")
  endif()
  execute_process(COMMAND "${makensis}" -HDRINFO OUTPUT_VARIABLE info COMMAND_ERROR_IS_FATAL ANY)
  if(NOT info MATCHES "NSISDIR=([^,\n]+)")
    message(FATAL_ERROR "makensis -HDRINFO names no NSISDIR: ${info}")
  endif()
  set(plugins "${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_VEILBOX_SIGNED_PLUGINS}")
  file(REMOVE_RECURSE "${plugins}")
  file(GLOB originals "${CMAKE_MATCH_1}/Plugins/x86-unicode/*.dll")
  if(NOT originals)
    message(FATAL_ERROR "no NSIS plugins in ${CMAKE_MATCH_1}/Plugins/x86-unicode")
  endif()
  file(COPY ${originals} DESTINATION "${plugins}")
  file(GLOB copies "${plugins}/*.dll")
  execute_process(COMMAND "$ENV{VEILBOX_SIGN_SCRIPT}" --file ${copies} COMMAND_ERROR_IS_FATAL ANY)
endif()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
  # The folder itself, and the setup program's picture, which it packs as a file too.
  list(APPEND staged ${CPACK_TEMPORARY_DIRECTORY} ${CPACK_VEILBOX_SIDE_PICTURE})
  execute_process(COMMAND touch --no-dereference --date=@$ENV{SOURCE_DATE_EPOCH} -- ${staged}
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
