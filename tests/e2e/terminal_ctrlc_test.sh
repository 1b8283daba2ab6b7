#!/usr/bin/env bash
# Ctrl-C in the terminal ends the program at once from each place a player
# can be (the game keeps raw mode, so this is the game's doing, not the
# signal's): status 0, the terminal as it was, nothing left in the folder.
# Then the too-small message, left with Ctrl-C and with q.
. "$(dirname "$0")/common.sh"

playfolder
starttmux
typeline "cd $PLAY"

# Each case: what to wait for before the keys, the keys (tmux names), what
# shows once they are in, and seconds to wait before Ctrl-C.
cases=(
    "start screen (mode question)||Hit SPACE to continue|0"
    "title screen|t|K E S T R I X|0"
    "help pages|t F10|Hit SPACE to Continue|0"
    "game|t Space|F10 for HELP.|0"
    "file name|t Space s|Save:|0"
    "comment|t Space c|Enter New Comment|0"
    "ABORT question|t Space Escape|ABORT|0"
    "listing question|t Space g o|Screen or Printer|0"
    "F7 page|t Space F7|Legal =|0"
    "shown replay|t Space g g r|Hit SPACE/ESC|0"
    "computer thinking|t Space / b + + + + + + + + + + g|Sec :|1"
)
for c in "${cases[@]}"; do
    IFS='|' read -r where keys shows pause <<<"$c"
    rm -f "$PLAY"/*
    startprogram --terminal
    waitfor 'onscreen "Hit SPACE to continue"' 20 || fail "$where: no start screen"
    for k in $keys; do
        keys "$k"
        sleep 0.15
    done
    waitfor "onscreen \"$shows\"" 10 || fail "$where: \"$shows\" not shown"
    [ "$pause" = 0 ] || sleep "$pause"
    ended && fail "$where: the program ended before Ctrl-C (status $(status))"
    rawmode || fail "$where: not in raw mode"
    t0=$(date +%s%N)
    keys C-c
    waitfor ended 10 || fail "$where: Ctrl-C did not end the program"
    ms=$((($(date +%s%N) - t0) / 1000000))
    [ "$(status)" = 0 ] || fail "$where: status $(status), not 0"
    checkrestored
    emptyplay "$where"
    note "$where: Ctrl-C ended it in $ms ms, status 0, terminal restored"
done

# The too-small message: keys there play nothing; Ctrl-C and q leave it.
for way in C-c q; do
    resize 70 20
    startprogram --terminal
    waitfor 'onscreen "at least 80 x 24"' 20 || fail "no too-small message at 70 x 20"
    keys t Space Enter Escape
    sleep 0.5
    ended && fail "keys under the too-small message ended the program (status $(status))"
    resize 80 25
    waitfor 'onscreen "Hit SPACE to continue"' 10 || fail "the keys under the message were taken: $(screen | head -3)"
    resize 70 20
    waitfor 'onscreen "at least 80 x 24"' 10 || fail "no message at 70 x 20 again"
    keys "$way"
    waitfor ended 10 || fail "$way under the too-small message did not end the program"
    [ "$(status)" = 0 ] || fail "$way under the too-small message: status $(status)"
    resize 80 25
    checkrestored
    note "too small: keys dropped, $way ended it, terminal restored"
done
note "passed"
