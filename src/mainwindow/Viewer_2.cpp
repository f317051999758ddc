#include "mainwindow/Viewer_2.h"

#include "forms/FormControls_Code.h"
#include "forms/Form_Code.h"
#include "foundation/Debug_Code.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "mainwindow/Main_FormSupport.h"
#include "mainwindow/Main_FormZoomRules.h"
#include "pageedit/PageEditRules.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/PageView.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ZoomRules = Main_FormZoomRules;

namespace {
const QString kViewerModule = QStringLiteral("Viewer_2");
// The size the window is designed at, in twips.
constexpr int32_t kDesignWidthTwips = 8145;
constexpr int32_t kDesignHeightTwips = 4260;
// The zoom a page is first shown at, and the steps of ZoomIn and ZoomOut.
constexpr double kLoadZoom = 0.2;
constexpr double kZoomInFactor = 1.25;
constexpr double kZoomOutFactor = 0.75;

// Whole pixels covering at least that many twips.
int pixelsCovering(double twips)
{
    return static_cast<int>(std::ceil(twips / Form_Code::TwipsPerPixel() - 1e-9));
}

// The name a control is known by without its index in a control array ("picThumb_2"
// is "picThumb"), upper-cased.
QString controlName(const QObject& control)
{
    const QString name = control.objectName();
    const qsizetype underscore = name.lastIndexOf(u'_');
    bool isIndex = false;
    if (underscore > 0) name.mid(underscore + 1).toInt(&isIndex);
    return (isIndex ? name.left(underscore) : name).toUpper();
}
} // namespace

Viewer_2::Viewer_2(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Viewer_2"));
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" - Viewer #2"));
    setAttribute(Qt::WA_DeleteOnClose);

    fraView = new QGroupBox(QStringLiteral("Page View"), this);
    fraView->setObjectName(QStringLiteral("fraView"));
    auto* frameLayout = new QVBoxLayout(fraView);
    frameLayout->setContentsMargins(4, 4, 4, 4);
    picImage = new PageView(fraView);
    picImage->setObjectName(QStringLiteral("picImage"));
    frameLayout->addWidget(picImage);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(fraView);
    resize(Form_Code::TwipsToPixels(kDesignWidthTwips), Form_Code::TwipsToPixels(kDesignHeightTwips));

    connect(picImage, &PageView::mousePressed, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, const QPointF& pos) {
                picImage_MouseDown(button, pos);
            });
    connect(picImage, &PageView::mouseMoved, this,
            [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers, const QPointF& pos) {
                picImage_MouseMove(buttons, pos);
            });
    connect(picImage, &PageView::mouseReleased, this, [this] { picImage_MouseUp(); });
    connect(picImage, &PageView::keyReleased, this, [this] { picImage_KeyUp(); });
    picImage->setPageDropFilter([this](const PageView& source) { return picImage_DragOver(source); });
    connect(picImage, &PageView::pageDropped, this, [this](PageView* source) {
        if (source) picImage_DragDrop(*source);
    });
    // The wheel zooms (MouseWheel); the page does not scroll with it too.
    MainFormSupport::SwallowWheel(*picImage);
    // The window sees the keys of its page first.
    installEventFilter(this);
    picImage->installEventFilter(this);

    Form_Load();
}

Viewer_2::~Viewer_2()
{
    Form_Code::UnhookMouseWheel(*this);
}

QString Viewer_2::HandOverFile()
{
    return RequireUserSettings().TempFilePath(8);
}

const QString& Viewer_2::PositionKey()
{
    static const QString key = QStringLiteral("Viewer_2");
    return key;
}

void Viewer_2::Form_Load()
{
    TrapQuietlyAndGoOn([&] { FormControls_Code::PositionFormFromSettings(*this, PositionKey(), true); });
    // Fitted to the width first (the Right arrow's view), then at 20 %.
    picImage->setFitMode(PageView::FitMode::Width);
    picImage->setZoom(kLoadZoom);
    // The page of the hand-over file; the file itself is only read.
    TrapAndGoOn(kViewerModule, QStringLiteral("Form_Load"), [&] {
        const QString file = HandOverFile();
        if (picTmp.load(file, 1))
            picImage->setImage(picTmp.image());
        else
            Debug_Code::LogError(kViewerModule, QStringLiteral("Form_Load"),
                                 file + QStringLiteral(": ") + picTmp.lastError());
    });
    picImage->setFocus();
}

