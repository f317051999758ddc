/*
 * Keeps a table in memory and moves it between delimited text, rows added by hand and HTML nodes.
 * Columns come first through AddField, then OpenDataSet allows records, then AddRow appends them;
 * LoadFromCSV runs that same sequence on a new record set, so a holder of the earlier shared
 * pointer keeps the earlier data. Both writers read the records by index and leave the current
 * position past the last one. Quoting on output is decided in CsvCell, while splitting on input is
 * left to Array_Code.
 */
#include "foundation/DataSourcerer_Class.h"

#include "foundation/AppError.h"
#include "foundation/Array_Code.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"
#include "platform/system/FileSystem.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {
const QString kDataSourcererClassModule = QStringLiteral("DataSourcerer_Class");

QString cellText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

QString quoteOf(const QString& quoteCharacter)
{
    return quoteCharacter.isEmpty() ? QStringLiteral("\"") : quoteCharacter;
}

// A value a spreadsheet would read as a formula rather than as the text it is: it begins
// with "=", "+", "-" or "@" and is not a plain number (a negative count stays a number).
[[nodiscard]] bool readAsFormula(const QString& value)
{
    if (value.isEmpty()) return false;
    const QChar first = value.front();
    if (first != u'=' && first != u'+' && first != u'-' && first != u'@') return false;
    // Signed numbers pass unchanged: "-12.50" and "+1e3" match, while "-2+3" and "-A1" do not and
    // count as formulas. The pattern allows no "=" or "@", so a value starting with either is a
    // formula whatever follows.
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    return !number.match(value).hasMatch();
}
} // namespace

QString DataSourcerer_Class::CsvCell(const QString& value, const QString& delimiter,
                                     const QString& quoteCharacter, bool quoteAsked)
{
    const QString quote = quoteOf(quoteCharacter);
    // A spreadsheet takes a cell that starts with a single quote as text and shows it as
    // written; quoted, the single quote stays part of the cell for every reader.
    const bool formula = readAsFormula(value);
    // An empty delimiter has to be ruled out first, because contains() finds an empty string in
    // every value and all cells would be quoted.
    const bool needed = formula || (!delimiter.isEmpty() && value.contains(delimiter)) ||
                        value.contains(quote) || value.contains(u'\r') || value.contains(u'\n');
    // Asking for quotes has an effect only together with a quote character; a value that needs
    // them is quoted either way.
    if (!(quoteAsked && !quoteCharacter.isEmpty()) && !needed) return value;
    // The single quote goes in before the doubling, so it is doubled too if the caller's quote
    // character is itself a single quote. With the double quote, -2+3 is written as "'-2+3".
    QString inner = formula ? u'\'' + value : value;
    inner.replace(quote, quote + quote);
    return quote + inner + quote;
}

// Decides which columns toCSV_Table asks to have quoted even without quoteAll; values of other
// types, such as adInteger, are then quoted only when CsvCell finds a need.
bool DataSourcerer_Class::isTextType(int32_t type)
{
    switch (type) {
    case adBSTR:
    case adVariant:
    case adChar:
    case adWChar:
    case adVarChar:
    case adLongVarChar:
    case adVarWChar:
    case adLongVarWChar:
        return true;
    default:
        return false;
    }
}

QVariant DataSourcerer_Class::RecordSet::value(int record, int field) const
{
    if (record < 0 || record >= m_records.size()) return QVariant();
    // QList::value gives a null QVariant for an index out of range. AddRow does not pad short
    // records, so this is what makes their missing cells read as null.
    return m_records[record].value(field);
}

void DataSourcerer_Class::AddField(const QString& name, int32_t type, int32_t size)
{
    if (!m_set) m_set = std::make_shared<RecordSet>();
    Field f;
    f.type = type;
    // Unnamed columns are numbered from 1 by their place: the third one becomes "field3".
    f.name = name.isEmpty() ? QStringLiteral("field%1").arg(m_set->fieldCount() + 1) : name;
    // A positive size wins; zero or less selects the default of the type, and types without one
    // keep 0.
    if (size > 0)
        f.size = size;
    else if (type == adVarChar)
        f.size = 255;
    else if (type == adLongVarChar)
        f.size = 4000;
    m_set->m_fields.append(f);
}

