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

std::string PendingJournalText(const KeyBlockSummary& summary, std::string_view lineBreak,
                               const ShowPath& showPath) {
  const std::string br(lineBreak);
  const std::string journal = showPath ? showPath(summary.journalPath) : summary.journalPath;
  const std::string pending =
      "A journal of an interrupted run is pending" +
      (summary.journalOwner.empty() ? std::string() : ", owned by " + summary.journalOwner) + ":" +
      br + journal + br;
  switch (summary.pending) {
    case PendingRun::None:
      return {};
    case PendingRun::Remove:
      return "An empty file is left at the journal's name:" + br + journal + br +
             "A run was cut short before its journal was whole, so nothing was written from it: "
             "the next run that writes to this volume removes it.";
    case PendingRun::Complete:
      return pending +
             "The next run on this volume completes that run from it, and does nothing else; the "
             "fingerprints above are of the blocks as they are now.";
    case PendingRun::Refuse:
      return pending +
             "The volume's key blocks differ from both states that the journal records: the next "
             "run refuses to go on until recover --force completes it or restore puts a backup "
             "back.";
    case PendingRun::NotTrusted:
      return pending +
             "Another account could have written it, so no run applies it: every run but show "
             "refuses to go on while it is there.";
    case PendingRun::OfAnotherFile:
      return pending +
             "It was made for another file than the one now at this name: every run but show "
             "refuses to go on while it is there.";
    case PendingRun::Damaged:
      return pending +
             "It is damaged (it fails its checksum): every run but show and restore refuses to "
             "go on while it is there.";
    case PendingRun::Unreadable:
      return pending +
             "This account may not read it: every run but show refuses to go on while it is "
             "there.";
  }
  return {};
}

}  // namespace keydata
