# Headers that belong to one folder's target alone. The whole tree shares one include root, so
# the compiler cannot keep them private; a test does instead (build.private_headers_stay_private).

# Declares `target`'s private headers, given relative to the calling folder.
function(veilbox_private_headers target)
  target_sources(${target} PRIVATE ${ARGN})
  foreach(header IN LISTS ARGN)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${header})
    set_property(GLOBAL APPEND PROPERTY VEILBOX_PRIVATE_HEADERS ${relative})
  endforeach()
endfunction()

# Adds the test that fails when a file outside a private header's folder includes it.
function(veilbox_add_private_header_test)
  get_property(headers GLOBAL PROPERTY VEILBOX_PRIVATE_HEADERS)
  list(JOIN headers "," joined)
  add_test(NAME build.private_headers_stay_private
           COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DHEADERS=${joined}
                   -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CheckPrivateHeaders.cmake)
endfunction()
