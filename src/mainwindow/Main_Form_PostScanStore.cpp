// The storing stage of the scanner's per-page handler: every page of the session page
// file through the split and the clean-up chain into the working document (appended,
// inserted or in place of old pages), the question about the rest of a replaced range,
// closing the scanner session or starting the next batch, and the reload.

#include "mainwindow/Main_Form.h"

#include "audit/admin/Batch_Form.h"
#include "capture/CaptureGlobals.h"
#include "capture/CleanUp_Code.h"
#include "capture/Image_Code_SystemTiff.h"
#include "capture/Image_Code_TiffPages.h"
#include "capture/PostScanRules.h"
#include "capture/ScanImport_Code_Configure.h"
#include "capture/ScanImport_Code_Negotiate.h"
#include "forms/Progress_Dialog.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Globals_Code_Status.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Main_FormSupport.h"
#include "mainwindow/StatusDisplay_Form.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PageView.h"
#include "platform/imaging/TiffFile.h"
#include "platform/scan/TwainControl.h"
#include "platform/system/EventWait.h"
#include "platform/system/FileSystem.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>
#include <memory>

using MainFormSupport::stepAndGoOn;

namespace {
const QString kMainFormPostScanStoreModule = QStringLiteral("Main_Form");
const QString kPostScanStoreProcedure = QStringLiteral("twnTwain_PostScan");
const QString kEnhancementCaption = QStringLiteral("Applying Enhancement(s) ... Please Wait");
const QString kNextDocument = QStringLiteral("Place the next document on the scanner now ...");
// Used as a mask on ImageEnhancementEnabled(), so other bits do not matter: 5 & 4 gives 4 and the
// clean-up runs on scanned pages, 3 & 4 gives 0 and it does not.
constexpr int kScanningBit = 4;

// Always false, for "return logFailure(...)"; a call on its own only logs.
bool logFailure(const QString& procedure, const QString& text)
{
    Debug_Code::LogError(kMainFormPostScanStoreModule, procedure, text);
    return false;
}

// Waits ms milliseconds while the window goes on.
void pauseWithEvents(int32_t ms)
{
    // The timer's handler holds a reference to this local. The timer is declared after it and so
    // is destroyed first, which means the handler cannot fire on a dead variable.
    bool elapsed = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&elapsed] { elapsed = true; });
    timer.start(ms);
    EventWait::until([&] { return elapsed; });
}
} // namespace

