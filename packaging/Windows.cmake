# What ships for Windows: a zip and a setup program (CPack's ZIP and NSIS generators), each with
# both programs stripped, README.TXT, LICENSE.txt and THIRD-PARTY-NOTICES.txt (the licences of
# what is compiled in) with Windows line ends. The debug information
# stays in the build folder, beside each program as NAME.exe.debug, which the shipped program
# names in its .gnu_debuglink section.

# Text files as Notepad shows them: CR LF line ends.
function(veilbox_windows_text source name)
  file(READ ${source} text)
  if(name STREQUAL "README.TXT")
    veilbox_windows_readme("${text}" text)
  endif()
  string(REGEX REPLACE "\r?\n" "\r\n" text "${text}")
  file(WRITE ${PROJECT_BINARY_DIR}/package-text/${name} "${text}")
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  install(FILES ${PROJECT_BINARY_DIR}/package-text/${name} DESTINATION .)
endfunction()

# README.TXT as a Windows user reads it: its opening, then the sections headed "ON WINDOWS:", then
# the others, without those headed "ON LINUX:" and without their paragraphs that begin "On Linux"
# (with the paragraphs indented deeper that follow one: its examples), where a paragraph that
# begins "On Windows" says the same for Windows. Two empty lines part its sections, each headed
# by a line underlined with dashes; a section that is not is an error, not a guess. One empty
# line parts paragraphs.
function(veilbox_windows_readme text out)
  # A CMake list parts its items at ";" and keeps "[...]" whole: neither may act on the text.
  string(ASCII 1 semicolon)
  string(ASCII 2 open)
  string(ASCII 3 close)
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REPLACE "[" "${open}" text "${text}")
  string(REPLACE "]" "${close}" text "${text}")
  string(REPLACE "\n\n\n" ";" sections "${text}")
  list(POP_FRONT sections opening)
  set(windows "")
  set(common "")
  foreach(section IN LISTS sections)
    string(STRIP "${section}" section)
    if(NOT section MATCHES "^([^\n]+)\n(-+)(\n|$)")
      message(FATAL_ERROR "README.TXT: a section without a heading underlined: ${section}")
    endif()
    string(LENGTH "${CMAKE_MATCH_1}" heading)
    string(LENGTH "${CMAKE_MATCH_2}" underline)
    if(NOT heading EQUAL underline)
      message(FATAL_ERROR "README.TXT: the underline of \"${CMAKE_MATCH_1}\" is not as long")
    endif()
    if(section MATCHES "^ON WINDOWS: ")
      list(APPEND windows "${section}")
    elseif(NOT section MATCHES "^ON LINUX: ")
      veilbox_windows_paragraphs("${section}" section)
      list(APPEND common "${section}")
    endif()
  endforeach()
  string(STRIP "${opening}" opening)
  list(PREPEND windows "${opening}")
  list(APPEND windows ${common})
  list(JOIN windows "\n\n\n" text)
  string(REPLACE "${semicolon}" ";" text "${text}")
  string(REPLACE "${open}" "[" text "${text}")
  string(REPLACE "${close}" "]" text "${text}")
  set(${out} "${text}\n" PARENT_SCOPE)
endfunction()

# A shared section of README.TXT (as veilbox_windows_readme has it, its ";" hidden) without its
# paragraphs for Linux alone.
function(veilbox_windows_paragraphs section out)
  string(REPLACE "\n\n" ";" paragraphs "${section}")
  set(kept "")
  set(dropped -1)  # the indent of the paragraph for Linux being left out, -1 when none
  foreach(paragraph IN LISTS paragraphs)
    string(REGEX REPLACE "[^ ].*" "" indent "${paragraph}")
    string(LENGTH "${indent}" indent)
    if(dropped GREATER_EQUAL 0 AND indent GREATER dropped)
      continue()
    endif()
    set(dropped -1)
    if(paragraph MATCHES "^ *On Linux[,:] ")
      set(dropped ${indent})
    else()
      list(APPEND kept "${paragraph}")
    endif()
  endforeach()
  list(JOIN kept "\n\n" section)
  set(${out} "${section}" PARENT_SCOPE)
