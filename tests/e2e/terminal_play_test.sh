#!/usr/bin/env bash
# The terminal backend as a player meets it: start screen, t for text mode,
# the title screen, ESC to leave; the shell is back as it was.
. "$(dirname "$0")/common.sh"

starttmux

# Terminals it cannot drive: a one-line reason, status 2, nothing changed.
for term in dumb no-such-terminal; do
    typeline "stty -g > $WORK/stty.before; TERM=$term $KX --terminal 2> $WORK/why; echo \$? > $WORK/status"
    waitfor ended 20 || fail "TERM=$term: the program did not end"
    [ "$(status)" = 2 ] || fail "TERM=$term: exit status $(status), not 2"
    [ "$(wc -l < "$WORK/why")" = 1 ] || fail "TERM=$term: not one line on stderr: $(cat "$WORK/why")"
    grep -q "$term" "$WORK/why" || fail "TERM=$term: the reason does not name it: $(cat "$WORK/why")"
    checkrestored
    rm -f "$WORK/status"
done

startprogram --terminal

# The start screen, unless the program has ended already (while the game is
# still being written there may be nothing to show).
if waitfor 'onscreen "Hit SPACE to continue" || ended' 20 && ! ended; then
    waitfor 'alternate | grep -q 1' 5 || fail "the program does not use the alternate screen"
    rawmode || fail "the terminal is not in raw mode while the program runs"
    spun=$(idlesleeps "$PID") || ended || fail "idle on the start screen, never asleep: $spun"
    keys t
    if waitfor 'onscreen "K E S T R I X"' 20; then
        note "title screen shown"
        spun=$(idlesleeps "$PID") || ended || fail "idle on the title screen, never asleep: $spun"
    else
        note "no title screen yet"
    fi
    keys Escape
    if ! waitfor ended 10; then
        onscreen "K E S T R I X" && fail "ESC on the title screen did not end the program"
        # Without a title screen yet: Ctrl-C, then a plain signal, must end it.
        keys C-c
        waitfor ended 5 || { kill -TERM "$PID" 2>/dev/null; waitfor ended 5; } || fail "the program does not end"
    fi
else
    waitfor ended 20 || fail "neither a start screen nor an end"
    note "the program ended without showing a start screen"
fi

case $(status) in
0) ;;
143) note "ended by SIGTERM" ;;
*) fail "exit status $(status)" ;;
esac
checkrestored
onscreen "K E S T R I X" && fail "the title screen stayed on the main screen"
note "passed"
