#include "keydata/KeyBlockSummary.hpp"

#include <array>

#include "keydata/KeyBlocks.hpp"
#include "platform/File.hpp"
#include "platform/Sha256.hpp"

namespace keydata {
namespace {

Failure UnableToOpen(const std::string& path, std::error_code reason) {
  return {"Unable to open file:\r\n" + path, reason};
}
Failure UnableToRead(const std::string& path, std::error_code reason) {
  return {"Unable to read file:\r\n" + path, reason};
}

// The first 16 hex digits of the block's SHA-256.
std::error_code Fingerprint(const KeyBlock& block, std::string& text) {
  platform::Sha256Digest digest{};
  if (const std::error_code error = platform::Sha256(block, digest)) return error;
  static constexpr char kHex[] = "0123456789abcdef";
  text.clear();
  for (std::size_t i = 0; i < 8; ++i) {
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 0xF];
  }
  return {};
}

}  // namespace

Outcome SummarizeKeyBlocks(const std::string& path, KeyBlockSummary& summary) {
  platform::File file;
  if (const std::error_code error =
          platform::File::OpenExisting(path, platform::FileAccess::ReadOnly, file)) {
    return UnableToOpen(path, error);
  }
  std::uint64_t size = 0;
  if (const std::error_code error = file.Size(size)) return UnableToRead(path, error);
  if (size < MinimumVolumeSize) {
    return Failure{"File too small to hold both key blocks. Must be at least " +
                       std::to_string(MinimumVolumeSize) + " bytes",
                   {}};
  }
  KeyBlocks blocks;
  std::error_code error = file.ReadAt(0, blocks.first);
  if (!error) error = file.ReadAt(SecondKeyBlockOffset, blocks.second);
  if (!error) error = file.Close();
  if (error) return UnableToRead(path, error);
  summary.first.offset = 0;
  summary.second.offset = SecondKeyBlockOffset;
  if (!error) error = Fingerprint(blocks.first, summary.first.fingerprint);
  if (!error) error = Fingerprint(blocks.second, summary.second.fingerprint);
  if (error) return Failure{"Unable to compute a fingerprint", error};
  summary.equal = blocks.first == blocks.second;
  return std::nullopt;
}

}  // namespace keydata
