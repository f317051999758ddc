// Page editing over a range of pages: the clean-up commands, negate, mirror and resize of
// the thumbnail popup and the toolbar, the range rotation and the page reversal, all on one
// mechanism (range question, undo file, rebuild of the working file, redisplay).
#include "mainwindow/Main_Form.h"

#include "capture/CleanUp_Code.h"
#include "capture/Image_Code_TiffPages.h"
#include "capture/Pages_Code.h"
#include "forms/CustomMsgBox2_Dialog.h"
#include "forms/CustomMsgBox_Dialog.h"
#include "forms/InputBox_Dialog.h"
#include "forms/Rotate_Dialog.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Main_FormSupport.h"
#include "mainwindow/StatusDisplay_Form.h"
#include "pageedit/PageRange_Code.h"
#include "platform/annotate/AnnotationGeometry.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PageView.h"
#include "recognition/BarcodeGlobals.h"
#include "settings/Globals_Code_Shared.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>

#include <cmath>
#include <optional>

using MainFormSupport::step;
using MainFormSupport::stepAndGoOn;
using PageRange_Code::PageEdit;
using PageRange_Code::PageRange;

// One page command described as data. Each handler fills in the texts, switches and callbacks that
// differ and hands it to runRangeCommand, which keeps the order of steps. The callbacks may
// capture the handler's locals by reference, because runRangeCommand has finished with them before
// it returns; a command kept for later would leave them dangling.
struct Main_Form::RangeCommand
{
    QString procedure; // for the log
    QString prompt;    // of the range question
    QString caption;   // of the progress window; empty: the window's own
    // A range given by the caller: no range question (barcode rotation, page reversal).
    std::optional<PageRange> fixedRange;
    // Run from inside another command (the display's barcode rotation): the running flag
    // does not refuse it and gets back its former value afterwards.
    bool nested = false;
    bool progress = true;               // the progress window is shown ...
    bool progressForSinglePage = true;  // ... also when only the page in view changes
    bool qaMarks = false;               // QA mode: the thumbnails' QA borders go after the redisplay
    // With this set, Undo All also takes back an edit of the page in view that was not yet written
    // to the working file. Without it, the undo file already contains that edit.
    bool undoFileFirst = false;         // the undo file is made before the pending edit is written back
    bool enableUndoAllItem = true;      // the menu item "Undo All" (the toolbar button always)
    // Runs before the window is disabled and before anything is written, so a refusal here leaves
    // every file as it was.
    std::function<bool()> askBeforeRun; // a value question after the range; false ends
    // By now the pending edit of the page in view has been written back. A refusal gives up the
    // new undo file but does not take that write back.
    std::function<bool()> askAfterUndo; // a question once the undo file is made; false ends
    // Called with the page loaded in an ImageControl. Unchanged means there was nothing to do,
    // while Failed puts the page in the log as kept as it was.
    PageRange_Code::PageOperation operation;
    // In place of the page-by-page rebuild: writes the new document as destination.
    std::function<bool(const QString& destination, const PageRange& range, QString* error)> rebuild;
    // After the new document replaced the working file, before it is shown.
    std::function<void()> afterReplace;
};

namespace {
const QString kMainFormPageEditRangeModule = QStringLiteral("Main_Form");

// A change of the page's pixels through a clean-up step of the capture chain.
template <typename F> PageEdit onPixels(ImageControl& page, F&& change)
{
    // The change is tried on a copy, so when it fails the control still holds the page as it was
    // loaded.
    PixImage image = page.copyImage();
    if (!change(image)) return PageEdit::Failed;
    page.assignImage(image);
    return PageEdit::Changed;
}

// For operations that can only succeed or fail. One that can also find nothing to do must return
// Unchanged itself, before it gets here.
PageEdit changed(bool ok)
{
    return ok ? PageEdit::Changed : PageEdit::Failed;
}

// The page's annotations moved as its pixels were. Annotations that cannot be read fail the
// page, which is then kept as it was: they would no longer cover what they covered.
[[nodiscard]] bool carryAnnotations(ImageControl& page, const QTransform& t)
{
    QString error;
    if (AnnotationGeometry::TransformPageTag(page, t, &error)) return true;
    Debug_Code::LogError(kMainFormPageEditRangeModule, QStringLiteral("carryAnnotations"), error);
    return false;
}

// A border removal that kept the page's size changed nothing. crop is given the part of the
// page its marks take (which it keeps) and tells where the kept part's top-left corner lay,
// for the page's annotations.
template <typename F> PageEdit cropping(ImageControl& page, F&& crop)
{
    // Taken before the crop, since the size is the only sign of whether anything was cut off. A
    // 1000 x 800 page that comes back as 1000 x 800 is Unchanged, and the copy is dropped without
    // reaching the control.
    const QSize before(page.width(), page.height());
    PixImage image = page.copyImage();
    QPoint origin;
    if (!crop(image, &origin, AnnotationGeometry::MarkedArea(page))) return PageEdit::Failed;
    if (QSize(image.width(), image.height()) == before) return PageEdit::Unchanged;
    page.assignImage(image);
    // The annotations move only after the pixels are in the control. If they cannot be moved the
    // page counts as Failed, although its pixels were already cropped there.
    return changed(carryAnnotations(page, AnnotationGeometry::Crop(origin)));
}

// The progress window of a range command, with Cancel; unloaded on every way out. It has
// no owner: the main window is disabled while it shows, and its Cancel must still work.
class RangeProgress
{
public:
    // cancelled is written from the button's click handler, so it must outlive the window.
    // runRangeCommand passes a member of the form for this, not a local.
    RangeProgress(int32_t pages, const QString& caption, bool* cancelled)
    {
        StatusDisplay_Form::mnMax = pages;
        StatusDisplay_Form::mcCaption = caption;
        // A progress window that is already open gets the new maximum and caption by this call;
        // setting the two static values alone is not relied on for it.
        if (StatusDisplay_Form* loaded = StatusDisplay_Form::loaded()) loaded->applyMaxAndCaption();
        StatusDisplay_Form& form = StatusDisplay_Form::instance();
        form.cmdCancelOperation->show();
        form.setFixedHeight(form.twipsToPixels(StatusDisplay_Form::kCancelHeightTwips));
        QObject::connect(form.cmdCancelOperation, &QPushButton::clicked, &form,
                         [cancelled] { *cancelled = true; });
        form.showOwnedBy(nullptr);
        // Lets the window paint before the first page is worked on, as the work that follows keeps
        // the event loop from running.
        QCoreApplication::processEvents();
    }
    ~RangeProgress() { StatusDisplay_Form::unload(); }
    RangeProgress(const RangeProgress&) = delete;
    RangeProgress& operator=(const RangeProgress&) = delete;

