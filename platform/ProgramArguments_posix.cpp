/*
 * Copies argv, program name first, byte for byte, replacing earlier contents.
 */
#include "platform/ProgramArguments.hpp"

namespace platform {

std::error_code ProgramArguments(int argc, char** argv, std::vector<std::string>& arguments) {
  arguments.assign(argv, argv + argc);
  return {};
}

}  // namespace platform
