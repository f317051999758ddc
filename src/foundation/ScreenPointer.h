#pragma once
// The screen's mouse pointer as the program sets it around long work: one value at a
// time (not a stack), 0 the default arrow, 11 the hourglass.

#include <cstdint>

namespace ScreenPointer {
enum : int32_t { Default = 0, Arrow = 1, Cross = 2, Hourglass = 11 };

int32_t current();
void set(int32_t value);
} // namespace ScreenPointer
