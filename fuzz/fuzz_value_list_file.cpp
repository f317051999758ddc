// libFuzzer target for a field's value-list import file (the bytes of a text file).

#include "zdx/model/ZDX_ValueListFile.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString& entry : ZDX_ValueListFile::Entries(bytes)) {
        if (entry.isEmpty() || entry.trimmed() != entry) __builtin_trap(); // trimmed, never empty
        if (entry.contains(u'"') || entry.contains(u';') || entry.contains(u'\r') || entry.contains(u'\n'))
            __builtin_trap(); // one stored entry: no quote, separator or line break
        if (!QStringView(entry).isValidUtf16()) __builtin_trap(); // storable as UTF-8
    }
    return 0;
}
