/*
 * Keeps one process-wide hook and one recorder, both empty until set; function-local statics make
 * them usable even during static initialisation.
 */
#include "platform/FaultInjection.hpp"

#include <utility>

namespace platform::fault {
namespace {

Hook& CurrentHook() {
  static Hook hook;
  return hook;
}

Recorder& CurrentRecorder() {
  static Recorder recorder;
  return recorder;
}

}  // namespace

void SetRecorder(Recorder recorder) { CurrentRecorder() = std::move(recorder); }

void Record(const Event& event) {
  if (const Recorder& recorder = CurrentRecorder()) recorder(event);
}

void SetHook(Hook hook) { CurrentHook() = std::move(hook); }

int Inject(Step step) {
  const Hook& hook = CurrentHook();
  // Calling an empty std::function would throw, so no hook means 0: the step runs.
  return hook ? hook(step) : 0;
}

}  // namespace platform::fault
