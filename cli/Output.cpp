#include "Output.hpp"

#include <string>
#include <system_error>

#include "keydata/Texts.hpp"
#include "platform/Console.hpp"
#include "util/ProgramNames.hpp"

namespace cli {
namespace {

bool failed = false;

}  // namespace

void Print(std::string_view text) {
  if (const std::error_code error =
          platform::WriteStandard(platform::StandardStream::Output, text)) {
    if (!failed) {
      static_cast<void>(platform::WriteStandard(
          platform::StandardStream::Error,
          keydata::Format(keydata::TextId::WriteError, {util::kCliProgram, error.message()}) +
              "\n"));
    }
    failed = true;
  }
}

void PrintError(std::string_view text) {
  if (platform::WriteStandard(platform::StandardStream::Error, text)) failed = true;
}

bool OutputFailed() { return failed; }

}  // namespace cli
