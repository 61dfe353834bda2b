"""A test's own folder, named as the C++ tests' TempDir names theirs ("vbtest-PID-START-RANDOM",
tests/support/Leftovers.hpp), so that the folder of a test that was killed is released by the next
run; removed when the test ends, unless it is asked to be kept."""
import contextlib
import os
import random
import shutil
import tempfile


def _identity():
    """ "PID-START": this process's id and the time it started, field 22 of /proc/self/stat.
    The name, field 2, may hold anything: the fields after its last ')' start at field 3."""
    with open("/proc/self/stat") as f:
        stat = f.read()
    return "%d-%s" % (os.getpid(), stat[stat.rfind(")") + 1:].split()[19])


@contextlib.contextmanager
def own_folder(keep=False):
    temp = tempfile.gettempdir()
    choice = random.SystemRandom()
    for _ in range(100):
        path = os.path.join(temp, "vbtest-%s-%d" % (_identity(), choice.randrange(1 << 32)))
        try:
            os.mkdir(path, 0o700)
            break
        except FileExistsError:
            continue
    else:
        raise SystemExit("cannot make a temporary folder in " + temp)
    try:
        yield path
    finally:
        if not keep:
            shutil.rmtree(path, ignore_errors=True)
