// Separator pages in the main window: the search with its progress window and the
// question when every page is a separator, and the thumbnail popup's commands Make,
// Clear, Insert and Append Separator.
#include "mainwindow/Main_Form.h"

#include "audit/admin/Batch_Form.h"
#include "capture/Image_Code_TiffPages.h"
#include "capture/Pages_Code.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Globals_Code_Status.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Main_FormSupport.h"
#include "mainwindow/StatusDisplay_Form.h"
#include "pageedit/Separators_Code.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/system/FileSystem.h"
#include "settings/Globals_Code_Shared.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

#include <optional>

using MainFormSupport::step;
using MainFormSupport::stepAndGoOn;

namespace {
const QString kSearchCaption = QStringLiteral("Locating Separator Pages ... Please Wait");

// The progress window of the search for one scope: shown with the page count as maximum,
// stepped page by page, unloaded on every way out.
class SeparatorProgress
{
public:
    // The maximum and caption are static, so they are written before the window is fetched. A
    // window already loaded from an earlier use is told separately through applyMaxAndCaption.
    SeparatorProgress(QWidget* owner, int32_t pageCount)
    {
        StatusDisplay_Form::mnMax = pageCount;
        StatusDisplay_Form::mcCaption = kSearchCaption;
        if (StatusDisplay_Form* loaded = StatusDisplay_Form::loaded()) loaded->applyMaxAndCaption();
        StatusDisplay_Form::instance().showOwnedBy(owner);
    }
    // The progress window is one shared instance, so the end of this object closes it for
    // everyone. That is also why copying is deleted below: a copy going out of scope would close
    // the window while the search still runs.
    ~SeparatorProgress() { StatusDisplay_Form::unload(); }
    SeparatorProgress(const SeparatorProgress&) = delete;
    SeparatorProgress& operator=(const SeparatorProgress&) = delete;
};

// The path is both the source of the sheets in addSeparatorSheet and the place named to the user
// when the file is absent, so the two cannot differ.
QString defaultSeparatorFile()
{
    return FileSystem::BuildPath(RequireUserSettings().ApplicationDataPath(),
                                 QStringLiteral("Samples/def_sep.tif"));
}

// Local time on a 24-hour clock, used for the Started and Finished lines in the log.
QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}
} // namespace

// Each connection has this window as its context object, so Qt drops it when the window is
// destroyed and no command runs on a dead form.
void Main_Form::connectSeparatorCommands()
{
    connect(menus->mnuMakeSeparator, &QAction::triggered, this, [this] { mnuMakeSeparator_Click(); });
    connect(menus->mnuClearSeparator, &QAction::triggered, this, [this] { mnuClearSeparator_Click(); });
    connect(menus->mnuInsertSeparator, &QAction::triggered, this, [this] { mnuInsertSeparator_Click(); });
    connect(menus->mnuAppendSeparator, &QAction::triggered, this, [this] { mnuAppendSeparator_Click(); });
}

