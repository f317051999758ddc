// Attach to an existing record: find the record by its number or through the SDK's search,
// then add the document to it as a new revision of its electronic document or as a new
// rendition, with the OCR text by the job's rules.

#include "forms/dms/TRIM50_Form.h"
#include "forms/dms/TRIM50_Form_Detail.h"

#include "connectors/common/ImportedDocument.h"
#include "connectors/trim_context/TRIM_Code.h"
#include "forms/InputBox_Dialog.h"
#include "foundation/AppError.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "output/ProfileGlobals.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace TrimContext;
using namespace TRIM50_FormDetail;

namespace {

// The most rows the attach list takes from a search.
constexpr int32_t kMostAttachListed = 32736;

// The extension without a leading point, for comparing the stored document's with the output's.
QString bareExtension(QString extension)
{
    // More than one leading point is dropped, so ".pdf" and "..pdf" both become "pdf". Letter case
    // is kept, which is why the caller compares without regard to case.
    while (extension.startsWith(u'.'))
        extension.remove(0, 1);
    return extension;
}

} // namespace

// Fills the attach list in one of two ways: a typed record number is looked up directly and gives
// at most one row, while an empty number box opens the SDK's search dialog and lists its hits.
// Either way the first row ends up selected and the two attach buttons are set for it.
void TRIM50_Form::cmdSearch_Click()
{
    ScreenPointer::Scope busy;
    // The earlier choice is dropped before anything can fail: with no rows and both buttons
    // disabled, a search that finds nothing cannot leave a command acting on a record from the
    // previous list.
    uri = 0;
    TrimRecord_ListView->clear();
    cmdAttachVersion->setEnabled(false);
    cmdAttachRendition->setEnabled(false);
    try {
        Database& db = database();
        const QString number = Record_textbox->text().trimmed();
        if (!number.isEmpty()) {
            QString refusal;
            // A null record has two meanings, told apart by refusal: with text in it the record
            // could not be read and the reason is shown, without text there is no record of that
            // number.
            std::unique_ptr<Record> record = db.recordByNumber(number, &refusal);
            if (!record && !refusal.isEmpty())
                MsgBox(QStringLiteral("The TRIM record ") + number + QStringLiteral(" could not be read: ") + refusal,
                       MsgBoxStyle::Critical);
            else if (!record)
                MsgBox(QStringLiteral("No TRIM Record found that mathces the Record Number!"), MsgBoxStyle::Critical);
            else
                listRecord(record->uri(), record->number(), record->title());
        } else {
            std::unique_ptr<RecordSearch> search = db.newRecordSearch(kSearchRecords);
            // When the dialog is not accepted the list stays empty, and TRIMRecordResults still
            // holds the previous search because it is replaced only after an accepted dialog.
            if (search && search->showSearchDialog(this)) {
                TRIMRecordResults = std::move(search);
                const int32_t count = TRIMRecordResults->count();
                // With 40,000 hits, 32,736 rows are listed, the other 7,264 are left out and the
                // message below says so. Exactly 32,736 hits are all listed, without a message.
                const int32_t listed = std::min(count, kMostAttachListed);
                TrimRecord_ListView->setUpdatesEnabled(false);
                // A hit that gives no record is skipped, so the list can hold fewer rows than the
                // search counted.
                for (int32_t i = 0; i < listed; ++i)
                    if (std::unique_ptr<Record> TRIMRecordItem = TRIMRecordResults->item(i))
                        listRecord(TRIMRecordItem->uri(), TRIMRecordItem->number(), TRIMRecordItem->title());
                TrimRecord_ListView->setUpdatesEnabled(true);
                if (count > kMostAttachListed)
                    MsgBox(QStringLiteral("Only the first 32,736 results are being dizplayed, some results have "
                                          "been discarded!"),
                           MsgBoxStyle::Exclamation);
            }
        }
        if (TrimRecord_ListView->topLevelItemCount() > 0) {
            TrimRecord_ListView->setFocus();
            // A row has to be selected before the buttons are set, because
            // EnableButtonsForSelectedRecord returns at once without a selection and would leave
            // both disabled.
            if (TrimRecord_ListView->selectedItems().isEmpty())
                TrimRecord_ListView->setCurrentItem(TrimRecord_ListView->topLevelItem(0));
            EnableButtonsForSelectedRecord();
        }
    } catch (const std::exception& e) {
        Err::trap(e);
        Debug_Code::LogError(kModule, QStringLiteral("cmdSearch_Click"));
    }
}

