// What ends the process by signal outside a SignalGuard, shared by the guard and the files that
// must not outlive such an end. Both change signal dispositions; this keeps them from undoing
// each other.
#pragma once

namespace platform::posix {

// Gives every signal that SignalGuard holds, less the faults and glibc's own 32 and 33, to
// `handler` where its action is the default; with `installed` false, gives those that have
// `handler` the default back. Outside
// a guard this is done at once; inside one that catches the signals, as the outermost guard ends,
// so the guard's own catching stays in place until then.
void SetEndingSignalHandler(void (*handler)(int), bool installed) noexcept;

}  // namespace platform::posix
