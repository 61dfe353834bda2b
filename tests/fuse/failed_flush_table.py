#!/usr/bin/python3
"""The command-line tool's writing commands on a disk whose flushes fail (flakyfs.py).

Each case lays a volume down in a fresh backing folder, mounts flakyfs over it with the case's
flush failures, runs the real program on the mount, unmounts (what was never flushed is lost,
as in a power cut) and judges what the backing folder, the disk, holds:

  kept     nothing the user keeps is lost: both original blocks for swap, the original first
           block for randomize and from-file, the backup's blocks for restore, somewhere in the
           volume or a backup, once the program has been run again on the sound disk (two swaps:
           the first completes whatever an interrupted run left, the pair changes nothing);
  success  exit status 0 only when the volume holds the after image, a --backup the
           volume's first 7200 bytes as they were, and nothing else is left on the disk;
  unknown  a flush that failed is said as such: exit status 1, and "could not be confirmed";
           once the volume's flush failed, its backup and journal stay on the disk.

Prints one line a case, as it runs: command, injection, exit status, the message's first line,
what the disk held (before, after, torn; what the next run made of it; what was lost for good),
and what fell short.

Usage: failed_flush_table.py PROGRAM [--only TEXT]   (cases whose command or injection has TEXT)
       failed_flush_table.py --check-fs               (the file system itself, without PROGRAM)
Exits 0 when every case holds, 1 when one falls short, 77 (skipped) without FUSE.
"""

import argparse
import fcntl
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from contextlib import contextmanager

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from own_folder import own_folder  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
FLAKYFS = os.path.join(HERE, "flakyfs.py")
SKIP = 77

BLOCK = 1056
SECOND = 6144
HEAD = 7200  # a backup: the volume's first 7200 bytes
VOLUME_SIZE = 8192

COMMAND_TIMEOUT = 60  # seconds for one run of the program
MOUNT_TIMEOUT = 10


def pattern_bytes(seed, length):
    """Bytes of the test's own, distinct for each seed."""
    out = bytearray()
    counter = 0
    while len(out) < length:
        out += hashlib.sha256(f"{seed}:{counter}".encode()).digest()
        counter += 1
    return bytes(out[:length])


FIRST = pattern_bytes("first block", BLOCK)
MIDDLE = pattern_bytes("between the blocks", SECOND - BLOCK)
SECOND_BLOCK = pattern_bytes("second block", BLOCK)
TAIL = pattern_bytes("after the blocks", VOLUME_SIZE - HEAD)
DATA = pattern_bytes("data file", BLOCK)  # from-file's source, first 1056 bytes of a longer file
SAVED_FIRST = pattern_bytes("saved first block", BLOCK)  # restore's backup
SAVED_SECOND = pattern_bytes("saved second block", BLOCK)


def volume_of(first, second):
    return first + MIDDLE + second + TAIL


BEFORE = volume_of(FIRST, SECOND_BLOCK)
SAVED = SAVED_FIRST + MIDDLE + SAVED_SECOND  # restore's source, taken from this volume

VOLUME = "volume.bxf"
BACKUP = "keys.bak"  # --backup
SAVED_NAME = "saved.keys"  # restore's source


class Command:
    """One command line, with what it keeps and what its after image is."""

    def __init__(self, name, args, after_first, after_second, kept, backup=False):
        self.name = name
        self.args = args  # VOLUME, BACKUP, DATA and SAVED are replaced by paths
        self.after_first = after_first
        self.after_second = after_second  # None: new random bytes (randomize)
        self.kept = kept  # the blocks that must survive: (label, bytes)
        self.backup = backup


KEEP_BOTH = [("first block", FIRST), ("second block", SECOND_BLOCK)]
KEEP_FIRST = [("first block", FIRST)]
KEEP_SAVED = [("backup's first block", SAVED_FIRST), ("backup's second block", SAVED_SECOND)]

