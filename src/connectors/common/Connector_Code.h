#pragma once
// What every upload writer does the same way: it reads its twelve mapping rows from the
// current upload type, takes the value of each row from the current row (UploadGlobals.h),
// finds the row's document, checks the mandatory rows, and reports a failure. Each writer
// calls these routines rather than doing any of it itself.

#include <QDate>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class Upload_Class;

namespace Connector_Code {

// One of the twelve mapping rows of a destination: the target field's name, type, length
// and mandatory flag under the destination's prefix, and the 1-based input column that
// feeds it (0: none).
struct UploadMappingRow
{
    QString FieldName;
    QString FieldType;
    QString FieldLength;
    bool FieldMandatory = false;
    int32_t InputFieldNumber = 0;

    // A row is used when it names a field and an input column.
    [[nodiscard]] bool IsUsed() const { return !FieldName.isEmpty() && InputFieldNumber >= 1; }
};

// The mapping rows 0 to 11 of the destination whose properties carry prefix ("Domino",
// "TRIM", "DocuShare", "PowerDOCS", "Objective63", "Objective70", "WorkSite8X", "Meridio",
// "VelmArchive"), read afresh from the current upload type. Twelve empty rows when there is
// no current upload type.
QList<UploadMappingRow> UploadMappingRows(const QString& prefix);

// The input column (1-based, 0: none) of mapping row i: the run's
// (UploadGlobals::InputFieldNumbers) while one is in hand, else the upload type's.
int32_t InputFieldNumberOf(Upload_Class& upload, int i);

// The value of a mapping row: the text of its input column in the current row ("" when the
// row has no input column or the column lies beyond the row).
QString MappingValue(const UploadMappingRow& row);
// The date mask of the field that wrote a mapping row's column of the index file in hand
// (Common_Functions::IndexFileDateMask); empty when no writer is known.
QString MappingDateMask(const UploadMappingRow& row);
// A mapping row's value read as a date by MappingDateMask (Common_Functions::ReadDateByMask):
// in its writer's order, day first when no writer is known. Invalid when it is no date so read.
QDate MappingDate(const UploadMappingRow& row, const QString& value);

// The document of the current row, named by mapping row 0 and resolved against the index
// file's folder (UploadDocumentPath). Fails the row (FailUpload) when row 0 has no input
// column, when the document lies outside the folders a document may be taken from, or when
// no file is there ("Missing upload file " and the path). path is the file the writer sends:
// the document as it is seen (a TIFF's copy with its black-outs burnt in, under the
// document's name, kept in UploadState().LeavingDocument for the row), else the document
// itself; the row fails with the reason when that copy cannot be made. document, when
// given, is the document itself.
[[nodiscard]] bool UploadDocumentFile(const QList<UploadMappingRow>& rows, QString* path,
                                      QString* document = nullptr);

// The mandatory check: fails the row (FailUpload) with "Blank Mandatory field detected - "
// and the field name of the first used mandatory row whose value is blank.
[[nodiscard]] bool CheckMandatoryFields(const QList<UploadMappingRow>& rows);

// The failure of a mandatory row whose value is blank: "Blank Mandatory field detected - "
// and the row's field name, through FailUpload. Returns false.
[[nodiscard]] bool FailBlankMandatory(const UploadMappingRow& row);

// A value as a Boolean the way a Boolean conversion of text reads it: "True" or "False" in
// any case (blanks around allowed), or a number (true unless 0). False when the text reads as
// neither; *value is then unchanged.
[[nodiscard]] bool ReadBooleanValue(const QString& text, bool* value);

// The failure of a writer: the reason goes into UploadErrorText and, while the Upload Admin
// window is hidden (profiling drives the run), into a message box with the critical icon.
// Returns false, for "return FailUpload(...)".
[[nodiscard]] bool FailUpload(const QString& reason);

// A failed row left something in the store because taking it out again was refused too:
// what (as the operator reads it: "the DM document 12"), the store's name of it ("12", kept
// in UploadState().LeftInStore for the row's _error line) and the store's reason for refusing
// the clean-up. The run's log line for the row says it after the row's own reason.
void NoteLeftInStore(const QString& what, const QString& name, const QString& cleanupReason);
// What NoteLeftInStore noted for the row in hand, as the log line tells it; empty when
// nothing was left.
QString LeftInStoreText();

// Takes up what an earlier run left in the store for the row in hand (the _error row it was
// sent again from says so; UploadState().TakeUp), when it was left in this destination: each
// name is taken out through remove(name, &reason), true when it is out or no longer there.
// Taken out, the row is filed afresh and the store holds it once. False when one of them
// could not be taken out: the row fails, and the names still there stay noted as left (what:
// "the DM document %1"). Names takenUpLater answers true for are passed over: the writer
// takes them up on its way (IsLeftover), as Objective does the folders of its path.
[[nodiscard]] bool TakeUpLeftovers(const QString& what,
                                   const std::function<bool(const QString& name, QString* reason)>& remove,
                                   const std::function<bool(const QString& name)>& takenUpLater = {});

// Whether name is one of the store's names of what an earlier run of the row in hand left in
// this destination (UploadState().TakeUp): for a writer that takes up what it finds again
// (a folder the row walks into) rather than taking it out first.
[[nodiscard]] bool IsLeftover(const QString& name);

// The start of a writer's row: the saved-record result an earlier row left is emptied (a
// failed row names no record), and the current upload type is returned; null when there is
// none (the row has failed: "No upload type is chosen").
Upload_Class* BeginRow();

} // namespace Connector_Code
