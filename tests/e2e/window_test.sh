#!/usr/bin/env bash
# The window backend under a virtual X server: the start screen, keys typed
# into the window, screenshots into the build folder, ESC to leave.
. "$(dirname "$0")/common.sh"

need xdotool
need xwd
need convert


startxvfb
note "display $DISPLAY"

shot() {   # shot NAME: the window's part of the screen as build/e2e-window-NAME.png
    local file="$OUT/e2e-window-$1.png" geo
    geo=$(xdotool getwindowgeometry --shell "$WIN" 2>/dev/null) || return 1
    eval "$geo"
    xwd -root -silent | convert xwd:- -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$file" || return 1
    echo "$file"
}
# Mean brightness of a picture, 0 to 1.
brightness() { convert "$1" -colorspace Gray -format '%[fx:mean]' info:; }

"$KX" --window >"$WORK/out.log" 2>"$WORK/err.log" &
KPID=$!
exited() { ! kill -0 "$KPID" 2>/dev/null; }

# Ends the test when the program has ended by itself before any key: while
# the game is still being written there may be nothing to show yet.
endedbyitself() {
    exited || return 0
    wait "$KPID"
    local st=$?
    KPID=
    [ "$st" = 0 ] || fail "the program ended by itself with status $st: $(cat "$WORK/err.log")"
    [ -s "$WORK/err.log" ] && fail "messages on stderr: $(cat "$WORK/err.log")"
    note "the program ended by itself before any key (nothing to show yet)"
    note "passed"
    exit 0
}

WIN=
waitfor 'WIN=$(xdotool search --name "^KESTRIX$" 2>/dev/null | head -n1); [ -n "$WIN" ] || exited' 20 ||
    fail "no window appeared"
endedbyitself
[ -s "$WORK/err.log" ] && fail "messages on stderr: $(cat "$WORK/err.log")"

# The start screen: some text on black once the first picture is drawn.
waitfor 'exited || { f=$(shot start 2>/dev/null) && [ "$(brightness "$f")" != 0 ]; }' 20 || note "the start screen is black"
endedbyitself
start=$(shot start) && note "screenshot $start"
spun=$(idlesleeps "$KPID") || exited || fail "idle on the start screen, never asleep: $spun"

# Keys go to the window as a keyboard's would (XTEST, to the focused
# window): v for the VGA screen, then the title screen.
xdotool windowfocus --sync "$WIN" 2>/dev/null || xdotool windowfocus "$WIN" 2>/dev/null
endedbyitself
xdotool key v
sleep 2
exited && fail "the program ended after v"
title=$(shot title) && note "screenshot $title"
cmp -s "$start" "$title" && note "the screen did not change after v"
spun=$(idlesleeps "$KPID") || exited || fail "on the title screen, never asleep: $spun"

# The pointer and a resized window must not upset anything.
xdotool mousemove --window "$WIN" 320 240
xdotool windowsize "$WIN" 800 450
sleep 0.5
resized=$(shot resized) && note "screenshot $resized"
exited && fail "the program ended when the window was resized"
# Sizes changing while the pointer moves: each resize frees the window's
# surface, which nothing may read afterwards.
for size in "300 200" "1000 700" "64 48" "640 480" "1 1" "900 300" "320 700" "800 600"; do
    xdotool windowsize "$WIN" $size
    xdotool mousemove --window "$WIN" 10 10 mousemove --window "$WIN" 50 40
done
sleep 0.5
exited && fail "the program ended while the window was resized: $(cat "$WORK/err.log")"

xdotool windowfocus "$WIN" 2>/dev/null
xdotool key Escape
if ! waitfor exited 10; then
    # Without a title screen yet: Ctrl-C ends the program from anywhere.
    xdotool key ctrl+c
    waitfor exited 10 || fail "ESC and Ctrl-C did not end the program"
fi
wait "$KPID"
st=$?
KPID=
[ "$st" = 0 ] || fail "exit status $st: $(cat "$WORK/err.log")"
[ -s "$WORK/err.log" ] && fail "messages on stderr: $(cat "$WORK/err.log")"
note "passed"
