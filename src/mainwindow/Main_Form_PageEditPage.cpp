// Page editing on the page in view: the page popup's clean-up, negative, mirror and
// border commands, the area edits a band on the page completes, Scale To Grey, turning
// the page, and Undo and Undo All.
//
// A single-page edit changes only the page view's image (picImageControl) and marks the
// page changed; SaveAnyChanges writes it into the working file later. Each edit is one
// change of the image control, so the control's one level of undo takes back exactly
// that edit. The area edits and the rotation copy the working file to the undo file
// first, which Undo All restores.

#include "mainwindow/Main_Form.h"

#include "capture/CleanUp_Code.h"
#include "capture/Image_Code_Layers.h"
#include "forms/InputBox_Dialog.h"
#include "forms/Rotate_Dialog.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "mainwindow/Globals_Code_Status.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Main_FormSupport.h"
#include "mainwindow/Main_FormThumbnailRules.h"
#include "mainwindow/StatusDisplay_Form.h"
#include "pageedit/PageEditRules.h"
#include "pageedit/PageRange_Code.h"
#include "platform/annotate/AnnotationGeometry.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/PageView.h"
#include "platform/imaging/PageView_Render.h"
#include "platform/system/FileSystem.h"
#include "settings/Globals_Code_Shared.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>

#include <cmath>
#include <optional>

using MainFormSupport::step;
using MainFormSupport::stepAndGoOn;

namespace {
const QString kMainFormPageEditPageModule = QStringLiteral("Main_Form");
// Side of the square a thumbnail is reduced into (as the strip builds them).
constexpr int kPageEditThumbnailSide = 320;
// The zoom submenu's "Fit To Width".
constexpr int kPageEditZoomFitToWidth = 7;

// The progress window with a maximum of 1 around one page's change; none without a caption.
class PageProgress
{
public:
    explicit PageProgress(const QString& caption) : m_shown(!caption.isEmpty())
    {
        if (!m_shown) return;
        StatusDisplay_Form::mnMax = 1;
        StatusDisplay_Form::mcCaption = caption;
        StatusDisplay_Form::instance();
    }
    ~PageProgress()
    {
        if (m_shown) TrapQuietlyAndGoOn([] { Globals_Code::UnloadStatusDisplay(); });
    }
    void done()
    {
        if (m_shown) Globals_Code::SetStatusProgressValue(1);
    }
    PageProgress(const PageProgress&) = delete;
    PageProgress& operator=(const PageProgress&) = delete;

private:
    bool m_shown;
};

// "Remove Border": asks until the answer is taken or cancelled; false when cancelled.
[[nodiscard]] bool askBorderPixels(QWidget* parent, int width, int height, int32_t* pixels)
{
    const QString defaultText = QString::number(RequireUserSettings().BorderPixelCrop());
    for (;;) {
        const QString answer =
            InputBox(parent,
                     QStringLiteral("Use -1 for half page cropping, 0 for auto cropping, otherwise > 0 for "
                                    "manual cropping"),
                     PageRange_Code::kRemoveTitle, defaultText);
        const PageEditRules::BorderAnswer verdict = PageEditRules::CheckBorderAnswer(answer, width, height);
        switch (verdict.kind) {
        case PageEditRules::BorderAnswer::Kind::Cancel:
            return false;
        case PageEditRules::BorderAnswer::Kind::Accept:
            *pixels = verdict.value;
            return true;
        case PageEditRules::BorderAnswer::Kind::AskAgain:
            if (!verdict.message.isEmpty()) MsgBox(verdict.message, MsgBoxStyle::Exclamation, verdict.title);
            break;
        }
    }
}
} // namespace

