// Every split of a path in the program, by its one splitter: the styles side by side, the
// backup's suggestion, and on Windows the forms the W functions and the dialogs take.
#include "platform/Path.hpp"

#include <gtest/gtest.h>

#include <string>

#include "keydata/ModifyFlow.hpp"
#include "platform/Errors.hpp"

namespace {

using platform::PathParts;
using platform::PathStyle;
using platform::SplitPath;

// The folder keeps its delimiter, so folder plus name gives back the input. For "C:/x/v.bxf" the
// last delimiter is the colon under BackslashAndColon, giving "C:" and "/x/v.bxf", but the second
// slash under the other two styles, giving "C:/x/" and "v.bxf".
TEST(PathTest, EachStyleSplitsAfterItsOwnLastDelimiter) {
  struct Case {
    std::string path;
    PathParts backslashAndColon;
    PathParts windows;
    PathParts posix;
  };
  const Case cases[] = {
      {"C:\\x\\v.bxf", {"C:\\x\\", "v.bxf"}, {"C:\\x\\", "v.bxf"}, {"", "C:\\x\\v.bxf"}},
      {"C:/x/v.bxf", {"C:", "/x/v.bxf"}, {"C:/x/", "v.bxf"}, {"C:/x/", "v.bxf"}},
      {"C:v.bxf", {"C:", "v.bxf"}, {"C:", "v.bxf"}, {"", "C:v.bxf"}},
      {"C:\\x/y\\v.bxf", {"C:\\x/y\\", "v.bxf"}, {"C:\\x/y\\", "v.bxf"}, {"C:\\x/", "y\\v.bxf"}},
      {"\\\\server\\share\\v.bxf",
       {"\\\\server\\share\\", "v.bxf"},
       {"\\\\server\\share\\", "v.bxf"},
       {"", "\\\\server\\share\\v.bxf"}},
      {"/home/u/v.bxf", {"", "/home/u/v.bxf"}, {"/home/u/", "v.bxf"}, {"/home/u/", "v.bxf"}},
      {"/v.bxf", {"", "/v.bxf"}, {"/", "v.bxf"}, {"/", "v.bxf"}},
      {"dir/", {"", "dir/"}, {"dir/", ""}, {"dir/", ""}},
      {"v.bxf", {"", "v.bxf"}, {"", "v.bxf"}, {"", "v.bxf"}},
      {"", {"", ""}, {"", ""}, {"", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(SplitPath(c.path, PathStyle::BackslashAndColon), c.backslashAndColon);
    EXPECT_EQ(SplitPath(c.path, PathStyle::Windows), c.windows);
    EXPECT_EQ(SplitPath(c.path, PathStyle::Posix), c.posix);
  }
}

// The suggestion keeps the volume's folder as written and appends ".keys" to the full name,
// extension included. The cases differ by platform because a backslash ends a folder on Windows
// only; elsewhere "a\b.bxf" is one file name with an empty folder.
TEST(PathTest, TheBackupIsSuggestedBesideTheVolume) {
  struct Case {
    std::string volume;
    std::string folder;
    std::string fileName;
  };
#if defined(_WIN32)
  const Case cases[] = {
      {"C:\\x\\v.bxf", "C:\\x\\", "v.bxf.keys"},
      {"C:/x/v.bxf", "C:/x/", "v.bxf.keys"},
      {"C:v.bxf", "C:", "v.bxf.keys"},
      {"v.bxf", "", "v.bxf.keys"},
  };
#else
  const Case cases[] = {
      {"/home/u/v.bxf", "/home/u/", "v.bxf.keys"},
      {"a\\b.bxf", "", "a\\b.bxf.keys"},
      {"v.bxf", "", "v.bxf.keys"},
  };
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    const keydata::BackupSuggestion suggestion = keydata::SuggestBackup(c.volume);
    EXPECT_EQ(suggestion.folder, c.folder);
    EXPECT_EQ(suggestion.fileName, c.fileName);
  }
}

#if defined(_WIN32)

TEST(PathTest, TheLongPrefixIsAddedWhereNeededAndTakenOffForTheDialogs) {
  using platform::win32::WideForm;
  using platform::win32::WidePath;
  using platform::win32::WithoutLongPrefix;
  // 3 + 300 + 6 = 309 characters, past the 260 of MAX_PATH, so this path gets the prefix even when
  // asked for AsGiven.
  const std::string beyond = "C:\\" + std::string(300, 'd') + "\\v.bxf";
  struct Case {
    std::string path;
    WideForm form;
    std::wstring expected;
  };
  // Windows does not normalise a path behind the long prefix, so ".." has to be resolved before
  // the prefix goes on. A network path trades its two leading backslashes for the UNC form, and a
  // path already prefixed is left alone.
  const Case cases[] = {
      {"C:\\x\\v.bxf", WideForm::AsGiven, L"C:\\x\\v.bxf"},
      {"x\\v.bxf", WideForm::AsGiven, L"x\\v.bxf"},
      {"C:\\x\\..\\v.bxf", WideForm::FullWithPrefix, L"\\\\?\\C:\\v.bxf"},
      {"\\\\server\\share\\v.bxf", WideForm::FullWithPrefix, L"\\\\?\\UNC\\server\\share\\v.bxf"},
      {"\\\\?\\C:\\x\\v.bxf", WideForm::FullWithPrefix, L"\\\\?\\C:\\x\\v.bxf"},
      {beyond, WideForm::AsGiven, L"\\\\?\\C:\\" + std::wstring(300, L'd') + L"\\v.bxf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::wstring wide;
    // The result tests false on success, and the path itself comes back through wide.
    ASSERT_FALSE(WidePath(c.path, wide, c.form));
    EXPECT_EQ(wide, c.expected);
  }
  std::wstring wide;
  // The explicit length 3 keeps the zero byte and the "b" after it; built from the bare literal,
  // the string would end at "a". In the next check, 0xFF can never occur in valid UTF-8.
  EXPECT_EQ(WidePath(std::string("a\0b", 3), wide), platform::Errc::InvalidPath);
  EXPECT_EQ(WidePath("\xff.bxf", wide), platform::Errc::InvalidEncoding);

  // Taking the prefix off a UNC form has to restore the two leading backslashes, and a path
  // without the prefix passes through unchanged.
  EXPECT_EQ(WithoutLongPrefix(L"\\\\?\\C:\\x\\v.bxf"), L"C:\\x\\v.bxf");
  EXPECT_EQ(WithoutLongPrefix(L"\\\\?\\UNC\\server\\share\\v.bxf"), L"\\\\server\\share\\v.bxf");
  EXPECT_EQ(WithoutLongPrefix(L"C:\\x\\v.bxf"), L"C:\\x\\v.bxf");
}

#endif

}  // namespace
