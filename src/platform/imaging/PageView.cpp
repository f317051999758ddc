/*
 * Shows a page image in a scroll area and reports pointer, key and drop events in image pixels.
 * Changes to page, zoom or fit run relayout(), which settles the zoom and the scroll ranges, and
 * then ask for a repaint; paintEvent() draws the exposed part from one of two QImages built on
 * demand. pageOrigin() and m_zoom define the mapping between widget and image positions that
 * painting, the rubber band and the event handlers share, so a position converted before a zoom or
 * scroll is stale in widget terms afterwards. The band is stored in image pixels and so keeps its
 * place on the page.
 */
#include "platform/imaging/PageView.h"

#include "platform/imaging/PageView_Render.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {
// Zoomed pages are kept well inside the range of scroll bar values.
constexpr double kMaxZoomedExtent = 1 << 24;

double clampZoom(double zoom, QSize page)
{
    double top = PageView::kMaxZoom;
    const int longest = std::max(page.width(), page.height());
    // This limit only bites above 335544 pixels (16777216 / 50): a page 1000000 pixels long gets a
    // top of about 16.8 instead of 50.
    if (longest > 0) top = std::min(top, kMaxZoomedExtent / longest);
    // std::clamp is undefined when its upper bound lies below the lower one, hence the inner max.
    return std::clamp(zoom, PageView::kMinZoom, std::max(top, PageView::kMinZoom));
}
} // namespace

PageViewDragData::PageViewDragData(PageView* source) : m_source(source)
{
    // The entry is empty because a receiving view casts the mime data back to this class and asks
    // source().
    setData(QString::fromLatin1(kFormat), QByteArray());
}

PageView::PageView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, mouseMoved would be emitted only while a button is held.
    viewport()->setMouseTracking(true);
    // paintEvent fills every pixel it is asked for, so Qt need not clear first.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // paintEvent looks this role up for the area around the page.
    viewport()->setBackgroundRole(QPalette::Dark);
}

