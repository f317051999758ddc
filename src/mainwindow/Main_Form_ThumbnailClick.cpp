// Clicking the thumbnails (the page in view, QA marks, Ctrl and Shift selection), their
// mouse events, jumping to a page and the page-number box of the toolbar.
#include "mainwindow/Main_Form.h"

#include "capture/Image_Code_Layers.h"
#include "capture/Pages_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Main_FormSupport.h"
#include "mainwindow/Main_FormThumbnailRules.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PageView.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>

using MainFormSupport::stepAndGoOn;
namespace ThumbnailRules = Main_FormThumbnailRules;

namespace {
[[nodiscard]] bool enabled(const QAction* item)
{
    return Main_FormMenus::itemEnabled(item);
}
} // namespace

// Works in two parts. If the box shows another page than the one in view, the old page is written
// back and the new one loaded; the QA marks, the selection and the last tool are handled after
// that, also for a click on the page already in view. Each step passes over its own failure, so
// later steps that restore redrawing and the pointer still run.
void Main_Form::picThumb_Click(int index)
{
    const QString proc = QStringLiteral("picThumb_Click");
    // Every click may warn once that annotations are refused on the page.
    mbShowBatchAnnotationWarning = true;
    const int32_t page = thumbnailPage(index);
    if (page < 1) return;
    stepAndGoOn(proc, [&] { SetMousePointerToHourglass(); });
    // Read before the page change overwrites it; the frame handling and the Shift range both need
    // the box selected before.
    const int previous = doc.mnLastSelectedThumb;

    if (page != doc.mnViewedPage) {
        // The annotation layer of the page being left: taken out of editing, or a new one.
        stepAndGoOn(proc, [&] {
            if (Startup().IsEditMode || notNotate->model().currentLayerId())
                takeLayerOutOfEditing();
            else
                GetNewLayer();
        });
        // An edit that cannot be written back keeps the page in view (and the click ends).
        bool written = false;
        // written starts false and is set only by the result of the save, so a step that fails on
        // the way also counts as not written.
        stepAndGoOn(
            proc, [&] { written = SaveAnyChangesOrTell(QStringLiteral("page %1 was not shown").arg(page)); });
        if (!written) {
            // The key flags are dropped with the click, or the next plain click would be taken for
            // a Ctrl or Shift click.
            mbCtrlClick = mbShiftClick = false;
            stepAndGoOn(proc, [&] { SetMousePointerToCross(ScreenPointer::Default); });
            return;
        }
        stepAndGoOn(proc, [&] {
            menus->mnuInvert->setChecked(false);
            // Stays true from here until the new page number has been written into the toolbar
            // box.
            mbLoadingThumbnails = true;
            setStatusPanelText(StatusPanel::Annotate, QString());
        });
        stepAndGoOn(proc, [&] {
            picImageControl.setPageNumber(page);
            picImageControl.setUndoEnabled(true);
            // The view is hidden with redrawing off while its page is swapped. A separate step
            // further down turns both on again, so an error in between does not leave the view
            // hidden.
            picImage->setRedraw(false);
            picImage->hide();
            QCoreApplication::processEvents();
            // Only the page number has changed, not the file name. The control's page is unloaded
            // first and the name set again, which loads the page chosen above.
            DropResult(picImageControl.setFileName(QString()), "unloading the control's page");
            if (picImageControl.setFileName(doc.mcFileName))
                picImage->setImage(picImageControl.image());
            else
                picImage->clear();
            // The annotations of the page come with it.
            showPageAnnotationsOfView();
        });
        stepAndGoOn(proc, [&] {
            // The fit chosen last stays; a percentage zoom stays as the page view keeps it.
            if (menus->mnuZoomPercentage[8]->isChecked())
                mnuZoomPercentage_Click(8);
            else if (menus->mnuZoomPercentage[7]->isChecked())
                mnuZoomPercentage_Click(7);
        });
        stepAndGoOn(proc, [&] {
            // The viewed page is set before the box is written, because txtPageNum_Change compares
            // the number in the box with it.
            doc.mnViewedPage = page;
            writePageNumber(page);
            mbLoadingThumbnails = false;
        });
        stepAndGoOn(proc, [&] {
            if (menus->mnuScaleToGrey->isChecked()) picImage->setScaleToGrey(true);
        });
        stepAndGoOn(proc, [&] {
            // Layers of the new page: the first visible one is current; while annotating
            // (EDIT mode or the layers window) only it is active and visible.
            AnnotationModel& model = notNotate->model();
            DropResult(model.setCurrentLayer(Image_Code::FindExistingLayer(model)),
                       "the layer was just found (0: none is current)");
            if (Startup().IsEditMode || layersWindowVisible()) {
                // Annotating needs a current layer, so a page without one gets a new layer. In
                // plain viewing no layer is created.
                if (!model.currentLayerId()) GetNewLayer();
                refreshLayersList(false);
                ApplyToolDefaults();
                DropResult(Image_Code::SetAllLayersActiveAndVisible(model, false, true),
                           "showing the layers; a layer that would not switch is logged");
            } else {
                DropResult(Image_Code::SetAllLayersActiveAndVisible(model, true, false),
                           "showing the layers; a layer that would not switch is logged");
            }
            notNotate->update();
        });
        stepAndGoOn(proc, [&] {
            picImage->setRedraw(true);
            picImage->show();
        });
        stepAndGoOn(proc, [&] {
            // The former box may lie outside the strip's range, for instance when nothing was
            // selected yet, so it is checked before indexing.
            if (previous >= 0 && previous < ThumbnailRules::kBoxes)
                picThumb[previous]->setSelectedFrame(false);
        });
        stepAndGoOn(proc, [&] {
            picThumb[index]->setSelectedFrame(true);
            PositionPageNumberBorder(index);
            PageNumberBorder_Shape->show();
            if (previous >= 0 && previous < ThumbnailRules::kBoxes) picThumb[previous]->setScaleToGrey(true);
            // Stored last, after the frame has moved from the former box to the clicked one.
            doc.mnLastSelectedThumb = static_cast<int16_t>(index);
        });
    }

    // Taken after the page change, so it names the page now in view. As the collection key it
    // makes a page count once, however often it is clicked.
    const QString key = QString::number(doc.mnViewedPage);
    stepAndGoOn(proc, [&] {
        if (!doc.mbQA) return;
        if (!doc.moPageQAd) doc.moPageQAd.emplace();
        if (!doc.moPageQAd->HasKey(key)) doc.moPageQAd->Add(doc.mnViewedPage, key);
        setThumbMark(index, ThumbMark::Green);
        // Marking the document is allowed once every page has been viewed: a 4-page document needs
        // four different pages, and clicking the same page four times leaves the count at 1.
        const bool all = doc.moPageQAd->Count() == ImageFiles::pageCount(doc.mcFileName);
        menus->mnuQA->menuAction()->setEnabled(all);
        menus->mnuMarkAsQAd->setEnabled(all);
        menus->button(QStringLiteral("QA"))->setEnabled(all);
    });

    // Forced QA records viewed pages in the same collection but leaves the decision to
    // ThumbnailRules::ForcedQA, which gets all it needs as plain inputs. A missing job counts as
    // having neither automatic profiling nor a fixed page count.
    stepAndGoOn(proc, [&] {
        VelmoraSettings_Class* root = SettingsIfLoaded();
        if (!root || !root->ForceQA()) return;
        if (!doc.moPageQAd) doc.moPageQAd.emplace();
        if (!doc.moPageQAd->HasKey(key)) doc.moPageQAd->Add(doc.mnViewedPage, key);
        JobSettings_Class* job = CurrentJobIfLoaded();
        ThumbnailRules::ForcedQAInputs in;
        in.UseAutoProfiling = job && job->UseAutoProfiling();
        in.UseFixedPageCount = job && job->UseFixedPageCount();
        in.pages = ImageFiles::pageCount(doc.mcFileName);
        in.qaCount = doc.moPageQAd->Count();
        in.firstSeparator = Pages_Code::FirstSeparatorPage();
        in.selectedCount = Pages_Code::SelectedPages().Count();
        const Collection& qaPages = *doc.moPageQAd;
        in.isQAd = [&qaPages](int32_t p) { return qaPages.HasKey(QString::number(p)); };
        const ThumbnailRules::ForcedQAOutcome out = ThumbnailRules::ForcedQA(in);
        // The outcome says separately whether each flag is to be set, so a flag it does not decide
        // keeps its value.
        if (out.setAllPagesQAd) doc.AllPagesQAd = out.allPagesQAd;
        if (out.setDocumentPagesQAd) doc.DocumentPagesQAd = out.documentPagesQAd;
        // The message appears only while Profile is still disabled, so it does not return with
        // each click once profiling is open.
        if (!out.message.isEmpty() && !enabled(menus->mnuProfile))
            MsgBox(out.message, MsgBoxStyle::Information);
        if (out.endedEarly) return;
        // Reached only when the rules did not end early: profiling opens, and marking as QA'd
        // closes again even if the step above has just enabled it.
        menus->mnuProfile->setEnabled(true);
        menus->button(QStringLiteral("Profile"))->setEnabled(true);
        menus->mnuMarkAsQAd->setEnabled(false);
        menus->button(QStringLiteral("QA"))->setEnabled(false);
    });

    stepAndGoOn(proc, [&] {
        JobSettings_Class* job = CurrentJobIfLoaded();
        const bool batchForProfiling = !doc.mcBatchName.isEmpty() && doc.mbProfile;
        // Pages can be selected only in a named batch being profiled or in a job with a fixed page
        // count; otherwise clicks just change the page in view.
        if (!batchForProfiling && !(job && job->UseFixedPageCount())) return;
        Collection& selected = Pages_Code::SelectedPages();
        const QString clickedKey = QString::number(page);
        // Ctrl toggles a page: yellow means selected and goes back to plain, another mark turns
        // yellow, and the collection follows. A red box is a separator and is not toggled.
        if (mbCtrlClick && thumbMark(index) != ThumbMark::Red) {
            if (thumbMark(index) == ThumbMark::Yellow) {
                setThumbMark(index, ThumbMark::ButtonFace);
                if (selected.HasKey(clickedKey)) selected.Remove(clickedKey);
            } else {
                setThumbMark(index, ThumbMark::Yellow);
                if (!selected.HasKey(clickedKey)) selected.Add(page, clickedKey);
            }
        } else if (mbShiftClick) {
            // Collection positions start at 1, so this is the page added last, which need not be
            // the highest. With nothing selected the rule is given 0.
            const int32_t last = selected.Count() > 0 ? selected.Item(selected.Count()).toInt() : 0;
            const ThumbnailRules::ShiftChange change = ThumbnailRules::ShiftSelection(last, page);
            for (const int32_t p : change.add)
                if (!selected.HasKey(QString::number(p))) selected.Add(p, QString::number(p));
            // When pages are removed, the boxes are then marked anew from the clicked page: shown
            // pages up to it are yellow, later ones plain, red ones unchanged.
            for (const int32_t p : change.remove)
                if (selected.HasKey(QString::number(p))) selected.Remove(QString::number(p));
            if (!change.add.isEmpty()) {
                // Works in both directions: from box 4 to box 2 it marks 2 to 4. If no box was
                // selected before, -1 is raised to 0.
                const int lo = std::max(0, std::min(previous, index));
                const int hi = std::max(previous, index);
                for (int i = lo; i <= hi && i < ThumbnailRules::kBoxes; ++i)
                    if (thumbMark(i) != ThumbMark::Red) setThumbMark(i, ThumbMark::Yellow);
            } else if (!change.remove.isEmpty()) {
                // The first separator keeps its mark.
                for (int i = 0; i < ThumbnailRules::kBoxes; ++i)
                    if (const int32_t shown = thumbnailPage(i); shown && thumbMark(i) != ThumbMark::Red)
                        setThumbMark(i, shown <= page ? ThumbMark::Yellow : ThumbMark::ButtonFace);
            }
        }
    });
    // The flags belong to one click and are cleared even if the selection step failed.
    mbCtrlClick = false;
    mbShiftClick = false;
    // The last tool is chosen again on the new page (with the batch-scanning warning when
    // annotations are not allowed on it).
    stepAndGoOn(proc, [&] {
        if (!paletteOpen() || mcLastButtonKey.isEmpty()) return;
        tbrToolbar1_ButtonClick(mcLastButtonKey, true);
        gxSetDefaults();
    });
    stepAndGoOn(proc, [&] { SetMousePointerToCross(ScreenPointer::Default); });
    stepAndGoOn(proc, [&] {
        if (fraZDX->isHidden()) setFocus();
    });
}

