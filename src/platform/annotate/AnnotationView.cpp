#include "platform/annotate/AnnotationView.h"

#include "platform/annotate/AnnotationPainter.h"
#include "platform/imaging/PageView.h"

#include <QColorDialog>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFontDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <utility>

// PLACEHOLDER: the programmatic side and the drawing work; mouse editing comes next.

AnnotationView::AnnotationView(PageView* page) : QWidget(page ? page->viewport() : nullptr), m_page(page)
{
    setObjectName(QStringLiteral("AnnotationView"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setFocusPolicy(Qt::ClickFocus);
    if (m_page) {
        m_page->viewport()->installEventFilter(this);
        connect(m_page, &PageView::zoomChanged, this, [this] { follow(); });
        connect(m_page->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { follow(); });
        connect(m_page->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { follow(); });
    }
    follow();
    show();
}

AnnotationView::~AnnotationView()
{
    if (m_page) m_page->viewport()->removeEventFilter(this);
}

void AnnotationView::setModel(const AnnotationModel& model)
{
    m_model = model;
    update();
}

void AnnotationView::clearAnnotations()
{
    m_model.clearAnnotations();
    update();
}

void AnnotationView::setTool(int32_t tool, std::optional<AnnotationKind> kind)
{
    m_tool = tool;
    if (kind && tool == AnnotationTools::kText) m_textKind = *kind;
    if (kind && tool == AnnotationTools::kFreehand) m_strokeKind = *kind;
}

AnnotationStyle AnnotationView::toolStyle(int32_t tool) const
{
    return m_toolStyles.value(tool, AnnotationStyle{});
}

void AnnotationView::setToolStyle(int32_t tool, const AnnotationStyle& style)
{
    m_toolStyles.insert(tool, style);
}

void AnnotationView::setInteractive(bool on)
{
    m_interactive = on;
    setAttribute(Qt::WA_TransparentForMouseEvents, !on);
}

QList<int32_t> AnnotationView::selectedIds() const
{
    const AnnotationLayer* layer = m_model.currentLayer();
    return layer ? layer->selectedIds() : QList<int32_t>{};
}

bool AnnotationView::copySelected()
{
    const AnnotationLayer* layer = m_model.currentLayer();
    if (!layer) return false;
    QList<Annotation> copied;
    for (const Annotation& item : layer->items())
        if (item.selected()) copied << item;
    if (copied.isEmpty()) return false;
    m_clipboard = copied;
    return true;
}

bool AnnotationView::paste()
{
    if (!m_model.currentLayer() || m_clipboard.isEmpty()) return false;
    for (Annotation item : m_clipboard) {
        item.setSelected(false);
        item.setBounds(item.bounds().translated(20, 20));
        const int32_t id = m_model.append(item);
        if (id) Q_EMIT annotateEvent(AnnotationTools::kItemAdded, id);
    }
    update();
    return true;
}

QPointF AnnotationView::toPage(const QPoint& viewportPos) const
{
    return m_page ? m_page->widgetToImage(QPointF(mapTo(m_page->viewport(), viewportPos))) : QPointF(viewportPos);
}

QPoint AnnotationView::fromPage(const QPointF& pagePos) const
{
    if (!m_page) return pagePos.toPoint();
    return mapFrom(m_page->viewport(), m_page->imageToWidget(pagePos).toPoint());
}

bool AnnotationView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_page && watched == m_page->viewport() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
         event->type() == QEvent::LayoutRequest))
        follow();
    return QWidget::eventFilter(watched, event);
}

void AnnotationView::follow()
{
    if (!m_page) return;
    setGeometry(m_page->viewport()->rect());
    raise();
    update();
}

void AnnotationView::paintEvent(QPaintEvent*)
{
    if (!m_page || !m_page->hasImage() || !m_model.hasAnnotations()) return;
    QPainter painter(this);
    const QRect page = m_page->pageRect();
    const double zoom = m_page->zoom() > 0 ? m_page->zoom() : 1.0;
    painter.translate(page.topLeft());
    painter.scale(zoom, zoom);
    AnnotationPainter::paintVisible(painter, m_model);
}

void AnnotationView::mousePressEvent(QMouseEvent* event)
{
    event->ignore();
}

void AnnotationView::mouseMoveEvent(QMouseEvent* event)
{
    event->ignore();
}

void AnnotationView::mouseReleaseEvent(QMouseEvent* event)
{
    event->ignore();
}

void AnnotationView::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->ignore();
}

void AnnotationView::keyPressEvent(QKeyEvent* event)
{
    event->ignore();
}

void AnnotationView::contextMenuEvent(QContextMenuEvent* event)
{
    event->ignore();
}

namespace {
AnnotationView::ColourChooser& colourChooser()
{
    static AnnotationView::ColourChooser chooser;
    return chooser;
}

AnnotationView::FontChooser& fontChooser()
{
    static AnnotationView::FontChooser chooser;
    return chooser;
}
} // namespace

AnnotationView::ColourChooser AnnotationView::setColourChooser(ColourChooser chooser)
{
    return std::exchange(colourChooser(), std::move(chooser));
}

AnnotationView::FontChooser AnnotationView::setFontChooser(FontChooser chooser)
{
    return std::exchange(fontChooser(), std::move(chooser));
}

QColor AnnotationView::chooseColour(const QColor& current, QWidget* owner)
{
    if (colourChooser()) return colourChooser()(current, owner);
    return QColorDialog::getColor(current, owner);
}

bool AnnotationView::chooseFont(AnnotationFont& font, QWidget* owner)
{
    if (fontChooser()) return fontChooser()(font, owner);
    QFont initial(font.family);
    if (font.pointSize > 0) initial.setPointSizeF(font.pointSize);
    initial.setBold(font.bold);
    initial.setItalic(font.italic);
    initial.setUnderline(font.underline);
    initial.setStrikeOut(font.strikeOut);
    bool chosen = false;
    const QFont picked = QFontDialog::getFont(&chosen, initial, owner);
    if (!chosen) return false;
    font.family = picked.family();
    font.pointSize = picked.pointSizeF();
    font.bold = picked.bold();
    font.italic = picked.italic();
    font.underline = picked.underline();
    font.strikeOut = picked.strikeOut();
    return true;
}
