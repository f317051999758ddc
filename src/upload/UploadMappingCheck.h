#pragma once
// The check of an index file's first row against an upload type's mapping, as the Upload
// Admin window's preview makes it before a run: the document row must hold a path, the
// values must fit the mapped fields' lengths, and rows 2 to 11 must be mapped completely.
// A value that does not convert to its field's type is reported but does not fail the
// check (the destination may still take it).

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace Upload_Code {

// One mapping row as the window shows it: the input field chosen in its selector (1 for
// column 1; 0 when the row is not mapped) and the row's field name, type and length.
struct MappingCheckRow
{
    int32_t inputField = 0;
    QString name;
    QString type;
    QString length;
    // The date mask of the field that wrote the input column (Common_Functions::
    // IndexFileDateMask); empty when no writer is known: a date is then read day first.
    QString dateMask;
};

// Checks the preview row (column 1 first) against the rows 0 to 11 of one destination,
// named in messages by its family word. docuShareFolderRow: row 1 must be mapped (the
// DocuShare folder or file). Every message the operator gets (each with the error icon) is
// appended to *messages in order. True when the row passes.
[[nodiscard]] bool CheckPreviewRow(const QStringList& values, const QList<MappingCheckRow>& rows,
                                   const QString& familyWord, bool docuShareFolderRow, QStringList* messages);

// Whether value converts to a field of that type ("Boolean", "Currency", "Date": read by
// dateMask (Common_Functions::ReadDateByMask, day first when empty), "Float", "Integer",
// "Menu": the number before the first "."); any other type takes every value.
[[nodiscard]] bool ValueConvertsToType(const QString& value, const QString& type,
                                       const QString& dateMask = QString());

} // namespace Upload_Code
