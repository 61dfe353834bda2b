# Each target's private headers lie outside the include roots it gives others, so the compiler
# itself refuses them there. A probe proves it: a file that includes a private header, built
# against the target, must fail for that very header.

# Adds the test that `header` cannot be included by a target that links `target`.
function(veilbox_add_private_include_probe name target header)
  set(source ${CMAKE_BINARY_DIR}/private-include-probes/${name}.cpp)
  file(WRITE ${source} "#include \"${header}\"\n")
  add_library(private_include_probe_${name} OBJECT EXCLUDE_FROM_ALL ${source})
  target_link_libraries(private_include_probe_${name} PRIVATE ${target})
  add_test(NAME build.private_header_out_of_reach.${name}
           COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target
                   private_include_probe_${name})
  set_tests_properties(build.private_header_out_of_reach.${name} PROPERTIES
                       PASS_REGULAR_EXPRESSION "${header}: No such file or directory")
endfunction()