// Enables exactly one of the two attach buttons. A new revision is offered when the output has the
// same extension as the stored document, a new rendition when it differs. Without a selected row
// the buttons keep their state.
void TRIM50_Form::EnableButtonsForSelectedRecord()
{
    if (TrimRecord_ListView->selectedItems().isEmpty()) return;
    const QString procedure = QStringLiteral("EnableButtonsForSelectedRecord");
    std::unique_ptr<Record> record;
    // Opening and comparing are trapped separately, so the buttons are still set when the record
    // cannot be opened. The second step therefore has to test record for null.
    TrapAndGoOn(kModule, procedure, [&] {
        uri = selectedUri();
        record = openRecord(uri);
    });
    // True stands unless an electronic document with another extension is found, so a record
    // without an electronic document gets New Revision. A stored ".PDF" against the output
    // "scan.pdf" also keeps it true, while a stored "docx" against that output turns it false and
    // enables New Rendition.
    bool revision = true;
    TrapAndGoOn(kModule, procedure, [&] {
        if (record && record->isElectronic())
            revision = bareExtension(record->extension())
                           .compare(QFileInfo(txtFilePath->text()).suffix(), Qt::CaseInsensitive) == 0;
    });
    cmdAttachVersion->setEnabled(revision);
    cmdAttachRendition->setEnabled(!revision);
}

// Opens the selected record afresh, so the checked-out test sees its state at the time of the
// command and not at the time of the search. A null result means the operator has already been
// told why, and the callers simply return.
std::unique_ptr<Record> TRIM50_Form::attachTarget()
{
    uri = selectedUri();
    std::unique_ptr<Record> record = openRecord(uri);
    if (!record->checkedOutTo().trimmed().isEmpty()) {
        MsgBox(QStringLiteral("This is currently checked out!"), MsgBoxStyle::Exclamation);
        return nullptr;
    }
    // The result names the chosen record from here on, also when attaching fails.
    Profiling().SavedRecordNumberText = QStringLiteral("(TRIM Record Number = ") + record->number() + u')';
    Profiling().SavedRecordNumber = record->number();
    Profiling().SavedRecordUri = QString::number(record->uri());
    return record;
}

// Decides by priority: no text available gives None, then the job's OCR file setting wins over a
// notes target, and a notes target counts only when it is not blank. With both set, the answer is
// Rendition, and the notes setting only decides whether that rendition may get notes of its own.
TRIM50_Form::OcrAction TRIM50_Form::attachOcrAction() const
{
    JobSettings_Class* job = RequireSettings().CurrentJob();
    if (!job || !Startup().OCRTextAvailable) return OcrAction::None;
    if (job->TRIMUseOCRFile()) return OcrAction::Rendition;
    return job->TRIMNotesAttribute().trimmed().isEmpty() ? OcrAction::None : OcrAction::Notes;
}

