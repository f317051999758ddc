// The batch list window's batch commands: Create, Open, View/QA, Profile, Email, Delete,
// Unlock and Query, and the steps they share (the batch image fetched into the work
// file, the lock taken or the holder named).

#include "audit/admin/BatchWindowHost.h"
#include "audit/admin/Batch_Form.h"
#include "audit/admin/Processing_Form.h"
#include "audit/admin/Processing_Form_Shared.h"
#include "audit/library/BatchHolderTag.h"
#include "audit/library/BatchImage.h"
#include "audit/library/BatchTable_Class.h"
#include "audit/library/DocsGlobals.h"
#include "audit/library/DocsSql.h"
#include "audit/library/Docs_Code.h"
#include "audit/library/UserTable_Class.h"
#include "capture/Pages_Code.h"
#include "foundation/Collection.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/CurrentDocumentState.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Shell.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>

namespace {

QString listUserId()
{
    const UserTable_Class* users = Docs().UserTable.get();
    return users ? users->CurrentUserID() : QString();
}

QString batchOutputFolder()
{
    JobSettings_Class* job = CurrentJobIfLoaded();
    return job ? job->DefOutputDirectory() : QString();
}

Batch_Form& batchDetailsWindow()
{
    if (Batch_Form* form = Batch_Form::instance()) return *form;
    return *new Batch_Form;
}
} // namespace

// ---- Shared steps ----

QString Processing_Form::workFile() const
{
    UserSettings_Class* user = UserSettingsIfLoaded();
    return user ? user->TempFilePath(0) : QString();
}

QString Processing_Form::batchImagePath(const QString& batchName) const
{
    return BatchImage::Path(batchOutputFolder(), batchName);
}

bool Processing_Form::fetchBatchImage(const QString& batchName)
{
    const QString work = workFile();
    const QString image = batchImagePath(batchName);
    if (image.isEmpty()) {
        MsgBox(BatchImage::NameRefusalMessage(batchName), MsgBoxStyle::Critical);
        finishCommand();
        return false;
    }
    TrapQuietlyAndGoOn([&] { Common_Functions::DeleteFileIfExists(work); });
    if (FileSystem::FileExists(image) && Common_Functions::CopyFileOver(image, work)) return true;
    MsgBox(QStringLiteral("Unable to locate ") + image, MsgBoxStyle::Critical);
    finishCommand();
    return false;
}

void Processing_Form::finishCommand()
{
    ScreenPointer::set(ScreenPointer::Default);
    setEnabled(true);
}

QString Processing_Form::lockedPrompt(const QString& batchName) const
{
    // The row read again: who holds the batch now.
    BatchTable_Class row;
    row.ChooseRow(batchName, RequireBatchTable().ChosenRowId(batchName));
    QString id, tag;
    // The row chosen in the list is gone, though the name is there (deleted, and the name
    // made again, since the list was read).
    const bool read = row.ReadHolder(batchName, &id, &tag);
    if (!read && !row.ChosenRowId(batchName).isEmpty() && row.BatchNameExists(batchName))
        return QStringLiteral("The batch ") + batchName +
               QStringLiteral(
                   " chosen in the list is no longer in the library: it was deleted since the list "
                   "was read, and a batch of that name made again.  Look at the list again.");
    if (!read)
        return QStringLiteral("The batch ") + batchName +
               QStringLiteral(" could not be read from the library, so it was not opened.");
    // One login may be shared by several capture stations: a batch the user holds at
    // another one is named with that workstation; one held in another copy of the program
    // on this computer says so; a lock that names no workstation was left by an older
    // program.
    if (!id.isEmpty() && id.compare(listUserId(), Qt::CaseInsensitive) == 0) {
        const QString at = BatchHolderTag::Computer(tag);
        if (at.isEmpty())
            return QStringLiteral(
                "This batch is in use under your login by a program that does not record its "
                "workstation (an older version).  Close the batch there, or ask an "
                "administrator to unlock it.");
        if (BatchHolderTag::AtThisComputer(tag))
            return QStringLiteral("This batch is in use in another copy of the program on this workstation") +
                   QStringLiteral("\r\n") + at;
        return QStringLiteral("This batch is in use at another workstation") + QStringLiteral("\r\n") + at;
    }
    const UserTable_Class* users = Docs().UserTable.get();
    const QString name = users && !id.isEmpty() ? users->GetFull_Name(users->GetUserIndex(id)) : QString();
    const QString holder = name.isEmpty() ? id : name;
    return QStringLiteral("This batch is currently locked by another user") +
           (holder.isEmpty() ? QString() : QStringLiteral("\r\n") + holder);
}