COMMANDS = [
    Command("swap", ["swap", "VOLUME"], SECOND_BLOCK, FIRST, KEEP_BOTH),
    Command("swap --backup", ["swap", "--backup", "BACKUP", "VOLUME"], SECOND_BLOCK, FIRST,
            KEEP_BOTH, backup=True),
    Command("randomize", ["randomize", "--yes", "VOLUME"], FIRST, None, KEEP_FIRST),
    Command("randomize --backup", ["randomize", "--yes", "--backup", "BACKUP", "VOLUME"], FIRST,
            None, KEEP_FIRST, backup=True),
    Command("from-file", ["from-file", "--yes", "VOLUME", "DATA"], FIRST, DATA, KEEP_FIRST),
    Command("from-file --backup", ["from-file", "--yes", "--backup", "BACKUP", "VOLUME", "DATA"],
            FIRST, DATA, KEEP_FIRST, backup=True),
    # restore's backup is its own argument; it has no --backup.
    Command("restore", ["restore", "--yes", "VOLUME", "SAVED"], SAVED_FIRST, SAVED_SECOND,
            KEEP_SAVED),
]

# Flush rules for flakyfs.py, PATTERN:N:ACTION. The first rule of each must take effect.
VOLUME_RULE = VOLUME
INJECTIONS = [
    ("no failure", []),
    ("first flush fails", [f"{VOLUME_RULE}:1:eio"]),
    ("both flushes fail", [f"{VOLUME_RULE}:1:eio", f"{VOLUME_RULE}:2:eio"]),
    ("first fails, second lies", [f"{VOLUME_RULE}:1:eio", f"{VOLUME_RULE}:2:lie"]),
    ("first fails after one page, second lies",
     [f"{VOLUME_RULE}:1:eio-after-1", f"{VOLUME_RULE}:2:lie"]),
    ("first fails after the last page, second lies",
     [f"{VOLUME_RULE}:1:eio-after-last-1", f"{VOLUME_RULE}:2:lie"]),
    # A new file is written under a temporary name beside its own where O_TMPFILE is missing.
    ("journal's first flush fails", [f"*{VOLUME}.kdjournal*:1:eio"]),
    ("backup's first flush fails", [f"*{BACKUP}*:1:eio"]),
]


def cases():
    for command in COMMANDS:
        for injection, rules in INJECTIONS:
            if injection.startswith("backup's") and not command.backup:
                continue
            yield command, injection, rules


# -- the mount ----------------------------------------------------------------------------


class Skip(Exception):
    pass


def skip_reason():
    if not os.path.exists("/dev/fuse"):
        return "/dev/fuse is missing"
    if shutil.which("fusermount3") is None:
        return "fusermount3 is missing (Debian package fuse3)"
    try:
        os.close(os.open("/dev/fuse", os.O_RDWR))
    except OSError as error:
        return f"/dev/fuse cannot be opened: {error.strerror}"
    probe = subprocess.run(["/usr/bin/python3", "-c", "import fusepy"], capture_output=True)
    if probe.returncode != 0:
        return "python3-fusepy is missing"
    return None


def mounts_under(folder):
    """The mount points at or under `folder` (a dead FUSE mount too, which lstat cannot see)."""
    with open("/proc/self/mounts") as mounts:
        points = [line.split()[1].encode().decode("unicode_escape") for line in mounts]
    return [point for point in points if point == folder or point.startswith(folder + "/")]


def unmount(mountpoint, process=None):
    """Unmounts, waits for the file system to end, and never leaves a mount behind."""
    deadline = time.monotonic() + MOUNT_TIMEOUT
    while mounts_under(mountpoint) and time.monotonic() < deadline:
        subprocess.run(["fusermount3", "-u", mountpoint], capture_output=True, timeout=10)
        if mounts_under(mountpoint):
            time.sleep(0.1)
    if mounts_under(mountpoint):
        subprocess.run(["fusermount3", "-u", "-z", mountpoint], capture_output=True, timeout=10)
    if process is None:
        return
    try:
        process.wait(timeout=MOUNT_TIMEOUT)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout=MOUNT_TIMEOUT)


