# The host's header-only libraries and GoogleTest's sources for the Windows build. CLI11 and
# nlohmann-json are found through their own CMake packages; their imported targets name the host's
# /usr/include, which would put glibc's headers before MinGW's, so each target is pointed at a
# folder of the build's that holds a link to that library's own header folder and nothing else.
set(CLI11_DIR /usr/share/cmake/CLI11 CACHE PATH "CLI11's CMake package on the build host")
set(nlohmann_json_DIR /usr/share/cmake/nlohmann_json CACHE PATH
    "nlohmann-json's CMake package on the build host")
find_package(CLI11 2 REQUIRED CONFIG)
find_package(nlohmann_json 3 REQUIRED CONFIG)

# Usage: veilbox_narrow_host_headers(target header-folder-name)
function(veilbox_narrow_host_headers target folder)
  get_target_property(directories ${target} INTERFACE_INCLUDE_DIRECTORIES)
  set(found "")
  foreach(directory IN LISTS directories)
    if(IS_DIRECTORY "${directory}/${folder}")
      set(found "${directory}/${folder}")
      break()
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "${target} names no folder with ${folder}/ in it: ${directories}")
  endif()
  string(MAKE_C_IDENTIFIER "${target}" name)
  set(narrow ${PROJECT_BINARY_DIR}/host-headers/${name})
  file(MAKE_DIRECTORY ${narrow})
  file(CREATE_LINK ${found} ${narrow}/${folder} SYMBOLIC)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${narrow}
                                             INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${narrow})
endfunction()
veilbox_narrow_host_headers(CLI11::CLI11 CLI)
veilbox_narrow_host_headers(nlohmann_json::nlohmann_json nlohmann)

if(VEILBOX_BUILD_TESTS)
  set(VEILBOX_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
  # GoogleTest's options, set for its folder alone rather than forced into the cache.
  set(CMAKE_POLICY_DEFAULT_CMP0077 NEW)
  set(gtest_force_shared_crt OFF)
  set(BUILD_GMOCK OFF)
  set(INSTALL_GTEST OFF)
  add_subdirectory(${VEILBOX_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # GoogleTest's own CMake names its targets GTest::gtest and GTest::gtest_main as well.
  # GoogleTest's own sources are not ours to hold to our warnings.
  target_compile_options(gtest PRIVATE -w)
  target_compile_options(gtest_main PRIVATE -w)
endif()
