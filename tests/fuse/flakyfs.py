#!/usr/bin/python3
"""A pass-through FUSE file system whose flushes fail the way Linux's can.

Every file under the mount is a file of BACKING. The file system keeps its own write-back
cache: a write lands in a map of 4096-byte pages, and reaches the backing file only when that
file is flushed (fsync or fdatasync). Reads through the mount see the cache, as they see the
page cache. BACKING therefore holds what a power cut would leave on the disk at any moment:
what was not flushed is lost, here and at unmount alike. Names (create, rename, link, unlink,
mkdir), modes and sizes set by truncate reach BACKING at once.

On command, the Nth flush of the files whose name matches a pattern fails or lies, as
fdatasync can after a write error, when the kernel has already marked the pages clean:

  eio          the flush returns EIO; every page it would have written is dropped: marked
               clean, still seen by reads, never written
  eio-after-K  the first K dirty pages (lowest offset first) reach the disk, then as eio
  eio-after-last-K  the last K dirty pages reach the disk, then as eio
  lie          the flush returns 0 and writes nothing; its pages are dropped as with eio

A later flush writes only the pages dirtied since (whole, as the kernel writes a page), so a
flush after a failed one succeeds without the lost writes. A folder's flush (fsyncdir)
follows the same rules, by the folder's name ("/" for the mount's root); its names are on the
disk already.

Usage, as root (libfuse 2 mounts without help only for root; other users would need its
fusermount, which Debian's fuse3 replaces; fusermount3 -u unmounts either way):

  tests/fuse/flakyfs.py BACKING MOUNTPOINT [--flush PATTERN:N:ACTION]... [--log FILE]
                        [--lifetime SECONDS]

  mkdir -p /tmp/disk /tmp/mnt && cp my.bxf /tmp/disk/volume.bxf
  tests/fuse/flakyfs.py /tmp/disk /tmp/mnt --flush 'volume.bxf:1:eio-after-1' \
      --flush 'volume.bxf:2:lie' --log /tmp/flakyfs.log &
  until mountpoint -q /tmp/mnt; do sleep 0.1; done
  build/cli/veilbox-keydata swap /tmp/mnt/volume.bxf; echo "exit $?"
  fusermount3 -u /tmp/mnt            # then look at /tmp/disk/volume.bxf: the disk
  cat /tmp/flakyfs.log               # every flush, create, rename, link and unlink

PATTERN is a shell pattern matched against the file's own name (fnmatch), such as
'volume.bxf', '*.kdjournal' or '*volume.keys*' (a backup, also under the temporary name it
is written under). N counts from 1 the flushes of all files that match that pattern; a flush
no rule names succeeds. The file system runs in the foreground, one request at a time
(fusepy, libfuse 2). It unmounts itself after --lifetime seconds (default 600), and when the
process that started it ends, so that a killed test leaves no mount behind; a request it
never answered then fails (ENOTCONN) rather than hold its caller. flock and POSIX
locks are kept by the kernel (the operations are left out, so FUSE keeps them locally).
O_TMPFILE is not offered: programs take their fallback path.
"""

import argparse
import errno
import fnmatch
import os
import re
import subprocess
import sys
import threading
import time

try:
    from fusepy import FUSE, FuseOSError, Operations  # Debian's python3-fusepy
except ImportError:
    from fuse import FUSE, FuseOSError, Operations  # the same, installed from PyPI

PAGE = 4096


class FlushRule:
    """Fails or fakes the Nth flush of the files whose name matches a pattern."""

    def __init__(self, text):
        self.pattern, number, self.action = (text.rsplit(":", 2) + ["", ""])[:3]
        after = re.fullmatch(r"eio-after-(last-)?([0-9]+)", self.action)
        if not (self.pattern and number.isdigit() and int(number) >= 1
                and (after or self.action in ("eio", "lie"))):
            raise argparse.ArgumentTypeError(
                f"not PATTERN:N:eio|eio-after-K|eio-after-last-K|lie: {text!r}")
        self.number = int(number)
        # The dirty pages written anyway: the first K, or with last-, the last K.
        self.pages_kept = 0
        if after:
            self.pages_kept = -int(after.group(2)) if after.group(1) else int(after.group(2))
        self.seen = 0  # flushes of matching files so far

    def matches(self, name):
        return fnmatch.fnmatchcase(name, self.pattern)


class CachedFile:
    """The cache of one file (one inode): its pages, which of them are dirty, and its size."""

    def __init__(self, size):
        self.pages = {}
        self.dirty = set()
        self.size = size
        self.handles = 0
        self.unlinked = False


