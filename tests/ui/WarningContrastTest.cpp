// The warning as it is drawn: bold, red, and readable (WCAG 2 contrast at least 4.5:1) against
// the window's background in a light and a dark palette, measured on the rendered pixels. The
// expected reds and ratios are written out, and the ratio is computed here, apart from the
// window's own arithmetic.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QStyle>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>

#include "ui/Main_U.hpp"
#include "ui/WarningColour.hpp"

namespace {

// WCAG 2's contrast ratio, from its definition: sRGB channels linearised, luminance weighted
// 0.2126, 0.7152, 0.0722, and (lighter + 0.05) / (darker + 0.05).
double Contrast(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& colour) {
    const auto linear = [](int channel) {
      const double c = channel / 255.0;
      return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) +
           0.0722 * linear(colour.blue());
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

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
    if (Contrast(QColor(pixel), QColor(background)) > Contrast(text, QColor(background))) {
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
    QColor red;  // as drawn
  };
  const Case cases[] = {
      {"light", QApplication::style()->standardPalette(), QColor(0xdc, 0, 0)},
      {"dark", Dark(), QColor(0xff, 0x6e, 0x6e)},
      {"black", Black(), QColor(0xff, 0, 0)},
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
    const double ratio = Contrast(drawn.text, drawn.background);
    std::cout << c.what << ": text " << drawn.text.name().toStdString() << " on "
              << drawn.background.name().toStdString() << ", contrast " << ratio << ":1\n";
    EXPECT_EQ(drawn.background, c.palette.color(QPalette::Window));
    EXPECT_EQ(drawn.text.name(), c.red.name());
    EXPECT_GE(ratio, 4.5);
  }
  QApplication::setPalette(original);
}

// Each red is the least change from pure red that reaches 4.5:1: darker on a light background,
// lighter (towards white, so still red) on a dark one, pure where that is enough. The next
// colour closer to pure red falls short.
TEST(WarningContrastTest, RedChangesNoMoreThanItMust) {
  struct Case {
    QColor background;
    QColor red;
    double ratio;   // to three places
    QColor closer;  // one step closer to pure red; none where the red is pure
    double closerRatio;
  };
  const Case cases[] = {
      {QColor(0xef, 0xef, 0xef), QColor(0xdc, 0, 0), 4.517, QColor(0xdd, 0, 0), 4.482},
      {QColor(0xff, 0xff, 0xff), QColor(0xee, 0, 0), 4.530, QColor(0xef, 0, 0), 4.497},
      {QColor(0x80, 0x80, 0x80), QColor(0x3a, 0, 0), 4.506, QColor(0x3b, 0, 0), 4.483},
      {QColor(0x35, 0x35, 0x35), QColor(0xff, 0x6e, 0x6e), 4.502, QColor(0xff, 0x6d, 0x6d), 4.474},
      {QColor(0x5a, 0x5a, 0x5a), QColor(0xff, 0xc2, 0xc2), 4.515, QColor(0xff, 0xc1, 0xc1), 4.483},
      {QColor(0, 0, 0), QColor(0xff, 0, 0), 5.252, QColor(), 0},
      {QColor(0x0a, 0x0a, 0x0a), QColor(0xff, 0, 0), 4.951, QColor(), 0},  // sRGB's linear part
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.background.name().toStdString());
    EXPECT_EQ(ui::WarningRed(c.background).name(), c.red.name());
    EXPECT_NEAR(Contrast(c.red, c.background), c.ratio, 0.0005);
    // The window's own arithmetic agrees with the definition.
    EXPECT_NEAR(ui::ContrastRatio(c.red, c.background), c.ratio, 0.0005);
    if (c.closer.isValid()) {
      EXPECT_NEAR(Contrast(c.closer, c.background), c.closerRatio, 0.0005);
      EXPECT_LT(c.closerRatio, 4.5);
    }
  }
}

}  // namespace
