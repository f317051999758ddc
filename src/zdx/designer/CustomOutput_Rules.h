#pragma once
// The rules behind the index-format editor and the ZDX list, kept apart from the windows:
// the shown and stored forms of record formats, inserting field names at the caret with
// the field separator, the data-column headings, the separator-change check and the file
// extension.

#include "zdx/model/ZDX_Tokens.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace CustomOutput_Rules {

// The name lists the editor offers, built from the ZDX when it opens.
struct FieldLists
{
    QStringList fields;     // field names, by Index
    QStringList zoneImages; // "Zone Image - " + name, for each field used as a zone image
    QStringList groups;     // "Group - " + name, for each OMR group
    QStringList groupHits;  // "Group Hits Combined - " + name, for each OMR group
    // The eight special names, then the field names.
    QStringList allFields() const;
};

// Stored record format to the form the editor shows, and back; a data format keeps its
// line breaks as the four characters "\013" when stored.
QString StoredToShown(const QString& stored, const ZDX_Tokens::Names& names, bool dataFormat);
QString ShownToStored(const QString& shown, const ZDX_Tokens::Names& names, bool dataFormat);
// The same for a format the editor showed from storedBefore: what the operator did not
// edit keeps its stored tokens (ZDX_Tokens::ToStoredFormKeeping), so an unchanged format
// is stored as it was even where two fields share a name.
QString ShownToStored(const QString& shown, const QString& storedBefore, const ZDX_Tokens::Names& names,
                      bool dataFormat);

// What one list entry inserts: the lists behind the "(All ...)" entries, else the entry.
QStringList ExpandInsertItem(const QString& item, const FieldLists& lists);

struct Insertion
{
    QString text;
    int32_t caret = 0; // right after the inserted text
};
// Inserts the items, each as "<<" + item + ">>", joined by the separator, at the caret of
// text (replacing selectionLength characters from selectionStart), with the separator put
// in front when the text before does not end with it and after when the text after does
// not start with it.
Insertion InsertItems(const QString& text, int32_t selectionStart, int32_t selectionLength,
                      const QStringList& items, const QString& separator);

// The record of the default CSV and XML formats: every special name, then every field name,
// each between "<<" and ">>", joined by commas.
QString DefaultDataRecord(const QStringList& fieldNames);
// The data format with the token brackets removed, which leaves the names as headings.
QString DataColumnHeadings(const QString& dataFormat);

// True when a changed separator should be offered for replacement: the old separator is
// not empty, differs from the new one and occurs (as plain text) in one of the formats.
[[nodiscard]] bool SeparatorChangeFound(const QString& oldSeparator, const QString& newSeparator,
                                        const QStringList& formats);

// The extension as stored: with a leading full stop every full stop is removed.
QString StoredExtension(const QString& extension);

} // namespace CustomOutput_Rules
