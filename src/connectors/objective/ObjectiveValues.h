#pragma once
// The texts both Objective connectors read out of index values and settings, with no library
// call: folder ids as operators type them, KESTRA file numbers and their sub folders, the
// catalogue value conversions of each version, the workflow value of the workflow chooser,
// and values placed inside the double quotes of a search query. Index values come from
// outside, so every routine here takes any text and never raises.

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace ObjectiveValues {

// A folder id as typed ("fa12b") in the form the library knows ("fA12B"): the first
// character in lower case, each later one in upper case, a character after a blank dropped.
QString NormaliseFolderId(const QString& value);

// The file number a KESTRA file-number text carries ("AB-0042" -> "42", "AB-12/345" ->
// "12/345", "AB-1-07-123" -> "1-07/123"); nullopt when the text has no such number.
std::optional<QString> ConvertKestraFileNumber(const QString& text);

// A KESTRA FILE value "file number\sub folder\sub folder" split into the file number and the
// sub-folder text ("sub folder\sub folder", the last part may be empty); false when the value
// does not have that form (fewer than two "\" or an empty file number or first sub folder).
[[nodiscard]] bool SplitKestraValue(const QString& value, QString* fileNumber, QString* subFolders);

// The 7.0 catalogue date of a value for a field of that length: nullopt when the rule has no
// case for the value's separators and the length (the row adds nothing); an invalid QDate
// when the case applies but the value is not a date read day first (a four-digit year kept
// whatever the length). With the date mask of the field that wrote the value, the value is
// read by that mask instead (Common_Functions::ReadDateByMask), whatever the length.
std::optional<QDate> Objective70Date(const QString& value, const QString& length, const QString& mask = QString());

// The 6.3 catalogue date of a value: read day first ("dd/mm/yyyy", "dd/mm/yy", "ddmmyyyy",
// "ddmmyy", a four-digit year kept whatever the field's length), or by the date mask of the
// field that wrote the value when one is given; invalid when it is no date so read.
QDate Objective63Date(const QString& value, const QString& length, const QString& mask = QString());
// A date as the 6.3 library takes it: "dd/mm/yyyy".
QString Objective63DateText(const QDate& date);

// The 6.3 Boolean: "1" when the value's first letter is Y, T or 1 in any case, else "0".
QString Objective63Boolean(const QString& value);

// The workflow value of the workflow chooser: up to four pieces separated by "||" (workflow
// id, slip owner id, slip title prefix, slip comment), each trimmed; missing ones empty.
struct WorkflowValue
{
    QString workflowId;
    QString ownerId;
    QString titlePrefix;
    QString comment;
};
WorkflowValue SplitWorkflowValue(const QString& value);

// The name of a custom catalogue row: a field name alone, or a catalogue id, "||" and a
// field name (blanks around either piece trimmed).
struct CatalogueEntryName
{
    bool hasCatalogueId = false;
    QString catalogueId;
    QString fieldName;
};
CatalogueEntryName SplitCatalogueEntryName(const QString& name);

// A value in double quotes for a search query (ObjPBSearchObject2). Inside the quotes a
// backslash and a double quote stand for a double quote, two backslashes for one: every
// double quote and backslash of the value is escaped so, and the value can never end the
// quotes early and change the query.
QString QuotedQueryValue(const QString& value);

} // namespace ObjectiveValues
