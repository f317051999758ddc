#pragma once
// A QString from a UTF-8 literal, short enough for tables of cases: q("Velmora.cfg").

#include <QString>

inline QString q(const char* s)
{
    return QString::fromUtf8(s);
}