// Returns false only when no working file exists at the end; postScanCall then skips
// postScanEndSteps. True does not mean that every page was stored: pages that failed have been
// reported by then and stay in the session page file. The order matters: the rest of a replaced
// range is removed before the reload, and the next batch starts last, because postScanRestart
// changes doc.ActionName, which the steps before it still read.
bool Main_Form::postScanStore()
{
    JobSettings_Class* job = CurrentJobIfLoaded();
    UserSettings_Class& user = RequireUserSettings();
    CaptureGlobals& capture = Capture();
    const QString working = user.TempFilePath(0);
    const QString sessionFile = user.TempFilePath(7);
    const PostScanRules::StoreMode mode = PostScanRules::StoreModeOf(doc.ActionName);
    const bool enhance = job && (job->ImageEnhancementEnabled() & kScanningBit) != 0;
    // Cleared before the pages are stored, so that an end-of-batch event still waiting in
    // postScanArrived's queue does not start a second store for the same pages.
    m_postScanPagesTaken = false;

    const bool sessionFileExists = QFileInfo::exists(sessionFile);
    const int32_t pages = sessionFileExists ? ImageControl::pageCount(sessionFile) : 0;
    QList<int> notStored;
    int32_t keptStoredToo = 0; // stored pages the session page file could not be rid of
    // A file with bytes in it but no countable page. The loop below does not run for it and
    // notStored stays empty, which would look like full success, so this flag is what keeps the
    // file from being deleted. A file of zero bytes does not count as unreadable and is removed.
    bool unreadable = sessionFileExists && pages < 1 && QFileInfo(sessionFile).size() > 0;
    {
        // The progress window, unless a command over all pages holds it already.
        const bool progress = enhance && pages > 0 && !StatusDisplay_Form::loaded();
        // The same flag decides about closing the window after the loop, so a progress window that
        // another command opened is neither changed nor closed here.
        if (progress) {
            StatusDisplay_Form::mnMax = pages;
            StatusDisplay_Form::mcCaption = kEnhancementCaption;
            StatusDisplay_Form::instance().showOwnedBy(this);
            QCoreApplication::processEvents();
        }
        // The QA display flips this same state while the pages arrive. It is set back here so that
        // the clean-up chain starts at page 1 from a known side, whatever the display left behind.
        capture.Cleanup.DuplexFlipState = true;
        // Reset only at the start of an action. When several batches are stored under one action
        // the shift must carry on, or later pages would be put in the wrong place.
        if (doc.mnImageCount == 0) m_postScanSplitExtra = 0;
        for (int32_t j = 1; j <= pages; ++j) {
            bool stored = false;
            // The flag starts as false and is set when postScanStorePage returns, so a step that
            // breaks off counts as a page not stored and its scan is kept.
            stepAndGoOn(kPostScanStoreProcedure, [&] { stored = postScanStorePage(sessionFile, j); });
            if (stored) {
                // Counts scanned pages, not pages written. A split page adds 1 here although two
                // pages went in, and a page dropped by the clean-up adds 1 although none did;
                // m_postScanSplitExtra holds the difference.
                ++doc.mnImageCount;
                doc.mcFileName = working;
            } else {
                notStored << j;
            }
            if (progress) {
                Globals_Code::SetStatusProgressValue(j);
                QCoreApplication::processEvents();
            }
        }
        Common_Functions::DeleteFileIfExists(user.TempFilePath(6));
        // The session page file goes only when every page is in the working file; what
        // did not get there stays in it.
        if (!unreadable && notStored.isEmpty()) {
            Common_Functions::DeleteFileIfExists(sessionFile);
            // Its pages are all in the document: one left would be offered again as not stored.
            if (QFileInfo::exists(sessionFile))
                logFailure(kPostScanStoreProcedure, QStringLiteral("The scan file ") + sessionFile +
                                                        QStringLiteral(" could not be removed; every page of it "
                                                                       "is in the document"));
        } else if (!notStored.isEmpty() && notStored.size() < pages) {
            // Rewrites the file with just the failed pages. With 5 pages of which 2 and 4 failed,
            // it ends up with two pages; if the rewrite fails, keptStoredToo becomes 5 - 2 = 3 for
            // the message below. When every page failed the file is already right and is left
            // alone.
            QString error;
            if (!TiffFile::writePages(sessionFile, notStored, sessionFile, &error)) {
                logFailure(kPostScanStoreProcedure, QStringLiteral("The scan file keeps every page: ") + error);
                keptStoredToo = pages - int32_t(notStored.size());
            }
        }
        if (progress) StatusDisplay_Form::unload();
    }
    if (unreadable) {
        const QString text = QStringLiteral("The scan file ") + sessionFile +
                             QStringLiteral(" could not be read; it is kept and nothing was stored from it.");
        logFailure(kPostScanStoreProcedure, text);
        MsgBox(text, MsgBoxStyle::Critical);
    } else if (!notStored.isEmpty()) {
        QString text = PostScanRules::PagesNotStoredMessage(int32_t(notStored.size()), sessionFile);
        if (keptStoredToo > 0)
            text += QStringLiteral("\r\nThat file still holds the %1 page(s) that were stored as well.")
                        .arg(keptStoredToo);
        logFailure(kPostScanStoreProcedure, text);
        MsgBox(text, MsgBoxStyle::Critical);
    }

    // The rest of a replaced range. Not when pages failed: those pages are still to come.
    if (mode == PostScanRules::StoreMode::Replace && doc.mnImageCount < doc.mnNumPages &&
        !capture.ImportThroughPostScan && notStored.isEmpty() && !unreadable)
        stepAndGoOn(kPostScanStoreProcedure, [&] { postScanRemoveRest(); });
    // Cleared only after the test above has read it. Left set, it would make the next postScanCall
    // skip the intake of its page and store at once.
    capture.ImportThroughPostScan = false;
    // The batch details window counts the pages of its batch and may be saved now.
    Batch_Form* batchWindow = Startup().BatchFormLoaded ? Batch_Form::instance() : nullptr;
    if (Startup().IsBatchMode && batchWindow && !doc.mcBatchName.isEmpty())
        stepAndGoOn(kPostScanStoreProcedure, [&] {
            // A page count below zero is shown as 0.
            batchWindow->setCountPanel(QStringLiteral("Pages: ") +
                                       QString::number(std::max(0, ImageFiles::pageCount(doc.mcFileName))));
            if (batchWindow->lbAllValid(QStringLiteral(" "))) batchWindow->setSaveEnabled(true);
        });

    // Close the scanner session, or keep it for the next batch.
    const QString scanner = ScanImport_Code::GetCurrentScannerName();
    const auto closesEachBatch = [&](const QString& sourceText) {
        return ScanImport_Code::ModelRuleApplies(ScanImport_Code::ScannerModelRule::CloseAfterEachBatch,
                                                 scanner, sourceText);
    };
    // The rule is checked against the source text of the main window when that is visible, and
    // against the batch window's own source panel in batch mode. One match is enough to close the
    // session.
    const bool widetwain =
        (isVisible() && closesEachBatch(ScanImport_Code::SourceText())) ||
        (Startup().IsBatchMode && batchWindow && closesEachBatch(batchWindow->sourcePanel()));
    const bool closeSession = (job && job->CloseTwainAfterScan()) || widetwain;
    if (closeSession && m_twain) m_twain->CloseSession();
    QCoreApplication::processEvents();

    // Reached without a working file when, for example, every page of a first scan failed or was
    // dropped by the clean-up.
    if (!QFileInfo::exists(working)) {
        // Nothing to show: the QA display goes.
        for (int i = 0; i < int(picThumb.size()); ++i) {
            picThumb[i]->clear();
            picThumb[i]->hide();
            picThumbBorder[i]->hide();
            lblPageNum[i]->hide();
        }
        picImage->clear();
        return false;
    }
    const StartupGlobals& s = Startup();
    stepAndGoOn(kPostScanStoreProcedure, [&] {
        // Worked out from the action that has just been stored, so it has to come before
        // postScanRestart turns the action into APPEND.
        const int32_t start = PostScanRules::ReloadStartPage(doc.ActionName, doc.mnStart);
        QString batch;
        if ((s.IsBatchMode && s.BatchFormLoaded) || doc.mbProfile || doc.mbQA) {
            if (doc.mbProfile) doc.mbKeepSeparator = true;
            batch = doc.mcBatchName;
        }
        gxLoadImageFile(working, batch, start, false, false);
    });
    // Set after the reload, so the document ends up marked as modified whatever the load does with
    // the flag.
    doc.mbDocumentModified = true;
    stepAndGoOn(kPostScanStoreProcedure, [&] { OpenMarkupToolsForProfiling(); });
    // A session that was to be closed after the batch must not be opened again, so the restart is
    // left out then.
    if (!closeSession) postScanRestart();
    return true;
}

