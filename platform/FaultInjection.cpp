#include "platform/FaultInjection.hpp"

#include <utility>

namespace platform::fault {
namespace {

Hook& CurrentHook() {
  static Hook hook;
  return hook;
}

}  // namespace

void SetHook(Hook hook) { CurrentHook() = std::move(hook); }

int Inject(Step step) {
  const Hook& hook = CurrentHook();
  return hook ? hook(step) : 0;
}

}  // namespace platform::fault
