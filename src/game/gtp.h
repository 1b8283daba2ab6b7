// kestrix --gtp: the computer player as a Go Text Protocol engine.
#pragma once

namespace kx {

int gtpmain();

}  // namespace kx
