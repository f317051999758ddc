#pragma once
// The zone-exception file beside an input file ("ze"): the 1-based numbers of the fields to
// check again, separated by ",". The file comes from outside: it is read up to a size
// limit, and a file that is too large or holds no numbers gives an error, never a crash.

#include <QList>
#include <QString>

#include <cstdint>

namespace ZoneImport {

// Larger files are refused (a list of field numbers is a few bytes).
constexpr qint64 kMaxZoneExceptionFileBytes = 64 * 1024;

// The numbers of the file; false with the reason when it cannot be read or is damaged
// (parts that are no whole numbers, or numbers outside 1 to 32767).
[[nodiscard]] bool ReadZoneExceptions(const QString& path, QList<int32_t>& numbers, QString* error);
// The same for the file's bytes (at most kMaxZoneExceptionFileBytes of them).
[[nodiscard]] bool ParseZoneExceptions(const QByteArray& bytes, QList<int32_t>& numbers, QString* error);

} // namespace ZoneImport
