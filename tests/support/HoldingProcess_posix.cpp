/*
 * Forks a child that opens the file and keeps it open until told to let go. Two pipes join them:
 * on one the child reports a single byte, on the other it waits for end of file, which comes when
 * the parent closes its end or dies.
 */
#include "tests/support/HoldingProcess.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace testsupport {

HoldingProcess::HoldingProcess(const std::string& path, By by) {
  int ready[2];
  int release[2];
  if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::close(release[1]);
    const int flags = by == By::ExclusiveOpen    ? O_RDONLY | O_EXCL
                      : by == By::OpenForWriting ? O_RDWR
                                                 : O_RDONLY;
    const int fd = ::open(path.c_str(), flags);
    // Without LOCK_NB, flock waits for another holder to let go, and the constructor waits with
    // it.
    const bool held = fd >= 0 && (by != By::Lock || ::flock(fd, LOCK_EX) == 0);
    const char state = held ? 'H' : 'X';
    static_cast<void>(::write(ready[1], &state, 1));
    char ignored;
    static_cast<void>(::read(release[0], &ignored, 1));  // returns when the parent closes its end
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  release_ = release[1];
  char state = 0;
  const ssize_t n = ::read(ready[0], &state, 1);
  ::close(ready[0]);
  // A child that died before reporting gives end of file, so `n` is 0.
  if (n != 1 || state != 'H') {
    // The destructor does not run when a constructor throws.
    Release();
    throw std::runtime_error("the holding process could not hold " + path);
  }
}

HoldingProcess::~HoldingProcess() { Release(); }

void HoldingProcess::Release() {
  // Closing must come before waiting, or the child would never exit.
  if (release_ >= 0) ::close(release_);
  release_ = -1;
  if (pid_ > 0) {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  pid_ = -1;
}

}  // namespace testsupport
