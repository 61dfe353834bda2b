#include "keydata/KeyBlockSummary.hpp"

#include <nettle/sha2.h>

#include <array>

#include "keydata/KeyBlocks.hpp"
#include "platform/File.hpp"
#include "platform/SecureWipe.hpp"

namespace keydata {
namespace {

Failure UnableToOpen(const std::string& path, std::error_code reason) {
  return {"Unable to open file:\r\n" + path, reason};
}
Failure UnableToRead(const std::string& path, std::error_code reason) {
  return {"Unable to read file:\r\n" + path, reason};
}

std::string Fingerprint(const KeyBlock& block) {
  sha256_ctx context;
  std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
  sha256_init(&context);
  sha256_update(&context, block.size(), block.data());
  sha256_digest(&context, digest.size(), digest.data());
  // The hash state held the block.
  platform::SecureWipe({reinterpret_cast<std::uint8_t*>(&context), sizeof context});
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < 8; ++i) {
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 0xF];
  }
  return text;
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
  summary.first = {0, Fingerprint(blocks.first)};
  summary.second = {SecondKeyBlockOffset, Fingerprint(blocks.second)};
  summary.equal = blocks.first == blocks.second;
  return std::nullopt;
}

}  // namespace keydata
