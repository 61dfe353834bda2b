// The profile's rules on traces of calls the real programs do not make today, so a change that
// makes them is caught: transfers at the position lseek left, a renamed volume, a mapping, a
// backup under no name, a call split by another thread, writes after the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/profile/StraceLine.hpp"
#include "tests/profile/VolumeProfile.hpp"

namespace {

using Lines = std::vector<std::string>;

// The journal as a run makes it before its first write in place, and removes it after the flush.
Lines JournalWritten() {
  // Descriptor 4 is first an unnamed file and later the folder, so the close between them matters.
  // The lines assume that the volume is already open and locked, as the journal's own write would
  // otherwise be a breach. HoldsTheJournalToItsOrder replaces the folder's fsync by its index, 6,
  // so inserting a line before it means changing that index.
  return {
      R"(7 openat(AT_FDCWD</w>, "/w", O_WRONLY|O_CLOEXEC|O_TMPFILE, 0600) = 4</w/#42>(deleted))",
      R"(7 pwrite64(4</w/#42>(deleted), ""..., 2581, 0) = 2581)",
      R"(7 fdatasync(4</w/#42>(deleted)) = 0)",
      R"(7 linkat(AT_FDCWD</w>, "/proc/self/fd/4", AT_FDCWD</w>, "/w/volume.bxf.kdjournal", AT_SYMLINK_FOLLOW) = 0)",
      R"(7 close(4</w/volume.bxf.kdjournal>) = 0)",
      R"(7 openat(AT_FDCWD</w>, "/w", O_RDONLY|O_CLOEXEC|O_DIRECTORY) = 4</w>)",
      R"(7 fsync(4</w>) = 0)",
      R"(7 close(4</w>) = 0)",
  };
}
Lines JournalRemoved() {
  // The unlink must stay first, because one case uses this line alone to leave out the flush of
  // the folder.
  return {
      R"(7 unlink("/w/volume.bxf.kdjournal") = 0)",
      R"(7 openat(AT_FDCWD</w>, "/w", O_RDONLY|O_CLOEXEC|O_DIRECTORY) = 4</w>)",
      R"(7 fsync(4</w>) = 0)",
      R"(7 close(4</w>) = 0)",
  };
}

// A run that keeps to the profile, with `before` where the run holds the volume and has not
// yet written, and `after` once it has closed it.
std::vector<std::string> Check(const Lines& before, const Lines& after) {
  Lines lines = {
      R"(7 openat(AT_FDCWD</w>, "/w/volume.bxf", O_RDWR|O_CLOEXEC) = 3</w/volume.bxf>)",
      R"(7 flock(3</w/volume.bxf>, LOCK_EX|LOCK_NB) = 0)",
  };
  // The profile asks for all of these signals, so leaving one out would add a breach at every
  // write of the volume. Each line installs a handler by address, which counts as caught, unlike
  // SIG_DFL in the old action.
  for (const char* signal :
       {"SIGINT", "SIGTERM", "SIGHUP", "SIGQUIT", "SIGPIPE", "SIGALRM", "SIGUSR1", "SIGUSR2"}) {
    lines.push_back(std::string("7 rt_sigaction(") + signal +
                    ", {sa_handler=0x5600, sa_mask=[], sa_flags=SA_RESTART}, "
                    "{sa_handler=SIG_DFL, sa_mask=[], sa_flags=0}, 8) = 0");
  }
  const Lines journal = JournalWritten();
  lines.insert(lines.end(), journal.begin(), journal.end());
  // `before` goes in after the journal is durable, so a write placed there is judged by its own
  // offset and size and not by a missing journal. It must leave descriptor 3 open on the locked
  // volume, and must not write a whole block at 0 or 6144, as the lines that follow do that once
  // each.
  lines.insert(lines.end(), before.begin(), before.end());
  // The named list lives for the whole loop, and the loop variable refers into it.
  for (const Lines run =
           {
               R"(7 pwrite64(3</w/volume.bxf>, ""..., 1056, 0) = 1056)",
               R"(7 pwrite64(3</w/volume.bxf>, ""..., 1056, 6144) = 1056)",
               R"(7 fdatasync(3</w/volume.bxf>) = 0)",
           };
       const std::string& line : run) {
    lines.push_back(line);
  }
  const Lines removed = JournalRemoved();
  lines.insert(lines.end(), removed.begin(), removed.end());
  lines.push_back(R"(7 close(3</w/volume.bxf>) = 0)");
  // Descriptor 3 is closed by now and the volume no longer held, so a write to the folder in
  // `after` falls outside the run.
  lines.insert(lines.end(), after.begin(), after.end());

  profile::StraceReader reader;
  profile::VolumeProfile checked({"/w/volume.bxf", false});
  for (const std::string& line : lines) {
    if (const auto call = reader.Feed(line)) checked.Feed(*call);
  }
  // Finish is part of every check: the open count, the block counts and the journal's end are
  // examined only there.
  return checked.Finish();
}

TEST(VolumeProfileTest, HoldsEachCallToTheProfile) {
  struct Case {
    const char* what;
    Lines before;
    Lines after;
    // Matched as a substring, so the text may leave out the printed call that follows the
    // description.
    const char* breach;  // a part of the one breach expected; empty: none
  };
  // Each failing case breaks one rule alone. After lseek to 0 a read of 1056 bytes leaves the
  // position at 1056, so the write lands there. The renamed volume is still recognized because
  // descriptor 3 was recorded when it was opened. The copied descriptor 10 keeps the file open and
  // locked while 3 is closed and restored. The injected fdatasync leaves the backup unflushed, and
  // its breach gives the path from the open, "/w/#41", not the later name.
  const Case cases[] = {
      {"blocks read at the position lseek set",
       {R"(7 lseek(3</w/volume.bxf>, 6144, SEEK_SET) = 6144)",
        R"(7 read(3</w/volume.bxf>, ""..., 1056) = 1056)",
        R"(7 lseek(3</w/volume.bxf>, 0, SEEK_SET) = 0)",
        R"(7 read(3</w/volume.bxf>, ""..., 1056) = 1056)"},
       {},
       ""},
      {"a write where the last read ended",
       {R"(7 lseek(3</w/volume.bxf>, 0, SEEK_SET) = 0)",
        R"(7 read(3</w/volume.bxf>, ""..., 1056) = 1056)",
        R"(7 write(3</w/volume.bxf>, ""..., 1056) = 1056)"},
       {},
       "writes 1056 bytes of the volume at offset 1056"},
      {"the volume renamed while held is still the volume",
       {R"(7 pread64(3</w/renamed.bxf>, ""..., 1056, 512) = 1056)"},
       {},
       "reads 1056 bytes of the volume at offset 512"},
      {"a copy of its descriptor",
       {R"(7 fcntl(3</w/volume.bxf>, F_DUPFD_CLOEXEC, 10) = 10</w/volume.bxf>)",
        R"(7 close(3</w/volume.bxf>) = 0)", R"(7 dup2(10</w/volume.bxf>, 3) = 3</w/volume.bxf>)",
        R"(7 pread64(10</w/volume.bxf>, ""..., 4096, 0) = 4096)"},
       {},
       "reads 4096 bytes"},
      {"a mapping",
       {R"(7 mmap(NULL, 7200, PROT_READ, MAP_SHARED, 3</w/volume.bxf>, 0) = 0x7f0000000000)"},
       {},
       "not a key block transfer"},
      {"a backup under no name, flushed, then named",
       {R"(7 openat(AT_FDCWD</w>, "/w", O_WRONLY|O_CLOEXEC|O_TMPFILE, 0600) = 5</w/#41>(deleted))",
        R"(7 pwrite64(5</w/#41>(deleted), ""..., 7200, 0) = 7200)",
        R"(7 fdatasync(5</w/#41>(deleted)) = 0)",
        R"(7 linkat(5</w/#41>(deleted), "", AT_FDCWD</w>, "/w/v.keys", AT_EMPTY_PATH) = 0)",
        R"(7 close(5</w/v.keys>) = 0)"},
       {},
       ""},
      {"a backup under no name, named unflushed",
       {R"(7 openat(AT_FDCWD</w>, "/w", O_WRONLY|O_CLOEXEC|O_TMPFILE, 0600) = 5</w/#41>(deleted))",
        R"(7 pwrite64(5</w/#41>(deleted), ""..., 7200, 0) = 7200)",
        R"(7 fdatasync(5</w/#41>(deleted)) = 0 (INJECTED))",
        R"(7 linkat(5</w/#41>(deleted), "", AT_FDCWD</w>, "/w/v.keys", AT_EMPTY_PATH) = 0)",
        R"(7 close(5</w/v.keys>) = 0)"},
       {},
       "/w/#41 written but not flushed"},
      {"a write split by another thread's call",
       {R"(7 pwrite64(3</w/volume.bxf>, ""..., 1056, 2048 <unfinished ...>)",
        R"(8 futex(0x7f00, FUTEX_WAKE_PRIVATE, 1) = 0)", R"(7 <... pwrite64 resumed>) = 1056)"},
       {},
       "at offset 2048"},
      {"a file beside the volume written after the run",
       {},
       {R"(7 openat(AT_FDCWD</w>, "log", O_WRONLY|O_CREAT, 0600) = 4</w/log>)",
        R"(7 write(4</w/log>, ""..., 10) = 10)", R"(7 fsync(4</w/log>) = 0)",
        R"(7 close(4</w/log>) = 0)"},
       "/w/log written outside a run"},
      {"the volume opened again",
       {},
       {R"(7 openat(AT_FDCWD</w>, "volume.bxf", O_RDONLY) = 3</w/volume.bxf>)",
        R"(7 close(3</w/volume.bxf>) = 0)"},
       "opened 2 times"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> breaches = Check(c.before, c.after);
    if (std::string(c.breach).empty()) {
      // Comparing with an empty list, instead of asking whether it is empty, prints the unexpected
      // breaches when the case fails.
      EXPECT_EQ(breaches, std::vector<std::string>{}) << c.what;
    } else {
      // ASSERT leaves the test on a mismatch, so breaches[0] below is not read from an empty list.
      // The exact count also catches a rule that reports the same fault twice.
      ASSERT_EQ(breaches.size(), 1u) << c.what;
      EXPECT_NE(breaches[0].find(c.breach), std::string::npos) << c.what << ": " << breaches[0];
    }
  }
}

}  // namespace

namespace {

// A process of one thread may hold the signals by blocking them instead: in the thread that
// writes, and until the writes are done.
TEST(VolumeProfileTest, BlockedSignalsHoldAsHandlersDo) {
  // The set is printed without the SIG prefix and in another order than the profile's list, with
  // real-time signals added; only the presence of the eight needed names matters.
  const std::string block =
      "7 rt_sigprocmask(SIG_BLOCK, [HUP INT QUIT USR1 USR2 PIPE ALRM TERM RTMIN RT_1], [], 8) = 0";
  // No case installs a handler, so the mask alone decides. Thread 8 has no mask of its own and
  // fails although thread 7 blocks everything. An empty SIG_SETMASK replaces the earlier block,
  // the complement covers all eight names, and an injected result leaves the mask as it was.
  const struct {
    const char* what;
    Lines mask;
    const char* writer;  // the thread that writes
    bool breach;
  } cases[] = {
      {"blocked by the writer", {block}, "7", false},
      {"blocked by another thread", {block}, "8", true},
      {"lifted before the writes",
       {block, "7 rt_sigprocmask(SIG_SETMASK, [], NULL, 8) = 0"},
       "7",
       true},
      {"all but a few blocked",
       {"7 rt_sigprocmask(SIG_SETMASK, ~[KILL STOP], [], 8) = 0"},
       "7",
       false},
      {"faked by strace", {block + " (INJECTED)"}, "7", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The volume is locked and both blocks are read whole, so nothing in this opening adds a
    // breach of its own.
    Lines lines = {
        R"(7 openat(AT_FDCWD</w>, "/w/volume.bxf", O_RDWR|O_CLOEXEC) = 3</w/volume.bxf>)",
        R"(7 flock(3</w/volume.bxf>, LOCK_EX|LOCK_NB) = 0)",
        R"(7 pread64(3</w/volume.bxf>, ""..., 1056, 0) = 1056)",
        R"(7 pread64(3</w/volume.bxf>, ""..., 1056, 6144) = 1056)",
    };
    // The mask lines come before the journal and the writes, since signals are judged at the
    // moment of each volume write.
    lines.insert(lines.end(), c.mask.begin(), c.mask.end());
    const Lines journal = JournalWritten();
    lines.insert(lines.end(), journal.begin(), journal.end());
    const std::string writer = c.writer;
    // Thread 8 can write through descriptor 3 because the profile keeps one descriptor table for
    // all threads. The flush stays with thread 7 for the same reason. The explicit std::string
    // gives the three elements one type, which the loop needs to deduce the list.
    for (const std::string& line :
         {writer + R"( pwrite64(3</w/volume.bxf>, ""..., 1056, 0) = 1056)",
          writer + R"( pwrite64(3</w/volume.bxf>, ""..., 1056, 6144) = 1056)",
          std::string(R"(7 fdatasync(3</w/volume.bxf>) = 0)")}) {
      lines.push_back(line);
    }
    const Lines removed = JournalRemoved();
    lines.insert(lines.end(), removed.begin(), removed.end());
    lines.push_back(R"(7 close(3</w/volume.bxf>) = 0)");
    profile::StraceReader reader;
    profile::VolumeProfile checked({"/w/volume.bxf", false});
    for (const std::string& line : lines) {
      if (const auto call = reader.Feed(line)) checked.Feed(*call);
    }
    const std::vector<std::string> breaches = checked.Finish();
    // Only the presence of a breach is compared, because a signal left unheld is reported for both
    // block writes and gives two.
    EXPECT_EQ(!breaches.empty(), c.breach) << testing::PrintToString(breaches);
  }
}

}  // namespace

namespace {

// The journal's steps out of their order: each breach named.
TEST(VolumeProfileTest, HoldsTheJournalToItsOrder) {
  const std::string open =
      R"(7 openat(AT_FDCWD</w>, "/w/volume.bxf", O_RDWR|O_CLOEXEC) = 3</w/volume.bxf>)";
  const std::string lock = R"(7 flock(3</w/volume.bxf>, LOCK_EX|LOCK_NB) = 0)";
  // One line holds every signal the profile asks for, in place of eight handlers.
  const std::string block = "7 rt_sigprocmask(SIG_SETMASK, ~[KILL STOP], [], 8) = 0";
  const std::string first = R"(7 pwrite64(3</w/volume.bxf>, ""..., 1056, 0) = 1056)";
  const std::string second = R"(7 pwrite64(3</w/volume.bxf>, ""..., 1056, 6144) = 1056)";
  const std::string flush = R"(7 fdatasync(3</w/volume.bxf>) = 0)";
  const std::string close = R"(7 close(3</w/volume.bxf>) = 0)";
  const Lines journal = JournalWritten();
  const Lines removed = JournalRemoved();
  // Each part is a list of lines, so single lines and whole sequences can be mixed in braces and
  // are copied in the order given.
  const auto join = [](std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  Lines unflushedName = journal;
  // Index 6 is the fsync of the folder. Its injected result does not count, so the journal has its
  // name but is not durable when the first block is written.
  unflushedName[6] = R"(7 fsync(4</w>) = 0 (INJECTED))";
  // Each case departs from the order at one point and yields one breach. Without a journal only
  // the first block write is reported, and Finish asks for no removal of a journal that was never
  // named. In the early removal the volume's flush still follows, so only the order is at fault.
  // The last case keeps the unlink but drops the folder's fsync.
  const struct {
    const char* what;
    Lines lines;
    const char* breach;
  } cases[] = {
      {"in order", join({{open, lock, block}, journal, {first, second, flush}, removed, {close}}),
       ""},
      {"no journal", join({{open, lock, block, first, second, flush, close}}),
       "before its journal and its name were flushed"},
      {"its name not flushed",
       join({{open, lock, block}, unflushedName, {first, second, flush}, removed, {close}}),
       "before its journal and its name were flushed"},
      {"removed before the flush",
       join({{open, lock, block}, journal, {first, second}, removed, {flush, close}}),
       "removed before the volume was flushed"},
      {"never removed", join({{open, lock, block}, journal, {first, second, flush, close}}),
       "the journal was not removed"},
      {"its removal not flushed",
       join({{open, lock, block}, journal, {first, second, flush}, {removed[0]}, {close}}),
       "not flushed after the journal's removal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh reader and profile for each case keep descriptors, masks and journal flags from
    // carrying over to the next.
    profile::StraceReader reader;
    profile::VolumeProfile checked({"/w/volume.bxf", false});
    for (const std::string& line : c.lines) {
      if (const auto call = reader.Feed(line)) checked.Feed(*call);
    }
    const std::vector<std::string> breaches = checked.Finish();
    if (std::string(c.breach).empty()) {
      EXPECT_EQ(breaches, std::vector<std::string>{});
    } else {
      // A failure here ends the whole test, so the cases after it do not run; the trace message
      // tells which case stopped it.
      ASSERT_EQ(breaches.size(), 1u) << testing::PrintToString(breaches);
      EXPECT_NE(breaches[0].find(c.breach), std::string::npos) << breaches[0];
    }
  }
}

}  // namespace
