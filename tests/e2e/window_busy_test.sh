#!/usr/bin/env bash
# The ways out of the window while the computer thinks over a 300-second move
# with 200 keys typed behind it: Ctrl-C, the window manager's close, the
# window destroyed by another client, Ctrl-C in a storm of pointer moves, the
# X server killed. Each one ends the program, with its usual status and
# message, long before the move could have ended. Then a window destroyed
# while nothing is busy, at the "Save:" prompt.
. "$(dirname "$0")/common.sh"

need xdotool
need xwd
need convert

playfolder
KILLSIG=KILL

startxvfb

buildwmdelete

press() { xdotool windowfocus "$WIN" 2>/dev/null; xdotool "$@"; sleep 0.3; }

# The side panel as the window shows it (a fingerprint of its pixels).
panel() {
    local geo
    geo=$(xdotool getwindowgeometry --shell "$WIN" 2>/dev/null) || return 1
    eval "$geo"
    xwd -root -silent | convert xwd:- -crop "$((WIDTH * 27 / 100))x${HEIGHT}+$((X + WIDTH * 73 / 100))+${Y}" \
        +repage rgb:- | md5sum
}

# VGA, a game, the book off and 300 seconds a move (5 to 10 in ones, to 30
# in twos, to 100 in fives, then tens), the computer's move, and 200 keys
# typed while it thinks. The search takes them one at a time between its
# root moves, of which it makes far fewer than 200 in 300 seconds: a way out
# queued behind them would wait for the end of the move. Once the panel
# shows the search's progress again, a root move has come since the keys:
# they wait in the game's keyboard buffer.
thinking() {
    press key v
    press key space
    press key slash b
    xdotool key --delay 20 $(printf 'plus %.0s' $(seq 49))
    sleep 0.5
    press key g
    sleep 1.5
    xdotool key --delay 10 $(printf 'a %.0s' $(seq 200))
    sleep 0.5
    local before
    before=$(panel)
    waitfor '[ "$(panel)" != "$before" ] || exited' 60 ||
        fail "$1: the computer's progress stopped showing once keys waited"
    exited && fail "$1: the program ended before the way out: $(cat "$WORK/err.log")"
}

# A storm of pointer moves over the window (thousands a second), until
# stormstop.
SPID=
storm() {
    local geo moves
    geo=$(xdotool getwindowgeometry --shell "$WIN") || fail "no geometry of the window"
    eval "$geo"
    moves=$(for i in $(seq 300); do printf 'mousemove %d %d ' $((X + i * 13 % WIDTH)) $((Y + i * 7 % HEIGHT)); done)
    # shellcheck disable=SC2086
    xdotool $moves || fail "the pointer cannot be moved"
    (
        # shellcheck disable=SC2086
        while xdotool $moves 2>/dev/null; do :; done
    ) &
    SPID=$!
}
stormstop() { [ -n "$SPID" ] && kill "$SPID" 2>/dev/null; wait "$SPID" 2>/dev/null; SPID=; }
laststop() { stormstop; }

# Waits for the end: long before the computer's move could have ended (it
# started a few seconds ago and takes 300). Status in $ST, time in $TOOK.
ending() {
    local t0
    t0=$(date +%s%N)
    waitfor exited 150 2>/dev/null || return 1
    TOOK=$((($(date +%s%N) - t0) / 1000000))
    wait "$KPID" 2>/dev/null
    ST=$?
    KPID=
}
windowgone() { [ -z "$(xdotool search --pid "$1" --name "^KESTRIX$" 2>/dev/null)" ]; }

# Each case: what ends it, the status it ends with, a word of its message.
cases=(
    "Ctrl-C|ctrlc|0|"
    "the close (WM_DELETE_WINDOW)|close|0|"
    "the window destroyed (xdotool windowclose)|destroy|0|"
    "Ctrl-C in a pointer storm|storm|0|"
    "the X server killed|killx|1|connection to the display was lost"
)
for c in "${cases[@]}"; do
    IFS='|' read -r what how want says <<<"$c"
    if [ "$how" = close ] && [ -z "$WMDELETE" ]; then
        note "$what: no close helper, not tried"
        continue
    fi
    rm -f "$PLAY"/*
    launch SDL_AUDIODRIVER=dummy
    thinking "$what"
    pid=$KPID
    case $how in
    ctrlc) press key ctrl+c ;;
    close) "$WMDELETE" "$WIN" || fail "the window does not take WM_DELETE_WINDOW" ;;
    destroy) xdotool windowclose "$WIN" ;;
    storm) storm; sleep 1; press key ctrl+c ;;
    killx) kill -KILL "$XPID"; XPID= ;;
    esac
    ending || fail "$what after 200 keys in a long search: the program did not end"
    stormstop
    [ "$ST" = "$want" ] || fail "$what: status $ST, not $want: $(cat "$WORK/err.log")"
    if [ -n "$says" ]; then
        grep -q "$says" "$WORK/err.log" || fail "$what: no message \"$says\": $(cat "$WORK/err.log")"
    else
        [ -s "$WORK/err.log" ] && fail "$what: messages on stderr: $(cat "$WORK/err.log")"
        windowgone "$pid" || fail "$what: the window stayed"
    fi
    emptyplay "$what"
    note "$what after 200 keys in a 300-second move: ended in $TOOK ms, status $ST"
done

# Destroyed while the "Save:" prompt waits with a name half typed: the
# program ends as after a close and writes nothing. (A new X server: the
# last one was killed.)
rm -f "$WORK/display"
startxvfb
rm -f "$PLAY"/*
launch SDL_AUDIODRIVER=dummy
press key v
press key space
press key s
press type g1
pid=$KPID
xdotool windowclose "$WIN"
ending || fail "the window destroyed at the Save: prompt: the program did not end"
[ "$ST" = 0 ] || fail "the window destroyed at the Save: prompt: status $ST: $(cat "$WORK/err.log")"
[ -s "$WORK/err.log" ] && fail "the window destroyed at the Save: prompt: messages: $(cat "$WORK/err.log")"
[ -z "$(ls -A "$PLAY")" ] || fail "the window destroyed at the Save: prompt: left $(ls -A "$PLAY")"
note "the window destroyed at the Save: prompt: ended in $TOOK ms, status 0, nothing written"
note "passed"
