// The scan session: a job's scan into the working document (scanner choice, the job's
// scanner settings, one or two passes, the manual-duplex interleave, page order,
// blank-page deletion and the summary), the session through the scanner's own dialog,
// the Scan menu's Append, Insert and Replace, and the job's output prompt.

#include "connectors/odma/ODMA_Code.h"
#include "mainwindow/Main_Form.h"

#include "capture/CaptureGlobals.h"
#include "capture/Image_Code_TiffPages.h"
#include "capture/ScanImport_Code_Configure.h"
#include "capture/ScanImport_Code_Negotiate.h"
#include "capture/ScanSessionRules.h"
#include "connectors/odma/ODMA_Code.h"
#include "forms/JobOutputSettings_Prompt.h"
#include "forms/Job_Form.h"
#include "forms/SelectPages_Form.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Main_FormSupport.h"
#include "mainwindow/StatusDisplay_Form.h"
#include "output/ProfileGlobals.h"
#include "pageedit/Separators_Code.h"
#include "platform/imaging/ImageControl.h"
#include "platform/scan/TwainControl.h"
#include "settings/Globals_Code_Shared.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/SettingsObject.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QScopedValueRollback>

namespace {
// Errors from the scan session are logged under this name; the menu handlers further down log
// theirs under "Main_Form".
const QString kMainFormScanSessionModule = QStringLiteral("ScanImport_Code");
// Values of doc.ActionName, by which StartScanning tells an append or a replace from other scans.
// The action may also be empty: the job window is opened for an append without one.
const QString kAppend = QStringLiteral("APPEND");
const QString kInsert = QStringLiteral("INSERT");
const QString kReplace = QStringLiteral("REPLACE");

// For files whose removal may fail without stopping the scan. Where a leftover would mix old pages
// into a new document, StartScanning uses workingFileEmptied instead, which stops the session.
void removeFile(const QString& file)
{
    DropResult(Common_Functions::RemoveFileOrName(kMainFormScanSessionModule, QStringLiteral("StartScanning"), file),
               "a scan file or undo file that stays is named in the log and kept aside by the next session");
}

// Pages an earlier batch could not store are moved aside before a new session starts its
// page file afresh; the operator hears where they went, or that the session cannot start.
[[nodiscard]] bool keepUnstoredPages(const QString& sessionFile)
{
    QString kept;
    // A false result must end the start: StartScanning removes the session file soon after this
    // check, and the pages in it would go with that file.
    if (!ScanSessionRules::MoveUnstoredPagesAside(sessionFile, QDateTime::currentDateTime(), &kept)) {
        const QString text = QStringLiteral("Scanned pages that could not be stored earlier are in ") +
                             sessionFile +
                             QStringLiteral(", which could not be moved aside.  Please move that file to "
                                            "another folder before scanning again.");
        Debug_Code::LogError(kMainFormScanSessionModule, QStringLiteral("StartScanning"), text);
        MsgBox(text, MsgBoxStyle::Critical);
        return false;
    }
    // An empty name after a successful call means that there was nothing to move, so the operator
    // is told nothing.
    if (kept.isEmpty()) return true;
    const QString text = QStringLiteral("Scanned pages that could not be stored earlier were moved to ") +
                         kept + QStringLiteral(" and can be added from there.");
    Debug_Code::LogMessage(text, Debug_Code::Warning);
    MsgBox(text, MsgBoxStyle::Information);
    return true;
}
} // namespace

// Returns true when capture may go ahead, also when there is nothing to ask: no current job, a job
// that does not prompt, or a document already loaded. False means that the caller must start
// nothing, either because the operator declined or because the prompt or its values failed.
bool Main_Form::PromptForJobOutputSettings()
{
    const QString proc = QStringLiteral("PromptForJobOutputSettings");
    JobSettings_Class* job = RequireSettings().CurrentJob();
    if (!job || !job->PromptForJobOutputSettings() || isDocumentLoaded()) return true;
    SetMousePointerToCross(ScreenPointer::Cross);
    JobOutputSettings_Prompt prompt(this);
    bool accepted = true;
    // A prompt that failed is not taken for the operator's yes.
    if (!Trap(kMainFormScanSessionModule, proc, [&] {
            // The present folder, base name and number of the job are offered as the starting
            // values.
            accepted = prompt.Prompt(job->DefOutputDirectory(), job->ImageBaseFilename(),
                                     QString::number(job->ImageBaseNumber()));
        }))
        accepted = false;
    if (!accepted) {
        SetMousePointerToHourglass();
        return false;
    }
    // The operator's output folder and name hold for this run; when they cannot be taken,
    // nothing is captured under the job's own.
    if (!Trap(kMainFormScanSessionModule, proc, [&] {
            // The values hold for this run; they are not written to the stored job.
            const AutoModeScope saving(*job, false, false);
            // The setters belong inside this lambda, since the scope object above ends with it. An
            // error in one of them is caught by the Trap and turns into the refusal below.
            job->setDefOutputDirectory(prompt.DefaultOutputFolder());
            job->setImageBaseFilename(prompt.ImageBaseFilename());
            // Text that is not a whole number converts to 0, and 0 then becomes the job's number
            // for the run.
            job->setImageBaseNumber(prompt.ImageNextNumber().toInt());
        })) {
        MsgBox(QStringLiteral("The output settings you entered could not be taken: ") + Err::current().description +
                   QStringLiteral(". Nothing was started."),
               MsgBoxStyle::Critical);
        SetMousePointerToHourglass();
        return false;
    }
    SetMousePointerToHourglass();
    QCoreApplication::processEvents();
    return true;
}

