// Paths with bidirectional controls and right-to-left letters in the window's boxes: each is
// isolated, and Qt's own bidirectional layout of the box's text keeps the words around it in
// their order, whatever the path holds.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextLayout>
#include <vector>

#include "tests/keydata/JournalTexts.hpp"
#include "tests/keydata/ModifierFixture.hpp"
#include "tests/keydata/StepTable.hpp"
#include "tests/ui/ModalWatcher.hpp"
#include "ui/Application.hpp"
#include "ui/Main_U.hpp"

namespace {

const QString kFsi = QChar(0x2068);
const QString kPdi = QChar(0x2069);

// Where the caret stands before each character of `text` from `from` to `to`, laid out on one
// line by Qt's bidirectional algorithm, in a left-to-right paragraph as the box's is.
std::vector<qreal> Carets(const QString& text, int from, int to) {
  QTextLayout layout(text, QFont());
  QTextOption option;
  option.setTextDirection(Qt::LeftToRight);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(1e6);
  layout.endLayout();
  std::vector<qreal> carets;
  for (int i = from; i < to; ++i) carets.push_back(line.cursorToX(i));
  return carets;
}

bool Ascending(const std::vector<qreal>& xs) {
  for (std::size_t i = 1; i < xs.size(); ++i) {
    if (!(xs[i - 1] < xs[i])) return false;
  }
  return true;
}

class BidiPathTest : public testsupport::ModifierTest {
 protected:
  static void SetUpTestSuite() { ui::SetUpApplication(*qobject_cast<QApplication*>(qApp)); }

  void SetUp() override {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  std::vector<testsupport::ShownMessage> Modify(const QString& volume) {
    window.findChild<QLineEdit*>("edVolFilename")->setText(volume);
    return watcher.Run(
        [&] { QTest::mouseClick(window.findChild<QPushButton*>("pbModify"), Qt::LeftButton); });
  }

  TMain_F window;
  testsupport::ModalWatcher watcher;
};

TEST_F(BidiPathTest, APathCannotReorderTheMessageAroundIt) {
  struct Case {
    const char* what;
    QString name;   // of a volume that does not exist
    QString shown;  // the name within the isolate
  };
  const Case cases[] = {
      {"an override left open", u"evil\u202Efdp.bxf"_qs, u"evil\u202Efdp.bxf\u202C"_qs},
      {"an isolate left open", u"a\u2067b.bxf"_qs, u"a\u2067b.bxf\u2069"_qs},
      {"a PDI of no isolate, then an override", u"a\u2069\u202Eb.bxf"_qs,
       u"a\u2068\u2069\u202Eb.bxf\u202C"_qs},
      {"right-to-left letters", u"\u05E9\u05DC\u05D5\u05DD 2.bxf"_qs,
       u"\u05E9\u05DC\u05D5\u05DD 2.bxf"_qs},
  };
  const QString folder = QString::fromStdString(dir.Path().string()) + '/';
  const QString lead = "Volume file \"";
  const QString trail = "\" does not exist";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto shown = Modify(folder + c.name);
    ASSERT_EQ(shown.size(), 1u);
    const QString text = shown[0].text;
    ASSERT_EQ(text, lead + kFsi + folder + c.shown + kPdi + trail);
    // The words before and after the path read left to right, and the path stands between them.
    const int trailAt = static_cast<int>(text.size() - trail.size());
    const std::vector<qreal> before = Carets(text, 0, static_cast<int>(lead.size()));
    const std::vector<qreal> after = Carets(text, trailAt, static_cast<int>(text.size()));
    const std::vector<qreal> path = Carets(text, static_cast<int>(lead.size()) + 1, trailAt);
    EXPECT_TRUE(Ascending(before));
    EXPECT_TRUE(Ascending(after));
    for (const qreal x : path) {
      EXPECT_LT(before.back(), x);
      EXPECT_LE(x, after.front());
    }
  }
}

TEST_F(BidiPathTest, TheQuestionIsolatesTheVolume) {
  const std::string volume = MakeFile("evil\u202Efdp.bxf", 3 * keydata::MinimumVolumeSize);
  window.findChild<QRadioButton*>("rbPseudoRandomSecond")->setChecked(true);
  const auto shown = Modify(QString::fromStdString(volume));
  ASSERT_EQ(shown.size(), 1u) << "the question, cancelled";
  EXPECT_EQ(shown[0].text, "The second key block of\n" + kFsi + QString::fromStdString(volume) +
                               QChar(0x202C) + kPdi +
                               "\nwill be overwritten. This cannot be undone.");
}

TEST_F(BidiPathTest, TheJournalKeptAndTheNoticeOfItsCompletionIsolateTheirPaths) {
  const std::string volume = MakeFile("evil\u202Efdp.bxf", 3 * keydata::MinimumVolumeSize);
  const QString shownVolume = kFsi + QString::fromStdString(volume) + QChar(0x202C) + kPdi;
  const QString shownJournal =
      kFsi + QString::fromStdString(testsupport::JournalBeside(volume)) + QChar(0x202C) + kPdi;
  window.findChild<QRadioButton*>("rbSwapKeyBlocks")->setChecked(true);
  {
    // The volume's flush fails after its writes: the way back is kept in the journal.
    int seen = 0;
    testsupport::ScopedFaultHook hook(
        testsupport::FailOnce(testsupport::Step::Flush, 2, EIO, seen));
    const auto shown = Modify(QString::fromStdString(volume));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.startsWith("Unable to write volume file:\n" + shownVolume + "\n"))
        << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains("\n" + shownJournal + "\n")) << shown[0].text.toStdString();
  }
  const auto shown = Modify(QString::fromStdString(volume));
  ASSERT_EQ(shown.size(), 1u);  // that alone: nothing else is done or shown
  EXPECT_TRUE(
      shown[0].text.startsWith("An interrupted run of swap on " + shownVolume + " (started "))
      << shown[0].text.toStdString();
}

}  // namespace
