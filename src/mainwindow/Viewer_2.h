#pragma once
// "Velmora - Viewer #2": a modeless window beside the main window that shows one page to
// look at while the main window moves on. It shows page 1 of the hand-over file, which
// the main window writes before it opens the viewer, and offers zoom, scrolling, turning
// and a rubber band to zoom into; it edits nothing and writes nothing (no annotation
// editing, the hand-over file and the working document stay as they are). A page dragged
// from the main window's page view or from a thumbnail can be dropped on its page.
// Its position and size are kept under "Viewer_2".

#include "forms/Form_Code_MouseWheel.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/PixImage.h"

#include <QPointF>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class PageView;
class QGroupBox;

class Viewer_2 : public QWidget, public MouseWheelTarget
{
    Q_OBJECT
public:
    // A top-level window (over parent, when given); Form_Load runs at once.
    explicit Viewer_2(QWidget* parent = nullptr);
    ~Viewer_2() override;

    // The hand-over file: the image file whose page 1 the viewer shows.
    static QString HandOverFile();
    // The key of the window's saved position.
    static const QString& PositionKey();
    // The smallest size the window takes, in twips.
    static constexpr double kMinimumWidthTwips = 2853.75;
    static constexpr double kMinimumHeightTwips = 2107.5;

    // The page the viewer shows for a page dragged from a view and dropped on its page;
    // unset, the view's own image.
    std::function<PixImage(const PageView& source)> pageOfDraggedView;

    // Window events, with the names the rest of the program knows them by.
    void Form_Load();
    void Form_Activate();
    void Form_Deactivate();
    // Keeps the window at least its smallest size.
    void ResizeControls();
    // One key of the window (the window sees its page's keys first). True when the key
    // was taken. A key that arrives while the previous one is still handled is ignored.
    [[nodiscard]] bool Form_KeyDown(int keyCode, Qt::KeyboardModifiers shift, bool autoRepeat = false);
    // True while Form_KeyDown runs (it lets pending events run, so other code may run
    // meanwhile): the window must not be deleted then.
    [[nodiscard]] bool handlingKey() const { return mbKeyBusy; }
    // Pointer events of picImage, positions in image pixels.
    void picImage_MouseDown(Qt::MouseButton button, QPointF pos);
    void picImage_MouseMove(Qt::MouseButtons buttons, QPointF pos);
    void picImage_MouseUp();
    void picImage_KeyUp();
    // Whether a page dragged from source is taken (the accept or refuse pointer while
    // it is dragged over), and what a drop of one does: the page view shows its page.
    [[nodiscard]] bool picImage_DragOver(const PageView& source) const;
    void picImage_DragDrop(const PageView& source);
    // A wheel turn: over the page frame it zooms in (rotation above 0) or out.
    void MouseWheel(int keyState, int rotation, int x, int y) override;
    // The zoom times 1.25 and times 0.75.
    void ZoomIn();
    void ZoomOut();

    QGroupBox* fraView = nullptr;
    PageView* picImage = nullptr;
    ImageControl picTmp; // off-screen image: the hand-over page as loaded, then the last band

    // The one-shot flags of F11 and F12 (a held key turns the page once).
    bool mbF11KeyDown = false;
    bool mbF12KeyDown = false;

protected:
    [[nodiscard]] bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Form_KeyDown's work, pending events first; true when the key was taken.
    [[nodiscard]] bool handleKey(int keyCode, Qt::KeyboardModifiers shift, bool autoRepeat);
    void zoomBy(double factor);
    void turnShownPage(double degrees);

    bool mbRubberBanding = false;
    bool mbKeyBusy = false;
    // The window's deletion came while a key was handled: it happens once that is done.
    bool mbDeleteAfterKey = false;
    bool mbResizing = false;
};
