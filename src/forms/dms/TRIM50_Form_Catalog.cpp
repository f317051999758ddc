// Profile New Record: a new record of the job's record type, titled, put into the job's
// container, with the job's use value, the OCR text and the document, finalised when asked,
// verified and saved.

#include "forms/dms/TRIM50_Form.h"
#include "forms/dms/TRIM50_Form_Detail.h"

#include "connectors/trim_context/TRIM_Code.h"
#include "foundation/AppError.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "output/ProfileGlobals.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QTreeWidget>

using namespace TrimContext;
using namespace TRIM50_FormDetail;

namespace {

// Used for the progress steps of a filing; failures go through LogError instead.
void logTrimInfo(const QString& text)
{
    Debug_Code::LogMessage(text, Debug_Code::Info);
}

} // namespace

// Builds the record in memory step by step and writes it with a single save near the end. A
// refused step before that goes through fail to the catch, so the record is not saved and the OCR
// file and flags stay as they were. The outcome is left in m_outcome, and progress is shown in the
// document's row of the status list.
void TRIM50_Form::CatalogOneFile(const QString& fullFileName, const QString& currentFile)
{
    // The row belongs to lstLog from its construction, so it is not deleted here. Column 0 holds
    // the name and column 1 the state, which is replaced later on.
    auto* item = new QTreeWidgetItem(lstLog, {currentFile, QStringLiteral("Processing...")});
    try {
        JobSettings_Class* current = RequireSettings().CurrentJob();
        if (!current) fail(QStringLiteral("There is no current job"));
        JobSettings_Class& job = *current;
        Database* db = TRIM_Code::TRIMDatabase();
        if (!db) fail(QStringLiteral("There is no TRIM database connection"));

        // The record type: the only one there is, the job's, or the operator's choice.
        const QList<RecordType> types = db->recordTypes(3);
        std::optional<RecordType> type;
        const QString wanted = job.TRIMDefaultRecordType();
        // A single available type is taken even when the job names a different one; the job's
        // setting matters only when there is a choice.
        if (types.size() == 1) {
            type = types.front();
        } else if (!wanted.trimmed().isEmpty()) {
            // Names are compared without regard to case, so "invoice" finds "Invoice", and the
            // first match wins. Without a match type stays empty and the message below names the
            // setting.
            for (const RecordType& t : types)
                if (t.name.compare(wanted, Qt::CaseInsensitive) == 0) {
                    type = t;
                    break;
                }
        } else {
            QList<QStringList> rows;
            for (const RecordType& t : types)
                rows << QStringList{t.name};
            // The rows are built in the order of types, so the chosen row number is also the index
            // into types. The range test keeps an answer that is no row from being used as an
            // index.
            const int32_t chosen = PickOne(this, QStringLiteral("Record Types"), {QStringLiteral("Name")}, rows);
            if (chosen >= 0 && chosen < types.size()) type = types[chosen];
        }
        if (!type) {
            MsgBox(QStringLiteral("An invalid TRIM Default Record Type ") + wanted + QStringLiteral(" was specified!"),
                   MsgBoxStyle::Critical);
            m_outcome = NotFiled;
            return;
        }
        std::unique_ptr<Record> record = db->newRecord(*type);
        if (!record) {
            m_outcome = NotFiled;
            return;
        }

        // An empty setting means that the record gets no container from here. The same text is
        // also handed to the title and field value builders.
        const QString container = job.TRIM50DefaultContainer().trimmed();
        // Without a title setting the file name up to its last point is used: "invoice.v2.pdf"
        // gives "invoice.v2". Otherwise the setting is worked out with the current time, the
        // container and the name of the record type.
        const QString title = job.TRIM50DefaultTitle().trimmed().isEmpty()
                                  ? QFileInfo(fullFileName).completeBaseName()
                                  : TRIM_Code::BuildTRIMTitle(job.TRIM50DefaultTitle(), QDateTime::currentDateTime(),
                                                              container, type->name);
        if (!record->setTitle(title)) fail(reasonOf(*record));
        if (!container.isEmpty()) {
            QString refusal;
            std::unique_ptr<Record> box = db->recordByNumber(container, &refusal);
            if (!box) {
                // A container TRIM would not let us read is said so, with TRIM's words.
                MsgBox(refusal.isEmpty() ? QStringLiteral("'Failed to set the default container")
                                         : QStringLiteral("'Failed to set the default container: the container ") +
                                               container + QStringLiteral(" could not be read: ") + refusal,
                       MsgBoxStyle::Critical);
                return;
            }
            if (!record->setContainer(*box, true)) fail(reasonOf(*record));
        }
        // The creation date is today at midnight, so the time of day is left out: a document filed
        // at 15:40 gets 00:00 of the same day.
        if (!record->setDateCreated(QDateTime(QDate::currentDate(), QTime(0, 0)))) fail(reasonOf(*record));

        const QString useValue = job.TRIMUseValue().trimmed();
        const QString inField = job.TRIMInField().trimmed();
        // Both settings are needed; with only one of them no field is set. A field name the
        // database does not know ends the filing, unlike in placeOcrText, where it is passed over.
        if (!useValue.isEmpty() && !inField.isEmpty()) {
            const std::optional<FieldDefinition> field = db->fieldDefinitionByName(inField);
            if (!field) fail(QStringLiteral("There is no user-defined field ") + inField);
            const QString value = TRIM_Code::BuildTRIMTitle(useValue, QDateTime::currentDateTime(), container,
                                                            job.TRIMRecordType().trimmed());
            if (!record->setFieldValue(*field, value)) fail(reasonOf(*record));
        }

        // The OCR text: into the notes or a field, or its file as a rendition.
        const QString notesAttribute = job.TRIMNotesAttribute().trimmed();
        QString ocrFileUsed;
        // The two ways exclude each other through TRIMUseOCRFile and depend on different flags:
        // notes or field need OCRTextAtProfile, the rendition needs OCRTextAvailable. When neither
        // applies, ocrFileUsed stays empty and no OCR file is deleted after the save.
        if (!notesAttribute.isEmpty() && Profiling().OCRTextAtProfile && !job.TRIMUseOCRFile()) {
            ocrFileUsed = TRIM_Code::OcrTextFileOf(fullFileName);
            placeOcrText(*record, TRIM_Code::ReadOcrText(fullFileName, job.RemoveCRLF()));
        } else if (Startup().OCRTextAvailable && job.TRIMUseOCRFile()) {
            ocrFileUsed = TRIM_Code::OcrTextFileOf(fullFileName);
            std::unique_ptr<Renditions> renditions = record->renditions();
            // A missing collection and a refused add both give null here, so one test covers the
            // two. In contrast to placeOcrText, a failure of the rendition ends the filing.
            std::unique_ptr<Rendition> rendition =
                renditions ? renditions->add(ocrFileUsed, kOcrRendition, kOcrRenditionDescription) : nullptr;
            if (!rendition) fail(reasonOf(*record));
            // With a notes target set as well, the text also goes into the notes of the rendition,
            // not into those of the record.
            if (!notesAttribute.isEmpty() &&
                !rendition->setNotes(TRIM_Code::ReadOcrText(fullFileName, job.RemoveCRLF()) + kCrLf + kCrLf))
                fail(reasonOf(*record));
        }

        const std::unique_ptr<InputDocument> document = NewInputDocument();
        if (!document->setAsFile(fullFileName)) fail(document->errorText());
        if (!record->setDocument(*document, false, false, QString())) fail(reasonOf(*record));

        // Finalising comes after the document was set and before the save. Either a false answer
        // or a remaining error text counts as failed, and in both cases the filing goes on.
        if (job.TRIMMakeRecord()) {
            logTrimInfo(QStringLiteral("Finalising Record, retaining any prior versions"));
            // The record is filed; one that stays unfinalised is logged as an error with the reason.
            if (!record->finalise(false) || !record->errorText().isEmpty())
                Debug_Code::LogError(kModule, QStringLiteral("CatalogOneFile"),
                                     QStringLiteral("Finalising Record failed - ") + record->errorText());
        }
        // A record that does not pass is dropped unsaved, with the outcome "not filed". The OCR
        // file and flags are still there, because they are cleared only after the save.
        if (!record->verify(this)) {
            m_outcome = NotFiled;
            return;
        }

        logTrimInfo(QStringLiteral("Saving Record to TRIM"));
        if (record->save()) {
            // The OCR text is in the record now: its file and the flags go.
            if (!ocrFileUsed.isEmpty()) Common_Functions::DeleteFileIfExists(ocrFileUsed);
            Profiling().DocumentOCRDone = false;
            Startup().OCRTextAvailable = false;
            Profiling().OCRTextAtProfile = false;
            // For a record numbered 24/118 this reads "(TRIM Record Number = 24/118)", the same
            // form that attachTarget builds.
            const QString numberText = QStringLiteral("(TRIM Record Number = ") + record->number() + u')';
            logTrimInfo(QStringLiteral("Record Saved - ") + numberText);
            // The saved-record result is set only after a successful save here, whereas
            // attachTarget sets it before the attach is tried.
            Profiling().SavedRecordNumber = record->number();
            Profiling().SavedRecordNumberText = numberText;
            Profiling().SavedRecordUri = QString::number(record->uri());
            m_outcome = Filed;
        } else {
            // Refused: the OCR text is not in TRIM, so its file and flags stay for a refile.
            MsgBox(QStringLiteral("Record was not created: ") + reasonOf(*record), MsgBoxStyle::Critical);
            m_outcome = Failed;
        }
        item->setText(1, QStringLiteral("Done: ") + record->title());
        // Reached after an accepted and after a refused save, but not after an early return or an
        // error.
        job.setTRIMConfirmEachProfile(confirmCheck->isChecked());
    } catch (const std::exception& e) {
        // Trapping comes first because the row's text below is taken from Err::current. The error
        // is shown in the status list and not in a message box.
        Err::trap(e);
        Debug_Code::LogError(kModule, QStringLiteral("CatalogOneFile"));
        item->setText(1, QStringLiteral("Error occurred: ") + Err::current().description);
    }
}