// Stores one scanned page, as one page or as two split parts, and returns true when no part
// failed. A page the clean-up dropped also counts as done, with nothing written, so it leaves the
// session page file. On false the whole scan stays there, even if one of its parts got into the
// document.
bool Main_Form::postScanStorePage(const QString& sessionFile, int32_t j)
{
    JobSettings_Class* job = CurrentJobIfLoaded();
    if (!job) return false;
    UserSettings_Class& user = RequireUserSettings();
    const QString working = user.TempFilePath(0);
    const PostScanRules::StoreMode mode = PostScanRules::StoreModeOf(doc.ActionName);
    const bool inPlace = mode != PostScanRules::StoreMode::Append;
    const bool enhance = (job->ImageEnhancementEnabled() & kScanningBit) != 0;
    const bool split = enhance && job->SplitPercentage() > 0;
    // These two numbers must match the files ApplyImageEnhancement uses: it works on file 2 when
    // called without a path, and reads file 6 when it appends.
    const QString buffer = user.TempFilePath(inPlace ? 2 : 6);
    const auto fail = [&](const QString& why) {
        return logFailure(kPostScanStoreProcedure, QStringLiteral("Scanned page %1 was not stored: %2").arg(j).arg(why));
    };

    picTMP.unload();
    if (!picTMP.load(sessionFile, j)) return fail(picTMP.lastError());
    Common_Functions::DeleteFileIfExists(buffer);
    Image_Code::SetTiffSaveCompression(picTMP, job->UseUncompressedColourTIFS(),
                                       job->UseLosslessCompression());
    picTMP.setSaveFileType(ImageControl::SaveFileType::Tiff);
    picTMP.setAppendOnSave(false);
    picTMP.setSaveFileName(buffer);
    if (!picTMP.save()) return fail(picTMP.lastError());

    // Both parts of a split page go to the same place, the second part first, so that
    // they end up in order.
    const int32_t position = doc.mnStart + doc.mnImageCount + m_postScanSplitExtra;
    int32_t stored = 0;
    bool ok = true;
    // When inserting at place 6, the first pass puts its part at 6 and the second pass pushes it
    // to 7. A failed part does not end the loop: the other part is still tried, and ok stays
    // false.
    for (int32_t part = split ? 2 : 1; part >= 1; --part) {
        QString error;
        if (inPlace) {
            // The reversed order is asked for only when inserting, where the later part lands in
            // front of the earlier one. When appending, the parts go in as they come. A split
            // implies the clean-up is on, so the call below writes the part from picTMP into the
            // buffer.
            if (split) SplitImage(part, true);
            if (enhance) {
                const EnhancementResult r = ApplyImageEnhancement(QString(), j);
                if (r == EnhancementResult::Failed) {
                    ok = fail(QStringLiteral("the clean-up could not write it"));
                    continue;
                }
                if (r == EnhancementResult::Dropped) continue;
            }
            if (ImageControl::insertPage(buffer, working, position, &error))
                ++stored;
            else
                ok = fail(error);
            // Removed after each part, so a part inserted in one pass cannot be inserted again in
            // the next.
            Common_Functions::DeleteFileIfExists(buffer);
        } else {
            if (split) {
                SplitImage(part, false);
                Common_Functions::DeleteFileIfExists(buffer);
                // The name has to be set again in each pass: ApplyImageEnhancement leaves picTMP
                // pointing at the working file, and saving there without append would write the
                // part over the document.
                picTMP.setSaveFileName(buffer);
                picTMP.setAppendOnSave(false);
                if (!picTMP.save()) {
                    ok = fail(picTMP.lastError());
                    continue;
                }
            }
            if (enhance) {
                const EnhancementResult r = ApplyImageEnhancement(working, j);
                // A dropped part matches neither branch: it adds nothing to stored and does not
                // make the page fail.
                if (r == EnhancementResult::Failed)
                    ok = fail(QStringLiteral("it could not be added to the document"));
                else if (r == EnhancementResult::Stored)
                    ++stored;
            } else if (PostScanRules::AppendScannedPage(buffer, working, &error)) {
                ++stored;
            } else {
                ok = fail(error);
            }
        }
    }
    if (!ok) {
        // Parts that did get in move the places of the pages after them.
        m_postScanSplitExtra += stored;
        return false;
    }
    // Old pages are taken out only while the range lasts. With mnNumPages 2, the scans made at
    // mnImageCount 0 and 1 each remove one old page, and a third scan is only inserted.
    if (mode == PostScanRules::StoreMode::Replace && doc.mnImageCount < doc.mnNumPages) {
        // The old page that stood where the new one went; its QA mark goes with it.
        QString error;
        // The old page has been pushed behind the new ones: with position 3 and two parts stored
        // it is now at 5. If the clean-up dropped the scan, stored is 0 and the old page at 3 is
        // removed without a successor.
        if (!ImageControl::deletePage(working, position + stored, &error)) {
            // The new page is in; the old one beside it is the operator's to take out.
            const QString text =
                QStringLiteral("The replaced page %1 stays in the document beside its new scan: %2")
                    .arg(position)
                    .arg(error);
            logFailure(kPostScanStoreProcedure, text);
            MsgBox(text, MsgBoxStyle::Critical);
        } else if (doc.mbQA)
            postScanUnmarkQA(position);
    }
    // The caller adds 1 for the page itself, so only the difference goes here: +1 for a page split
    // in two, 0 for a plain page, -1 for a dropped one.
    m_postScanSplitExtra += stored - 1;
    return true;
}

