#!/usr/bin/env python3
"""Runs `kestrix --bench` and tools/oracle.py on the same game files and lists
every line on which they disagree (move, value, maxply or node count).

    python3 tools/oracle_compare.py [--kestrix PATH] [--count N] [--seed S]
        [--iqs 0,10,30,50] [--high 70,85,100] [--high-size 8]
        [--max-nodes N] [--jobs J] [--out DIR] [--keep] [--set NAME=0|1 ...]

The game files are random legal games from a seeded generator, stopped at
random lengths, on every size from 4 to 19 and every corner shape; some hold
passes (forced ones, and passes made with moves available), some begin from
an edited position.  The high budgets run only on boards up to --high-size.
A file whose search takes more than --max-nodes nodes in kestrix is left out
of the oracle's run at that budget (the oracle is slow); how many were left
out is printed.  Exit status: 0 all lines agree, 1 a line differs, 2 a
program failed to run.
"""

import argparse
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True    # nothing written into the source tree
import oracle as O  # noqa: E402  (the oracle's rules drive the generator)

ORACLE = os.path.join(HERE, "oracle.py")
SETS = []    # search switches for both programs: --set NAME=0|1 each


# ---------------------------------------------------------------- generator

def legalmoves():
    """Legal moves of O.ccolor on the oracle's board, in row order."""
    found = []
    O.execmove = 0
    for y in range(1, O.boardy + 1):
        for x in range(1, O.boardx + 1):
            p = y * O.bmult + x
            if O.board[p] == 0:
                O.tpos, O.cxpos, O.cypos = p, x, y
                O.fevalpos()
                if O.islegal:
                    found.append((x, y))
    return found


def play(x, y):
    O.cxpos, O.cypos = x, y
    O.putpiece(x, y, O.ccolor)
    assert O.islegal
    O.ccolor = 3 - O.ccolor


def randomgame(rng, length, record, voluntary=0.0):
    """Random legal moves (and forced or voluntary passes) onto record."""
    while len(record) < length:
        moves = legalmoves()
        if not moves or rng.random() < voluntary:
            O.ccolor = 3 - O.ccolor
            other = legalmoves()
            O.ccolor = 3 - O.ccolor
            if not moves and not other:
                return
            record.append(1024 * O.ccolor)
            O.ccolor = 3 - O.ccolor
            continue
        x, y = rng.choice(moves)
        record.append(x + 32 * y + 1024 * O.ccolor)
        play(x, y)


def empties():
    return [(x, y) for y in range(1, O.boardy + 1) for x in range(1, O.boardx + 1)
            if O.board[y * O.bmult + x] == 0]


def gamefile(size, shape, record, init=None, initcolor=2, note=b""):
    words = [len(record) + 5000] + record + [size, size, shape, 0 if init else 1, initcolor, 0, 0]
    words += (init + [0]) if init else [0, 0]
    return struct.pack("<%dh" % len(words), *words) + note + b"\0"


