/*
 * Merges a command's status with the sticky output-failure flag, so it belongs after the last
 * print.
 */
#include "ExitStatus.hpp"

#include "Output.hpp"

namespace cli {

int FinalStatus(int status, bool writesFiles) {
  if (!OutputFailed()) return status;
  if (status != kSuccess) return status;
  return writesFiles ? kDoneOutputFailed : kFailure;
}

}  // namespace cli
