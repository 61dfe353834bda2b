# The hardening Debian builds every package with, in one place: the flags dpkg-buildflags gives
# with every hardening feature on, or, where it is missing, the same set written out. On for
# Release builds (the package's), and wherever VEILBOX_HARDENING is set.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  set(hardening_default ON)
else()
  set(hardening_default OFF)
endif()
option(VEILBOX_HARDENING "Build with Debian's hardening flags" ${hardening_default})
if(NOT VEILBOX_HARDENING OR VEILBOX_SANITIZE)
  return()
endif()

find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(DPKG_BUILDFLAGS)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(hardening_${kind} UNIX_COMMAND "${flags}")
  endforeach()
else()
  set(hardening_CPPFLAGS -D_FORTIFY_SOURCE=2)
  set(hardening_CXXFLAGS -g -O2 -fstack-protector-strong -Wformat -Werror=format-security)
  set(hardening_LDFLAGS -Wl,-z,relro -Wl,-z,now)
endif()
# What Debian's newer dpkg adds: stack clash protection, and control-flow protection on x86. PIE,
# which Debian's compiler makes by default, is asked for explicitly.
list(APPEND hardening_CXXFLAGS -fstack-clash-protection)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|i.86")
  list(APPEND hardening_CXXFLAGS -fcf-protection)
endif()
include(CheckPIESupported)
check_pie_supported()

# On the project's settings target (CompilerSettings.cmake): our code only.
set_property(TARGET veilbox_settings PROPERTY INTERFACE_POSITION_INDEPENDENT_CODE ON)
target_compile_options(veilbox_settings INTERFACE ${hardening_CPPFLAGS} ${hardening_CXXFLAGS})
target_link_options(veilbox_settings INTERFACE ${hardening_LDFLAGS})
message(STATUS "Hardening: ${hardening_CPPFLAGS} ${hardening_CXXFLAGS} ${hardening_LDFLAGS}")
