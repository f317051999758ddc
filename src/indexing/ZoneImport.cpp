/*
 * Turns comma-separated text into field numbers. The path version checks the file's size before
 * reading it, then hands the bytes to the parser, which repeats the check for callers that have
 * only bytes. Both clear the list first, and a bad part clears it again, so a failed call leaves
 * no half-read list.
 */
#include "indexing/ZoneImport.h"

#include <QFile>

namespace ZoneImport {

bool ReadZoneExceptions(const QString& path, QList<int32_t>& numbers, QString* error)
{
    numbers.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
        return false;
    }
    if (file.size() > kMaxZoneExceptionFileBytes) {
        if (error)
            *error = QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(kMaxZoneExceptionFileBytes);
        return false;
    }
    if (ParseZoneExceptions(file.readAll(), numbers, error)) return true;
    // The parser knows only the bytes, so the path is put before its reason here.
    if (error) *error = path + QStringLiteral(": ") + *error;
    return false;
}

bool ParseZoneExceptions(const QByteArray& bytes, QList<int32_t>& numbers, QString* error)
{
    numbers.clear();
    if (bytes.size() > kMaxZoneExceptionFileBytes) {
        if (error) *error = QStringLiteral("larger than %1 bytes").arg(kMaxZoneExceptionFileBytes);
        return false;
    }
    const QString text = QString::fromUtf8(bytes);
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        // Blank parts are skipped: "3, ,7," gives 3 and 7.
        if (t.isEmpty()) continue;
        bool ok = false;
        const int number = t.toInt(&ok);
        if (!ok || number < 1 || number > 32767) {
            if (error) *error = QStringLiteral("\"%1\" is no field number").arg(t.left(40));
            numbers.clear();
            return false;
        }
        numbers << number;
    }
    return true;
}

} // namespace ZoneImport
