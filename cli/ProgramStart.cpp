#include "ProgramStart.hpp"

#include "platform/Console.hpp"

namespace cli {

bool PrepareProgramStart() {
  if (!platform::OpenMissingStandardStreams()) return false;
  platform::ReportClosedPipeAsWriteError();
  return true;
}

}  // namespace cli
