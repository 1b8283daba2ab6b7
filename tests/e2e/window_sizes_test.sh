#!/usr/bin/env bash
# The window at its sizes: it opens at the largest whole multiple of 640 x 480
# that fits the screen, the game's pointer shows after a click move,
# screenshots at 1280 x 960, 1000 x 750, 800 x 600 and 640 x 480 go into the
# build folder, and a resize while the computer thinks is repainted before
# its move ends.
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

# A minute a move, no opening book (/ b), then the computer's move (g).
# While it thinks the window is made larger twice, and each time the part it
# uncovers shows the picture (the panel's text). It was still thinking then:
# afterwards the panel's clock moves on while the board stays as it was, and
# the move comes only with Ctrl-F (play the best move found so far).
resize 800 600
# 5 to 10 in ones, to 30 in twos, to 60 in fives.
xdotool windowfocus "$WIN" 2>/dev/null
xdotool key --delay 80 $(for _ in $(seq 21); do printf 'plus '; done)
sleep 0.5
press key slash
press key b
xdotool windowfocus "$WIN" 2>/dev/null
xdotool key g
sleep 1
board() { convert "$1" -crop 60%x100%+0+0 +repage rgb:-; }
panel() { convert "$1" -gravity NorthEast -crop 40%x100%+0+0 +repage rgb:-; }
for wh in 1000x750 1200x900; do
    w=${wh%x*} h=${wh#*x}
    painted=$("$WORK/repaint" "$WIN" "$w" "$h" $((w * 82 / 100)) $((h * 5 / 100)) $((w * 97 / 100)) $((h * 90 / 100)))
    exited && fail "the program ended while thinking: $(cat "$WORK/err.log")"
    [ "$painted" = never ] && fail "resized to $wh while the computer thinks: never repainted"
    shot "$WORK/thinking-$wh.png" || fail "no screenshot at $wh"
    note "resized to $wh while the computer thinks: repainted"
done
# Still thinking: the elapsed seconds on the panel change, the board does not.
waitfor 'shot "$WORK/later.png" && ! cmp -s <(panel "$WORK/thinking-1200x900.png") <(panel "$WORK/later.png")' 20 ||
    fail "the panel shows no progress after the resizes"
cmp -s <(board "$WORK/thinking-1200x900.png") <(board "$WORK/later.png") ||
    fail "the computer moved before Ctrl-F: the resizes were not seen while it thought"
xdotool windowfocus "$WIN" 2>/dev/null
xdotool key ctrl+f
waitfor 'shot "$WORK/now.png" && ! cmp -s <(board "$WORK/thinking-1200x900.png") <(board "$WORK/now.png")' 30 ||
    fail "the computer's move never showed after Ctrl-F"
note "the computer's move showed after Ctrl-F, once the resizes were repainted"

xdotool windowfocus "$WIN" 2>/dev/null
xdotool key ctrl+c
waitfor exited 10 || fail "Ctrl-C did not end the program"
wait "$KPID"
st=$?
KPID=
[ "$st" = 0 ] || fail "exit status $st: $(cat "$WORK/err.log")"
note "passed"