bool Processing_Form::lockOrWarn(const QString& batchName)
{
    BatchTable_Class& table = RequireBatchTable();
    table.LockBatch(batchName, listUserId());
    if (table.UserHasBatch()) return true;
    // Locked, but its record could not be read: nothing is opened, and the lock went back.
    if (table.RecordNotRead()) {
        MsgBox(QStringLiteral("The batch ") + batchName +
                   QStringLiteral(" could not be read from the library (") + table.LastFailure() +
                   QStringLiteral("), so it was not opened.  ") +
                   (table.LockKept() ? QStringLiteral("It stays marked in use by you: an administrator can "
                                                      "unlock it from the batch list.")
                                     : QStringLiteral("Please try again.")),
               MsgBoxStyle::Critical, QStringLiteral("Locked Batch"));
        RefreshBatchList(false);
        finishCommand();
        return false;
    }
    // A library out of reach has said so once: nobody is blamed, and the list stays.
    if (Docs_Code::ConnectionMessageScope::told()) {
        finishCommand();
        return false;
    }
    const QString why = table.LastFailure();
    // A library whose batch table cannot take a lock is no other user's doing.
    const QString missing = table.MissingWorkstationColumn();
    // Nor is a lock the library refused (or could not read back).
    if (missing.isEmpty() && !why.isEmpty()) {
        MsgBox(QStringLiteral("The batch ") + batchName +
                   QStringLiteral(" could not be locked: the library ") +
                   QStringLiteral("did not take the change (") + why + QStringLiteral(")."),
               MsgBoxStyle::Critical, QStringLiteral("Locked Batch"));
        RefreshBatchList(false);
        finishCommand();
        return false;
    }
    const QString prompt = missing.isEmpty() ? lockedPrompt(batchName) : missing;
    MsgBox(prompt, MsgBoxStyle::Exclamation, QStringLiteral("Locked Batch"));
    RefreshBatchList(false);
    finishCommand();
    return false;
}

bool Processing_Form::takeThenFetch(int row, const QString& batchName, BatchListRules::RowCells* held)
{
    BatchTable_Class& table = RequireBatchTable();
    // The record is the lock's own reading of the row, never one an earlier batch left.
    table.setBatch_ID(QString());
    if (!lockOrWarn(batchName)) return false;
    // The list was read before the batch was taken: another workstation may have saved it
    // and let it go meanwhile. What the holder works on is read now, while it is held.
    const auto letGo = [&] {
        TrapAndGoOn(ProcessingFormShared::Module(), QStringLiteral("takeThenFetch"), [&] {
            DropResult(table.ReleaseOrSay(batchName), "ReleaseOrSay tells the operator itself");
        });
        RefreshBatchList(false);
    };
    const auto readHere = [&] { return table.Batch_ID().compare(batchName, Qt::CaseInsensitive) == 0; };
    if (!readHere()) {
        // The lock read no row of the batch (it went since the list was read): nothing is
        // opened, and the hold goes back; a release changes only the hold.
        if (!Docs_Code::ConnectionMessageScope::told())
            MsgBox(QStringLiteral("The batch ") + batchName +
                       QStringLiteral(" could not be read from the library, so it was not opened."),
                   MsgBoxStyle::Critical);
        letGo();
        finishCommand();
        return false;
    }
    showRecordInRow(row);
    *held = rowCells(row);
    // A batch whose image cannot be fetched is let go again: nobody can work on it until the
    // image is back, and it must not stay held by this workstation meanwhile.
    if (!fetchBatchImage(batchName)) {
        letGo();
        return false;
    }
    return true;
}

// ---- Commands ----

void Processing_Form::cmdCreate_Click()
{
    ScreenPointer::set(ScreenPointer::Hourglass);
    setEnabled(false);
    BatchWindowHost* host = BatchWindows::Host();
    if (host) TrapQuietlyAndGoOn([&] { host->UnloadMainWindow(); });
    // A new batch starts from an empty working file: pages an earlier scan left in it would
    // be scanned onto and stored as the new batch's. One that cannot be removed stops Create.
    const QString work = workFile();
    if (!Common_Functions::RemoveFileOrName(ProcessingFormShared::Module(), QStringLiteral("cmdCreate_Click"), work)) {
        const QString text = QStringLiteral("A new batch cannot be started: the working file ") + work +
                             QStringLiteral(" holds the pages of an earlier scan and could not be removed.  "
                                            "Please check the file and folder permissions.");
        Debug_Code::LogError(ProcessingFormShared::Module(), QStringLiteral("cmdCreate_Click"), text);
        MsgBox(text, MsgBoxStyle::Critical);
        finishCommand();
        return;
    }
    // A details window that could not be shown leaves this window usable again.
    if (!Trap(ProcessingFormShared::Module(), QStringLiteral("cmdCreate_Click"), [&] {
            Batch_Form& details = batchDetailsWindow();
            details.show();
            details.NewBatchMode();
        }))
        setEnabled(true);
    // This window stays disabled until the batch details window closes.
    ScreenPointer::set(ScreenPointer::Default);
}

