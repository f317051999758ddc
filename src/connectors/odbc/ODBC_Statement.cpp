/*
 * Turns the statement text of an upload type into SQL with "?" markers plus the values to bind in
 * the same order, so row values never become SQL text. BuildODBCStatements does this first;
 * BuildImageUpdate and BuildInsertCount then rewrite a statement that is already bound and rely on
 * its markers and values matching one to one. All three ask classifySql which characters are code,
 * so quotes and comments cannot mislead the search for keywords, commas or brackets.
 * BuildCopyToFolder applies column tokens to a folder path instead, where nothing can be bound and
 * values are checked.
 */
#include "connectors/odbc/ODBC_Statement.h"

#include "foundation/Common_Functions_Paths.h"

#include <QDir>
#include <QRegularExpression>
#include <QRegularExpressionMatch>

#include <algorithm>

namespace ODBC_Code {

namespace {

// What a character of statement text belongs to. Quote characters belong to their quoted
// text or name, comment markers to their comment.
enum class SqlPart : unsigned char { Code, Text, QuotedName, BracketName, LineComment, BlockComment };

// The part of each character of text; *open is set when a quoted text or name runs to the
// end of the text without its closing quote.
QList<SqlPart> classifySql(const QString& text, bool* open = nullptr)
{
    // An opening character is marked with the part it opens and a closing one with the part it
    // ends, so delimiters always share the part of what they enclose. The text 'it''s' gives seven
    // Text characters in a row, which lets sqlRunEnd take it as one run.
    QList<SqlPart> parts(text.size(), SqlPart::Code);
    SqlPart state = SqlPart::Code;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < n ? text.at(i + 1) : QChar();
        switch (state) {
        case SqlPart::Code:
            if (c == u'\'')
                state = SqlPart::Text;
            else if (c == u'"')
                state = SqlPart::QuotedName;
            else if (c == u'[')
                state = SqlPart::BracketName;
            else if (c == u'-' && next == u'-')
                state = SqlPart::LineComment;
            else if (c == u'/' && next == u'*') {
                state = SqlPart::BlockComment;
                parts[i] = state;
                parts[++i] = state;
                continue;
            }
            parts[i] = state;
            break;
        case SqlPart::Text:
        case SqlPart::QuotedName: {
            parts[i] = state;
            const QChar quote = state == SqlPart::Text ? u'\'' : u'"';
            if (c == quote) {
                // At the end of the text next is a null character, which is no quote, so the step
                // to the second quote cannot leave the list.
                if (next == quote)
                    parts[++i] = state; // a doubled quote stays inside
                else
                    state = SqlPart::Code;
            }
            break;
        }
        case SqlPart::BracketName:
            parts[i] = state;
            if (c == u']') state = SqlPart::Code;
            break;
        case SqlPart::LineComment:
            parts[i] = state;
            if (c == u'\n' || c == u'\r') state = SqlPart::Code;
            break;
        case SqlPart::BlockComment:
            parts[i] = state;
            if (c == u'*' && next == u'/') {
                parts[++i] = state;
                state = SqlPart::Code;
            }
            break;
        }
    }
    // A comment that reaches the end of the text does not count as open; only a missing closing
    // quote or "]" does.
    if (open) *open = state == SqlPart::Text || state == SqlPart::QuotedName || state == SqlPart::BracketName;
    return parts;
}

const QRegularExpression& odbcTokenPattern()
{
    // odbcTokenValue tells the tokens apart by group: 1 holds the digits of a column, 2 is set for
    // DOCID, 3 for DOCURI. Changing the order of the groups breaks it.
    static const QRegularExpression pattern(QStringLiteral("<<(?:IF([0-9]+)|(DOCID)|(DOCURI))>>"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& odbcColumnTokenPattern()
{
    // The digits are in group 1 here too, so odbcColumnOf serves both patterns. Document tokens
    // are left out, and a copy-to path keeps them as written.
    static const QRegularExpression pattern(QStringLiteral("<<IF([0-9]+)>>"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// The column a "<<IF" n ">>" token stands for (0-based), or -1 when n is not one of the row's
// columns: written without leading zeros, from 1 to the column count.
qsizetype odbcColumnOf(const QString& digits, const QStringList& row)
{
    bool ok = false;
    const qsizetype number = digits.toLongLong(&ok);
    // Writing the number back and comparing catches leading zeros: "01" reads as 1, gives "1" and
    // is rejected, while "3" gives column 2. Digits too long for a 64-bit number fail in
    // toLongLong and clear ok.
    if (!ok || number < 1 || number > row.size() || QString::number(number) != digits) return -1;
    return number - 1;
}

// A text that a driver binds as a text, never as NULL (a null QString would be).
QString odbcBoundText(const QString& text)
{
    return text.isNull() ? QString::fromLatin1("") : text;
}

// The value a token stands for; false when it stays as written.
[[nodiscard]] bool odbcTokenValue(const QRegularExpressionMatch& m, const ODBCTokenValues& values,
                                  QString* value)
{
    if (m.capturedLength(1) > 0) {
        const qsizetype column = odbcColumnOf(m.captured(1), values.row);
        if (column < 0) return false;
        *value = odbcBoundText(values.row.at(column));
        return true;
    }
    // The document id decides for both document tokens: without it DOCURI stays as written as
    // well, even when docUri has a value. With an id, an empty docUri is bound as an empty text.
    if (values.docId.isEmpty()) return false;
    *value = odbcBoundText(m.capturedLength(2) > 0 ? values.docId : values.docUri);
    return true;
}

// The end of the run of characters from start that share the part of start.
qsizetype sqlRunEnd(const QList<SqlPart>& parts, qsizetype start)
{
    qsizetype end = start;
    while (end < parts.size() && parts[end] == parts[start])
        ++end;
    return end;
}

// Binds the tokens of one statement.
[[nodiscard]] bool bindStatement(const QString& text, const ODBCTokenValues& values, ODBCStatement* out,
                                 QString* reason)
{
    // The text is walked by part: code character by character, everything else a whole run at a
    // time. sql and bound grow together, so the nth value belongs to the nth marker made here. A
    // "?" already written in the text is copied without a value, which is why the functions that
    // rewrite statements compare the counts. out is filled only on success.
    bool open = false;
    const QList<SqlPart> parts = classifySql(text, &open);
    if (open) {
        if (reason) *reason = QStringLiteral("The statement text has a quote that is not closed");
        return false;
    }
    QString sql;
    QVariantList bound;
    qsizetype i = 0;
    while (i < text.size()) {
        const SqlPart part = parts[i];
        if (part == SqlPart::Code) {
            QRegularExpressionMatch m;
            // The match is anchored at i, so it finds a token starting exactly here and not one
            // further on that may lie in a quoted text.
            if (text.at(i) == u'<')
                m = odbcTokenPattern().match(text, i, QRegularExpression::NormalMatch,
                                             QRegularExpression::AnchorAtOffsetMatchOption);
            QString value;
            if (m.hasMatch() && odbcTokenValue(m, values, &value)) {
                sql += u'?';
                bound << value;
                i = m.capturedEnd();
            } else {
                // A token that stands for nothing, such as a column beyond the row, is copied like
                // other code, one character at a time.
                sql += text.at(i++);
            }
            continue;
        }
        const qsizetype end = sqlRunEnd(parts, i);
        const QString run = text.mid(i, end - i);
        if (part == SqlPart::Text) {
            // One quoted text (a doubled quote inside it included): one value when it holds
            // a token that is replaced, else as written.
            QString value;
            // Position 1 skips the opening quote and close leaves out the final one, because the
            // quotes are dropped when the text becomes a bound value.
            qsizetype at = 1;
            const qsizetype close = run.endsWith(u'\'') && run.size() > 1 ? run.size() - 1 : run.size();
            bool replaced = false;
            auto it = odbcTokenPattern().globalMatch(run);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                QString tokenText;
                if (!odbcTokenValue(m, values, &tokenText)) continue;
                // Doubled quotes are an SQL spelling, so the written pieces are undoubled for
                // binding while the row's value is added untouched. With column 2 holding A, 'Doc
                // <<IF2>>''s' becomes a single "?" bound to: Doc A's.
                value +=
                    run.mid(at, m.capturedStart() - at).replace(QStringLiteral("''"), QStringLiteral("'"));
                value += tokenText;
                at = m.capturedEnd();
                replaced = true;
            }
            if (replaced) {
                value += run.mid(at, close - at).replace(QStringLiteral("''"), QStringLiteral("'"));
                sql += u'?';
                bound << odbcBoundText(value);
            } else {
                sql += run;
            }
        } else if (part == SqlPart::QuotedName || part == SqlPart::BracketName) {
            auto it = odbcTokenPattern().globalMatch(run);
            while (it.hasNext()) {
                QString unused;
                const QRegularExpressionMatch m = it.next();
                // A "?" cannot take the place of a table or column name, so a token that has a
                // value here fails the statement. A token without a value is no obstacle and stays
                // in the name.
                if (odbcTokenValue(m, values, &unused)) {
                    if (reason)
                        *reason = QStringLiteral("A value cannot stand in a quoted name of the statement: ") +
                                  m.captured(0);
                    return false;
                }
            }
            sql += run;
        } else {
            sql += run; // comments keep their tokens as written
        }
        i = end;
    }
    out->sql = sql;
    out->values = bound;
    return true;
}

// The statement text with "\013" and line ends as blanks.
QString odbcOneLine(const QString& text)
{
    QString line = text;
    line.replace(QStringLiteral("\\013"), QStringLiteral(" "));
    // The pair is replaced before the single characters so that one line end becomes one blank and
    // not two. Line ends inside quoted texts are changed as well, since this runs before the text
    // is classified.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    return line;
}

// The blank is part of the marker. As odbcOneLine has turned line ends into blanks by then, a line
// end after the word is accepted too.
const QString kImageMarker = QStringLiteral("UPDATE_WITH_IMAGE ");

// Whether text at position at starts the keyword word, standing alone.
[[nodiscard]] bool sqlKeywordAt(const QString& text, qsizetype at, const QString& word)
{
    // A position past the end gives an empty piece and so false, which lets callers pass the
    // result of sqlSkipBlanks without a check. The neighbours are tested so that FROM is not found
    // inside FROM_DATE or VALID_FROM.
    if (text.mid(at, word.size()).compare(word, Qt::CaseInsensitive) != 0) return false;
    auto isNamePart = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    if (at > 0 && isNamePart(text.at(at - 1))) return false;
    const qsizetype after = at + word.size();
    return after >= text.size() || !isNamePart(text.at(after));
}

// The first place from start where word stands as a keyword of the statement itself (in
// code, outside brackets); -1 when none.
qsizetype sqlFindKeyword(const QString& text, const QList<SqlPart>& parts, const QString& word,
                         qsizetype start, qsizetype end)
{
    // Depth counts from start, so start must lie outside brackets. The FROM of a subquery in
    // brackets is passed over because the depth there is above 0.
    int depth = 0;
    for (qsizetype i = start; i < end; ++i) {
        if (parts[i] != SqlPart::Code) continue;
        const QChar c = text.at(i);
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (depth == 0 && sqlKeywordAt(text, i, word))
            return i;
    }
    return -1;
}

// The code-part occurrences of c in [start, end), at bracket depth 0 when topOnly.
qsizetype sqlCountCode(const QString& text, const QList<SqlPart>& parts, QChar c, qsizetype start,
                       qsizetype end, bool topOnly)
{
    // A "?" in a quoted text, a quoted name or a comment is not counted, since it is no marker.
    qsizetype count = 0;
    int depth = 0;
    for (qsizetype i = start; i < end; ++i) {
        if (parts[i] != SqlPart::Code) continue;
        const QChar ch = text.at(i);
        if (ch == u'(')
            ++depth;
        else if (ch == u')')
            --depth;
        if (ch == c && (!topOnly || depth == 0)) ++count;
    }
    return count;
}

// A column or table name, plain or quoted, maybe with its schema or table before a ".".
const QRegularExpression& sqlNamePattern()
{
    // Group 1 is the dotted name alone and the optional alias stays outside it: "d.IMG AS I"
    // captures "d.IMG". The pattern covers the whole string, so a function call, a list or a join
    // with its condition does not match.
    static const QRegularExpression pattern(
        QStringLiteral("^((?:\"(?:[^\"]|\"\")+\"|\\[[^\\]]+\\]|[A-Za-z_][A-Za-z0-9_$]*)"
                       "(?:\\s*\\.\\s*(?:\"(?:[^\"]|\"\")+\"|\\[[^\\]]+\\]|[A-Za-z_][A-Za-z0-9_$]*))*)"
                       "(?:\\s+(?:AS\\s+)?(?:\"(?:[^\"]|\"\")+\"|\\[[^\\]]+\\]|[A-Za-z_][A-Za-z0-9_$]*))?$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// The last part of a dotted name ("d.IMG" gives "IMG").
QString sqlLastNamePart(const QString& name)
{
    // Only a "." in code separates names, so d."A.B" gives "A.B" with its quotes and is not cut
    // inside them.
    const QList<SqlPart> parts = classifySql(name);
    for (qsizetype i = name.size() - 1; i >= 0; --i)
        if (parts[i] == SqlPart::Code && name.at(i) == u'.') return name.mid(i + 1).trimmed();
    return name.trimmed();
}

// The end of the bracket opened at open (the place of its ")"), counting brackets in code
// only; -1 when it is not closed.
qsizetype sqlBracketEnd(const QList<SqlPart>& parts, const QString& text, qsizetype open)
{
    // open must be the place of a "(", which takes the depth to 1; the result is the ")" that
    // brings it back to 0.
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        if (parts[i] != SqlPart::Code) continue;
        if (text.at(i) == u'(')
            ++depth;
        else if (text.at(i) == u')' && --depth == 0)
            return i;
    }
    return -1;
}

// The pieces of [start, end) parted at the commas of code outside brackets, as ranges.
QList<QPair<qsizetype, qsizetype>> sqlListItems(const QList<SqlPart>& parts, const QString& text,
                                                  qsizetype start, qsizetype end)
{
    QList<QPair<qsizetype, qsizetype>> items;
    int depth = 0;
    qsizetype itemStart = start;
    // The end of the range acts as a last comma and closes the final item. "A, F(B,C)" gives two
    // items, and an empty range gives one empty item, not none. Blanks around the items stay in
    // the ranges.
    for (qsizetype i = start; i <= end; ++i) {
        if (i < end && parts[i] != SqlPart::Code) continue;
        const QChar c = i < end ? text.at(i) : QChar(u',');
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (c == u',' && depth == 0) {
            items.append({itemStart, i});
            itemStart = i + 1;
        }
    }
    return items;
}

// The place of the first character after start that is not a blank.
qsizetype sqlSkipBlanks(const QString& text, qsizetype start)
{
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    return start;
}

} // namespace

// The text is split before any value is put in, so a ";" in a row value can never part it. When
// false comes back, statements may be half filled (the first bound, the second not), so it may be
// used only after true.
bool BuildODBCStatements(const QString& statementText, const ODBCTokenValues& values,
                         ODBCStatements* statements, QString* reason)
{
    *statements = ODBCStatements{};
    const QString text = odbcOneLine(statementText);
    bool open = false;
    // The cuts are made in code, so each piece starts in code again and bindStatement classifies
    // it the same way on its own.
    const QList<SqlPart> parts = classifySql(text, &open);
    if (open) {
        if (reason) *reason = QStringLiteral("The statement text has a quote that is not closed");
        return false;
    }
    // The statements, parted at the ";" in code; only the first two are used.
    QStringList pieces;
    qsizetype start = 0;
    // The end of the text closes the last piece, so a text without ";" gives one piece. The loop
    // stops at two, and whatever follows a second ";" is dropped.
    for (qsizetype i = 0; i <= text.size() && pieces.size() < 2; ++i) {
        if (i == text.size() || (parts[i] == SqlPart::Code && text.at(i) == u';')) {
            pieces << text.mid(start, i - start);
            start = i + 1;
        }
    }
    if (!bindStatement(pieces.value(0), values, &statements->first, reason)) return false;
    QString second = pieces.value(1);
    // A ";" at the end of the first statement leaves an empty second piece, which means no second
    // statement.
    if (second.trimmed().isEmpty()) return true;
    if (second.contains(kImageMarker, Qt::CaseInsensitive)) {
        // The marker and the brackets around the select have to go because BuildImageUpdate
        // expects SELECT at position 0. "UPDATE_WITH_IMAGE (SELECT IMG FROM Docs WHERE ID =
        // <<IF1>>)" is bound as "SELECT IMG FROM Docs WHERE ID = ?".
        second.remove(kImageMarker, Qt::CaseInsensitive);
        second = second.trimmed();
        if (second.startsWith(u'(') && second.endsWith(u')'))
            second = second.mid(1, second.size() - 2).trimmed();
        statements->imageSelect = true;
    }
    statements->hasSecond = true;
    return bindStatement(second, values, &statements->second, reason);
}

// Turns the bound image select into the update that writes the image to the same rows, reusing its
// table and condition text. update is written after the last check, so a refusal leaves it as it
// was.
bool BuildImageUpdate(const ODBCStatement& select, ODBCStatement* update, QString* reason)
{
    auto refuse = [&](const QString& why) {
        if (reason)
            *reason =
                QStringLiteral("The UPDATE_WITH_IMAGE statement must have the form SELECT column FROM table "
                               "WHERE condition: ") +
                why;
        return false;
    };
    const QString sql = select.sql.trimmed();
    const QList<SqlPart> parts = classifySql(sql);
    if (!sqlKeywordAt(sql, 0, QStringLiteral("SELECT")))
        return refuse(QStringLiteral("it does not begin with SELECT"));
    // The fixed numbers 6, 4 and 5 in this function are the lengths of SELECT, FROM and WHERE.
    const qsizetype from = sqlFindKeyword(sql, parts, QStringLiteral("FROM"), 6, sql.size());
    if (from < 0) return refuse(QStringLiteral("it has no FROM"));
    qsizetype where = sqlFindKeyword(sql, parts, QStringLiteral("WHERE"), from + 4, sql.size());
    const qsizetype tableEnd = where < 0 ? sql.size() : where;

    // The first column of the list, without its alias.
    qsizetype columnEnd = from;
    // The column ends at the first comma outside brackets, or at FROM. "IMG, NAME" gives IMG;
    // "COALESCE(A,B), C" gives the whole call, which the name pattern then rejects.
    int depth = 0;
    for (qsizetype i = 6; i < from; ++i) {
        if (parts[i] != SqlPart::Code) continue;
        const QChar c = sql.at(i);
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (c == u',' && depth == 0) {
            columnEnd = i;
            break;
        }
    }
    const QString columnText = sql.mid(6, columnEnd - 6).trimmed();
    const QRegularExpressionMatch column = sqlNamePattern().match(columnText);
    // "DISTINCT IMG" fits the name pattern as a column DISTINCT with the alias IMG, so the keyword
    // needs a test of its own.
    if (!column.hasMatch() || sqlKeywordAt(columnText, 0, QStringLiteral("DISTINCT")))
        return refuse(QStringLiteral("the first column is not a column name: ") + columnText);
    const QString table = sql.mid(from + 4, tableEnd - from - 4).trimmed();
    if (!sqlNamePattern().match(table).hasMatch())
        return refuse(QStringLiteral("the rows do not come from one table: ") + table);
    // Only the first column reaches the update. A marker further along in the column list would
    // vanish while its value stayed, and every later value would move to the wrong marker.
    if (sqlCountCode(sql, parts, u'?', 0, tableEnd, false) > 0)
        return refuse(QStringLiteral("a value stands in the column or table part"));
    // Without WHERE the update gets no condition either and covers the same rows as the select:
    // the whole table.
    const QString condition = where < 0 ? QString() : sql.mid(where + 5).trimmed();
    // A "?" written by hand in the condition has no value, so the counts differ and the order of
    // binding would be unknown.
    if (sqlCountCode(sql, parts, u'?', tableEnd, sql.size(), false) != select.values.size())
        return refuse(QStringLiteral("its values cannot be told apart"));

    // The table keeps its alias because the condition may use it, while the column loses its
    // prefix: "SELECT d.IMG FROM Docs d WHERE d.ID = ?" becomes "UPDATE Docs d SET IMG = ? WHERE
    // d.ID = ?". The image's marker comes first and has no entry in values, so the image must be
    // bound ahead of them.
    update->sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                  sqlLastNamePart(column.captured(1)) + QStringLiteral(" = ?");
    if (!condition.isEmpty()) update->sql += QStringLiteral(" WHERE ") + condition;
    update->values = select.values;
    return true;
}

// Rewrites a bound one-row insert as a count of the rows holding the same plain values. "INSERT
// INTO T (A, B) VALUES (?, 'x')" becomes "SELECT COUNT(*) FROM T WHERE A = ? AND B = 'x'". count
// is set only on success.
bool BuildInsertCount(const ODBCStatement& insert, ODBCStatement* count, QString* reason)
{
    auto refuse = [&](const QString& why) {
        if (reason) *reason = QStringLiteral("The insert cannot be counted: ") + why;
        return false;
    };
    const auto isPlainName = [](const QString& name) {
        const QRegularExpressionMatch m = sqlNamePattern().match(name);
        return m.hasMatch() && m.captured(1) == name; // no alias
    };
    const QString sql = insert.sql.trimmed();
    const QList<SqlPart> parts = classifySql(sql);
    if (!sqlKeywordAt(sql, 0, QStringLiteral("INSERT"))) return refuse(QStringLiteral("it is not an insert"));
    const qsizetype into = sqlSkipBlanks(sql, 6);
    if (!sqlKeywordAt(sql, into, QStringLiteral("INTO"))) return refuse(QStringLiteral("it has no INTO"));
    qsizetype columnsOpen = -1;
    for (qsizetype i = into + 4; i < sql.size() && columnsOpen < 0; ++i)
        if (parts[i] == SqlPart::Code && sql.at(i) == u'(') columnsOpen = i;
    if (columnsOpen < 0) return refuse(QStringLiteral("it names no columns"));
    const QString table = sql.mid(into + 4, columnsOpen - into - 4).trimmed();
    // An insert without a column list ends here: in "INSERT INTO Docs VALUES (?)" the first
    // bracket is that of the values, the table text becomes "Docs VALUES", and that reads as a
    // name with an alias.
    if (!isPlainName(table))
        return refuse(QStringLiteral("the table is not a name: ") + table);
    const qsizetype columnsClose = sqlBracketEnd(parts, sql, columnsOpen);
    if (columnsClose < 0) return refuse(QStringLiteral("its column list is not closed"));
    const qsizetype values = sqlSkipBlanks(sql, columnsClose + 1);
    if (!sqlKeywordAt(sql, values, QStringLiteral("VALUES"))) return refuse(QStringLiteral("it has no VALUES"));
    const qsizetype valuesOpen = sqlSkipBlanks(sql, values + 6);
    if (valuesOpen >= sql.size() || sql.at(valuesOpen) != u'(')
        return refuse(QStringLiteral("its values are not in brackets"));
    const qsizetype valuesClose = sqlBracketEnd(parts, sql, valuesOpen);
    // Nothing but blanks may follow the first row of values. A second row or a further clause
    // would make the count describe something other than the one row inserted.
    if (valuesClose < 0 || sqlSkipBlanks(sql, valuesClose + 1) != sql.size())
        return refuse(QStringLiteral("it has more than one row of values, or text after them"));
    // The loop below picks values by marker number, so the check also keeps that index within the
    // list.
    if (sqlCountCode(sql, parts, u'?', 0, sql.size(), false) != insert.values.size())
        return refuse(QStringLiteral("its values cannot be told apart"));

    const auto columns = sqlListItems(parts, sql, columnsOpen + 1, columnsClose);
    const auto items = sqlListItems(parts, sql, valuesOpen + 1, valuesClose);
    // Columns and values are paired by position, so the lists must be equally long before they are
    // walked together.
    if (columns.size() != items.size())
        return refuse(QStringLiteral("it has not as many values as columns"));
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+(?:\\.[0-9]+)?$"));
    ODBCStatement result;
    QStringList conditions;
    qsizetype marker = 0;
    for (qsizetype k = 0; k < columns.size(); ++k) {
        const QString column = sql.mid(columns[k].first, columns[k].second - columns[k].first).trimmed();
        if (!isPlainName(column))
            return refuse(QStringLiteral("a column is not a name: ") + column);
        const qsizetype start = sqlSkipBlanks(sql, items[k].first);
        const QString value = sql.mid(start, items[k].second - start).trimmed();
        const qsizetype markers = sqlCountCode(sql, parts, u'?', items[k].first, items[k].second, false);
        // The value is one quoted text only if its run covers it completely. In 'a' || 'b' the run
        // ends after 'a', so the expression is not plain.
        const bool quoted = !value.isEmpty() && sqlRunEnd(parts, start) == start + value.size() &&
                            parts[start] == SqlPart::Text;
        if (value == QStringLiteral("?")) {
            // An item that is neither a lone marker, a quoted text nor a plain number adds no
            // condition; leaving one out can only widen what is counted.
            conditions << column + QStringLiteral(" = ?");
            result.values << insert.values.at(marker);
        } else if (quoted || number.match(value).hasMatch()) {
            conditions << column + QStringLiteral(" = ") + value;
        }
        // Markers inside skipped expressions must be counted too. For (?, UPPER(?), ?) the second
        // item adds no condition but moves marker to 2, so the third column takes the third value.
        marker += markers;
    }
    // Without a condition nothing would tie the count to this row.
    if (conditions.isEmpty()) return refuse(QStringLiteral("none of its values is a plain value"));
    result.sql = QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE ") +
                 conditions.join(QStringLiteral(" AND "));
    *count = result;
    return true;
}

// Puts the row's values into the copy-to path and also gives the base, the leading folders that no
// value had a part in. folder and base may each be null and are set only on success.
bool BuildCopyToFolder(const QString& pattern, const QStringList& row, QString* folder, QString* base,
                       QString* reason)
{
    auto refuse = [&](const QString& why) {
        if (reason) *reason = why;
        return false;
    };
    QString result;
    QList<bool> fromValue; // per character of result: it came from a value
    qsizetype firstValue = -1;
    qsizetype at = 0;
    auto it = odbcColumnTokenPattern().globalMatch(pattern);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype column = odbcColumnOf(m.captured(1), row);
        // at does not move for a token outside the row's columns, so the next copied stretch of
        // the pattern carries it along as written.
        if (column < 0) continue;
        const QString value = row.at(column);
        // Either kind of slash is refused on every platform, so one value can fill or extend a
        // folder level but never add one.
        if (value.contains(u'/') || value.contains(u'\\'))
            return refuse(QStringLiteral("The value \"") + value + QStringLiteral("\" of column ") +
                          QString::number(column + 1) +
                          QStringLiteral(" cannot name a folder: it holds a separator"));
        const QString before = pattern.mid(at, m.capturedStart() - at);
        result += before;
        fromValue += QList<bool>(before.size(), false);
        if (firstValue < 0) firstValue = result.size();
        result += value;
        fromValue += QList<bool>(value.size(), true);
        at = m.capturedEnd();
        // A token with an empty value still counts as the place of a value.
        if (value.isEmpty()) {
            // An empty value leaves no character to mark, so a null character holds its place
            // until the levels are checked. In "/out/.<<IF1>>./x" an empty column 1 would
            // otherwise produce ".." without the level counting as made by a value.
            result += QChar(u'\0');
            fromValue += true;
        }
    }
    result += pattern.mid(at);
    fromValue += QList<bool>(pattern.size() - at, false);

    // Folder levels made of values may not be "." or "..".
    qsizetype levelStart = 0;
    // The position after the last character closes the last level. A "." or ".." written entirely
    // in the pattern passes, since valued is false for it.
    for (qsizetype i = 0; i <= result.size(); ++i) {
        if (i < result.size() && result.at(i) != u'/' && result.at(i) != u'\\') continue;
        QString level = result.mid(levelStart, i - levelStart);
        const bool valued =
            std::any_of(fromValue.begin() + levelStart, fromValue.begin() + i, [](bool v) { return v; });
        level.remove(QChar(u'\0'));
        if (valued && (level == QStringLiteral(".") || level == QStringLiteral("..")))
            return refuse(QStringLiteral("A value of the row makes the copy-to folder level \"") + level +
                          QStringLiteral("\""));
        levelStart = i + 1;
    }

    QString baseFolder = result;
    // The base is cut back to the last separator before the first value. With A in column 1,
    // "/out/in_<<IF1>>/x" gives the folder "/out/in_A/x" and the base "/out/". Without a value,
    // the base is the whole path.
    if (firstValue >= 0) {
        qsizetype cut = firstValue;
        while (cut > 0 && result.at(cut - 1) != u'/' && result.at(cut - 1) != u'\\')
            --cut;
        baseFolder = result.left(cut);
    }
    result.remove(QChar(u'\0'));
    baseFolder.remove(QChar(u'\0'));
    // The test is made on the base and not on the result, so a row value cannot supply the root: a
    // pattern that begins with a replaced token has an empty base and is refused.
    if (baseFolder.isEmpty() ||
        (!QDir::isAbsolutePath(baseFolder) && !Common_Functions::HasDriveName(baseFolder)))
        return refuse(QStringLiteral("The copy-to path \"") + pattern +
                      QStringLiteral("\" does not begin with a full folder path"));
    if (folder) *folder = result;
    if (base) *base = baseFolder;
    return true;
}

} // namespace ODBC_Code