// The marks are keyed by the page number as text. When none is left, the QA button and menu are
// switched off.
void Main_Form::postScanUnmarkQA(int32_t page)
{
    if (!doc.moPageQAd) return;
    const QString key = QString::number(page);
    if (doc.moPageQAd->HasKey(key)) doc.moPageQAd->Remove(key);
    if (doc.moPageQAd->Count() == 0) {
        if (QAction* qa = menus->button(QStringLiteral("QA"))) qa->setEnabled(false);
        if (menus->mnuQA) menus->mnuQA->menuAction()->setEnabled(false);
    }
}

void Main_Form::postScanRemoveRest()
{
    const int32_t rest = doc.mnNumPages - doc.mnImageCount;
    if (MsgBox(PostScanRules::RemainingPagesQuestion(doc.mnNumPages, doc.mnImageCount),
               MsgBoxStyle::YesNo + MsgBoxStyle::Question, PostScanRules::kRemainingPagesTitle) != MsgBoxResult::Yes)
        return;
    const QString working = RequireUserSettings().TempFilePath(0);
    // Each delete moves the following pages up, so the same place is used every time. Example:
    // mnStart 4, a range of 5 pages, 3 scanned, no split. The old pages 7 and 8 are left, and two
    // deletes at 7 remove both.
    const int32_t at = doc.mnStart + doc.mnImageCount + m_postScanSplitExtra;
    for (int32_t k = 0; k < rest; ++k) {
        QString error;
        if (!ImageControl::deletePage(working, at, &error)) {
            const QString text = QStringLiteral("The rest of the replaced pages stays in the document: ") + error;
            logFailure(kPostScanStoreProcedure, text);
            MsgBox(text, MsgBoxStyle::Critical);
            break;
        }
    }
    if (doc.mbQA) {
        for (int32_t k = doc.mnImageCount; k < doc.mnNumPages; ++k)
            postScanUnmarkQA(doc.mnStart + k);
    }
}

