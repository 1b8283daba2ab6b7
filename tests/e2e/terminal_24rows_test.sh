#!/usr/bin/env bash
# An 80 x 24 terminal plays: rows 1 to 24 as they are, and what the game
# writes on row 25 (the best line, the replay's comment, the listing's last
# line) on the terminal's last row while it is there. A move against the
# computer, a whole game in auto-play, a replay with its comment, a listing.
. "$(dirname "$0")/common.sh"

starttmux
resize 80 24
startprogram --terminal
waitfor 'onscreen "Hit SPACE to continue"' 20 || fail "no start screen at 80 x 24"
onscreen "at least 80 x" && fail "80 x 24 is refused"
last() { screen | sed -n 24p; }
keys t
waitfor 'onscreen "K E S T R I X"' 10 || fail "no title screen"
keys Space
waitfor 'onscreen "F10 for HELP."' 10 || fail "no game"

# The best line, with the book off so that the computer searches.
keys C-b
waitfor 'onscreen "Best Line ON."' 5 || fail "Ctrl-B shows nothing"
keys / b
keys 8 Enter
waitfor 'last | grep -q "^Best Line :"' 20 || fail "the best line is not on the last row: $(last)"
onscreen "K E S T R I X" || fail "with the best line shown the top row is gone"
note "best line on the last row: $(last | sed 's/ *$//')"

# Time 0 and auto-play to the end of the game.
waitfor 'onscreen "I move"' 30 || fail "the computer did not answer"
keys - - - - - -
waitfor 'onscreen "Time:0 "' 5 || fail "the time did not go down to 0"
keys F3
waitfor 'onscreen "wins!" || onscreen "Its a draw!"' 60 || fail "auto-play did not finish the game"
onscreen "Hit ESC.." || fail "no end of game on the panel"
note "a whole game played: $(screen | grep -o -e "White wins!" -e "Black wins!" -e "Its a draw!")"

# A comment, then the replay shows it on row 25.
keys c
waitfor 'onscreen "Enter New Comment"' 5 || fail "no comment prompt"
keys -l "a game at 80 by 24"
keys Enter
waitfor 'onscreen "F10 for HELP."' 5 || fail "no board after the comment"
keys r
waitfor 'onscreen "Hit SPACE/ESC"' 10 || fail "no replay"
last | grep -q "a game at 80 by 24" || fail "the replay's comment is not on the last row: $(last)"
screen | sed -n 1p | grep -q -- "-  -  -" || fail "in the replay the board's top row is gone"
keys Space Space
sleep 0.3
last | grep -q "a game at 80 by 24" || fail "the comment went during the replay: $(last)"
note "replay: the comment on the last row"
keys Escape
sleep 0.5

# The listing on the screen: its last line is kept in view.
keys o
waitfor 'onscreen "Screen or Printer"' 5 || fail "no listing question"
keys s l
waitfor 'onscreen "Hit SPACE..."' 5 || fail "the listing's last line is not shown: $(last)"
note "listing: \"$(screen | grep -o "Hit SPACE...")\" shown"
keys Space
waitfor 'onscreen "F10 for HELP."' 5 || fail "no board after the listing"

keys C-c
waitfor ended 10 || fail "Ctrl-C did not end the program"
[ "$(status)" = 0 ] || fail "status $(status)"
checkrestored
note "passed"