// Runs one scan into the working document: checks and questions first, then one or two acquisition
// passes, then page order, blank pages and the summary. A firstPage or pagesToScan of 0 or less
// leaves the value already in doc. False means that a check or the setup refused; a session whose
// acquisition failed still returns true, because endAfterFailure has dealt with its pages.
bool Main_Form::StartScanning(int32_t firstPage, int32_t pagesToScan)
{
    const QString proc = QStringLiteral("StartScanning");
    VelmoraSettings_Class& root = RequireSettings();
    UserSettings_Class& user = root.UserSettings();
    JobSettings_Class* job = root.CurrentJob();
    CaptureGlobals& capture = Capture();

    Debug_Code::LogMessage(QStringLiteral("Commenced Scan Button Processing"), Debug_Code::Info);
    capture.CaptureSource = CaptureSourceType::Scan;
    if (!job) {
        Debug_Code::LogError(kMainFormScanSessionModule, proc, QStringLiteral("There is no current job"));
        return false;
    }
    if (!job->EnableScannerProcessing()) {
        MsgBox(QStringLiteral("Scanner is offline or unplugged! Please fix the problem and restart Velmora"),
               MsgBoxStyle::Critical);
        return false;
    }
    // The setting is a set of bits and the one worth 4 decides here: 4, 5 and 6 switch enhancement
    // on for scans, 3 does not. Page reordering and blank-page deletion at the end both depend on
    // it.
    const bool enhanceScans = (job->ImageEnhancementEnabled() & 4) != 0;
    // This flag governs recovery after a failure and the skipping of blank-page deletion, whereas
    // twoPasses governs the loop. They are kept apart because twoPasses also weighs UseNMFD().
    const bool manualDuplexJob = job->ScannerHasManualDuplex() && job->UseManualDuplex();
    const bool twoPasses =
        ScanSessionRules::IsManualDuplex(job->ScannerHasManualDuplex(), job->UseManualDuplex(), job->UseNMFD());
    // This is a warning and changes nothing itself; the later steps test manualDuplexJob again and
    // leave the deletion out.
    if (enhanceScans && job->IEDeleteBlankPages() && manualDuplexJob)
        MsgBox(QStringLiteral(
                   "Blank pages can not be deleted whilst scanning in manual duplex mode.  This setting "
                   "will be ignored."),
               MsgBoxStyle::Exclamation, QStringLiteral("Ignoring Delete Blank Pages option"));

    const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass, pagePointer());
    // Asked before the scanner is selected or a file is touched, so declining leaves the document
    // and its files as they were.
    if (!PromptForJobOutputSettings()) return false;

    TrapAndGoOn(kMainFormScanSessionModule, proc, [&] {
        // Done once for the session and not for each pass, so the separator count in the closing
        // summary can run across both passes.
        capture.Cleanup.reset(); // orientation, duplex flip, separator state and count
        doc.BlankPagesDeleted = -1;
    });

    TwainControl& twain = twnTwain();
    if (!ScanSessionRules::SelectJobScanner(twain, *job)) {
        MsgBox(QStringLiteral("Invalid scanner selected!. Please select a valid scanner!"),
               MsgBoxStyle::Critical);
        return false;
    }
    // Read after the job's scanner has been selected, because the same text serves the whole
    // session in the model rules and in judging a failed acquisition.
    const QString sourceText = ScanImport_Code::SourceText();
    // The working file is the document that the interleave and the restore rewrite. The session
    // file holds pages that came from the scanner until twnTwain_PostScan has put them into the
    // document.
    const QString workingFile = user.TempFilePath(0);
    const QString sessionFile = user.TempFilePath(7);

    // Has to come before the next block, which removes the session file.
    if (!keepUnstoredPages(sessionFile)) return false;
    TrapAndGoOn(kMainFormScanSessionModule, proc, [&] {
        m_postScanWriteBackTold = false;
        // A scan session ends an input-queue run.
        ProfilingGlobals& polling = Profiling();
        polling.QueueRunning = false;
        polling.StopPolling = true;
        polling.QueueKeepPolling = false;
        doc.DocumentSaved = false;
        doc.AllPagesOutput = false;
        doc.InsertTargetFile.clear();
        doc.DocumentOpenedFromFile = false;
        removeFile(sessionFile);
        // Taken before any page is added, since restorePreScanPages goes back through Undo All
        // whenever an undo file exists.
        Globals_Code::CreateUndoFile();
    });
    // A new document starts on an empty working file: one that could not be removed holds
    // an earlier document's pages, which the scan would be added to. No scan starts then.
    const auto workingFileEmptied = [&](const QString& path) {
        if (Common_Functions::RemoveFileOrName(kMainFormScanSessionModule, proc, path)) return true;
        MsgBox(QStringLiteral("A new document cannot be started: the working file ") + QDir::toNativeSeparators(path) +
                   QStringLiteral(" holds the pages of an earlier document and could not be removed. The "
                                  "details are in the error log."),
               MsgBoxStyle::Critical);
        return false;
    };
    // With no document open there is no earlier state to return to. Once the undo file is gone, a
    // failed manual-duplex session ends in restorePreScanPages with a cleared window instead of an
    // undo.
    if (!isDocumentLoaded() && doc.ActionName != kAppend) {
        removeFile(user.UndoFilePath());
        if (!workingFileEmptied(workingFile)) return false;
    }
    TrapAndGoOn(kMainFormScanSessionModule, proc, [&] {
        // The flag may still be set from an earlier two-pass session; it is raised again only
        // after the fronts are in.
        capture.ManualDuplexBackPass = false;
        doc.ManualSeparatorPages = false;
        capture.ImportThroughPostScan = false;
        if (Startup().IsNoDocsMode) mbZoomMode = true;
    });
    TrapAndGoOn(kMainFormScanSessionModule, proc, [&] {
        // After a folder or file import the pages now being scanned count as a change to that
        // document. Otherwise the input path is cleared, as the document no longer comes from a
        // file.
        if (doc.SourceIsFolderImport || doc.SourceIsFileImport) {
            doc.DocumentChanged = true;
        } else {
            Startup().InputFilePath.clear();
            // Loads during the session keep the separator list that blank-page deletion uses.
            if (enhanceScans && job->IEDeleteBlankPages() && !manualDuplexJob)
                doc.ManualSeparatorPages = true;
        }
    });

    // A refusal from here on leaves the window out of scanning mode.
    auto refuse = [&] {
        doc.mbScanningMode = false;
        doc.ManualSeparatorPages = false;
        return false;
    };
    // The end of a session whose acquisition failed: the pages collected so far are
    // stored, or, for a manual-duplex job, the document goes back to its pre-scan pages.
    int32_t pass = 0;
    // Both are fixed by the first pass and still needed after the second, when firstPage has moved
    // on to the backs and doc.mnImageCount counts them.
    int32_t start = 0, fronts = 0;
    // The pages scanned go into the document; a store stopped by an error is told (the
    // pages stay in the scan file, which the next session keeps aside before it starts).
    const auto storeScannedPages = [&] {
        // The error is caught here, so callers carry on and can reset their flags whether or not
        // the pages were stored.
        if (!Trap(kMainFormScanSessionModule, proc, [&] { twnTwain_PostScan(); }))
            MsgBox(QStringLiteral("The scanned pages could not be put into the document: ") +
                       Err::current().description + QStringLiteral("\r\nThey remain in the scan file ") +
                       QDir::toNativeSeparators(sessionFile) + QStringLiteral("."),
                   MsgBoxStyle::Critical);
    };
    // Called for the two kinds of acquisition failure that end the session. It returns true
    // because the failure has been handled here, so the caller does not see it as a refused start.
    auto endAfterFailure = [&] {
        if (manualDuplexJob) {
            MsgBox(QStringLiteral("Incomplete Manual Duplex Scan - restoring pages to prescan state!"),
                   MsgBoxStyle::Critical);
            doc.ManualSeparatorPages = false;
            // The pages of the failed pass are not stored: the document is the one before
            // the session, as the message says.
            removeFile(sessionFile);
            // A failure in the first pass takes out 0 pages, since nothing of that pass is stored
            // here. If 5 fronts went in and the back pass fails, those 5 are taken out, counted
            // from the first front page.
            restorePreScanPages(ScanSessionRules::FirstFrontPage(doc.ActionName, start), pass > 1 ? fronts : 0);
            setUndoAllEnabled(false);
        } else {
            // Outside manual duplex the pages that arrived are still worth keeping, so they go
            // through the normal store.
            capture.ImportThroughPostScan = true;
            storeScannedPages();
        }
        doc.ManualSeparatorPages = false;
        doc.mbScanningMode = false;
        doc.IsBusy = false;
        return true;
    };
    // Runs the post-scan step once more with PostScanFinishOnly raised. The flag is lowered again
    // even when the store fails, because storeScannedPages traps its own errors.
    auto finishingCall = [&] {
        capture.PostScanFinishOnly = true;
        capture.ImportThroughPostScan = true;
        storeScannedPages();
        capture.PostScanFinishOnly = false;
    };

    bool restored = false;
    // Runs once, or twice for manual duplex. The second round repeats the whole setup, including a
    // newly opened TWAIN session, with firstPage moved past the fronts.
    for (;;) {
        ++pass;
        doc.mnImageCount = 0;
        if (pagesToScan > 0) doc.mnNumPages = pagesToScan;
        // With a start of 3 and 4 fronts, the back pass arrives here with firstPage 7, so its
        // pages follow the fronts.
        if (firstPage > 0) doc.mnStart = firstPage;

        if (doc.ActionName == kReplace) {
            // The range is inclusive: replacing 2 pages from page 3 checks pages 3 to 4 for
            // separators. The operator is asked only if the check calls for it, and anything but
            // OK refuses the scan.
            const Separators_Code::DeletePrompt prompt = Separators_Code::ConfirmDeleteSeparator(
                firstPage, firstPage + pagesToScan - 1, QStringLiteral("replace"),
                Startup().TrashCanDeleting);
            if (prompt.ask &&
                MsgBox(prompt.text, MsgBoxStyle::OKCancel + MsgBoxStyle::Question) != MsgBoxResult::OK)
                return refuse();
        }
        TrapAndGoOn(kMainFormScanSessionModule, proc, [&] {
            if (!doc.mbQA && !doc.mbProfile) return;
            // An unreadable or absent working file counts as 0 pages. Without a given first page
            // the insertion point is after the last one, so 6 pages give 7. This applies to QA and
            // profiling documents.
            doc.mnOldPageCount = std::max(0, ImageControl::pageCount(workingFile));
            doc.mnInsertStart = firstPage < 1 ? doc.mnOldPageCount + 1 : firstPage;
        });
        // A named batch has its own file in the cache, called after the batch, and that is the
        // file which must be empty then. A leftover would put its pages ahead of the scan.
        if (!isDocumentLoaded() &&
            !workingFileEmptied(doc.mcBatchName.isEmpty()
                                    ? workingFile
                                    : user.CachePath() + u'/' + doc.mcBatchName + QStringLiteral(".tif")))
            return refuse();
        TrapAndGoOn(kMainFormScanSessionModule, proc, [&] {
            doc.mbScanningMode = true;
            // With no document loaded the count is 0, whatever file may be lying under the working
            // name.
            const int32_t shown =
                isDocumentLoaded() ? std::max(0, ImageControl::pageCount(doc.mcFileName)) : 0;
            doc.FirstNewPageIndex = ScanSessionRules::FirstNewPageIndex(doc.ActionName, doc.mnStart, shown);
        });

        // A new session with the product's identity; the scanner's own options are set
        // once it is open.
        TrapAndGoOn(kMainFormScanSessionModule, proc, [&] {
            // The old session is closed first so that the identity is in place when the new one
            // opens. A failure to open is only logged at this point, and the steps below decide
            // whether the scan ends.
            twain.CloseSession();
            twain.setApplicationIdentity(QStringLiteral("Velmora"), QStringLiteral("Scanning Applications"),
                                         QStringLiteral("4.0"));
            if (!twain.OpenSession()) Debug_Code::LogError(kMainFormScanSessionModule, proc, twain.ErrorText());
        });
        TrapAndGoOn(kMainFormScanSessionModule, proc, [&] {
            // A job that uses the TWAIN settings keeps what the driver has, so neither of these
            // two capabilities is touched for it.
            if (job->UseTwainSettings()) return;
            // A capability the scanner refuses is logged by the negotiation; the session goes on.
            DropResult(ScanImport_Code::SetScannerCapability(twain, Twain::ICAP_AUTOMATICBORDERDETECTION, true, 0,
                                                             QStringLiteral("Automatic Border Detection"), false),
                       "a refused capability is logged by the negotiation");
            Debug_Code::LogMessage(QStringLiteral("Setting ICAP_AUTOMATICBORDERDETECTION = 0"),
                                   Debug_Code::Info);
            DropResult(ScanImport_Code::SetScannerCapability(twain, Twain::ICAP_UNDEFINEDIMAGESIZE, true, 1,
                                                             QStringLiteral("Auto Paper Size"), false),
                       "a refused capability is logged by the negotiation");
            Debug_Code::LogMessage(QStringLiteral("Setting ICAP_UNDEFINEDIMAGESIZE = 1"), Debug_Code::Info);
        });
        TrapAndGoOn(kMainFormScanSessionModule, proc, [&] {
            // The counterpart of the block above: for jobs that use the TWAIN settings, and only
            // for models the rule names, the driver's settings file is written before acquisition.
            if (job->UseTwainSettings() &&
                ScanImport_Code::ModelRuleApplies(ScanImport_Code::ScannerModelRule::DriverSettingsFile,
                                                  ScanImport_Code::GetCurrentScannerName(), sourceText))
                ScanImport_Code::WriteScannerDriverSettings(sourceText);
        });

        const TwainCapability online = twain.Capability(Twain::CAP_DEVICEONLINE);
        // Only a scanner that supports the query and answers 0 is taken as offline. One that does
        // not know the capability is allowed to go on.
        if (online.supported && online.current == 0) {
            MsgBox(ScanSessionRules::OfflineText(), MsgBoxStyle::Critical);
            return refuse();
        }
        // Settings 0 and 1 scan without colour; 2 and above count as colour.
        capture.ScanInColour = job->UseColour() > 1;
        TrapAndGoOn(kMainFormScanSessionModule, proc, [&] {
            if (!job->UseTWAINMemoryTransferMode()) {
                twain.setTransferMode(TwainControl::TransferMode::Native);
                return;
            }
            twain.setTransferMode(TwainControl::TransferMode::Memory);
            // The mode is read back because the request may not have been taken. Compression is
            // negotiated only when memory transfer is really in force.
            if (twain.transferMode() == TwainControl::TransferMode::Memory)
                DropResult(ScanImport_Code::SetScannerCapability(
                               twain, Twain::ICAP_COMPRESSION, true, job->UseLosslessCompression() ? 0 : 6,
                               QStringLiteral("Image Compression for Transfer"), false),
                           "a refused capability is logged by the negotiation");
        });
        // The scanner is asked for at least one page, so a pagesToScan of 0 becomes 1 here while
        // doc.mnNumPages keeps its earlier value.
        const int32_t pages = std::max(1, pagesToScan);
        TrapAndGoOn(kMainFormScanSessionModule, proc, [&] {
            DropResult(ScanImport_Code::SetScannerCapability(twain, Twain::CAP_XFERCOUNT, true, pages,
                                                             QStringLiteral("Pages to Scan"), false),
                       "a refused capability is logged by the negotiation");
            // Set in each pass, since the Cleanup state as a whole was reset just once, before the
            // loop.
            capture.Cleanup.DuplexFlipState = true;
        });
        // For a job with UseNMFD() the configuration is not attempted at all, so it cannot refuse
        // the session.
        if (!job->UseNMFD() && !ScanImport_Code::ConfigureScanner(twain, pages, doc)) return refuse();

        // The acquisition phase.
        doc.mnImageCount = 0;
        // Worked out in the first pass alone: by the second, firstPage has been moved and the page
        // count on the panel may include the fronts.
        if (pass == 1) start = ScanSessionRules::StartPosition(firstPage, statusPanelText(StatusPanel::Count));
        Debug_Code::LogMessage(QStringLiteral("Setting TWAIN driver to use Multipage TIFS"),
                               Debug_Code::Info);
        twain.setMultiPage(true);
        Debug_Code::LogMessage(QStringLiteral("Starting TWAIN session"), Debug_Code::Info);
        capture.Cleanup.CaptureOrientation = -1;
        capture.PostScanFinishOnly = false;
        // A false result does not by itself end the session. The two ignored kinds leave the
        // switch and carry on as after a success; the other two return through endAfterFailure.
        if (!twain.Acquire()) {
            // Done before the failure is classified, so Undo All is on offer for pages that are
            // kept. The manual-duplex recovery switches it off again after restoring.
            setUndoEnabled(false);
            setUndoAllEnabled(true);
            const int32_t code = twain.ConditionCode();
            switch (ScanSessionRules::ClassifyAcquireFailure(code, twain.ErrorNumber(), sourceText)) {
            case ScanSessionRules::AcquireFailure::Ignore:
                break;
            case ScanSessionRules::AcquireFailure::IgnoreLogged:
                Debug_Code::LogMessage(ScanSessionRules::OvercomeLogText(code), Debug_Code::Warning);
                break;
            case ScanSessionRules::AcquireFailure::EndWithMessage:
                MsgBox(ScanSessionRules::UnableToAcquireText(code), MsgBoxStyle::Critical);
                return endAfterFailure();
            case ScanSessionRules::AcquireFailure::EndQuietly:
                return endAfterFailure();
            }
        }
        if (ScanImport_Code::ModelRuleApplies(ScanImport_Code::ScannerModelRule::FinishingCallAfterAcquire,
                                              ScanImport_Code::GetCurrentScannerName(), sourceText))
            finishingCall();
        // A session file that still exists holds pages not yet stored. This also catches what the
        // model-specific call just above may have left.
        if (QFileInfo::exists(sessionFile)) finishingCall();

        if (twoPasses && pass == 1) {
            // The second pass scans the backs of the turned stack after the fronts.
            capture.ManualDuplexBackPass = true;
            // Read after the finishing calls and before the counter is cleared, because the
            // interleave and a failed back pass both rely on this number.
            fronts = doc.mnImageCount;
            // A start of 1 with 5 fronts makes page 6 the place for the first back.
            firstPage = start + fronts;
            doc.mnImageCount = 0;
            continue;
        }
        // The counter was cleared for the back pass, so here it holds the backs alone. False from
        // the interleave means that the counts differed and the session's pages were taken out
        // again.
        if (twoPasses)
            restored = !interleaveManualDuplex(ScanSessionRules::FirstFrontPage(doc.ActionName, start), fronts,
                                               doc.mnImageCount);
        break;
    }

    TrapAndGoOn(kMainFormScanSessionModule, proc, [&] {
        // After such a restore the button is left as interleaveManualDuplex set it, since the
        // session's pages are already gone.
        if (!restored) menus->button(QStringLiteral("UndoAll"))->setEnabled(true);
    });
    TrapAndGoOn(kMainFormScanSessionModule, proc, [&] {
        if (!enhanceScans) return;
        // An order of 0 leaves the pages as scanned. Otherwise the file is rewritten in place and
        // loaded again, so that the blank-page deletion below starts from the reordered document.
        if (job->PageOrder() != 0 && QFileInfo::exists(doc.mcFileName)) {
            if (Image_Code::ReOrderPages(picTMP, doc.mcFileName, doc.mcFileName, job->PageOrder()))
                gxLoadImageFile(doc.mcFileName, QString(), 1);
        }
        if (job->IEDeleteBlankPages() && !manualDuplexJob) {
            // The flag is up just for the deletion. The inner trap ensures that an error there
            // still reaches the line that lowers it.
            capture.CaptureInProgress = true;
            // Blank pages that stay are seen in the document; the failure is logged.
            TrapAndGoOn(kMainFormScanSessionModule, proc, [&] { mnuDeleteBlankPages_Click(); });
            capture.CaptureInProgress = false;
        }
    });
    TrapAndGoOn(kMainFormScanSessionModule, proc, [&] {
        menus->mnuUndo->setEnabled(false);
        menus->mnuUndoAll->setEnabled(true);
        doc.IsBusy = false;
        activateWindow();
        doc.mbScanningMode = false;
        Debug_Code::LogMessage(QStringLiteral("Before Scan Page Count"), Debug_Code::Info);
    });
    TrapAndGoOn(kMainFormScanSessionModule, proc, [&] {
        // Comes after the blank-page deletion so that the deleted count is final.
        // BlankPagesDeleted is still -1 if nothing has set it since the session began.
        if (!job->DisplayScanCount()) return;
        Debug_Code::LogMessage(QStringLiteral("Displaying Scan Page Count"), Debug_Code::Info);
        MsgBox(ScanSessionRules::ScanSummaryText(doc.mnImageCount, doc.BlankPagesDeleted,
                                      capture.Cleanup.RemovedSeparatorCount),
               MsgBoxStyle::Information);
    });
    // Kept up until here because the blank-page deletion above still needs the separator list that
    // this flag protects during loads.
    doc.ManualSeparatorPages = false;
    return true;
}