// Adds the OCR text file as a rendition, with text serving only as that rendition's notes. Nothing
// is saved here: the calling command saves the record once, after the document has been added too.
// A refusal by the SDK goes through fail and ends the whole command in the caller's catch.
void TRIM50_Form::addAttachOcrRendition(Record& record, const QString& document, const QString& text)
{
    JobSettings_Class& job = currentJob();
    const bool withNotes = !job.TRIMNotesAttribute().trimmed().isEmpty();
    const QString ocrFile = TRIM_Code::OcrTextFileOf(document);
    std::unique_ptr<Renditions> renditions = record.renditions();
    if (!renditions) fail(reasonOf(record));
    auto add = [&](bool notes) {
        std::unique_ptr<Rendition> rendition = renditions->add(ocrFile, kOcrRendition, kOcrRenditionDescription);
        if (!rendition) fail(reasonOf(record));
        if (notes && !rendition->setNotes(text + kCrLf + kCrLf)) fail(reasonOf(record));
    };
    if (renditions->count() == 0 || !record.isElectronic()) {
        add(withNotes);
        return;
    }
    int32_t existing = -1;
    for (int32_t i = 0; i < renditions->count(); ++i) {
        // The returned item is not used. The type is read from the collection itself on the next
        // line, so this call has to come directly before it for each index.
        renditions->item(i);
        if (renditions->reportedType() == 2) {
            existing = i;
            break;
        }
    }
    if (existing < 0) {
        add(false);
        return;
    }
    if (MsgBox(QStringLiteral("A rendition of this type already exists, overwrite it?"),
               MsgBoxStyle::YesNo + MsgBoxStyle::Question) == MsgBoxResult::Yes) {
        // The old rendition is removed before the new one is added, and a refused removal ends the
        // command, so the replacement is never added beside a rendition that could not be removed.
        std::unique_ptr<Rendition> old = renditions->item(existing);
        if (!old || !old->remove()) fail(reasonOf(record));
        add(withNotes);
    } else {
        // Declining skips only the OCR text: control returns to the calling command, which still
        // adds the document and saves the record.
        MsgBox(QStringLiteral("Skipping this rendition"), MsgBoxStyle::Information);
    }
}

// The OCR text of an attach: into the notes or field, as an OCR rendition, or nowhere.
void TRIM50_Form::carryAttachOcrText(Record& record, const QString& document, JobSettings_Class& job)
{
    switch (attachOcrAction()) {
    case OcrAction::Notes:
        placeOcrText(record, TRIM_Code::ReadOcrText(document, job.RemoveCRLF()));
        break;
    case OcrAction::Rendition:
        addAttachOcrRendition(record, document, TRIM_Code::ReadOcrText(document, job.RemoveCRLF()));
        break;
    case OcrAction::None:
        break;
    }
}

// To be called only after save() has succeeded, and before finish(), which ends ShowForm with the
// outcome set here.
void TRIM50_Form::attachSaved()
{
    // The attach keeps the OCR text file and OCRTextAtProfile (the new-record filing clears them).
    Profiling().DocumentOCRDone = false;
    Startup().OCRTextAvailable = false;
    m_outcome = Filed;
}

// Asks for the description first, then opens the record, adds the OCR text and the document, and
// saves once. finish() is reached only after a successful save; on each other path the window
// stays open and the operator can try again.
void TRIM50_Form::cmdAttachRendition_Click()
{
    ScreenPointer::Scope busy;
    if (TrimRecord_ListView->selectedItems().isEmpty()) {
        MsgBox(QStringLiteral("Please select a record to attach to!"), MsgBoxStyle::Exclamation);
        return;
    }
    const QString description = InputBox(this, QStringLiteral("Description:"),
                                         QStringLiteral("Enter The Rendition Description"),
                                         QStringLiteral("Rendition attached by Velmora"));
    // A blank description ends the command before the record is opened, so the saved-record result
    // is not changed either.
    if (description.trimmed().isEmpty()) return;
    // Declared outside the try so that the catch can still ask the record for its reason. It is
    // null there when opening the record itself failed.
    std::unique_ptr<Record> record;
    try {
        record = attachTarget();
        if (!record) return;
        JobSettings_Class& job = currentJob();
        const QString document = txtFilePath->text();
        carryAttachOcrText(*record, document, job);
        // The document itself always goes in: "filed" means the record holds it.
        std::unique_ptr<Renditions> renditions = record->renditions();
        if (!renditions || !renditions->add(document, kDocumentRendition, description)) fail(reasonOf(*record));
        if (!record->save()) fail(reasonOf(*record));
        attachSaved();
        finish();
    } catch (const std::exception& e) {
        Err::trap(e);
        Debug_Code::LogError(kModule, QStringLiteral("cmdAttachRendition_Click"));
        // The record's own reason is preferred. The trapped error's description is the fallback,
        // so Err::trap has to run before it is read.
        const QString reason = record ? reasonOf(*record) : QString();
        MsgBox(reason.isEmpty() ? Err::current().description : reason, MsgBoxStyle::Critical);
    }
}

