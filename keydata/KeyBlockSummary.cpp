/*
 * Reads a volume's two key blocks without writing, gives a short fingerprint of each and says
 * whether they are equal, then looks for the journal of an interrupted run. SummarizeKeyBlocks
 * does all of this through one session, so the verdict on the journal concerns the same open
 * volume. PendingJournalText later turns the stored path and verdict into words for the user.
 */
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

// A failure after the blocks are read can leave `summary` partly filled: use it only on success.
Outcome SummarizeKeyBlocks(const std::string& path, KeyBlockSummary& summary) {
  VolumeSession file;
  if (Outcome failure = file.OpenForReading(path)) return failure;
  KeyBlocks blocks;
  if (Outcome failure = file.ReadKeyBlocks(blocks)) return failure;
  summary.first.offset = 0;
  summary.second.offset = SecondKeyBlockOffset;
  std::error_code error = Fingerprint(blocks.first, summary.first.fingerprint);
  if (!error) error = Fingerprint(blocks.second, summary.second.fingerprint);
  if (error) return MakeFailure(FailureKind::NoFingerprint, {}, error);
  // Compares the whole blocks, since the fingerprints keep only 8 bytes of each hash.
  summary.equal = blocks.first == blocks.second;
  PendingJournal pending;
  // A journal that cannot be read fails the whole summary. Of several journals, only the first one
  // found is reported.
  if (Outcome failure = InspectJournal(file, pending)) return failure;
  summary.journalPath = pending.path;
  summary.pending = pending.verdict;
  return std::nullopt;
}

std::string PendingJournalText(const KeyBlockSummary& summary, std::string_view lineBreak,
                               const ShowPath& showPath) {
  const std::string br(lineBreak);
  const std::string journal = showPath ? showPath(summary.journalPath) : summary.journalPath;
  switch (summary.pending) {
    case PendingRun::None:
      return {};
    case PendingRun::Remove:
      return "A journal of an interrupted run is pending:" + br + journal + br +
             "It never became whole, so nothing was written from it: the next run that writes to "
             "this volume removes it.";
    case PendingRun::Complete:
      return "A journal of an interrupted run is pending:" + br + journal + br +
             "The next run that writes to this volume first completes that run from it; the "
             "fingerprints above are of the blocks as they are now.";
    case PendingRun::Refuse:
      return "A journal of an interrupted run is pending:" + br + journal + br +
             "The volume's key blocks match neither the state before nor after that run: the next "
             "run that writes to this volume refuses to go on until the journal is removed.";
  }
  // Reached only by a value that is no enumerator, as each case above returns.
  return {};
}

}  // namespace keydata
