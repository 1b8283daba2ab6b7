#!/usr/bin/env bash
# Suspend and resume under a storm: some 200 SIGTSTP/SIGCONT pairs, to the
# whole job as a shell sends them and to the program alone, then fg. The
# game is back in raw mode with its screen whole and answers keys: a move
# plays and the computer answers it.
. "$(dirname "$0")/common.sh"

starttmux
startprogram --terminal
waitfor 'onscreen "Hit SPACE to continue"' 20 || fail "no start screen"
keys t
waitfor 'onscreen "K E S T R I X"' 10 || fail "no title screen"
PG=$(ps -o pgid= -p "$PID" | tr -d ' ')
[ -n "$PG" ] || fail "no process group for $PID"

# To the job: the shell sees it stop and takes the terminal back each time
# it notices. A last SIGTSTP leaves it stopped for fg.
for i in $(seq 200); do
    kill -TSTP -- "-$PG" 2>/dev/null
    kill -CONT -- "-$PG" 2>/dev/null
done
kill -TSTP -- "-$PG"
SHELLPID=$(tmux -L "$SOCK" display-message -p -t e2e '#{pane_pid}')
shellhasit() { [ "$(ps -o tpgid= -p "$SHELLPID" | tr -d ' ')" = "$SHELLPID" ]; }
waitfor shellhasit 10 || fail "the job did not stop"
ended && fail "the storm ended the program (status $(status))"
[ "$(alternate)" = 0 ] || fail "stopped, the pane is still on the alternate screen"
typeline fg
waitfor rawmode 10 || fail "after fg the terminal is not in raw mode"
waitfor 'onscreen "Hit SPACE to play"' 10 || fail "after fg the title screen is not drawn again"
note "200 stops and continues to the job, then fg: raw mode, title screen shown"

# To the program alone (kill from elsewhere): the shell never sees it. The
# kernel's own stop can, rarely, miss a SIGCONT sent at the same instant;
# one more, as fg would send, mends that.
for i in $(seq 200); do
    kill -TSTP "$PID" 2>/dev/null
    kill -CONT "$PID" 2>/dev/null
done
sleep 0.2
kill -CONT "$PID"
waitfor rawmode 10 || fail "after the storm to the program the terminal is not in raw mode"
ended && fail "the storm ended the program (status $(status))"
note "200 stops and continues to the program: raw mode"

keys Space
waitfor 'onscreen "F10 for HELP."' 10 || fail "after the storms the keys do nothing"
keys 8 Enter
waitfor 'onscreen "I move"' 20 || fail "after the storms a move does not play"
keys C-c
waitfor ended 10 || fail "Ctrl-C did not end the program"
[ "$(status)" = 0 ] || fail "status $(status) after Ctrl-C"
checkrestored
note "passed"