// Puts the pages of both passes into reading order. False is returned just for unequal counts,
// after the pages have been removed; a reorder that fails is logged and still returns true, with
// the file shown as it stands.
bool Main_Form::interleaveManualDuplex(int32_t firstFront, int32_t fronts, int32_t backs)
{
    const QString file = RequireUserSettings().TempFilePath(0);
    // Unequal counts leave no reliable way to pair the sheets. With 5 fronts and 4 backs, all 9
    // pages from firstFront on are taken out.
    if (fronts != backs) {
        MsgBox(QStringLiteral("Scan Front Count != Scan Back Count, the pages will be deleted"),
               MsgBoxStyle::Critical);
        doc.ManualSeparatorPages = false;
        restorePreScanPages(firstFront, fronts + backs);
        setUndoAllEnabled(false);
        return false;
    }
    // Reached with 0 fronts and 0 backs: there is nothing to sort, and the session is not treated
    // as restored.
    if (fronts < 1) return true;
    // The maximum and caption are static and are set ahead of instance(), so that the window finds
    // them in place.
    StatusDisplay_Form::mnMax = fronts + backs;
    StatusDisplay_Form::mcCaption = QStringLiteral("Sorting Pages ... Please Wait");
    StatusDisplay_Form& progress = StatusDisplay_Form::instance();
    progress.prgProgress->setValue(1);
    QCoreApplication::processEvents();
    // F1 .. Fn Bn .. B1 becomes F1 B1 .. Fn Bn.
    QString error;
    // The turned stack delivers its backs last sheet first. With firstFront 3 and 3 fronts, pages
    // 3 to 8 hold F1 F2 F3 B3 B2 B1 and become F1 B1 F2 B2 F3 B3.
    if (!ScanSessionRules::InterleaveManualDuplexPages(file, firstFront, fronts, &error))
        Debug_Code::LogError(kMainFormScanSessionModule, QStringLiteral("StartScanning"), error);
    progress.prgProgress->setValue(progress.prgProgress->maximum());
    StatusDisplay_Form::unload();
    doc.ManualSeparatorPages = false;
    gxLoadImageFile(file, QString(), 1);
    return true;
}

