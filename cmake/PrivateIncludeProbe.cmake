# Each target's private headers lie outside the include roots it gives others, so the compiler
# itself refuses them there. A probe proves it as part of the build: a file compiled against the
# target that asks the compiler, with C++17's __has_include, whether a private header is within
# reach (it must not be) and whether a public one is (it must be, or the probe proves nothing).

# Fails the build if `private_header` can be included by a target that links `target`, or if
# `public_header` cannot.
function(veilbox_add_private_include_probe name target private_header public_header)
  set(source ${PROJECT_BINARY_DIR}/private-include-probes/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} @ONLY CONTENT [[
#if __has_include("@private_header@")
#error "@private_header@ is within reach of the users of @target@"
#endif
#if !__has_include("@public_header@")
#error "@public_header@ is out of reach: the probe sees none of @target@'s headers"
#endif
]])
  add_library(private_include_probe_${name} OBJECT ${source})
  target_link_libraries(private_include_probe_${name} PRIVATE ${target})
endfunction()
