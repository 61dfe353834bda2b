# The compiler settings of our own code: warnings (errors in CI), the sanitizers when asked for,
# and, from Hardening.cmake, Debian's hardening. They travel on one INTERFACE target that every
# target of our own folders links (the top CMakeLists.txt's link_libraries), so code of others
# built beside ours (GoogleTest from its sources on Windows), and the targets of a project that
# adds this one with add_subdirectory(), are compiled as their authors meant.
add_library(veilbox_settings INTERFACE)
# link_libraries() hands a library's own links on to whatever links it, so the settings are
# named on a condition, which CMake weighs for the target being built: that its sources are
# ours. A target of an enclosing project that links keydata gets keydata, not our settings.
set(VEILBOX_OWN_SETTINGS
    "$<$<PATH:IS_PREFIX,NORMALIZE,${PROJECT_SOURCE_DIR},$<TARGET_PROPERTY:SOURCE_DIR>>:veilbox_settings>")
target_compile_options(veilbox_settings INTERFACE
  -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow)
if(VEILBOX_WARNINGS_AS_ERRORS)
  target_compile_options(veilbox_settings INTERFACE -Werror)
endif()
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  # A shared library is recorded only where a program uses it. Both programs use the hash
  # library the core links (Nettle: the journal's checksums, the fingerprints), the window Qt too.
  target_link_options(veilbox_settings INTERFACE -Wl,--as-needed)
endif()

if(VEILBOX_SANITIZE)
  # Any finding aborts the process, so a test that trips a sanitizer fails.
  target_compile_options(veilbox_settings INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(veilbox_settings INTERFACE -fsanitize=address,undefined
                      -fno-sanitize-recover=all)
endif()