void DataSourcerer_Class::OpenDataSet()
{
    // Existing records are kept: opening again only sets the position back to the first.
    if (!m_set) m_set = std::make_shared<RecordSet>();
    m_set->m_open = true;
    m_set->m_position = 0;
}

void DataSourcerer_Class::AddRow(const QStringList& values)
{
    // Both checks come before anything is appended, so a refused row leaves the records and the
    // position as they were.
    if (!m_set || !m_set->m_open)
        Err::raise(3704, QStringLiteral("AddRow"),
                   QStringLiteral("Operation is not allowed when the object is closed."));
    if (values.size() > m_set->fieldCount())
        Err::raise(Err::SubscriptOutOfRange, QStringLiteral("AddRow"),
                   QStringLiteral("%1 values for %2 fields").arg(values.size()).arg(m_set->fieldCount()));
    QVariantList record;
    for (const QString& v : values)
        record.append(v);
    m_set->m_records.append(record);
    m_set->m_position = int(m_set->m_records.size()) - 1;
}

QList<int32_t> DataSourcerer_Class::GenerateDefaultTypeArray(int32_t count, int32_t type)
{
    return QList<int32_t>(std::max(count, 0), type);
}

// A failure does not end the load. With a missing or oversized file the list of lines stays empty,
// and the code still builds a new, open record set with whatever columns the arguments give and no
// rows, then returns false.
bool DataSourcerer_Class::LoadFromCSV(const QString& path, QStringList* fieldNames,
                                      const QList<int32_t>* fieldTypes, const QString& delimiter,
                                      int32_t columnCount, CompareMode mode, int32_t headerRow,
                                      int32_t rowsAfterHeader, int32_t footerRows, bool removeQuotes,
                                      bool /*onlyStringsAreQuoted*/, int32_t defaultType)
{
    const QString procedure = QStringLiteral("LoadFromCSV");
    bool ok = true;
    auto failed = [&](const QString& why) {
        Debug_Code::LogError(kDataSourcererClassModule, procedure, why);
        ok = false;
    };

    QStringList lines;
    // Size is checked before the read, so that a huge file is never brought into memory just to be
    // refused.
    if (!FileSystem::FileExists(path))
        failed(QStringLiteral("%1 does not exist").arg(path));
    else if (QFileInfo(FileSystem::toNative(path)).size() > kMaxFileBytes)
        failed(QStringLiteral("%1 is larger than %2 bytes and is not read").arg(path).arg(kMaxFileBytes));
    else
        lines = Common_Functions::ReadFromFile(path, true).split(QStringLiteral("\r\n"));

    const int32_t limit = columnCount >= 1 ? columnCount : -1;
    QStringList names = fieldNames ? *fieldNames : QStringList();
    // A header line found in the file replaces the names the caller passed in.
    if (headerRow >= 0 && headerRow < lines.size())
        names = Array_Code::SplitQuoted(lines[headerRow], delimiter, removeQuotes, limit, mode);

    QList<QStringList> rows;
    qsizetype widest = 0;
    // With headerRow 0 and rowsAfterHeader 1, data starts at index 2; with headerRow -1 and 0 it
    // starts at index 0, the first line.
    const qsizetype first = qsizetype(headerRow) + rowsAfterHeader + 1;
    // Footer rows are counted over all split lines, blank ones included. Text that ends in CR LF
    // yields one more, empty, line, and that one counts as well.
    const qsizetype end = lines.size() - std::max(footerRows, 0);
    for (qsizetype i = std::max<qsizetype>(first, 0); i < end; ++i) {
        if (lines[i].isEmpty()) continue;
        rows.append(Array_Code::SplitQuoted(lines[i], delimiter, removeQuotes, limit, mode));
        widest = std::max(widest, rows.last().size());
    }
    // A negative columnCount takes the width of the longest row: rows of 3 and 5 cells give 5
    // columns.
    const qsizetype count = columnCount >= 0 ? columnCount : widest;

    const QList<int32_t> types =
        fieldTypes ? *fieldTypes : GenerateDefaultTypeArray(int32_t(count), defaultType);
    // Padding with empty names lets AddField number the columns that have none, and the resize
    // below drops surplus names. Two names for four columns end up followed by "field3" and
    // "field4".
    while (names.size() < count)
        names.append(QString());
    names.resize(count);

    m_set = std::make_shared<RecordSet>();
    for (qsizetype f = 0; f < count; ++f)
        AddField(names[f], f < types.size() ? types[f] : defaultType, 0);
    OpenDataSet();
    // Each row is trapped on its own: one with more cells than columns is left out and turns the
    // result to false, but the rows after it still load.
    for (qsizetype r = 0; r < rows.size(); ++r)
        if (!Trap(kDataSourcererClassModule, procedure, [&] { AddRow(rows[r]); })) ok = false;
    // AddRow leaves the position on the row it added, so a reader would otherwise start at the
    // last record.
    m_set->moveFirst();
    // The caller's list receives the final names, generated ones included, even when the load
    // failed.
    if (fieldNames) {
        *fieldNames = QStringList();
        for (const Field& f : m_set->fields())
            fieldNames->append(f.name);
    }
    return ok;
}

