#pragma once
// Display of one page image: zoom, fit modes, scrolling, a rubber band and pointer
// signals in image pixels. Display only; the page is never changed here.
//
// Coordinates: "widget" positions are the viewport's (the area inside the frame and the
// scroll bars), "image" positions are page pixels. A page smaller than the viewport is
// centred in it; a larger one is scrolled, and the scroll position is the image point at
// the viewport's top-left.
//
// Drawing: below 100 % the view keeps the page reduced to the zoomed size (bilevel pages
// as a smooth grey reduction while scaleToGrey() is on, so text stays readable, else by
// sampling; grey and colour pages by area averaging). At 100 % and above the page itself
// is drawn, sampled to the zoom. Only the part of the viewport that needs painting is
// drawn, and the reduced image is built once per zoom, page and grey setting.
//
// Rubber band: a rectangle between two pixel edges; a band from (10, 10) to (20, 30)
// covers QRect(10, 10, 10, 20), the pixels 10..19 across and 10..29 down.
//
// Drag and drop: a view drops files (URLs) when setDropEnabled is on, and can drag its
// page to another view: the drag carries a PageViewDragData naming the view it came
// from; the receiving view's page-drop filter decides which views it takes a page from.

#include "platform/imaging/PixImage.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QList>
#include <QMimeData>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QUrl>

#include <functional>
#include <optional>

class QPainter;
class PageView;

// What a page dragged from a page view carries: the view it came from (null once that
// view is gone). Other programs see only an empty entry of kFormat.
class PageViewDragData : public QMimeData
{
    Q_OBJECT
public:
    static constexpr const char* kFormat = "application/x-page-view";
    explicit PageViewDragData(PageView* source);
    PageView* source() const { return m_source.data(); }

private:
    QPointer<PageView> m_source;
};

class PageView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum class FitMode {
        None,   // the zoom the program sets
        Width,  // page width fills the viewport (a vertical scroll bar when the page is taller)
        Window, // whole page in the viewport
        Fitted, // thumbnails: whole page, centred, scroll bars always off, room for the selection frame
    };

    static constexpr double kMinZoom = 0.001;
    static constexpr double kMaxZoom = 50.0; // 5000 %, the largest zoom the program asks for
    // Width of the selection frame, and the margin Fitted mode leaves for it.
    static constexpr int kFrameWidth = 3;

    explicit PageView(QWidget* parent = nullptr);
    // Deletes the widgets laid over the viewport first, while they can still use the view.
    ~PageView() override;

    // A new page keeps the zoom and fit mode and scrolls to the page's top-left. The
    // rubber band is cancelled. A null image is the same as clear().
    void setImage(const PixImage& image);
    void setImage(PixImage&& image);
    void clear();
    const PixImage& image() const { return m_image; }
    [[nodiscard]] bool hasImage() const { return !m_image.isNull(); }

    // 1 = 100 %. Setting a zoom switches the fit mode to None; the image point at the
    // viewport's centre stays there. Values outside kMinZoom..kMaxZoom are clamped,
    // zero, negative and not-a-number values ignored.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    FitMode fitMode() const { return m_fit; }
    void setFitMode(FitMode mode);
    // The zoom a fit mode gives for a page in a viewport of the given size with no scroll
    // bars, scrollBarExtent being the width a vertical scroll bar takes (Width mode).
    // None gives 1.
    static double fitZoom(QSize page, QSize available, FitMode mode, int scrollBarExtent);
    // Page size at the current zoom, in widget pixels.
    QSize zoomedSize() const;

    // Bilevel pages below 100 % shown as a grey reduction (on by default).
    [[nodiscard]] bool scaleToGrey() const { return m_scaleToGrey; }
    void setScaleToGrey(bool on);

    // The image point at the viewport's top-left, and scrolling to put one there.
    QPoint scrollPosition() const;
    void setScrollPosition(QPoint imagePixel);

    QPointF imageToWidget(QPointF imagePos) const;
    QPointF widgetToImage(QPointF widgetPos) const;
    QRectF imageToWidget(const QRectF& imageRect) const;
    QRectF widgetToImage(const QRectF& widgetRect) const;
    // Where the page lies in the viewport (may extend past it when scrolled).
    QRect pageRect() const;

    // Rubber band in image pixels, driven by the program or by a left-button drag.
    void startRubberBand(QPoint imagePos);
    void moveRubberBand(QPoint imagePos);
    void cancelRubberBand();
    [[nodiscard]] bool hasRubberBand() const { return m_band.active; }
    // Normalised and clipped to the page; empty when there is no band.
    QRect rubberBandRect() const;
    // A copy of the pixels under the band (null when the band is empty).
    PixImage rubberBandImage() const;
    // When on, a left-button drag draws the band and releasing it emits rubberBandFinished.
    void setRubberBandOnDrag(bool on);
    [[nodiscard]] bool rubberBandOnDrag() const { return m_bandOnDrag; }

    // A highlight frame around the page, for the selected thumbnail.
    void setSelectedFrame(bool on);
    [[nodiscard]] bool selectedFrame() const { return m_selectedFrame; }

    // Accepting dropped files (dragEntered, dragMoved and dropped are emitted for drags
    // that carry URLs).
    void setDropEnabled(bool on);
    [[nodiscard]] bool dropEnabled() const;

    // Drags this view's page (a copy) until it is dropped or cancelled; pageDragStarted
    // is emitted as it starts. Any rubber band the press began is cancelled first.
    Qt::DropAction startPageDrag();
    // Whether the pointer at imagePos (as the pointer signals give it) has moved at least
    // the application's start-drag distance from where the left button went down on
    // the view; false while the left button is not held since a press on the view.
    [[nodiscard]] bool pastDragDistance(QPointF imagePos) const;
    // Which views this one takes a dragged page from: pages from a view the filter
    // accepts are taken (pageDropped), those from any other view are refused, and the
    // pointer shows which while the page is dragged over. No filter: no page is taken.
    using PageDropFilter = std::function<bool(const PageView& source)>;
    void setPageDropFilter(PageDropFilter filter);

    // While off, changes do not repaint; switching it on repaints once.
    void setRedraw(bool on);
    [[nodiscard]] bool redraw() const { return m_redraw; }

    // Paints the whole page into target, keeping its aspect and centred (for printing).
    void renderTo(QPainter& painter, const QRectF& target) const;

