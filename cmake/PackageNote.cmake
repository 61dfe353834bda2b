# The package metadata note: Linux executables carry their version here, in a `.note.package`
# section (its owner and type in util/PackageNote.hpp, a zero-terminated JSON object).

set(VEILBOX_NOTE_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/PackageNote.cpp.in)

# Embeds `json` (a JSON object as text) as a package note in `target`. Low level: tests use it
# for crafted notes; products use veilbox_add_version_note.
function(veilbox_embed_package_note target json)
  string(MAKE_C_IDENTIFIER "${target}_${ARGN}" symbol)
  string(REPLACE "\\" "\\\\" literal "${json}")
  string(REPLACE "\"" "\\\"" literal "${literal}")
  set(NOTE_JSON_LITERAL "\"${literal}\"")
  set(NOTE_SYMBOL "veilbox_package_note_${symbol}")
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_package_note${ARGN}.cpp)
  configure_file(${VEILBOX_NOTE_TEMPLATE} ${source} @ONLY)
  target_sources(${target} PRIVATE ${source})
  # The note's owner and type come from the header its reader uses.
  set_source_files_properties(${source} PROPERTIES INCLUDE_DIRECTORIES
                                                       ${PROJECT_SOURCE_DIR}/util/include)
endfunction()

# Gives `target` the version block of this project: the numbers come from project(VERSION) alone.
# Usage: veilbox_add_version_note(target NAME package-name DESCRIPTION "text")
function(veilbox_add_version_note target)
  if(WIN32)
    veilbox_add_version_resource(${target} ${ARGN})  # Windows keeps it in a resource
    return()
  endif()
  cmake_parse_arguments(NOTE "" "NAME;DESCRIPTION" "" ${ARGN})
  set(members "")
  foreach(pair
      "type;app" "name;${NOTE_NAME}" "version;${PROJECT_VERSION}" "fileVersion;${PROJECT_VERSION}"
      "productVersion;${PROJECT_VERSION}" "fileDescription;${NOTE_DESCRIPTION}"
      "internalName;${NOTE_DESCRIPTION}" "productName;${NOTE_DESCRIPTION}"
      "fileType;application" "os;${CMAKE_SYSTEM_NAME}")
    list(GET pair 0 key)
    list(GET pair 1 value)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    list(APPEND members "\"${key}\":\"${value}\"")
  endforeach()
  list(JOIN members "," json)
  set(json "{${json}}")
  veilbox_embed_package_note(${target} "${json}")

  # The build fails if the linked executable lost its note.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:${target}> -DVERSION=${PROJECT_VERSION}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CheckPackageNote.cmake
    VERBATIM)
endfunction()
