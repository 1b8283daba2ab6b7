// Start screen, help pages and the title border.
#pragma once

namespace kx {

void frontscreen(int flag);
void hitspace();
void showborder();
void show1border();
void helpscreen();

}  // namespace kx
