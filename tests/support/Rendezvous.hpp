// A meeting point between a test and a child process it forked: the child stops at a chosen step
// and waits there until the test, having done what it must meanwhile, lets it go on.
#pragma once

namespace testsupport {

class Rendezvous {
 public:
  Rendezvous();  // before the fork
  ~Rendezvous();
  Rendezvous(const Rendezvous&) = delete;
  Rendezvous& operator=(const Rendezvous&) = delete;

  // In the child: says it has arrived, and waits until the test lets it go on.
  void Pause() const;
  // In the test: waits until the child has arrived; false when it ended without arriving.
  [[nodiscard]] bool WaitUntilPaused() const;
  // In the test: lets the child go on.
  void Resume() const;

 private:
  int paused_[2] = {-1, -1};
  int resume_[2] = {-1, -1};
};

}  // namespace testsupport
