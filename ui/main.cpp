// Veilbox Key Data Swapper: the window's start-up. Closing the window ends the program.
#include <QApplication>
#include <cstdio>
#include <optional>

#include "CommandLine.hpp"
#include "platform/Console.hpp"
#include "ui/Application.hpp"
#include "ui/DisplayCheck.hpp"
#include "ui/Main_U.hpp"

int main(int argc, char** argv) {
  // Before anything opens a file: a volume must never be given descriptor 1 or 2.
  if (!platform::OpenMissingStandardStreams()) return 1;
  if (const std::optional<int> answered = ui::AnswerInfoOptions(argc, argv)) return *answered;
  if (!ui::DisplayChosen(argc, argv)) {
    std::fprintf(stderr, "%s\n", ui::kNoDisplayMessage);
    return 1;
  }
  std::optional<QApplication> app;
  {
    const ui::DisplayOpenGuard guard;
    app.emplace(argc, argv);
  }
  const ui::WindowArguments arguments = ui::ParseWindowArguments(argc, argv);
  if (arguments.refused) return *arguments.refused;
  ui::SetUpApplication(*app);
  TMain_F mainWindow;
  mainWindow.SetVolumeFilename(arguments.volumePath);
  mainWindow.show();
  return app->exec();
}