class FlakyFS(Operations):
    use_ns = True  # times as integer nanoseconds
    flag_nullpath_ok = True  # an open file without a name (unlinked) still reads and flushes

    def __init__(self, backing, rules, log):
        self.backing = os.path.realpath(backing)
        self.rules = rules
        self.log_file = log
        self.files = {}  # (st_dev, st_ino) -> CachedFile
        self.handles = {}  # backing descriptor -> (st_dev, st_ino)

    # -- helpers --------------------------------------------------------------------------

    def log(self, text):
        if self.log_file:
            self.log_file.write(text + "\n")
            self.log_file.flush()

    def real(self, path):
        return os.path.join(self.backing, path.lstrip("/"))

    @staticmethod
    def key_of(st):
        return (st.st_dev, st.st_ino)

    def cached(self, fh):
        return self.files[self.handles[fh]]

    def forget_if_last_link(self, path):
        """Called before a name goes away: a file losing its last name leaves the cache."""
        try:
            st = os.lstat(self.real(path))
        except OSError:
            return
        entry = self.files.get(self.key_of(st))
        if entry is not None and st.st_nlink <= 1:
            entry.unlinked = True
            if entry.handles == 0:
                del self.files[self.key_of(st)]

    def page(self, entry, fh, index):
        if index in entry.pages:
            return entry.pages[index]
        data = bytearray(os.pread(fh, PAGE, index * PAGE))
        data.extend(bytes(PAGE - len(data)))
        entry.pages[index] = data
        return data

    def write_pages(self, entry, fh, indexes):
        """Writes these pages to the backing file, which grows only as far as they reach."""
        for index in indexes:
            start = index * PAGE
            end = min(start + PAGE, entry.size)
            if end > start:
                os.pwrite(fh, bytes(entry.pages[index][: end - start]), start)
            entry.dirty.discard(index)

    def rule_for(self, name):
        """Counts this flush for every rule that matches `name`; the first rule due decides."""
        due = None
        for rule in self.rules:
            if rule.matches(name):
                rule.seen += 1
                if due is None and rule.seen == rule.number:
                    due = rule
        return due

    # -- files ----------------------------------------------------------------------------

    def open_backing(self, path, flags, mode=0o666):
        accmode = flags & os.O_ACCMODE
        wanted = flags & ~(os.O_ACCMODE | os.O_TRUNC | os.O_APPEND)
        # Writes of part of a page read the rest of it: read access wherever it is allowed.
        try:
            fd = os.open(self.real(path), wanted | (os.O_RDWR if accmode else os.O_RDONLY), mode)
        except PermissionError:
            fd = os.open(self.real(path), wanted | accmode, mode)
        st = os.fstat(fd)
        key = self.key_of(st)
        entry = self.files.get(key)
        if entry is None or entry.unlinked:
            entry = self.files[key] = CachedFile(st.st_size)
        entry.handles += 1
        self.handles[fd] = key
        if flags & os.O_TRUNC:
            self.truncate(path, 0, fd)
        return fd

    def create(self, path, mode, fi=None):
        self.log(f"create {path}")
        return self.open_backing(path, os.O_CREAT | os.O_EXCL | os.O_RDWR, mode)

    def open(self, path, flags):
        return self.open_backing(path, flags)

    def release(self, path, fh):
        key = self.handles.pop(fh)
        os.close(fh)
        entry = self.files.get(key)
        if entry is not None:
            entry.handles -= 1
            if entry.unlinked and entry.handles == 0:
                del self.files[key]
        return 0

    def read(self, path, size, offset, fh):
        entry = self.cached(fh)
        end = min(offset + size, entry.size)
        out = bytearray()
        position = offset
        while position < end:
            index, within = divmod(position, PAGE)
            take = min(PAGE - within, end - position)
            if index in entry.pages:
                out += entry.pages[index][within : within + take]
            else:
                chunk = os.pread(fh, take, position)
                out += chunk + bytes(take - len(chunk))
            position += take
        return bytes(out)

    def write(self, path, data, offset, fh):
        entry = self.cached(fh)
        position = offset
        view = memoryview(data)
        while view:
            index, within = divmod(position, PAGE)
            take = min(PAGE - within, len(view))
            self.page(entry, fh, index)[within : within + take] = view[:take]
            entry.dirty.add(index)
            view = view[take:]
            position += take
        entry.size = max(entry.size, offset + len(data))
        return len(data)

    def truncate(self, path, length, fh=None):
        if fh is None:
            fd = os.open(self.real(path), os.O_WRONLY)
        else:
            fd = fh
        try:
            os.ftruncate(fd, length)
            entry = self.files.get(self.key_of(os.fstat(fd)))
            if entry is not None:
                entry.size = length
                for index in [i for i in entry.pages if i * PAGE >= length]:
                    del entry.pages[index]
                    entry.dirty.discard(index)
                tail = entry.pages.get(length // PAGE)
                if tail is not None:
                    tail[length % PAGE :] = bytes(PAGE - length % PAGE)
        finally:
            if fh is None:
                os.close(fd)
        return 0

    def fsync(self, path, datasync, fh):
        entry = self.cached(fh)
        dirty = sorted(entry.dirty)
        call = "fdatasync" if datasync else "fsync"
        rule = self.rule_for(os.path.basename(path or ""))
        if rule is None:
            self.write_pages(entry, fh, dirty)
            self.log(f"flush {path} {call}: ok, {len(dirty)} pages written")
            return 0
        kept = dirty[: rule.pages_kept] if rule.pages_kept >= 0 else dirty[rule.pages_kept :]
        self.write_pages(entry, fh, kept)
        entry.dirty.clear()  # marked clean, as the kernel does after a write error
        self.log(
            f"flush {path} {call}: {rule.action} (flush {rule.number} of '{rule.pattern}'), "
            f"{len(kept)} pages written, {len(dirty) - len(kept)} dropped"
        )
        if rule.action == "lie":
            return 0
        raise FuseOSError(errno.EIO)

    # -- names and attributes -------------------------------------------------------------

    def getattr(self, path, fh=None):
        st = os.fstat(fh) if fh is not None else os.lstat(self.real(path))
        attrs = {
            key: getattr(st, key)
            for key in ("st_mode", "st_nlink", "st_uid", "st_gid", "st_size", "st_blocks", "st_ino")
        }
        for key in ("st_atime", "st_mtime", "st_ctime"):
            attrs[key] = getattr(st, key + "_ns")  # use_ns: times in nanoseconds
        entry = self.files.get(self.key_of(st))
        if entry is not None and not entry.unlinked:
            attrs["st_size"] = entry.size
        return attrs

    def access(self, path, amode):
        if not os.access(self.real(path), amode):
            raise FuseOSError(errno.EACCES)
        return 0

    def chmod(self, path, mode):
        os.chmod(self.real(path), mode)
        return 0

    def chown(self, path, uid, gid):
        os.chown(self.real(path), uid, gid, follow_symlinks=False)
        return 0

    def utimens(self, path, times=None):
        os.utime(self.real(path), ns=times, follow_symlinks=False)
        return 0

    def readlink(self, path):
        return os.readlink(self.real(path))

    def symlink(self, target, source):
        os.symlink(source, self.real(target))
        return 0

    def link(self, target, source):
        self.log(f"link {source} {target}")
        os.link(self.real(source), self.real(target))
        return 0

    def rename(self, old, new):
        self.log(f"rename {old} {new}")
        self.forget_if_last_link(new)
        os.rename(self.real(old), self.real(new))
        return 0

    def unlink(self, path):
        self.log(f"unlink {path}")
        self.forget_if_last_link(path)
        os.unlink(self.real(path))
        return 0

    def mkdir(self, path, mode):
        os.mkdir(self.real(path), mode)
        return 0

    def rmdir(self, path):
        os.rmdir(self.real(path))
        return 0

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self.real(path))

    def fsyncdir(self, path, datasync, fh):
        rule = self.rule_for("/" if path == "/" else os.path.basename(path))
        if rule is None:
            self.log(f"flush {path} folder: ok")
            return 0
        self.log(f"flush {path} folder: {rule.action} (flush {rule.number} of '{rule.pattern}')")
        if rule.action == "lie":
            return 0
        raise FuseOSError(errno.EIO)

    def statfs(self, path):
        st = os.statvfs(self.real(path))
        return {
            key: getattr(st, key)
            for key in (
                "f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail", "f_ffree",
                "f_files", "f_flag", "f_frsize", "f_namemax",
            )
        }

    def destroy(self, path):
        lost = sum(len(entry.dirty) for entry in self.files.values())
        self.log(f"unmount: {lost} unflushed pages lost")


