/*
 * Holds the steps destination writers share for an upload row: reading the mapping, finding the
 * document, checking values, reporting failure and dealing with what an earlier run left in the
 * store. UploadMappingRows turns the current upload type's settings into rows, from which the
 * Mapping functions read value, date mask and date. The steps meet in UploadState(), where
 * FailUpload leaves the error text, NoteLeftInStore the leftovers and UploadDocumentFile the
 * document being sent. A step that fails through FailUpload returns false with the reason already
 * recorded.
 */
#include "connectors/common/Connector_Code.h"
#include "capture/Image_Code_OutgoingFile.h"

#include "connectors/common/UploadDocument.h"
#include "connectors/common/UploadGlobals.h"
#include "foundation/Common_Functions_Dates.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "output/ProfileGlobals.h"
#include "settings/RootSettings.h"
#include "settings/Upload_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace Connector_Code {

namespace {
// The key of an indexed property of Upload_Class by its name, -1 when there is none.
int uploadKeyOf(const QString& property)
{
    const auto entries = Upload_Class::keyEntries();
    for (size_t i = 0; i < entries.size(); ++i)
        if (property == QLatin1String(entries[i].property)) return int(i);
    return -1;
}
} // namespace

QList<UploadMappingRow> UploadMappingRows(const QString& prefix)
{
    // The list has MappingRows default rows even when there are no settings or no upload type, so
    // its length does not depend on them.
    QList<UploadMappingRow> rows(Upload_Class::MappingRows);
    VelmoraSettings_Class* settings = SettingsIfLoaded();
    Upload_Class* upload = settings ? settings->CurrentUpload() : nullptr;
    if (!upload) return rows;
    // A prefix need not have all four properties: a missing one gives -1, and its column keeps the
    // default in each row.
    const int name = uploadKeyOf(prefix + QStringLiteral("FieldName"));
    const int type = uploadKeyOf(prefix + QStringLiteral("FieldType"));
    const int length = uploadKeyOf(prefix + QStringLiteral("FieldLength"));
    const int mandatory = uploadKeyOf(prefix + QStringLiteral("FieldMandatory"));
    for (int i = 0; i < Upload_Class::MappingRows; ++i) {
        UploadMappingRow& row = rows[i];
        if (name >= 0) row.FieldName = upload->value(name, i).toString();
        if (type >= 0) row.FieldType = upload->value(type, i).toString();
        if (length >= 0) row.FieldLength = upload->value(length, i).toString();
        if (mandatory >= 0) row.FieldMandatory = upload->value(mandatory, i).toBool();
        row.InputFieldNumber = InputFieldNumberOf(*upload, i);
    }
    return rows;
}

int32_t InputFieldNumberOf(Upload_Class& upload, int i)
{
    // Numbers in the shared state come before the saved setting; a row past the end of that list
    // falls back to the upload type.
    const QList<int32_t>& chosen = UploadState().InputFieldNumbers;
    return i >= 0 && i < chosen.size() ? chosen[i] : upload.InputFieldNumber(i);
}

QString MappingValue(const UploadMappingRow& row)
{
    // Input field numbers count from 1 and UploadField from 0, so number 1 reads field 0; below 1
    // no column is chosen and the value is empty.
    return row.InputFieldNumber >= 1 ? UploadField(row.InputFieldNumber - 1) : QString();
}

QString MappingDateMask(const UploadMappingRow& row)
{
    return Common_Functions::IndexFileDateMask(UploadState().UploadInputFile, row.InputFieldNumber);
}

QDate MappingDate(const UploadMappingRow& row, const QString& value)
{
    return Common_Functions::ReadDateByMask(value, MappingDateMask(row));
}

bool UploadDocumentFile(const QList<UploadMappingRow>& rows, QString* path, QString* documentPath)
{
    // The first mapping row stands for the document, so without a column there is nothing to send.
    if (rows.isEmpty() || rows.front().InputFieldNumber < 1)
        return FailUpload(QStringLiteral("No input column is chosen for the document (File_Path)"));
    const QString& indexFile = UploadState().UploadInputFile;
    const QString value = MappingValue(rows.front());
    if (value.isEmpty())
        return FailUpload(QStringLiteral("Missing upload file ") + QFileInfo(indexFile).absolutePath() +
                          u'/');
    QString document;
    QString reason;
    if (!UploadDocumentPath(value, indexFile, &document, &reason)) return FailUpload(reason);
    if (!QFileInfo(document).isFile()) return FailUpload(QStringLiteral("Missing upload file ") + document);
    // The document leaves as it is seen: never its covered words under a black-out.
    auto leaving = std::make_shared<Image_Code::OutgoingFile>(document);
    QString why;
    if (!leaving->make(&why))
        return FailUpload(QStringLiteral("The upload file ") + document +
                          QStringLiteral(" cannot leave with its black-outs burnt in: ") + why);
    // The shared state holds the OutgoingFile beyond this function; the local pointer alone would
    // let it be destroyed on return, while the caller still needs the file at path.
    UploadState().LeavingDocument = leaving;
    if (path) *path = leaving->path();
    if (documentPath) *documentPath = document;
    return true;
}

