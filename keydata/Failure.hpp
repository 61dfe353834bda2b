// How an operation on a volume ends when it does not succeed: the one message the user is shown,
// and the OS's reason where there is one, for front ends that can show it as well.
#pragma once

#include <optional>
#include <string>
#include <system_error>

namespace keydata {

struct Failure {
  std::string message;     // a fixed English text, with the path appended where there is one
  std::error_code reason;  // empty when the message says all there is
};

// Empty when the operation succeeded.
using Outcome = std::optional<Failure>;

}  // namespace keydata
