#!/usr/bin/env bash
# Under a virtual X server the window shows the program's icon
# (_NET_WM_ICON, the same pixels as the installed 64 x 64 icon) and its
# class is the one the menu entry names in StartupWMClass.
#   windowicon_test.sh PROGRAM BUILD_DIR
. "$(dirname "$0")/../e2e/common.sh"
SRC=$(cd "$(dirname "$0")/../.." && pwd)

need xdotool
need xprop


startxvfb

# As the menu entry starts it (its Exec line, with this build's program),
# under a home of our own.
EXEC=$(sed -n 's/^Exec=//p' "$SRC/dist/kestrix.desktop")
[ "${EXEC%% *}" = kestrix ] || fail "the entry's Exec does not start kestrix: $EXEC"
read -r -a ARGS <<<"${EXEC#kestrix}"
# A copy under another name: the class must not follow the file's name.
cp "$KX" "$WORK/kx-copy" || fail "cannot copy the program"
env -u SDL_VIDEO_X11_WMCLASS HOME="$WORK/home" XDG_DATA_HOME= SDL_AUDIODRIVER=dummy \
    "$WORK/kx-copy" "${ARGS[@]}" >"$WORK/out.log" 2>"$WORK/err.log" &
KPID=$!
WIN=
waitfor 'WIN=$(xdotool search --name "^KESTRIX$" 2>/dev/null | head -n1); [ -n "$WIN" ] || ! kill -0 $KPID 2>/dev/null' 20 ||
    fail "no window appeared"
[ -n "$WIN" ] || fail "the program ended: $(cat "$WORK/err.log")"
[ -d "$WORK/home/.local/share/kestrix" ] || fail "--home did not make ~/.local/share/kestrix"
[ "$(readlink "/proc/$KPID/cwd")" = "$WORK/home/.local/share/kestrix" ] ||
    fail "the game does not play in ~/.local/share/kestrix but in $(readlink "/proc/$KPID/cwd")"

want=$(sed -n 's/^StartupWMClass=//p' "$SRC/dist/kestrix.desktop")
[ -n "$want" ] || fail "the desktop entry names no StartupWMClass"
class=$(xprop -id "$WIN" WM_CLASS) || fail "xprop failed"
# WM_CLASS(STRING) = "instance", "class": the entry matches either.
case $class in
*"\"$want\", \"$want\""*) ;;
*) fail "WM_CLASS is $class, the desktop entry wants $want" ;;
esac

xprop -id "$WIN" -notype 32c _NET_WM_ICON >"$WORK/icon" || fail "xprop failed"
grep -q 'not found' "$WORK/icon" && fail "_NET_WM_ICON is not set"
# "_NET_WM_ICON = 64, 64, argb, ...": the size, then the pixels.
{ tr -d ' \n' <"$WORK/icon" | sed 's/^_NET_WM_ICON=//' | tr ',' '\n'; echo; } >"$WORK/values"
[ "$(sed -n 1p "$WORK/values")x$(sed -n 2p "$WORK/values")" = 64x64 ] ||
    fail "the icon is not 64 x 64: $(head -c 80 "$WORK/icon")"
[ "$(wc -l <"$WORK/values")" = $((2 + 64 * 64)) ] || fail "the icon has $(wc -l <"$WORK/values") values"
# Its pixels are those of the icon theme's file.
png="$OUT/dist/icons/64x64/apps/kestrix.png"
if command -v convert >/dev/null 2>&1 && [ -f "$png" ]; then
    convert "$png" -depth 8 rgb:- | od -An -v -tu1 | tr -s ' ' '\n' | sed '/^$/d' |
        awk '{ v[n++ % 3] = $1 } n % 3 == 0 { printf "%.0f\n", 4278190080 + v[0] * 65536 + v[1] * 256 + v[2] }' \
        >"$WORK/want"
    tail -n +3 "$WORK/values" | cmp -s - "$WORK/want" || fail "the window's icon is not the installed icon"
else
    note "no ImageMagick or icon file: the pixels are not compared"
fi
note "passed"
