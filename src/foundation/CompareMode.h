#pragma once
#include <QString>
#include <cstdint>

// The comparison argument of the text, array and file helpers.
using CompareMode = int32_t;
constexpr CompareMode BinaryCompare = 0; // exact
constexpr CompareMode TextCompare = 1;   // without regard to case

inline Qt::CaseSensitivity caseFor(CompareMode mode)
{
    return mode == TextCompare ? Qt::CaseInsensitive : Qt::CaseSensitive;
}
