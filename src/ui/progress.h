// The search's progress on the side panel, drawn for the engine (its hooks),
// and the key it reads between root moves.
#pragma once

namespace kx {

void drawtarget();   // row 8: the time target of the move, or the row cleared
void drawtotals();   // row 9: the seconds and the moves counted
void drawtime();     // row 8: the seconds this move has taken
void drawbest();     // row 5, and the best line on row 25
void drawthink();    // rows 6 and 7: the root move just searched, the depth
void drawiq();       // row 11: the budget of the iteration
void drawtrace();    // at the cursor: one line of the debug trace
int pollkey();       // the key waiting, into inkey, without waiting for one

}  // namespace kx
