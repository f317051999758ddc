#pragma once
// The statement language of the ODBC destination, turned into statements that carry every
// value as a bound parameter.
//
// The statement text holds up to two SQL statements parted by ";" and these tokens, matched
// without regard to case: "<<IF" n ">>" (the text of column n of the row, n counted from 1
// up to the row's column count), "<<DOCID>>" and "<<DOCURI>>" (the record the writer of the
// first pass made; only when it has a number). A token beyond those stays as written. "\013"
// and line ends read as blanks. "UPDATE_WITH_IMAGE " in the second statement makes it the
// select that finds the one row whose first field takes the document file.
//
// The text is parted into statements first, at the ";" that stand outside quotes and
// comments; then each token becomes a "?" marker with its value bound to it, so no value can
// change what a statement does. A token inside a quoted text ('...') makes the whole quoted
// text one value (the text with its tokens replaced); one inside a quoted name ("..." or
// [...]) cannot be bound and is refused.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace ODBC_Code {

// One statement ready to run: its text with a "?" where each value goes, and the values in
// the order of the markers.
struct ODBCStatement
{
    QString sql;
    QVariantList values;
};

// The statements of one row: the first, and the second when the text has one that is not
// blank; imageSelect when the second is the UPDATE_WITH_IMAGE select (marker and enclosing
// brackets removed).
struct ODBCStatements
{
    ODBCStatement first;
    bool hasSecond = false;
    ODBCStatement second;
    bool imageSelect = false;
};

// What the tokens stand for: the current row (column 1 first) and the saved record.
struct ODBCTokenValues
{
    QStringList row;
    QString docId;  // SavedRecordNumber: "<<DOCID>>" and "<<DOCURI>>" stay as written when empty
    QString docUri; // SavedRecordUri
};

// The statements of the statement text for one row. False, with the reason, when the text
// cannot be made safe: a quote left open, or a token inside a quoted name.
[[nodiscard]] bool BuildODBCStatements(const QString& statementText, const ODBCTokenValues& values,
                                       ODBCStatements* statements, QString* reason);

// The update that stores the image in the first field of the row an image select finds:
// "SELECT column ... FROM table [WHERE condition]" becomes "UPDATE table SET column = ?
// [WHERE condition]", whose first marker takes the image and the others the select's values.
// False, with the reason, for a select of another form (a join, a value in the column or
// table part, no column name first).
[[nodiscard]] bool BuildImageUpdate(const ODBCStatement& select, ODBCStatement* update, QString* reason);

// The count that tells whether a plain insert arrived: "INSERT INTO table (columns) VALUES
// (values)" gives "SELECT COUNT(*) FROM table WHERE column = value AND ...", over the columns
// whose value is one marker or one literal (a quoted text or a number); a value of another
// form (a function, an expression) is left out. False, with the reason, for an insert of
// another form (no column list, more than one row of values, a select) or one whose values
// are all of another form.
[[nodiscard]] bool BuildInsertCount(const ODBCStatement& insert, ODBCStatement* count, QString* reason);

// The folder a row's document is copied into: the copy-to path with each "<<IF" n ">>" (n
// from 1 to the row's column count) replaced by the text of column n. *base is the part of
// the path before the first replaced token (the whole folder when none is), which the folder
// and every file copied into it must stay inside. False, with the reason, when a value holds
// a folder separator or makes a folder level "." or "..", or when the path does not begin
// with a full folder of its own.
[[nodiscard]] bool BuildCopyToFolder(const QString& pattern, const QStringList& row, QString* folder,
                                     QString* base, QString* reason);

} // namespace ODBC_Code