void Main_Form::connectPageEditPage()
{
    const auto on = [this](QAction* item, void (Main_Form::*handler)()) {
        connect(item, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    on(menus->mnuDeskew, &Main_Form::mnuDeskew_Click);
    on(menus->mnuDespeckle, &Main_Form::mnuDespeckle_Click);
    on(menus->mnuDespeckleRough, &Main_Form::mnuDespeckleRough_Click);
    on(menus->mnuCropBorder, &Main_Form::mnuCropBorder_Click);
    on(menus->mnuMirror, &Main_Form::mnuMirror_Click);
    on(menus->mnuResize, &Main_Form::mnuResize_Click);
    on(menus->mnuCrop, &Main_Form::mnuCrop_Click);
    on(menus->mnuEraseBorder, &Main_Form::mnuEraseBorder_Click);
    on(menus->mnuEraseArea, &Main_Form::mnuEraseArea_Click);
    on(menus->mnuUndo, &Main_Form::mnuUndo_Click);
    on(menus->mnuUndoAll, &Main_Form::mnuUndoAll_Click);
    // A checkable item has toggled its own check mark when it triggers; its handler
    // toggles it, so the item's toggle is taken back first.
    for (auto [item, handler] : {std::pair{menus->mnuInvert, &Main_Form::mnuInvert_Click},
                                 std::pair{menus->mnuScaleToGrey, &Main_Form::mnuScaleToGrey_Click}}) {
        connect(item, &QAction::triggered, this, [this, item = item, handler = handler] {
            item->setChecked(!item->isChecked());
            (this->*handler)();
        });
    }
    for (int i = 0; i < 5; ++i)
        connect(menus->mnuRotate[i], &QAction::triggered, this, [this, i] { mnuRotate_Click(i); });
}

// ---- the common steps ----

bool Main_Form::editPageInView(const QString& proc, const QString& progressCaption,
                               const std::function<bool(PixImage&)>& op,
                               const std::function<QTransform(QSize before, QSize after)>& geometry)
{
    bool applied = false;
    stepAndGoOn(proc, [&] {
        if (!picImageControl.hasImage()) return;
        PixImage page = picImageControl.copyImage();
        const QSize before(page.width(), page.height());
        bool changed = false;
        {
            PageProgress progress(progressCaption);
            changed = op(page);
            progress.done();
        }
        if (!changed) {
            Debug_Code::LogError(
                kMainFormPageEditPageModule, proc,
                QStringLiteral("Page %1 (%2 x %3) could not be changed; it is left as it was")
                    .arg(doc.mnViewedPage)
                    .arg(picImageControl.width())
                    .arg(picImageControl.height()));
            return;
        }
        // The page's annotations are kept aside for Undo, with the page as it was.
        beginUndoableEdit();
        // The page's annotations move with its pixels: a black-out keeps covering what it did.
        if (geometry) {
            m_undoGeometry = geometry(before, QSize(page.width(), page.height()));
            AnnotationGeometry::Transform(notNotate->model(), m_undoGeometry);
            notNotate->update();
        }
        picImageControl.assignImage(page);
        applied = true;
        showEditedPage();
    });
    return applied;
}

void Main_Form::finishPageEdit(bool undoAllToo)
{
    mbLastEditWasNegative = false;
    mbLastEditWasScaleToGrey = false;
    stepAndGoOn(QStringLiteral("finishPageEdit"), [&] {
        setUndoAllEnabled(undoAllToo);
        setUndoEnabled(true);
    });
    doc.mbChanged = true;
    doc.mbDocumentModified = true;
    stepAndGoOn(QStringLiteral("EnableSaveControls"), [&] { EnableSaveControls(); });
}

void Main_Form::showEditedPage()
{
    picImage->setImage(picImageControl.image());
    const int box = doc.mnLastSelectedThumb;
    if (box < 0 || box >= Main_FormThumbnailRules::kBoxes || !picImageControl.hasImage()) return;
    // The thumbnail is made from the edited page as the strip makes it from a page of the
    // file: reduced into its square in the page's shape on paper.
    const PixImage& image = picImageControl.image();
    int width = image.width();
    const double x = image.xResolution(), y = image.yResolution();
    if (x > 0 && y > 0 && x != y) width = std::max(1, static_cast<int>(std::lround(width * y / x)));
    m_thumbShapes[static_cast<size_t>(box)] = QSize(width, image.height());
    const QSize size = Main_FormThumbnailRules::ThumbnailSize(
        width, image.height(), 0, 0, QSize(kPageEditThumbnailSide, kPageEditThumbnailSide));
    PixImage thumbnail = PixImage::fromQImage(PageViewRender::reduced(image, size, true));
    thumbnail.setResolution(72, 72);
    picThumb[static_cast<size_t>(box)]->setImage(std::move(thumbnail));
    ResizeThumbnailControls();
}

// ---- the page popup's edits ----

void Main_Form::mnuDeskew_Click()
{
    const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass, pagePointer());
    double angle = 0;
    if (!editPageInView(
            QStringLiteral("mnuDeskew_Click"), QStringLiteral("Deskewing Page ... Please Wait"),
            [&angle](PixImage& page) {
                JobSettings_Class* job = CurrentJobIfLoaded();
                const int32_t type = job ? job->IEDeskewTypeIndex() : 0;
                const bool fax = job && job->IEDeskewType() == QLatin1String("Fax");
                // Only bitonal pages that are neither almost all white nor almost all black
                // are turned.
                return CleanUp_Code::DeskewPage(page, type, fax, &angle);
            },
            [&angle](QSize before, QSize after) { return AnnotationGeometry::Rotation(before, after, angle); }))
        return;
    finishPageEdit(false);
}

void Main_Form::mnuDespeckle_Click()
{
    const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass, pagePointer());
    if (!editPageInView(QStringLiteral("mnuDespeckle_Click"),
                        QStringLiteral("Despeckling Page - Fine ... Please Wait"),
                        [](PixImage& page) { return ImageOps::despeckle(page, 1); }))
        return;
    finishPageEdit(false);
}

