// The warning as it is drawn: bold, red, and readable (WCAG 2 contrast at least 4.5:1) against
// the window's background in a light and a dark palette, measured on the rendered pixels. The
// expected reds are written out, and the ratio is computed here, apart from the window's own
// arithmetic (util/WarningColour.hpp, whose cases are tests/util/WarningColourTest.cpp).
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

}  // namespace
