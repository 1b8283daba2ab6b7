#!/usr/bin/env bash
# The window at its sizes: it opens at the largest whole multiple of 640 x 480
# that fits the screen, the game's pointer shows after a click move,
# screenshots at 1280 x 960, 1000 x 750, 800 x 600 and 640 x 480 go into the
# build folder, and a resize while the computer thinks for ten seconds is
# repainted at once.
. "$(dirname "$0")/common.sh"

need xdotool
need xwd
need convert
need cc

case $KX in /*) ;; *) KX="$PWD/$KX" ;; esac

cc -o "$WORK/repaint" "$(dirname "$0")/repaint.c" -lX11 2>"$WORK/cc.log" ||
    skip "cannot build the repaint helper: $(head -c 300 "$WORK/cc.log")"


# A 1920 x 1080 screen with a black root, so that what the program has not
# drawn yet is black.
startxvfb "1920x1080x24 -br"

(cd "$WORK" && exec env SDL_AUDIODRIVER=dummy "$KX" --window >"$WORK/out.log" 2>"$WORK/err.log") &
KPID=$!
exited() { ! kill -0 "$KPID" 2>/dev/null; }
WIN=
waitfor 'WIN=$(xdotool search --pid "$KPID" --name "^KESTRIX$" 2>/dev/null | head -n1); [ -n "$WIN" ] || exited' 20 ||
    fail "no window appeared"
exited && fail "the program ended by itself: $(cat "$WORK/err.log")"

size() { xdotool getwindowgeometry --shell "$WIN" | awk -F= '/^WIDTH/ { w = $2 } /^HEIGHT/ { h = $2 } END { print w "x" h }'; }
geo=$(size)
[ "$geo" = 1280x960 ] || fail "on a 1920 x 1080 screen the window opened at $geo, not 1280x960"
note "on a 1920 x 1080 screen the window opens at $geo"

press() { xdotool windowfocus "$WIN" 2>/dev/null; xdotool "$@"; sleep 0.4; }
shot() {   # shot FILE: the window's part of the screen
    local geo
    geo=$(xdotool getwindowgeometry --shell "$WIN") || return 1
    eval "$geo"
    xwd -root -silent | convert xwd:- -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1"
}
resize() {
    WANT="$1x$2"
    xdotool windowsize "$WIN" "$1" "$2"
    waitfor '[ "$(size)" = "$WANT" ]' 5 || fail "the window did not take $WANT: $(size)"
    sleep 0.5
}

# VGA, the title screen, then a game against the computer.
press key v
sleep 0.5
press key space
sleep 0.5
exited && fail "the program ended: $(cat "$WORK/err.log")"

# A move with the left button (D3; the computer answers), then the pointer
# over the empty F7: the game's own arrow (white inside) must show there.
# The window is 1280 x 960, so an EGA pixel (x, y) is at (2x, y * 960 / 350).
at() { echo $((2 * (8 + ($1 - 1) * 48 + 24))) $(((2 + ($2 - 1) * 38 + 19) * 960 / 350)); }
xdotool mousemove --window "$WIN" $(at 4 3) click 1
sleep 1.5
read -r px py <<<"$(at 6 7)"
xdotool mousemove --window "$WIN" "$px" "$py"
sleep 1
shot "$WORK/pointer.png" || fail "no screenshot"
white=$(convert "$WORK/pointer.png" -crop "24x48+$px+$py" +repage -fill black +opaque white -fill white -opaque white \
    -format '%[fx:round(mean*w*h)]' info:)
note "after a click move: $white white pixels of the game's pointer under the mouse"
[ "$white" -ge 40 ] || fail "after a click move the game's pointer does not show"

for wh in 1280x960 1000x750 800x600 640x480; do
    w=${wh%x*} h=${wh#*x}
    resize "$w" "$h"
    f="$OUT/e2e-window-$wh.png"
    shot "$f" || fail "no screenshot at $wh"
    got=$(identify -format '%wx%h' "$f")
    [ "$got" = "$wh" ] || fail "the screenshot at $wh is $got"
    lit=$(convert "$f" -colorspace Gray -format '%[fx:mean]' info:)
    [ "$lit" != 0 ] || fail "the window is black at $wh"
    note "screenshot $f"
done

# Ten seconds a move, no opening book (/ b), then the computer's move (g).
# While it thinks the window is made larger twice: each time the part it
# uncovers must show the picture (the panel's text) within 100 ms.
resize 800 600
for _ in 1 2 3 4 5; do press key plus; done
press key slash
press key b
xdotool windowfocus "$WIN" 2>/dev/null
t0=$(date +%s%N)
xdotool key g
sleep 2
worst=0
for wh in 1000x750 1200x900; do
    w=${wh%x*} h=${wh#*x}
    ms=$("$WORK/repaint" "$WIN" "$w" "$h" $((w * 82 / 100)) $((h * 5 / 100)) $((w * 97 / 100)) $((h * 90 / 100)))
    exited && fail "the program ended while thinking: $(cat "$WORK/err.log")"
    [ "$ms" = never ] && fail "resized to $wh while the computer thinks: never repainted"
    note "resized to $wh while the computer thinks: repainted in $ms ms"
    [ "$ms" -gt "$worst" ] && worst=$ms
    sleep 1.5
done
shot "$WORK/thinking.png"
# The computer was still thinking then: its move shows only later.
waitfor 'shot "$WORK/now.png" && ! cmp -s <(convert "$WORK/thinking.png" -crop 60%x100%+0+0 rgb:-) <(convert "$WORK/now.png" -crop 60%x100%+0+0 rgb:-)' 30 ||
    fail "the computer's move never showed"
took=$((($(date +%s%N) - t0) / 1000000))
note "the computer's move showed after $took ms"
[ "$took" -ge 5500 ] || fail "the computer moved after $took ms, before the resizes were done"
[ "$worst" -le 100 ] || fail "a resize while the computer thinks took $worst ms to repaint"

xdotool windowfocus "$WIN" 2>/dev/null
xdotool key ctrl+c
waitfor exited 10 || fail "Ctrl-C did not end the program"
wait "$KPID"
st=$?
KPID=
[ "$st" = 0 ] || fail "exit status $st: $(cat "$WORK/err.log")"
note "passed"
