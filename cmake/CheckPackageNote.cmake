# Fails unless FILE carries a package metadata note with fileVersion VERSION.
find_program(READELF readelf REQUIRED)
execute_process(COMMAND ${READELF} --notes ${FILE} OUTPUT_VARIABLE notes RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT notes MATCHES "FDO_PACKAGING_METADATA"
   OR NOT notes MATCHES "\"fileVersion\" *: *\"${VERSION}\"")
  message(FATAL_ERROR "${FILE} carries no package note with fileVersion ${VERSION}")
endif()