PageView::~PageView()
{
    // Widgets laid over the viewport (drawing layers) follow this view and reach it in
    // their own teardown: they go first, while the view is still whole. Left to Qt they
    // would be deleted with the viewport, after this destructor has run.
    qDeleteAll(viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

// ---- page ----

void PageView::setImage(const PixImage& image)
{
    setImage(PixImage(image));
}

// The other overload copies and ends up here, so both take the same path.
void PageView::setImage(PixImage&& image)
{
    m_image = std::move(image);
    imageChanged();
}

void PageView::clear()
{
    m_image = PixImage();
    imageChanged();
}

void PageView::imageChanged()
{
    // displayImage() compares only size and grey setting, so a new page of the same size would
    // show the old pixels if these were kept.
    m_source = QImage();
    m_display = QImage();
    m_displaySize = QSize();
    m_band = Band();
    // The upper zoom limit depends on the page's size, so a zoom valid for the old page may be too
    // large for this one. In the fit modes layoutOnce() works out the zoom instead.
    if (m_fit == FitMode::None) m_zoom = clampZoom(m_zoom, QSize(m_image.width(), m_image.height()));
    relayout();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    repaintAll();
}

// ---- zoom and fit ----

double PageView::fitZoom(QSize page, QSize available, FitMode mode, int scrollBarExtent)
{
    if (mode == FitMode::None || page.isEmpty()) return 1.0;
    // Takes 4 pixels off each side, the frame's 3 and one spare: 100 x 140 leaves 92 x 132 for the
    // page.
    if (mode == FitMode::Fitted) available -= QSize(2 * (kFrameWidth + 1), 2 * (kFrameWidth + 1));
    // A viewport smaller than the margins leaves no room, and the ratios below would be zero or
    // negative.
    if (available.isEmpty()) return clampZoom(kMinZoom, page);
    const double w = page.width();
    const double h = page.height();
    double zoom = 1.0;
    if (mode == FitMode::Width) {
        // A 1000 x 2000 page in 800 x 600 with a 16 pixel bar first gets 0.8; that makes it 1600
        // high, so the zoom becomes 784 / 1000 = 0.784.
        zoom = available.width() / w;
        // A page taller than the viewport brings the vertical scroll bar, which takes its
        // width from the viewport.
        if (std::lround(h * zoom) > available.height() && available.width() > scrollBarExtent)
            zoom = (available.width() - scrollBarExtent) / w;
    } else {
        // The tighter direction decides: 1000 x 2000 in 800 x 600 gives min(0.8, 0.3) = 0.3.
        zoom = std::min(available.width() / w, available.height() / h);
    }
    return clampZoom(zoom, page);
}

void PageView::setZoom(double zoom)
{
    // Negated so that not-a-number, which fails every comparison, is caught along with zero and
    // negatives; isfinite then stops infinity.
    if (!(zoom > 0) || !std::isfinite(zoom)) return;
    // Taken first, because the conversion uses the zoom and scroll values that the lines below
    // change.
    const QPointF centre = widgetToImage(QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
    const double before = m_zoom;
    // Set before the policies: changing those can resize the viewport and run relayout(), which
    // would otherwise fit the zoom again.
    m_fit = FitMode::None;
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_zoom = clampZoom(zoom, QSize(m_image.width(), m_image.height()));
    relayout();
    // Compares the clamped value, so asking for more at the limit neither scrolls nor emits.
    if (m_zoom != before) {
        scrollToCentre(centre);
        repaintAll();
        Q_EMIT zoomChanged(m_zoom);
    }
}

void PageView::setFitMode(FitMode mode)
{
    if (mode == m_fit) return;
    // Switching to None leaves the zoom as it is; for the other modes layoutOnce() computes it and
    // emits zoomChanged.
    m_fit = mode;
    const Qt::ScrollBarPolicy policy =
        mode == FitMode::Fitted ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
    relayout();
    repaintAll();
}

QSize PageView::zoomedSize() const
{
    if (m_image.isNull()) return QSize(0, 0);
    // At least one pixel each way, so a thin page does not vanish: 1000 x 20 at 0.01 gives 10 x 1,
    // where rounding alone would give a height of 0.
    return QSize(std::max(1, static_cast<int>(std::lround(m_image.width() * m_zoom))),
                 std::max(1, static_cast<int>(std::lround(m_image.height() * m_zoom))));
}

void PageView::setScaleToGrey(bool on)
{
    if (on == m_scaleToGrey) return;
    m_scaleToGrey = on;
    // The setting affects only bilevel pages. The cached reduction is not dropped here;
    // displayImage() notices that its grey flag differs.
    if (m_image.pixDepth() == 1) repaintAll();
}

// Scroll bar changes resize the viewport, which comes back here through resizeEvent; the
// layout is repeated until it settles instead of recursing.
void PageView::relayout()
{
    if (m_inLayout) {
        m_layoutAgain = true;
        return;
    }
    m_inLayout = true;
    // The cap ends a layout that would go on asking for another pass.
    for (int pass = 0; pass < 4; ++pass) {
        // Cleared before the pass, so that afterwards it tells only of requests made during it.
        m_layoutAgain = false;
        layoutOnce();
        if (!m_layoutAgain) break;
    }
    m_inLayout = false;
}

void PageView::layoutOnce()
{
    if (m_fit != FitMode::None && !m_image.isNull()) {
        // maximumViewportSize() is the size without scroll bars, whether or not they show now.
        // Fitting to the current viewport instead could make a bar appear and vanish in turn.
        const double zoom = fitZoom(QSize(m_image.width(), m_image.height()), maximumViewportSize(), m_fit,
                                    verticalScrollBar()->sizeHint().width());
        if (zoom != m_zoom) {
            m_zoom = zoom;
            // Slots run in mid-layout: they see the new zoom with the old scroll ranges, and a
            // relayout they cause becomes another pass.
            Q_EMIT zoomChanged(m_zoom);
        }
    }
    const QSize page = zoomedSize();
    const QSize view = viewport()->size();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    h->setPageStep(std::max(1, view.width()));
    v->setPageStep(std::max(1, view.height()));
    h->setSingleStep(std::max(1, view.width() / 20));
    v->setSingleStep(std::max(1, view.height() / 20));
    // A 1000 pixel page in an 800 pixel view scrolls over 0..200. Setting a range may show or hide
    // a bar and so change the viewport size measured above; resizeEvent then requests a further
    // pass.
    h->setRange(0, std::max(0, page.width() - view.width()));
    v->setRange(0, std::max(0, page.height() - view.height()));
}

void PageView::scrollToCentre(QPointF imagePos)
{
    // Point 500 at zoom 2 in an 800 pixel view gives 1000 - 400 = 600. The scroll bar limits the
    // value to its range, so relayout() must have set the range for the new zoom already.
    horizontalScrollBar()->setValue(
        static_cast<int>(std::lround(imagePos.x() * m_zoom - viewport()->width() / 2.0)));
    verticalScrollBar()->setValue(
        static_cast<int>(std::lround(imagePos.y() * m_zoom - viewport()->height() / 2.0)));
}

void PageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

// ---- coordinates ----

QPoint PageView::pageOrigin() const
{
    const QSize page = zoomedSize();
    const QSize view = viewport()->size();
    // The axes are decided separately. In an 800 pixel view a 500 pixel page starts at 150, while
    // a 1000 pixel page scrolled by 200 starts at -200.
    const int x =
        page.width() < view.width() ? (view.width() - page.width()) / 2 : -horizontalScrollBar()->value();
    const int y =
        page.height() < view.height() ? (view.height() - page.height()) / 2 : -verticalScrollBar()->value();
    return QPoint(x, y);
}

QRect PageView::pageRect() const
{
    return QRect(pageOrigin(), zoomedSize());
}

QPoint PageView::scrollPosition() const
{
    return QPoint(static_cast<int>(std::lround(horizontalScrollBar()->value() / m_zoom)),
                  static_cast<int>(std::lround(verticalScrollBar()->value() / m_zoom)));
}

void PageView::setScrollPosition(QPoint imagePixel)
{
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(imagePixel.x() * m_zoom)));
    verticalScrollBar()->setValue(static_cast<int>(std::lround(imagePixel.y() * m_zoom)));
}

QPointF PageView::imageToWidget(QPointF imagePos) const
{
    return QPointF(pageOrigin()) + imagePos * m_zoom;
}

QPointF PageView::widgetToImage(QPointF widgetPos) const
{
    // The division is sound because m_zoom starts at 1 and is afterwards set only from fitZoom()
    // or clampZoom(), which do not go below kMinZoom. Positions beside the page give results
    // outside it; nothing is clipped here.
    return (widgetPos - QPointF(pageOrigin())) / m_zoom;
}

QRectF PageView::imageToWidget(const QRectF& imageRect) const
{
    return QRectF(imageToWidget(imageRect.topLeft()), imageRect.size() * m_zoom);
}

QRectF PageView::widgetToImage(const QRectF& widgetRect) const
{
    return QRectF(widgetToImage(widgetRect.topLeft()), widgetRect.size() / m_zoom);
}

// ---- drawing ----

void PageView::repaintAll()
{
    if (m_redraw) viewport()->update();
}

void PageView::setRedraw(bool on)
{
    if (on == m_redraw) return;
    m_redraw = on;
    viewport()->setUpdatesEnabled(on);
    // Updates requested while off were dropped, not queued, so the whole viewport is due.
    if (on) viewport()->update();
}

void PageView::scrollContentsBy(int dx, int dy)
{
    // The page moves with the scroll bars; Qt moves the pixels on screen and asks for the
    // uncovered strip only. A page smaller than the viewport does not move.
    if (m_redraw) viewport()->scroll(dx, dy);
}

void PageView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect page = m_image.isNull() ? QRect() : pageRect();
    // Background and page together must cover the whole event rectangle, since the viewport is
    // marked opaque. Leaving the page out avoids painting its pixels twice.
    const QRegion background = QRegion(event->rect()) - page;
    for (const QRect& r : background)
        painter.fillRect(r, viewport()->palette().color(viewport()->backgroundRole()));
    if (page.isNull()) return;
    const QRect exposed = event->rect() & page;
    if (!exposed.isEmpty()) drawPage(painter, exposed, page);
    // The frame is a ring just outside the page, which the margin of Fitted mode leaves visible; a
    // 100 x 140 page gets one of 106 x 146.
    if (m_selectedFrame) {
        const QRegion frame =
            QRegion(page.adjusted(-kFrameWidth, -kFrameWidth, kFrameWidth, kFrameWidth)) - page;
        for (const QRect& r : frame)
            painter.fillRect(r, palette().color(QPalette::Highlight));
    }
    if (m_band.active) drawBand(painter);
}

