#include <gtest/gtest.h>

#include <QDir>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <cmath>

#include "tests/keydata/ModifierFixture.hpp"
#include "tests/ui/ModalWatcher.hpp"
#include "ui/Application.hpp"
#include "ui/Main_U.hpp"

namespace {

using testsupport::Bytes;
using testsupport::ShownMessage;

// Expected both as the window's title and as the title of the message boxes.
const QString kTitle = QStringLiteral("Veilbox Key Data Swapper");

// One expected control. The name is the Qt object name by which the tests find it, the parent is
// an object name too, and the geometry is relative to that parent. The text keeps its & access-key
// marks.
struct Control {
  const char* name;
  const char* className;
  const char* parent;
  QRect geometry;  // as designed, before scaling
  const char* text;
};

// The window's controls as designed at 96 dpi.
const Control kControls[] = {
    {"Label3",
     "QLabel",
     "TMain_F",
     {8, 8, 375, 39},
     "PLEASE ENSURE THAT YOU HAVE READ AND UNDERSTOOD THE INSTRUCTIONS CONTAINED IN \"README.TXT\" "
     "*BEFORE* USING THIS PROGRAM"},
    {"Label1", "QLabel", "TMain_F", {8, 64, 107, 13}, "Veilbox &volume file:"},
    {"edVolFilename", "QLineEdit", "TMain_F", {120, 60, 253, 21}, ""},
    {"pbBrowse1", "QPushButton", "TMain_F", {372, 60, 21, 21}, "..."},
    {"rbRandomOptions", "QGroupBox", "TMain_F", {68, 96, 265, 125}, "Obtain random data from:"},
    {"rbSwapKeyBlocks", "QRadioButton", "rbRandomOptions", {8, 20, 121, 17}, "&Swap key blocks"},
    {"rbPseudoRandomSecond",
     "QRadioButton",
     "rbRandomOptions",
     {8, 44, 249, 17},
     "&Replace second block with pseudorandom data"},
    {"rbRandomFromFile",
     "QRadioButton",
     "rbRandomOptions",
     {8, 68, 245, 17},
     "R&eplace second block with data from file"},
    {"Label2", "QLabel", "rbRandomOptions", {36, 92, 68, 13}, "&Data filename:"},
    {"edRandomFilename", "QLineEdit", "rbRandomOptions", {112, 88, 121, 21}, ""},
    {"pbBrowse2", "QPushButton", "rbRandomOptions", {232, 88, 21, 21}, "..."},
    {"pbModify", "QPushButton", "TMain_F", {231, 237, 75, 25}, "&Modify"},
    {"pbClose", "QPushButton", "TMain_F", {319, 237, 75, 25}, "Close"},
    {"lblVersion", "QLabel", "TMain_F", {12, 248, 45, 13}, TEST_VERSION_LABEL},
};

// Rounds to the nearest pixel, halves away from zero: at k = 1.25 the window's width of 402 gives
// 502.5 and so 503.
int Scaled(int value, double k) { return static_cast<int>(std::lround(value * k)); }

// The QAbstractButton case covers push buttons and radio buttons alike. A widget of another kind
// gives an empty text.
QString TextOf(const QWidget* widget) {
  if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  if (auto* box = qobject_cast<const QGroupBox*>(widget)) return box->title();
  if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
  return {};
}

// The caption as the user sees it, for measuring: "&Modify" becomes "Modify". The parameter is a
// copy, so the caller's text keeps its mark.
QString Shown(QString caption) { return caption.remove(QLatin1Char('&')); }

// Lets a test compare the whole list of messages at once, so that an extra box fails it just as a
// missing one does.
std::vector<QString> Texts(const std::vector<ShownMessage>& shown) {
  std::vector<QString> texts;
  for (const ShownMessage& message : shown) texts.push_back(message.text);
  return texts;
}

// Each test gets a fresh window and a fresh watcher, so no typed text or checked button carries
// over from one test to the next.
class MainWindowTest : public testsupport::ModifierTest {
 protected:
  // Runs once before the first test of the suite and needs the QApplication to exist already. The
  // application's set-up has to come before the windows, which are built with each fixture.
  static void SetUpTestSuite() { ui::SetUpApplication(*qobject_cast<QApplication*>(qApp)); }

