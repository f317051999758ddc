// Profiling in the document-management modes: the prepared document is filed into the DM
// library through a new profile that the operator fills in on the client's profile form,
// its pages leave the working document, and the batch it came from is brought up to date
// in the library's batch tables (updated while pages remain, deleted with its image copy
// when none do).
#include "mainwindow/Main_Form.h"

#include "audit/admin/Processing_Form.h"
#include "audit/library/AuditTable_Class.h"
#include "audit/library/BatchTable_Class.h"
#include "audit/library/DocsGlobals.h"
#include "audit/library/UserTable_Class.h"
#include "capture/Image_Code_PagesAsSeen.h"
#include "capture/Image_Code_SecureTiff.h"
#include "capture/Pages_Code.h"
#include "foundation/Collection.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "mainwindow/Main_FormSupport.h"
#include "output/OutputGlobals.h"
#include "output/ProfileGlobals.h"
#include "output/Profile_Code_Pages.h"
#include "platform/dms/hummingbird/HummingbirdDm.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QDateTime>

#include <cstring>

namespace {
const QString kProfileCode = QStringLiteral("Profile_Code");

void logError(const QString& procedure, const QString& text)
{
    Debug_Code::LogError(kProfileCode, procedure, text);
}

QString currentUserId()
{
    const UserTable_Class* users = Docs().UserTable.get();
    return users ? users->CurrentUserID() : QString();
}
} // namespace

bool Main_Form::ProcessDocsDocument(ProfileRunState& run)
{
    const QString proc = QStringLiteral("ProcessDocsDocument");
    QString why;
    // A batch opened for profiling that this program no longer holds (an administrator
    // unlocked it and another took it) is not filed from here: its pages are the holder's.
    if (doc.mbProfile && !doc.mcBatchName.isEmpty()) {
        bool held = false;
        bool notRead = false;
        QString readFailure;
        if (!Trap(kProfileCode, proc, [&] {
                BatchTable_Class& table = RequireBatchTable();
                held = table.HeldHere(doc.mcBatchName, &notRead);
                readFailure = notRead ? table.LastFailure() : QString();
            })) {
            // The library could not be asked: nothing is filed.
            held = false;
            notRead = true;
            readFailure = Err::current().description;
        }
        if (!held) {
            logError(proc, QStringLiteral("The batch ") + doc.mcBatchName +
                               (notRead ? QStringLiteral(" could not be read: nothing was filed (") +
                                              readFailure + u')'
                                        : QStringLiteral(" is not held here: nothing was filed")));
            MsgBox((notRead ? QStringLiteral("The batch ") + doc.mcBatchName +
                                  QStringLiteral(" could not be read from the library (") + readFailure +
                                  QStringLiteral(").")
                            : BatchTable_Class::NotHeldMessage(doc.mcBatchName)) +
                       QStringLiteral(" No document was filed in the library."),
                   MsgBoxStyle::Critical);
            Profiling().StopPolling = true;
            return false;
        }
    }
    std::unique_ptr<HummingbirdDm::Application> application;
    if (!Trap(kProfileCode, proc, [&] { application = HummingbirdDm::CreateApplication(&why); }))
        why = Err::current().description;
    if (!application) logError(proc, QStringLiteral("The DM client is not available: ") + why);
    std::unique_ptr<HummingbirdDm::Profile> profile;
    bool done = false;
    const bool profiled = ProfileDocsDocument(run.WorkFilePath, done, application.get(), profile);
    if (!profiled) {
        Profiling().StopPolling = true;
        return false;
    }
    const bool cleaned =
        CleanupDocsProfile(done, run.WorkFilePath, run.SelectedMode, run.PageArray, profile.get());
    profile.reset();
    // The window closed when no page of the batch was left: the run is over.
    if (!isVisible()) {
        run.DocumentClosed = true;
        run.ContinueRun = false;
    }
    return cleaned;
}