// Gathers the job, user and document flags and lets DecideSearchStart choose one of four ways;
// only Search goes on to read the pages. Without a loaded job nothing changes, not even the
// separator list.
void Main_Form::lxFindSeparators()
{
    JobSettings_Class* job = CurrentJobIfLoaded();
    UserSettings_Class* user = UserSettingsIfLoaded();
    if (!job) return;
    Separators_Code::SearchFlags flags;
    flags.useBatchScanning = job->UseBatchScanning();
    flags.useFixedPageCount = job->UseFixedPageCount();
    // Missing user settings count as not ignoring field separators.
    flags.ignoreFieldSeparators = user && user->IgnoreFieldSeparators();
    flags.manualSeparatorPages = doc.ManualSeparatorPages;
    flags.keepSeparator = doc.mbKeepSeparator;
    switch (Separators_Code::DecideSearchStart(flags)) {
    case Separators_Code::SearchStart::LeaveList:
        return;
    case Separators_Code::SearchStart::FixedPageCount:
        showSelectItems(true);
        // An empty Collection replaces the list, so separators found earlier are gone. LeaveList
        // and KeepOnce return without touching the list.
        Pages_Code::SetSeparatorPages(Collection());
        return;
    case Separators_Code::SearchStart::KeepOnce:
        showSelectItems(false);
        // The flag holds for one call only: it is cleared here, so the next call is decided
        // without it.
        doc.mbKeepSeparator = false;
        return;
    case Separators_Code::SearchStart::Search:
        showSelectItems(false);
        break;
    }
    // From here a failing step is passed over.
    const QString proc = QStringLiteral("lxFindSeparators");
    // The list is emptied before the page count is tested, so a file that yields no pages does not
    // keep separators from an earlier search.
    Pages_Code::SetSeparatorPages(Collection());
    const int32_t pageCount = ImageFiles::pageCount(doc.mcFileName);
    if (pageCount < 1) return;
    QList<int32_t> found;
    // The progress object is local to this step, so its window is closed before the separators are
    // recorded and before the question below can appear. If the search fails, found stays empty
    // and the rest runs as for a document without separators.
    stepAndGoOn(proc, [&] {
        // A page-editing command shows its own progress.
        std::optional<SeparatorProgress> progress;
        if (!mbPageEditRunning) progress.emplace(this, pageCount);
        found = Separators_Code::FindSeparatorPages(doc.mcFileName, job->SeperatorPageWhitePercent(),
                                                    [&](int32_t page, int32_t) {
                                                        // The status value is moved only when this search
                                                        // opened the window. Events are processed either
                                                        // way, so the user interface keeps responding, which
                                                        // also means other handlers can run in the middle of
                                                        // the search.
                                                        if (progress)
                                                            Globals_Code::SetStatusProgressValue(page);
                                                        QCoreApplication::processEvents();
                                                    },
                                                    &m_separatorShares);
    });
    stepAndGoOn(proc, [&] { Separators_Code::RecordSeparators(found); });
    // The decision weighs the pages found against the page count and the job's
    // RemoveExtraSeparators setting. No ends the method, DeleteBatch marks the batch without
    // asking, and the remaining result puts the question to the user.
    const Separators_Code::AllSeparators all =
        Separators_Code::DecideAllSeparators(found, pageCount, job->RemoveExtraSeparators());
    if (all == Separators_Code::AllSeparators::No) return;
    // All five thumbnail boxes turn red and the window is shown before the question, so the user
    // sees the state it is about.
    for (int i = 0; i < 5; ++i)
        setThumbMark(i, ThumbMark::Red);
    show();
    // The || stops at DeleteBatch, so the message box does not open in that case. Only the flag is
    // set here; this method deletes nothing itself.
    if (all == Separators_Code::AllSeparators::DeleteBatch ||
        MsgBox(Separators_Code::kAllSeparatorsQuestion, MsgBoxStyle::YesNo + MsgBoxStyle::Question) ==
            MsgBoxResult::Yes)
        doc.mbDeleteBatch = true;
}

// Acts on the box of the popup menu, not on the page in view. With the menu opened on the third
// thumbnail mnPopupThumb is 3 and box is 2: box 2 turns red, boxes 0 and 1 yellow, boxes 3 and 4
// get the plain button colour.
void Main_Form::mnuMakeSeparator_Click()
{
    const int box = mnPopupThumb - 1;
    const int32_t page = thumbnailPage(box);
    // A page number below 1 means the box shows no page, so there is nothing to mark.
    if (page < 1) return;
    const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass, pagePointer());
    // Red left over from an earlier separator is taken away first, so at most the chosen box is
    // red when MakeSeparator is called.
    for (int i = 0; i < 5; ++i) {
        if (thumbMark(i) == ThumbMark::Red)
            setThumbMark(i, i < box ? ThumbMark::Yellow : ThumbMark::ButtonFace);
    }
    setThumbMark(box, ThumbMark::Red);
    Separators_Code::MakeSeparator(page);
    // Unlike the first pass, this one sets the boxes on both sides whatever mark they had, so
    // yellow ends exactly at the new separator.
    for (int i = 0; i < 5; ++i) {
        if (i < box) setThumbMark(i, ThumbMark::Yellow);
        if (i > box) setThumbMark(i, ThumbMark::ButtonFace);
    }
}

// Boxes up to and including the cleared one turn yellow, and later boxes keep their marks. With
// the menu on the third thumbnail these are boxes 0 to 2.
void Main_Form::mnuClearSeparator_Click()
{
    const int box = mnPopupThumb - 1;
    const int32_t page = thumbnailPage(box);
    if (page < 1) return;
    const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass, pagePointer());
    stepAndGoOn(QStringLiteral("mnuClearSeparator_Click"), [&] { Separators_Code::ClearSeparator(page); });
    for (int i = 0; i <= box; ++i)
        setThumbMark(i, ThumbMark::Yellow);
}

