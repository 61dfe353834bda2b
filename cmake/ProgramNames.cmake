# The programs' names, the product's and the backup's extension, set once in the top
# CMakeLists.txt, handed to the code through one generated header, util/ProgramNames.hpp (target
# program_names), and to the packages, the desktop entry and the version blocks as variables.
foreach(name VEILBOX_PRODUCT_NAME VEILBOX_WINDOW_PROGRAM VEILBOX_CLI_PROGRAM
             VEILBOX_BACKUP_EXTENSION)
  # Each becomes a C++ literal and a resource script's, a file name and a desktop entry's key.
  if(NOT ${name} MATCHES "^[A-Za-z0-9 ._-]+$")
    message(FATAL_ERROR "${name} (\"${${name}}\") may hold letters, digits, spaces, . _ and - only")
  endif()
endforeach()
foreach(name VEILBOX_WINDOW_PROGRAM VEILBOX_CLI_PROGRAM)
  if(${name} MATCHES " ")
    message(FATAL_ERROR "${name} is a program's file name: no spaces")
  endif()
endforeach()
if(NOT VEILBOX_BACKUP_EXTENSION MATCHES "^\\.[^ ]+$")
  message(FATAL_ERROR "VEILBOX_BACKUP_EXTENSION begins with a dot and holds no space")
endif()

set(VEILBOX_GENERATED_INCLUDE ${PROJECT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/ProgramNames.hpp.in
               ${VEILBOX_GENERATED_INCLUDE}/util/ProgramNames.hpp @ONLY)
add_library(program_names INTERFACE)
target_include_directories(program_names INTERFACE ${VEILBOX_GENERATED_INCLUDE})
