// What a test that was killed leaves: its TempDir folders (named "vbtest-PID-START-RANDOM" after
// the process that made them, its id and the time it started, so that a folder of a test still
// running is told from one whose process has ended, even when the id has been given to another
// process since), the mounts under them and the loop devices over their files. The next run
// releases them, and says so.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// "PID-START" of this process, as its folders' names carry it.
std::string OwnIdentity();

// A folder released: what was unmounted and detached, and, where it had to be kept (a mount that
// would not go), why.
struct Released {
  std::filesystem::path folder;
  std::vector<std::string> unmounted;
  std::vector<std::string> detached;
  std::string kept;
};
std::string Describe(const Released& released);

// Whether `path` is `folder` or lies under it (a POSIX path).
bool Within(const std::string& path, const std::filesystem::path& folder);

// Releases the folders in `temp` made by processes that have ended: only this account's real
// folders, each first renamed to one of this process's own names, so that two runs at once
// never release one folder twice. A folder named as before process identities ("vbtest-RANDOM")
// is released once a day has passed since it last changed, longer than any test may run. A loop
// device over a file of such a folder that is gone already is detached too.
std::vector<Released> ReleaseLeftovers(const std::filesystem::path& temp);

// The OS's part. Whether the process "PID-START" names still runs; the mounts at or under
// `folder`, deepest first, and their unmounting; the loop devices and the files they are over,
// and their detaching (none on Windows); the removal of a folder.
bool Runs(const std::string& identity);
bool OwnedByThisAccount(const std::filesystem::path& folder);
std::vector<std::string> MountsUnder(const std::filesystem::path& folder);
void Unmount(const std::filesystem::path& folder, Released& released);
// A loop device attached now, as /sys shows it (not the RAII owner of LoopDevice.hpp, whose
// name it must not share: two classes of one name break the program in ways no compiler sees).
struct AttachedLoop {
  std::string node;
  std::string backing;  // with " (deleted)" after it once the file is gone
};
std::vector<AttachedLoop> LoopDevices();
bool Detach(const std::string& node);
// Removes `folder` and all in it, links as links, paths longer than MAX_PATH too (which
// MinGW's remove_all does not reach).
void RemoveTree(const std::filesystem::path& folder, std::error_code& error);

}  // namespace testsupport