@contextmanager
def mounted(backing, mountpoint, rules, log):
    lifetime = 2 * COMMAND_TIMEOUT  # however a case ends, the mount is gone by then
    args = [FLAKYFS, backing, mountpoint, "--log", log, "--lifetime", str(lifetime)]
    for rule in rules:
        args += ["--flush", rule]
    stderr = open(log + ".stderr", "w+")
    process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=stderr, stderr=stderr)
    try:
        deadline = time.monotonic() + MOUNT_TIMEOUT
        while not mounts_under(mountpoint):
            if process.poll() is not None or time.monotonic() > deadline:
                stderr.seek(0)
                text = stderr.read().strip()
                if "fuse:" in text:  # libfuse's own words: no mount here
                    raise Skip(f"the mount failed: {text.splitlines()[-1]}")
                raise RuntimeError(f"flakyfs did not mount: {text or 'no message'}")
            time.sleep(0.05)
        yield process
    finally:
        unmount(mountpoint, process)
        stderr.close()


# -- one case -----------------------------------------------------------------------------


def write_file(path, data):
    with open(path, "wb") as file:
        file.write(data)


def read_file(path):
    try:
        with open(path, "rb") as file:
            return file.read()
    except FileNotFoundError:
        return None


def blocks_of(data):
    if data is None or len(data) < HEAD:
        return []
    return [data[:BLOCK], data[SECOND : SECOND + BLOCK]]


def held(command, volume):
    """before, after or torn: the volume's key blocks on the disk."""
    if volume is None:
        return "volume gone"
    if len(volume) != VOLUME_SIZE or volume[BLOCK:SECOND] != MIDDLE or volume[HEAD:] != TAIL:
        return "damaged outside the key blocks"
    first, second = blocks_of(volume)
    if command.after_second is None:  # random bytes: none of the blocks it could be by mistake
        new_second = second not in (SECOND_BLOCK, FIRST, bytes(BLOCK))
    else:
        new_second = second == command.after_second
    if first == FIRST and second == SECOND_BLOCK:
        return "before"
    if first == command.after_first and new_second:
        return "after"
    return "torn"


def program_env(case_dir):
    env = dict(os.environ)
    env["XDG_STATE_HOME"] = os.path.join(case_dir, "state")
    env["HOME"] = case_dir
    env.pop("VEILBOX_FAULTS", None)
    return env


def run_program(program, command_args, paths, env, file_system=None):
    """The program's exit status (None when it timed out) and standard error."""
    args = [program] + [paths.get(arg, arg) for arg in command_args]
    process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, env=env)
    try:
        _, stderr = process.communicate(timeout=COMMAND_TIMEOUT)
    except subprocess.TimeoutExpired:
        # A caller waiting on a request the file system holds cannot be killed: end the file
        # system first, which fails the request.
        if file_system is not None:
            file_system.kill()
        process.kill()
        process.communicate(timeout=MOUNT_TIMEOUT)
        return None, "timed out"
    return process.returncode, stderr.decode(errors="replace")


def file_system_events(log):
    """flakyfs.py's log: a line a flush, create, link, rename and unlink."""
    with open(log, errors="replace") as file:
        return [line.strip() for line in file]


