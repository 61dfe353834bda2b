#include "platform/File.hpp"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include "platform/WindowsApi.hpp"

#include "platform/Utf16.hpp"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <utility>

#include "platform/Errors.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using platform::File;
using platform::FileAccess;
using testsupport::Bytes;

class FileTest : public ::testing::Test {
 protected:
  std::string MakeFile(const std::string& name, std::size_t size) {
    const std::string path = dir.File(name);
    testsupport::WriteAll(path, testsupport::Pattern(size, 7));
    return path;
  }

  testsupport::TempDir dir;
};

TEST_F(FileTest, OpenNeverCreatesAFile) {
  const std::string path = dir.File("missing");
  for (const FileAccess access : {FileAccess::ReadOnly, FileAccess::WriteOnly}) {
    File file;
    EXPECT_EQ(File::OpenExisting(path, access, file), std::errc::no_such_file_or_directory);
    EXPECT_FALSE(file.IsOpen());
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(FileTest, WriteAtChangesOnlyItsRangeAndKeepsTheLength) {
  const std::string path = MakeFile("data", 100);
  Bytes expected = testsupport::ReadAll(path);
  {
    File file;
    ASSERT_FALSE(File::OpenExisting(path, FileAccess::WriteOnly, file));
    const Bytes patch = {1, 2, 3};
    ASSERT_FALSE(file.WriteAt(40, patch));
    ASSERT_FALSE(file.Flush());
    ASSERT_FALSE(file.Close());
    std::copy(patch.begin(), patch.end(), expected.begin() + 40);
  }
  EXPECT_EQ(testsupport::ReadAll(path), expected);
}

TEST_F(FileTest, ReadAtReadsTheRangeAndFailsPastTheEnd) {
  const std::string path = MakeFile("data", 100);
  const Bytes contents = testsupport::ReadAll(path);
  File file;
  ASSERT_FALSE(File::OpenExisting(path, FileAccess::ReadOnly, file));
  std::uint64_t size = 0;
  ASSERT_FALSE(file.Size(size));
  EXPECT_EQ(size, 100u);

  Bytes buffer(10);
  ASSERT_FALSE(file.ReadAt(90, buffer));
  EXPECT_EQ(buffer, testsupport::Slice(contents, 90, 10));
  EXPECT_EQ(file.ReadAt(91, buffer), platform::Errc::IncompleteTransfer);
  EXPECT_EQ(file.ReadAt(UINT64_MAX - 4, buffer), platform::Errc::OffsetOutOfRange);
}

#if defined(_WIN32)
// Only files on a disk open: a folder and a device are refused, and nothing leaks.
TEST_F(FileTest, RefusesEveryOtherKindOfFile) {
  const std::size_t handles = testsupport::OpenDescriptorCount();
  for (const std::string& path : {dir.Path().string(), std::string("NUL"), std::string("CON")}) {
    for (const FileAccess access : {FileAccess::ReadOnly, FileAccess::WriteOnly}) {
      File file;
      EXPECT_TRUE(File::OpenExisting(path, access, file)) << path;
      EXPECT_FALSE(file.IsOpen()) << path;
    }
  }
  EXPECT_EQ(testsupport::OpenDescriptorCount(), handles);
}

// Paths are UTF-8, and reach the file with every character; an invalid sequence is refused,
// never guessed at.
TEST_F(FileTest, PathsAreUtf8) {
  const std::string name = MakeFile("vol \xc3\xa9\xc3\xbc \xe6\x97\xa5\xe6\x9c\xac.bxf", 10);
  File file;
  EXPECT_FALSE(File::OpenExisting(name, FileAccess::ReadOnly, file));
  EXPECT_EQ(file.Close(), std::error_code{});
  // Made by hand: std::filesystem would mend the sequence on its way through UTF-16.
  const std::string invalid = dir.Path().string() + "\\vol \xc3";
  EXPECT_EQ(File::OpenExisting(invalid, FileAccess::ReadOnly, file),
            platform::Errc::InvalidEncoding);
  // Past MAX_PATH the file is reached all the same.
  std::filesystem::path deep = dir.Path();
  while (deep.string().size() < 300) deep /= std::string(60, 'd');
  std::filesystem::create_directories(deep);
  const std::string longName = (deep / "volume.bxf").string();
  testsupport::WriteAll(longName, testsupport::Pattern(10, 3));
  EXPECT_FALSE(File::OpenExisting(longName, FileAccess::ReadOnly, file));
}
#else
// Each kind of file that is not a regular file or block device is refused at once; none blocks.
TEST_F(FileTest, RefusesEveryOtherKindOfFileWithoutBlocking) {
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  const std::string socketPath = dir.File("sock");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  socketPath.copy(address.sun_path, sizeof(address.sun_path) - 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

  const std::size_t descriptors = testsupport::OpenDescriptorCount();
  for (const std::string& path :
       {dir.Path().string(), fifo, socketPath, std::string("/dev/null")}) {
    for (const FileAccess access : {FileAccess::ReadOnly, FileAccess::WriteOnly}) {
      File file;
      EXPECT_TRUE(File::OpenExisting(path, access, file)) << path;
      EXPECT_FALSE(file.IsOpen()) << path;
    }
  }
  EXPECT_EQ(testsupport::OpenDescriptorCount(), descriptors);
  ::close(sock);
}
#endif

TEST_F(FileTest, SecondOpenFailsWhileTheFirstHoldsTheFile) {
  const std::string path = MakeFile("data", 100);
  File first;
  ASSERT_FALSE(File::OpenExisting(path, FileAccess::ReadOnly, first));
  for (const FileAccess access :
       {FileAccess::ReadOnly, FileAccess::WriteOnly, FileAccess::ReadWrite}) {
    File second;
    EXPECT_EQ(File::OpenExisting(path, access, second), platform::Errc::InUse);
    EXPECT_FALSE(second.IsOpen());
  }
  // Deferred, the open succeeds and only the lock is refused.
  File deferred;
  ASSERT_FALSE(
      File::OpenExisting(path, FileAccess::ReadOnly, deferred, platform::Locking::Deferred));
  EXPECT_EQ(deferred.Id(), first.Id());
  EXPECT_EQ(deferred.Lock(), platform::Errc::InUse);
  ASSERT_FALSE(first.Close());
  File third;
  EXPECT_FALSE(File::OpenExisting(path, FileAccess::WriteOnly, third));
}

// Another program that has the file open as programs usually do: Linux, with a shared lock;
// Windows, sharing reading and writing. Closed when it goes.
class OtherReader {
 public:
  explicit OtherReader(const std::string& path) {
#if defined(_WIN32)
    handle_ = ::CreateFileW(platform::ToUtf16Lossy(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
#else
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ >= 0 && ::flock(fd_, LOCK_SH | LOCK_NB) != 0) ::close(std::exchange(fd_, -1));
#endif
  }
  ~OtherReader() {
#if defined(_WIN32)
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
#else
    if (fd_ >= 0) ::close(fd_);
#endif
  }
  bool Holds() const {
#if defined(_WIN32)
    return handle_ != INVALID_HANDLE_VALUE;
#else
    return fd_ >= 0;
#endif
  }

 private:
#if defined(_WIN32)
  HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
  int fd_ = -1;
#endif
};

// A file that is only read opens while another program has it open, and reads; taking the lock
// is what that program keeps out. A reader keeps no locker out on Linux.
TEST_F(FileTest, ReaderWithoutLockOpensWhatAnotherProgramHasOpen) {
  const std::string path = MakeFile("README.TXT", 100);
  {
    const OtherReader other(path);
    ASSERT_TRUE(other.Holds());
    File reader;
    ASSERT_FALSE(File::OpenExisting(path, FileAccess::ReadOnly, reader, platform::Locking::None));
    Bytes bytes(100);
    ASSERT_FALSE(reader.ReadAt(0, bytes));
    EXPECT_EQ(bytes, testsupport::Pattern(100, 7));
    File locker;
    EXPECT_EQ(File::OpenExisting(path, FileAccess::ReadOnly, locker), platform::Errc::InUse);
  }
#if !defined(_WIN32)
  File reader;
  ASSERT_FALSE(File::OpenExisting(path, FileAccess::ReadOnly, reader, platform::Locking::None));
  File locker;
  EXPECT_FALSE(File::OpenExisting(path, FileAccess::ReadWrite, locker));
#endif
  File deferred;
  EXPECT_EQ(File::OpenExisting(path, FileAccess::ReadWrite, deferred, platform::Locking::Deferred),
            std::errc::invalid_argument)
      << "a deferred lock is a reader's";
}

TEST_F(FileTest, PathIsPassedOnUnchanged) {
  // Blanks are part of the name, and a NUL cannot be passed on without reaching another file.
  // (Windows drops a name's trailing blanks itself, so there the name ends in a letter.)
  const std::string spaced = MakeFile(" vol ume \xc3\xa9 x", 10);
  MakeFile("short", 10);
  File file;
  EXPECT_FALSE(File::OpenExisting(spaced, FileAccess::ReadOnly, file));
  EXPECT_EQ(file.Close(), std::error_code{});
  EXPECT_EQ(File::OpenExisting(dir.File("vol ume \xc3\xa9 x"), FileAccess::ReadOnly, file),
            std::errc::no_such_file_or_directory);
  const std::string withNul = dir.File("short") + std::string(1, '\0') + "x";
  EXPECT_EQ(File::OpenExisting(withNul, FileAccess::ReadOnly, file), platform::Errc::InvalidPath);
}

TEST_F(FileTest, HandleIsReleasedExactlyOnce) {
  const std::string path = MakeFile("data", 10);
  const std::size_t descriptors = testsupport::OpenDescriptorCount();
  {
    File file;
    ASSERT_FALSE(File::OpenExisting(path, FileAccess::ReadOnly, file));
    EXPECT_EQ(testsupport::OpenDescriptorCount(), descriptors + 1);
    File moved(std::move(file));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(moved.IsOpen());
    File assigned;
    assigned = std::move(moved);
    EXPECT_EQ(testsupport::OpenDescriptorCount(), descriptors + 1);
    EXPECT_FALSE(assigned.Close());
    EXPECT_FALSE(assigned.Close());  // a second close is a no-op, not a close of a reused number
  }
  EXPECT_EQ(testsupport::OpenDescriptorCount(), descriptors);
}

TEST_F(FileTest, InjectedCloseFailureStillReleasesTheHandle) {
  const std::string path = MakeFile("data", 10);
  const std::size_t descriptors = testsupport::OpenDescriptorCount();
  File file;
  ASSERT_FALSE(File::OpenExisting(path, FileAccess::WriteOnly, file));
  testsupport::ScopedFaultHook hook(
      [](platform::fault::Step step) { return step == platform::fault::Step::Close ? EIO : 0; });
  EXPECT_EQ(file.Close(), std::errc::io_error);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(testsupport::OpenDescriptorCount(), descriptors);
}

}  // namespace
