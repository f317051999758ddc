// libFuzzer target for the zone-exception file beside an input file ("2,5").

#include "indexing/ZoneImport.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QList<int32_t> numbers;
    QString error;
    const bool ok = ZoneImport::ParseZoneExceptions(bytes, numbers, &error);
    // Either numbers of fields or a reason, never both and never neither.
    if (ok == !error.isEmpty()) __builtin_trap();
    for (int32_t n : numbers)
        if (n < 1 || n > 32767) __builtin_trap();
    if (!ok && !numbers.isEmpty()) __builtin_trap();
    return 0;
}