void Processing_Form::cmdOpen_Click()
{
    // The library out of reach is told once for the whole command.
    const Docs_Code::ConnectionMessageScope oneConnectionMessage;
    const int row = HighlightedRow();
    if (row < 0) return;
    ScreenPointer::set(ScreenPointer::Hourglass);
    setEnabled(false);
    if (BatchWindowHost* host = BatchWindows::Host())
        TrapAndGoOn(ProcessingFormShared::Module(), QStringLiteral("cmdOpen_Click"),
                    [&] { host->UnloadMainWindow(); });
    OpenCurrentBatch();
    ScreenPointer::set(ScreenPointer::Default);
}

void Processing_Form::OpenCurrentBatch()
{
    const int row = HighlightedRow();
    if (row < 0) return;
    const QString name = chooseRow(row);
    BatchListRules::RowCells held;
    if (!takeThenFetch(row, name, &held)) return;
    const bool qad = BatchListRules::IsQAd(held);
    if (BatchWindowHost* host = BatchWindows::Host()) {
        CurrentDocumentState& doc = host->BatchDocument();
        if (qad) doc.mbViewing = true;
        doc.mbProcessingDisabled = true;
        // The details window shows the batch whether or not its pages could be shown (logged).
        TrapAndGoOn(ProcessingFormShared::Module(), QStringLiteral("OpenCurrentBatch"),
                    [&] { host->LoadBatchImage(workFile(), name); });
    }
    // This window stays disabled while the batch details window works on the batch. One that
    // could not be opened gives the batch back and this window is usable again.
    if (!Trap(ProcessingFormShared::Module(), QStringLiteral("OpenCurrentBatch"),
              [&] { batchDetailsWindow().EditBatchMode(name); })) {
        TrapAndGoOn(ProcessingFormShared::Module(), QStringLiteral("OpenCurrentBatch"), [&] {
            DropResult(RequireBatchTable().ReleaseOrSay(name), "ReleaseOrSay tells the operator itself");
        });
        finishCommand();
        return;
    }
    if (Batch_Form* details = Batch_Form::instance()) details->mbAlreadyQAd = qad;
}

void Processing_Form::cmdView_Click()
{
    // The library out of reach is told once for the whole command.
    const Docs_Code::ConnectionMessageScope oneConnectionMessage;
    const int row = HighlightedRow();
    if (row < 0) return;
    ScreenPointer::set(ScreenPointer::Hourglass);
    grdBatch->setFocus();
    setEnabled(false);
    BatchWindowHost* host = BatchWindows::Host();
    if (host)
        TrapAndGoOn(ProcessingFormShared::Module(), QStringLiteral("cmdView_Click"),
                    [&] { host->UnloadMainWindow(); });
    const QString name = chooseRow(row);
    bool forQA = BatchListRules::OpensForQA(role(), rowCells(row));
    bool fetched = false;
    if (forQA) {
        BatchListRules::RowCells held;
        if (!takeThenFetch(row, name, &held)) return;
        fetched = true;
        // The batch as it is now decides: one checked meanwhile, or given to another QA
        // user, is only viewed, and not held.
        if (!BatchListRules::OpensForQA(role(), held)) {
            forQA = false;
            TrapAndGoOn(ProcessingFormShared::Module(), QStringLiteral("cmdView_Click"), [&] {
                DropResult(RequireBatchTable().ReleaseOrSay(name), "ReleaseOrSay tells the operator itself");
            });
            TrapQuietlyAndGoOn([&] { lxUpdateCurrentRow(); });
        }
    }
    // A batch only viewed is not held: it is read at once.
    if (!fetched && !fetchBatchImage(name)) return;
    if (host) {
        CurrentDocumentState& doc = host->BatchDocument();
        doc.mbViewing = !forQA;
        if (forQA) {
            doc.mcBatchName = name;
            doc.mbQA = true;
        }
        doc.mbProcessingDisabled = true;
        // A main window that could not show the batch leaves this window usable again.
        if (!Trap(ProcessingFormShared::Module(), QStringLiteral("cmdView_Click"), [&] {
                host->LoadBatchImage(workFile(), name);
                host->ShowMainWindow(true);
            }))
            setEnabled(true);
    }
    // This window stays disabled while the main window shows the batch.
    ScreenPointer::set(ScreenPointer::Default);
}

