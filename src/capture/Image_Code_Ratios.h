#pragma once
// Ratio tests of the blank-page checks. A divisor of 0 raises AppError 11
// (division by zero) to the caller.

#include <cstdint>

namespace Image_Code {
// a / b (real division) is 0.99 or more.
[[nodiscard]] bool IsRatioAtLeast99Pct(int32_t a, int32_t b);
// a / b (real division) is 0.02 or less.
[[nodiscard]] bool IsRatioAtMost2Pct(int32_t a, int32_t b);
} // namespace Image_Code