def unmount_when(mountpoint, lifetime):
    """Unmounts when the lifetime is over or the starting process has ended."""
    parent = os.getppid()
    deadline = time.monotonic() + lifetime
    while time.monotonic() < deadline and os.getppid() == parent:
        time.sleep(0.2)
    subprocess.run(["fusermount3", "-u", "-z", mountpoint], check=False,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)
    # A request stuck in the file system would hold its caller, unkillable, for as long as this
    # process lives: end it, which fails every request still open.
    time.sleep(5)
    os._exit(1)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("backing", help="the folder that plays the disk")
    parser.add_argument("mountpoint")
    parser.add_argument("--flush", type=FlushRule, action="append", default=[],
                        metavar="PATTERN:N:ACTION", help="fail or fake the Nth flush (above)")
    parser.add_argument("--log", help="append every flush and name change to this file")
    parser.add_argument("--lifetime", type=float, default=600.0,
                        help="unmount after this many seconds (default 600)")
    args = parser.parse_args()
    log = open(args.log, "a", buffering=1) if args.log else None
    threading.Thread(target=unmount_when, args=(args.mountpoint, args.lifetime),
                     daemon=True).start()
    FUSE(FlakyFS(args.backing, args.flush, log), args.mountpoint, foreground=True,
         nothreads=True, fsname="flakyfs", use_ino=True, hard_remove=True, attr_timeout=0,
         entry_timeout=0)


if __name__ == "__main__":
    sys.exit(main())
