// The page view's pointer: the popup menu, the rubber band and what a finished band
// does (zoom to it, copy it, measure it), double-click, the mouse wheel, the key-up,
// and the "Copy" submenu.
#include "mainwindow/Main_Form.h"

#include "forms/Form_Code.h"
#include "foundation/MsgBox.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Main_FormSupport.h"
#include "mainwindow/Main_FormZoomRules.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/imaging/PageView.h"
#include "settings/Globals_Code_Shared.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMenu>

#include <algorithm>
#include <cmath>

using MainFormSupport::step;
namespace ZoomRules = Main_FormZoomRules;

namespace {
// Zoom submenu items the pointer sets.
constexpr int kZoomOther = 5;
constexpr int kZoomFitToWidth = 7;
constexpr int kZoomFitToWindow = 8;

// A pointer position held on the page: the band's edges lie between 0 and the page's size.
QPoint onPage(const PageView& view, QPointF pos)
{
    return ZoomRules::PointOnPage(pos, QSize(view.image().width(), view.image().height()));
}
} // namespace

void Main_Form::connectZoomAndMouse()
{
    for (int i = 0; i < menus->mnuZoomPercentage.size(); ++i)
        if (!menus->mnuZoomPercentage[i]->isSeparator())
            connect(menus->mnuZoomPercentage[i], &QAction::triggered, this,
                    [this, i] { mnuZoomPercentage_Click(i); });
    // Item 3 ("Selected Area to 2nd Viewer") stays hidden and has no command.
    for (int i = 0; i < 3; ++i)
        connect(menus->mnuCopyItems[i], &QAction::triggered, this, [this, i] { mnuCopyItems_Click(i); });
    connect(menus->mnuRuler, &QAction::triggered, this, [this] { mnuRuler_Click(); });

    connect(picImage, &PageView::mousePressed, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPointF& pos) {
                picImage_MouseDown(button, shift, pos);
            });
    connect(picImage, &PageView::mouseMoved, this,
            [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, const QPointF& pos) {
                picImage_MouseMove(buttons, shift, pos);
            });
    connect(picImage, &PageView::mouseReleased, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPointF& pos) {
                picImage_MouseUp(button, shift, pos);
            });
    connect(picImage, &PageView::mouseDoubleClicked, this, [this] { picImage_DblClick(); });
    connect(picImage, &PageView::keyReleased, this,
            [this](int key, Qt::KeyboardModifiers shift) { picImage_KeyUp(key, shift); });
    for (PageView* thumb : picThumb)
        connect(thumb, &PageView::keyReleased, this, [this] { ClearOneShotKeyFlags(); });
    // In a fit mode the zoom follows the window's size: the panel follows the zoom.
    connect(picImage, &PageView::zoomChanged, this, [this] {
        if (picImage->fitMode() != PageView::FitMode::None && picImage->hasImage()) zoomPercentFromView();
    });
    // The wheel over the page view zooms (MouseWheel); the view does not scroll with it too.
    MainFormSupport::SwallowWheel(*picImage);
}

// ---- pointer events ----

void Main_Form::picImage_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPointF pos)
{
    Q_UNUSED(shift)
    if (!isDocumentLoaded()) return;
    const bool done = step(QStringLiteral("picImage_MouseDown"), [&] {
        // A zone being drawn for the index panel (Add Zone) takes the left-button drag: the
        // view draws the band and its end reads it into the field.
        if (picImage->rubberBandOnDrag() && button == Qt::LeftButton && fraZDX->isVisibleTo(this)) return;
        picImage->cancelRubberBand();
        if (button == Qt::RightButton) {
            if (menus->mnuPopup->isEnabled())
                menus->mnuPopup->popup(
                    picImage->viewport()->mapToGlobal(picImage->imageToWidget(pos).toPoint()));
            return;
        }
        if (button != Qt::LeftButton) return;
        if (mbZoomMode) {
            mbRubberBanding = true;
            picImage->startRubberBand(onPage(*picImage, pos));
        } else if (notNotate->model().currentLayerId() > 0 &&
                   notNotate->tool() == AnnotationTools::kPointer) {
            // Out of zoom mode a band drawn with the pointer tool selects annotations.
            mbRubberBanding = true;
            picImage->startRubberBand(onPage(*picImage, pos));
            mbSelectArea = true;
        }
    });
    if (!done) mbSelectArea = false;
}