void Viewer_2::Form_Activate()
{
    Form_Code::HookMouseWheel(*this);
}

void Viewer_2::Form_Deactivate()
{
    Form_Code::UnhookMouseWheel(*this);
}

void Viewer_2::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            Form_Activate();
        else
            Form_Deactivate();
    } else if (event->type() == QEvent::WindowStateChange) {
        ResizeControls();
    }
}

void Viewer_2::closeEvent(QCloseEvent* event)
{
    // The hand-over file stays where it is.
    TrapAndGoOn(kViewerModule, QStringLiteral("Form_QueryUnload"),
         [&] { FormControls_Code::SaveFormPosition(*this, PositionKey()); });
    QWidget::closeEvent(event);
}

void Viewer_2::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ResizeControls();
}

void Viewer_2::ResizeControls()
{
    if (mbResizing) return;
    const QScopedValueRollback resizing(mbResizing, true);
    const ScreenPointer::Scope hourglass;
    TrapAndGoOn(kViewerModule, QStringLiteral("ResizeControls"), [&] {
        if (isMinimized()) return;
        // A window dragged smaller springs back to the smallest size; the frame and the
        // page follow the window through the layout.
        const int leastWidth = pixelsCovering(kMinimumWidthTwips);
        const int leastHeight = pixelsCovering(kMinimumHeightTwips);
        if (width() < leastWidth || height() < leastHeight)
            resize(std::max(width(), leastWidth), std::max(height(), leastHeight));
    });
}

// ---- keys ----

