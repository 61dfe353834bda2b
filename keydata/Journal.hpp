// The redo journal of a run: written and flushed, then named and its folder flushed, before the
// first write in place; removed once the volume is flushed. It holds only what will be written
// (the after image of each block that changes), never a block that is being destroyed.
//
// Where it goes: beside the volume's file as the OS names it now (links resolved), as
// "<volume>.kdjournal", so it goes wherever the volume goes; where that folder cannot be written,
// where another file has that name, or for a block device, in the user's state folder.
//
// Where it is found: every "*.kdjournal" beside the volume, under the name it was given and under
// the name the OS gives it, and in the state folder, matched to the volume by what outlasts a
// rename, a second name and a restart (JournalRecord.hpp's VolumeIdentity). So a volume renamed
// in its folder, reached through a hard link or a symbolic link either way round, or a disk back
// under another device node, has its journal found.
//
// What is trusted: only a regular file, reached without following a link, with one name,
// writable by its owner alone, and owned by the user running the program, by root, or by the
// volume's owner: anyone else could not have written the volume, and so may not have its bytes
// written there. Anything else claiming to be a journal of the volume, and a journal made for
// another file at the volume's name, is never applied or removed: the run is refused and says
// whose file it is.
//
// Every run on a volume first completes the journal it finds, under the volume's lock, and does
// nothing else (PreparedRun): one whose every sector the volume holds as before or as after is
// applied, flushed and removed; one that matches neither in some sector is kept and the run
// refused, until `recover --force` applies it or `restore` puts a backup back; one that fails its
// checksum (it was named whole, so it was damaged since) is set aside as "<name>-damaged" and
// the run refused.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "JournalRecord.hpp"
#include "keydata/Failure.hpp"
#include "keydata/KeyBlockSummary.hpp"
#include "keydata/RunNotes.hpp"
#include "platform/NewFile.hpp"

namespace keydata {

class VolumeSession;

// A journal's bytes, wiped when they go: they hold key material.
struct JournalBytes {
  std::vector<std::uint8_t> bytes;
  ~JournalBytes();
};

// --- Writing -------------------------------------------------------------------------------

// The record of a run of `command` that turns the volume's `before` blocks into `after`, writing
// the first block only if `first`; every run writes the second.
[[nodiscard]] MaybeFailure MakeJournalRecord(const VolumeSession& volume, const KeyBlocks& before,
                                             const KeyBlocks& after, bool first,
                                             JournalCommand command, JournalRecord& record);

// Creates the journal (new, owner-only, never replacing a file), writes and flushes it, names it
// and flushes its folder. A failed write or flush leaves the state unknown (Failure::stateUnknown).
// A name beside the volume that another file holds sends the journal to the state folder, said
// in `notes`.
[[nodiscard]] MaybeFailure WriteJournal(const VolumeSession& volume, const JournalRecord& record,
                                        platform::NewFile& journal, RunNotes& notes);

// Writes the journal's after images in place and flushes the volume; nothing is undone.
[[nodiscard]] MaybeFailure ApplyJournal(VolumeSession& volume, const JournalRecord& record);

// --- Finding ----------------------------------------------------------------------------------

// A journal found for the volume, and what a run does with it.
struct FoundJournal {
  std::string path;
  platform::FileId id;
  PendingRun verdict = PendingRun::None;
  std::string owner;
  std::error_code reason;  // Unreadable: why
  JournalRecord record;    // Complete and Refuse
};
// A deque: a record holds key blocks, which are never copied or moved.
using FoundJournals = std::deque<FoundJournal>;

// Every journal of the volume, and every file at a name its journal would have that is not one;
// writes nothing.
[[nodiscard]] MaybeFailure FindJournals(const VolumeSession& volume, FoundJournals& journals);

// The failure that a journal refused gives, or none for one a run may go on over.
MaybeFailure RefusalOf(const VolumeSession& volume, const FoundJournal& journal);

// --- Recovering -------------------------------------------------------------------------------

// What the run that finds a journal does besides completing a whole, trusted one.
enum class JournalUse {
  Ordinary,  // a journal refused refuses the run
  Restore,   // a journal the volume matches neither state of, or a damaged one, is superseded by
             // the backup put back: the run goes on (`superseded` lists the journals to remove)
};

// Completes an interrupted run on the volume held, as above; says so in `notes`. Removes an
// empty file a run left at a journal's name when it was cut short claiming the name.
[[nodiscard]] MaybeFailure CompleteInterruptedRun(VolumeSession& volume, RunNotes& notes,
                                                  JournalUse use = JournalUse::Ordinary,
                                                  FoundJournals* superseded = nullptr);

// Removes a journal whose run is done, or superseded; a removal that fails is a warning.
void RemoveJournal(const FoundJournal& journal, RunNotes& notes);

}  // namespace keydata