endfunction()

veilbox_windows_text(${PROJECT_SOURCE_DIR}/README.TXT README.TXT)
veilbox_windows_text(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt)
veilbox_windows_text(${CMAKE_CURRENT_LIST_DIR}/windows/THIRD-PARTY-NOTICES.txt THIRD-PARTY-NOTICES.txt)

# The installed copy is stripped; the build's copy keeps its symbols for the debugger. objcopy
# writes the time it runs into a PE header, or SOURCE_DATE_EPOCH where that is set: given 0, the
# header keeps the link's none, and each copy, with the debug file's checksum, the same bytes.
foreach(program ${VEILBOX_WINDOW_PROGRAM} ${VEILBOX_CLI_PROGRAM})
  install(CODE "
    set(built \"$<TARGET_FILE:${program}>\")
    set(installed \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/$<TARGET_FILE_NAME:${program}>\")
    set(objcopy \"${CMAKE_COMMAND}\" -E env SOURCE_DATE_EPOCH=0 \"${CMAKE_OBJCOPY}\")
    execute_process(COMMAND \${objcopy} --only-keep-debug \${built} \${built}.debug
                    COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND \${objcopy} --strip-all --add-gnu-debuglink=\${built}.debug
                            \${installed} COMMAND_ERROR_IS_FATAL ANY)")
endforeach()

# The picture on the setup program's first and last pages: the program's icon on white, where
# NSIS would show its own (164 by 314 pixels, and a BMP, as NSIS wants it).
find_program(VEILBOX_CONVERT convert REQUIRED)
set(setup_picture ${PROJECT_BINARY_DIR}/icon/setup-side.bmp)
add_custom_command(OUTPUT ${setup_picture}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icon
  COMMAND ${VEILBOX_RSVG_CONVERT} --width=128 --height=128
          --output=${PROJECT_BINARY_DIR}/icon/setup-side.png ${VEILBOX_ICON_SVG}
  COMMAND ${VEILBOX_CONVERT} -size 164x314 xc:white ${PROJECT_BINARY_DIR}/icon/setup-side.png
          -gravity north -geometry +0+56 -composite -type TrueColor BMP3:${setup_picture}
  DEPENDS ${VEILBOX_ICON_SVG}
  COMMENT "Making the setup program's picture from ${VEILBOX_APP_ID}.svg"
  VERBATIM)
add_custom_target(veilbox_setup_picture ALL DEPENDS ${setup_picture})

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME ${VEILBOX_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${VEILBOX_VENDOR}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Swaps or replaces the key blocks of a Veilbox volume file")
set(CPACK_PACKAGE_FILE_NAME "${VEILBOX_PACKAGE_NAME}-${PROJECT_VERSION}-windows-x86_64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "${VEILBOX_PRODUCT_NAME}")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "VeilboxKeyDataSwapper")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_BINARY_DIR}/package-text/LICENSE.txt)
set(CPACK_NSIS_PACKAGE_NAME "${VEILBOX_PRODUCT_NAME}")
set(CPACK_NSIS_DISPLAY_NAME "${VEILBOX_PRODUCT_NAME}")
set(CPACK_NSIS_MUI_ICON ${VEILBOX_ICON})
set(CPACK_NSIS_MUI_UNIICON ${VEILBOX_ICON})
set(CPACK_NSIS_INSTALLED_ICON_NAME ${VEILBOX_WINDOW_PROGRAM}.exe)
# Ours, for the setup program's own script (packaging/windows/NSIS.template.in).
set(CPACK_VEILBOX_WINDOW_PROGRAM ${VEILBOX_WINDOW_PROGRAM}.exe)
set(CPACK_VEILBOX_SIDE_PICTURE ${setup_picture})
set(CPACK_VEILBOX_COPYRIGHT "${VEILBOX_COPYRIGHT}")
# The support link of the entry in Installed apps: the project's page, as the Debian package has it.
set(CPACK_VEILBOX_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/windows/CPackOptions.cmake)
# CPack takes NSIS.template.in from the module path before its own.
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/windows)
include(CPack)