bool Viewer_2::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == this || watched == picImage)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (Form_KeyDown(key->key(), key->modifiers(), key->isAutoRepeat())) {
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool Viewer_2::event(QEvent* event)
{
    // The key handler lets pending events run, among them the deletion of a window that
    // was closed meanwhile: the window goes only once the handler is done with it.
    if (event->type() == QEvent::DeferredDelete && mbKeyBusy) {
        mbDeleteAfterKey = true;
        return true;
    }
    return QWidget::event(event);
}

bool Viewer_2::Form_KeyDown(int keyCode, Qt::KeyboardModifiers shift, bool autoRepeat)
{
    if (mbKeyBusy) return false;
    mbKeyBusy = true;
    const bool taken = handleKey(keyCode, shift, autoRepeat);
    mbKeyBusy = false;
    if (mbDeleteAfterKey) deleteLater();
    return taken;
}

bool Viewer_2::handleKey(int keyCode, Qt::KeyboardModifiers shift, bool autoRepeat)
{
    QCoreApplication::processEvents();
    bool taken = false;
    TrapQuietlyAndGoOn([&] {
        const bool view = picImage->isVisibleTo(this);
        const bool keypad = shift.testFlag(Qt::KeypadModifier);
        switch (keyCode) {
        case Qt::Key_Left:
            if (view) {
                picImage->setFitMode(PageView::FitMode::Window);
                taken = true;
            }
            break;
        case Qt::Key_Right:
            if (view) {
                picImage->setFitMode(PageView::FitMode::Width);
                taken = true;
            }
            break;
        case Qt::Key_8:
        case Qt::Key_2:
        case Qt::Key_4:
        case Qt::Key_6:
            if (keypad && view) taken = MainFormSupport::ScrollByKeypad(*picImage, keyCode);
            break;
        case Qt::Key_Plus:
            if (keypad && view) {
                ZoomIn();
                taken = true;
            }
            break;
        case Qt::Key_Minus:
            if (keypad && view) {
                ZoomOut();
                taken = true;
            }
            break;
        case Qt::Key_F11:
        case Qt::Key_F12:
            // Once per key press: a held key repeats neither the turn nor the clearing of
            // its flag; the page's key-up lets the key act again. The turns are the page
            // popup's "-90" (F11) and "+90" (F12).
            if (!autoRepeat) {
                taken = true;
                const bool left = keyCode == Qt::Key_F11;
                if (MainFormSupport::TakeOneShotKey(left ? mbF11KeyDown : mbF12KeyDown))
                    turnShownPage(PageEditRules::RotateItemAngle(left ? 0 : 1));
            }
            break;
        default:
            break;
        }
    });
    return taken;
}

void Viewer_2::turnShownPage(double degrees)
{
    // Only what the viewer shows turns: no file is written.
    PixImage page = picImage->image();
    if (page.isNull() || !ImageOps::rotate(page, degrees)) return;
    picImage->setImage(std::move(page));
}

void Viewer_2::picImage_KeyUp()
{
    mbF11KeyDown = false;
    mbF12KeyDown = false;
}

// ---- zoom and the wheel ----

void Viewer_2::ZoomIn()
{
    zoomBy(kZoomInFactor);
}

void Viewer_2::ZoomOut()
{
    zoomBy(kZoomOutFactor);
}

void Viewer_2::zoomBy(double factor)
{
    // Setting a zoom leaves the fit modes, as the main window's zoom items do.
    TrapQuietlyAndGoOn([&] { picImage->setZoom(picImage->zoom() * factor); });
}

void Viewer_2::MouseWheel(int keyState, int rotation, int x, int y)
{
    Q_UNUSED(keyState)
    TrapQuietlyAndGoOn([&] {
        if (!Form_Code::IsPointInFrame(*this, *fraView, Form_Code::PixelsToTwips(x),
                                       Form_Code::PixelsToTwips(y)))
            return;
        if (rotation > 0)
            ZoomIn();
        else if (rotation < 0)
            ZoomOut();
    });
}

// ---- the rubber band ----

void Viewer_2::picImage_MouseDown(Qt::MouseButton button, QPointF pos)
{
    TrapAndGoOn(kViewerModule, QStringLiteral("picImage_MouseDown"), [&] {
        picImage->cancelRubberBand();
        if (button != Qt::LeftButton || !picImage->hasImage()) return;
        mbRubberBanding = true;
        picImage->startRubberBand(
            ZoomRules::PointOnPage(pos, QSize(picImage->image().width(), picImage->image().height())));
    });
}

void Viewer_2::picImage_MouseMove(Qt::MouseButtons buttons, QPointF pos)
{
    Q_UNUSED(buttons)
    if (!mbRubberBanding) return;
    picImage->moveRubberBand(
        ZoomRules::PointOnPage(pos, QSize(picImage->image().width(), picImage->image().height())));
}

void Viewer_2::picImage_MouseUp()
{
    if (!mbRubberBanding) return;
    mbRubberBanding = false;
    TrapQuietlyAndGoOn([&] {
        const QRect band = picImage->rubberBandRect();
        if (band.isEmpty()) return;
        picTmp.assignImage(picImage->rubberBandImage());
        if (picTmp.width() == 0 || picTmp.height() == 0) return;
        const QSize page(picImage->image().width(), picImage->image().height());
        picImage->setZoom(
            ZoomRules::ZoomToBand(page, QSize(picTmp.width(), picTmp.height()), picImage->zoom()));
        picImage->setScrollPosition(band.topLeft());
    });
    picImage->cancelRubberBand();
}

// ---- pages dropped on the page ----

bool Viewer_2::picImage_DragOver(const PageView& source) const
{
    const QString name = controlName(source);
    return name == QLatin1String("PICIMAGE") || name == QLatin1String("PICTHUMB");
}

void Viewer_2::picImage_DragDrop(const PageView& source)
{
    if (!picImage_DragOver(source)) return;
    TrapQuietlyAndGoOn([&] {
        PixImage page = pageOfDraggedView ? pageOfDraggedView(source) : source.image();
        if (!page.isNull()) picImage->setImage(std::move(page));
    });
}
