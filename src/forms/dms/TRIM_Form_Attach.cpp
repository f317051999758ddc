// The "Attach to an existing record" frame of TRIM_Form: the record opened from TRIM earlier,
// the record search, and the attach of the document (with its notes and OCR rendition) to
// the record chosen.

#include "connectors/trim43/Trim43Notes.h"
#include "connectors/trim_context/TRIM_Code.h"
#include "forms/dms/TRIM_Form.h"

#include "connectors/common/ImportedDocument.h"
#include "forms/dms/Trim43Fetch.h"
#include "forms/dms/Trim43RecordList.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "output/ProfileGlobals.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

void TRIM_Form::listOpenedRecord()
{
    JobSettings_Class* job = RequireSettings().CurrentJob();
    const QString opened = job ? job->TRIM43OpenFromEDRMSuri() : QString();
    if (opened.isEmpty()) return;
    const QStringList parts = opened.split(QStringLiteral("|||"));
    if (parts.size() < 3 || parts[0].isEmpty() || parts[1].isEmpty() || parts[2].isEmpty()) return;
    Trim43RecordList::AddRow(*TrimRecord_ListView, QStringLiteral("uri") + parts[0], parts[1], parts[2]);
}

void TRIM_Form::cmdSearch_Click()
{
    if (!TRIMapp) return;
    ScreenPointer::Scope busy;
    uri = 0;
    TrimRecord_ListView->clear();
    srch = TRIMapp->NewSearch();
    rec = TRIMapp->RecordByUri(0);
    Results = TRIMapp->NewSearchResults();
    ok = Trim43RecordList::EditAndStart(*srch, this);
    cmdAttach->setEnabled(false);
    if (ok) {
        // The profile dialog attaches only to records that have no document yet.
        ok = Trim43RecordList::ListResults(
            *srch, *Results, *rec, *TrimRecord_ListView, false,
            QStringLiteral(
                "Only the first 32,736 results are being dizplayed, some results have been discarded!"),
            &uri);
        if (Results->Count() > 0) cmdAttach->setEnabled(true);
    }
    if (!ok) cmdAttach->setEnabled(false);
}

void TRIM_Form::cmdAttach_Click()
{
    if (!TRIMapp) return;
    ScreenPointer::Scope busy;
    const QString path = txtFilePath->text();
    if (!TrimRecord_ListView->currentItem() || TrimRecord_ListView->selectedItems().isEmpty()) {
        MsgBox(QStringLiteral("Please select a record to attach to!"), MsgBoxStyle::Exclamation);
        return;
    }
    uri = Trim43RecordList::SelectedUri(*TrimRecord_ListView);
    if (!rec) rec = TRIMapp->RecordByUri(0);
    // The record object still holds the last record looked up: a record that is not found
    // must not be mistaken for it.
    if (!rec->Lookup(uri)) {
        MsgBox(rec->ErrorMessage(), MsgBoxStyle::Critical);
        return;
    }
    if (rec->CheckedOut()) {
        MsgBox(QStringLiteral("This is currently checked out!"), MsgBoxStyle::Critical);
        return;
    }
    attachTo(path);
}

void TRIM_Form::attachTo(const QString& path)
{
    JobSettings_Class* job = RequireSettings().CurrentJob();
    if (!job) return;
    ProfilingGlobals& profiling = Profiling();
    profiling.SavedRecordNumberText = QStringLiteral("(TRIM Record Number = ") + rec->number() + u')';
    profiling.SavedRecordNumber = rec->number();
    profiling.SavedRecordUri = QString::number(rec->uri());

    const Trim43Notes::OcrSwitches switches = Trim43Notes::JobSwitches(*job);
    const QString ocrText = TRIM_Code::ReadOcrText(path, job->RemoveCRLF());
    const bool electronic = rec->IsElectronic();
    // The attach adds to what the attribute holds: an attribute that cannot be read is never
    // taken for an empty one (its text would be written over), and nothing is attached.
    QString current;
    if (Trim43Notes::AttachAddsToAttribute(switches) &&
        !rec->GETATTRIBUTE(switches.notesAttribute.trimmed(), &current)) {
        const QString reason = QStringLiteral("The ") + switches.notesAttribute.trimmed() +
                               QStringLiteral(" of TRIM record ") + rec->numberShown() +
                               QStringLiteral(" could not be read, so the document was not attached: ") +
                               rec->ErrorMessage();
        Debug_Code::LogMessage(reason, Debug_Code::Warning);
        MsgBox(reason, MsgBoxStyle::Critical);
        return;
    }
    const Trim43Notes::NotesText notes = Trim43Notes::AttachNotes(switches, electronic, ocrText, current);

    if (electronic) {
        // The record's document is fetched into a private folder, replaced by this document
        // and handed back as a new revision; the folder goes afterwards.
        QString error;
        const std::unique_ptr<QTemporaryDir> folder =
            ImportedDocument::NewFolder(QStringLiteral("TRIMAttach"), &error);
        const QString fetched = folder ? Trim43Fetch::FetchInto(*rec, folder->path(), true, &error) : QString();
        if (fetched.isEmpty()) {
            MsgBox(error, MsgBoxStyle::Critical);
            return;
        }
        if (!Trim43Notes::Write(*rec, notes)) {
            MsgBox(QStringLiteral("The notes could not be written to the record: ") + rec->ErrorMessage(),
                   MsgBoxStyle::Critical);
            return;
        }
        if (!Common_Functions::CopyFileOver(path, fetched)) {
            MsgBox(QStringLiteral("The document could not be copied over the record's document: ") + path,
                   MsgBoxStyle::Critical);
            return;
        }
        if (!rec->SetDocument(fetched, true, false, notes.documentNotes)) {
            MsgBox(rec->ErrorMessage(), MsgBoxStyle::Critical);
            return;
        }
    } else {
        if (!Trim43Notes::Write(*rec, notes)) {
            MsgBox(QStringLiteral("The notes could not be written to the record: ") + rec->ErrorMessage(),
                   MsgBoxStyle::Critical);
            return;
        }
        if (!rec->SetDocument(path, false, false, notes.documentNotes)) {
            MsgBox(rec->ErrorMessage(), MsgBoxStyle::Critical);
            return;
        }
    }
    if (Startup().OCRTextAvailable && job->TRIMUseOCRFile()) {
        if (m_selectedRecordTypeUri == 0) btnSelectRecordType_Click();
        std::unique_ptr<Trim43::RecordType> type = TRIMapp->RecordTypeByUri(m_selectedRecordTypeUri);
        QString error;
        if (!attachRendition(*type, *rec, 0, path, &error)) {
            // The document is in the record: the attach stands without its rendition.
            Debug_Code::LogMessage(QStringLiteral("The OCR rendition of TRIM record ") + rec->number() +
                                       QStringLiteral(" was not attached: ") + error,
                                   Debug_Code::Warning);
            MsgBox(QStringLiteral("The document was attached to TRIM record ") + rec->numberShown() +
                       QStringLiteral(", but the OCR rendition was not attached: ") + error,
                   MsgBoxStyle::Exclamation);
        }
    }
    // The new revision is the record's only once saved: a refused save is no attach.
    if (electronic && !rec->Save()) {
        MsgBox(QStringLiteral("The new revision of TRIM record ") + rec->numberShown() +
                   QStringLiteral(" could not be saved: ") + rec->ErrorMessage(),
               MsgBoxStyle::Critical);
        return;
    }
    profiling.DocumentOCRDone = false;
    Startup().OCRTextAvailable = false;
    m_outcome = 1;
    finish(m_outcome);
}