// First fits the popup items to the box and mode. A right press then clicks the page and opens the
// menu at once, while a left press only notes the box and the held key, which picThumb_Click reads
// later.
void Main_Form::picThumb_MouseDown(int index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    const bool red = thumbMark(index) == ThumbMark::Red;
    JobSettings_Class* job = CurrentJobIfLoaded();
    const bool batchScanning = Startup().IsNoDocsMode && job && job->UseBatchScanning();
    stepAndGoOn(QStringLiteral("picThumb_MouseDown"), [&] {
        if (doc.mbProfile) {
            // Make and Clear exclude each other: a red box is already a separator, so only Clear
            // is offered on it.
            menus->mnuMakeSeparator->setEnabled(!red);
            menus->mnuClearSeparator->setEnabled(red);
        }
        menus->mnuMakeSeparator->setVisible(doc.mbProfile);
        menus->mnuClearSeparator->setVisible(doc.mbProfile);
        const bool separatorItems = doc.mbProfile || doc.mbQA || batchScanning;
        menus->mnuInsertSeparator->setVisible(separatorItems);
        menus->mnuAppendSeparator->setVisible(separatorItems);
        if (doc.mbQA || batchScanning) menus->mnuInsertSeparator->setEnabled(true);
    });
    if (button == Qt::RightButton) {
        // -1 means that no box is held down by the left button.
        m_pressedThumb = -1;
        // The click comes before the menu, so Insert and Append Separator work with the page under
        // the pointer already in view.
        picThumb_Click(index);
        if (mbThumbMenuAllowed) {
            // Stored counting from 1, so box 2 gives 3; the Make and Clear commands subtract 1
            // again.
            mnPopupThumb = static_cast<int16_t>(index + 1);
            menus->mnuThumbPopup->popup(QCursor::pos());
        }
        return;
    }
    mbCtrlClick = false;
    mbShiftClick = false;
    // Other flags, such as the keypad's, are masked out. Comparing for equality then asks for
    // exactly one key, so Ctrl with Shift sets neither flag.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (button == Qt::LeftButton) {
        m_pressedThumb = index;
        if (held == Qt::ControlModifier) mbCtrlClick = true;
        if (held == Qt::ShiftModifier) mbShiftClick = true;
    }
}

