// libFuzzer target for the statement text of the ODBC destination and its copy-to path.
// Input: byte 0 gives the row's column count (1 to 40) and whether a saved record number is
// there; the rest, parted at byte 0x1F, is the statement text and then the row's values.
// The statements must not depend on what the values hold: the same text with other values
// of the same row gives the same statements, and every value is bound.

#include "connectors/odbc/ODBC_Statement.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {
QString textOf(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

bool sameShape(const ODBC_Code::ODBCStatement& a, const ODBC_Code::ODBCStatement& b)
{
    return a.sql == b.sql && a.values.size() == b.values.size();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const int columns = data[0] % 40 + 1;
    const bool withRecord = data[0] & 0x80;
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1)).split('\x1f');
    const QString text = textOf(parts.value(0));

    // The row of the input's values, and a row of plain values of the same length.
    QStringList hostile;
    QStringList plain;
    for (int i = 0; i < columns; ++i) {
        hostile << textOf(parts.value(i + 1));
        plain << QStringLiteral("v%1").arg(i);
    }
    const QString record = withRecord ? QStringLiteral("R1") : QString();
    ODBC_Code::ODBCStatements a;
    ODBC_Code::ODBCStatements b;
    QString reasonA;
    QString reasonB;
    const bool builtA =
        ODBC_Code::BuildODBCStatements(text, {hostile, record, hostile.value(0)}, &a, &reasonA);
    const bool builtB = ODBC_Code::BuildODBCStatements(text, {plain, record, record}, &b, &reasonB);
    if (builtA != builtB) __builtin_trap(); // whether a text is refused never depends on the values
    if (builtA) {
        if (!sameShape(a.first, b.first) || a.hasSecond != b.hasSecond || a.imageSelect != b.imageSelect)
            __builtin_trap();
        if (a.hasSecond && !sameShape(a.second, b.second)) __builtin_trap();
        if (a.imageSelect) {
            ODBC_Code::ODBCStatement updateA;
            ODBC_Code::ODBCStatement updateB;
            const bool madeA = ODBC_Code::BuildImageUpdate(a.second, &updateA, nullptr);
            const bool madeB = ODBC_Code::BuildImageUpdate(b.second, &updateB, nullptr);
            if (madeA != madeB ||
                (madeA && (updateA.sql != updateB.sql || updateA.values != a.second.values)))
                __builtin_trap();
        }
    }

    // The copy-to folder: what it is built from must begin it.
    QString folder;
    QString base;
    if (ODBC_Code::BuildCopyToFolder(text, hostile, &folder, &base, nullptr) && !folder.startsWith(base))
        __builtin_trap();
    return 0;
}
