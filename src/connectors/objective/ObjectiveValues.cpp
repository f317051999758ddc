/*
 * Converts index values and settings to and from the forms Objective uses, each function working
 * on its arguments alone, with no shared state and no order of calls. Bad input shows in the
 * return value: nullopt, false, an invalid date or a plain default, depending on the function.
 * Both date readers end in Common_Functions::ReadDateByMask and differ in what they demand of the
 * field length first.
 */
#include "connectors/objective/ObjectiveValues.h"

#include "foundation/Common_Functions_Dates.h"

#include <QDateTime>

namespace ObjectiveValues {

QString NormaliseFolderId(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (i == 0) {
            out += c.toLower();
            continue;
        }
        // The test looks at the input, not at the output, and the blank itself stays: "fa 1b"
        // becomes "fA B".
        if (value.at(i - 1) == u' ') continue; // a character after a blank is dropped
        out += c.toUpper();
    }
    return out;
}

std::optional<QString> ConvertKestraFileNumber(const QString& text)
{
    const QStringList pieces = text.split(u'-');
    if (pieces.size() < 2) return std::nullopt;
    const QString& p1 = pieces[1];
    // A second piece of exactly "1" marks the long form, which needs four pieces; any beyond the
    // fourth are ignored.
    if (p1 == QLatin1String("1")) {
        if (pieces.size() < 4) return std::nullopt;
        return QStringLiteral("1-") + pieces[2] + u'/' + pieces[3];
    }
    if (p1.contains(u'/')) return p1;
    bool ok = false;
    // Going through a number strips leading zeros, and a piece with letters or too large for 64
    // bits gives nullopt.
    const qlonglong number = p1.trimmed().toLongLong(&ok);
    if (!ok || number < 0) return std::nullopt;
    return QString::number(number);
}

bool SplitKestraValue(const QString& value, QString* fileNumber, QString* subFolders)
{
    const QStringList pieces = value.split(u'\\');
    if (pieces.size() < 3) return false;
    const QString f = pieces[0];
    // Parts after the third are dropped: "12\a\b\c" gives "12" and "a\b".
    const QString s = pieces[1] + u'\\' + pieces[2];
    if (f.isEmpty() || pieces[1].isEmpty()) return false;
    if (fileNumber) *fileNumber = f;
    if (subFolders) *subFolders = s;
    return true;
}

std::optional<QDate> Objective70Date(const QString& value, const QString& length, const QString& mask)
{
    // The field that wrote the value says how it reads, whatever the row's length.
    if (!mask.isEmpty()) return Common_Functions::ReadDateByMask(value, mask);
    bool ok = false;
    const int l = length.trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    const bool separated = value.contains(u'/') || value.contains(u'-');
    // The length must suit the way the value is written: "050241" passes with length 6 or 8,
    // "05/02/41" with 8 or 10.
    if (!separated && l != 8 && l != 6) return std::nullopt;
    if (separated && l != 10 && l != 8) return std::nullopt;
    // As every writer reads a date whose writer is unknown: "yyyy-mm-dd", else day first, a
    // four-digit year kept even in a field of 8 ("05/02/1941" is 1941).
    return Common_Functions::ReadDateByMask(value, QString());
}

QDate Objective63Date(const QString& value, const QString&, const QString& writerMask)
{
    // Day first (dd/mm/yyyy, dd/mm/yy, ddmmyyyy or ddmmyy) unless the field that wrote the
    // value says otherwise; a four-digit year is kept whatever the row's length.
    return Common_Functions::ReadDateByMask(value, writerMask);
}

QString Objective63DateText(const QDate& date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

QString Objective63Boolean(const QString& value)
{
    // The value is not trimmed, so " Yes" gives "0". An empty value yields a null character, which
    // matches none of the three.
    const QChar first = value.isEmpty() ? QChar() : value.at(0).toUpper();
    return first == u'Y' || first == u'T' || first == u'1' ? QStringLiteral("1") : QStringLiteral("0");
}

WorkflowValue SplitWorkflowValue(const QString& value)
{
    const QStringList pieces = value.split(QStringLiteral("||"));
    // Guards the index, so "12||joe" fills the first two fields and leaves the others empty; a
    // fifth piece is ignored.
    auto piece = [&](int i) { return i < pieces.size() ? pieces[i].trimmed() : QString(); };
    return WorkflowValue{piece(0), piece(1), piece(2), piece(3)};
}

CatalogueEntryName SplitCatalogueEntryName(const QString& name)
{
    CatalogueEntryName entry;
    const qsizetype at = name.indexOf(QStringLiteral("||"));
    if (at < 0) {
        entry.fieldName = name.trimmed();
        return entry;
    }
    entry.hasCatalogueId = true;
    entry.catalogueId = name.left(at).trimmed();
    const QString rest = name.mid(at + 2);
    // Text after a second "||" is ignored: "c1||Name||x" gives catalogue id "c1" and field name
    // "Name".
    const qsizetype next = rest.indexOf(QStringLiteral("||"));
    entry.fieldName = (next < 0 ? rest : rest.left(next)).trimmed();
    return entry;
}

QString QuotedQueryValue(const QString& value)
{
    QString quoted;
    quoted.reserve(value.size() + 2);
    quoted += u'"';
    for (const QChar c : value) {
        // The escape goes in ahead of the character, so a"b is sent as "a\"b".
        if (c == u'"' || c == u'\\') quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    return quoted;
}

} // namespace ObjectiveValues