void Processing_Form::cmdProfile_Click()
{
    // The library out of reach is told once for the whole command.
    const Docs_Code::ConnectionMessageScope oneConnectionMessage;
    const int row = HighlightedRow();
    if (row < 0) return;
    ScreenPointer::set(ScreenPointer::Hourglass);
    grdBatch->setFocus();
    setEnabled(false);
    const QString name = chooseRow(row);
    BatchListRules::RowCells held;
    if (!takeThenFetch(row, name, &held)) return;
    if (BatchWindowHost* host = BatchWindows::Host()) {
        CurrentDocumentState& doc = host->BatchDocument();
        doc.mbQA = false;
        doc.mbProcessingDisabled = true;
        doc.mcBatchName = name;
        doc.mbProfile = true;
        doc.ManualSeparatorPages = false;
        UserSettings_Class* user = UserSettingsIfLoaded();
        if (user && user->IgnoreFieldSeparators()) Pages_Code::SeparatorPages() = Collection();
        // A main window that could not show the batch leaves this window usable again.
        if (!Trap(ProcessingFormShared::Module(), QStringLiteral("cmdProfile_Click"), [&] {
                host->LoadBatchImage(workFile(), name);
                host->ShowMainWindow(true);
                QCoreApplication::processEvents();
            }))
            setEnabled(true);
    }
    ScreenPointer::set(ScreenPointer::Default);
}

void Processing_Form::cmdEmail_Click()
{
    // The library out of reach is told once for the whole command.
    const Docs_Code::ConnectionMessageScope oneConnectionMessage;
    const int row = HighlightedRow();
    if (row < 0) return;
    setEnabled(false);
    ScreenPointer::set(ScreenPointer::Hourglass);
    const QString name = cell(row, BatchListRules::NameColumn);
    const BatchListRules::RowCells cells = rowCells(row);
    if (!fetchBatchImage(name)) return;

    // The recipient's address from the library's people.
    const QString recipient = BatchListRules::EmailRecipient(cells);
    QString address;
    if (!recipient.isEmpty()) {
        TarvixResult result;
        QString why;
        // An address that could not be looked up is no "no address": the operator is told,
        // and no message is composed without its recipient.
        if (!DocsSql::Send(DocsSql::PeopleEmailAddress(recipient), result, ProcessingFormShared::Module(),
                           QStringLiteral("cmdEmail_Click"), &why)) {
            MsgBox(QStringLiteral("The e-mail address of ") + recipient +
                       QStringLiteral(" could not be read from the library (") + why +
                       QStringLiteral("), so no message was composed.  Please try again."),
                   MsgBoxStyle::Critical);
            finishCommand();
            return;
        }
        if (result.hasRows()) address = result.value(0, 1);
    }
    const QUrl link(BatchListRules::EmailLink(address, name), QUrl::StrictMode);
    QString error;
    if (!Shell::openUrl(link, &error)) Debug_Code::LogMessage(error, Debug_Code::Warning);
    finishCommand();
}

void Processing_Form::cmdDelete_Click()
{
    // The library out of reach is told once for the whole command.
    const Docs_Code::ConnectionMessageScope oneConnectionMessage;
    const int row = HighlightedRow();
    if (row < 0) return;
    const QString name = chooseRow(row);
    const int answer = MsgBox(QStringLiteral("You are about to delete batch:  ") + name +
                                  QStringLiteral("\r\n\r\n") + QStringLiteral("Are you sure?"),
                              MsgBoxStyle::YesNo + MsgBoxStyle::Exclamation + MsgBoxStyle::DefaultButton2);
    if (answer != MsgBoxResult::Yes) {
        grdBatch->setFocus();
        return;
    }
    ScreenPointer::set(ScreenPointer::Hourglass);
    setEnabled(false);
    // The list was read a while ago: the batch is taken first, so that one another
    // workstation opened meanwhile is never deleted, and then deleted as its holder.
    if (!lockOrWarn(name)) return;
    BatchTable_Class& table = RequireBatchTable();
    // A copy of the image goes to the deleted-images folder before the image goes; the
    // image is the only copy of the batch's pages until its copy is written: without the
    // copy it stays in the batch folder.
    UserSettings_Class* user = UserSettingsIfLoaded();
    const QString deleted = user ? user->DeleteDirectory() : QString();
    HeldBatchWrite written;
    // A delete that raised deleted nothing it can vouch for: the batch stays, with why.
    if (!Trap(ProcessingFormShared::Module(), QStringLiteral("cmdDelete_Click"), [&] {
            written =
                table.WriteHeld(name, true, true, BatchImageStep{BatchImageStep::Remove, QString(), deleted});
        })) {
        written = HeldBatchWrite{};
        written.reason = Err::current().description;
    }
    if (!written.rowWritten()) {
        TrapQuietlyAndGoOn([&] {
            if (table.HeldHere(name))
                DropResult(table.ReleaseOrSay(name), "ReleaseOrSay tells the operator itself");
        });
        MsgBox(QStringLiteral("The batch ") + name + QStringLiteral(" was not deleted. ") +
                   BatchTable_Class::NotWrittenMessage(name, written.reason),
               MsgBoxStyle::Critical);
    } else if (written.outcome == HeldBatchWrite::ImageNotWritten) {
        // A name that cannot name a file in the batch folder has no image there to keep or
        // remove: nothing outside the folder is touched.
        if (written.image.isEmpty()) {
            MsgBox(BatchImage::NameRefusalMessage(name), MsgBoxStyle::Critical);
        } else {
            MsgBox(QStringLiteral("Unable to copy:  ") + written.image + QStringLiteral("\r\n\r\n") +
                       QStringLiteral("to ") + written.keptCopy,
                   MsgBoxStyle::Critical);
            Debug_Code::LogMessage(
                QStringLiteral("The image of the deleted batch ") + name + QStringLiteral(" stays as ") +
                    written.image + QStringLiteral(": its copy in the deleted-images folder was not written"),
                Debug_Code::Warning);
        }
    }
    RefreshBatchList(false);
    finishCommand();
}