// Starts the next batch in one of two ways: at once for scanner models that need a fresh session
// after each batch, otherwise after the book scanning delay, if the job has one. In both the
// session is closed and opened again, and the action is switched to append first, because the
// handler reads doc.ActionName for each page that comes in.
void Main_Form::postScanRestart()
{
    JobSettings_Class* job = CurrentJobIfLoaded();
    if (!job) return;
    TwainControl& twain = twnTwain();
    const QString working = RequireUserSettings().TempFilePath(0);
    // The next batch is appended; the view lands on its first page.
    const auto nextBatchAppends = [&] {
        doc.ActionName = QStringLiteral("APPEND");
        // With 5 pages in the working file the index is 5; a count below zero is taken as 0.
        doc.FirstNewPageIndex = std::max(0, ImageControl::pageCount(working));
    };
    const auto reopen = [&] {
        twain.setApplicationIdentity(QStringLiteral("Velmora"), twain.ProductFamily(), twain.VersionInfo());
        // A failure is only logged here. The acquire that follows is what tells the operator when
        // no scan takes place.
        if (!twain.OpenSession())
            Debug_Code::LogError(kMainFormPostScanStoreModule, QStringLiteral("postScanRestart"), twain.ErrorText());
    };
    // The pages scanned so far are stored; a next batch the scanner did not take is told.
    const auto acquire = [&] {
        if (twain.Acquire()) return;
        const QString text = QStringLiteral("The scanner did not scan the next batch: ") + twain.ErrorText();
        Debug_Code::LogError(kMainFormPostScanStoreModule, QStringLiteral("postScanRestart"), text);
        MsgBox(text, MsgBoxStyle::Critical);
    };
    if (ScanImport_Code::ModelRuleApplies(ScanImport_Code::ScannerModelRule::RestartAfterEachBatch,
                                          ScanImport_Code::GetCurrentScannerName(),
                                          ScanImport_Code::SourceText())) {
        nextBatchAppends();
        twain.CloseSession();
        reopen();
        twain.setShowUI(true);
        acquire();
        return;
    }
    const PostScanRules::BookScanWait wait = PostScanRules::BookScanningWait(job->ScanDelaySeconds());
    if (!wait.restart) return;
    nextBatchAppends();
    twain.CloseSession();
    auto dialog = std::make_unique<Progress_Dialog>(this);
    dialog->ShowDialog(QStringLiteral("Book Scanning Mode"), true, kNextDocument, true,
                       job->ScanDelaySeconds() - 1, false, 10, true);
    int32_t l = 0;
    // Waits at least once and looks for a cancel after each pause, so a cancel takes effect at the
    // end of the current step. With 10 steps, l runs from 0 to 9, which makes ten pauses of
    // stepMs.
    for (;; ++l) {
        QCoreApplication::processEvents();
        pauseWithEvents(wait.stepMs);
        QCoreApplication::processEvents();
        if (dialog->UserCancelled()) {
            dialog->UpdateStatus(QStringLiteral("User Cancelled Operation ..."), 0);
            Debug_Code::LogMessage(QStringLiteral("Book scanning cancelled by the operator"),
                                   Debug_Code::Info);
            // After a cancel the scanner session stays closed and the action stays APPEND; the
            // dialog goes with its unique_ptr.
            return;
        }
        dialog->UpdateStatus(kNextDocument, l);
        if (l >= wait.steps - 1) break;
    }
    dialog->UpdateStatus(QStringLiteral("Scanning Next Page ..."), l);
    reopen();
    bool configured = true;
    // Runs on the reopened session. If the configuration fails, no scan is started.
    if (!job->UseNMFD()) configured = ScanImport_Code::ConfigureScanner(twain, 0, doc);
    // The dialog is taken down before the scan, so it does not stand over the window while pages
    // arrive.
    dialog.reset();
    if (configured) acquire();
}

