/*
 * Turns the text of a delimited index file into rows of fields and finds columns by name or
 * number. ParseBytes decodes and hands on to Parse, which cuts the text into lines and splits each
 * one; rows keep their own length, so value() has to check it.
 */
#include "capture/IndexFile_Delimited.h"

#include "platform/text/TextCodec.h"

#include <QStringView>

namespace IndexFile_Delimited {

QString Table::columnName(int c)
{
    return QStringLiteral("field") + QString::number(c + 1);
}

int Table::columnOf(const QString& name) const
{
    const QString prefix = QStringLiteral("field");
    if (!name.startsWith(prefix, Qt::CaseInsensitive)) return -1;
    const QStringView digits = QStringView(name).mid(prefix.size());
    // The number must be spelled as columnName writes it: "FIELD3" gives 2 in a table of three
    // columns, while "field", "field03" and "field+3" give -1.
    if (digits.isEmpty() || digits.front() == u'0') return -1;
    for (const QChar ch : digits)
        if (ch < u'0' || ch > u'9') return -1;
    bool ok = false;
    const int number = digits.toInt(&ok);
    if (!ok || number < 1 || number > columnCount) return -1;
    return number - 1;
}

QString Table::value(int r, int c) const
{
    if (r < 0 || r >= rows.size() || c < 0) return QString();
    const QStringList& row = rows.at(r);
    return c < row.size() ? row.at(c) : QString();
}

namespace {
// Splits one line; false when a quote opened in it is never closed.
[[nodiscard]] bool splitLine(QStringView line, QStringList* fields)
{
    // The line a,"b,""c""",d gives the three fields a, b,"c" and d.
    QString field;
    bool inQuotes = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (inQuotes) {
            if (c != u'"') {
                field += c;
            } else if (i + 1 < line.size() && line.at(i + 1) == u'"') {
                field += c;
                ++i;
            } else {
                inQuotes = false;
            }
        } else if (c == u'"') {
            inQuotes = true;
        } else if (c == u',') {
            fields->append(field);
            field.clear();
        } else {
            field += c;
        }
    }
    // No comma ends the last field, so it is added here; "a," therefore gives two fields, the
    // second empty.
    fields->append(field);
    return !inQuotes;
}
} // namespace

Table Parse(const QString& text, QStringList* problems)
{
    Table table;
    qsizetype lineNumber = 0;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0) end = text.size();
        QStringView line = QStringView(text).mid(start, end - start);
        start = end + 1;
        // Counted before empty lines are skipped, so that a problem names the line as an editor
        // shows it.
        ++lineNumber;
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.trimmed().isEmpty()) continue;
        QStringList fields;
        if (!splitLine(line, &fields) && problems)
            problems->append(
                QStringLiteral("line %1: a quote is not closed; the rest of the line is kept as its "
                               "last field")
                    .arg(lineNumber));
        // The longest row sets the width, against which Item and columnOf check a column.
        table.columnCount = std::max(table.columnCount, int(fields.size()));
        table.rows.append(fields);
    }
    return table;
}

Table ParseBytes(const QByteArray& bytes, QStringList* problems)
{
    return Parse(TextCodec::decode(bytes), problems);
}

} // namespace IndexFile_Delimited