void PageView::drawPage(QPainter& painter, const QRect& exposed, const QRect& page)
{
    const QSize full(m_image.width(), m_image.height());
    const QRect part = exposed.translated(-page.topLeft()); // in zoomed page pixels
    // Compares rounded sizes, so a zoom very close to 1 is also drawn pixel for pixel.
    if (page.size() == full) {
        const QImage& source = sourceImage();
        // One smaller side is enough: a 1000 x 1 page at 0.5 becomes 500 x 1, its height held at
        // one pixel by zoomedSize().
        painter.drawImage(exposed.topLeft(), source, part);
    } else if (page.width() < full.width() || page.height() < full.height()) {
        const QImage& display = displayImage();
        painter.drawImage(exposed.topLeft(), display, part);
    } else {
        // Magnified: sample the page pixels under the exposed part, nearest neighbour.
        const QImage& source = sourceImage();
        // Rounds outwards to whole page pixels, so that a partial repaint falls on the same grid
        // as a full one. At zoom 4, a part from 10 to 30 covers 2.5 to 7.5, widened to 2 to 8; the
        // target then runs from 8 to 32 and the clip trims it to the exposed part.
        const QRect pixels = QRectF(QPointF(part.topLeft()) / m_zoom, QSizeF(part.size()) / m_zoom)
                                 .toAlignedRect()
                                 .intersected(source.rect());
        const QRectF target(QPointF(page.topLeft()) + QPointF(pixels.topLeft()) * m_zoom,
                            QSizeF(pixels.size()) * m_zoom);
        painter.save();
        painter.setClipRect(exposed);
        painter.drawImage(target, source, pixels);
        painter.restore();
    }
}