// Also runs after a call that only took in a page and stored nothing, so these menu states are set
// again for each page of a batch. With no job loaded, saving counts as allowed.
void Main_Form::postScanEndSteps()
{
    const StartupGlobals& s = Startup();
    JobSettings_Class* job = CurrentJobIfLoaded();
    stepAndGoOn(kPostScanStoreProcedure, [&] {
        if (s.IsEditMode || doc.mbQA || s.IsNoDocsMode) {
            const bool allowed = !(job && job->DisableSave());
            menus->mnuSaveImage->setEnabled(allowed);
            if (QAction* save = menus->button(QStringLiteral("Save"))) save->setEnabled(allowed);
            if (s.IsEditMode || s.IsNoDocsMode) menus->mnuSaveImageAs->setEnabled(allowed);
        }
        doc.SourceIsScan = isDocumentLoaded();
        if (doc.SourceIsScan && s.IsNoDocsMode) lxSetMenus(QStringLiteral("NODOCS_OPEN_FULL"));
    });
    QCoreApplication::processEvents();
}

// Works as a pair of calls on picTMP. The call with part 2 splits the page, leaves one part in the
// control and writes the other to a file; the call with part 1 loads that file. The file is needed
// because the clean-up and saving of the first part reuse picTMP in between. Calling with part 1
// first finds nothing to load.
void Main_Form::SplitImage(int32_t pagePart, bool reverseOrder)
{
    JobSettings_Class* job = CurrentJobIfLoaded();
    if (!job) return;
    const CleanUp_Code::CleanUpSettings settings = CleanUp_Code::CleanUpSettings::FromJob(*job);
    if (settings.SplitPercentage <= 0) return;
    UserSettings_Class& user = RequireUserSettings();
    const QString aside = FileSystem::BuildPath(user.CachePath(), QStringLiteral("~Velmoratmp2_2.tif"));
    if (pagePart >= 2) {
        const auto [first, second] = CleanUp_Code::SplitImage(picTMP.image(), settings.SplitPercentage,
                                                              settings.SplitHorizontal, reverseOrder);
        ImageControl other;
        other.assignImage(second);
        // The new control holds only the bare image, so the tags of the scanned page are carried
        // over by hand.
        for (uint32_t tag : {Image_Code::kSoftwareTag, Image_Code::kDateTimeTag})
            if (const auto value = picTMP.tagValue(tag))
                DropResult(other.addTag(tag, ImageControl::kTagTypeAscii, *value),
                           "both tags are ASCII tags that are always copied");
        Image_Code::SetTiffSaveCompression(other, job->UseUncompressedColourTIFS(),
                                           job->UseLosslessCompression());
        other.setSaveFileType(ImageControl::SaveFileType::Tiff);
        other.setSaveFileName(aside);
        // Removed before the save, so that if the save fails, the second call cannot pick up a
        // part left from an earlier page.
        Common_Functions::DeleteFileIfExists(aside);
        // Without the part put aside the second call stores nothing, and the page stays in
        // the session page file as not stored.
        if (!other.save())
            logFailure(QStringLiteral("SplitImage"),
                       QStringLiteral("The second part of the page was not kept: ") + other.lastError());
        picTMP.assignImage(first);
        return;
    }
    // The part put aside; without it the control is left empty, so that nothing stores
    // the first part twice.
    picTMP.unload();
    if (!picTMP.load(aside, 1))
        logFailure(QStringLiteral("SplitImage"),
                              QStringLiteral("The second part of the page is missing: ") + picTMP.lastError());
    Common_Functions::DeleteFileIfExists(aside);
}

