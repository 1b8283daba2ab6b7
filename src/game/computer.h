// The computer's turn.
#pragma once

namespace kx {

void execcomp();

}  // namespace kx
