#pragma once
// Shared lists of the program that are not settings.

#include <QStringList>

namespace Public_Variables {

// The 26 date masks a field editor offers, from "DDMMYY" to "DDMMMYYYY". Built on first
// use and kept.
const QStringList& GetDateFormatList();

} // namespace Public_Variables