// Takes the session's stored pages out of the working file, then brings the view back in one of
// three ways: Undo All if there is an undo file, a cleared window if no working file remains, or
// else a reload of that file.
void Main_Form::restorePreScanPages(int32_t first, int32_t count)
{
    UserSettings_Class& user = RequireUserSettings();
    const QString file = user.TempFilePath(0);
    // Logged when the pages cannot be taken out; Undo All (or the reload) then shows the
    // document as it is.
    TrapAndGoOn(kMainFormScanSessionModule, QStringLiteral("StartScanning"), [&] {
        QString error;
        if (!ScanSessionRules::RemovePageRange(file, first, count, &error))
            Debug_Code::LogError(kMainFormScanSessionModule, QStringLiteral("StartScanning"), error);
    });
    // The undo file is looked for first because it holds the state before the session, which is a
    // better source than the working file with a range cut out.
    if (QFileInfo::exists(user.UndoFilePath())) {
        mnuUndoAll_Click();
    } else if (!QFileInfo::exists(file)) {
        // A new document: there was nothing before the session.
        gxClearForm(true, false);
    } else {
        gxLoadImageFile(file, QString(), 1);
    }
}

// Scans through the scanner's own dialog, bypassing the job's scanner setup in StartScanning.
// False means that no acquisition was tried; apart from a missing job, the operator has been told
// why. True says only that acquisition was tried, not that pages came.
bool Main_Form::LaunchVendorTWAINUI()
{
    const QString proc = QStringLiteral("LaunchVendorTWAINUI");
    JobSettings_Class* job = RequireSettings().CurrentJob();
    if (!job) return false;
    TwainControl& twain = twnTwain();
    // The scanner's own dialog scans with the source the control has chosen, which the
    // job takes as its scanner.
    ScanImport_Code::SetScannerName(twain);
    // Selection is attempted only when the current source differs from the job's scanner, ignoring
    // case. If the job's scanner is not found, the scan goes on with the current source and a
    // warning in the log.
    if (ScanImport_Code::GetCurrentScannerName().compare(job->Scanner(), Qt::CaseInsensitive) != 0 &&
        !ScanImport_Code::SelectTwainSource(twain, job->Scanner()))
        Debug_Code::LogMessage(QStringLiteral("The job's scanner ") + job->Scanner() +
                                   QStringLiteral(" was not found; the current source scans"),
                               Debug_Code::SevereWarning);
    // Shown after the selection, so the panel names the source that will really scan.
    setStatusPanelText(StatusPanel::Source, ScanImport_Code::SourceText());
    twain.CloseSession();
    if (twain.SourceCount() == 0) {
        Debug_Code::LogMessage(QStringLiteral("No TWAIN compatible devices found"),
                               Debug_Code::SevereWarning);
        MsgBox(QStringLiteral(
                   "You do not appear to have any TWAIN compatible scanners installed on your system!"),
               MsgBoxStyle::Critical);
        return false;
    }
    if (!ScanImport_Code::IsScannerSelected()) {
        MsgBox(QStringLiteral("Please select a scanner first!"), MsgBoxStyle::Critical);
        return false;
    }
    // The first opening is a trial and is closed again; the scan uses a second, fresh session. If
    // the trial fails, the second opening is not attempted.
    bool opened = twain.OpenSession();
    twain.CloseSession();
    opened = opened && twain.OpenSession();
    if (!opened) {
        Debug_Code::LogError(kMainFormScanSessionModule, proc, twain.ErrorText());
        MsgBox(QStringLiteral(
                   "Unable to communicate with the selected scanner.  Please check your scanner, or select "
                   "another one."),
               MsgBoxStyle::Critical);
        return false;
    }
    // From here on failures are the scanner's to report: the pages that came are kept.
    twain.setMultiPage(true);
    twain.setShowUI(true);
    if (!twain.Acquire())
        Debug_Code::LogMessage(QStringLiteral("Acquisition ended: ") + twain.ErrorText(), Debug_Code::Info);
    // Reloaded whether or not the acquisition ended well, so that the view shows the pages that
    // did arrive.
    if (!doc.mcFileName.isEmpty() && QFileInfo::exists(doc.mcFileName))
        gxLoadImageFile(doc.mcFileName, QString(), 1);
    doc.SourceIsScan = true;
    return true;
}

