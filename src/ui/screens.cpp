#include "ui/screens.h"

namespace kx {

void frontscreen(int) {}
void hitspace() {}
void showborder() {}
void show1border() {}
void helpscreen() {}

}  // namespace kx
