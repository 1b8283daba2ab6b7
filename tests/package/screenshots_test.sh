#!/usr/bin/env bash
# The README's pictures are what ./kestrix.sh screenshots draws today, byte
# for byte: a change of the screen shows here until they are drawn again.
#   screenshots_test.sh PROGRAM BUILD_DIR
. "$(dirname "$0")/../e2e/common.sh"
SRC=$(cd "$(dirname "$0")/../.." && pwd)

"$OUT/kestrix_shots" "$WORK/docs" >/dev/null || fail "kestrix_shots failed"
for f in game-vga.png game-cga.png game-text.png; do
    [ -f "$SRC/docs/$f" ] || fail "docs/$f is missing: run ./kestrix.sh screenshots"
    cmp -s "$WORK/docs/$f" "$SRC/docs/$f" ||
        fail "docs/$f differs from what the program draws now: run ./kestrix.sh screenshots and commit docs/"
done
# Drawn twice, the same bytes.
"$OUT/kestrix_shots" "$WORK/again" >/dev/null || fail "kestrix_shots failed"
for f in game-vga.png game-cga.png game-text.png; do
    cmp -s "$WORK/docs/$f" "$WORK/again/$f" || fail "$f differs between two runs"
done
note "passed"
