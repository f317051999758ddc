// libFuzzer target for the work-queue reader and the data table: the input is a
// delimited index file. Taking rows off the file one by one (Read, Data, Pop) must give
// the rows one reading pass gives, in order, and end; the table loaded from the file
// must write delimited text that loads back to the same values, but for the reports' rule
// for formula cells: a value a spreadsheet would take as a formula (it begins with "=",
// "+", "-" or "@" and is not a plain number) is written as text, with a single quote before
// it, and loads back with that quote.
// Input: the first byte chooses the delimiter and the blank-line handling; the rest is the file.

#include "FuzzScratch.h"
#include "foundation/DataSourcerer_Class.h"
#include "foundation/PopCSVFile_Class.h"
#include "foundation/Trap.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

namespace {
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    static const QString folder = QStringLiteral("/dev/shm/velmora-fuzz-queue-%1").arg(::getpid());
    static const bool made = QDir().mkpath(folder);
    (void)made;
    static const FuzzScratch::RemovedAtExit cleanup({folder});
    const QString path = folder + QStringLiteral("/q.csv");
    static const char kDelimiters[] = {',', ';', '\t', '|'};
    const QString delimiter(QChar::fromLatin1(kDelimiters[data[0] & 3]));
    const bool ignoreBlank = (data[0] & 4) != 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    if (!writeFile(path, bytes)) return 0;

    QList<QStringList> onePass;
    {
        PopCSVFile_Class queue;
        queue.setFileDelimiter(delimiter);
        queue.setIgnoreBlankLines(ignoreBlank);
        if (!queue.OpenFile(path)) return 0;
        while (queue.Read())
            onePass.append(queue.Data());
    }
    QList<QStringList> popped;
    {
        PopCSVFile_Class queue;
        queue.setFileDelimiter(delimiter);
        queue.setIgnoreBlankLines(ignoreBlank);
        if (!queue.OpenFile(path)) return 0;
        const qsizetype bound = bytes.count('\n') + 2;
        while (queue.Read()) {
            popped.append(queue.Data());
            if (popped.size() > bound) __builtin_trap(); // the queue never ends
            if (!queue.Pop()) __builtin_trap();
        }
    }
    if (popped != onePass) __builtin_trap();

    if (!writeFile(path, bytes)) return 0;
    DataSourcerer_Class table;
    if (!table.LoadFromCSV(path, nullptr, nullptr, delimiter, -1, TextCompare, -1, 0, 0, true, false,
                           DataSourcerer_Class::adBSTR))
        return 0;
    const QString csv = table.toCSV_Table(delimiter, false, QString(), QString(), false, QString());
    if (!writeFile(path, csv.toUtf8())) return 0;
    DataSourcerer_Class back;
    // What was just written reads back.
    if (!back.LoadFromCSV(path, nullptr, nullptr, delimiter, -1, TextCompare, -1, 0, 0, true, false,
                          DataSourcerer_Class::adBSTR)) {
        if (table.DataSet()->recordCount() > 0) __builtin_trap();
        return 0;
    }
    const auto& a = *table.DataSet();
    const auto& b = *back.DataSet();
    for (int r = 0; r < a.recordCount(); ++r)
        for (int f = 0; f < a.fieldCount(); ++f) {
            const QString value = a.value(r, f).toString();
            // The cell as written: quoted with a single quote first when it is a formula's.
            const bool writtenAsText =
                !value.startsWith(u'\'') &&
                DataSourcerer_Class::CsvCell(value, delimiter).startsWith(QStringLiteral("\"'"));
            const QString expected = writtenAsText ? u'\'' + value : value;
            if (b.value(r, f).toString() != expected) __builtin_trap();
        }
    return 0;
}
