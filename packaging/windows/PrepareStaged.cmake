# Run by CPack once the files are staged, before they are packed (CPACK_PRE_BUILD_SCRIPTS).
# Signs the programs when scripts/sign-windows.sh runs CPack, then gives every staged file and
# folder the time SOURCE_DATE_EPOCH names, so that the zip and the setup program, which keep
# each file's time, come out the same from every build of one source.
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_DIRECTORY}/*.exe")
if(DEFINED ENV{VEILBOX_SIGN_SCRIPT} AND programs)
  execute_process(COMMAND "$ENV{VEILBOX_SIGN_SCRIPT}" --file ${programs} COMMAND_ERROR_IS_FATAL ANY)
endif()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
  # The folder itself, and the setup program's picture, which it packs as a file too.
  list(APPEND staged ${CPACK_TEMPORARY_DIRECTORY} ${CPACK_VEILBOX_SIDE_PICTURE})
  execute_process(COMMAND touch --no-dereference --date=@$ENV{SOURCE_DATE_EPOCH} -- ${staged}
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