def run_case(program, command, injection, rules, root, keep):
    case_dir = tempfile.mkdtemp(dir=root)
    disk = os.path.join(case_dir, "disk")
    mountpoint = os.path.join(case_dir, "mnt")
    for folder in (disk, mountpoint, os.path.join(case_dir, "state")):
        os.mkdir(folder)
    write_file(os.path.join(disk, VOLUME), BEFORE)
    write_file(os.path.join(disk, SAVED_NAME), SAVED)
    write_file(os.path.join(case_dir, "data.bin"), DATA + b"more than one block")
    log = os.path.join(case_dir, "flakyfs.log")

    def paths_in(folder):
        return {"VOLUME": os.path.join(folder, VOLUME), "BACKUP": os.path.join(folder, BACKUP),
                "SAVED": os.path.join(folder, SAVED_NAME),
                "DATA": os.path.join(case_dir, "data.bin")}

    env = program_env(case_dir)
    with mounted(disk, mountpoint, rules, log) as file_system:
        status, stderr = run_program(program, command.args, paths_in(mountpoint), env,
                                     file_system)
    # Unmounted: the disk now holds only what was flushed.
    volume = read_file(os.path.join(disk, VOLUME))
    backup = read_file(os.path.join(disk, BACKUP)) if command.backup else None
    saved = read_file(os.path.join(disk, SAVED_NAME))
    state = held(command, volume)
    events = file_system_events(log)
    failed = [event for event in events if event.startswith("flush ") and ": eio" in event]
    volume_failed = any(event.startswith(f"flush /{VOLUME} ") for event in failed)
    journal = f"/{VOLUME}.kdjournal"
    journal_named = any(event.startswith(("link ", "rename ")) and event.endswith(" " + journal)
                        for event in events)
    journal_kept = os.path.exists(disk + journal)
    left = sorted(set(os.listdir(disk)) - {VOLUME, BACKUP, SAVED_NAME})

    # The program again, on the sound disk: whatever the run left to complete is completed.
    sound = paths_in(disk)
    recovery = [run_program(program, ["recover", "VOLUME"], sound, env)]
    recovered = read_file(os.path.join(disk, VOLUME))
    places = blocks_of(recovered) + blocks_of(backup) + blocks_of(saved)
    lost = [label for label, data in command.kept if data not in places]

    short = []
    if rules:
        pattern, number, _ = rules[0].rsplit(":", 2)
        if not any(f"(flush {number} of '{pattern}')" in event for event in events):
            short.append(f"no flush {number} of {pattern}")
    if status is None:
        short.append("the program hung")
    if lost:
        short.append("lost " + ", ".join(lost))
    if status == 0 and state != "after":
        short.append(f"success with the disk {state}")
    if status == 0 and command.backup and backup != BEFORE[:HEAD]:
        short.append("success without the backup on the disk")
    if status == 0 and left:
        short.append("success that left " + ", ".join(left))
    if not rules and status != 0:
        short.append("failed on a sound disk")
    # Once a flush of the volume failed, its state is unknown: the way back stays.
    if volume_failed and command.backup and backup is None:
        short.append("backup removed after a failed flush")
    if volume_failed and journal_named and not journal_kept:
        short.append("journal removed after a failed flush")
    if failed and status != 1:
        short.append(f"exit {status} after a failed flush")
    if failed and "could not be confirmed" not in (stderr or ""):
        short.append("failed flush not said as unknown")
    refusals = [text for code, text in recovery if code != 0]
    if refusals and not lost:
        short.append("the next run failed: " + first_line(refusals[0]))

    disk_held = f"{state} (next run: {held(command, recovered)})"
    if lost:
        disk_held += "; lost " + ", ".join(lost)
    if command.backup and backup is None:
        disk_held += "; no backup"
    if left:
        disk_held += "; also " + ", ".join(left)
    row = [command.name, injection, "-" if status is None else str(status),
           first_line(stderr), disk_held, "ok" if not short else "SHORT: " + "; ".join(short)]
    if keep:
        row[-1] += f" ({case_dir})"
    else:
        shutil.rmtree(case_dir, ignore_errors=True)
    return row, short


def first_line(text):
    """The message's first line, and the reason on its last where there is one."""
    lines = [line.strip() for line in (text or "").splitlines() if line.strip()]
    if not lines:
        return "-"
    return lines[0] if len(lines) == 1 else f"{lines[0]} … {lines[-1]}"


# -- the file system itself ---------------------------------------------------------------


