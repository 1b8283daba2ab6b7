#!/usr/bin/env bash
# The numeric keypad in tmux under the terminal types players have: each of
# its digits around 5 moves the game's cursor, + and - change the time per
# move. Under xterm-256color ncurses reports half of these keys by codes of
# its own, from the extended capabilities of the terminal's description.
. "$(dirname "$0")/common.sh"

playfolder
starttmux
typeline "cd $PLAY"

# Each step: the key (tmux's name) and what the panel shows after it. The
# cursor starts on D4, the time per move at 5.
steps=(
    "KP8|Cursor:D3" "KP2|Cursor:D4" "KP4|Cursor:C4" "KP6|Cursor:D4"
    "KP7|Cursor:C3" "KP3|Cursor:D4" "KP9|Cursor:E3" "KP1|Cursor:D4"
    "KP+|Time:6 " "KP-|Time:5 "
)
for term in xterm-256color screen-256color linux; do
    infocmp "$term" >/dev/null 2>&1 || { note "TERM=$term: no description here, not tried"; continue; }
    typeline "export TERM=$term"
    startprogram --terminal
    waitfor 'onscreen "Hit SPACE to continue"' 20 || fail "TERM=$term: no start screen"
    keys t
    waitfor 'onscreen "K E S T R I X"' 10 || fail "TERM=$term: no title screen"
    keys Space
    waitfor 'onscreen "Cursor:D4"' 10 || fail "TERM=$term: the game does not show its cursor on D4"
    for s in "${steps[@]}"; do
        IFS='|' read -r key shows <<<"$s"
        keys "$key"
        waitfor "onscreen '$shows'" 5 || fail "TERM=$term: $key did not bring \"$shows\""
    done
    keys C-c
    waitfor ended 10 || fail "TERM=$term: Ctrl-C did not end the program"
    [ "$(status)" = 0 ] || fail "TERM=$term: status $(status)"
    checkrestored
    note "TERM=$term: the keypad's 1 to 9 around 5 move the cursor, its + and - set the time"
done
note "passed"
