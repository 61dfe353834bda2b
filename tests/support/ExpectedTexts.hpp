// The texts a user sees, written out once for every test that checks them: a test compares what
// the program shows with these, never with what the program's own code would make.
#pragma once

#include <string>

namespace testsupport::texts {

inline const std::string kOpenVolume = "Unable to open volume file:";
inline const std::string kReadVolume = "Unable to read volume file:";
inline const std::string kWriteVolume = "Unable to write volume file:";
inline const std::string kOpenData = "Unable to open file containing random data:";
inline const std::string kReadData = "Unable to read file containing random data:";
inline const std::string kCreateBackup = "Unable to create backup file:";
inline const std::string kWriteBackup = "Unable to write backup file:";
inline const std::string kOpenBackup = "Unable to open backup file:";
inline const std::string kReadBackup = "Unable to read backup file:";
inline const std::string kVolumeTooSmall = "This is not a Veilbox volume - it's WAY too small!";
inline const std::string kDataTooSmall =
    "File containing random data too small. Must be at least 1056 bytes";
inline const std::string kBackupTooSmall = "Backup file too small. Must be at least 7200 bytes";
inline const std::string kNoRandom = "Unable to obtain random data";
inline const std::string kOtherVolume =
    "This backup was not taken from this volume: the bytes between its key blocks differ";

// A message that names a file, as the window's notifier takes it: the path after a CR LF.
inline std::string Notified(const std::string& text, const std::string& path) {
  return text + "\r\n" + path;
}

// The same as the command-line tool prints it: the path on a line of its own.
inline std::string Printed(const std::string& text, const std::string& path) {
  return text + "\n" + path + "\n";
}

inline std::string DoesNotExist(const std::string& path) {
  return "Volume file \"" + path + "\" does not exist";
}

inline const std::string kNoVolumeNamed = "No volume file named";

inline std::string IsAFolder(const std::string& path) {
  return "\"" + path + "\" is a folder, not a volume file";
}

}  // namespace testsupport::texts
