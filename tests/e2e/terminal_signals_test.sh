#!/usr/bin/env bash
# Signals while the terminal is in raw mode: each one that ends the program
# leaves the terminal as it was found (line editing, echo, main screen);
# a file-size limit met by a save only fails the write and the game goes on.
. "$(dirname "$0")/common.sh"

starttmux
tested=0
for sig in TERM HUP INT QUIT SEGV ABRT USR1 USR2 ALRM XCPU XFSZ VTALRM PROF SYS TRAP IO PWR STKFLT; do
    startprogram --terminal
    if ! waitfor 'rawmode || ended' 20 || ended; then
        waitfor ended 20 || fail "the program neither ran nor ended"
        note "the program ended at once: nothing to send SIG$sig to"
        checkrestored
        continue
    fi
    waitfor 'alternate | grep -q 1' 5 || fail "no alternate screen before SIG$sig"
    kill -s "$sig" "$PID"
    waitfor ended 10 || fail "SIG$sig did not end the program"
    want=$((128 + $(kill -l "$sig")))
    [ "$(status)" = "$want" ] || fail "after SIG$sig the exit status is $(status), not $want"
    checkrestored
    note "SIG$sig: ended, terminal restored"
    tested=$((tested + 1))
done
[ "$tested" -gt 0 ] || skip "the program ends before it can be signalled"


# A file-size limit at a save: "Save Error!", no file left, the game goes on.
playfolder
printf '#!/bin/sh\nulimit -f 0\nexec "%s" "$@"\n' "$KX" > "$WORK/limited.sh"
chmod +x "$WORK/limited.sh"
typeline "cd $PLAY"
KX="$WORK/limited.sh" startprogram --terminal
waitfor 'onscreen "Hit SPACE to continue"' 20 || fail "ulimit -f 0: no start screen"
keys t
waitfor 'onscreen "K E S T R I X"' 10 || fail "ulimit -f 0: no title screen"
keys Space
waitfor 'onscreen "F10 for HELP."' 10 || fail "ulimit -f 0: no game"
keys s
waitfor 'onscreen "Save:"' 5 || fail "ulimit -f 0: no Save: prompt"
keys -l g1
keys Enter
waitfor 'onscreen "Save Error!"' 5 || fail "ulimit -f 0: the failed save says nothing"
ended && fail "ulimit -f 0: the save ended the program (status $(status))"
emptyplay "ulimit -f 0"
rawmode || fail "ulimit -f 0: out of raw mode after the save"
keys 8 Enter
waitfor 'onscreen "I move"' 20 || fail "ulimit -f 0: the game does not go on after the failed save"
keys C-c
waitfor ended 10 || fail "ulimit -f 0: Ctrl-C did not end the program"
[ "$(status)" = 0 ] || fail "ulimit -f 0: status $(status)"
checkrestored
note "ulimit -f 0 and a save: \"Save Error!\", nothing left, the game went on"
note "passed"
