// The redo journal of a run: written and flushed, with its name flushed too, before the first
// write in place; removed once the volume is flushed. It holds only what will be written (the
// after image of each block that changes), never a block that is being destroyed.
//
// Where it lives: beside a volume that is a file, as "<volume>.kdjournal", so it goes wherever
// the volume goes; where that folder cannot be written, or for a block device, in the user's
// state folder, named after the volume's identity ("<device>-<inode>.kdjournal").
//
// Every run on a volume first completes the journal it finds there, under the volume's lock:
// one that is not whole never became durable, so nothing was written in place, and it is
// removed; one whose every sector the volume holds as before or as after is applied, flushed and
// removed; one that matches neither is kept, and the run refused: the volume was changed since.
#pragma once

#include <string>
#include <vector>

#include "JournalRecord.hpp"
#include "keydata/Failure.hpp"
#include "keydata/KeyBlockSummary.hpp"
#include "keydata/RunNotes.hpp"
#include "platform/NewFile.hpp"

namespace keydata {

class VolumeSession;

// Where a journal of the volume may be: beside it (unless it is a device), then in the state
// folder, as a path only (nothing is made).
std::vector<std::string> JournalPlaces(const VolumeSession& volume);
bool InStateFolder(const VolumeSession& volume, const std::string& path);

// A journal's bytes, wiped when they go: they hold key material.
struct JournalBytes {
  std::vector<std::uint8_t> bytes;
  ~JournalBytes();
};

// The record of a run that turns the volume's `before` blocks into `after`, writing the first
// block only if `first`; every run writes the second.
[[nodiscard]] Outcome MakeJournalRecord(const VolumeSession& volume, const KeyBlocks& before,
                                        const KeyBlocks& after, bool first, JournalRecord& record);

// Creates the journal (new, owner-only, never replacing a file), writes and flushes it, names it
// and flushes its folder. A failed write or flush leaves the state unknown (Failure::stateUnknown).
[[nodiscard]] Outcome WriteJournal(const VolumeSession& volume, const JournalRecord& record,
                                   platform::NewFile& journal);

// Writes the journal's after images in place and flushes the volume; nothing is undone.
[[nodiscard]] Outcome ApplyJournal(VolumeSession& volume, const JournalRecord& record);

// Completes an interrupted run on the volume held, as above; says so in `notes`.
[[nodiscard]] Outcome CompleteInterruptedRun(VolumeSession& volume, RunNotes& notes);

// What the next run that writes will do with a journal it finds, for a run that only looks.
using JournalVerdict = PendingRun;
struct PendingJournal {
  std::string path;
  JournalVerdict verdict = JournalVerdict::None;
};
[[nodiscard]] Outcome InspectJournal(const VolumeSession& volume, PendingJournal& pending);

}  // namespace keydata