void Processing_Form::cmdUnlock_Click()
{
    // The library out of reach is told once for the whole command.
    const Docs_Code::ConnectionMessageScope oneConnectionMessage;
    const int row = HighlightedRow();
    if (row < 0) return;
    ScreenPointer::set(ScreenPointer::Hourglass);
    setEnabled(false);
    const QString name = chooseRow(row);
    bool unlock = BatchListRules::MayUnlock(role(), rowCells(row));
    // A user who is no administrator and holds the batch under the same login at another
    // workstation (or in another copy of the program that runs here) would free a batch at
    // work there: asked first, naming that workstation.
    QString holderId, tag;
    bool holderNotRead = false;
    if (unlock && !role().administrator &&
        RequireBatchTable().ReadHolder(name, &holderId, &tag, &holderNotRead) &&
        tag != BatchTable_Class::HolderTag() && !BatchHolderTag::LeftAtThisComputer(tag)) {
        const QString at = BatchHolderTag::Computer(tag);
        const int answer =
            MsgBox(QStringLiteral("This batch is in use under your login ") +
                       (at.isEmpty() ? QStringLiteral("at a workstation that is not recorded")
                        : BatchHolderTag::AtThisComputer(tag)
                            ? QStringLiteral("in another copy of the program on this workstation, ") + at
                            : QStringLiteral("at the workstation ") + at) +
                       QStringLiteral(".  Unlocking it lets that workstation's work on it be lost.") +
                       QStringLiteral("\r\n\r\nUnlock it anyway?"),
                   MsgBoxStyle::YesNo + MsgBoxStyle::Exclamation + MsgBoxStyle::DefaultButton2);
        unlock = answer == MsgBoxResult::Yes;
    }
    // Who holds it could not be read: it is not freed on a guess.
    if (unlock && holderNotRead) {
        MsgBox(QStringLiteral("The batch ") + name +
                   QStringLiteral(" was not unlocked: the library could not ") + QStringLiteral("be read (") +
                   RequireBatchTable().LastFailure() + QStringLiteral(")."),
               MsgBoxStyle::Critical);
        unlock = false;
    }
    if (unlock) {
        BatchTable_Class& table = RequireBatchTable();
        if (table.UnlockBatch(name, true)) {
            if (QTableWidgetItem* inUse = grdBatch->item(row, BatchListRules::InUseByColumn))
                inUse->setText(QString());
            applyButtonRules();
        } else {
            MsgBox(QStringLiteral("The batch ") + name +
                       QStringLiteral(" was not unlocked: the library did not take the change (") +
                       table.LastFailure() + QStringLiteral(")."),
                   MsgBoxStyle::Critical);
        }
    }
    finishCommand();
}

void Processing_Form::cmdQuery_Click()
{
    // The library out of reach is told once for the whole command.
    const Docs_Code::ConnectionMessageScope oneConnectionMessage;
    ScreenPointer::set(ScreenPointer::Hourglass);
    setEnabled(false);
    RefreshBatchList(false);
    lblAvailable->setText(listCaption());
    finishCommand();
    grdBatch->setFocus();
}
