// The redo journal of a run, in the order of its protocol. A run that writes a volume takes steps
// 1 to 4 (Journal.cpp); every later run on the volume takes steps 5 to 7 first, under the
// volume's lock, and does nothing else if it finds a journal to complete (JournalRecovery.cpp).
// What a journal holds, and its bytes on disk, are JournalRecord.hpp's.
//
//   1. Place. Beside the volume's file as the OS names it now (links resolved), as
//      "<volume>.kdjournal", so it goes wherever the volume goes; where that folder cannot be
//      written, where another file has that name, or for a block device, in the user's state
//      folder.
//   2. Record. Only what will be written: the after image of each block that changes, never a
//      block that is being destroyed; and of each of its sectors, the hash of the before and of
//      the after image.
//   3. Write. Created new and owner-only, never over another file; written and flushed, then
//      named and its folder flushed: all before the first write in place.
//   4. Apply and remove. The after images written in place and the volume flushed; then the
//      journal removed. Nothing is undone: a failure from here on leaves the journal for the
//      next run.
//   5. Find. Every "*.kdjournal" beside the volume, under the name it was given and under the
//      name the OS gives it, and in the state folder, matched to the volume by what outlasts a
//      rename, a second name and a restart (JournalRecord.hpp's VolumeIdentity). So a volume
//      renamed in its folder, reached through a hard link or a symbolic link either way round,
//      or a disk back under another device node, has its journal found.
//   6. Judge. Only a regular file, reached without following a link, with one name, writable by
//      its owner alone, and owned by the user running the program, by root, or by the volume's
//      owner is trusted: anyone else could not have written the volume, and so may not have its
//      bytes written there. Of a trusted journal made for the volume, every sector is checked:
//      does the volume hold the before or the after image? The verdict is a PendingRun.
//   7. Complete or refuse. A journal whose every sector the volume holds as before or as after
//      is applied (step 4) and removed; one that matches neither in some sector is kept and the
//      run refused, until `recover --force` applies it or `restore` puts a backup back; one that
//      fails its checksum (it was named whole, so it was damaged since) is set aside as
//      "<name>-damaged" and the run refused. Anything else claiming to be a journal of the
//      volume, and a journal made for another file at the volume's name, is never applied or
//      removed: the run is refused and says whose file it is.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "JournalRecord.hpp"
#include "keydata/Failure.hpp"
#include "keydata/PendingRun.hpp"
#include "keydata/RunNotes.hpp"
#include "platform/File.hpp"
#include "util/ProgramNames.hpp"

namespace keydata {

class VolumeSession;

// A journal found for the volume (step 5), and what a run does with it (step 6).
struct FoundJournal;
// A deque: a record holds key blocks, which are never copied or moved.
using FoundJournals = std::deque<FoundJournal>;

// A journal's bytes, wiped when they go: they hold key material.
struct JournalBytes {
  std::vector<std::uint8_t> bytes;
  ~JournalBytes();
};

// --- 1. Place --------------------------------------------------------------------------------

inline constexpr const char* kJournalProgram = util::kCliProgram;
inline constexpr char kJournalSuffix[] = ".kdjournal";
// Added to a damaged journal's name when it is set aside (step 7).
inline constexpr char kDamagedSuffix[] = "-damaged";

struct JournalPlaces {
  // Beside the volume's file as the OS names it now; empty for a block device.
  std::string beside;
  // Where this run's journal may go, in order: beside, then the state folder (when `identity`
  // was given and there is one).
  std::vector<std::string> toWrite;
  // Where journals are looked for (step 5): the folders of the volume's name as given and as the
  // OS names it now, and, when no `identity` is given (a run that looks), the state folder if it
  // is one to trust; each with its delimiter at the end ("" for the current folder).
  std::vector<std::string> folders;
  // The names a journal of this volume has beside it: "<name>.kdjournal" for the name as given
  // and as the OS gives it.
  std::vector<std::string> ownNames;
};

JournalPlaces PlacesOf(const VolumeSession& volume, const VolumeIdentity* identity);

// --- 2. Record -------------------------------------------------------------------------------

// The record of a run of `command` that turns the volume's `before` blocks into `after`, writing
// the first block only if `first`; every run writes the second.
[[nodiscard]] MaybeFailure MakeJournalRecord(const VolumeSession& volume, const KeyBlocks& before,
                                             const KeyBlocks& after, bool first,
                                             JournalCommand command, JournalRecord& record);

// --- 3 and 4. Write, apply and remove --------------------------------------------------------

// Step 4: writes the journal's after images in place and flushes the volume; nothing is undone.
[[nodiscard]] MaybeFailure ApplyJournal(VolumeSession& volume, const JournalRecord& record);

// Steps 3 and 4 for a run: the journal made (new, owner-only, never over another file; beside
// the volume, or in the state folder where another file holds that name, said in `notes`),
// written, flushed, named and its folder flushed; the journals `superseded` removed (a
// restore's: once this journal is whole they are no way back any more); the volume written from
// it; and the journal removed. A failure before the journal is whole leaves the volume as it was;
// one after leaves the state unknown (Failure::stateUnknown) and names the journal kept. A journal
// that cannot be removed is a warning.
[[nodiscard]] MaybeFailure WriteThroughJournal(VolumeSession& volume, const JournalRecord& record,
                                               const FoundJournals& superseded, RunNotes& notes);

// --- 5. Find ---------------------------------------------------------------------------------

struct FoundJournal {
  std::string path;
  platform::FileId id;
  PendingRun verdict = PendingRun::None;
  std::string owner;
  std::error_code reason;  // Unreadable: why
  JournalRecord record;    // Complete and Refuse
};

// Every journal of the volume, and every file at a name its journal would have that is not one,
// each with its verdict (step 6); writes nothing.
[[nodiscard]] MaybeFailure FindJournals(const VolumeSession& volume, FoundJournals& journals);

// --- 7. Complete or refuse -------------------------------------------------------------------

// The failure that a journal refused gives, or none for one a run may go on over.
MaybeFailure RefusalOf(const VolumeSession& volume, const FoundJournal& journal);

// Removes a journal whose run is done, or superseded; a removal that fails is a warning.
void RemoveJournal(const FoundJournal& journal, RunNotes& notes);

// Applies a found journal (step 4) and removes it, as the run it records would have; says so in
// `notes`. A failure leaves the state unknown and the journal kept.
[[nodiscard]] MaybeFailure CompleteJournal(VolumeSession& volume, const FoundJournal& journal,
                                           RunNotes& notes);

// What the run that finds a journal does besides completing a whole, trusted one.
enum class JournalUse {
  Ordinary,  // a journal refused refuses the run
  Restore,   // a journal the volume matches neither state of, or a damaged one, is superseded by
             // the backup put back: the run goes on (`superseded` lists the journals to remove)
};

// Steps 5 to 7 on the volume held: completes an interrupted run, says so in `notes`. Removes an
// empty file a run left at a journal's name when it was cut short claiming the name.
[[nodiscard]] MaybeFailure CompleteInterruptedRun(VolumeSession& volume, RunNotes& notes,
                                                  JournalUse use = JournalUse::Ordinary,
                                                  FoundJournals* superseded = nullptr);

}  // namespace keydata
