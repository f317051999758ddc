/*
 * Both tests divide through ratio(), which converts to double first, so 99 and 100 give 0.99
 * rather than 0, and reports a zero divisor under the calling test's name.
 */
#include "capture/Image_Code_Ratios.h"

#include "foundation/AppError.h"

namespace Image_Code {
namespace {
double ratio(int32_t a, int32_t b, const char* procedure)
{
    if (b == 0)
        Err::raise(Err::DivisionByZero, QString::fromLatin1(procedure), QStringLiteral("Division by zero"));
    return static_cast<double>(a) / static_cast<double>(b);
}
} // namespace

bool IsRatioAtLeast99Pct(int32_t a, int32_t b)
{
    return ratio(a, b, "IsRatioAtLeast99Pct") >= 0.99;
}

bool IsRatioAtMost2Pct(int32_t a, int32_t b)
{
    return ratio(a, b, "IsRatioAtMost2Pct") <= 0.02;
}
} // namespace Image_Code
