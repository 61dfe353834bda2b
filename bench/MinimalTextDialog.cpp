// The least a Qt 6 Widgets dialog that shows text does: one label and one button, so its
// start-up loads and draws fonts as the window's does. A second yardstick beside the bare one.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("Minimal Qt text dialog"));
  dialog.resize(402, 271);
  QLabel label(QStringLiteral("Veilbox volume file:"), &dialog);
  label.move(8, 64);
  QPushButton button(QStringLiteral("Close"), &dialog);
  button.setGeometry(319, 237, 75, 25);
  QObject::connect(&button, &QPushButton::clicked, &dialog, &QDialog::accept);
  dialog.show();
  return app.exec();
}