def check_fs(root):
    """What the table relies on: flushes fail, drop and lie as asked; locks and names work."""
    case_dir = tempfile.mkdtemp(dir=root)
    disk, mountpoint = os.path.join(case_dir, "disk"), os.path.join(case_dir, "mnt")
    os.mkdir(disk)
    os.mkdir(mountpoint)
    log = os.path.join(case_dir, "flakyfs.log")
    rules = ["f:1:eio-after-1", "f:2:lie", "f:3:eio"]
    problems = []

    def expect(what, condition):
        print(f"{'ok  ' if condition else 'FAIL'} {what}")
        if not condition:
            problems.append(what)

    with mounted(disk, mountpoint, rules, log):
        path = os.path.join(mountpoint, "f")
        fd = os.open(path, os.O_CREAT | os.O_EXCL | os.O_RDWR, 0o600)
        try:
            os.write(fd, b"a" * 8192)
            expect("nothing written reaches the disk before a flush",
                   read_file(os.path.join(disk, "f")) == b"")
            try:
                os.fdatasync(fd)
                expect("the first flush fails", False)
            except OSError as error:
                expect("the first flush fails with EIO", error.errno == 5)
            expect("after it, one page on the disk",
                   read_file(os.path.join(disk, "f")) == b"a" * 4096)
            expect("reads through the mount see the cache", os.pread(fd, 8192, 0) == b"a" * 8192)
            os.pwrite(fd, b"b", 0)
            os.fsync(fd)
            expect("the second flush lies: no error, nothing written",
                   read_file(os.path.join(disk, "f")) == b"a" * 4096)
            os.pwrite(fd, b"c", 0)
            try:
                os.fsync(fd)
                expect("the third flush fails", False)
            except OSError:
                expect("the third flush fails", read_file(os.path.join(disk, "f"))[:1] == b"a")
            os.pwrite(fd, b"d", 1)
            os.fsync(fd)
            # The page the third flush dropped still holds its "c", clean; written again, it goes
            # to the disk whole, as the kernel writes a page.
            expect("the fourth flush writes the pages written since, whole",
                   read_file(os.path.join(disk, "f")) == b"cd" + b"a" * 4094)
            other = subprocess.run(["flock", "--nonblock", path, "true"], timeout=10).returncode
            fcntl.flock(fd, fcntl.LOCK_EX)
            locked = subprocess.run(["flock", "--nonblock", path, "true"], timeout=10).returncode
            expect("flock keeps another process out", other == 0 and locked == 1)
        finally:
            os.close(fd)
        try:
            os.close(os.open(mountpoint, os.O_TMPFILE | os.O_WRONLY, 0o600))
            expect("O_TMPFILE is refused", False)
        except OSError as error:
            expect("O_TMPFILE is refused (EOPNOTSUPP)", error.errno == 95)
        # A program tells its own new file by its identity, under a name given since.
        os.link(path, os.path.join(mountpoint, "g"))
        expect("a file's inode number is the same through the mount, under each name",
               os.stat(path).st_ino == os.stat(os.path.join(mountpoint, "g")).st_ino
               == os.stat(os.path.join(disk, "f")).st_ino)
        os.rename(os.path.join(mountpoint, "g"), os.path.join(mountpoint, "h"))
        os.unlink(path)
        folder = os.open(mountpoint, os.O_RDONLY | os.O_DIRECTORY)
        os.fsync(folder)
        os.close(folder)
        expect("link, rename and unlink reach the disk", os.listdir(disk) == ["h"])
        fd = os.open(os.path.join(mountpoint, "h"), os.O_WRONLY)
        os.pwrite(fd, b"lost", 0)
        os.close(fd)
    expect("the mount is gone", not mounts_under(mountpoint))
    expect("what was never flushed is lost at unmount",
           read_file(os.path.join(disk, "h")) == b"cd" + b"a" * 4094)
    shutil.rmtree(case_dir, ignore_errors=True)
    return 1 if problems else 0


# -- the table ----------------------------------------------------------------------------


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program", nargs="?", help="the veilbox-keydata executable")
    parser.add_argument("--only", default="", help="the cases whose command or injection has this")
    parser.add_argument("--keep", action="store_true",
                        help="keep each case's folder (disk, flakyfs.log) and name it")
    parser.add_argument("--check-fs", action="store_true", help="check flakyfs.py itself")
    args = parser.parse_args()
    reason = skip_reason()
    if reason:
        print(f"skipped: {reason}")
        return SKIP
    with own_folder(keep=args.keep) as folder:
        root = os.path.realpath(folder)
        try:
            if args.check_fs:
                return check_fs(root)
            if not args.program:
                parser.error("the program is needed")
            print("| command | injection | exit | message | disk held | verdict |")
            print("|---|---|---|---|---|---|")
            short_cases = 0
            total = 0
            for command, injection, rules in cases():
                if args.only and args.only not in command.name and args.only not in injection:
                    continue
                row, short = run_case(os.path.abspath(args.program), command, injection, rules,
                                     root, args.keep)
                print("| " + " | ".join(row) + " |", flush=True)
                total += 1
                short_cases += bool(short)
            print(f"{total - short_cases} of {total} cases hold")
            return 1 if short_cases else 0
        except Skip as skip:
            print(f"skipped: {skip}")
            return SKIP
        finally:
            for point in mounts_under(root):  # none, unless a case went wrong in its own unmount
                unmount(point)


if __name__ == "__main__":
    sys.exit(main())