// The sheet goes in front of doc.mnViewedPage rather than the popup's box. Both normally agree,
// because a right click on a thumbnail runs picThumb_Click before the menu opens.
void Main_Form::mnuInsertSeparator_Click()
{
    if (doc.mnViewedPage == 1) {
        MsgBox(QStringLiteral("Sorry, you are not supposed to insert a separator before the 1st page!"),
               MsgBoxStyle::Exclamation);
        return;
    }
    addSeparatorSheet(false);
}

void Main_Form::mnuAppendSeparator_Click()
{
    addSeparatorSheet(true);
}

// Shared by Insert and Append. Pending edits are written back, an undo file is made, and the pages
// of the default separator file are put one by one into the working file. The separator list is
// changed only after every sheet went in; then the document is reloaded from the working file.
void Main_Form::addSeparatorSheet(bool append)
{
    const QString sheets = defaultSeparatorFile();
    if (!QFileInfo::exists(sheets)) {
        MsgBox(
            QStringLiteral("Unable to locate a default separator file, please scan a separator page and save "
                           "as: ") +
                QFileInfo(sheets).absoluteFilePath(),
            MsgBoxStyle::Critical);
        return;
    }
    const QString proc =
        append ? QStringLiteral("mnuAppendSeparator_Click") : QStringLiteral("mnuInsertSeparator_Click");
    const QString verb = append ? QStringLiteral("append") : QStringLiteral("insert");
    SetMousePointerToHourglass();
    Debug_Code::LogMessage(QStringLiteral("Started %1 at ").arg(verb) + now(), Debug_Code::Info);
    // The document is reloaded with the sheet: an edit that cannot be written back first
    // keeps the page in view, and no sheet goes in.
    if (!SaveAnyChangesOrTell(QStringLiteral("no separator page was added"))) {
        SetMousePointerToCross(ScreenPointer::Default);
        return;
    }
    // The order matters: the undo file is made after pending edits are written and before the
    // first sheet goes in, so it stands between the user's edits and the sheets.
    Globals_Code::CreateUndoFile();
    UserSettings_Class& user = RequireUserSettings();
    const QString working = user.TempFilePath(0);
    // Holds one sheet at a time for insertPage, which takes its page from a file. Appending writes
    // straight to the working file and does not use it.
    const QString onePage = user.TempFilePath(2);
    // The annotation tools and the layers window are released.
    stepAndGoOn(proc, [&] { DisableAndUnpressToolbarButtons(false); });
    stepAndGoOn(proc, [&] { unloadLayersWindow(); });
    // Number of pages in front of the first sheet. Appending to a 10-page document gives 10, so
    // the sheet becomes page 11; inserting before page 4 gives 3, so the first sheet becomes page
    // 4.
    int32_t a = 0;
    const int32_t sheetCount = ImageFiles::pageCount(sheets);
    // Stays false when the separator file has no pages. The method then ends further down without
    // marking the document changed or reloading it.
    bool looped = false;
    // Why a sheet did not go in; the separator list is then left as it was, so that no page
    // of the document is taken for a separator.
    QString notPut;
    // A non-empty notPut is also the signal that stops the loop and selects the failure path, so
    // an empty reason is replaced by a general text.
    const auto fail = [&](const QString& why) {
        notPut = why.isEmpty() ? QStringLiteral("the page could not be written") : why;
    };
    // The steps are nested: the inner one catches what goes wrong with a single sheet, the outer
    // one what goes wrong around them, such as counting the pages of the working file.
    const bool sheetsPut = step(proc, [&] {
        a = append ? ImageFiles::pageCount(working) : doc.mnViewedPage - 1;
        if (sheetCount < 1) return;
        looped = true;
        for (int32_t j = 1; j <= sheetCount; ++j) {
            // The first failure ends the loop, so no later sheet goes in after a gap.
            if (!notPut.isEmpty()) break;
            const bool stepped = step(proc, [&] {
                if (!picTMP.load(sheets, j)) {
                    fail(picTMP.lastError());
                    return;
                }
                // The compression is set again for each sheet, after its page has been loaded into
                // picTMP.
                Image_Code::SetTiffSaveCompressionForJob(picTMP);
                picTMP.setSaveFileType(ImageControl::SaveFileType::Tiff);
                if (append) {
                    // The page goes after the last page of the working file.
                    picTMP.setAppendOnSave(true);
                    picTMP.setSaveFileName(working);
                    if (!picTMP.save()) fail(picTMP.lastError());
                    picTMP.setAppendOnSave(false);
                } else {
                    // The file of the previous sheet is removed first, so insertPage is given a
                    // file with the current sheet alone.
                    Common_Functions::DeleteFileIfExists(onePage);
                    picTMP.setSaveFileName(onePage);
                    QString error;
                    if (!picTMP.save())
                        fail(picTMP.lastError());
                    else if (!ImageControl::insertPage(onePage, working, a + j, &error))
                        fail(error);
                }
            });
            // Covers an error that left the step before fail was called; a reason already noted is
            // more exact and is kept.
            if (!stepped && notPut.isEmpty()) fail(Err::current().description);
        }
        if (!append) Common_Functions::DeleteFileIfExists(onePage);
    });
    // An error past the sheets' own steps leaves it unknown what went in: told as a sheet
    // that did not, so that no page is marked.
    if (!sheetsPut && notPut.isEmpty()) fail(Err::current().description);
    Debug_Code::LogMessage(QStringLiteral("Finished %1 at ").arg(verb) + now(), Debug_Code::Info);
    // Sheets before the failing one may already be in the working file. The document is therefore
    // marked changed and reloaded so the window shows what the file holds, while the separator
    // list is not touched.
    if (!notPut.isEmpty()) {
        const QString text = QStringLiteral("The separator page could not be put into the document: ") +
                             notPut +
                             QStringLiteral(". No page was marked as a separator; Undo All takes back any "
                                            "sheet that did go in.");
        Debug_Code::LogError(QStringLiteral("Main_Form"), proc, text);
        stepAndGoOn(proc, [&] {
            doc.mbChanged = true;
            if (Startup().BatchFormLoaded && Batch_Form::instance()) {
                loadForBatchWindow(working);
                return;
            }
            clearForReload(true);
            gxLoadImageFile(working, Startup().IsBatchMode ? doc.mcBatchName : QString(), 1);
        });
        SetMousePointerToCross(ScreenPointer::Default);
        // The message comes after the reload and the pointer reset, so the user reads it with the
        // current pages in view and a normal pointer.
        MsgBox(text, MsgBoxStyle::Critical);
        return;
    }
    if (!looped) {
        SetMousePointerToCross(ScreenPointer::Default);
        return;
    }
    // From here every sheet is in. Marking the document changed and enabling Undo All is a step of
    // its own, so a failure in it does not prevent the reload.
    stepAndGoOn(proc, [&] {
        doc.mbChanged = true;
        if (QAction* undoAll = menus->button(QStringLiteral("UndoAll"))) undoAll->setEnabled(true);
    });
    stepAndGoOn(proc, [&] {
        if (Startup().BatchFormLoaded && Batch_Form::instance()) {
            // The batch window's own reload: the next search finds the sheet by its whiteness.
            loadForBatchWindow(working);
            return;
        }
        if (append) {
            // Only the first appended sheet is listed as a separator: after a 10-page document
            // that is page 11, however many sheets followed.
            Pages_Code::AddSeparatorPage(a + 1);
        } else {
            // The first sheet is the separator; the later separators move on by every
            // sheet put in before them.
            Pages_Code::InsertSeparatorPage(a + 1);
            // With two sheets put in before page 4, a is 3: page 4 is the separator, and
            // ShiftPageNumbers gets 5 as its start and 1 as the distance. With a single sheet no
            // further shift is needed.
            if (sheetCount > 1)
                Pages_Code::ShiftPageNumbers(Pages_Code::SeparatorPages(), a + 2, sheetCount - 1);
        }
        clearForReload(true);
        // Set before the load, so that a search started by it already has the flag among its
        // inputs in lxFindSeparators.
        doc.ManualSeparatorPages = true;
        gxLoadImageFile(working, Startup().IsBatchMode ? doc.mcBatchName : QString(), 1);
    });
    OpenMarkupToolsForProfiling();
    stepAndGoOn(proc, [&] {
        const StartupGlobals& s = Startup();
        // The save commands are touched only in these three modes; elsewhere they keep their
        // state. A missing job counts as one that allows saving.
        if (s.IsEditMode || doc.mbQA || s.IsNoDocsMode) {
            JobSettings_Class* job = CurrentJobIfLoaded();
            const bool saveAllowed = !(job && job->DisableSave());
            menus->mnuSaveImage->setEnabled(saveAllowed);
            if (QAction* save = menus->button(QStringLiteral("Save"))) save->setEnabled(saveAllowed);
        }
        if (!s.IsNoDocsMode) lxSetMenus(QStringLiteral("STANDALONE_OPEN"));
    });
    SetMousePointerToCross(ScreenPointer::Default);
}