const QImage& PageView::sourceImage() const
{
    // Filled on first use, from const methods too, and kept until imageChanged() drops it.
    if (m_source.isNull() && !m_image.isNull()) m_source = PageViewRender::fullSize(m_image);
    return m_source;
}

const QImage& PageView::displayImage()
{
    const QSize size = zoomedSize();
    // Keyed on the rounded size rather than the zoom, so zooms that round to the same size share
    // one reduction.
    if (m_display.isNull() || m_displaySize != size ||
        (m_image.pixDepth() == 1 && m_displayGrey != m_scaleToGrey)) {
        m_display = PageViewRender::reduced(m_image, size, m_scaleToGrey);
        m_displaySize = size;
        m_displayGrey = m_scaleToGrey;
    }
    return m_display;
}

void PageView::renderTo(QPainter& painter, const QRectF& target) const
{
    if (m_image.isNull() || target.isEmpty()) return;
    // A 1000 x 2000 page in a 600 x 600 target becomes 300 x 600, then is centred.
    const QSizeF fitted =
        QSizeF(m_image.width(), m_image.height()).scaled(target.size(), Qt::KeepAspectRatio);
    const QRectF dest(target.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    // Reduce to the pixels the device has there; enlargements are left to the device.
    const QRectF onDevice = painter.combinedTransform().mapRect(dest);
    const QSize devicePixels(static_cast<int>(std::lround(onDevice.width())),
                             static_cast<int>(std::lround(onDevice.height())));
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // With a painter scaled by 2, a 300 x 600 destination has 600 x 1200 device pixels, so a 1000
    // x 2000 page is reduced to that size first.
    if (!devicePixels.isEmpty() && devicePixels.width() < m_image.width() &&
        devicePixels.height() < m_image.height())
        painter.drawImage(dest, PageViewRender::reduced(m_image, devicePixels, m_scaleToGrey));
    else
        painter.drawImage(dest, sourceImage());
    painter.restore();
}

void PageView::setSelectedFrame(bool on)
{
    if (on == m_selectedFrame) return;
    m_selectedFrame = on;
    repaintAll();
}

// ---- rubber band ----

QRect PageView::rubberBandRect() const
{
    if (!m_band.active || m_image.isNull()) return QRect();
    const QPoint topLeft(std::min(m_band.start.x(), m_band.end.x()),
                         std::min(m_band.start.y(), m_band.end.y()));
    // The corners are pixel edges, so the size is their plain difference. QRect's two-corner
    // constructor counts both ends and would make edges 10 and 20 eleven pixels wide.
    const QSize size(std::abs(m_band.end.x() - m_band.start.x()),
                     std::abs(m_band.end.y() - m_band.start.y()));
    const QRect band(topLeft, size);
    if (band.isEmpty()) return QRect();
    // The band itself may reach past the page; only the result is cut, so edges -5 and 20 give
    // pixels 0..19.
    const QRect clipped = band.intersected(QRect(0, 0, m_image.width(), m_image.height()));
    return clipped.isEmpty() ? QRect() : clipped;
}

PixImage PageView::rubberBandImage() const
{
    return PageViewRender::copyRect(m_image, rubberBandRect());
}

void PageView::startRubberBand(QPoint imagePos)
{
    const Band before = m_band;
    // Not marked as dragging: a band started by the program does not follow the mouse, and
    // mousePressEvent sets the flag itself afterwards.
    m_band = Band{true, false, imagePos, imagePos};
    repaintBand(before);
}

void PageView::moveRubberBand(QPoint imagePos)
{
    if (!m_band.active) return;
    const Band before = m_band;
    m_band.end = imagePos;
    repaintBand(before);
}

void PageView::cancelRubberBand()
{
    if (!m_band.active) return;
    const Band before = m_band;
    m_band = Band();
    repaintBand(before);
}

void PageView::setRubberBandOnDrag(bool on)
{
    m_bandOnDrag = on;
    if (on)
        viewport()->setCursor(Qt::CrossCursor);
    else
        viewport()->unsetCursor();
    // Only a band still being drawn goes; a finished one stays.
    if (!on && m_band.dragging) cancelRubberBand();
}

QRect PageView::bandWidgetRect(const Band& band) const
{
    if (!band.active) return QRect();
    const QRectF r = imageToWidget(QRectF(QPointF(band.start), QPointF(band.end)).normalized());
    // The margin takes in the outline and rounding, so that no trace of an old band is left
    // behind.
    return r.toAlignedRect().adjusted(-2, -2, 2, 2);
}

void PageView::repaintBand(const Band& before)
{
    if (!m_redraw) return;
    // An inactive band gives a null rectangle, which the union ignores, so starting, moving and
    // cancelling all work through here.
    const QRect region = bandWidgetRect(before) | bandWidgetRect(m_band);
    if (!region.isEmpty()) viewport()->update(region);
}

void PageView::drawBand(QPainter& painter) const
{
    // drawRect with a one pixel pen reaches one pixel past the right and bottom; the adjustment
    // keeps the outline on the band's own pixels.
    const QRect r = imageToWidget(QRectF(QPointF(m_band.start), QPointF(m_band.end)).normalized())
                        .toAlignedRect()
                        .adjusted(0, 0, -1, -1);
    // White under black dashes shows on light and dark pages alike.
    painter.setBrush(Qt::NoBrush);
    // Width 0 is a cosmetic pen, one pixel wide under any transform.
    painter.setPen(QPen(Qt::white, 0));
    painter.drawRect(r);
    painter.setPen(QPen(Qt::black, 0, Qt::DashLine));
    painter.drawRect(r);
}

QPoint PageView::pixelEdge(QPointF imagePos)
{
    // Rounds to the nearest edge between pixels, not down to the pixel hit: 10.4 gives 10 and 10.6
    // gives 11.
    return QPoint(static_cast<int>(std::lround(imagePos.x())), static_cast<int>(std::lround(imagePos.y())));
}

// ---- pointer, keys and drops ----

void PageView::mousePressEvent(QMouseEvent* event)
{
    const QPointF pos = widgetToImage(event->position());
    if (event->button() == Qt::LeftButton) m_leftPress = event->position();
    if (m_bandOnDrag && event->button() == Qt::LeftButton && !m_image.isNull()) {
        startRubberBand(pixelEdge(pos));
        // Must follow startRubberBand(), which resets the flag.
        m_band.dragging = true;
    }
    // Emitted last, so a slot finds the band already begun and may call startPageDrag(), which
    // cancels it.
    Q_EMIT mousePressed(event->button(), event->modifiers(), pos);
}

void PageView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_band.dragging) {
        // Dragging past the edge scrolls the page along.
        const QPointF p = event->position();
        const QSize view = viewport()->size();
        // The overshoot is the scroll step: at x = 830 in an 800 pixel view the page scrolls by
        // 30, at x = -12 by 12 the other way.
        const int dx = p.x() < 0              ? static_cast<int>(p.x())
                       : p.x() > view.width() ? static_cast<int>(p.x()) - view.width()
                                              : 0;
        const int dy = p.y() < 0               ? static_cast<int>(p.y())
                       : p.y() > view.height() ? static_cast<int>(p.y()) - view.height()
                                               : 0;
        if (dx) horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dx);
        if (dy) verticalScrollBar()->setValue(verticalScrollBar()->value() + dy);
        // Converted after scrolling, so the band ends at the page point now under the pointer.
        moveRubberBand(pixelEdge(widgetToImage(p)));
    }
    Q_EMIT mouseMoved(event->buttons(), event->modifiers(), widgetToImage(event->position()));
}

