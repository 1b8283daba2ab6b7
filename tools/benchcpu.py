"""`kestrix --bench` in a process of its own, with the CPU time it took.

The time is the process's user plus system time, as the kernel counts it
for the child (wait4), so a busy machine slows the figure less than it
slows the wall clock. Used by tools/treecompare and tools/waits.
"""

import os
import selectors
import subprocess
import tempfile
import time


class RunError(Exception):
    pass


def run(binary, args, files, timeout):
    """The bench lines (without the total) and the CPU seconds of the run."""
    cmd = [binary, "--bench"] + list(args) + list(files)
    with tempfile.TemporaryFile() as err:
        try:
            p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=err)
        except OSError as e:
            raise RunError("%s: %s" % (binary, e))
        try:
            out = _read(p, timeout)
        except subprocess.TimeoutExpired:
            p.kill()
            os.waitpid(p.pid, 0)
            p.returncode = -9
            raise RunError("%s: no answer within %d s" % (binary, timeout))
        _, status, usage = os.wait4(p.pid, 0)
        p.returncode = os.waitstatus_to_exitcode(status)
        err.seek(0)
        stderr = err.read().decode(errors="replace")
    lines = [ln for ln in out.decode(errors="replace").splitlines() if ln.startswith("bench ")]
    if not lines or not lines[-1].startswith("bench total"):
        raise RunError("%s gave no bench lines (exit %d): %s"
                       % (binary, p.returncode, stderr[-300:]))
    return lines[:-1], usage.ru_utime + usage.ru_stime


def _read(p, timeout):
    """All of the child's output, without reaping it (wait4 does that)."""
    sel = selectors.DefaultSelector()
    sel.register(p.stdout, selectors.EVENT_READ)
    chunks = []
    end = time.monotonic() + timeout
    while True:
        left = end - time.monotonic()
        if left <= 0:
            raise subprocess.TimeoutExpired(p.args, timeout)
        if not sel.select(left):
            continue
        data = os.read(p.stdout.fileno(), 65536)
        if not data:
            break
        chunks.append(data)
    sel.close()
    p.stdout.close()
    return b"".join(chunks)