void Main_Form::picThumb_DblClick(int index)
{
    // The double-click toggles the page's selection, except in QA mode.
    if (doc.mbQA) return;
    // picThumb_Click does the toggling and clears the flag itself when it is done.
    mbCtrlClick = true;
    picThumb_Click(index);
}

void Main_Form::picThumb_MouseMove(int index, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                                   QPointF pos)
{
    // The drag starts once the pointer has moved a little from where the left button went
    // down with Ctrl held (a Ctrl click that stays put selects the page instead). Where
    // it is dropped decides what becomes of it (the second viewer's page takes it).
    if (!modifiers.testFlag(Qt::ControlModifier) || !buttons.testFlag(Qt::LeftButton)) return;
    if (thumbnailPage(index) < 1 || !picThumb[index]->pastDragDistance(pos)) return;
    // The press became a drag: it neither clicks nor selects.
    m_pressedThumb = -1;
    mbCtrlClick = false;
    mbShiftClick = false;
    TrapQuietlyAndGoOn([&] { picThumb[index]->startPageDrag(); });
}

// Brings the page into the thumbnail strip if it is not there and then shows it through
// picThumb_Click, so a jump has the same effects on QA and selection as a click.
void Main_Form::JumpToPage(int32_t page_number, bool use_offset)
{
    const QString proc = QStringLiteral("JumpToPage");
    // The pointer found on entry is put back on each way out, since picThumb_Click sets the
    // default one in between.
    const int32_t pointer = ScreenPointer::current();
    stepAndGoOn(proc, [&] { SetMousePointerToHourglass(); });
    int32_t pages = 0;
    stepAndGoOn(proc, [&] { pages = ImageFiles::pageCount(doc.mcFileName); });
    if (pages < 1) {
        SetMousePointerToCross(pointer);
        return;
    }
    // The page in view is written back before the strip moves: an edit that cannot be
    // written keeps the page and the strip as they are.
    bool written = false;
    stepAndGoOn(proc, [&] {
        // Jumping to the page already in view needs no writing, and the || skips the save in that
        // case.
        written = page_number == doc.mnViewedPage ||
                  SaveAnyChangesOrTell(QStringLiteral("page %1 was not shown").arg(page_number));
    });
    if (!written) {
        SetMousePointerToCross(pointer);
        return;
    }
    stepAndGoOn(proc, [&] {
        // A negative box means the page is not in the strip at present.
        int box = boxOfPage(page_number);
        if (box < 0) {
            const ThumbnailRules::JumpScroll jump =
                ThumbnailRules::ScrollForJump(page_number, pages, !vscThumb->isHidden(), vscThumb->maximum(),
                                     vscThumb->value(), use_offset);
            // Setting the bar's value builds the strip from it.
            if (jump.value >= 1 && jump.value != vscThumb->value()) vscThumb->setValue(jump.value);
            // Looked up again because the strip may have moved, and by jump.page, the page the
            // scroll rule settled on.
            box = boxOfPage(jump.page);
        }
        if (box >= 0) {
            picThumb_Click(box);
            picThumb[box]->setScaleToGrey(true);
        }
    });
    // Uses the viewed page instead of the one asked for, because the click may have kept the old
    // page.
    stepAndGoOn(proc, [&] { setPageButtons(doc.mnViewedPage, pages); });
    stepAndGoOn(proc, [&] { writePageNumber(doc.mnViewedPage); });
    SetMousePointerToCross(pointer);
}

