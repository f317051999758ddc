// libFuzzer target for the quoted split of delimited lines.
// Input: first byte chooses the delimiter, the quote handling and the part limit; the rest is the line.

#include "foundation/Array_Code.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    static const char kDelimiters[] = {',', ';', '\t', '|'};
    const uint8_t mode = data[0];
    const QString delimiter(QChar::fromLatin1(kDelimiters[mode & 3]));
    const bool removeQuotes = mode & 4;
    const int32_t limit = (mode >> 3) == 0 ? -1 : (mode >> 3) - 1; // -1, 0, 1, ... 30
    const CompareMode compare = (mode & 0x80) ? TextCompare : BinaryCompare;
    const QString line =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    const QStringList parts = Array_Code::SplitQuoted(line, delimiter, removeQuotes, limit, compare);
    if (limit > 0 && parts.size() > limit) __builtin_trap(); // never more parts than the limit
    if (!removeQuotes && limit != 0 && parts.join(delimiter) != line)
        __builtin_trap(); // without quote removal the parts put back together give the line
    return 0;
}