void Main_Form::picImage_MouseMove(Qt::MouseButtons button, Qt::KeyboardModifiers shift, QPointF pos)
{
    if (!isDocumentLoaded()) return;
    // A zoom band dragged with Ctrl held drags the page instead (onto the second viewer's
    // page) once the pointer has moved a little; a band armed for another action stays.
    const bool armed = mbSelectArea || mbCropPending || mbEraseBorderPending || mbEraseAreaPending ||
                       mbCopyAreaPending || mbUsingRuler || !fraZDX->isHidden();
    if (mbRubberBanding && !armed && button.testFlag(Qt::LeftButton) && shift.testFlag(Qt::ControlModifier) &&
        picImage->pastDragDistance(pos)) {
        mbRubberBanding = false;
        picImage->cancelRubberBand();
        TrapQuietlyAndGoOn([&] { picImage->startPageDrag(); });
        return;
    }
    if (mbRubberBanding) picImage->moveRubberBand(onPage(*picImage, pos));
}

void Main_Form::picImage_MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPointF pos)
{
    Q_UNUSED(button)
    Q_UNUSED(shift)
    Q_UNUSED(pos)
    if (!mbRubberBanding) return;
    const QRect band = picImage->rubberBandRect();
    if (fraZDX->isHidden()) {
        mbRubberBanding = false;
        if (mbSelectArea) {
            TrapQuietlyAndGoOn([&] { selectAnnotationsInBand(band); });
            mbSelectArea = false;
        } else if (!band.isEmpty()) {
            finishBand(band);
        }
    } else if (!band.isEmpty()) {
        // With the index panel open a band zooms (the ruler keeps it for measuring once
        // the panel is closed); reading the band as the current field's zone belongs to
        // index entry.
        const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass, pagePointer());
        checkZoomItem(kZoomOther);
        if (!mbUsingRuler) zoomToBand(band);
    }
    picImage->cancelRubberBand();
}

void Main_Form::finishBand(const QRect& band)
{
    const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass, pagePointer());
    checkZoomItem(kZoomOther);
    ZoomRules::BandFlags flags;
    flags.crop = mbCropPending;
    flags.eraseBorder = mbEraseBorderPending;
    flags.eraseArea = mbEraseAreaPending;
    flags.copyArea = mbCopyAreaPending;
    flags.ruler = mbUsingRuler;
    switch (ZoomRules::ChooseBandAction(flags)) {
    case ZoomRules::BandAction::Crop:
        // Crop and erase change the page: page editing arms these and carries them out.
        mbCropPending = false;
        completeAreaEdit(AreaEditKind::Crop, band);
        break;
    case ZoomRules::BandAction::EraseBorder:
        mbEraseBorderPending = false;
        completeAreaEdit(AreaEditKind::EraseBorder, band);
        break;
    case ZoomRules::BandAction::EraseArea:
        mbEraseAreaPending = false;
        completeAreaEdit(AreaEditKind::EraseArea, band);
        break;
    case ZoomRules::BandAction::CopyArea:
        copyBandToClipboard(band);
        mbCopyAreaPending = false;
        break;
    case ZoomRules::BandAction::Ruler:
        measureBand(band);
        mbUsingRuler = false;
        break;
    case ZoomRules::BandAction::Zoom:
        zoomToBand(band);
        break;
    }
}

void Main_Form::zoomToBand(const QRect& band)
{
    picTMP.assignImage(picImage->rubberBandImage());
    if (picTMP.width() != 0 && picTMP.height() != 0) {
        const double zoom = ZoomRules::ZoomToBand(QSize(picImage->image().width(), picImage->image().height()),
                                              QSize(picTMP.width(), picTMP.height()), picImage->zoom());
        setZoomFactor(zoom);
        picImage->setScrollPosition(band.topLeft());
    }
    // The zoom asked for may lie beyond what the view shows; the panel tells the zoom shown.
    zoomPercentFromView();
}

void Main_Form::copyBandToClipboard(const QRect& band)
{
    // The area as it is seen: the annotations shown over it burnt into the copy, and what a
    // black-out covers hidden.
    picTMP.assignImage(withViewAnnotationsBurnt(picImage->rubberBandImage(), band.topLeft()));
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    if (!picTMP.hasImage()) {
        MsgBox(QStringLiteral("Copy selected area to clipboard failed!"), MsgBoxStyle::Critical);
        return;
    }
    const QImage picture = picTMP.image().toQImage();
    picImage->cancelRubberBand();
    if (picture.isNull()) {
        MsgBox(QStringLiteral("Copy selected area to clipboard failed! Invalid region encountered."),
               MsgBoxStyle::Critical);
        return;
    }
    clipboard->setImage(picture);
    MsgBox(QStringLiteral("Selected area copied to clipboard"), MsgBoxStyle::Information);
}

void Main_Form::measureBand(const QRect& band)
{
    Q_UNUSED(band)
    picTMP.assignImage(picImage->rubberBandImage());
    MsgBox(QStringLiteral("Width = %1 pixels, Height = %2 pixels").arg(picTMP.width()).arg(picTMP.height()),
           MsgBoxStyle::Information, QStringLiteral("Ruler"));
}