bool CheckMandatoryFields(const QList<UploadMappingRow>& rows)
{
    // Stops at the first blank field, so one name is reported at a time. A value of spaces only is
    // blank, and unused rows are passed over.
    for (const UploadMappingRow& row : rows)
        if (row.IsUsed() && row.FieldMandatory && MappingValue(row).trimmed().isEmpty())
            return FailBlankMandatory(row);
    return true;
}

bool FailBlankMandatory(const UploadMappingRow& row)
{
    return FailUpload(QStringLiteral("Blank Mandatory field detected - ") + row.FieldName);
}

bool ReadBooleanValue(const QString& text, bool* value)
{
    const QString trimmed = text.trimmed();
    bool result = false;
    if (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        result = true;
    } else if (trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0) {
        // "2.5" reads as true and "0" as false; "yes" or an empty text is refused and leaves value
        // as it was.
        bool number = false;
        const double n = trimmed.toDouble(&number);
        if (!number) return false;
        result = n != 0;
    }
    if (value) *value = result;
    return true;
}

// The result is false in every case, so a caller can record the reason and fail in one statement;
// a later call replaces the earlier text.
bool FailUpload(const QString& reason)
{
    UploadGlobals& upload = UploadState();
    upload.UploadErrorText = reason;
    // Shown when the run is hidden (profiling drives it): the title names where the row
    // was going, so the operator knows which destination failed.
    if (!upload.DialogVisible)
        MsgBox(reason, MsgBoxStyle::Critical,
               upload.Destination.isEmpty() ? QString()
                                            : QCoreApplication::applicationName() +
                                                  QStringLiteral(" - Upload to ") + upload.Destination);
    return false;
}

void NoteLeftInStore(const QString& what, const QString& name, const QString& cleanupReason)
{
    UploadGlobals& upload = UploadState();
    // A name is listed once, while the text below gains an entry at each call; an empty name adds
    // text only.
    if (!name.isEmpty() && !upload.LeftInStore.contains(name)) upload.LeftInStore << name;
    QString why = cleanupReason.trimmed();
    if (why.isEmpty()) why = QStringLiteral("the store gave no reason");
    const QString text = QStringLiteral("Left in the store: ") + what + QStringLiteral(" (it could not be taken out: ") +
                         why + QStringLiteral(")");
    upload.LeftInStoreText = upload.LeftInStoreText.isEmpty() ? text : upload.LeftInStoreText + QStringLiteral("; ") + text;
    Debug_Code::LogMessage(text, Debug_Code::SevereWarning);
}

QString LeftInStoreText()
{
    return UploadState().LeftInStoreText;
}

bool TakeUpLeftovers(const QString& what, const std::function<bool(const QString& name, QString* reason)>& remove,
                     const std::function<bool(const QString& name)>& takenUpLater)
{
    UploadGlobals& upload = UploadState();
    if (upload.TakeUp.isEmpty()) return true;
    // Names noted for another destination mean nothing in this one, so none is removed and the row
    // goes on as a new one.
    if (upload.TakeUpDestination.compare(upload.Destination, Qt::CaseInsensitive) != 0) {
        Debug_Code::LogMessage(QStringLiteral("The row notes what it left in ") + upload.TakeUpDestination +
                                   QStringLiteral(", not in ") + upload.Destination +
                                   QStringLiteral("; it is filed afresh"),
                               Debug_Code::Warning);
        return true;
    }
    QStringList still;
    QString firstReason;
    for (const QString& name : upload.TakeUp) {
        // takenUpLater may be an empty function; names it claims are neither removed nor counted
        // as failures here.
        if (takenUpLater && takenUpLater(name)) continue;
        QString reason;
        // A refusal does not stop the loop: if the second of three names is refused, the first and
        // third are still taken out, the second is noted again, and the row fails with the first
        // reason.
        if (remove(name, &reason)) {
            Debug_Code::LogMessage(QStringLiteral("Took out ") + what.arg(name) +
                                       QStringLiteral(", left by an earlier run of the row"),
                                   Debug_Code::Warning);
            continue;
        }
        still << name;
        if (firstReason.isEmpty()) firstReason = reason.trimmed().isEmpty() ? QStringLiteral("the store gave no reason") : reason;
        NoteLeftInStore(what.arg(name), name, reason);
    }
    if (still.isEmpty()) return true;
    return FailUpload(QStringLiteral("What an earlier run of the row left in the store could not be taken up: ") +
                      firstReason);
}

bool IsLeftover(const QString& name)
{
    const UploadGlobals& upload = UploadState();
    // The destination is compared without regard to letter case, the name exactly.
    return upload.TakeUpDestination.compare(upload.Destination, Qt::CaseInsensitive) == 0 &&
           upload.TakeUp.contains(name);
}

Upload_Class* BeginRow()
{
    ProfilingGlobals& result = Profiling();
    // Cleared before anything can fail, so a failed row does not show the saved record of the one
    // before it.
    result.SavedRecordNumber.clear();
    result.SavedRecordNumberText.clear();
    result.SavedRecordUri.clear();
    VelmoraSettings_Class* root = SettingsIfLoaded();
    Upload_Class* type = root ? root->CurrentUpload() : nullptr;
    // Null is the caller's sign to give up the row; FailUpload has by then recorded the reason, so
    // its result is not needed.
    if (!type)
        DropResult(FailUpload(QStringLiteral("No upload type is chosen")), "the row fails through the null type returned");
    return type;
}

} // namespace Connector_Code