// With the batch-scanning interface the job window takes over and gets the page to start from.
// Otherwise the scanner's dialog runs at once, with no range to choose.
void Main_Form::mnuAppendSelection_Click()
{
    if (RequireUserSettings().UseBatchScanningInterface()) {
        showJobWindow(QString(), popupOrFirstThumbnailPage(), 1, false);
        return;
    }
    if (IsProcessingLocked) return;
    // The lock keeps a second scan from starting through this handler or scanNewDocument while the
    // dialog is open. Errors are trapped below, so the line that releases it is reached.
    IsProcessingLocked = 1;
    doc.ActionName = kAppend;
    tellScanFailed(Trap(QStringLiteral("Main_Form"), QStringLiteral("mnuAppendSelection_Click"), [&] {
        DropResult(LaunchVendorTWAINUI(), "the session tells its own refusal");
    }));
    IsProcessingLocked = 0;
}

void Main_Form::mnuInsertSelected_Click()
{
    if (RequireUserSettings().UseBatchScanningInterface()) {
        showJobWindow(kInsert, popupOrFirstThumbnailPage(), 1, false);
        return;
    }
    chooseRangeAndScan(kInsert);
}

void Main_Form::mnuReplaceSelected_Click()
{
    if (RequireUserSettings().UseBatchScanningInterface()) {
        showJobWindow(kReplace, popupOrFirstThumbnailPage(), 1, false);
        return;
    }
    chooseRangeAndScan(kReplace);
}