// For an electronic record the stored document is fetched, overwritten with the output and handed
// back as the new revision. A record without a document gets the output file directly. The OCR
// text is carried only after the fetch has worked, so a failed fetch leaves the record's notes and
// renditions untouched.
void TRIM50_Form::cmdAttachVersion_Click()
{
    ScreenPointer::Scope busy;
    if (TrimRecord_ListView->selectedItems().isEmpty()) {
        MsgBox(QStringLiteral("Please select a record to attach to!"), MsgBoxStyle::Exclamation);
        return;
    }
    std::unique_ptr<Record> record;
    try {
        record = attachTarget();
        if (!record) return;
        JobSettings_Class& job = currentJob();
        const QString document = txtFilePath->text();
        // The stored document is fetched into a folder of this command's own, gone when it ends.
        std::unique_ptr<QTemporaryDir> folder;
        // Stays empty for a record without an electronic document, and the steps below use that to
        // tell the two cases apart.
        QString local;
        if (record->isElectronic()) {
            QString error;
            folder = ImportedDocument::NewFolder(QStringLiteral("TRIMRevision"), &error);
            if (!folder) fail(error);
            local = record->fetchDocument(folder->path(), true, QStringLiteral("False"), QString());
            if (local.isEmpty()) {
                MsgBox(reasonOf(*record), MsgBoxStyle::Exclamation);
                return;
            }
            // The copy below overwrites local, so a path outside the command's own folder has to
            // stop here, before a file elsewhere is replaced.
            if (!ImportedDocument::IsFileDirectlyIn(folder->path(), local))
                fail(QStringLiteral("The fetched document is not in its folder: ") + local);
        }
        carryAttachOcrText(*record, document, job);
        const std::unique_ptr<InputDocument> input = NewInputDocument();
        if (!local.isEmpty()) {
            // The new revision keeps the stored file's name, with the output's content.
            if (!Common_Functions::CopyFileOver(document, local))
                fail(QStringLiteral("The document cannot be copied over ") + local);
            // If "Report.pdf" was fetched and the output is "scan7.pdf", the revision is handed in
            // as "Report.pdf" with the content of "scan7.pdf". The folder object must outlive the
            // save, because its destructor deletes this file.
            if (!input->setAsFile(local)) fail(input->errorText());
        } else if (!input->setAsFile(document)) {
            fail(input->errorText());
        }
        // The first flag asks for a new revision; CatalogOneFile passes false there for a new
        // record. A refusal returns before save(), so the OCR text placed above is not saved by
        // this command.
        if (!record->setDocument(*input, true, false, QString())) {
            MsgBox(reasonOf(*record), MsgBoxStyle::Exclamation);
            return;
        }
        if (!record->save()) fail(reasonOf(*record));
        attachSaved();
        finish();
    } catch (const std::exception& e) {
        Err::trap(e);
        Debug_Code::LogError(kModule, QStringLiteral("cmdAttachVersion_Click"));
        const QString reason = record ? reasonOf(*record) : QString();
        MsgBox(reason.isEmpty() ? Err::current().description : reason, MsgBoxStyle::Critical);
    }
}