void Main_Form::mnuDespeckleRough_Click()
{
    const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass, pagePointer());
    if (!editPageInView(QStringLiteral("mnuDespeckleRough_Click"),
                        QStringLiteral("Despeckling Page - Rough ... Please Wait"),
                        [](PixImage& page) { return ImageOps::despeckle(page, 3); }))
        return;
    finishPageEdit(false);
}

void Main_Form::mnuInvert_Click()
{
    mbPageEditRunning = true;
    {
        const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass, pagePointer());
        menus->mnuInvert->setChecked(!menus->mnuInvert->isChecked());
        if (editPageInView(QStringLiteral("mnuInvert_Click"), QString(),
                           [](PixImage& page) { return ImageOps::negate(page); })) {
            finishPageEdit(false);
            mbLastEditWasNegative = true;
        } else {
            menus->mnuInvert->setChecked(!menus->mnuInvert->isChecked());
        }
    }
    mbPageEditRunning = false;
}

void Main_Form::mnuMirror_Click()
{
    const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass, pagePointer());
    if (!editPageInView(
            QStringLiteral("mnuMirror_Click"), QString(),
            [](PixImage& page) { return ImageOps::mirror(page); },
            [](QSize before, QSize) { return AnnotationGeometry::Mirror(before); }))
        return;
    finishPageEdit(false);
}

void Main_Form::mnuResize_Click()
{
    const QString proc = QStringLiteral("mnuResize_Click");
    if (!picImageControl.hasImage()) return;
    QString answer;
    stepAndGoOn(proc, [&] {
        JobSettings_Class* job = CurrentJobIfLoaded();
        answer = InputBox(this, PageRange_Code::kResizePrompt, PageRange_Code::kResizeTitle,
                          job ? job->ResizeFactor() : QString());
    });
    if (answer.isEmpty()) return;
    const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass, pagePointer());
    // Resized on a copy, so that the page view's undo takes back the resize itself, also
    // when the answer gives no size and the page stays as it is.
    if (!editPageInView(
            proc, QString(),
            [&](PixImage& page) {
                ImageControl work;
                work.assignImage(page);
                ResizeImage(answer, work);
                page = work.copyImage();
                return true;
            },
            AnnotationGeometry::Scaling))
        return;
    finishPageEdit(false);
}

