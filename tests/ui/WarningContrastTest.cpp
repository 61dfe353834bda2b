// The warning as it is drawn: bold, red, and readable (WCAG contrast at least 4.5:1) against the
// window's background in a light and a dark palette, measured on the rendered pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QStyle>
#include <QTest>
#include <iostream>
#include <map>

#include "ui/Main_U.hpp"
#include "ui/WarningColour.hpp"

namespace {

struct Drawn {
  QColor background;  // the commonest pixel
  QColor text;        // the pixel that stands out most from it
};

Drawn Measure(QWidget* widget) {
  const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  }
  QRgb background = 0;
  int most = 0;
  for (const auto& [pixel, count] : counts) {
    if (count > most) std::tie(background, most) = std::pair(pixel, count);
  }
  QColor text = QColor(background);
  for (const auto& [pixel, count] : counts) {
    if (ui::ContrastRatio(QColor(pixel), QColor(background)) >
        ui::ContrastRatio(text, QColor(background))) {
      text = QColor(pixel);
    }
  }
  return {QColor(background), text};
}

QPalette Dark() {
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(53, 53, 53));
  dark.setColor(QPalette::WindowText, Qt::white);
  dark.setColor(QPalette::Base, QColor(35, 35, 35));
  dark.setColor(QPalette::Text, Qt::white);
  dark.setColor(QPalette::Button, QColor(53, 53, 53));
  dark.setColor(QPalette::ButtonText, Qt::white);
  return dark;
}

QPalette Black() {
  QPalette black = Dark();
  black.setColor(QPalette::Window, Qt::black);
  return black;
}

TEST(WarningContrastTest, BoldRedAndReadableOnLightAndDarkBackgrounds) {
  const QPalette original = QApplication::palette();
  struct Case {
    const char* what;
    QPalette palette;
    bool pureRed;  // pure red reaches 4.5:1 on this background
  };
  const Case cases[] = {
      {"light", QApplication::style()->standardPalette(), false},
      {"dark", Dark(), false},
      {"black", Black(), true},
  };
  // One window throughout: a desktop may switch between light and dark while it is open.
  TMain_F window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QApplication::setPalette(c.palette);  // reaches the widgets through the event loop
    ASSERT_TRUE(QTest::qWaitFor([&] {
      return window.palette().color(QPalette::Window) == c.palette.color(QPalette::Window);
    }));
    auto* warning = window.findChild<QLabel*>("Label3");
    EXPECT_TRUE(warning->font().bold());

    const Drawn drawn = Measure(warning);
    const double ratio = ui::ContrastRatio(drawn.text, drawn.background);
    std::cout << c.what << ": text " << drawn.text.name().toStdString() << " on "
              << drawn.background.name().toStdString() << ", contrast " << ratio << ":1\n";
    EXPECT_EQ(drawn.background, c.palette.color(QPalette::Window));
    EXPECT_GE(ratio, 4.5);
    // Red: the red channel leads, green and blue alike.
    EXPECT_GT(drawn.text.red(), drawn.text.green() + 60);
    EXPECT_EQ(drawn.text.green(), drawn.text.blue());
    EXPECT_EQ(drawn.text == QColor(255, 0, 0), c.pureRed);
  }
  QApplication::setPalette(original);
}

// The darker or lighter red is the least change that reaches the ratio.
TEST(WarningContrastTest, RedChangesNoMoreThanItMust) {
  for (const QColor background : {QColor(0xef, 0xef, 0xef), QColor(53, 53, 53),
                                  QColor(255, 255, 255), QColor(0x80, 0x80, 0x80)}) {
    SCOPED_TRACE(background.name().toStdString());
    const QColor red = ui::WarningRed(background);
    EXPECT_GE(ui::ContrastRatio(red, background), 4.5);
    const QColor closer = red.green() > 0 ? QColor(255, red.green() - 1, red.blue() - 1)
                                          : QColor(std::min(255, red.red() + 1), 0, 0);
    if (closer != red) {
      EXPECT_LT(ui::ContrastRatio(closer, background), 4.5);
    }
  }
}

}  // namespace