// Asks for the pages, leaves the choice in doc for the post-scan step, and then scans through the
// scanner's own dialog. Cancelling returns before doc.ActionName or the range is changed.
void Main_Form::chooseRangeAndScan(const QString& action)
{
    // One routine serves both menu entries; the name chosen here lets the log show which of them
    // failed.
    const QString proc = action == kInsert ? QStringLiteral("mnuInsertSelected_Click")
                                           : QStringLiteral("mnuReplaceSelected_Click");
    tellScanFailed(Trap(QStringLiteral("Main_Form"), proc, [&] {
        const int32_t pageCount = std::max(0, ImageControl::pageCount(doc.mcFileName));
        // The selected thumbnail's page is proposed. Without a selection, or for a box that gives
        // no page, it is the viewed page, and never less than 1.
        int32_t page = doc.mnLastSelectedThumb >= 0 ? thumbnailPage(doc.mnLastSelectedThumb) : 0;
        if (page < 1) page = std::max(1, doc.mnViewedPage);
        SelectPages_Form dialog(this);
        // The third argument differs with the action: an insert starts with a count of 1, a
        // replace with the proposed page as the end of its range.
        if (action == kInsert)
            dialog.SetupForm(QStringLiteral("Insert"), page, 1, pageCount, false);
        else
            dialog.SetupForm(QStringLiteral("Replace"), page, page, pageCount,
                             !RequireUserSettings().ScannerHasADF());
        ShowModal(dialog);
        if (dialog.UserCancelled()) return;
        doc.ActionName = action;
        doc.mnStart = dialog.FirstPageSelected();
        // For an insert the dialog's second figure is already a number of pages. For a replace it
        // is the last page, so pages 4 to 6 give 6 - 4 + 1 = 3.
        doc.mnNumPages = action == kInsert ? dialog.LastPageSelected()
                                           : dialog.LastPageSelected() - dialog.FirstPageSelected() + 1;
        doc.mnImageCount = 0;
        DropResult(LaunchVendorTWAINUI(), "the session tells its own refusal");
    }));
}

