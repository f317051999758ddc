#pragma once
// File and folder helpers of Common_Functions.

#include <QString>

namespace Common_Functions {
// Appends line + CR LF to the file (created when missing); logs and returns false on failure.
bool AppendToFile(const QString& path, const QString& line);
} // namespace Common_Functions