bool Main_Form::ProfileDocsDocument(const QString& preparedFile, bool& done,
                                    HummingbirdDm::Application* application,
                                    std::unique_ptr<HummingbirdDm::Profile>& profile)
{
    const QString proc = QStringLiteral("ProfileDocsDocument");
    done = false;
    JobSettings_Class* job = RequireSettings().CurrentJob();
    const bool secure = job && job->UseSecureTIFFormat();
    const QString newDocument =
        FileSystem::BuildPath(RequireUserSettings().CachePath(), QStringLiteral("NEW DOCUMENT.TIF"));
    bool staged = false;
    DropResult(Trap(kProfileCode, proc, [&] {
        Common_Functions::DeleteFileIfExists(newDocument);
        // The library's readers do not know the program's annotation tag: the document is
        // filed with its black-outs burnt into its pages.
        Image_Code::TiffAsSeen seen(preparedFile);
        QString why;
        if (!seen.make(&why)) {
            logError(proc, QStringLiteral("Cannot prepare %1 for filing: %2").arg(preparedFile, why));
        } else if (secure) {
            staged = Image_Code::SaveSecureTiff(seen.path(), newDocument);
        } else if (const int err = FileOps::copyOver(seen.path(), newDocument)) {
            logError(proc, QStringLiteral("Cannot copy %1 to %2: %3")
                               .arg(preparedFile, newDocument, QString::fromLocal8Bit(strerror(err))));
        } else {
            staged = true;
        }
    }), "staged stays false: the filing below fails with its reason");

    DropResult(Trap(kProfileCode, proc,
                    [&] {
                        std::unique_ptr<HummingbirdDm::Library> library =
                            application ? application->CurrentLibrary() : nullptr;
                        if (library)
                            profile = library->NewProfile(0, secure ? QStringLiteral("VELMORA")
                                                                    : RequireSettings().ProfileAppName());
                    }),
               "profile stays null: handled just below");
    if (!profile) {
        // The clean-up reports the abort.
        logError(proc, QStringLiteral("The DM library made no new profile"));
        Profiling().StopPolling = true;
        return true;
    }

    bool accepted = false;
    DropResult(Trap(kProfileCode, proc, [&] { accepted = profile->ShowForm(1) && profile->Save(0); }),
               "accepted stays false: the pages stay, handled just below");
    if (!accepted || profile->DocumentNumber() == 0) {
        // Cancelled, or the profile was not stored: the pages stay. A value of the form the
        // library refused is told; a cancel is the operator's own.
        const QString refused = profile->LastError();
        if (!refused.isEmpty()) {
            logError(proc, refused);
            MsgBox(QStringLiteral("The document could not be filed in the library: ") + refused,
                   MsgBoxStyle::Critical);
        }
        Debug_Code::LogMessage(QStringLiteral("The DM profile was not completed"), Debug_Code::Info);
        TrapQuietlyAndGoOn([&] { profile->Close(); });
        return false;
    }

    // The stored profile's document takes the pages as its first version; a profile whose
    // file cannot be written is taken out of the library again.
    QString failure;
    const bool filed = TrapOr(kProfileCode, proc, false, [&] {
        if (!staged) {
            failure = QStringLiteral("the document's pages could not be staged as ") + newDocument;
            return false;
        }
        const std::unique_ptr<HummingbirdDm::Version> version = profile->DocumentVersion();
        if (!version) {
            failure = QStringLiteral("the new document has no version");
            return false;
        }
        // What the DM client said, after the step it refused.
        const auto dmSaid = [&] {
            return version->LastError().isEmpty() ? QString() : QStringLiteral(" (") + version->LastError() + u')';
        };
        if (!version->BeginWrite(0)) {
            failure = QStringLiteral("the new version cannot be written") + dmSaid();
            DropResult(version->Release(0), "the filing has failed already and is taken back");
            return false;
        }
        const QString target = version->FilePath();
        if (const int err = FileOps::copyOver(newDocument, target)) {
            failure =
                QStringLiteral("cannot write %1: %2").arg(target, QString::fromLocal8Bit(strerror(err)));
            DropResult(version->Release(0), "the filing has failed already and is taken back");
            return false;
        }
        const bool registered = version->RegisterFile();
        const bool released = version->Release(0);
        if (!registered) {
            failure = QStringLiteral("the library did not take the document's file") + dmSaid();
        } else if (!released) {
            // The document is in the library with its file; only its version stays open.
            logError(proc, QStringLiteral("The version of DM document ") +
                               QString::number(profile->DocumentNumber()) +
                               QStringLiteral(" was filed but could not be released") + dmSaid());
        }
        return registered;
    });
    if (!filed) {
        logError(proc, failure);
        // A profile left in the library is named, with why it could not be taken out.
        const QString number = QString::number(profile->DocumentNumber());
        bool removed = false;
        QString notRemoved;
        TrapQuietlyAndGoOn([&] {
            removed = profile->Remove();
            if (!removed) notRemoved = profile->LastError();
        });
        if (!removed) logError(proc, QStringLiteral("DM document ") + number + QStringLiteral(" left in the library: ") + notRemoved);
        TrapQuietlyAndGoOn([&] { profile->Close(); });
        MsgBox(QStringLiteral("The document could not be filed in the library: ") + failure +
                   (removed
                        ? QStringLiteral(".\r\nIts profile was removed again; the pages stay in the batch.")
                        : QStringLiteral(".\r\nIts profile, DM document ") + number +
                              QStringLiteral(", could not be removed from the library: ") + notRemoved +
                              QStringLiteral("; the pages stay in the batch.")),
               MsgBoxStyle::Critical);
        return false;
    }
    TrapQuietlyAndGoOn([&] { profile->Close(); });
    done = true;
    doc.ManualSeparatorPages = false;
    return true;
}

