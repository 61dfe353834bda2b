// Where a volume's journal lives, and the texts of a run whose writes could not be confirmed,
// written out for the tests that check them.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/PathInfo.hpp"

namespace testsupport {

inline std::string JournalBeside(const std::string& volume) { return volume + ".kdjournal"; }

// The journal's place in the state folder: named after the volume's device and inode, in hex.
inline std::string JournalInStateFolder(const std::string& volume) {
  platform::FileId id;
  if (platform::IdentityOf(volume, id)) return "(no identity)";
  char name[64];
  std::snprintf(name, sizeof name, "%llx-%llx.kdjournal",
                static_cast<unsigned long long>(id.device),
                static_cast<unsigned long long>(id.inode));
#if defined(_WIN32)
  const char* local = std::getenv("LOCALAPPDATA");
  return std::string(local ? local : "") + "\\veilbox-keydata\\" + name;
#else
  const char* state = std::getenv("XDG_STATE_HOME");
  return std::string(state ? state : "") + "/veilbox-keydata/" + name;
#endif
}

namespace texts {

inline const std::string kReadJournal = "Unable to read journal file:";
inline const std::string kCreateJournal = "Unable to create journal file:";
inline const std::string kWriteJournal = "Unable to write journal file:";

// After a failed write or flush once the journal was whole: what is kept, and what comes next.
inline std::string Unconfirmed(const std::string& journal, const std::string& backup = "") {
  std::string text =
      "\r\nThe key blocks' state on the disk could not be confirmed. The way back is kept in the "
      "journal:\r\n" +
      journal;
  if (!backup.empty()) text += "\r\nand in the backup made for this run:\r\n" + backup;
  return text +
         "\r\nOnce the disk is sound, the next run on this volume completes this run from the "
         "journal.";
}

// After a failed write or flush of a journal or backup that never got its name.
inline std::string UnconfirmedUnwritten(const std::string& backup = "") {
  std::string text =
      "\r\nThe volume was not written in place, but what the disk holds of this file could not "
      "be confirmed.";
  if (!backup.empty()) text += "\r\nThe backup made for this run is kept in:\r\n" + backup;
  return text;
}

// The notice of recover, which names the command cut short; the time is the test's to check.
inline std::string Completed(const std::string& volume, const std::string& command) {
  return "An interrupted run of " + command + " on \"" + volume + "\"";
}

}  // namespace texts
}  // namespace testsupport
