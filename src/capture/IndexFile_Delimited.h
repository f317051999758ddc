#pragma once
// The delimited form of the index file beside an imported image: lines of fields
// separated by ",", a field optionally in double quotes (a comma inside them does not
// separate, a doubled quote inside them is one quote, the quotes themselves go). Empty
// lines are skipped; there is no heading line. Lines end with CR LF (LF alone is taken
// too); bytes that are not UTF-8 are read as Windows-1252.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace IndexFile_Delimited {

// Files larger than this are refused unread.
constexpr qsizetype kMaxFileBytes = 4 * 1024 * 1024;

struct Table
{
    QList<QStringList> rows; // the non-empty lines, each split into its fields
    int columnCount = 0;     // fields of the longest row

    // The name of column c (from 0): "field" and c + 1.
    static QString columnName(int c);
    // The column of a name (any letter case), -1 when the table has no such column.
    int columnOf(const QString& name) const;
    // Field c of row r; empty when the row is shorter or either lies outside the table.
    QString value(int r, int c) const;
};

// Splits the text into rows. A row whose quote is never closed keeps the rest of its
// line, quote removed, as its last field and is named in problems ("line n: ..."); no
// text is lost.
Table Parse(const QString& text, QStringList* problems);
// Parse of the file's bytes, decoded as above.
Table ParseBytes(const QByteArray& bytes, QStringList* problems);

} // namespace IndexFile_Delimited
