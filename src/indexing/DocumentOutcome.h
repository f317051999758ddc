#pragma once
// The plain parts of ending a document's indexing: the output form of a field's value
// (prefix, value and suffix with the field's characters removed and its replacement), the
// PDF keyword and bookmark texts, the checks that stop a Submit (until the full field
// validation is in place, the mandatory-field check), what
// carries to the next document (page-number offsets, global variables, sequence numbers)
// and the capture of a zone image. The index panel (src/zdx/entry) runs them in order.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

class ZDX_Class;
class ZDX_Field_Class;
class ImageControl;

namespace DocumentOutcome {

// Remove_Output_Characters: the output form of field's value (the characters to remove
// taken out, the output replacement applied, the "99 99999999" format). The index-file
// writer uses the same rule.
QString RemoveOutputCharacters(ZDX_Field_Class& field, const QString& value);

// The output value of a field: prefix and suffix with their system tokens filled for now,
// around value, in their output form.
QString OutputValue(ZDX_Field_Class& field, const QString& value, const QDateTime& now);

// Appends a blank and each output value whose field is marked for it; blanks at either
// end are trimmed.
// The texts are added to, not replaced.
void AppendPdfTexts(ZDX_Class& zdx, const QStringList& outputValues, QString& keywords, QString& bookmark);

// The mandatory-field check of Submit: "" when the value passes, else its message. A
// field that may be skipped by its ignore rule passes.
QString MinimalFieldCheck(ZDX_Field_Class& field, const QString& value, bool ignoreRuleApplies);

// After the second pass: a page-number offset field that is retained continues from the
// saved page count, and fields with a global variable number hand their value on.
void CarryValues(ZDX_Class& zdx, const QStringList& values, int32_t savedPageCount, QStringList& globals);

// Sequence numbers after a document: documentDone (the document was output) also clears
// the first-document flag for hidden fields and counts the per-batch increment once.
// Returns whether FirstDocumentOfBatch is to be cleared.
[[nodiscard]] bool AdvanceSequences(ZDX_Class& zdx, bool documentDone);

// The cache file of field number n's zone image: "zone_" n "_image." type in lower case.
QString ZoneImageFile(const QString& cacheFolder, int32_t fieldNumber, const QString& type);

} // namespace DocumentOutcome
