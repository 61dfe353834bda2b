// Another process that holds a file for as long as the object lives: by its lock, as another run
// of this program would, by an exclusive open, as a mounter holds a block device, or by a plain
// open for writing or for reading, as a program that uses the file. On Windows the first two are
// an open with share mode 0, the others an open that shares everything, by
// tests/support/HoldFile_windows.cpp.
#pragma once

#include <string>

namespace testsupport {

class HoldingProcess {
 public:
  enum class By { Lock, ExclusiveOpen, OpenForWriting, OpenForReading };

  // Returns once the file is held; throws when the child could not hold it.
  explicit HoldingProcess(const std::string& path, By by = By::Lock);
  ~HoldingProcess();
  HoldingProcess(const HoldingProcess&) = delete;
  HoldingProcess& operator=(const HoldingProcess&) = delete;

 private:
  void Release();

#if defined(_WIN32)
  void* process_ = nullptr;  // HANDLEs, without windows.h here
  void* thread_ = nullptr;
  void* release_ = nullptr;  // closing it ends the child's standard input, and it lets go
#else
  int pid_ = -1;
  int release_ = -1;  // closing it lets the child go
#endif
};

}  // namespace testsupport
