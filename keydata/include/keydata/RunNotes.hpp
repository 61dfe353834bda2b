// What a run tells beside its outcome: an interrupted run it completed first, and the warnings
// of a run that did its work. One list, one text for each, in every front end.
#pragma once

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "keydata/Failure.hpp"

namespace keydata {

enum class WarningKind {
  // The backup is whole, but its folder entry could not be flushed (a folder that may be
  // written but not read): a power cut soon after could lose its name.
  BackupFolderNotFlushed,
  // The backup is whole, but its file system keeps no file modes (FAT): it could not be made
  // readable by its owner alone, so whoever may read its folder may read it.
  BackupModeNotKept,
  // The volume holds the run's new blocks, but the journal could not be removed; the next run
  // finds the blocks already written and removes it.
  JournalNotRemoved,
};

struct Warning {
  WarningKind kind;
  std::string path;  // the file it is about
  std::error_code reason;
};

struct RunNotes {
  // The journal of an interrupted run on the volume, which this run completed before its own
  // work; empty when there was none.
  std::string completedJournal;
  std::vector<Warning> warnings;
};

// The warning's text, without a "Warning:" of its own.
std::string Describe(const Warning& warning, std::string_view lineBreak,
                     const ShowPath& showPath = {});

// The warnings, one to a line, as a window shows them beneath "Finished."; empty for none.
std::string WarningsText(const std::vector<Warning>& warnings, std::string_view lineBreak,
                         const ShowPath& showPath = {});

// "An interrupted run on <volume> has now been completed from its journal."
std::string CompletionNotice(const std::string& volumePath, const ShowPath& showPath = {});

}  // namespace keydata
