// The machinery of the step tables: each operation's I/O steps, phase by phase, with what a
// failure of each must give; the cases numbered by occurrence; and the steps a clean run takes,
// so a table that misses a step fails.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/FaultInjection.hpp"
#include "tests/support/Files.hpp"

namespace testsupport {

using platform::fault::Step;

inline const char* StepName(Step step) {
  static const char* const kNames[] = {"Open",       "Lock",   "Size",   "Read",      "Write",
                                       "Flush",      "Close",  "Random", "Examine",   "Create",
                                       "SyncFolder", "Remove", "Link",   "MakeFolder"};
  return kNames[static_cast<int>(step)];
}

template <typename Expect>
using Phase = std::vector<std::pair<Step, Expect>>;

template <typename Operation, typename Expect>
struct StepCase {
  Operation operation;
  Step step;
  int occurrence;  // which call of that step in the run, from 1
  Expect expect;
};

// Every step of every operation, in order, numbered by occurrence.
template <typename Operation, typename Expect>
std::vector<StepCase<Operation, Expect>> NumberSteps(
    const std::vector<std::pair<Operation, std::vector<const Phase<Expect>*>>>& runs) {
  std::vector<StepCase<Operation, Expect>> cases;
  for (const auto& [operation, phases] : runs) {
    std::map<Step, int> counts;
    for (const Phase<Expect>* phase : phases) {
      for (const auto& [step, expect] : *phase) {
        cases.push_back({operation, step, ++counts[step], expect});
      }
    }
  }
  return cases;
}

// The steps `operation` is listed with, as (step, occurrence).
template <typename Operation, typename Expect>
std::vector<std::pair<Step, int>> Listed(const std::vector<StepCase<Operation, Expect>>& cases,
                                         Operation operation) {
  std::vector<std::pair<Step, int>> listed;
  for (const auto& c : cases) {
    if (c.operation == operation) listed.emplace_back(c.step, c.occurrence);
  }
  return listed;
}

// The steps `call` takes, as (step, occurrence).
template <typename Call>
std::vector<std::pair<Step, int>> StepsTaken(const Call& call) {
  std::vector<std::pair<Step, int>> taken;
  std::map<Step, int> counts;
  ScopedFaultHook hook([&](Step step) {
    taken.emplace_back(step, ++counts[step]);
    return 0;
  });
  call();
  return taken;
}

// Fails the given occurrence of one step with `error`; every other call runs for real. Counts
// the calls of that step.
class FailOnce {
 public:
  FailOnce(Step step, int occurrence, int error, int& seen)
      : step_(step), occurrence_(occurrence), error_(error), seen_(seen) {}
  int operator()(Step step) const {
    if (step != step_) return 0;
    return ++seen_ == occurrence_ ? error_ : 0;
  }

 private:
  Step step_;
  int occurrence_;
  int error_;
  int& seen_;
};

template <typename Operation, typename Expect>
std::string CaseName(const char* const* operationNames, const StepCase<Operation, Expect>& c) {
  return std::string(operationNames[static_cast<int>(c.operation)]) + "_" + StepName(c.step) +
         std::to_string(c.occurrence);
}

}  // namespace testsupport
