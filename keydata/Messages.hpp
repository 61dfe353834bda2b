// The texts the operations on volumes report, shared by all of them so each reads the same
// wherever it arises. A CR LF separates a message from the path it names.
#pragma once

#include <string>
#include <system_error>

#include "keydata/Failure.hpp"

namespace keydata::messages {

Failure UnableToOpenVolume(const std::string& path, std::error_code reason);
Failure UnableToReadVolume(const std::string& path, std::error_code reason);
Failure UnableToWriteVolume(const std::string& path, std::error_code reason);
Failure UnableToOpenDataFile(const std::string& path, std::error_code reason);
Failure UnableToReadDataFile(const std::string& path, std::error_code reason);
Failure VolumeTooSmall();
Failure DataFileTooSmall();
Failure NoRandomData(std::error_code reason);
Failure UnableToCreateBackup(const std::string& path, std::error_code reason);
Failure UnableToWriteBackup(const std::string& path, std::error_code reason);
Failure UnableToOpenBackup(const std::string& path, std::error_code reason);
Failure UnableToReadBackup(const std::string& path, std::error_code reason);
Failure BackupTooSmall();

}  // namespace keydata::messages
