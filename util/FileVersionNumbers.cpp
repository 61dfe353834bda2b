#include "util/FileVersionNumbers.hpp"

#include "platform/File.hpp"
#include "util/ElfNotes.hpp"
#include "util/OwnVersion.hpp"

namespace util {

std::optional<VersionNumbers> GetFileVersionNumbers(const std::string& fileName) {
  // The running program's note is mapped already: no need to read the file again.
  if (fileName.empty()) return OwnVersionNumbers();
  // Unlocked: reading a version must not keep anyone else from the file.
  platform::File file;
  if (platform::File::OpenExisting(fileName, platform::FileAccess::ReadOnly, file,
                                   platform::Locking::None)) {
    return std::nullopt;
  }
  std::uint64_t size = 0;
  if (file.Size(size)) return std::nullopt;
  return VersionFromElf([&](std::uint64_t offset,
                            std::span<std::uint8_t> bytes) { return !file.ReadAt(offset, bytes); },
                        size);
}

}  // namespace util