// Shared by the new record and the attach commands. The job's notes attribute names the target:
// "notes" in any letter case means the record's notes, any other text the name of a user-defined
// field. The change is only made on the record object, and the caller has to save it.
void TRIM50_Form::placeOcrText(Record& record, const QString& text)
{
    // Passed over when it fails: the document is filed with or without its OCR text.
    TrapQuietlyAndGoOn([&] {
        JobSettings_Class* job = RequireSettings().CurrentJob();
        // The returns in here leave only the trapped block, and the filing goes on in the caller.
        if (!job) return;
        const QString target = job->TRIMNotesAttribute().trimmed();
        const bool overwrite = job->OverWriteOCRText();
        if (target.compare(QStringLiteral("notes"), Qt::CaseInsensitive) == 0) {
            // With "A" in the notes and the text "B", overwriting gives "B" and two kCrLf, while
            // appending gives "A", two kCrLf, "B" and two kCrLf. Empty notes therefore start with
            // two kCrLf when appending.
            if (!record.setNotes(overwrite ? text + kCrLf + kCrLf
                                           : record.notes() + kCrLf + kCrLf + text + kCrLf + kCrLf))
                Debug_Code::LogError(kModule, QStringLiteral("OCR text"),
                                     QStringLiteral("The OCR text did not go into the notes: ") + record.errorText());
            // Without this return the code would go on to look for a user-defined field called
            // "notes".
            return;
        }
        Database* db = TRIM_Code::TRIMDatabase();
        const std::optional<FieldDefinition> field = db ? db->fieldDefinitionByName(target) : std::nullopt;
        // No connection and an unknown field name both end here without a log entry; only a
        // refused write is logged.
        if (!field) return;
        // Read before the write because setFieldValue replaces the whole value, so appending has
        // to put the old text in front itself.
        const QString current = record.fieldValue(*field).toString();
        if (!record.setFieldValue(*field, overwrite ? text + kCrLf + kCrLf
                                                    : current + kCrLf + kCrLf + text + kCrLf + kCrLf))
            Debug_Code::LogError(kModule, QStringLiteral("OCR text"),
                                 QStringLiteral("The OCR text did not go into ") + target + QStringLiteral(": ") +
                                     record.errorText());
    });
}
