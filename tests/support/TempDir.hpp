// A fresh folder under the system's temporary folder, removed with everything in it at the end.
// Its name carries this process's identity (Leftovers.hpp): the first one a process makes
// releases first what tests killed before have left, and says so on standard error.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace testsupport
