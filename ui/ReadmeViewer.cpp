#include "ui/ReadmeViewer.hpp"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <system_error>

#include "ModifyPrompts.hpp"
#include "platform/Errors.hpp"
#include "ui/MessageDialog.hpp"
#include "util/ReadmeFile.hpp"

namespace ui {
namespace {

// The text, or the reason it cannot be read (util/ReadmeFile.hpp reads it).
bool ReadText(const QString& path, QString& text, QString& reason) {
  std::string bytes;
  if (const std::error_code error =
          util::ReadReadme(QFile::encodeName(path).toStdString(), bytes)) {
    if (error == platform::Errc::UnsupportedFileType) {
      reason = QObject::tr("not a regular file");
    } else if (error == std::errc::no_such_file_or_directory) {
      reason = QObject::tr("No such file or directory");
    } else {
      reason = QString::fromLocal8Bit(error.message());
    }
    return false;
  }
  text = QString::fromUtf8(bytes);
  return true;
}

class ReadmeViewer : public QDialog {
 public:
  ReadmeViewer(const QString& text, QWidget* parent)
      : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("ReadmeViewer"));
    setWindowTitle(QStringLiteral("README.TXT"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_WindowPropagation);  // the window's font
    auto* view = new QPlainTextEdit(this);
    view->setObjectName(QStringLiteral("readmeText"));
    view->setAccessibleName(tr("README.TXT"));
    view->setReadOnly(true);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The file is laid out in columns for a fixed-width font, here of the window's size.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (font().pixelSize() > 0) {
      fixed.setPixelSize(font().pixelSize());
    } else {
      fixed.setPointSizeF(font().pointSizeF());
    }
    view->setFont(fixed);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setPlainText(text);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(tr("Close"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view);
    layout->addWidget(buttons);

    // 80 columns and 40 lines where the screen has room for them.
    const QFontMetrics metrics(view->font());
    const QRect available =
        (parent != nullptr && parent->screen() != nullptr ? parent->screen()
                                                          : QGuiApplication::primaryScreen())
            ->availableGeometry();
    resize(std::min(metrics.horizontalAdvance(QString(82, u'M')) + 40, available.width() - 16),
           std::min(metrics.lineSpacing() * 40 + 60, available.height() - 56));
    view->setFocus();
  }
};

}  // namespace

QString ReadmePath(const QString& programFolder) {
  // Only a build tree puts one beside the program, so the program holds no path of the tree it
  // was built in.
  const QString beside = QDir(programFolder).filePath(QString::fromLatin1(util::kReadmeName));
  if (QFileInfo(beside).isFile()) return beside;
  return QStringLiteral(VEILBOX_INSTALLED_README);
}

void ShowReadme(QWidget* parent) {
  if (auto* open = parent->findChild<QDialog*>(QStringLiteral("ReadmeViewer"))) {
    open->show();
    open->raise();
    open->activateWindow();
    return;
  }
  const QString path = ReadmePath(QCoreApplication::applicationDirPath());
  QString text;
  QString reason;
  if (!ReadText(path, text, reason)) {
    MessageDialog box(QApplication::applicationDisplayName(),
                      QObject::tr("Unable to open the instructions:\n%1")
                          .arg(QString::fromStdString(ShownPath(path.toStdString()))),
                      reason, parent);
    box.Ask();
    return;
  }
  auto* viewer = new ReadmeViewer(text, parent);
  viewer->show();
}

}  // namespace ui
