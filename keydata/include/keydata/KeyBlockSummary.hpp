// Which key block is where: a short fingerprint of each block of a volume or a backup, so a user
// can tell the blocks apart and check a backup against its volume without seeing key material.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "keydata/Failure.hpp"
#include "keydata/PendingRun.hpp"

namespace keydata {

struct KeyBlockFingerprint {
  std::uint64_t offset = 0;
  std::string fingerprint;  // the first 16 hex digits of the block's SHA-256
};

struct KeyBlockSummary {
  KeyBlockFingerprint first;
  KeyBlockFingerprint second;
  bool equal = false;  // the two blocks hold the same bytes
  // A journal of an interrupted run found for the file, and what the next run will do with it.
  PendingRun pending = PendingRun::None;
  std::string journalPath;
  std::string journalOwner;  // the account that owns the journal file
};

// What the summary says of a pending journal, or empty.
std::string PendingJournalText(const KeyBlockSummary& summary, std::string_view lineBreak,
                               const ShowPath& showPath = {});

// Reads the two key blocks of the file at `path` (a volume or a backup, at least 7200 bytes),
// and any journal of an interrupted run on it, and nothing else; writes nothing. The blocks are
// as the file holds them now: a pending journal is not applied.
[[nodiscard]] MaybeFailure SummarizeKeyBlocks(const std::string& path, KeyBlockSummary& summary);

}  // namespace keydata