  // Waits until the window is active, not merely shown: focus and access keys work only in the
  // active window.
  void SetUp() override {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  // Looks the widget up by object name and type. A miss is recorded as a failure, but null is
  // still returned and the test goes on, so a caller that cannot bear null has to check for it, as
  // the layout test does.
  template <class T>
  T* Find(const char* name) {
    T* widget = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  // Replaces the whole text of the box directly, without key events, and leaves the focus where it
  // was.
  void Type(const char* box, const QString& text) { Find<QLineEdit>(box)->setText(text); }

  // Clicks inside the watcher because Modify opens modal boxes. No answer for a question is passed
  // here; a test that wants one answered in a certain way calls watcher.Run itself.
  std::vector<ShownMessage> ClickModify() {
    return watcher.Run([&] { QTest::mouseClick(Find<QPushButton>("pbModify"), Qt::LeftButton); });
  }

  TMain_F window;
  testsupport::ModalWatcher watcher;
};

// The scale factor is taken from the window itself, and every expected position and size follows
// from it. What is tested is that one factor fits all the controls, not which factor the desktop's
// font leads to.
TEST_F(MainWindowTest, ControlsAreAsDesignedScaledByOneFactor) {
  const double k = window.LayoutScale();
  EXPECT_GE(k, 1.0);
  EXPECT_LT(k, 2.0);
  EXPECT_EQ(window.windowTitle(), kTitle);
  EXPECT_EQ(window.size(), QSize(Scaled(402, k), Scaled(271, k)));
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  EXPECT_EQ(window.minimumSize(), window.maximumSize());  // fixed size
  EXPECT_FALSE(window.windowFlags() &
               (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

  for (const Control& c : kControls) {
    SCOPED_TRACE(c.name);
    QWidget* widget = Find<QWidget>(c.name);
    ASSERT_NE(widget, nullptr);
    // The exact class is compared, and as text, since both sides are C strings whose addresses may
    // differ.
    EXPECT_STREQ(widget->metaObject()->className(), c.className);
    EXPECT_EQ(widget->parentWidget()->objectName(), QString::fromLatin1(c.parent));
    EXPECT_EQ(TextOf(widget), QString::fromLatin1(c.text));
    // Position and size are rounded separately, each from its designed value. Rounding the right
    // or bottom edge instead could differ by a pixel.
    const QRect place(Scaled(c.geometry.x(), k), Scaled(c.geometry.y(), k),
                      Scaled(c.geometry.width(), k), Scaled(c.geometry.height(), k));
    if (qobject_cast<QLabel*>(widget) == nullptr) {
      EXPECT_EQ(widget->geometry(), place);
    } else {
      // Labels take the size of their text at their place: same left edge, centred on the line
      // (a wrapped label grows downwards).
      EXPECT_EQ(widget->x(), place.x());
      if (qobject_cast<QLabel*>(widget)->wordWrap()) {
        EXPECT_EQ(widget->y(), place.y());
      } else {
        // One pixel is allowed because QRect::center rounds down. At k = 1 a label designed at y
        // 64 with height 13 has its centre at 70, while one 16 high placed at y 62 has it at 69.
        EXPECT_LE(std::abs(widget->geometry().center().y() - place.center().y()), 1);
      }
    }
  }

  const auto* warning = Find<QLabel>("Label3");
  EXPECT_TRUE(warning->wordWrap());
  EXPECT_TRUE(warning->font().bold());
  // Pure red reaches only 3.48:1 on the style's light grey; #dc0000 is the least darker red that
  // reaches 4.5:1 (4.52:1).
  ASSERT_EQ(window.palette().color(QPalette::Window).name(), "#efefef");
  EXPECT_EQ(warning->palette().color(QPalette::WindowText).name(), "#dc0000");
  // As the default button, Modify is what Enter in a path box triggers.
  EXPECT_TRUE(Find<QPushButton>("pbModify")->isDefault());
  EXPECT_TRUE(Find<QRadioButton>("rbSwapKeyBlocks")->isChecked());
  // The buddy is the box that receives the focus when the label's access key is pressed.
  EXPECT_EQ(Find<QLabel>("Label1")->buddy(), Find<QWidget>("edVolFilename"));
  EXPECT_EQ(Find<QLabel>("Label2")->buddy(), Find<QWidget>("edRandomFilename"));

  const char* tabOrder[] = {
      "edVolFilename",    "pbBrowse1",        "rbSwapKeyBlocks", "rbPseudoRandomSecond",
      "rbRandomFromFile", "edRandomFilename", "pbBrowse2",       "pbModify",
      "pbClose"};
  // Walks the focus chain from the first box and skips what cannot take the focus, such as labels,
  // since Tab skips it too. Each step checks the successor of the control before; the way from the
  // last one back to the first is not checked.
  QWidget* current = Find<QWidget>(tabOrder[0]);
  for (std::size_t i = 1; i < std::size(tabOrder); ++i) {
    QWidget* next = current->nextInFocusChain();
    while (next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
    EXPECT_EQ(next->objectName(), QString::fromLatin1(tabOrder[i])) << "after " << tabOrder[i - 1];
    current = next;
  }
}

// Every caption, measured with its own font, fits inside its control, and no caption's control
// reaches into another's.
TEST_F(MainWindowTest, NoCaptionIsClippedOrOverlapsAnother) {
  // Collects the controls that show a caption, for the overlap check further down. Empty edit
  // boxes are left out here but still count there as neighbours that a caption must not reach.
  std::vector<QWidget*> captioned;
  for (const Control& c : kControls) {
    QWidget* widget = Find<QWidget>(c.name);
    const QString text = Shown(TextOf(widget));
    if (text.isEmpty()) continue;
    captioned.push_back(widget);
    SCOPED_TRACE(c.name);
    // Uses the widget's own font, because the warning label is bold and so wider than the same
    // text in the window's font.
    const QFontMetrics metrics(widget->font());
    const QStyle* style = widget->style();
    const QRect box = widget->rect();
    if (auto* label = qobject_cast<QLabel*>(widget); label && label->wordWrap()) {
      // The text is wrapped at the label's width. The width is still checked, as a single word too
      // long for the line would stick out.
      const QRect needed = metrics.boundingRect(box, Qt::TextWordWrap, text);
      EXPECT_LE(needed.height(), box.height());
      EXPECT_LE(needed.width(), box.width());
    } else if (qobject_cast<QRadioButton*>(widget)) {
      // A radio button's text starts after the round indicator and a gap, so both take away from
      // the room for the caption.
      const int indicator =
          style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, widget) +
          style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, widget);
      EXPECT_LE(indicator + metrics.horizontalAdvance(text), box.width());
      EXPECT_LE(metrics.height(), box.height());
    } else if (qobject_cast<QPushButton*>(widget)) {
      EXPECT_LE(metrics.horizontalAdvance(text), box.width() - 2);  // inside the frame
      EXPECT_LE(metrics.height(), box.height());
    } else {
      EXPECT_LE(metrics.horizontalAdvance(text), box.width());
      EXPECT_LE(metrics.height(), box.height());
    }
  }
  // Where the caption is drawn: a button's text is centred in it; other captions fill theirs.
  const auto captionRect = [](const QWidget* widget) {
    // A button's whole rectangle would not do: designed at x 372, the browse button shares a pixel
    // column with the edit box, which covers 120 to 372. Only the strip where its text is drawn is
    // compared.
    if (!qobject_cast<const QPushButton*>(widget)) return widget->geometry();
    const int width = QFontMetrics(widget->font()).horizontalAdvance(Shown(TextOf(widget)));
    QRect rect(0, 0, width, widget->height());
    rect.moveCenter(widget->geometry().center());
    return rect;
  };
  for (QWidget* a : captioned) {
    for (QWidget* b : window.findChildren<QWidget*>()) {
      // Rectangles can be compared only between children of one parent, as their coordinates are
      // relative to it. Unnamed widgets, which are not among the designed controls, are left out,
      // and so are separate windows.
      if (a == b || b->isWindow() || b->parentWidget() != a->parentWidget() ||
          b->objectName().isEmpty()) {
        continue;
      }
      // The edit boxes and their browse buttons touch by design; no caption reaches another
      // control.
      EXPECT_FALSE(captionRect(a).intersects(b->geometry()))
          << a->objectName().toStdString() << " and " << b->objectName().toStdString();
    }
    // A caption's control must also lie wholly inside its parent, which would otherwise cut it
    // off.
    EXPECT_TRUE(a->parentWidget()->rect().contains(a->geometry())) << a->objectName().toStdString();
  }
}

// V and D belong to labels and move the focus to their buddies, the edit boxes. S, R and E belong
// to the radio buttons themselves, which must be checked as well as focused.
TEST_F(MainWindowTest, AccessKeysMoveTheFocus) {
  const std::pair<Qt::Key, const char*> keys[] = {
      {Qt::Key_V, "edVolFilename"},    {Qt::Key_D, "edRandomFilename"},
      {Qt::Key_S, "rbSwapKeyBlocks"},  {Qt::Key_R, "rbPseudoRandomSecond"},
      {Qt::Key_E, "rbRandomFromFile"},
  };
  for (const auto& [key, name] : keys) {
    QTest::keyClick(&window, key, Qt::AltModifier);  // acts before it returns: no waiting
    EXPECT_EQ(QApplication::focusWidget(), Find<QWidget>(name)) << name;
    if (auto* radio = qobject_cast<QRadioButton*>(Find<QWidget>(name))) {
      EXPECT_TRUE(radio->isChecked()) << name;
    }
  }
}

TEST_F(MainWindowTest, AltMAndEnterInEitherBoxRunModify) {
  const QString missing = QString::fromStdString(dir.File("missing.bxf"));
  Type("edVolFilename", missing);
  const std::vector<QString> expected = {"Volume file \"" + testsupport::Isolated(missing) +
                                         "\" does not exist"};

  EXPECT_EQ(Texts(watcher.Run([&] { QTest::keyClick(&window, Qt::Key_M, Qt::AltModifier); })),
            expected);
  for (const char* box : {"edVolFilename", "edRandomFilename"}) {
    Find<QLineEdit>(box)->setFocus();
    EXPECT_EQ(Texts(watcher.Run([&] { QTest::keyClick(Find<QLineEdit>(box), Qt::Key_Return); })),
              expected)
        << box;
  }
}

TEST_F(MainWindowTest, EscapeClosesTheWindowAndEndsTheProgram) {
  // Queued before exec(), so the key arrives only once the event loop is running and closing the
  // window can end it.
  QTimer::singleShot(0, [&] { QTest::keyClick(&window, Qt::Key_Escape); });
  // The code 99 differs from the expected 0, so a loop that had to be stopped by this timer fails
  // the test instead of hanging it.
  QTimer::singleShot(10000, [] { QApplication::exit(99); });  // guard: the loop must end
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(MainWindowTest, SwapShowsFinishedAndSwapsTheBlocks) {
  const std::string volume = MakeVolume();
  const Bytes before = testsupport::ReadAll(volume);
  Type("edVolFilename", QString::fromStdString(volume));
  const auto shown = ClickModify();
  // Stops the test here unless there is exactly one message, as the lines below read shown[0].
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Finished.");
  EXPECT_EQ(shown[0].title, kTitle);
  EXPECT_FALSE(shown[0].hasIcon);
  EXPECT_EQ(shown[0].buttonCount, 1);
  const Bytes after = testsupport::ReadAll(volume);
  // The blocks must have changed places: the new first is the old second, and the new second is
  // the old first.
  EXPECT_EQ(testsupport::FirstBlock(after), testsupport::SecondBlock(before));
  EXPECT_EQ(testsupport::SecondBlock(after), testsupport::FirstBlock(before));
}

// The path the program was started with goes in the box as it came, and only Modify acts on it.
TEST_F(MainWindowTest, VolumeNamedAtStartIsInTheBoxAndWaitsForModify) {
  const std::string volume = MakeVolume();
  const Bytes before = testsupport::ReadAll(volume);
  const QString named = QString::fromStdString(volume);
  EXPECT_TRUE(watcher
                  .Run([&] {
                    window.SetVolumeFilename(named);
                    QTest::qWait(200);  // a box or a run, were there one, would come by now
                  })
                  .empty());
  EXPECT_EQ(Find<QLineEdit>("edVolFilename")->text(), named);
  // Setting the name alone must leave the file as it was. The swap further down comes from
  // ModifyClick's press of the button, with the action that is checked in a fresh window.
  EXPECT_EQ(testsupport::ReadAll(volume), before);
  EXPECT_EQ(Texts(ClickModify()), std::vector<QString>{"Finished."});
  EXPECT_EQ(testsupport::FirstBlock(testsupport::ReadAll(volume)),
            testsupport::SecondBlock(before));
}

TEST_F(MainWindowTest, ModifyReportsEachFailureOnceAndNeverFinished) {
  const std::string volume = MakeVolume();
  const std::string small = MakeFile("small.bxf", 7199);
  const std::string smallData = MakeFile("small.dat", 1055);
  const std::string unicode = MakeFile("t\xc3\xa9st <b>vol.bxf", 7200);
  const Bytes before = testsupport::ReadAll(volume);
  const QString folder = QString::fromStdString(dir.Path().string());
  const QString missingData = QString::fromStdString(dir.File("missing.dat"));

  struct Case {
    QString volume;
    const char* action;
    QString data;
    QString message;
    QString reason;  // the OS's, beneath the message
  };
  const Case cases[] = {
      {"", "rbSwapKeyBlocks", "", "No volume file named", ""},
      {folder, "rbSwapKeyBlocks", "",
       "\"" + testsupport::Isolated(folder) + "\" is a folder, not a volume file", ""},
      {QString::fromStdString(volume), "rbRandomFromFile", "",
       "Unable to open file containing random data:\n(no file named)", "No such file or directory"},
      {QString::fromStdString(volume), "rbRandomFromFile", missingData,
       "Unable to open file containing random data:\n" + testsupport::Isolated(missingData),
       "No such file or directory"},
      {QString::fromStdString(small), "rbSwapKeyBlocks", "",
       "This is not a Veilbox volume - it's WAY too small!", ""},
      {QString::fromStdString(volume), "rbRandomFromFile", QString::fromStdString(smallData),
       "File containing random data too small. Must be at least 1056 bytes", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    Type("edVolFilename", c.volume);
    Type("edRandomFilename", c.data);
    QTest::mouseClick(Find<QRadioButton>(c.action), Qt::LeftButton);
    const auto shown = ClickModify();
    EXPECT_EQ(Texts(shown), std::vector<QString>{c.message});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].reason, c.reason);
    EXPECT_EQ(shown[0].title, kTitle);
    EXPECT_FALSE(shown[0].hasIcon);
  }
  // Held by another run: the reason says by what.
  {
    keydata::PreparedRun holder;
    ASSERT_FALSE(keydata::PreparedRun::Prepare(
        keydata::Modification{volume, keydata::KeyBlockAction::SwapKeyBlocks, {}}, holder));
    Type("edVolFilename", QString::fromStdString(volume));
    QTest::mouseClick(Find<QRadioButton>("rbSwapKeyBlocks"), Qt::LeftButton);
    const auto shown = ClickModify();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Unable to open volume file:\n" +
                                 testsupport::Isolated(QString::fromStdString(volume)));
    EXPECT_EQ(shown[0].reason, "in use by another program");
  }
  EXPECT_EQ(testsupport::ReadAll(volume), before);

  // A non-ASCII path that looks like markup reaches the file as typed and is shown as text.
  Type("edVolFilename",
       QString::fromUtf8("  ") + QString::fromStdString(dir.File("t\xc3\xa9st <b>vol.bxf")));
  EXPECT_EQ(ClickModify().size(), 1u);  // leading blanks kept: no such file
  Type("edVolFilename", QString::fromUtf8(unicode.c_str()));
  QTest::mouseClick(Find<QRadioButton>("rbSwapKeyBlocks"), Qt::LeftButton);
  EXPECT_EQ(Texts(ClickModify()), std::vector<QString>{"Finished."});
}

TEST_F(MainWindowTest, BrowseOpensWhereTheBoxPointsAndReturnsTheFullPath) {
  const QString folder = QString::fromStdString(dir.Path().string());
  const std::string volume = MakeVolume();
  QDir(folder).mkdir("sub");
  // Clicks a browse button, copies what the dialog shows into the variables given, then cancels it
  // if choose is empty or else enters that path. The values are read before the dialog is closed,
  // and compared by the caller afterwards.
  auto browse = [&](const char* button, QFileDialog::FileMode* mode, QString* directory,
                    QString* name, QString* filter, const QString& choose) {
    watcher.Run([&] { QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton); },
                [&](QFileDialog& dialog) {
                  *mode = dialog.fileMode();
                  *directory = dialog.directory().absolutePath();
                  auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
                  *name = edit ? edit->text() : QStringLiteral("<no name box>");
                  *filter = dialog.selectedNameFilter();
                  if (choose.isEmpty()) {
                    dialog.reject();
                  } else if (edit != nullptr) {
                    edit->setText(choose);  // typed in the name box, confirmed with Enter
                    QTest::keyClick(edit, Qt::Key_Return);
                  }
                });
  };
  QFileDialog::FileMode mode{};
  QString directory, name, filter;

  // A folder in the box is where the dialog opens, with no file name filled in.
  Type("edVolFilename", folder + "/sub");
  browse("pbBrowse1", &mode, &directory, &name, &filter, {});
  EXPECT_EQ(mode, QFileDialog::ExistingFile);
  EXPECT_EQ(directory, folder + "/sub");
  EXPECT_EQ(name, "");
  EXPECT_EQ(filter, "Veilbox volumes (*.bxf)");
  EXPECT_EQ(Find<QLineEdit>("edVolFilename")->text(), folder + "/sub");  // cancelled: kept

  // The blanks around the path are ignored when the dialog is opened, but a cancelled dialog
  // leaves the box exactly as typed, blanks included. The file need not exist for its name to be
  // offered.
  Type("edRandomFilename", " " + folder + "/sub/new.dat ");
  browse("pbBrowse2", &mode, &directory, &name, &filter, {});
  EXPECT_EQ(directory, folder + "/sub");
  EXPECT_EQ(name, "new.dat");
  EXPECT_EQ(filter, "Datafiles (*.dat)");
  EXPECT_EQ(Find<QLineEdit>("edRandomFilename")->text(), " " + folder + "/sub/new.dat ");

  // Starts from a folder and enters a file's full path, which must then replace the box's text.
  Type("edVolFilename", folder);
  browse("pbBrowse1", &mode, &directory, &name, &filter, QString::fromStdString(volume));
  EXPECT_EQ(filter, "Veilbox volumes (*.bxf)");  // chosen again on every click
  EXPECT_EQ(Find<QLineEdit>("edVolFilename")->text(), QString::fromStdString(volume));
}

// Keys as fast as they come: Modify runs the action the window shows once they are handled,
// never the one checked before the last access key.
TEST_F(MainWindowTest, ModifyRunsTheActionShownHoweverFastTheKeysCome) {
  const std::string volume = MakeVolume();
  Type("edVolFilename", QString::fromStdString(volume));
  struct Case {
    std::vector<Qt::Key> accessKeys;  // each with Alt, then Enter at once
    const char* shown;
    bool asks;  // randomize asks first (and is cancelled here); swap asks nothing
  };
  // The two sequences ending in S must swap and the two ending in R must ask, whatever was pressed
  // before. A run that used an earlier choice would show the wrong box.
  const Case cases[] = {
      {{Qt::Key_R}, "rbPseudoRandomSecond", true},
      {{Qt::Key_R, Qt::Key_S}, "rbSwapKeyBlocks", false},
      {{Qt::Key_S, Qt::Key_R}, "rbPseudoRandomSecond", true},
      {{Qt::Key_E, Qt::Key_R, Qt::Key_S}, "rbSwapKeyBlocks", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    window.activateWindow();  // back from the last case's box: keys go to the active window
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
    // Read anew for each case, because all the cases share one volume and the swaps change it.
    const Bytes before = testsupport::ReadAll(volume);
    // All the keys are sent within one Run and without a wait between them, so Enter follows
    // directly on the last access key.
    const auto shown = watcher.Run([&] {
      for (const Qt::Key key : c.accessKeys) QTest::keyClick(&window, key, Qt::AltModifier);
      QTest::keyClick(&window, Qt::Key_Return);
    });
    QTest::qWait(200);  // a late click, were there one, would land by now
    EXPECT_TRUE(Find<QRadioButton>(c.shown)->isChecked());
    const Bytes after = testsupport::ReadAll(volume);
    ASSERT_EQ(shown.size(), 1u);
    if (c.asks) {
      // Three buttons tell the question apart from the "Finished." box, which has one.
      EXPECT_EQ(shown[0].buttonCount, 3) << shown[0].text.toStdString();
      EXPECT_EQ(after, before);  // cancelled
    } else {
      EXPECT_EQ(shown[0].text, "Finished.");
      EXPECT_EQ(testsupport::FirstBlock(after), testsupport::SecondBlock(before));
      EXPECT_EQ(testsupport::SecondBlock(after), testsupport::FirstBlock(before));
    }
  }
}

// Each action through the real window, the question answered with Overwrite: the bytes it must
// write, nothing else touched, and "Finished." alone at the end.
TEST_F(MainWindowTest, EachActionWritesItsOwnBytes) {
  // Longer than a key block, so the test also shows that only the first KeyBlockSize bytes of the
  // data file are used.
  const std::string data = MakeFile("data.dat", 4000, 9);
  const Bytes dataBytes = testsupport::ReadAll(data);
  enum class Expect { Swapped, SecondRandom, SecondFromData };
  struct Case {
    const char* radio;
    Expect expect;
  };
  const Case cases[] = {
      {"rbSwapKeyBlocks", Expect::Swapped},
      {"rbPseudoRandomSecond", Expect::SecondRandom},
      {"rbRandomFromFile", Expect::SecondFromData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radio);
    const std::string volume = MakeVolume();  // a fresh one each time
    const Bytes before = testsupport::ReadAll(volume);
    Type("edVolFilename", QString::fromStdString(volume));
    Type("edRandomFilename", QString::fromStdString(data));
    QTest::mouseClick(Find<QRadioButton>(c.radio), Qt::LeftButton);
    // The answer function is called only for a question, so the swap, which asks nothing, can go
    // through the same call.
    const auto shown =
        watcher.Run([&] { QTest::mouseClick(Find<QPushButton>("pbModify"), Qt::LeftButton); }, {},
                    [](ui::MessageDialog&) { return 1; });  // Overwrite
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text, "Finished.");
    EXPECT_EQ(shown.back().reason, "");
    // A swap shows "Finished." alone, which makes one box; the two actions that replace the second
    // block ask first, which makes two.
    EXPECT_EQ(shown.size(), c.expect == Expect::Swapped ? 1u : 2u) << "a question first, or none";

    const Bytes after = testsupport::ReadAll(volume);
    // Whatever the action, the bytes outside the two key blocks must stay as they were.
    EXPECT_EQ(testsupport::OutsideKeyBlocks(after), testsupport::OutsideKeyBlocks(before));
    const Bytes first = testsupport::FirstBlock(after);
    const Bytes second = testsupport::SecondBlock(after);
    switch (c.expect) {
      case Expect::Swapped:
        EXPECT_EQ(first, testsupport::SecondBlock(before));
        EXPECT_EQ(second, testsupport::FirstBlock(before));
        break;
      case Expect::SecondRandom:
        EXPECT_EQ(first, testsupport::FirstBlock(before));
        // Random bytes cannot be predicted, so the new block is checked against what a mix-up
        // would leave there: the old second block, the first block, or the data file's content,
        // whose name is still in the box.
        EXPECT_NE(second, testsupport::SecondBlock(before));
        EXPECT_NE(second, testsupport::FirstBlock(before));
        EXPECT_NE(second, testsupport::Slice(dataBytes, 0, keydata::KeyBlockSize));
        break;
      case Expect::SecondFromData:
        EXPECT_EQ(first, testsupport::FirstBlock(before));
        EXPECT_EQ(second, testsupport::Slice(dataBytes, 0, keydata::KeyBlockSize));
        break;
    }
  }
}

// Asks for each size by itself, as an icon can list a size and still have nothing drawn for it.
TEST_F(MainWindowTest, WindowHasTheProgramsIconInEverySize) {
  const QIcon icon = ui::ProgramIcon();
  const QList<QSize> sizes = icon.availableSizes();
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    EXPECT_TRUE(sizes.contains(QSize(size, size)));
    const QImage image = icon.pixmap(QSize(size, size)).toImage();
    // QIcon does not enlarge a smaller picture, so an image of the full size shows that a fitting
    // one was there.
    ASSERT_EQ(image.size(), QSize(size, size));
    EXPECT_NE(image.pixelColor(size / 2, size / 2).alpha(), 0) << "drawn, not blank";
  }
  EXPECT_FALSE(window.windowIcon().isNull());
  // The window must carry this same icon; comparing the sizes tells it apart from a default with
  // other sizes.
  EXPECT_EQ(window.windowIcon().availableSizes(), sizes);
}

TEST_F(MainWindowTest, VersionLabelShowsTheProgramsVersion) {
  EXPECT_EQ(Find<QLabel>("lblVersion")->text(), TEST_VERSION_LABEL);
}

}  // namespace
