#include "ui/MessageDialog.hpp"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace ui {
namespace {

// A comfortable width for a short message, in average character widths; longer lines wrap.
constexpr int kComfortableColumns = 60;
// What a window manager adds around the box: a title bar above, a thin frame around. Not known
// before the box is shown, so reserved generously.
constexpr int kFrameWidth = 16;
constexpr int kTitleBarHeight = 40;

QTextOption WrapAnywhere() {
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  return option;
}

// The height `text` takes when broken to `width`, as the body lays it out.
int TextHeight(const QString& text, const QFont& font, int width) {
  QTextDocument document;
  document.setDefaultFont(font);
  document.setDefaultTextOption(WrapAnywhere());
  document.setDocumentMargin(0);
  document.setPlainText(text);
  document.setTextWidth(width);
  return static_cast<int>(std::ceil(document.size().height()));
}

int WidestLine(const QString& text, const QFontMetrics& metrics) {
  int widest = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    widest = std::max(widest, metrics.horizontalAdvance(line));
  }
  return widest + 2;  // rounding in the layout
}

}  // namespace

MessageDialog::MessageDialog(const QString& title, const QString& text, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      body_(new QTextEdit(this)),
      ok_(new QPushButton(tr("OK"), this)) {
  setWindowTitle(title);
  setObjectName(QStringLiteral("MessageDialog"));
  setWindowModality(Qt::ApplicationModal);

  // Plain text, so a path is never taken for markup; read-only, selectable, framed by nothing,
  // on the box's own background.
  body_->setObjectName(QStringLiteral("messageText"));
  body_->setReadOnly(true);
  body_->setAcceptRichText(false);
  body_->setFrameShape(QFrame::NoFrame);
  body_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  body_->document()->setDocumentMargin(0);
  body_->setPlainText(text);
  body_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  body_->setFocusPolicy(Qt::ClickFocus);
  body_->viewport()->setAutoFillBackground(false);
  body_->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
  body_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  // A plain button: a standard one would carry the theme's icon for OK.
  ok_->setObjectName(QStringLiteral("okButton"));
  ok_->setDefault(true);
  ok_->setIcon(QIcon());
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(ok_, QDialogButtonBox::AcceptRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(body_);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  ok_->setFocus();
  FitToScreen();
}

QString MessageDialog::text() const { return body_->toPlainText(); }

void MessageDialog::FitToScreen() {
  const QScreen* screen =
      this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
  const QRect available = screen->availableGeometry();
  const QMargins margins = layout()->contentsMargins();
  const int spacing = layout()->spacing();
  const int buttonsHeight = ok_->sizeHint().height();
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);

  const int maxBoxWidth = available.width() - kFrameWidth;
  const int maxBoxHeight = available.height() - kTitleBarHeight - kFrameWidth;
  const int maxTextWidth = maxBoxWidth - margins.left() - margins.right() - scrollBar;
  const int maxTextHeight =
      maxBoxHeight - margins.top() - margins.bottom() - spacing - buttonsHeight;

  const QFontMetrics metrics(body_->font());
  const QString text = body_->toPlainText();
  // The caption needs its text in the title bar's (often bold) font, and room for the window
  // manager's buttons beside it.
  QFont titleFont = font();
  titleFont.setBold(true);
  const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(windowTitle()) +
                         4 * (QFontMetrics(titleFont).height() + 8);
  const int minTextWidth =
      std::max(titleWidth - margins.left() - margins.right(), ok_->sizeHint().width());

  // Wide enough for short lines unbroken; widened towards the screen's width while the text is
  // too tall for the screen.
  int textWidth =
      std::clamp(WidestLine(text, metrics), std::min(minTextWidth, maxTextWidth),
                 std::max(std::min(kComfortableColumns * metrics.averageCharWidth(), maxTextWidth),
                          std::min(minTextWidth, maxTextWidth)));
  int textHeight = TextHeight(text, body_->font(), textWidth);
  while (textHeight > maxTextHeight && textWidth < maxTextWidth) {
    textWidth = std::min(maxTextWidth, textWidth + textWidth / 4);
    textHeight = TextHeight(text, body_->font(), textWidth);
  }
  const bool scrolls = textHeight > maxTextHeight;
  body_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  body_->setFixedSize(textWidth + (scrolls ? scrollBar : 0), std::min(textHeight, maxTextHeight));
  adjustSize();
  setFixedSize(size());
}

}  // namespace ui
