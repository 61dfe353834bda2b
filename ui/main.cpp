// Veilbox Key Data Swapper: the window's start-up. Closing the window ends the program.
#include <QApplication>

#include "ui/Application.hpp"
#include "ui/Main_U.hpp"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ui::SetUpApplication(app);
  TMain_F mainWindow;
  mainWindow.show();
  return app.exec();
}
