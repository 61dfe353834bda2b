#include "ui/MessageDialog.hpp"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "AccessKeys.hpp"
#include "TitleBar.hpp"
#include "keydata/Texts.hpp"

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

MessageDialog::MessageDialog(const QString& title, const QString& text, const QString& reason,
                             QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  Build(title, text, reason, {QString::fromStdString(keydata::Text(keydata::TextId::OkCaption))});
}

MessageDialog::MessageDialog(const QString& title, const QString& text, const QStringList& choices,
                             int safest, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      safest_(safest) {
  Build(title, text, {}, choices);
}

void MessageDialog::Build(const QString& title, const QString& text, const QString& reason,
                          const QStringList& choices) {
  setWindowTitle(title);
  setObjectName(QStringLiteral("MessageDialog"));
  setWindowModality(Qt::ApplicationModal);
  // The window's font (and palette), not the desktop's larger default: set before anything is
  // measured.
  setAttribute(Qt::WA_WindowPropagation);

  // Plain text, so a path is never taken for markup; read-only, selectable, framed by nothing,
  // on the box's own background.
  body_ = new QTextEdit(this);
  body_->setObjectName(QStringLiteral("messageText"));
  body_->setAccessibleName(
      QString::fromStdString(keydata::Text(keydata::TextId::MessageAccessibleName)));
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

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(body_);
  if (!reason.isEmpty()) {
    // Apart from the message: the message says what failed, this line why.
    reason_ = new QLabel(this);
    reason_->setObjectName(QStringLiteral("reasonText"));
    reason_->setAccessibleName(
        QString::fromStdString(keydata::Text(keydata::TextId::ReasonAccessibleName)));
    reason_->setTextFormat(Qt::PlainText);
    reason_->setText(reason);
    reason_->setWordWrap(true);
    reason_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addSpacing(layout->spacing());
    layout->addWidget(reason_);
  }

  // Plain buttons in the order given: a standard one would carry the theme's icon, and a button
  // box would reorder them.
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (int i = 0; i < choices.size(); ++i) {
    auto* button = new QPushButton(choices.at(i), this);
    button->setObjectName(choices.size() == 1 ? QStringLiteral("okButton")
                                              : QStringLiteral("choice%1").arg(i));
    connect(button, &QPushButton::clicked, this, [this, i] { done(i); });
    ActAtOnceOnAccessKey(button);  // as in the window: the answer is given when the key is
    buttons_.push_back(button);
    row->addWidget(button);
  }
  layout->addLayout(row);
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  safestButton()->setDefault(true);
  safestButton()->setFocus();
  FitToScreen();
}

int MessageDialog::Ask() { return exec(); }

void MessageDialog::reject() { done(safest_); }

QString MessageDialog::text() const { return body_->toPlainText(); }

QString MessageDialog::reason() const { return reason_ != nullptr ? reason_->text() : QString(); }

void MessageDialog::FitToScreen() {
  const QScreen* screen =
      this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
  const QRect available = screen->availableGeometry();
  const QMargins margins = layout()->contentsMargins();
  const int spacing = layout()->spacing();
  int buttonsWidth = 0;
  int buttonsHeight = 0;
  for (const QPushButton* button : buttons_) {
    buttonsWidth += button->sizeHint().width() + spacing;
    buttonsHeight = std::max(buttonsHeight, button->sizeHint().height());
  }
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);

  const int maxBoxWidth = available.width() - kFrameWidth;
  const int maxBoxHeight = available.height() - kTitleBarHeight - kFrameWidth;
  const int maxTextWidth = maxBoxWidth - margins.left() - margins.right() - scrollBar;

  const QFontMetrics metrics(body_->font());
  const QString text = body_->toPlainText();
  const int minTextWidth =
      std::max(TitleBarWidth(windowTitle()) - margins.left() - margins.right(), buttonsWidth);

  // Wide enough for short lines unbroken; widened towards the screen's width while the text is
  // too tall for the screen.
  const QString widest = reason_ != nullptr ? text + QLatin1Char('\n') + reason_->text() : text;
  int textWidth =
      std::clamp(WidestLine(widest, metrics), std::min(minTextWidth, maxTextWidth),
                 std::max(std::min(kComfortableColumns * metrics.averageCharWidth(), maxTextWidth),
                          std::min(minTextWidth, maxTextWidth)));
  const auto reasonHeight = [&](int width) {
    return reason_ != nullptr ? 3 * spacing + reason_->heightForWidth(width) : 0;
  };
  const auto maxTextHeight = [&](int width) {
    return maxBoxHeight - margins.top() - margins.bottom() - spacing - buttonsHeight -
           reasonHeight(width);
  };
  int textHeight = TextHeight(text, body_->font(), textWidth);
  while (textHeight > maxTextHeight(textWidth) && textWidth < maxTextWidth) {
    textWidth = std::min(maxTextWidth, textWidth + textWidth / 4);
    textHeight = TextHeight(text, body_->font(), textWidth);
  }
  const bool scrolls = textHeight > maxTextHeight(textWidth);
  body_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  const int bodyWidth = textWidth + (scrolls ? scrollBar : 0);
  body_->setFixedSize(bodyWidth, std::min(textHeight, maxTextHeight(textWidth)));
  if (reason_ != nullptr) reason_->setFixedSize(bodyWidth, reason_->heightForWidth(bodyWidth));
  adjustSize();
  setFixedSize(size());
}

}  // namespace ui
