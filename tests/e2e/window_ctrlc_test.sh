#!/usr/bin/env bash
# Ctrl-C in the window ends the program at once from each place a player
# can be: status 0, the window gone, nothing left in the folder.
. "$(dirname "$0")/common.sh"

need xdotool

playfolder

KILLSIG=KILL

startxvfb

press() { xdotool windowfocus "$WIN" 2>/dev/null; xdotool key "$1"; sleep 0.4; }

# Each case: the keys (xdotool names) that lead there, seconds to wait then.
cases=(
    "start screen (mode question)||0"
    "title screen|v|0"
    "help pages|v F10|0"
    "game|v space|0"
    "file name|v space s a|0"
    "comment|v space c x|0"
    "ABORT question|v space Escape|0"
    "listing question|v space g o|0"
    "F7 page|v space F7|0"
    "shown replay|v space g g r|0"
    "computer thinking|v space slash b plus plus plus plus plus plus plus plus plus plus g|1.5"
)
for c in "${cases[@]}"; do
    IFS='|' read -r where keys pause <<<"$c"
    rm -f "$PLAY"/*
    launch SDL_AUDIODRIVER=dummy
    for k in $keys; do press "$k"; done
    [ "$pause" = 0 ] || sleep "$pause"
    exited && fail "$where: the program ended before Ctrl-C: $(cat "$WORK/err.log")"
    pid=$KPID
    t0=$(date +%s%N)
    xdotool windowfocus "$WIN" 2>/dev/null
    xdotool key ctrl+c
    waitfor exited 10 || fail "$where: Ctrl-C did not end the program"
    ms=$((($(date +%s%N) - t0) / 1000000))
    wait "$KPID"
    st=$?
    KPID=
    [ "$st" = 0 ] || fail "$where: status $st, not 0: $(cat "$WORK/err.log")"
    [ -z "$(xdotool search --pid "$pid" --name "^KESTRIX$" 2>/dev/null)" ] || fail "$where: the window stayed"
    emptyplay "$where"
    note "$where: Ctrl-C ended it in $ms ms, status 0"
done
note "passed"
