# The header-only libraries and GoogleTest for the Windows build, brought in explicitly: the host's
# /usr/include must not be searched, since it would pull in glibc's headers. scripts/test-windows.sh
# copies CLI11's and nlohmann-json's folders into VEILBOX_THIRD_PARTY_INCLUDE.
set(VEILBOX_THIRD_PARTY_INCLUDE "" CACHE PATH "A folder holding CLI/ and nlohmann/")
if(NOT EXISTS "${VEILBOX_THIRD_PARTY_INCLUDE}/CLI/CLI.hpp")
  message(FATAL_ERROR "VEILBOX_THIRD_PARTY_INCLUDE must hold CLI/ and nlohmann/ (scripts/test-windows.sh)")
endif()
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${VEILBOX_THIRD_PARTY_INCLUDE})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE
                           ${VEILBOX_THIRD_PARTY_INCLUDE})

if(VEILBOX_BUILD_TESTS)
  set(VEILBOX_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${VEILBOX_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # GoogleTest's own CMake names its targets GTest::gtest and GTest::gtest_main as well.
  # GoogleTest's own sources are not ours to hold to our warnings.
  target_compile_options(gtest PRIVATE -w)
  target_compile_options(gtest_main PRIVATE -w)
endif()
