#include "ui/DisplayCheck.hpp"

#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "util/ProgramNames.hpp"
#include "util/TerminalText.hpp"

namespace ui {
namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to the empty string counts as unset.
  return value != nullptr && value[0] != '\0';
}

// Qt's messages while the application is being made, formatted as Qt would print them. Qt may
// log from a thread of its own meanwhile.
std::mutex heldLock;
// The vector has no lock of its own: take heldLock before touching it.
std::vector<QString>& HeldMessages() {
  static std::vector<QString> held;
  return held;
}

void HoldOrGiveUp(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // _Exit runs no destructors, so the messages held so far are dropped and this line stands alone.
  if (type == QtFatalMsg) {
    const QByteArray line = (CannotOpenDisplayMessage() + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    std::fflush(stderr);
    std::_Exit(1);  // no abort, so no core dump; nothing of the program has started yet
  }
  const std::lock_guard<std::mutex> lock(heldLock);
  HeldMessages().push_back(qFormatLogMessage(type, context, message));
}

}  // namespace

bool DisplayChosen(int argc, char** argv) {
  if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM")) return true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
      return true;
    }
  }
  return false;
}

QString CannotOpenDisplayMessage() {
  QStringList named;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    if (IsSet(name)) {
      const std::string value = std::string(std::getenv(name)).substr(0, 200);
      named << QLatin1String(name) + QLatin1Char('=') +
                   QString::fromLocal8Bit(util::ShellQuoted(value));
    }
  }
  return QStringLiteral(VEILBOX_WINDOW_PROGRAM
                        ": cannot open the graphical display (%1); without one, use "
                        "the command-line tool " VEILBOX_CLI_PROGRAM " instead.")
      .arg(named.isEmpty() ? QStringLiteral("as the command line names it")
                           : named.join(QLatin1String(", ")));
}

DisplayOpenGuard::DisplayOpenGuard() : previous_(qInstallMessageHandler(HoldOrGiveUp)) {}

DisplayOpenGuard::~DisplayOpenGuard() {
  // The handler goes back first, so messages logged from here on skip the list; the lock then
  // waits out a thread still adding one.
  qInstallMessageHandler(previous_);
  const std::lock_guard<std::mutex> lock(heldLock);
  for (const QString& message : HeldMessages()) {
    const QByteArray line = (message + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
  }
  HeldMessages().clear();
}

}  // namespace ui