    void pageDone(int32_t page)
    {
        if (StatusDisplay_Form* form = StatusDisplay_Form::loaded()) form->prgProgress->setValue(page);
        // The pages are changed on the same thread that serves the window. Without this call the
        // bar would not repaint, and a click on Cancel would not be delivered until the run was
        // over.
        QCoreApplication::processEvents();
    }
};

// Ends the running state of a page command on every way out.
class RunningFlag
{
public:
    // The value to go back to is passed in, not read here. The caller works it out before the flag
    // is set, so it can still depend on the flag's former state.
    RunningFlag(bool& flag, bool restoreTo) : m_flag(flag), m_restore(restoreTo) { m_flag = true; }
    ~RunningFlag() { m_flag = m_restore; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

private:
    bool& m_flag;
    bool m_restore;
};

// The main window disabled, and the hourglass, from the undo file to the redisplay.
class BusyWindow
{
public:
    explicit BusyWindow(Main_Form& form) : m_form(form)
    {
        m_form.setEnabled(false);
        m_form.SetMousePointerToHourglass();
    }
    ~BusyWindow() { release(); }
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;
    // Can be called early, so that a message box appears over an enabled window with the normal
    // pointer. The destructor then does nothing, which keeps it from resetting the pointer a
    // second time on the way out.
    void release()
    {
        if (m_released) return;
        m_released = true;
        m_form.setEnabled(true);
        m_form.SetMousePointerToCross(0);
    }

private:
    Main_Form& m_form;
    bool m_released = false;
};

// Without a loaded job this is false, which the callers treat the same as a job that does not scan
// in batches.
[[nodiscard]] bool jobUsesBatchScanning()
{
    JobSettings_Class* job = CurrentJobIfLoaded();
    return job && job->UseBatchScanning();
}
} // namespace

// ---- The mechanism ---------------------------------------------------------------------

void Main_Form::connectPageEditRangeCommands()
{
    const auto on = [this](QAction* item, void (Main_Form::*handler)()) {
        // A menu item that does not exist is passed over. The lambda also drops the checked state
        // that triggered carries, so the handlers need no parameter.
        if (item) connect(item, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    on(menus->mnuDeskewAll, &Main_Form::mnuDeskewAll_Click);
    on(menus->mnuDespeckleAll, &Main_Form::mnuDespeckleAll_Click);
    on(menus->mnuDespeckleRoughAll, &Main_Form::mnuDespeckleRoughAll_Click);
    on(menus->mnuEraseBorderAll, &Main_Form::mnuEraseBorderAll_Click);
    on(menus->mnuCropBorderAll, &Main_Form::mnuCropBorderAll_Click);
    on(menus->mnuInvertAll, &Main_Form::mnuInvertAll_Click);
    on(menus->mnuMirrorAll, &Main_Form::mnuMirrorAll_Click);
    on(menus->mnuResizeAll, &Main_Form::mnuResizeAll_Click);
    on(menus->mnuDeskewAll1, &Main_Form::mnuDeskewAll1_Click);
    on(menus->mnuDespeckleFineAll1, &Main_Form::mnuDespeckleFineAll1_Click);
    on(menus->mnuDespeckleRoughAll1, &Main_Form::mnuDespeckleRoughAll1_Click);
    on(menus->mnuEraseBorderAll1, &Main_Form::mnuEraseBorderAll1_Click);
    on(menus->mnuCropBorderAll1, &Main_Form::mnuCropBorderAll1_Click);
    on(menus->mnuReversePages, &Main_Form::mnuReversePages_Click);
    // The item's position in the list is the index RotateDocument_MenuItem_Click switches on, so
    // reordering the items changes what each of them does.
    for (int i = 0; i < menus->RotateDocument_MenuItem.size(); ++i)
        connect(menus->RotateDocument_MenuItem.at(i), &QAction::triggered, this,
                [this, i] { RotateDocument_MenuItem_Click(i); });
}

// Runs a command in a fixed order: checks, range, value question, undo file, write-back of the
// pending edit, rebuild into a second file, replacement, redisplay. Up to the replacement a return
// leaves the document's pages as they were, apart from that write-back. NotRun means refused or
// declined, Cancelled means stopped from the progress window, and Failed has been logged or told
// to the operator.
Main_Form::RangeCommandResult Main_Form::runRangeCommand(const RangeCommand& command)
{
    const QString& proc = command.procedure;
    // Dialogs and the progress window process events while a command runs, so another command
    // could be triggered in the middle of it. The flag turns that second one away.
    if (mbPageEditRunning && !command.nested) {
        Debug_Code::LogMessage(proc + QStringLiteral(": another page command is still running"),
                               Debug_Code::Warning);
        return RangeCommandResult::NotRun;
    }
    if (!isDocumentLoaded() || doc.mcFileName.isEmpty()) return RangeCommandResult::NotRun;
    // The second argument is evaluated before the constructor sets the flag. A nested command
    // started while the flag is true leaves it true for the outer command; otherwise it ends as
    // false.
    const RunningFlag running(mbPageEditRunning, command.nested && mbPageEditRunning);
    QString error;
    const int32_t pages = ImageFiles::pageCount(doc.mcFileName, &error);
    if (pages < 1) {
        Debug_Code::LogError(kMainFormPageEditRangeModule, proc, error);
        return RangeCommandResult::Failed;
    }

    PageRange range;
    if (command.fixedRange) {
        range = *command.fixedRange;
    } else {
        // Starts as the cancel answer, so a dialog that fails inside the step counts as cancelled
        // and does not run the command on some range.
        int32_t answer = PageRange_Code::CancelRange;
        stepAndGoOn(proc, [&] {
            CustomMsgBox2_Dialog box(this);
            answer = box.ShowDialog(command.prompt, PageRange_Code::kRangeButtons.split(u';'), 0, -1, 3, -1);
        });
        const std::optional<PageRange> chosen = PageRange_Code::RangeForAnswer(
            answer, pages, doc.mnViewedPage, jobUsesBatchScanning(), Pages_Code::SelectedPages().Count());
        if (!chosen) return RangeCommandResult::NotRun;
        range = *chosen;
    }
    // Asked after the range and before the window is disabled, so cancelling here needs nothing to
    // be put back.
    if (command.askBeforeRun && !command.askBeforeRun()) return RangeCommandResult::NotRun;

    // Declared before the undo scope, so on an early return the undo file is dealt with first and
    // the window is enabled after that.
    BusyWindow busy(*this);
    // The undo file goes back to the one before this command unless the pages change.
    std::optional<Globals_Code::UndoFileScope> undo;
    if (command.undoFileFirst) undo.emplace();
    // The rebuild reads the working file, not the page view. A pending edit that was not written
    // back would be missing from the new document and lost at the redisplay, so the command stops
    // here if the write fails.
    if (!SaveAnyChanges()) {
        busy.release();
        MsgBox(QStringLiteral("The change to the page in view could not be written back, so the pages "
                              "were not changed. Please try again."),
               MsgBoxStyle::Exclamation);
        return RangeCommandResult::Failed;
    }
    // The usual order: the copy is made after the write-back, so Undo All returns to a document
    // that still has the last single-page edit.
    if (!undo) undo.emplace();
    // Remembered here because the redisplay opens the document at page 1, and JumpToPage needs the
    // number to return to the page the operator was on.
    const int32_t viewed = doc.mnViewedPage;
    UserSettings_Class& user = RequireUserSettings();
    const QString rebuilt = user.TempFilePath(2);
    // A file left from an earlier run must not be there, or it could be taken for the result of
    // this one.
    QFile::remove(rebuilt);
    if (command.askAfterUndo && !command.askAfterUndo()) return RangeCommandResult::NotRun;

    // The new document, page by page; the working file is not touched.
    PageRange_Code::RebuildOutcome outcome;
    // The flag is a member and keeps its value between commands. Without the reset, a cancelled
    // run would stop the next one after its first page.
    m_rangeEditCancelled = false;
    // A command with its own rebuild, such as the page reversal, gets no progress window and so
    // cannot be cancelled once it has started.
    if (command.rebuild) {
        outcome.result = command.rebuild(rebuilt, range, &outcome.error)
                             ? PageRange_Code::RebuildResult::Done
                             : PageRange_Code::RebuildResult::Failed;
    } else {
        // Lives only inside this block, so the progress window is gone before a message is shown
        // or the document is displayed again.
        std::optional<RangeProgress> progress;
        // single is 0 for a range of pages. With progressForSinglePage off, as in the rotation,
        // choosing only the page in view shows no window, while a range of 10 pages does.
        if (command.progress && (range.single == 0 || command.progressForSinglePage))
            progress.emplace(pages, command.caption, &m_rangeEditCancelled);
        JobSettings_Class* job = CurrentJobIfLoaded();
        // A control of its own, apart from picImageControl, so the page in view does not change
        // while the others are worked on.
        ImageControl page;
        outcome = PageRange_Code::RebuildPages(page, doc.mcFileName, rebuilt, range, command.operation,
                                               job && job->UseUncompressedColourTIFS(),
                                               job && job->UseLosslessCompression(), [&](int32_t done) {
                                                   // The bar is moved first because that call processes
                                                   // events. A click on Cancel delivered there is then
                                                   // seen by the return below for the same page, not
                                                   // one page later.
                                                   if (progress) progress->pageDone(done);
                                                   return !m_rangeEditCancelled;
                                               });
    }
    // Pages that failed do not end the command by themselves. If 2 of 10 fail, both are logged,
    // and the document is still replaced when the rebuild as a whole was done.
    for (const int32_t page : outcome.failedPages)
        Debug_Code::LogError(kMainFormPageEditRangeModule, proc,
                             QStringLiteral("Page %1 could not be changed and was kept as it was").arg(page));
    if (outcome.result != PageRange_Code::RebuildResult::Done) {
        // The half-written file goes, and the working file has not been touched, so there is
        // nothing to restore in it.
        QFile::remove(rebuilt);
        // Released before the message box below, which would otherwise appear over a disabled
        // window with the hourglass still on.
        busy.release();
        if (outcome.result == PageRange_Code::RebuildResult::Cancelled) {
            Debug_Code::LogMessage(proc + QStringLiteral(": cancelled; the document was left as it was"),
                                   Debug_Code::Info);
            return RangeCommandResult::Cancelled;
        }
        Debug_Code::LogError(kMainFormPageEditRangeModule, proc, outcome.error);
        MsgBox(QStringLiteral("The pages could not be changed: %1\r\nThe document was left as it was.")
                   .arg(outcome.error),
               MsgBoxStyle::Exclamation);
        return RangeCommandResult::Failed;
    }

    // From here every step runs, whatever the one before did.
    bool replaced = false;
    // The new document takes the working file's place in one step, only after it has been written
    // in full. This is the point from which the document counts as changed.
    stepAndGoOn(proc, [&] { replaced = Common_Functions::MoveFileOver(rebuilt, doc.mcFileName); });
    if (!replaced) {
        QFile::remove(rebuilt);
        busy.release();
        Debug_Code::LogError(kMainFormPageEditRangeModule, proc,
                             QStringLiteral("Cannot replace %1").arg(doc.mcFileName));
        MsgBox(QStringLiteral("The changed pages could not replace the document, which was left as it was."),
               MsgBoxStyle::Exclamation);
        return RangeCommandResult::Failed;
    }
    // Keeping the undo file waits until the replacement has succeeded. On each earlier return the
    // scope ends without this call, and Undo All still belongs to the command before.
    undo->keep();
    if (command.afterReplace) stepAndGoOn(proc, command.afterReplace);
    busy.release();
    // release has just set the normal pointer, and the redisplay can take a while, so the
    // hourglass is put back. The window itself stays enabled from here on.
    SetMousePointerToHourglass();
    // Hidden while page 1 is loaded, the view jumps back and Scale To Grey is switched, so that
    // these steps do not flicker past. The show below must run in any case, which is why each step
    // is run on its own.
    stepAndGoOn(proc, [&] { picImage->hide(); });
    stepAndGoOn(proc, [&] { DisplayDocument(doc.mcFileName, 1, false); });
    stepAndGoOn(proc, [&] { JumpToPage(viewed, true); });
    // After the jump, which lays out the strip's borders again.
    if (command.qaMarks && doc.mbQA) stepAndGoOn(proc, [&] { RemoveGreenBorderFromThumbnails(); });
    // The view ends with Scale To Grey on; the redisplay may have switched it on already.
    if (!menus->mnuScaleToGrey->isChecked()) stepAndGoOn(proc, [&] { mnuScaleToGrey_Click(); });
    stepAndGoOn(proc, [&] { picImage->show(); });
    stepAndGoOn(proc, [&] { EnableSaveControls(); });
    stepAndGoOn(proc, [&] {
        // Must come after mnuScaleToGrey_Click, which switches Undo on. The single level of undo
        // belongs to a page image that has been replaced, so only Undo All is offered after a
        // range command.
        setUndoEnabled(false);
        if (command.enableUndoAllItem) menus->mnuUndoAll->setEnabled(true);
        menus->button(QStringLiteral("UndoAll"))->setEnabled(true);
    });
    SetMousePointerToCross(0);
    return RangeCommandResult::Done;
}

// Sets the save items by the job's DisableSave, so it can also switch them off. Outside edit mode,
// QA and no-docs mode it leaves them alone, and in QA alone Save As is not touched.
void Main_Form::EnableSaveControls()
{
    if (!isDocumentLoaded()) return;
    const StartupGlobals& mode = Startup();
    if (!mode.IsEditMode && !doc.mbQA && !mode.IsNoDocsMode) return;
    JobSettings_Class* job = CurrentJobIfLoaded();
    const bool allowed = !(job && job->DisableSave());
    menus->mnuSaveImage->setEnabled(allowed);
    menus->button(QStringLiteral("Save"))->setEnabled(allowed);
    if (mode.IsEditMode || mode.IsNoDocsMode) menus->mnuSaveImageAs->setEnabled(allowed);
}

// Returns true when the key belongs to one of these commands, also when the operator then cancels
// it. False tells the caller that the button is not handled here.
bool Main_Form::runPageEditRangeButton(const QString& key)
{
    using Handler = void (Main_Form::*)();
    static const QList<std::pair<QString, Handler>> kButtons{
        {QStringLiteral("Deskew"), &Main_Form::mnuDeskewAll_Click},
        {QStringLiteral("DespeckleFine"), &Main_Form::mnuDespeckleAll_Click},
        {QStringLiteral("DespeckleRough"), &Main_Form::mnuDespeckleRoughAll_Click},
        {QStringLiteral("RemoveBorder"), &Main_Form::mnuCropBorderAll_Click},
        {QStringLiteral("Invert"), &Main_Form::mnuInvertAll_Click},
        {QStringLiteral("Mirror"), &Main_Form::mnuMirrorAll_Click},
    };
    // The position in this list is handed on as the index for RotateDocument_MenuItem_Click, so
    // the order must follow its cases: Rotate180 is at position 2, and case 2 turns by 180.
    static const QStringList kRotations{QStringLiteral("Rotate-90"), QStringLiteral("Rotate+90"),
                                        QStringLiteral("Rotate180")};
    for (const auto& [name, handler] : kButtons) {
        if (key != name) continue;
        resetQAMarksForRangeCommand();
        (this->*handler)();
        return true;
    }
    const int rotation = int(kRotations.indexOf(key));
    if (rotation < 0) return false;
    resetQAMarksForRangeCommand();
    RotateDocument_MenuItem_Click(rotation);
    return true;
}

// Called for the toolbar buttons before the command asks its range, so the QA state is reset even
// if that question is cancelled. Outside QA mode it does nothing.
void Main_Form::resetQAMarksForRangeCommand()
{
    if (!doc.mbQA) return;
    doc.moPageQAd.reset();
    if (QAction* qa = menus->button(QStringLiteral("QA"))) qa->setEnabled(false);
}

// ---- The value questions ---------------------------------------------------------------

bool Main_Form::askEraseBorderPixels(int32_t* pixels)
{
    JobSettings_Class* job = CurrentJobIfLoaded();
    const QString defaultAnswer = QString::number(job ? job->IEEraseBorderPixels() : 0);
    // Loops until the answer is accepted or cancelled. Each new round offers the job's value
    // again, not what was typed; pixels is written only on acceptance.
    for (;;) {
        const QString answer =
            InputBox(this, PageRange_Code::kErasePrompt, PageRange_Code::kEraseTitle, defaultAnswer);
        // The limits come from the page in view, as the question is asked once, before the other
        // pages of the range are loaded.
        const PageRange_Code::ValueVerdict verdict =
            PageRange_Code::EraseBorderAnswer(answer, picImageControl.width(), picImageControl.height());
        switch (verdict.verdict) {
        case PageRange_Code::Verdict::Accept:
            *pixels = verdict.value;
            return true;
        case PageRange_Code::Verdict::Cancel:
            return false;
        case PageRange_Code::Verdict::TooLarge:
            MsgBox(PageRange_Code::kTooLargeMessage, MsgBoxStyle::Exclamation);
            break;
        case PageRange_Code::Verdict::NotWhole:
            MsgBox(PageRange_Code::kNotWholeMessage, MsgBoxStyle::Exclamation,
                   PageRange_Code::kNotWholeTitle);
            break;
        case PageRange_Code::Verdict::AskAgain:
            // This verdict shows no message: the question simply appears again and the reason goes
            // to the log.
            Debug_Code::LogMessage(verdict.note + QStringLiteral("; asked again"), Debug_Code::Warning);
            break;
        }
    }
}

bool Main_Form::askRemoveBorderMode(int32_t* mode)
{
    UserSettings_Class& user = RequireUserSettings();
    for (;;) {
        const QString answer = InputBox(this, PageRange_Code::kRemovePrompt, PageRange_Code::kRemoveTitle,
                                        QString::number(user.BorderPixelCrop()));
        const PageRange_Code::ValueVerdict verdict =
            PageRange_Code::RemoveBorderAnswer(answer, picImageControl.width(), picImageControl.height());
        switch (verdict.verdict) {
        case PageRange_Code::Verdict::Accept:
            *mode = verdict.value;
            // Stored as soon as it is accepted, so the value is the next default even if the
            // command is cancelled later or changes no page.
            DropResult(step(QStringLiteral("mnuCropBorderAll_Click"),
                            [&] {
                                const AutoModeScope<UserSettings_Class> saving(user, false, true);
                                user.setBorderPixelCrop(verdict.value);
                            }),
                       "the width is only the prompt's next default; a failed write is logged");
            return true;
        case PageRange_Code::Verdict::Cancel:
            return false;
        case PageRange_Code::Verdict::TooLarge:
            MsgBox(PageRange_Code::kTooLargeMessage, MsgBoxStyle::Exclamation);
            break;
        case PageRange_Code::Verdict::NotWhole:
            MsgBox(PageRange_Code::kNotWholeMessage, MsgBoxStyle::Exclamation,
                   PageRange_Code::kNotWholeTitle);
            break;
        case PageRange_Code::Verdict::AskAgain:
            Debug_Code::LogMessage(verdict.note + QStringLiteral("; asked again"), Debug_Code::Warning);
            break;
        }
    }
}

// ---- The members -----------------------------------------------------------------------

void Main_Form::mnuDeskewAll_Click()
{
    JobSettings_Class* job = CurrentJobIfLoaded();
    // The job's settings are read once, here, and captured by value, so every page of the run is
    // deskewed with the same ones. Without a job the type is 0 and fax is false.
    const int32_t typeIndex = job ? job->IEDeskewTypeIndex() : 0;
    const bool fax = job && job->IEDeskewType() == QLatin1String("Fax");
    RangeCommand command;
    command.procedure = QStringLiteral("mnuDeskewAll_Click");
    command.prompt = QStringLiteral("Deskew pages .... Choose page range?:");
    command.caption = QStringLiteral("Deskewing Document(s) ... Please Wait");
    command.operation = [=](ImageControl& page, int32_t) {
        // Colour and grey pages, and pages almost all white or black, stay as they are.
        if (page.bitsPerPixel() != 1) return PageEdit::Unchanged;
        PixImage image = page.copyImage();
        double angle = 0;
        if (!CleanUp_Code::DeskewPage(image, typeIndex, fax, &angle)) return PageEdit::Failed;
        // A straight page is a success with angle 0. Returning Unchanged avoids assigning a new
        // image and moving annotations by nothing.
        if (angle == 0) return PageEdit::Unchanged;
        // Rotation needs the size from before and after the turn, so this must be read before
        // assignImage replaces the page.
        const QSize before(page.width(), page.height());
        page.assignImage(image);
        return changed(carryAnnotations(
            page, AnnotationGeometry::Rotation(before, QSize(page.width(), page.height()), angle)));
    };
    runRangeCommand(command);
}

void Main_Form::mnuDespeckleAll_Click()
{
    RangeCommand command;
    command.procedure = QStringLiteral("mnuDespeckleAll_Click");
    command.prompt = QStringLiteral("Despeckle pages (1x1) .... Choose page range?:");
    command.caption = QStringLiteral("Despeckling Document(s) - Fine ... Please Wait");
    command.qaMarks = true;
    command.operation = [](ImageControl& page, int32_t) { return changed(page.despeckle(1)); };
    runRangeCommand(command);
}

void Main_Form::mnuDespeckleRoughAll_Click()
{
    RangeCommand command;
    command.procedure = QStringLiteral("mnuDespeckleRoughAll_Click");
    command.prompt = QStringLiteral("Despeckle pages (3x3).... Choose page range?:");
    command.caption = QStringLiteral("Despeckling Document(s) - Rough ... Please Wait");
    command.qaMarks = true;
    command.operation = [](ImageControl& page, int32_t) { return changed(page.despeckle(3)); };
    runRangeCommand(command);
}

void Main_Form::mnuEraseBorderAll_Click()
{
    int32_t pixels = 0;
    RangeCommand command;
    command.procedure = QStringLiteral("mnuEraseBorderAll_Click");
    command.prompt = QStringLiteral("Erase border .... Choose page range?:");
    command.caption = QStringLiteral("Erase Border(s) ... Please Wait");
    command.qaMarks = true;
    // The question is answered only after this command has been built. Both lambdas therefore hold
    // pixels by reference; a copy taken by the operation would still be 0.
    command.askBeforeRun = [&] { return askEraseBorderPixels(&pixels); };
    command.operation = [&](ImageControl& page, int32_t) {
        // 0 and -1 erase nothing: the pages are carried over as they are.
        if (pixels < 1) return PageEdit::Unchanged;
        return onPixels(page, [&](PixImage& image) { return CleanUp_Code::EraseBorder(image, pixels); });
    };
    runRangeCommand(command);
}

void Main_Form::mnuCropBorderAll_Click()
{
    int32_t mode = 0;
    JobSettings_Class* job = CurrentJobIfLoaded();
    const int32_t blankPercent = job ? job->BlankPageWhitePercent() : 9990;
    RangeCommand command;
    command.procedure = QStringLiteral("mnuCropBorderAll_Click");
    command.prompt = QStringLiteral("Crop border .... Choose page range?:");
    command.caption = QStringLiteral("Remove Border(s) ... Please Wait");
    command.qaMarks = true;
    command.askBeforeRun = [&] { return askRemoveBorderMode(&mode); };
    command.operation = [&](ImageControl& page, int32_t) {
        // marked is the area the page's annotations take up, and origin comes back from the crop.
        // cropping supplies the first and uses the second to shift the annotations.
        return cropping(page, [&](PixImage& image, QPoint* origin, const QRect& marked) {
            return CleanUp_Code::CropBorder(image, mode, blankPercent, origin, marked);
        });
    };
    runRangeCommand(command);
}

void Main_Form::mnuInvertAll_Click()
{
    RangeCommand command;
    command.procedure = QStringLiteral("mnuInvertAll_Click");
    command.prompt = QStringLiteral("Negate pages .... Choose page range?:");
    command.caption = QStringLiteral("Inverting Document(s) ... Please Wait");
    command.undoFileFirst = true;
    command.operation = [](ImageControl& page, int32_t) { return changed(page.negate()); };
    runRangeCommand(command);
}

void Main_Form::mnuMirrorAll_Click()
{
    RangeCommand command;
    command.procedure = QStringLiteral("mnuMirrorAll_Click");
    command.prompt = QStringLiteral("Mirror pages .... Choose page range?:");
    command.operation = [](ImageControl& page, int32_t) {
        const QSize before(page.width(), page.height());
        // The annotations are mirrored only if the pixels were; a failure of either makes the page
        // Failed.
        return changed(page.mirror() && carryAnnotations(page, AnnotationGeometry::Mirror(before)));
    };
    runRangeCommand(command);
}

void Main_Form::mnuResizeAll_Click()
{
    QString answer;
    RangeCommand command;
    command.procedure = QStringLiteral("mnuResizeAll_Click");
    command.prompt = QStringLiteral("Resize pages .... Choose page range?:");
    command.caption = QStringLiteral("Resizing Document(s) ... Please Wait");
    // An empty answer or 0 ends the command quietly, while a text that is no valid size is logged
    // as well. In both cases no page is touched and the former undo file stays in force.
    command.askAfterUndo = [&] {
        JobSettings_Class* job = CurrentJobIfLoaded();
        answer = InputBox(this, PageRange_Code::kResizePrompt, PageRange_Code::kResizeTitle,
                          job ? job->ResizeFactor() : QString());
        if (answer.isEmpty() || answer == QLatin1String("0")) return false;
        if (!PageRange_Code::IsResizeAnswer(answer)) {
            Debug_Code::LogMessage(QStringLiteral("Resize: \"%1\" is neither a paper size nor a percentage; "
                                                  "the pages were left as they are")
                                       .arg(answer),
                                   Debug_Code::Warning);
            return false;
        }
        return true;
    };
    command.operation = [&](ImageControl& page, int32_t) {
        // Worked out anew for each page from its own size and resolution, so one answer can give
        // different pixel sizes within a range. A page for which it gives none is Failed, and the
        // rest go on.
        const std::optional<QSize> target = PageRange_Code::ResizeTarget(
            answer, page.width(), page.height(), page.xResolution(), page.yResolution());
        if (!target) return PageEdit::Failed;
        if (*target == QSize(page.width(), page.height())) return PageEdit::Unchanged;
        const QSize before(page.width(), page.height());
        return changed(page.resize(target->width(), target->height()) &&
                       carryAnnotations(page, AnnotationGeometry::Scaling(before, *target)));
    };
    runRangeCommand(command);
}

// This handler and the four that follow forward to the command of the other menu, so a change to a
// command reaches both of its menu items.
void Main_Form::mnuDeskewAll1_Click()
{
    mnuDeskewAll_Click();
}

void Main_Form::mnuDespeckleFineAll1_Click()
{
    mnuDespeckleAll_Click();
}

void Main_Form::mnuDespeckleRoughAll1_Click()
{
    mnuDespeckleRoughAll_Click();
}

void Main_Form::mnuEraseBorderAll1_Click()
{
    mnuEraseBorderAll_Click();
}

void Main_Form::mnuCropBorderAll1_Click()
{
    mnuCropBorderAll_Click();
}

// Resizes the given control, which mnuResize_Click uses with a working copy of the page. Nothing
// is returned: an answer that gives no size, or a resize that fails, is only logged, and the
// caller goes on with whatever the control then holds.
void Main_Form::ResizeImage(const QString& value, ImageControl& control)
{
    if (value.isEmpty() || value == QLatin1String("0") || !control.hasImage()) return;
    const std::optional<QSize> target = PageRange_Code::ResizeTarget(
        value, control.width(), control.height(), control.xResolution(), control.yResolution());
    if (!target) {
        Debug_Code::LogMessage(
            QStringLiteral("Resize: \"%1\" gives no size for this page; it was left as it is").arg(value),
            Debug_Code::Warning);
        return;
    }
    if (!control.resize(target->width(), target->height()))
        Debug_Code::LogError(kMainFormPageEditRangeModule, QStringLiteral("ResizeImage"),
                             control.lastError());
}

// ---- Range rotation and page reversal ----------------------------------------------------

void Main_Form::RotateDocument_MenuItem_Click(int index)
{
    switch (index) {
    case 0:
        RotateDocument(90, false);
        break;
    case 1:
        RotateDocument(-90, false);
        break;
    case 2:
        RotateDocument(180, false);
        break;
    case 3:
        // The 0 is a placeholder here: in barcode mode the angle is taken from the barcode
        // globals.
        RotateDocument(0, true);
        break;
    case 4:
        // Without barcode mode an angle of 0 means that the operator is asked for it in
        // Rotate_Dialog.
        RotateDocument(0, false);
        break;
    default:
        break;
    }
}

void Main_Form::RotateDocument(double angle, bool barcodeMode)
{
    const QString proc = QStringLiteral("RotateDocument");
    angle = RotateDialogRules::FixedPoint4(angle);
    mbBarcodeRotationDone = false;
    RangeCommand command;
    command.procedure = proc;
    command.progressForSinglePage = false;
    if (barcodeMode) {
        const int32_t selected = Pages_Code::SelectedPages().Count();
        // Set before the selection is looked at, so it is true after each call in barcode mode,
        // also when no page is selected and nothing is turned.
        mbBarcodeRotationDone = true;
        if (selected == 0) return;
        angle = Barcodes().BarcodeRotation;
        command.fixedRange = PageRange{Barcodes().BarcodeDocumentPageCount, 0};
        // The barcode rotation runs while another command may hold the running flag, which would
        // otherwise turn it away. It also brings its own range, so no question interrupts that
        // command.
        command.nested = true;
        command.progress = false;
        command.enableUndoAllItem = false;
    } else {
        command.prompt = PageRange_Code::RotatePrompt(angle);
        // "Other": the angle is asked once the undo file is made.
        if (angle == 0)
            command.askAfterUndo = [&] {
                Rotate_Dialog dialog(this);
                dialog.Show();
                if (dialog.UserCancelled()) return false;
                angle = dialog.Rotation();
                return true;
            };
    }
    // angle is held by reference because the dialog may set it only after this lambda is made.
    command.operation = [&](ImageControl& page, int32_t) {
        // Whole turns leave the page alone: 0, 360 and -720 all give a remainder of 0, while 450
        // gives 90 and is carried out.
        if (std::fmod(angle, 360.0) == 0) return PageEdit::Unchanged;
        const QSize before(page.width(), page.height());
        return changed(page.rotate(angle) &&
                       carryAnnotations(page, AnnotationGeometry::Rotation(
                                                  before, QSize(page.width(), page.height()), angle)));
    };
    runRangeCommand(command);
}

// Reverses the whole document, or only its leading pages when batch scanning is on and the
// operator picks the first document. It asks its own question and then uses runRangeCommand with a
// fixed range and a rebuild of its own.
void Main_Form::mnuReversePages_Click()
{
    const QString proc = QStringLiteral("mnuReversePages_Click");
    if (mbPageEditRunning || !isDocumentLoaded()) return;
    const int32_t pages = ImageFiles::pageCount(doc.mcFileName);
    if (pages < 1) return;
    int32_t limit = pages;
    const int32_t selected = Pages_Code::SelectedPages().Count();
    if (jobUsesBatchScanning() && selected > 0) {
        // 3 is neither of the two accepted answers, so a dialog that fails to open ends the
        // command as Cancel would.
        int32_t answer = 3;
        {
            // Blocks other page commands while the question is open. The inner block ends the flag
            // before runRangeCommand is called; this command is not nested and would otherwise be
            // refused by its own flag.
            const RunningFlag running(mbPageEditRunning, false);
            stepAndGoOn(proc, [&] {
                CustomMsgBox_Dialog box(this);
                box.gxMsgBox(QStringLiteral("Reverse pages .... Choose page range?:"),
                             QStringLiteral("&1st Doc"), QStringLiteral("&All Docs"),
                             QStringLiteral("&Cancel"), answer, 0);
            });
        }
        if (answer != 1 && answer != 2) return;
        // With 4 selected pages in a document of 10 the limit is 4, and the separator marks stay
        // where they are. A count above the number of pages is cut to it, which makes it a
        // reversal of the whole document.
        if (answer == 1) limit = std::min(selected, pages);
    }
    RangeCommand command;
    command.procedure = proc;
    command.fixedRange = PageRange{limit, 0};
    command.rebuild = [this](const QString& destination, const PageRange& range, QString* error) {
        ImageControl control;
        // Reads the working file and writes the new order to destination, so the pages being read
        // are not overwritten. On failure the text set in error is what runRangeCommand shows to
        // the operator.
        if (Image_Code::ReOrderPages(control, doc.mcFileName, destination, 1, 1, range.limit)) return true;
        *error = QStringLiteral("The pages could not be written in reverse order (see the log)");
        return false;
    };
    // Separator marks follow their pages when the whole document was reversed.
    if (limit == pages) command.afterReplace = [pages] { Pages_Code::ReverseSeparators(pages); };
    runRangeCommand(command);
}