// Cleans one page and writes it. With no path the page comes from file 2, or from picTMP when it
// is a split part, and the result replaces file 2 for the caller to insert. With a path the page
// comes from file 6 and is appended to that file. Dropped means the chain rejected the page, which
// the caller does not treat as an error.
Main_Form::EnhancementResult Main_Form::ApplyImageEnhancement(const QString& imagePath, int32_t pageNumber)
{
    const QString proc = QStringLiteral("ApplyImageEnhancement");
    Debug_Code::LogMessage(QStringLiteral("Commenced Applying Image Enhancement"), Debug_Code::Info);
    JobSettings_Class* job = CurrentJobIfLoaded();
    if (!job) return EnhancementResult::Failed;
    UserSettings_Class& user = RequireUserSettings();
    const QString pageFile = user.TempFilePath(2);
    const QString scannedPage = user.TempFilePath(6);
    const CleanUp_Code::CleanUpSettings settings = CleanUp_Code::CleanUpSettings::FromJob(*job);
    const bool split = settings.SplitPercentage > 0;
    const auto failed = [&](const QString& why) {
        logFailure(proc, QStringLiteral("Page %1: %2").arg(pageNumber).arg(why));
        return EnhancementResult::Failed;
    };
    const auto savePage = [&](const QString& file, bool append) {
        Image_Code::SetTiffSaveCompression(picTMP, job->UseUncompressedColourTIFS(),
                                           job->UseLosslessCompression());
        PostScanRules::StampScannedPage(picTMP);
        picTMP.setSaveFileType(ImageControl::SaveFileType::Tiff);
        picTMP.setSaveFileName(file);
        picTMP.setAppendOnSave(append);
        const bool saved = picTMP.save();
        // picTMP is shared with the intake and the store, so the append mode must not stay on: a
        // later save to a buffer would add a page instead of starting a new file.
        picTMP.setAppendOnSave(false);
        return saved ? EnhancementResult::Stored : failed(picTMP.lastError());
    };

    if (!settings.anyPageStep(true)) {
        if (imagePath.isEmpty()) {
            // The page stays as saved; a part of a split page is saved in its place.
            if (!split) return EnhancementResult::Stored;
            // File 2 still holds the whole scanned page, saved before the split. Without this
            // replacement the caller would insert the full page instead of the part.
            Common_Functions::DeleteFileIfExists(pageFile);
            return picTMP.hasImage() ? savePage(pageFile, false) : failed(QStringLiteral("no page part"));
        }
        QString error;
        return PostScanRules::AppendScannedPage(scannedPage, imagePath, &error) ? EnhancementResult::Stored
                                                                        : failed(error);
    }

    // The page: the last page of the scanned-page buffer, page 1 of the page file, or the
    // part of a split page already in the control.
    if (!imagePath.isEmpty()) {
        picTMP.unload();
        const int32_t last = ImageControl::pageCount(scannedPage);
        if (last < 1 || !picTMP.load(scannedPage, last)) return failed(picTMP.lastError());
    } else if (!split) {
        picTMP.unload();
        if (!picTMP.load(pageFile, 1)) return failed(picTMP.lastError());
    }
    // Also catches a split whose second part could not be loaded: SplitImage leaves the control
    // empty then.
    if (!picTMP.hasImage()) return failed(QStringLiteral("no page"));

    // The chain works on a copy, which goes back into the control only when the page is kept.
    PixImage page = picTMP.copyImage();
    if (!CleanUp_Code::CleanPage(page, pageNumber, settings, Capture().Cleanup, CleanUp_Code::ChainKind::Scan,
                                 kMainFormPostScanStoreModule, proc))
        return EnhancementResult::Dropped;
    picTMP.assignImage(page);

    if (imagePath.isEmpty()) {
        Common_Functions::DeleteFileIfExists(pageFile);
        return savePage(pageFile, false);
    }
    // The first page starts the file and later ones are appended to it.
    return savePage(imagePath, !PostScanRules::HoldsNoPageYet(imagePath));
}