// Takes the result of a Trap directly, because the message uses Err::current(), which another
// trapped error in between could replace.
void Main_Form::tellScanFailed(bool completed)
{
    // The trap has logged what went wrong; the operator sees that the scan did not complete.
    if (completed) return;
    MsgBox(QStringLiteral("The scan did not complete: ") + Err::current().description +
               QStringLiteral(".\r\nThe details are in the error log."),
           MsgBoxStyle::Critical);
}

// Chooses among four ways to begin: the scanner's dialog after the open document has been closed,
// the job-button page, the job window on the loaded document, or the job window for a new one.
void Main_Form::scanNewDocument()
{
    if (IsProcessingLocked) return;
    IsProcessingLocked = 1;
    const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass, pagePointer());
    tellScanFailed(Trap(QStringLiteral("Main_Form"), QStringLiteral("mnuScan_Click"), [&] {
        UserSettings_Class& user = RequireUserSettings();
        // A SCAN or IMPORT start names its job: it opens the job window for that job even
        // where the job-button panel would otherwise take the place of the window.
        const VelmoraSettings_Class& root = RequireSettings();
        const bool startNamesJob = root.ScanMode || root.ImportMode;
        if (!user.UseBatchScanningInterface()) {
            // Without the batch interface a scan makes a new document, so nothing is scanned
            // unless CloseDocument() agrees.
            if (CloseDocument()) DropResult(LaunchVendorTWAINUI(), "the session tells its own refusal");
        } else if (user.UseJobButtonInterface() && !isDocumentLoaded() && !startNamesJob) {
            ShowJobButtonPage();
        } else if (isDocumentLoaded()) {
            showJobWindow(QString(), doc.mnViewedPage, 1, false);
        } else {
            // The pages to scan of a new document are the job's own (0).
            showJobWindow(QString(), 0, 0, true);
        }
    }));
    IsProcessingLocked = 0;
}

