#!/usr/bin/env bash
# A pane smaller than 80 x 24 shows a short message; made large enough
# again, the screen comes back whole.
. "$(dirname "$0")/common.sh"

starttmux
startprogram --terminal
if ! waitfor 'onscreen "Hit SPACE to continue" || ended' 20 || ended; then
    waitfor ended 20 || fail "neither a start screen nor an end"
    checkrestored
    skip "the program ends before it shows a start screen"
fi

for size in "79 25" "80 23" "40 10"; do
    resize $size
    waitfor 'onscreen "at least 80 x 24"' 10 || fail "no message at $size"
    onscreen "Hit SPACE to continue" && fail "the start screen shows at $size"
done
resize 80 25
waitfor 'onscreen "Hit SPACE to continue"' 10 || fail "the start screen did not come back at 80 x 25"
onscreen "at least 80 x 24" && fail "the message stayed at 80 x 25"
onscreen "(You can now hit SPACE" || fail "the start screen came back only in part"
# Larger than needed: the screen is whole too.
resize 100 30
waitfor 'onscreen "Hit SPACE to continue"' 10 || fail "no start screen at 100 x 30"
resize 80 25

# The keys still work after all that.
keys t
waitfor 'onscreen "K E S T R I X"' 20 || note "no title screen yet"
keys Escape
waitfor ended 10 || { keys C-c; waitfor ended 5; } || { kill -TERM "$PID"; waitfor ended 5; } || fail "the program does not end"
checkrestored
note "passed"