QString DataSourcerer_Class::toCSV_Table(const QString& delimiter, bool includeHeadings,
                                         const QString& noRecordsText, const QString& quoteCharacter,
                                         bool quoteAll, const QString& headerUnderline)
{
    if (!m_set || m_set->fieldCount() == 0) return QString();
    QStringList lines;
    if (includeHeadings) {
        QStringList headings;
        // Headings ask for quotes regardless of quoteAll, unlike the values below.
        for (const Field& f : m_set->fields())
            headings.append(CsvCell(f.name, delimiter, quoteCharacter, true));
        lines.append(headings.join(delimiter));
        // Only the first character of headerUnderline is used, repeated to the length of the whole
        // heading line: "A","B" gets seven of them.
        if (!headerUnderline.isEmpty()) lines.append(QString(lines.first().size(), headerUnderline[0]));
    }
    m_set->moveFirst();
    if (!noRecordsText.isEmpty() && m_set->recordCount() == 0) lines.append(noRecordsText);
    for (int r = 0; r < m_set->recordCount(); ++r) {
        QStringList values;
        for (int f = 0; f < m_set->fieldCount(); ++f)
            values.append(CsvCell(cellText(m_set->value(r, f)), delimiter, quoteCharacter,
                                  quoteAll || isTextType(m_set->fields()[f].type)));
        QString line = values.join(delimiter);
        // A record of one empty value would be an empty line, which readers skip.
        if (line.isEmpty()) line = quoteOf(quoteCharacter).repeated(2);
        lines.append(line);
    }
    m_set->m_position = m_set->recordCount();
    return lines.join(QStringLiteral("\r\n"));
}

// Values become text nodes, so markup characters in a cell stay text. Without a record set the
// element comes back with no headings or records, though noRecordsText still gets its row.
Xml::NodePtr DataSourcerer_Class::toHTML_Table(Xml::Document& html, bool includeHeadings,
                                               const QString& noRecordsText)
{
    const Xml::NodePtr table = html.createElement(QStringLiteral("table"));
    auto cell = [&](const Xml::NodePtr& row, const QString& tag, const QString& text) {
        const Xml::NodePtr c = html.createElement(tag);
        c->appendChild(html.createTextNode(text));
        row->appendChild(c);
        return c;
    };
    const int fieldCount = m_set ? m_set->fieldCount() : 0;
    if (includeHeadings && m_set) {
        const Xml::NodePtr row = html.createElement(QStringLiteral("tr"));
        for (const Field& f : m_set->fields())
            cell(row, QStringLiteral("th"), f.name);
        table->appendChild(row);
    }
    if (m_set) m_set->moveFirst();
    const int records = m_set ? m_set->recordCount() : 0;
    if (!noRecordsText.isEmpty() && records == 0) {
        const Xml::NodePtr row = html.createElement(QStringLiteral("tr"));
        // The message cell spans as many columns as there are fields, to fill the full width of
        // the table.
        DropResult(cell(row, QStringLiteral("td"), noRecordsText)
                       ->setAttribute(QStringLiteral("colspan"), QString::number(fieldCount)),
                   "a fixed, valid name on an element just made");
        table->appendChild(row);
    }
    for (int r = 0; r < records; ++r) {
        const Xml::NodePtr row = html.createElement(QStringLiteral("tr"));
        for (int f = 0; f < fieldCount; ++f)
            cell(row, QStringLiteral("td"), cellText(m_set->value(r, f)));
        table->appendChild(row);
    }
    if (m_set) m_set->m_position = records;
    return table;
}
