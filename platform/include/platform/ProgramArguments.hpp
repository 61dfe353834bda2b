// The program's arguments as UTF-8 on every OS. Windows hands main its arguments in the ANSI code
// page unless the manifest's UTF-8 code page is honoured, which only Windows 10 1903 and later
// do; there they are read from the UTF-16 command line instead and converted strictly, so that a
// name that is not valid UTF-16 is refused rather than guessed at. POSIX: as given, byte for
// byte.
#pragma once

#include <string>
#include <system_error>
#include <vector>

namespace platform {

// The arguments main was given as `argc` and `argv`, the program's name first. An error when an
// argument could not be converted: the program must not go on.
[[nodiscard]] std::error_code ProgramArguments(int argc, char** argv,
                                               std::vector<std::string>& arguments);

}  // namespace platform