Q_SIGNALS:
    void zoomChanged(double zoom);
    void mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPointF& imagePos);
    void mouseMoved(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, const QPointF& imagePos);
    void mouseReleased(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPointF& imagePos);
    void mouseDoubleClicked(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPointF& imagePos);
    void keyReleased(int key, Qt::KeyboardModifiers modifiers);
    void dragEntered(const QList<QUrl>& urls);
    void dragMoved(const QPointF& imagePos);
    void dropped(const QList<QUrl>& urls, const QPointF& imagePos);
    // A drag of the band ended with a non-empty rectangle (image pixels, clipped).
    void rubberBandFinished(const QRect& imageRect);
    // This view starts dragging its page with that data.
    void pageDragStarted(const PageViewDragData* data);
    // A page dragged from source was dropped here (the filter accepted source).
    void pageDropped(PageView* source);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Band
    {
        bool active = false;
        bool dragging = false; // drawn by the mouse, not yet released
        QPoint start;
        QPoint end;
    };

    void imageChanged();
    void relayout();
    void layoutOnce();
    void scrollToCentre(QPointF imagePos);
    QPoint pageOrigin() const;
    void repaintAll();
    void repaintBand(const Band& before);
    QRect bandWidgetRect(const Band& band) const;
    void drawPage(QPainter& painter, const QRect& exposed, const QRect& page);
    void drawBand(QPainter& painter) const;
    const QImage& sourceImage() const;
    const QImage& displayImage();
    static QPoint pixelEdge(QPointF imagePos);
    // The source of a page drag that the filter accepts, else null.
    PageView* acceptedPageSource(const QMimeData* data) const;
    // Accepts or refuses a drag entering or moving over the view; true when it brings files.
    [[nodiscard]] bool takeDrag(QDragMoveEvent* event);

    PixImage m_image;
    double m_zoom = 1.0;
    FitMode m_fit = FitMode::None;
    bool m_scaleToGrey = true;
    bool m_redraw = true;
    bool m_selectedFrame = false;
    bool m_bandOnDrag = false;
    Band m_band;
    bool m_fileDrops = false;
    PageDropFilter m_pageDropFilter;
    // Where the left button went down (widget pixels), while it is held.
    std::optional<QPointF> m_leftPress;

    bool m_inLayout = false;
    bool m_layoutAgain = false;

    // The page as a QImage (built on first use) and the page reduced to the zoom.
    mutable QImage m_source;
    QImage m_display;
    QSize m_displaySize;
    bool m_displayGrey = false;
};
