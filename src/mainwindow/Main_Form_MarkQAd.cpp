// "&Mark as QA'd": the batch opened for QA is recorded as checked in the library (its row
// says QA'd with the current page count, its lock is released, and its audit has the QA
// row), its image in the job's output folder becomes the QA'd document, and the document
// closes so that the batch list is usable again.
#include "mainwindow/Main_Form.h"

#include "audit/admin/Processing_Form.h"
#include "audit/library/AuditTable_Class.h"
#include "audit/library/BatchImage.h"
#include "audit/library/BatchTable_Class.h"
#include "audit/library/DocsGlobals.h"
#include "audit/library/UserTable_Class.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Main_FormSupport.h"
#include "platform/imaging/ImageFiles.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QMenu>

using MainFormSupport::step;
using MainFormSupport::stepAndGoOn;

void Main_Form::mnuMarkAsQAd_Click()
{
    const QString proc = QStringLiteral("mnuMarkAsQAd_Click");
    const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass, pagePointer());
    // The batch's image is written from the working file: the page in view goes into it
    // first, and a page that cannot be written stops the command with the batch as it was.
    bool pageWritten = false;
    stepAndGoOn(proc, [&] { pageWritten = SaveAnyChangesOrTell(QStringLiteral("the batch was not marked as QA'd")); });
    if (!pageWritten) return;

    const QString batch = doc.mcBatchName;
    const QString workingFile = RequireUserSettings().TempFilePath(0);
    QString pageCount;
    // The row and then the image, written only while this program holds the batch; the
    // lock is let go once both are written. A batch that is no longer this program's (an
    // administrator unlocked it, and it may be another's now) or a library out of reach:
    // the batch's image, its audit and the checked pages stay as they are.
    HeldBatchWrite written;
    // A step the library refused stops the command there: the operator is told which, and
    // the pages stay open here for another try.
    QString refused;
    const bool ran = step(proc, [&] {
        BatchTable_Class& table = RequireBatchTable();
        // Nothing is written from a record that is not this batch's as read now.
        if (const BatchRead read = table.GetBatch(batch); read != BatchRead::Found) {
            written.reason = read == BatchRead::NotRead ? table.LastFailure()
                                                        : QStringLiteral("the library has no row of it");
            return;
        }
        pageCount = QString::number(ImageFiles::pageCount(workingFile));
        table.setPages(pageCount);
        table.setQA_Complete(QStringLiteral("Y"));
        JobSettings_Class* job = RequireSettings().CurrentJob();
        const bool withImage = job && !job->DefOutputDirectory().isEmpty();
        written = table.WriteHeld(batch, false, true,
                                  withImage ? BatchImageStep{BatchImageStep::Replace, workingFile, QString()}
                                            : BatchImageStep{});
        if (!written.rowWritten())
            Debug_Code::LogError(
                QStringLiteral("Main_Form"), proc,
                QStringLiteral("The batch ") + batch + QStringLiteral(" was not updated") +
                    (written.reason.isEmpty() ? QString() : QStringLiteral(": ") + written.reason));
        else if (!table.ReleaseBatch(batch, false))
            refused = table.LastFailure();
    });
    // A release stopped by an error is no release: the batch may still be held.
    if (!ran && written.rowWritten() && refused.isEmpty())
        refused = Err::current().description.isEmpty() ? QStringLiteral("the release stopped on an error")
                                                        : Err::current().description;
    if (!written.rowWritten()) {
        MsgBox(
            QStringLiteral("The batch ") + batch +
                (written.reason.isEmpty()
                     ? QStringLiteral(
                           " could not be marked as QA'd: the library did not take the change (the "
                           "batch may have been unlocked by an administrator and taken by someone "
                           "else; see the error log). The checked pages stay open here.")
                     : QStringLiteral(" could not be marked as QA'd: the library did not take the change (") +
                           written.reason + QStringLiteral("). The checked pages stay open here.")),
            MsgBoxStyle::Critical);
        return;
    }
    // Marked, but the lock not let go: the audit row and the close wait for a try that
    // lets it go.
    if (!refused.isEmpty()) {
        Debug_Code::LogError(QStringLiteral("Main_Form"), proc,
                             QStringLiteral("The batch ") + batch + QStringLiteral(" was not released: ") +
                                 refused);
        MsgBox(QStringLiteral("The batch ") + batch +
                   QStringLiteral(" was marked as QA'd, but the library did not let its lock go (") +
                   refused +
                   QStringLiteral("). The checked pages stay open here: mark it as QA'd again to finish."),
               MsgBoxStyle::Critical);
        return;
    }

    // The image is replaced in one step, so a failed copy leaves the image that was there;
    // the QA'd pages then exist only in the working file, which the batch list's next
    // command empties: they go to a file of their own.
    const bool imageWritten = written.outcome != HeldBatchWrite::ImageNotWritten;
    if (!imageWritten) {
        // Told whatever the step did: the operator learns where the QA'd pages are.
        if (!step(proc, [&] {
            Debug_Code::LogError(QStringLiteral("Main_Form"), proc,
                                 QStringLiteral("Cannot write %1: %2").arg(written.image, written.reason));
            QString kept;
            if (!BatchImage::KeepUnstoredPages(workingFile, batch, &kept)) kept = workingFile;
            MsgBox(QStringLiteral("The QA'd batch could not be written to ") + written.image +
                       QStringLiteral(": ") + written.reason +
                       QStringLiteral("\r\n\r\nThe QA'd pages are kept in ") + kept,
                   MsgBoxStyle::Critical);
            }))
            MsgBox(QStringLiteral("The QA'd batch could not be written to ") + written.image +
                       QStringLiteral(". The QA'd pages are only in ") + workingFile +
                       QStringLiteral(": ") + Err::current().description,
                   MsgBoxStyle::Critical);
    }

    if (!step(proc, [&] {
        AuditTable_Class& audit = RequireAuditTable();
        const UserTable_Class* users = Docs().UserTable.get();
        audit.setBatchID(batch);
        audit.setUserID(users ? users->CurrentUserID() : QString());
        audit.setAction(AuditTable_Class::QAdBatch);
        audit.setMessage(batch + QStringLiteral(" has been QA'd.  Current page count:  ") + pageCount);
        QString why;
        if (!audit.AuditAction(&why)) {
            Debug_Code::LogError(QStringLiteral("Main_Form"), proc,
                                 QStringLiteral("The batch audit row of ") + batch +
                                     QStringLiteral(" was not written: ") + why);
            MsgBox(QStringLiteral("The batch ") + batch +
                       QStringLiteral(" is marked as QA'd, but the library did not take its audit row (") +
                       why + QStringLiteral(")."),
                   MsgBoxStyle::Exclamation);
        }
    }))
        MsgBox(QStringLiteral("The batch ") + batch +
                   QStringLiteral(" is marked as QA'd, but its audit row was not written (") +
                   Err::current().description + QStringLiteral(")."),
               MsgBoxStyle::Exclamation);
    stepAndGoOn(proc, [&] {
        if (Processing_Form* list = Processing_Form::instance()) list->lxUpdateCurrentRow();
    });

    doc.mbQA = false;
    doc.mbProfile = false;
    // The QA marks go with the document: the next batch opened for QA is looked at afresh.
    stepAndGoOn(proc, [&] {
        menus->mnuMarkAsQAd->setEnabled(false);
        menus->mnuQA->menuAction()->setEnabled(false);
        menus->button(QStringLiteral("QA"))->setEnabled(false);
    });
    if (imageWritten) stepAndGoOn(proc, [&] { Common_Functions::DeleteFileIfExists(workingFile); });
    stepAndGoOn(proc, [&] {
        if (Processing_Form* list = Processing_Form::instance()) list->setEnabled(true);
    });
    stepAndGoOn(proc, [&] { hide(); });
    stepAndGoOn(proc, [&] { gxClearForm(false, false); });
}
