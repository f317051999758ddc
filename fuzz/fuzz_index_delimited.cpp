// libFuzzer target for the delimited index file beside an imported image.
// Input: the first byte chooses the zone count (-1 .. 14), the rest is the file; every
// column is then asked for by number and by name.

#include "FuzzScratch.h"
#include "capture/IndexFile_Class.h"
#include "foundation/Trap.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    QStringList problems;
    const IndexFile_Delimited::Table table = IndexFile_Delimited::ParseBytes(bytes, &problems);
    int longest = 0;
    for (const QStringList& row : table.rows) {
        if (row.isEmpty()) __builtin_trap(); // a kept row always has a field
        longest = std::max(longest, int(row.size()));
    }
    if (longest != table.columnCount) __builtin_trap();

    static const QString path = QDir::tempPath() + QStringLiteral("/fuzz_index_delimited.txt");
    static const FuzzScratch::RemovedAtExit cleanup({path});
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(bytes);
    file.close();
    IndexFile_Class index;
    index.setFileType(IndexFile_Class::DelimitedFile);
    index.setZoneCount(int32_t(data[0] % 16) - 1);
    DropResult(index.setFilePath(path), "a file the reader refuses still answers every column read below");
    for (int c = -1; c <= table.columnCount + 1; ++c) {
        const QString byNumber = index.Item(QString::number(c));
        const QString byName = index.Item(IndexFile_Delimited::Table::columnName(c - 1)); // "field" c
        if (index.ZoneCount() < 0 && c >= 1 && byNumber != byName) __builtin_trap(); // "n" and "fieldn" agree
    }
    return 0;
}
