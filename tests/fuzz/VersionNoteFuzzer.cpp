// Feeds arbitrary bytes to the version note reader, both ways it is reached: as an ELF file's
// image (the header and program header walk, then the note bytes of each note segment) and as
// a mapped note segment itself, as the running program reads its own. The sanitizers are the
// judge: a read past the bytes given, or undefined behaviour, ends the run.
#include <cstddef>
#include <cstdint>
#include <span>

#include "util/ElfNotes.hpp"
#include "util/PackageNote.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  static_cast<void>(util::detail::VersionFromElfImage(bytes));
  // A mapped segment's entries are padded to 4 or 8 bytes; the first byte picks which, so one
  // input keeps its padding as it mutates.
  if (!bytes.empty()) {
    const std::size_t alignment = (bytes[0] & 1) != 0 ? 8 : 4;
    static_cast<void>(util::detail::VersionFromNoteBytes(bytes.subspan(1), alignment));
  }
  return 0;
}