void Main_Form::mnuCropBorder_Click()
{
    const QString proc = QStringLiteral("mnuCropBorder_Click");
    if (!picImageControl.hasImage()) return;
    int32_t pixels = 0;
    bool asked = false;
    stepAndGoOn(proc,
         [&] { asked = askBorderPixels(this, picImageControl.width(), picImageControl.height(), &pixels); });
    if (!asked) return;
    const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass, pagePointer());
    DropResult(step(proc, [&] { RequireUserSettings().setBorderPixelCrop(pixels); }),
               "the width is only the prompt's next default; a failed write is logged");
    JobSettings_Class* job = CurrentJobIfLoaded();
    const int32_t blankPercent = job ? job->BlankPageWhitePercent() : 9990;
    QPoint origin;
    if (!editPageInView(
            proc, QStringLiteral("Removing Page Border ... Please Wait"),
            [&](PixImage& page) {
                // The marks on the page are content the operator sees: they stay on it.
                const QRect marked =
                    AnnotationGeometry::MarkedArea(notNotate->model(), QSize(page.width(), page.height()));
                return PageEditRules::RemoveBorder(page, pixels, blankPercent, &origin, marked);
            },
            [&origin](QSize, QSize) { return AnnotationGeometry::Crop(origin); }))
        return;
    finishPageEdit(true);
}

// ---- the area edits ----

void Main_Form::mnuCrop_Click()
{
    armAreaEdit(AreaEditKind::Crop);
}

void Main_Form::mnuEraseBorder_Click()
{
    armAreaEdit(AreaEditKind::EraseBorder);
}

void Main_Form::mnuEraseArea_Click()
{
    armAreaEdit(AreaEditKind::EraseArea);
}

void Main_Form::armAreaEdit(AreaEditKind which)
{
    const bool crop = which == AreaEditKind::Crop;
    if (menus->button(QStringLiteral("Tools"))->isChecked()) {
        MsgBox(crop ? QStringLiteral("Unable to crop this image, as annotations are active.\r\n"
                                     "Please crop images first before applying annotations to them!")
                    : QStringLiteral("Unable to erase border on this image, as annotations are active.\r\n"
                                     "Please erase border first before applying annotations to them!"),
               MsgBoxStyle::Critical);
        return;
    }
    if (fraZDX->isVisibleTo(this)) {
        MsgBox(crop ? QStringLiteral("Unable to crop this image, as indexing is active.\r\n"
                                     "Please crop images first before starting indexing!")
                    : QStringLiteral("Unable to erase border on this image, as indexing is active.\r\n"
                                     "Please erase border first before starting indexing!"),
               MsgBoxStyle::Critical);
        return;
    }
    if (!isDocumentLoaded()) return;
    // Undo goes back to the working file as it is now: the page in view goes into it first.
    if (!SaveAnyChangesOrTell(QStringLiteral("the command was not started"))) return;
    TrapQuietlyAndGoOn([] { Globals_Code::CreateUndoFile(); });
    mbAwaitingArea = true;
    mbCropPending = which == AreaEditKind::Crop;
    mbEraseBorderPending = which == AreaEditKind::EraseBorder;
    mbEraseAreaPending = which == AreaEditKind::EraseArea;
    setUndoEnabled(false);
    setUndoAllEnabled(true);
    doc.mbChanged = true;
    doc.mbDocumentModified = true;
}

