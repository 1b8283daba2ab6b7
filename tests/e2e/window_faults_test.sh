#!/usr/bin/env bash
# The window backend when things go wrong: no display, no audio device,
# signals, the window closed or its connection killed while the "Save:"
# prompt waits. Each time the program ends at once with a clear status (or
# goes on, for SIGPIPE), and leaves no file behind in its folder.
. "$(dirname "$0")/common.sh"

need xdotool

playfolder

# ------------------------------------------------------------ no display
# Asked for a window with no display named, or one that cannot be reached:
# one line on stderr, status 2, nothing else.
for display in "" ":4095"; do
    if [ -z "$display" ]; then
        (cd "$PLAY" && env -u DISPLAY -u WAYLAND_DISPLAY "$KX" --window </dev/null >"$WORK/out" 2>"$WORK/err")
    else
        (cd "$PLAY" && env -u WAYLAND_DISPLAY DISPLAY="$display" "$KX" --window </dev/null >"$WORK/out" 2>"$WORK/err")
    fi
    st=$?
    what="--window with DISPLAY='${display}'"
    [ "$st" = 2 ] || fail "$what: status $st, not 2"
    [ "$(wc -l <"$WORK/err")" = 1 ] || fail "$what: not one line on stderr: $(cat "$WORK/err")"
    grep -q "cannot open a window" "$WORK/err" || fail "$what: unclear message: $(cat "$WORK/err")"
    [ -s "$WORK/out" ] && fail "$what: output on stdout"
    note "$what: $(cat "$WORK/err")"
done
# Without --window and without a terminal either: both reasons in one line.
(cd "$PLAY" && env -u WAYLAND_DISPLAY DISPLAY=:4095 "$KX" </dev/null >"$WORK/out" 2>"$WORK/err")
st=$?
[ "$st" = 2 ] || fail "no display and no terminal: status $st, not 2"
[ "$(wc -l <"$WORK/err")" = 1 ] || fail "no display and no terminal: $(cat "$WORK/err")"
note "no display and no terminal: $(cat "$WORK/err")"

# ------------------------------------------------------------ a display
laststop() {
    if [ -n "$KPID" ] && [ -n "$WIN" ] && command -v xwd >/dev/null && command -v convert >/dev/null; then
        xwd -root -silent 2>/dev/null | convert xwd:- "$OUT/e2e-window-faults-last.png" 2>/dev/null &&
            note "the screen when it stopped: $OUT/e2e-window-faults-last.png"
    fi
}
KILLSIG=KILL

startxvfb
note "display $DISPLAY"

# The helper that closes a window as a window manager would.
buildwmdelete

press() { xdotool windowfocus "$WIN" 2>/dev/null; xdotool "$@"; sleep 0.4; }
# Start screen, VGA, title screen, a game.
togame() {
    press key v
    sleep 0.3
    press key space
    sleep 0.3
}
# Waits for the end; the status in $ST, the time it took in $TOOK (ms).
ending() {
    local t0
    t0=$(date +%s%N)
    # (The shell's own report of a job killed by a signal is not news.)
    waitfor exited "${1:-10}" 2>/dev/null || return 1
    TOOK=$((($(date +%s%N) - t0) / 1000000))
    wait "$KPID" 2>/dev/null
    ST=$?
    KPID=
}
windowgone() { [ -z "$(xdotool search --pid "$1" --name "^KESTRIX$" 2>/dev/null)" ]; }
# Only the files the test itself saved may be in the folder.
onlysaved() {
    local left
    left=$(cd "$PLAY" && ls -A | grep -vx -e "$1" | tr '\n' ' ')
    [ -z "$left" ] || fail "$2: left behind in the folder: $left"
}

# ------------------------------------------------------------ no audio
# With no sound device the game plays silently and saves as usual. Then the
# window is closed while the "Save:" prompt waits, with a name half typed:
# the program ends at once and writes nothing.
rm -f "$PLAY"/*
launch SDL_AUDIODRIVER=nosuchdriver
togame
press key s
press type g1
press key Return
waitfor "[ -s $PLAY/g1 ]" 5 || fail "no sound device: the game did not save"
[ "$(stat -c %s "$PLAY/g1")" = 21 ] || fail "no sound device: g1 is $(stat -c %s "$PLAY/g1") bytes, not 21"
[ -s "$WORK/err.log" ] && fail "no sound device: messages on stderr: $(cat "$WORK/err.log")"
note "SDL_AUDIODRIVER=nosuchdriver: the game runs and saves silently"
press key s
press type g2
pid=$KPID
if [ -n "$WMDELETE" ]; then
    "$WMDELETE" "$WIN" || fail "the window does not take WM_DELETE_WINDOW"
    ending || fail "closed at the Save: prompt, the program did not end"
    [ "$ST" = 0 ] || fail "closed at the Save: prompt: status $ST, not 0: $(cat "$WORK/err.log" 2>/dev/null)"
    windowgone "$pid" || fail "the window stayed after the close"
    onlysaved g1 "closed at the prompt"
    note "closed at the Save: prompt by WM_DELETE_WINDOW (a window manager's close): ended in $TOOK ms, status $ST"
else
    kill -KILL "$KPID"
    ending
    note "no close helper: the close at the prompt is not tried"
fi

# SIGPIPE ends nothing: the game goes on and still takes keys. Then the X
# connection is killed at the prompt (xdotool windowkill): the program
# cannot go on and must end, not hang or crash.
rm -f "$PLAY"/*
launch SDL_AUDIODRIVER=dummy
togame
kill -s PIPE "$KPID"
sleep 0.5
exited && fail "SIGPIPE ended the program"
press key s
press type g3
press key Return
waitfor "[ -s $PLAY/g3 ]" 5 || fail "after SIGPIPE the game does not save"
note "SIGPIPE: ignored, the game went on and saved"
press key s
press type g4
pid=$KPID
xdotool windowkill "$WIN"
ending || fail "the X connection killed at the Save: prompt, the program did not end"
[ "$ST" -lt 128 ] || fail "the X connection killed: status $ST (a crash?): $(cat "$WORK/err.log")"
onlysaved g3 "X connection killed"
note "X connection killed at the Save: prompt: ended in $TOOK ms, status $ST: $(head -c 200 "$WORK/err.log" | tr '\n' ' ')"

# ------------------------------------------------------------ signals
for sig in TERM HUP INT; do
    rm -f "$PLAY"/*
    launch
    togame
    press key s
    press type g2
    pid=$KPID
    kill -s "$sig" "$KPID"
    ending || fail "SIG$sig at the Save: prompt did not end the program"
    want=$((128 + $(kill -l "$sig")))
    [ "$ST" = "$want" ] || fail "SIG$sig: status $ST, not $want"
    windowgone "$pid" || fail "SIG$sig: the window stayed"
    onlysaved "" "SIG$sig"
    note "SIG$sig at the Save: prompt: ended in $TOOK ms, status $ST, window gone, nothing left"
done
note "passed"
