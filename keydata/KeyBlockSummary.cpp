#include "keydata/KeyBlockSummary.hpp"

#include "Journal.hpp"
#include "KeyBlocks.hpp"
#include "VolumeSession.hpp"
#include "keydata/Layout.hpp"
#include "platform/Sha256.hpp"

namespace keydata {
namespace {

// The first 16 hex digits of the block's SHA-256.
std::error_code Fingerprint(const KeyBlock& block, std::string& text) {
  platform::Sha256Digest digest{};
  if (const std::error_code error = platform::Sha256(block, digest)) return error;
  static constexpr char kHex[] = "0123456789abcdef";
  text.clear();
  // Eight bytes make 16 digits, high half first: a byte 0x3F adds "3", then "f".
  for (std::size_t i = 0; i < 8; ++i) {
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 0xF];
  }
  return {};
}

}  // namespace

MaybeFailure SummarizeKeyBlocks(const std::string& path, KeyBlockSummary& summary) {
  VolumeSession file;
  if (MaybeFailure failure = file.OpenForReading(path)) return failure;
  KeyBlocks blocks;
  if (MaybeFailure failure = file.ReadKeyBlocks(blocks)) return failure;
  summary.first.offset = 0;
  summary.second.offset = SecondKeyBlockOffset;
  std::error_code error = Fingerprint(blocks.first, summary.first.fingerprint);
  if (!error) error = Fingerprint(blocks.second, summary.second.fingerprint);
  if (error) return MakeFailure(FailureKind::NoFingerprint, {}, error);
  summary.equal = blocks.first == blocks.second;
  FoundJournals journals;
  if (MaybeFailure failure = FindJournals(file, journals)) return failure;
  if (!journals.empty()) {
    summary.journalPath = journals.front().path;
    summary.journalOwner = journals.front().owner;
    summary.pending = journals.front().verdict;
  }
  return std::nullopt;
}

}  // namespace keydata