void Main_Form::txtPageNum_Change()
{
    QLineEdit* box = menus->txtPageNum;
    const QString text = box->text();
    int32_t number = 0;
    switch (ThumbnailRules::CheckPageNumber(text, &number)) {
    // An empty box is accepted silently, so the user can clear it before typing a new number; the
    // last valid number stays remembered.
    case ThumbnailRules::PageNumberText::Empty:
        return;
    case ThumbnailRules::PageNumberText::NotPositive:
        MsgBox(QStringLiteral("Page Number must be greater than 0"), MsgBoxStyle::Critical);
        restoreLastValidPageNumber();
        return;
    case ThumbnailRules::PageNumberText::NotANumber:
        MsgBox(QStringLiteral("Invalid number, please re-enter.  Page Number must be greater than 0."),
               MsgBoxStyle::Critical);
        restoreLastValidPageNumber();
        return;
    case ThumbnailRules::PageNumberText::Number:
        break;
    }
    mcLastValidPageNumber = text;
    // The buttons follow only when the box names the page in view.
    if (number == doc.mnViewedPage) setPageButtons(number, isDocumentLoaded() ? m_stripPageCount : 0);
}

// Both the emptied box and the last valid number pass txtPageNum_Change without a message, so
// writing them does not start another round.
void Main_Form::restoreLastValidPageNumber()
{
    QLineEdit* box = menus->txtPageNum;
    if (mcLastValidPageNumber.isEmpty()) {
        // Nothing valid to go back to: the box is emptied rather than keep what was refused.
        box->clear();
        return;
    }
    box->setText(mcLastValidPageNumber);
    box->setFocus();
    // The text is selected so that the next key typed replaces it.
    box->selectAll();
}