def corridor(rng, size):
    """A board of white pieces with a winding line of single black pieces:
    white has exactly one capture at a time and black never moves, so the
    search follows one line of moves and passes as deep as it goes,
    whatever the budget."""
    b = (size + 2) * (size + 2)
    for y in range(1, size + 1):
        for x in range(1, size + 1):
            O.board[y * O.bmult + x] = 1
    rows = rng.randint(1, max(1, (size + 1) // 2))
    width = size if size % 2 else size - 1    # black pieces stay on even columns
    squares = []
    for r in range(rows):
        y = 1 + 2 * r
        xs = list(range(1, width + 1)) if r % 2 == 0 else list(range(width, 0, -1))
        for i, x in enumerate(xs):
            if r or i:
                O.board[y * O.bmult + x] = 2 if i % 2 else 0
            squares.append(y * O.bmult + x)
        if r + 1 < rows:
            O.board[(y + 1) * O.bmult + xs[-1]] = 2
    # shorten the line from its far end
    for p in squares[len(squares) - 2 * rng.randint(0, len(squares) // 3):]:
        O.board[p] = 1
    return O.board[0:b]


def makegame(rng, size, shape, kind):
    """A random game of the given kind; returns the bytes of its game file."""
    O.startboard(size, shape)
    b = (size + 2) * (size + 2)
    note = ("%s %dx%d shape %d" % (kind, size, size, shape)).encode()
    record = []
    if kind == "edited":
        # edits anywhere on the grid, removed squares included
        for _ in range(rng.randint(1, 2 * size)):
            x, y = rng.randint(1, size), rng.randint(1, size)
            O.board[y * O.bmult + x] = rng.choice((0, 0, 1, 1, 2, 2, O.BORDER))
        O.ccolor = rng.choice((1, 2))
        init, initcolor = O.board[0:b], O.ccolor
        randomgame(rng, rng.choice((rng.randint(0, O.nempty), rng.randint(0, 12))), record)
        return gamefile(size, shape, record, init, initcolor, note)
    if kind == "lateedit":
        # a late position made the start, then edited so that the piece
        # counts and the number of playable squares no longer fit together
        left = rng.randint(2, 9)
        while len(empties()) > left:
            n = len(record)
            randomgame(rng, n + 1, record)
            if len(record) == n:
                break
        for _ in range(rng.randint(1, 3)):
            x, y = rng.randint(1, size), rng.randint(1, size)
            p = y * O.bmult + x
            O.board[p] = rng.choice((O.BORDER, O.BORDER, 1, 2)) if O.board[p] == 0 else \
                rng.choice((O.BORDER, 0, 1, 2))
        O.ccolor = rng.choice((1, 2))
        init, initcolor = O.board[0:b], O.ccolor
        record = []
        randomgame(rng, rng.randint(0, 2), record)
        return gamefile(size, shape, record, init, initcolor, note)
    if kind == "corridor":
        O.startboard(size, 0)
        return gamefile(size, 0, [], corridor(rng, size), 1, note)
    length = rng.choice((rng.randint(0, O.nempty), rng.randint(0, O.nempty),
                         rng.randint(0, 12), rng.randint(max(0, O.nempty - 16), O.nempty)))
    randomgame(rng, length, record, 0.08 if kind == "passes" else 0.0)
    if kind == "damaged" and record:
        # one entry that the replay cannot play: an empty or a taken square
        i = rng.randrange(len(record))
        x, y = rng.randint(1, size), rng.randint(1, size)
        record[i] = x + 32 * y + (record[i] & 3072 or 1024)
    data = gamefile(size, shape, record, note=note)
    if kind == "malformed":
        words = list(struct.unpack("<%dh" % (len(record) + 10), data[:2 * (len(record) + 10)]))
        n = len(record)
        what = rng.randrange(7)
        if what == 0:
            words[0] = rng.choice((4999, 6001))
        elif what == 1:
            words[n + 1] = words[n + 2] = rng.choice((3, 20))
        elif what == 2:
            words[n + 2] = size + 1 if size < 19 else size - 1
        elif what == 3:
            words[n + 3] = rng.choice((16, -1))
        elif what == 4 and n:
            words[rng.randint(1, n)] = rng.randint(1, 19) + 32 * rng.randint(1, 19) + 1024 * rng.choice((0, 3))
        elif what == 5 and n:
            words[rng.randint(1, n)] = 31 + 32 * 31 + 2048
        else:
            return data[:rng.randint(0, len(data) - 1)]
        return struct.pack("<%dh" % len(words), *words) + data[2 * (n + 10):]
    return data


KINDS = ("plain",) * 8 + ("passes",) * 2 + ("edited",) * 2 + ("lateedit",) * 2 + ("damaged", "malformed", "corridor")


def makegames(folder, count, seed, kinds):
    rng = random.Random(seed)
    combos = [(s, c) for s in range(4, 20) for c in range(16)]
    rng.shuffle(combos)
    names = []
    for i in range(count):
        size, shape = combos[i % len(combos)]
        kind = rng.choice([k for k in KINDS if k in kinds])
        if kind == "corridor":
            shape = 0
        name = os.path.join(folder, "g%03d-%dx%d-s%d-%s.kxg" % (i, size, size, shape, kind))
        with open(name, "wb") as f:
            f.write(makegame(rng, size, shape, kind))
        names.append(name)
    return names


# ---------------------------------------------------------------- running

class RunError(Exception):
    pass


def run(cmd, timeout):
    try:
        r = subprocess.run(cmd, capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise RunError("%s: no answer within %d s" % (cmd[0], timeout))
    except OSError as e:
        raise RunError("%s: %s" % (cmd[0], e))
    lines = [ln for ln in r.stdout.splitlines() if ln.startswith("bench ")]
    if not lines or not lines[-1].startswith("bench total"):
        raise RunError("%s gave no bench lines (exit %d): %s"
                       % (" ".join(cmd[:3]), r.returncode, (r.stderr or r.stdout)[-300:]))
    return lines[:-1], r.stderr


def key(line):
    """The part of a bench line that must agree: all but the time."""
    f = line.split()
    if " refused:" in line:
        return " ".join(f[:2]) + " refused"
    return " ".join(f[:10])


def nodes(line):
    f = line.split()
    return int(f[9]) if len(f) > 9 and f[8] == "nodes" else 0


def chunks(items, n):
    n = max(1, min(n, len(items)))
    return [items[i::n] for i in range(n)]


def compare(kestrix, oracle, files, iq, jobs, timeout):
    """Both programs on the same chunks of files; (differences, warnings)."""
    diffs, notes = [], []

    def one(part):
        ours, _ = run([kestrix, "--bench", "--iq", str(iq)] + SETS + part, timeout)
        theirs, err = run([sys.executable, oracle, "--iq", str(iq)] + SETS + part, timeout)
        return part, ours, theirs, err

    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for part, ours, theirs, err in pool.map(one, chunks(files, jobs)):
            if len(ours) != len(theirs):
                diffs.append((iq, "(chunk)", "%d lines" % len(ours), "%d lines" % len(theirs)))
                continue
            earlier = False
            for f, a, b in zip(part, ours, theirs):
                if key(a) != key(b):
                    x, y = key(a).split(), key(b).split()
                    if earlier and len(x) == len(y) == 10 and x[3] == y[3] == "pass" and x[:5] + x[6:] == y[:5] + y[6:]:
                        # with no move the line shows the value of the last
                        # search, which was of the file before
                        f += " (value carried over from a line above that differs)"
                    diffs.append((iq, f, key(a), key(b)))
                    earlier = True
            notes += [ln for ln in err.splitlines() if ln.startswith("oracle:")]
    return diffs, notes


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--kestrix", default=os.path.join(HERE, "..", "build", "kestrix"))
    ap.add_argument("--oracle", default=ORACLE, help="another oracle script to run")
    ap.add_argument("--count", type=int, default=256)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--iqs", default="0,10,30,50")
    ap.add_argument("--high", default="70,85,100")
    ap.add_argument("--high-size", type=int, default=8)
    ap.add_argument("--max-nodes", type=int, default=150000)
    ap.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) - 1))
    ap.add_argument("--timeout", type=int, default=1800)
    ap.add_argument("--out", default=None, help="keep the game files and the report here")
    ap.add_argument("--kinds", default=",".join(sorted(set(KINDS))),
                    help="kinds of game file to make (default: all)")
    ap.add_argument("--builtin", action="store_true", help="also compare the built-in positions")
    ap.add_argument("--set", action="append", default=[], metavar="NAME=0|1",
                    help="a search switch for both programs (repeatable)")
    a = ap.parse_args(argv)
    for s in a.set:
        SETS.extend(["--set", s])

    folder = a.out or tempfile.mkdtemp(prefix="oracle-")
    games = os.path.join(folder, "games")
    os.makedirs(games, exist_ok=True)
    if O.selftest(quiet=True):
        print("oracle_compare: the oracle's own checks fail", file=sys.stderr)
        return 2
    kinds = a.kinds.split(",")
    bad = [k for k in kinds if k not in KINDS]
    if bad:
        print("oracle_compare: unknown kind %s (kinds: %s)" % (bad[0], ",".join(sorted(set(KINDS)))),
              file=sys.stderr)
        return 2
    files = makegames(games, a.count, a.seed, kinds)
    plan = [(int(q), files) for q in a.iqs.split(",") if q]
    small = [f for f in files if int(os.path.basename(f).split("-")[1].split("x")[0]) <= a.high_size]
    plan += [(int(q), small) for q in a.high.split(",") if q]

    alldiffs, allnotes = [], []
    try:
        if a.builtin:
            for iq in sorted({q for q, _ in plan}):
                ours, _ = run([a.kestrix, "--bench", "--iq", str(iq)] + SETS, a.timeout)
                theirs, _ = run([sys.executable, a.oracle, "--iq", str(iq)] + SETS, a.timeout)
                for x, y in zip(ours, theirs):
                    if key(x) != key(y):
                        alldiffs.append((iq, "(built-in)", key(x), key(y)))
        for iq, group in plan:
            # the oracle is slow: leave out what takes kestrix too many nodes
            ours, _ = run([a.kestrix, "--bench", "--iq", str(iq)] + SETS + group, a.timeout)
            keep = [f for f, ln in zip(group, ours) if nodes(ln) <= a.max_nodes]
            diffs, notes = compare(a.kestrix, a.oracle, keep, iq, a.jobs, a.timeout)
            print("iq %d: %d files, %d left out (over %d nodes), %d differ"
                  % (iq, len(keep), len(group) - len(keep), a.max_nodes, len(diffs)), flush=True)
            alldiffs += diffs
            allnotes += notes
    except RunError as e:
        print("oracle_compare: %s" % e, file=sys.stderr)
        return 2

    report = []
    for iq, f, x, y in alldiffs:
        report += ["iq %d %s" % (iq, f), "  kestrix: " + x, "  oracle:  " + y]
    if allnotes:
        report.append("%d runs reached ply 38, where the oracle scores a node as a leaf"
                      % len(allnotes))
    for ln in report:
        print(ln)
    with open(os.path.join(folder, "report.txt"), "w") as out:
        out.write("\n".join(report) + "\n")
    if not a.out and not alldiffs:
        shutil.rmtree(folder)
        print("0 differing lines")
    else:
        print("%d differing lines; files and report in %s" % (len(alldiffs), folder))
    return 1 if alldiffs else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