int32_t Main_Form::popupOrFirstThumbnailPage() const
{
    // mnPopupThumb counts from 1 and the thumbnail boxes from 0, so 3 reads box 2. With 0 no
    // thumbnail was clicked and the first box is used. A box without a page still yields page 1.
    const int32_t page = mnPopupThumb >= 1 ? thumbnailPage(mnPopupThumb - 1) : thumbnailPage(0);
    return std::max(page, 1);
}

// Opens the job window for one action and returns what the window returns. The window does no
// scanning or importing itself: it is handed calls back into this form, which are valid because
// the window lives no longer than this method.
bool Main_Form::showJobWindow(const QString& action, int32_t startingPage, int32_t pagesToScan,
                              bool newDocument)
{
    UserSettings_Class& user = RequireUserSettings();
    JobSettings_Class* job = RequireSettings().CurrentJob();
    Job_Form window(this);
    window.setJobName(job ? job->name() : QString());
    window.setTwainControl(&twnTwain());
    window.setScanCall([this](int32_t first, int32_t pages) { return StartScanning(first, pages); });
    // The folders are checked before anything is reset, and the processed count starts from 0 for
    // each import begun here.
    window.setImportFileCall([this] {
        if (!ValidJobFolders()) return false;
        doc.DocumentsProcessed = 0;
        return FileImport();
    });
    window.setImportFolderCall([this] { return StartFolderImport(); });
    // The job is looked up when the call is made and not when the window opens, since the operator
    // may have picked another job meanwhile.
    window.setCommitCall([this] {
        JobSettings_Class* current = RequireSettings().CurrentJob();
        return current && ValidJobFolders() && runCommit(*current);
    });
    window.setDocumentLoaded(isDocumentLoaded());
    window.setOdmaSystemsSource([](QString* error) { return ODMA_Code::RegisteredSystems(error); });
    // Two calls: the first writes pending edits back and can stop the reload, the second checks
    // the folders and reloads.
    window.setReloadCalls(
        [this] {
            // Edits that could not be written back would be lost by the reload: it stops.
            if (!SaveAnyChangesOrTell(QStringLiteral("the document was not reloaded"))) return false;
            doc.InsertTargetFile.clear();
            return true;
        },
        [this] { return ValidJobFolders() && ReloadImage(); });
    // Open Queue closes it.
    const QScopedValueRollback open(m_jobWindow, QPointer<Job_Form>(&window));
    // Set before the window is shown because StartScanning, called from inside it, reads the
    // action. It is cleared once the window returns, so a later scan does not inherit it.
    doc.ActionName = action;
    bool ran = false;
    // With the admin dialog already open, a new document is started without the password test.
    if (newDocument && Startup().AdminDialogOpen) {
        ran = window.ShowRestricted(Job_Form::NoRestriction, pagesToScan);
    } else if (newDocument) {
        const bool passwords =
            TestIfUsingPasswords(QStringLiteral("Admin"), user.AdminPassword(), QStringLiteral("Job User"),
                                 user.ScanPassword(), (user.ModuleState() & 1) != 0);
        // When passwords apply, the window opens under restriction 2; otherwise it has none. A new
        // document passes through one of these two calls, an existing one through ShowActionsForm.
        ran = window.ShowRestricted(passwords ? 2 : Job_Form::NoRestriction, pagesToScan);
    } else {
        ran = window.ShowActionsForm(action, startingPage, pagesToScan);
    }
    doc.ActionName.clear();
    return ran;
}

void Main_Form::connectScanSession()
{
    connect(menus->mnuScan[0], &QAction::triggered, this, [this] { mnuScan_Click(0); });
    // The entry with index 1 is not connected here. The lambda copies i, as the loop variable is
    // gone by the time the menu entry is used.
    for (int i = 2; i <= 4; ++i)
        connect(menus->mnuScan[i], &QAction::triggered, this, [this, i] { mnuScan_Click(i); });
    connect(menus->mnuAppendSelection, &QAction::triggered, this, [this] { mnuAppendSelection_Click(); });
    connect(menus->mnuInsertSelected, &QAction::triggered, this, [this] { mnuInsertSelected_Click(); });
    connect(menus->mnuReplaceSelected, &QAction::triggered, this, [this] { mnuReplaceSelected_Click(); });
}
