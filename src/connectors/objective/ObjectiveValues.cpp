#include "connectors/objective/ObjectiveValues.h"

#include "foundation/Common_Functions_Dates.h"

#include <QDateTime>

namespace ObjectiveValues {

namespace {

// A whole number of decimal digits only (no sign, no blanks); -1 otherwise.
int digitsValue(const QString& text)
{
    if (text.isEmpty() || text.size() > 9) return -1;
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// A year of one or two digits widened by the window 1930-2029, as the dates of index values
// are read everywhere; longer years as they are.
int widenedYear(const QString& text, int value)
{
    if (text.size() > 2) return value;
    return value < 30 ? 2000 + value : 1900 + value;
}

} // namespace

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
    if (p1 == QLatin1String("1")) {
        if (pieces.size() < 4) return std::nullopt;
        return QStringLiteral("1-") + pieces[2] + u'/' + pieces[3];
    }
    if (p1.contains(u'/')) return p1;
    bool ok = false;
    const qlonglong number = p1.trimmed().toLongLong(&ok);
    if (!ok || number < 0) return std::nullopt;
    return QString::number(number);
}

bool SplitKestraValue(const QString& value, QString* fileNumber, QString* subFolders)
{
    const QStringList pieces = value.split(u'\\');
    if (pieces.size() < 3) return false;
    const QString f = pieces[0];
    const QString s = pieces[1] + u'\\' + pieces[2];
    if (f.isEmpty() || pieces[1].isEmpty()) return false;
    if (fileNumber) *fileNumber = f;
    if (subFolders) *subFolders = s;
    return true;
}

std::optional<QDate> Objective70Date(const QString& value, const QString& length, const QString& mask)
{
    bool ok = false;
    const int l = length.trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    const bool slash = value.contains(u'/');
    const bool dash = value.contains(u'-');
    int monthAt = 0, yearAt = 0, yearLength = 0;
    if (!slash && !dash) {
        if (l == 8) monthAt = 2, yearAt = 4, yearLength = 4;
        else if (l == 6) monthAt = 2, yearAt = 4, yearLength = 2;
        else return std::nullopt;
    } else {
        if (l == 10) monthAt = 3, yearAt = 6, yearLength = 4;
        else if (l == 8) monthAt = 3, yearAt = 6, yearLength = 2;
        else return std::nullopt;
    }
    if (!mask.isEmpty()) return Common_Functions::ReadDateByMask(value, mask);
    const QString dayText = value.mid(0, 2);
    const QString monthText = value.mid(monthAt, 2);
    const QString yearText = value.mid(yearAt, yearLength);
    const int day = digitsValue(dayText);
    const int month = digitsValue(monthText);
    const int year = digitsValue(yearText);
    if (day < 0 || month < 0 || year < 0) return QDate();
    return QDate(widenedYear(yearText, year), month, day); // invalid when not a date
}

QDate Objective63Date(const QString& value, const QString& length, const QString& writerMask)
{
    if (!writerMask.isEmpty()) return Common_Functions::ReadDateByMask(value, writerMask);
    QString text = value;
    QString mask;
    if (text.contains(u'-') || text.contains(u'/')) {
        text.replace(u'-', u'/');
        mask = length == QLatin1String("10") ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("dd/mm/yy");
    } else {
        mask = length == QLatin1String("8") ? QStringLiteral("ddmmyyyy") : QStringLiteral("ddmmyy");
    }
    QDateTime read;
    if (!Common_Functions::ParseDateByFormat(text, mask, read)) return QDate();
    return read.date();
}

QString Objective63DateText(const QDate& date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

QString Objective63Boolean(const QString& value)
{
    const QChar first = value.isEmpty() ? QChar() : value.at(0).toUpper();
    return first == u'Y' || first == u'T' || first == u'1' ? QStringLiteral("1") : QStringLiteral("0");
}

WorkflowValue SplitWorkflowValue(const QString& value)
{
    const QStringList pieces = value.split(QStringLiteral("||"));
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
        if (c == u'"' || c == u'\\') quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    return quoted;
}

} // namespace ObjectiveValues
