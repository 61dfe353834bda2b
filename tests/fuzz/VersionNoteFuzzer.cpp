// Feeds arbitrary bytes to the version note reader as if they were an executable.
#include <cstddef>
#include <cstdint>

#include "util/OwnVersion.hpp"
#include "util/VersionNumbers.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto version = util::detail::VersionFromElfImage({data, size});
  // And as the note segment the running program reads its own version from.
  static_cast<void>(util::detail::VersionFromNoteBytes({data, size}, size % 2 == 0 ? 4 : 8));
  if (version && version->major == 0xFFFF && version->build == 0xFFFF) {
    return 0;  // uses the answer, so the reading cannot be optimised away
  }
  return 0;
}
