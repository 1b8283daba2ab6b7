# Shared by the end-to-end scripts: the program in tmux as a player meets it.
# Sourced; expects $1 = the program, $2 = the build folder for logs and
# screenshots. Exit codes: 0 passed, 1 failed, 77 skipped (tool missing).

KX=${1:?usage: $0 PROGRAM BUILD_DIR}
OUT=${2:?usage: $0 PROGRAM BUILD_DIR}
NAME=$(basename "$0" .sh)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kx-$NAME.XXXXXX")
SOCK="kx-$NAME-$$"
# Leaks in the terminal and X libraries are not this test's business.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

note() { printf '%s: %s\n' "$NAME" "$*"; }
fail() { note "FAILED: $*"; [ -n "${TMUXUP:-}" ] && { note "screen:"; screen | sed 's/^/  | /'; }; exit 1; }
skip() { note "skipped: $*"; exit 77; }
need() { command -v "$1" >/dev/null 2>&1 || skip "$1 is not installed"; }

# The program by its absolute path (the tests start it from other folders),
# and an empty folder for it to play in: $PLAY.
playfolder() {
    case $KX in /*) ;; *) KX="$PWD/$KX" ;; esac
    PLAY="$WORK/play"
    mkdir -p "$PLAY"
}
# Fails, with "$1: " before the reason, when the program left a file in $PLAY.
emptyplay() {
    local left
    left=$(ls -A "$PLAY" | tr '\n' ' ')
    [ -z "$left" ] || fail "${1:+$1: }left in the folder: $left"
}

cleanup() {
    [ -n "${TMUXUP:-}" ] && tmux -L "$SOCK" kill-server 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

# Waits up to $2 seconds (default 20) for the shell command $1 to succeed.
waitfor() {
    local what=$1 limit=${2:-20} i=0
    while [ "$i" -lt $((limit * 10)) ]; do
        eval "$what" && return 0
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}

# ---------------------------------------------------------------- tmux
# A private tmux server with one 80 x 25 pane running a plain shell.
starttmux() {
    need tmux
    tmux -L "$SOCK" -f /dev/null new-session -d -s e2e -x 80 -y 25 \
        "ulimit -c 0; exec env -u DISPLAY -u WAYLAND_DISPLAY PS1='e2e\$ ' bash --norc --noprofile -i" || fail "tmux did not start"
    TMUXUP=1
    tmux -L "$SOCK" set-option -t e2e remain-on-exit on >/dev/null
    waitfor 'screen | grep -q "^e2e\\$"' 10 || fail "the shell in tmux did not start"
    PANETTY=$(tmux -L "$SOCK" display-message -p -t e2e '#{pane_tty}')
}
screen() { tmux -L "$SOCK" capture-pane -p -t e2e; }
onscreen() { screen | grep -qF -- "$1"; }
keys() { tmux -L "$SOCK" send-keys -t e2e "$@"; }
typeline() { keys -l "$1"; keys Enter; }
alternate() { tmux -L "$SOCK" display-message -p -t e2e '#{alternate_on}'; }
resize() { tmux -L "$SOCK" resize-window -t e2e -x "$1" -y "$2"; }

# Starts the program in the pane; its pid lands in $WORK/pid, its exit
# status, once it ends, in $WORK/status (128 + n for signal n). A plain sh
# records it: an interactive bash would drop the rest of the line after a
# child killed by SIGINT.
startprogram() {
    rm -f "$WORK/pid" "$WORK/status"
    {
        echo '#!/bin/sh'
        printf 'sh -c '\''echo $$ > "$0"; exec "$@"'\'' "%s" "%s"' "$WORK/pid" "$KX"
        for a in "$@"; do printf ' "%s"' "$a"; done
        printf '\necho $? > "%s"\n' "$WORK/status"
    } > "$WORK/run.sh"
    typeline "stty -g > $WORK/stty.before; sh $WORK/run.sh"
    waitfor "[ -s $WORK/pid ]" 20 || fail "the program did not start"
    PID=$(cat "$WORK/pid")
}
ended() { [ -s "$WORK/status" ]; }
status() { cat "$WORK/status"; }
# Raw mode as the program sets it: no line editing, no echo.
rawmode() { stty -a -F "$PANETTY" 2>/dev/null | grep -q -- '-icanon'; }

# The checks that hold however the program ended: the pane is back on the
# main screen with the shell prompt and the terminal settings as they were.
checkrestored() {
    local token="back-in-the-shell-$RANDOM$RANDOM"
    rm -f "$WORK/stty.after"
    [ "$(alternate)" = 0 ] || fail "the pane was left on the alternate screen"
    typeline "stty -g > $WORK/stty.after"
    waitfor "[ -s $WORK/stty.after ]" 10 || fail "the shell does not take commands after the program"
    cmp -s "$WORK/stty.before" "$WORK/stty.after" ||
        fail "terminal settings changed: $(cat "$WORK/stty.before") -> $(cat "$WORK/stty.after")"
    stty -a -F "$PANETTY" | grep -qw icanon || fail "line editing (icanon) is off"
    stty -a -F "$PANETTY" | grep -qw echo || fail "echo is off"
    typeline "echo $token"
    waitfor "screen | grep -q '^$token'" 10 || fail "the shell does not answer after the program"
}

# CPU seconds (user + system) the process has used so far, in clock ticks.
cputicks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null; }
# Measures the share of one core that process $1 uses over $2 seconds
# (tools/measure prints it; a test asks idlesleeps instead).
idlecpu() {
    local pid=$1 secs=$2 t0 t1 hz
    hz=$(getconf CLK_TCK)
    t0=$(cputicks "$pid") || return 1
    sleep "$secs"
    t1=$(cputicks "$pid") || return 1
    [ -n "$t0" ] && [ -n "$t1" ] || return 1
    # Per mille of one core.
    echo $(( (t1 - t0) * 1000 / (hz * secs) ))
}

# Whether process $1 waits rather than spins: each of its threads is seen
# asleep (neither running nor ready to run) in at least one of twenty looks
# over two seconds. A thread that polls without sleeping never is; a busy
# machine only keeps a thread waiting longer for the processor, which still
# leaves it asleep between its wake-ups. Prints the threads that never slept.
idlesleeps() {
    local pid=$1 i t tid st spun=
    declare -A seen=() slept=() name=()
    for i in $(seq 20); do
        for t in /proc/"$pid"/task/*; do
            tid=${t##*/}
            # The state follows the name, which is in parentheses and may hold spaces.
            st=$(sed -n 's/^[0-9]* (\(.*\)) \([A-Za-z]\) .*/\2/p' "$t/stat" 2>/dev/null) || continue
            [ -n "$st" ] || continue
            name[$tid]=$(cat "$t/comm" 2>/dev/null)
            seen[$tid]=$((${seen[$tid]:-0} + 1))
            [ "$st" = R ] || slept[$tid]=1
        done
        sleep 0.1
    done
    [ ${#seen[@]} -gt 0 ] || { echo "no such process"; return 1; }
    for tid in "${!seen[@]}"; do
        # Threads that came and went in the meantime are left out.
        [ "${seen[$tid]}" -ge 10 ] && [ -z "${slept[$tid]:-}" ] && spun+="${name[$tid]:-?} ($tid) "
    done
    [ -z "$spun" ] && return 0
    echo "${spun% }"
    return 1
}

# ---------------------------------------------------------------- X
# A virtual X server of our own (Xvfb picks a free display number and tells
# it), and the program under test as KPID; both go when the script ends.
# A script may define laststop (runs first) and set KILLSIG.
XPID=
KPID=
KILLSIG=TERM
stopall() {
    if declare -F laststop >/dev/null; then laststop; fi
    [ -n "$KPID" ] && kill -s "$KILLSIG" "$KPID" 2>/dev/null
    [ -n "$XPID" ] && kill "$XPID" 2>/dev/null
    cleanup
}
startxvfb() {   # startxvfb [Xvfb screen and options]
    need Xvfb
    trap stopall EXIT
    # shellcheck disable=SC2086
    Xvfb -displayfd 3 -screen 0 ${1:-1024x768x24} -nolisten tcp -noreset 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
    XPID=$!
    waitfor "[ -s $WORK/display ]" 20 || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
    export DISPLAY=":$(head -n1 "$WORK/display")"
}

# The helper that closes a window as a window manager would (wmdelete.c)
# into $WMDELETE; left empty, with a note, where it cannot be built.
buildwmdelete() {
    WMDELETE=
    if command -v cc >/dev/null 2>&1 &&
        cc -o "$WORK/wmdelete" "$(dirname "$0")/wmdelete.c" -lX11 2>"$WORK/cc.log"; then
        WMDELETE="$WORK/wmdelete"
    else
        note "cannot build the close helper: $(cat "$WORK/cc.log" 2>/dev/null)"
    fi
}

# launch [VAR=value ...]: the program in $PLAY with --window, its window in
# $WIN once it shows.
WIN=
exited() { ! kill -0 "$KPID" 2>/dev/null; }
launch() {
    (cd "$PLAY" && exec env "$@" "$KX" --window </dev/null >"$WORK/out.log" 2>"$WORK/err.log") &
    KPID=$!
    WIN=
    waitfor 'WIN=$(xdotool search --pid "$KPID" --name "^KESTRIX$" 2>/dev/null | head -n1); [ -n "$WIN" ] || exited' 20 ||
        fail "no window appeared"
    exited && fail "the program ended by itself: $(cat "$WORK/err.log")"
    xdotool windowfocus --sync "$WIN" 2>/dev/null || xdotool windowfocus "$WIN" 2>/dev/null
    sleep 0.5
}