void Main_Form::picImage_DblClick()
{
    if (menus->button(QStringLiteral("Tools"))->isChecked()) return;
    TrapQuietlyAndGoOn([&] {
        const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass, pagePointer());
        UserSettings_Class& user = RequireUserSettings();
        picImage->setFitMode(user.ZoomToFit() == 0 ? PageView::FitMode::Width : PageView::FitMode::Window);
        checkZoomItem(user.FitToWindow() ? kZoomFitToWindow : kZoomFitToWidth);
        picImage->setScrollPosition(QPoint(0, 0));
        zoomPercentFromView();
    });
}

void Main_Form::picImage_KeyUp(int key, Qt::KeyboardModifiers shift)
{
    Q_UNUSED(key)
    Q_UNUSED(shift)
    ClearOneShotKeyFlags();
}

void Main_Form::ClearOneShotKeyFlags()
{
    mbOneShotKeys.fill(false);
}

// ---- the wheel ----

void Main_Form::MouseWheel(int keyState, int rotation, int x, int y)
{
    Q_UNUSED(keyState)
    if (!isDocumentLoaded() || !fraZDX->isHidden()) return;
    const int32_t twipsX = Form_Code::PixelsToTwips(x);
    const int32_t twipsY = Form_Code::PixelsToTwips(y);
    if (Form_Code::IsPointInFrame(*this, *fraThumb, twipsX, twipsY)) {
        const int32_t page = doc.mnViewedPage;
        // The page count is the last word of the "Count" panel ("Pages: 7").
        const QStringList words = statusPanelText(StatusPanel::Count).split(u' ', Qt::SkipEmptyParts);
        const int32_t pages = words.isEmpty() ? 0 : words.last().toInt();
        if (rotation < 0 && page + 1 <= pages)
            JumpToPage(page + 1, false);
        else if (rotation > 0 && page >= 2)
            JumpToPage(page - 1, true);
    } else if (Form_Code::IsPointInFrame(*this, *fraView, twipsX, twipsY)) {
        if (rotation > 0)
            ZoomIn();
        else if (rotation < 0)
            ZoomOut();
    }
}

// ---- the "Copy" submenu and the ruler ----

void Main_Form::mnuCopyItems_Click(int index)
{
    if (index == 2) {
        // Undo goes back to the working file as it is now: the page in view goes into it first.
        if (!SaveAnyChangesOrTell(QStringLiteral("nothing was copied"))) return;
        Globals_Code::CreateUndoFile();
        // While annotations are active an area is copied before annotating: refused.
        if (menus->button(QStringLiteral("Tools"))->isChecked()) {
            MsgBox(QStringLiteral("Unable to copy area on this image, as annotations are active.\r\n"
                                  "Please copy area first before applying annotations to them!"),
                   MsgBoxStyle::Critical);
            return;
        }
        mbRubberBanding = true;
        mbCopyAreaPending = true;
        setUndoEnabled(false);
        setUndoAllEnabled(true);
        doc.mbChanged = true;
        doc.mbDocumentModified = true;
        return;
    }
    if (index != 0 && index != 1) return;
    const bool fullPage = index == 0;
    TrapQuietlyAndGoOn([&] {
        const QRect page(0, 0, picImage->image().width(), picImage->image().height());
        QRect area = page;
        if (!fullPage) {
            // The part of the page the view shows.
            const QRectF shown = picImage->widgetToImage(QRectF(picImage->viewport()->rect()));
            area = shown.toAlignedRect().intersected(page);
        }
        picImage->startRubberBand(area.topLeft());
        picImage->moveRubberBand(area.topLeft() + QPoint(area.width(), area.height()));
        // The copy carries the page's annotations burnt in.
        picTMP.assignImage(withViewAnnotationsBurnt(picImage->rubberBandImage(), area.topLeft()));
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        const QString what = fullPage ? QStringLiteral("entire page") : QStringLiteral("displayed area");
        if (!picTMP.hasImage()) {
            MsgBox(QStringLiteral("Copy ") + what + QStringLiteral(" to clipboard failed!"),
                   MsgBoxStyle::Critical);
        } else if (const QImage picture = picTMP.image().toQImage(); picture.isNull()) {
            MsgBox(QStringLiteral("Copy ") + what +
                       QStringLiteral(" to clipboard failed!  Invalid region encountered."),
                   MsgBoxStyle::Critical);
        } else {
            clipboard->setImage(picture);
            MsgBox((fullPage ? QStringLiteral("Entire page") : QStringLiteral("Displayed area")) +
                       QStringLiteral(" copied to clipboard"),
                   MsgBoxStyle::Information);
        }
    });
    picImage->cancelRubberBand();
}

void Main_Form::mnuRuler_Click()
{
    mbUsingRuler = true;
}