void PageView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF pos = widgetToImage(event->position());
    if (event->button() == Qt::LeftButton) m_leftPress.reset();
    // Remembered locally because the flag is cleared before mouseReleased is emitted, and slots
    // may change the band.
    bool finished = false;
    if (m_band.dragging && event->button() == Qt::LeftButton) {
        moveRubberBand(pixelEdge(pos));
        m_band.dragging = false;
        finished = true;
    }
    Q_EMIT mouseReleased(event->button(), event->modifiers(), pos);
    if (finished) {
        // A click without a drag leaves no band.
        const QRect band = rubberBandRect();
        if (band.isEmpty())
            cancelRubberBand();
        else
            Q_EMIT rubberBandFinished(band);
    }
}

void PageView::mouseDoubleClickEvent(QMouseEvent* event)
{
    Q_EMIT mouseDoubleClicked(event->button(), event->modifiers(), widgetToImage(event->position()));
}

void PageView::keyPressEvent(QKeyEvent* event)
{
    // Once cancelled, further moves draw nothing and the release does not emit rubberBandFinished.
    // Without a band being dragged, Escape goes on to the base class.
    if (event->key() == Qt::Key_Escape && m_band.dragging) {
        cancelRubberBand();
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void PageView::keyReleaseEvent(QKeyEvent* event)
{
    // A held key repeats its release on X11; one release per key press is reported.
    if (!event->isAutoRepeat()) Q_EMIT keyReleased(event->key(), event->modifiers());
    QAbstractScrollArea::keyReleaseEvent(event);
}

void PageView::setDropEnabled(bool on)
{
    m_fileDrops = on;
    // Files and pages share the viewport's one switch, so both setters combine the two conditions;
    // turning one off must not stop the other.
    viewport()->setAcceptDrops(m_fileDrops || m_pageDropFilter);
}

bool PageView::dropEnabled() const
{
    return m_fileDrops;
}

void PageView::setPageDropFilter(PageDropFilter filter)
{
    m_pageDropFilter = std::move(filter);
    viewport()->setAcceptDrops(m_fileDrops || m_pageDropFilter);
}

PageView* PageView::acceptedPageSource(const QMimeData* data) const
{
    const auto* page = qobject_cast<const PageViewDragData*>(data);
    // The source is null once its view has been destroyed. A view's own page is put to the filter
    // as well, since nothing here excludes it.
    if (!page || !page->source() || !m_pageDropFilter) return nullptr;
    return m_pageDropFilter(*page->source()) ? page->source() : nullptr;
}

Qt::DropAction PageView::startPageDrag()
{
    // The press that led here may have begun a band; the drag takes the pointer instead.
    if (m_band.dragging) cancelRubberBand();
    // The drag takes over the pointer, so the release that normally clears this may not arrive.
    m_leftPress.reset();
    auto* data = new PageViewDragData(this);
    auto* drag = new QDrag(this);
    // The drag takes ownership of the data, and Qt disposes of the drag after exec(); neither is
    // deleted here.
    drag->setMimeData(data);
    // Must come before exec(), which returns only when the drag has ended.
    Q_EMIT pageDragStarted(data);
    return drag->exec(Qt::CopyAction, Qt::CopyAction);
}

bool PageView::pastDragDistance(QPointF imagePos) const
{
    if (!m_leftPress) return false;
    // Measured in widget pixels, so the zoom does not alter the threshold: at zoom 0.1, a move of
    // 10 widget pixels is 100 image pixels. Manhattan length adds the axes, 6 across and 4 down
    // counting as 10.
    return (imageToWidget(imagePos) - *m_leftPress).manhattanLength() >= QApplication::startDragDistance();
}

// A dragged page goes by the filter, the pointer showing whether it would be taken; files
// are taken while file drops are on; anything else is refused. True when files are taken.
bool PageView::takeDrag(QDragMoveEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (qobject_cast<const PageViewDragData*>(data)) {
        if (acceptedPageSource(data)) {
            // Forces a copy whatever action was proposed, matching the only one startPageDrag()
            // offers.
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->ignore();
        }
        return false;
    }
    if (!m_fileDrops || !data || !data->hasUrls()) {
        event->ignore();
        return false;
    }
    event->acceptProposedAction();
    return true;
}

void PageView::dragEnterEvent(QDragEnterEvent* event)
{
    if (takeDrag(event)) Q_EMIT dragEntered(event->mimeData()->urls());
}

void PageView::dragMoveEvent(QDragMoveEvent* event)
{
    if (takeDrag(event)) Q_EMIT dragMoved(widgetToImage(event->position()));
}

void PageView::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (qobject_cast<const PageViewDragData*>(data)) {
        // Asked again at the drop, because the filter's answer may have changed or the source may
        // have gone since the last move.
        PageView* source = acceptedPageSource(data);
        if (!source) {
            event->ignore();
            return;
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
        Q_EMIT pageDropped(source);
        return;
    }
    if (!m_fileDrops || !data || !data->hasUrls()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The position may lie outside the page when files land on the area around it.
    Q_EMIT dropped(data->urls(), widgetToImage(event->position()));
}
