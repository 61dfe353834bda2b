// The least a Qt 6 Widgets dialog program does: a yardstick for the window's start-up time.
#include <QApplication>
#include <QDialog>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("Minimal Qt dialog"));
  dialog.resize(402, 271);
  dialog.show();
  return app.exec();
}
