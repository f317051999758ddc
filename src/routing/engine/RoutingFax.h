#pragma once
// Fax numbers of the routing engine. A fax number is dialled as written: a string of
// digits whose leading zeros count, never a number type (a 32-bit integer drops the zeros
// and cannot hold a long number).

#include <QString>

namespace Routing_Code {

// True for a non-empty string of the digits 0-9 that is not all zeros. Nothing else (no
// sign, blank, decimal point, exponent or other character) passes.
[[nodiscard]] bool IsFaxNumber(const QString& number);

} // namespace Routing_Code
