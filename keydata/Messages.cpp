#include "keydata/Messages.hpp"

#include "keydata/KeyBlockModifier.hpp"

namespace keydata::messages {
namespace {

Failure WithPath(const char* text, const std::string& path, std::error_code reason) {
  return {std::string(text) + "\r\n" + path, reason};
}

}  // namespace

Failure UnableToOpenVolume(const std::string& path, std::error_code reason) {
  return WithPath("Unable to open volume file:", path, reason);
}
Failure UnableToReadVolume(const std::string& path, std::error_code reason) {
  return WithPath("Unable to read volume file:", path, reason);
}
Failure UnableToWriteVolume(const std::string& path, std::error_code reason) {
  return WithPath("Unable to write volume file:", path, reason);
}
Failure UnableToOpenDataFile(const std::string& path, std::error_code reason) {
  return WithPath("Unable to open file containing random data:", path, reason);
}
Failure UnableToReadDataFile(const std::string& path, std::error_code reason) {
  return WithPath("Unable to read file containing random data:", path, reason);
}
Failure VolumeTooSmall() { return {"This is not a Veilbox volume - it's WAY too small!", {}}; }
Failure DataFileTooSmall() {
  return {"File containing random data too small. Must be at least " +
              std::to_string(KeyBlockSize) + " bytes",
          {}};
}
Failure NoRandomData(std::error_code reason) { return {"Unable to obtain random data", reason}; }
Failure UnableToCreateBackup(const std::string& path, std::error_code reason) {
  return WithPath("Unable to create backup file:", path, reason);
}
Failure UnableToWriteBackup(const std::string& path, std::error_code reason) {
  return WithPath("Unable to write backup file:", path, reason);
}
Failure UnableToOpenBackup(const std::string& path, std::error_code reason) {
  return WithPath("Unable to open backup file:", path, reason);
}
Failure UnableToReadBackup(const std::string& path, std::error_code reason) {
  return WithPath("Unable to read backup file:", path, reason);
}
Failure BackupTooSmall() {
  return {"Backup file too small. Must be at least " + std::to_string(MinimumVolumeSize) + " bytes",
          {}};
}

}  // namespace keydata::messages
