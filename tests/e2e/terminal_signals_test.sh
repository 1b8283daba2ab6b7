#!/usr/bin/env bash
# Signals while the terminal is in raw mode: each one ends the program and
# leaves the terminal as it was found (line editing, echo, main screen).
. "$(dirname "$0")/common.sh"

starttmux
tested=0
for sig in TERM HUP INT QUIT SEGV ABRT; do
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
note "passed"
