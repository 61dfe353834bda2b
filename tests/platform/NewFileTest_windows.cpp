// A new file on Windows: written under a temporary name beside its target and renamed through
// its own handle, never over anything; gone when it never got its name.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/Errors.hpp"
#include "platform/NewFile.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using platform::NewFile;
using testsupport::Bytes;

class NewFileTest : public ::testing::Test {
 protected:
  std::set<std::string> Contents() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // Makes `name` and writes `bytes` into it, unnamed; fails the test if either fails.
  void Write(NewFile& file, const std::string& name, const Bytes& contents) {
    ASSERT_FALSE(NewFile::Create(dir.File(name), file));
    ASSERT_FALSE(file.WriteAt(0, contents));
    ASSERT_FALSE(file.Flush());
  }

  testsupport::TempDir dir;
  const Bytes bytes = testsupport::Pattern(1056, 5);
};

TEST_F(NewFileTest, NamedFileHoldsItsBytesUnderItsNameAlone) {
  const std::size_t handles = testsupport::OpenDescriptorCount();
  {
    NewFile file;
    Write(file, "keys.bak", bytes);
    EXPECT_FALSE(std::filesystem::exists(dir.File("keys.bak")));
    std::error_code folderError;
    ASSERT_FALSE(file.Name(folderError));
    EXPECT_EQ(Contents(), std::set<std::string>{"keys.bak"});
    EXPECT_EQ(testsupport::ReadAll(dir.File("keys.bak")), bytes);
    EXPECT_EQ(file.Name(folderError), std::errc::bad_file_descriptor) << "named twice";
  }
  EXPECT_EQ(Contents(), std::set<std::string>{"keys.bak"}) << "a named file stays";
  EXPECT_EQ(testsupport::OpenDescriptorCount(), handles);
}

// Whatever is under the name already fails before any writing, and stays as it was.
TEST_F(NewFileTest, TakenNameFailsAtOnce) {
  testsupport::WriteAll(dir.File("file"), bytes);
  std::filesystem::create_directory(dir.File("folder"));
  const auto before = Contents();
  for (const char* name : {"file", "folder"}) {
    NewFile file;
    EXPECT_EQ(NewFile::Create(dir.File(name), file), std::errc::file_exists) << name;
  }
  EXPECT_EQ(Contents(), before);
  EXPECT_EQ(testsupport::ReadAll(dir.File("file")), bytes);
}

// A name another program takes between Create and Name is left to it: the rename fails rather
// than replace its file, and our file goes.
TEST_F(NewFileTest, NameTakenMeanwhileIsNeverReplaced) {
  const Bytes theirs = testsupport::Pattern(10, 9);
  {
    NewFile file;
    Write(file, "keys.bak", bytes);
    testsupport::WriteAll(dir.File("keys.bak"), theirs);
    std::error_code folderError;
    EXPECT_EQ(file.Name(folderError), std::errc::file_exists);
  }
  EXPECT_EQ(Contents(), std::set<std::string>{"keys.bak"});
  EXPECT_EQ(testsupport::ReadAll(dir.File("keys.bak")), theirs);
}

// Never named, by a drop, a move over it or Remove: nothing is left, and no handle.
TEST_F(NewFileTest, FileNeverNamedIsGone) {
  const std::size_t handles = testsupport::OpenDescriptorCount();
  {
    NewFile dropped;
    Write(dropped, "dropped.bak", bytes);
  }
  {
    NewFile replaced;
    Write(replaced, "replaced.bak", bytes);
    NewFile other;
    Write(other, "other.bak", bytes);
    replaced = std::move(other);
    EXPECT_FALSE(replaced.Remove());
  }
  EXPECT_TRUE(Contents().empty());
  EXPECT_EQ(testsupport::OpenDescriptorCount(), handles);
}

// Remove takes back our file only while its name still names it.
TEST_F(NewFileTest, RemoveTakesBackOnlyItsOwnFile) {
  NewFile file;
  Write(file, "keys.bak", bytes);
  std::error_code folderError;
  ASSERT_FALSE(file.Name(folderError));
  // Another program moves it away and puts a file of the same bytes in its place.
  std::filesystem::rename(dir.File("keys.bak"), dir.File("moved.bak"));
  testsupport::WriteAll(dir.File("keys.bak"), bytes);
  EXPECT_EQ(file.Remove(), platform::Errc::FileReplaced);
  EXPECT_EQ(Contents(), (std::set<std::string>{"keys.bak", "moved.bak"}));

  NewFile own;
  Write(own, "own.bak", bytes);
  ASSERT_FALSE(own.Name(folderError));
  EXPECT_FALSE(own.Remove());
  EXPECT_EQ(Contents(), (std::set<std::string>{"keys.bak", "moved.bak"}));
}

}  // namespace