void Main_Form::completeAreaEdit(AreaEditKind which, const QRect& band)
{
    const QString proc = QStringLiteral("picImage_MouseUp");
    mbAwaitingArea = false;
    const PageEditRules::AreaEdit edit = which == AreaEditKind::Crop ? PageEditRules::AreaEdit::Crop
                                         : which == AreaEditKind::EraseBorder
                                             ? PageEditRules::AreaEdit::EraseBorder
                                             : PageEditRules::AreaEdit::EraseArea;
    stepAndGoOn(proc, [&] {
        PixImage page = picImageControl.copyImage();
        QPoint origin;
        if (!PageEditRules::ApplyAreaEdit(page, edit, band, &origin)) {
            Debug_Code::LogError(kMainFormPageEditPageModule, proc,
                                 QStringLiteral("The area (%1, %2, %3 x %4) is not on the page; the page is "
                                                "left as it was")
                                     .arg(band.x())
                                     .arg(band.y())
                                     .arg(band.width())
                                     .arg(band.height()));
            return;
        }
        // The page's annotations are kept aside with the page, for Undo when it is offered.
        beginUndoableEdit();
        // A crop takes the page's annotations along: they keep to what they marked.
        if (edit == PageEditRules::AreaEdit::Crop) {
            m_undoGeometry = AnnotationGeometry::Crop(origin);
            AnnotationGeometry::Transform(notNotate->model(), m_undoGeometry);
            notNotate->update();
        }
        picImageControl.assignImage(page);
        showEditedPage();
        // A page that cannot be written back stays changed in the view (SaveChanges
        // logged why), and the next save of the page tries again.
        DropResult(SaveChanges(), "the page stays changed in view and the next save writes it");
    });
}

// ---- Scale To Grey ----

void Main_Form::mnuScaleToGrey_Click()
{
    const QString proc = QStringLiteral("mnuScaleToGrey_Click");
    const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass, pagePointer());
    stepAndGoOn(proc, [&] { menus->mnuScaleToGrey->setChecked(!menus->mnuScaleToGrey->isChecked()); });
    stepAndGoOn(proc, [&] { picImage->setScaleToGrey(menus->mnuScaleToGrey->isChecked()); });
    mbLastEditWasScaleToGrey = true;
    mbLastEditWasNegative = false;
    stepAndGoOn(proc, [&] { setUndoEnabled(true); });
}

// ---- turning the page ----

void Main_Form::mnuRotate_Click(int index)
{
    if (index < 0 || index > 4) return;
    // Undo goes back to the working file as it is now: the page in view goes into it first.
    if (!SaveAnyChangesOrTell(QStringLiteral("the page was not turned"))) return;
    // "Other" cancelled leaves the undo file of the command before.
    std::optional<Globals_Code::UndoFileScope> undo;
    TrapQuietlyAndGoOn([&] { undo.emplace(); });
    if (index == 4) {
        // The page turns when the line is drawn; the undo file is made now.
        if (undo) undo->keep();
        mnuRotateUsingLine_Click();
        return;
    }
    if (RotatePage(PageEditRules::RotateItemAngle(index)) && undo) undo->keep();
}

bool Main_Form::RotatePage(double angle)
{
    const QString proc = QStringLiteral("RotatePage");
    const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass, pagePointer());
    if (angle == 0) {
        bool cancelled = true;
        stepAndGoOn(proc, [&] {
            Rotate_Dialog dialog(this);
            dialog.Show();
            cancelled = dialog.UserCancelled();
            if (!cancelled) angle = dialog.Rotation();
        });
        if (cancelled) return false;
    }
    if (!editPageInView(
            proc, QString(), [&](PixImage& page) { return ImageOps::rotate(page, angle); },
            [angle](QSize before, QSize after) {
                return AnnotationGeometry::Rotation(before, after, angle);
            }))
        return false;
    stepAndGoOn(proc, [&] {
        if (picImageControl.width() > picImageControl.height())
            mnuZoomPercentage_Click(kPageEditZoomFitToWidth);
    });
    stepAndGoOn(proc, [&] { EnableSaveControls(); });
    mbLastEditWasNegative = false;
    mbLastEditWasScaleToGrey = false;
    stepAndGoOn(proc, [&] {
        setUndoAllEnabled(true);
        setUndoEnabled(true);
    });
    doc.mbChanged = true;
    doc.mbDocumentModified = true;
    return true;
}

