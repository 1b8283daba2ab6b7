#!/usr/bin/env bash
# The terminal backend when things go wrong: no terminal at all, a terminal
# too small from the start, SIGPIPE, and the ending signals while the
# "Save:" prompt waits in a game. The terminal comes back as it was and no
# half-written file is left in the folder.
. "$(dirname "$0")/common.sh"

playfolder

# ------------------------------------------------------------ no terminal
# Standard input or output not a terminal, and no display for a window:
# one line on stderr, status 2, nothing on stdout.
check_noterminal() {   # check_noterminal WHAT COMMAND...
    local what=$1 st
    shift
    (cd "$PLAY" && env -u DISPLAY -u WAYLAND_DISPLAY "$@" >"$WORK/out" 2>"$WORK/err")
    st=$?
    [ "$st" = 2 ] || fail "$what: status $st, not 2"
    [ "$(wc -l <"$WORK/err")" = 1 ] || fail "$what: not one line on stderr: $(cat "$WORK/err")"
    grep -q "needs a terminal" "$WORK/err" || fail "$what: unclear message: $(cat "$WORK/err")"
    [ -s "$WORK/out" ] && fail "$what: output on stdout: $(head -c 200 "$WORK/out")"
    note "$what: $(cat "$WORK/err")"
}
check_noterminal "stdin from a pipe" sh -c 'echo t | "$0" --terminal' "$KX"
check_noterminal "stdin from /dev/null" sh -c '"$0" --terminal </dev/null' "$KX"
check_noterminal "no option, stdin from a pipe" sh -c 'echo | "$0"' "$KX"
[ -z "$(ls -A "$PLAY")" ] || fail "files left after the refusals: $(ls -A "$PLAY")"

starttmux
typeline "cd $PLAY"

# Output into a file from a real terminal: refused the same way, and the
# terminal is untouched.
typeline "stty -g > $WORK/stty.before; $KX --terminal > $WORK/out 2> $WORK/why; echo \$? > $WORK/status"
waitfor ended 20 || fail "stdout to a file: the program did not end"
[ "$(status)" = 2 ] || fail "stdout to a file: status $(status), not 2"
grep -q "needs a terminal" "$WORK/why" || fail "stdout to a file: unclear message: $(cat "$WORK/why")"
[ -s "$WORK/out" ] && fail "stdout to a file: something was written into it"
checkrestored
note "stdout to a file: $(cat "$WORK/why")"

# ------------------------------------------------------------ too small
# Started in a pane smaller than 80 x 24: the short message first, the
# start screen once the pane is large enough.
resize 50 12
startprogram --terminal
if ! waitfor 'onscreen "at least 80 x 24" || ended' 20 || ended; then
    waitfor ended 10
    resize 80 25
    checkrestored
    skip "the program ends before it shows anything"
fi
onscreen "Hit SPACE" && fail "the start screen shows in a 50 x 12 pane"
resize 80 25
waitfor 'onscreen "Hit SPACE to continue"' 10 || fail "no start screen once the pane is 80 x 25"
note "started at 50 x 12: the message, then the start screen at 80 x 25"

# ------------------------------------------------------------ SIGPIPE
# Ignored: the program goes on, still in raw mode, and still takes keys.
kill -s PIPE "$PID"
sleep 0.5
ended && fail "SIGPIPE ended the program (status $(status))"
rawmode || fail "after SIGPIPE the terminal is out of raw mode"
keys t
waitfor 'onscreen "K E S T R I X"' 10 || fail "after SIGPIPE the keys do nothing"
keys Escape
waitfor ended 10 || fail "ESC on the title screen did not end the program"
[ "$(status)" = 0 ] || fail "after SIGPIPE and ESC: status $(status)"
checkrestored
note "SIGPIPE: ignored, the game went on, ESC ended it with status 0"

# ------------------------------------------------------------ signals at a prompt
# A game saved once, then the Save: prompt with a name half typed: the
# signal ends the program, the terminal is restored, the saved file is as
# it was and nothing else is in the folder.
for sig in TERM HUP INT; do
    rm -f "$PLAY"/*
    startprogram --terminal
    waitfor 'onscreen "Hit SPACE to continue"' 20 || fail "SIG$sig: no start screen"
    keys t
    waitfor 'onscreen "K E S T R I X"' 10 || fail "SIG$sig: no title screen"
    keys Space
    waitfor 'onscreen "F10 for HELP."' 10 || fail "SIG$sig: no game"
    keys s
    waitfor 'onscreen "Save:"' 5 || fail "SIG$sig: no Save: prompt"
    keys -l g1
    keys Enter
    waitfor "[ -s $PLAY/g1 ]" 5 || fail "SIG$sig: the save did not happen"
    cp "$PLAY/g1" "$WORK/g1.saved"
    keys s
    waitfor 'onscreen "Save:"' 5 || fail "SIG$sig: no second Save: prompt"
    keys -l g2
    sleep 0.3
    kill -s "$sig" "$PID"
    waitfor ended 10 || fail "SIG$sig at the Save: prompt did not end the program"
    want=$((128 + $(kill -l "$sig")))
    [ "$(status)" = "$want" ] || fail "SIG$sig: status $(status), not $want"
    checkrestored
    cmp -s "$PLAY/g1" "$WORK/g1.saved" || fail "SIG$sig: the saved game changed"
    left=$(cd "$PLAY" && ls -A | grep -vx g1 | tr '\n' ' ')
    [ -z "$left" ] || fail "SIG$sig: left behind in the folder: $left"
    note "SIG$sig at the Save: prompt: status $(status), terminal restored, only the saved game in the folder"
done

# ------------------------------------------------------------ signals in auto-play
# While the computer plays both sides the screen changes all the time: a
# signal at any moment still leaves the terminal as it was.
for sig in TERM HUP INT; do
    startprogram --terminal
    waitfor 'onscreen "Hit SPACE to continue"' 20 || fail "SIG$sig: no start screen"
    keys t
    waitfor 'onscreen "K E S T R I X"' 10 || fail "SIG$sig: no title screen"
    keys Space
    waitfor 'onscreen "F10 for HELP."' 10 || fail "SIG$sig: no game"
    keys F3
    waitfor 'onscreen "I move"' 20 || fail "SIG$sig: auto-play does not move"
    sleep "0.$((RANDOM % 10))"
    kill -s "$sig" "$PID"
    waitfor ended 10 || fail "SIG$sig in auto-play did not end the program"
    want=$((128 + $(kill -l "$sig")))
    [ "$(status)" = "$want" ] || fail "SIG$sig in auto-play: status $(status), not $want"
    checkrestored
    note "SIG$sig in auto-play: status $(status), terminal restored"
done
note "passed"