bool Main_Form::CleanupDocsProfile(bool done, const QString& workFile, bool& selectedMode,
                                   const QList<int32_t>& pageArray, HummingbirdDm::Profile* profile)
{
    const QString proc = QStringLiteral("CleanupDocsProfile");
    if (!done) {
        MsgBox(QStringLiteral("Maximum profiling retries exceeded, profiling aborted!"),
               MsgBoxStyle::Critical);
        return false;
    }
    bool result = true;
    // The prepared copy of the pages filed; the batch's working file is not this one.
    TrapAndGoOn(kProfileCode, proc, [&] { Common_Functions::DeleteFileIfExists(workFile); });

    const QString working = doc.mcFileName;
    const QString batch = doc.mcBatchName;
    const int32_t pageCount = ImageFiles::pageCount(working);
    const Collection& separators = Pages_Code::SeparatorPages();
    const int32_t selectedCount = Pages_Code::SelectedPages().Count();
    if (selectedCount + separators.Count() == pageCount) selectedMode = false;
    const QString documentNumber = QString::number(profile ? profile->DocumentNumber() : 0);
    const QString userId = currentUserId();
    // The batch's audit row of the filing; a row not written is told, with the document's number.
    const auto audit = [&](int32_t profiled, int32_t remaining) {
        QString why;
        bool written = false;
        if (!Trap(kProfileCode, proc, [&] {
            AuditTable_Class& table = RequireAuditTable();
            table.setBatchID(batch);
            table.setUserID(userId);
            table.setAction(AuditTable_Class::ProfiledBatch);
            table.setMessage(QString::number(profiled) + QStringLiteral(" pages have been profiled.  ") +
                             QString::number(remaining) +
                             QStringLiteral(" pages remaining.  Document number is:  ") + documentNumber);
            written = table.AuditAction(&why);
            if (!written)
                logError(proc, QStringLiteral("The batch audit row of ") + batch +
                                   QStringLiteral(" was not written: ") + why);
        }))
            why = Err::current().description;
        if (!written)
            MsgBox(QStringLiteral("The document was filed in the library as number ") + documentNumber +
                       QStringLiteral(", but the audit row of the batch ") + batch +
                       QStringLiteral(" could not be written: ") + why,
                   MsgBoxStyle::Exclamation);
    };
    // The document is filed by now; its pages leave the batch by a held write of the
    // batch. When that write is not made (the batch taken meanwhile, a statement the library
    // refused, no answer, an image that could not be replaced), the filing is taken back:
    // the document is removed from the library again and its pages stay in the batch, so
    // that the next profiler files them once. Nothing more is written to the batch, its
    // image or its audit, and the window closes without letting the batch go.
    const auto takeBack = [&](const QString& why) {
        bool removed = false;
        if (profile) TrapQuietlyAndGoOn([&] { removed = profile->Remove(); });
        logError(proc, QStringLiteral("The batch ") + batch +
                           QStringLiteral(" was not brought up to date (") + why +
                           QStringLiteral("): the document ") + documentNumber +
                           (removed ? QStringLiteral(" was taken out of the library again")
                                    : QStringLiteral(" could not be taken out of the library again")));
        const QString notWritten = QStringLiteral("the batch ") + batch +
                                   QStringLiteral(" could not be brought up to date in the library (") + why +
                                   QStringLiteral(")");
        MsgBox(removed
                   ? QStringLiteral("The document could not be kept in the library: ") + notWritten +
                         QStringLiteral(". The document was taken out of the library again, and its pages "
                                        "stay in the batch.")
                   : QStringLiteral("The document was filed in the library as number ") + documentNumber +
                         QStringLiteral(", but ") + notWritten +
                         QStringLiteral(" and the document could not be taken out of the library again. The "
                                        "batch still holds the document's pages: take them out of the batch "
                                        "before it is profiled again."),
               MsgBoxStyle::Critical);
    };
    const QString notHeld =
        QStringLiteral("it may no longer be held here, or the library refused the change or "
                       "did not answer");
    // The batch and its image go, written as the batch's holder; why not, when not.
    QString deleteReason;
    const auto deleteBatch = [&] {
        HeldBatchWrite deleted;
        if (!Trap(kProfileCode, proc, [&] {
                deleted = RequireBatchTable().WriteHeld(
                    batch, true, true, BatchImageStep{BatchImageStep::Remove, QString(), QString()});
            }))
            deleted.reason = Err::current().description;
        if (!deleted.rowWritten()) {
            logError(proc, QStringLiteral("The batch ") + batch + QStringLiteral(" was not deleted"));
            deleteReason = deleted.reason;
        } else if (deleted.outcome == HeldBatchWrite::ImageNotWritten) {
            // The row is gone, so no one profiles the image left behind.
            logError(proc, QStringLiteral("The image of the batch ") + batch +
                               QStringLiteral(" was not removed: ") + deleted.reason);
        }
        if (Processing_Form* list = Processing_Form::instance())
            TrapAndGoOn(kProfileCode, proc, [&] { list->RefreshBatchList(false); });
        return deleted.rowWritten();
    };

    if (selectedMode) {
        QList<int32_t> removed;
        if (separators.Count() > 0 && separators.Item(1).toInt() == selectedCount + 1)
            removed << selectedCount + 1;
        int32_t counted = 0;
        for (qsizetype k = pageArray.size(); k >= 1; --k)
            if (pageArray.at(k - 1) != 0) {
                removed << int32_t(k);
                ++counted;
            }
        QString error;
        if (!Profile_Code::RemovePages(working, removed, &error)) {
            // The pages stay here and in the batch: the document must not stay filed too.
            logError(proc, error);
            takeBack(QStringLiteral("the profiled pages could not be removed from the working document: ") +
                     error);
            return false;
        }
        const int32_t remaining = FileSystem::FileExists(working) ? ImageFiles::pageCount(working) : 0;
        const auto endBatch = [&] {
            if (deleteBatch()) {
                audit(counted, remaining);
            } else {
                takeBack(deleteReason.isEmpty() ? notHeld : deleteReason);
                doc.mbDontUnlock = true;
            }
            doc.ManualSeparatorPages = false;
            TrapAndGoOn(kProfileCode, proc, [&] { close(); });
        };
        if (remaining <= 0) {
            endBatch();
        } else {
            doc.mbDeleteBatch = false;
            TrapAndGoOn(kProfileCode, proc, [&] { DisplayDocument(working, 1, false); });
            if (doc.mbDeleteBatch) {
                // Only separator pages were left.
                doc.mbDeleteBatch = false;
                doc.mbDontUnlock = true;
                endBatch();
                result = false;
            } else {
                HeldBatchWrite written;
                if (!Trap(kProfileCode, proc, [&] { written = storeHeldBatch(batch, working); }))
                    written.reason = Err::current().description;
                if (written.outcome == HeldBatchWrite::Written) {
                    audit(counted, remaining);
                } else {
                    if (!written.rowWritten())
                        logError(proc,
                                 QStringLiteral("The batch ") + batch + QStringLiteral(" was not updated"));
                    else
                        logError(proc,
                                 QStringLiteral("Cannot write %1: %2").arg(written.image, written.reason));
                    takeBack(written.rowWritten()
                                 ? QStringLiteral("its image could not be written: ") + written.reason
                             : written.reason.isEmpty() ? notHeld
                                                        : written.reason);
                    // The batch's image holds every page: the window closes without letting
                    // the batch go, and nothing of this working document is written to it.
                    doc.mbDontUnlock = true;
                    TrapAndGoOn(kProfileCode, proc, [&] { close(); });
                    result = false;
                }
            }
        }
    } else {
        if (deleteBatch()) {
            audit(pageCount, 0);
        } else {
            takeBack(deleteReason.isEmpty() ? notHeld : deleteReason);
        }
        doc.mcBatchName.clear();
        TrapQuietlyAndGoOn([] { RequireBatchTable().setBatch_ID(QString()); });
        doc.mbDontUnlock = true;
        doc.ManualSeparatorPages = true;
        TrapAndGoOn(kProfileCode, proc, [&] { close(); });
    }
    return result;
}