// ---- undo ----

void Main_Form::mnuUndo_Click()
{
    const QString proc = QStringLiteral("mnuUndo_Click");
    const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass, pagePointer());
    stepAndGoOn(proc, [&] { setUndoEnabled(false); });
    if (mbLastEditWasScaleToGrey) {
        stepAndGoOn(proc, [&] {
            mnuScaleToGrey_Click();
            setUndoEnabled(false);
        });
    } else {
        bool undone = false;
        stepAndGoOn(proc, [&] {
            undone = picImageControl.undo();
            if (undone) showEditedPage();
        });
        // Only the negation is taken back; the check mark of "Negative" follows the page.
        if (mbLastEditWasNegative) {
            mbLastEditWasNegative = false;
            if (undone) stepAndGoOn(proc, [&] { menus->mnuInvert->setChecked(!menus->mnuInvert->isChecked()); });
        }
        // The annotations kept aside before the edit come back, with the marks placed since
        // (taken back with the page), every layer active and visible.
        stepAndGoOn(proc, [&] {
            restoreAnnotationsForUndo();
            QCoreApplication::processEvents();
            DropResult(Image_Code::SetAllLayersActiveAndVisible(notNotate->model(), true, false),
                       "showing the layers; a layer that would not switch is logged");
            notNotate->update();
        });
    }
    stepAndGoOn(proc, [&] { setUndoEnabled(false); });
    doc.mbChanged = true;
    doc.mbDocumentModified = true;
    stepAndGoOn(proc, [&] { EnableSaveControls(); });
}

void Main_Form::mnuUndoAll_Click()
{
    mbPageEditRunning = true;
    doc.ManualSeparatorPages = false;
    setEnabled(false);
    SetMousePointerToHourglass();
    QAction* tools = menus->button(QStringLiteral("Tools"));
    const bool toolsEnabled = tools->isEnabled();
    // The annotation tool buttons are released and the layers window goes.
    TrapQuietlyAndGoOn([&] { DisableAndUnpressToolbarButtons(false); });
    TrapQuietlyAndGoOn([&] { unloadLayersWindow(); });
    tools->setChecked(false);
    const bool zoomMode = mbZoomMode;
    mbZoomMode = false;
    tools->setEnabled(false);

    bool reloaded = false;
    QString notRestored;
    TrapQuietlyAndGoOn([&] {
        UserSettings_Class& user = RequireUserSettings();
        const QString undo = user.UndoFilePath();
        if (!FileSystem::FileExists(undo)) {
            setUndoAllEnabled(false);
            return;
        }
        // A copy that fails leaves the working file as it was (and is logged); the operator
        // is told that the document was not taken back.
        if (!Common_Functions::CopyFileOver(undo, user.TempFilePath(0))) {
            notRestored = QStringLiteral("The document could not be taken back to how it was: ") +
                          user.TempFilePath(0) + QStringLiteral(" could not be replaced. It is left as it is.");
            return;
        }
        reloaded = true;
        gxLoadImageFile(user.TempFilePath(0), doc.mcBatchName, 1, false, false);
        OpenMarkupToolsForProfiling();
    });
    // Nothing reloaded: the document is as it was, and so is its "Tools" button.
    if (!reloaded) tools->setEnabled(toolsEnabled);
    if (!notRestored.isEmpty()) MsgBox(notRestored, MsgBoxStyle::Exclamation);
    mbZoomMode = zoomMode;
    // The list of files written for the document is emptied here once output keeps one.
    setEnabled(true);
    SetMousePointerToCross(ScreenPointer::Default);
    mbPageEditRunning = false;
}
