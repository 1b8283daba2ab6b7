#!/usr/bin/env bash
# Ctrl-C in the terminal while the computer thinks over a 300-second move
# with 200 keys typed behind it: the program ends long before the move could
# have ended, with status 0 and the terminal as it was.
. "$(dirname "$0")/common.sh"

playfolder
starttmux
typeline "cd $PLAY"

# The side panel: columns 60 to 80 of the screen.
panel() { screen | cut -c60-; }

startprogram --terminal
waitfor 'onscreen "Hit SPACE to continue"' 20 || fail "no start screen"
# A game, the book off, 300 seconds a move (5 to 10 in ones, to 30 in twos,
# to 100 in fives, then tens), the computer's move.
for k in t Space / b; do
    keys "$k"
    sleep 0.2
done
for i in $(seq 49); do keys +; done
waitfor 'onscreen "Time:300"' 10 || fail "the time per move is not 300"
keys g
waitfor 'onscreen "Sec :"' 10 || fail "the computer does not think"
# 200 keys while it thinks. The search takes them one at a time between its
# root moves, of which it makes far fewer than 200 in 300 seconds. Once the
# panel changes again a root move has come since the keys, which now wait in
# the game's keyboard buffer.
keys -l "$(printf 'a%.0s' $(seq 200))"
sleep 0.5
before=$(panel)
waitfor '[ "$(panel)" != "$before" ] || ended' 60 || fail "the computer's progress stopped showing once keys waited"
ended && fail "the program ended before Ctrl-C (status $(status))"
t0=$(date +%s%N)
keys C-c
# Long before the move could have ended: it started seconds ago and takes 300.
waitfor ended 150 || fail "Ctrl-C behind 200 keys in a long search did not end the program"
ms=$((($(date +%s%N) - t0) / 1000000))
[ "$(status)" = 0 ] || fail "status $(status), not 0"
checkrestored
emptyplay
note "Ctrl-C after 200 keys in a 300-second move: ended in $ms ms, status 0, terminal restored"
note "passed"
