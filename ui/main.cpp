// Veilbox Key Data Swapper: the window's start-up. Closing the window ends the program.
#include <QApplication>
#include <cstdio>

#include "ui/Application.hpp"
#include "ui/DisplayCheck.hpp"
#include "ui/Main_U.hpp"

int main(int argc, char** argv) {
  if (!ui::DisplayChosen(argc, argv)) {
    std::fprintf(stderr, "%s\n", ui::kNoDisplayMessage);
    return 1;
  }
  QApplication app(argc, argv);
  ui::SetUpApplication(app);
  TMain_F mainWindow;
  mainWindow.show();
  return app.exec();
}
