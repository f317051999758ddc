/*
 * Supplies button pictures from key strings. Icon looks a toolbar key up in a table of theme icon
 * names, PaletteIcon tries a smaller table and then draws the tool by hand, and GlyphIcon frames a
 * short text. Both tables also feed ThemeIconNames, so a row added to either appears in that list
 * without further work. A key that neither the lookup nor the drawing code knows gives a null
 * QIcon.
 */
#include "mainwindow/ToolbarIcons.h"

#include "forms/ThemeIcons.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QPalette>
#include <QPixmap>

#include <span>

namespace ToolbarIcons {

namespace {
// Keys are compared exactly, including case. The strings are read as Latin-1, so entries must stay
// within that character set.
struct ButtonIcon
{
    const char* key;
    const char* icon;
    const char* badge; // drawn small in the lower right corner, or none
};

// Searched from the top, and the first match wins, so a repeated key would hide the later row.
const ButtonIcon kIcons[] = {
    {"ScanNew", "scanner-symbolic", nullptr},
    {"ScanAppend", "scanner-symbolic", "list-add-symbolic"},
    {"ScanInsert", "scanner-symbolic", "insert-object-symbolic"},
    {"ScanReplace", "scanner-symbolic", "view-refresh-symbolic"},
    {"Open", "document-open-symbolic", nullptr},
    {"Save", "document-save-symbolic", nullptr},
    {"CloseImages", "window-close-symbolic", nullptr},
    {"TrashCan", "user-trash-symbolic", nullptr},
    {"Print", "document-print-symbolic", nullptr},
    {"Rotate-90", "object-rotate-left-symbolic", nullptr},
    {"Rotate+90", "object-rotate-right-symbolic", nullptr},
    {"Rotate180", "media-playlist-repeat-symbolic", nullptr},
    {"RemoveBorder", "view-restore-symbolic", nullptr},
    {"Deskew", "format-justify-fill-symbolic", nullptr},
    {"DespeckleFine", "edit-clear-symbolic", nullptr},
    {"DespeckleRough", "edit-clear-all-symbolic", nullptr},
    {"Invert", "velmora-invert-symbolic", nullptr}, // our own: see icons/hicolor
    {"Undo", "edit-undo-symbolic", nullptr},
    {"Mirror", "object-flip-horizontal-symbolic", nullptr},
    {"UndoAll", "document-revert-symbolic", nullptr},
    {"QA", "emblem-ok-symbolic", nullptr},
    {"Tools", "document-edit-symbolic", nullptr},
    {"PrevPage", "go-previous-symbolic", nullptr},
    {"NextPage", "go-next-symbolic", nullptr},
    {"Zoomin", "zoom-in-symbolic", nullptr},
    {"Zoomout", "zoom-out-symbolic", nullptr},
    {"Profile", "document-send-symbolic", nullptr},
    {"Email", "mail-send-symbolic", nullptr},
    {"OCR", "format-text-rich-symbolic", nullptr},
};
// The annotation palette's buttons that have a fitting theme icon.
const ButtonIcon kPaletteIcons[] = {
    {"Select", "edit-select-symbolic", nullptr},
    {"Text", "insert-text-symbolic", nullptr},
    {"Picture", "insert-image-symbolic", nullptr},
};
} // namespace

namespace {
// The palette's drawing tools, drawn as what they put on the page: a 32-pixel picture in
// the button text colour, with the tool's own colour where it has one.
QIcon drawnToolIcon(const QString& key)
{
    const int size = 32;
    QPixmap pixmap(size, size);
    // A new QPixmap has undefined content, so it must be cleared before anything is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The colour is read once, at drawing time. An icon made earlier keeps its old ink when the
    // palette changes and has to be requested again.
    const QColor ink = QApplication::palette().color(QPalette::ButtonText);
    const QPen pen(ink, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    if (key == QLatin1String("Highlight")) {
        p.fillRect(QRectF(3, 17, 26, 9), QColor(255, 220, 0, 200));
        p.drawLine(QPointF(5, 12), QPointF(27, 12));
        p.drawLine(QPointF(5, 7), QPointF(20, 7));
    } else if (key == QLatin1String("Freehand")) {
        // Two curves share the point (19, 14), which makes one continuous stroke from left to
        // right.
        QPainterPath path(QPointF(3, 22));
        path.cubicTo(QPointF(9, 4), QPointF(14, 30), QPointF(19, 14));
        path.cubicTo(QPointF(22, 6), QPointF(27, 10), QPointF(29, 18));
        p.drawPath(path);
    } else if (key == QLatin1String("Line")) {
        p.drawLine(QPointF(4, 27), QPointF(28, 5));
    } else if (key == QLatin1String("Rectangle")) {
        p.drawRect(QRectF(4, 8, 24, 16));
    } else if (key == QLatin1String("Sticky")) {
        // The outline cuts the lower right corner between (27, 20) and (20, 27), and the two lines
        // at the end draw the folded flap there. The fill comes before the outline, which it would
        // otherwise partly cover.
        QPainterPath note(QPointF(5, 5));
        note.lineTo(27, 5);
        note.lineTo(27, 20);
        note.lineTo(20, 27);
        note.lineTo(5, 27);
        note.closeSubpath();
        p.fillPath(note, QColor(255, 235, 120));
        p.drawPath(note);
        p.drawLine(QPointF(20, 27), QPointF(20, 20));
        p.drawLine(QPointF(20, 20), QPointF(27, 20));
    } else if (key == QLatin1String("RubberStamp")) {
        // The parts stack without gaps: the handle spans y 3 to 13, the neck 13 to 18 and the base
        // 18 to 23. The line at 28 is the print below.
        p.drawRoundedRect(QRectF(12, 3, 8, 10), 3, 3);
        p.drawRect(QRectF(8, 13, 16, 5));
        p.drawRect(QRectF(4, 18, 24, 5));
        p.drawLine(QPointF(5, 28), QPointF(27, 28));
    } else if (key == QLatin1String("Brand")) {
        // A mark pressed into the page for good.
        p.drawRect(QRectF(6, 14, 20, 14));
        // An arrow whose tip at (16, 20) lies inside the box, whose top edge is at y 14.
        p.drawLine(QPointF(16, 2), QPointF(16, 20));
        p.drawLine(QPointF(11, 15), QPointF(16, 20));
        p.drawLine(QPointF(21, 15), QPointF(16, 20));
    } else if (key == QLatin1String("Layers")) {
        for (int i = 0; i < 3; ++i) {
            // The sheets start at y 6, 13 and 20 and are 10 high, so the lowest ends at 30, inside
            // the picture. Neighbours overlap by 3 pixels; the last sheet is drawn filled and
            // covers that part of the one above.
            const double y = 6 + i * 7;
            QPolygonF sheet({QPointF(16, y), QPointF(29, y + 5), QPointF(16, y + 10), QPointF(3, y + 5)});
            p.setBrush(i == 2 ? QBrush(ink) : QBrush(Qt::NoBrush));
            p.drawPolygon(sheet);
        }
    } else {
        return QIcon();
    }
    // Painting has to be finished before the pixmap is handed to the icon.
    p.end();
    return QIcon(pixmap);
}
} // namespace

// The theme table goes first, so a key listed there takes the theme's icon even if a drawing for
// it exists.
QIcon PaletteIcon(const QString& key)
{
    for (const ButtonIcon& entry : kPaletteIcons)
        if (key == QLatin1String(entry.key)) return ThemeIcons::Icon(QString::fromLatin1(entry.icon));
    return drawnToolIcon(key);
}

QIcon GlyphIcon(const QString& text)
{
    const int size = 32;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = QApplication::palette().color(QPalette::ButtonText);
    painter.setPen(QPen(ink, 1.5));
    // The frame runs from 2.5 to 29.5 on both axes. Half of the 1.5 pen adds 0.75 outside, which
    // still fits the 32 pixels.
    painter.drawRoundedRect(QRectF(2.5, 2.5, size - 5, size - 5), 5, 5);
    QFont font = painter.font();
    font.setBold(true);
    // Three or more characters get the smaller size so that they have a better chance of fitting
    // the frame: "AB" is set at 14 pixels, "ABC" at 10.
    font.setPixelSize(text.size() > 2 ? 10 : 14);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, text);
    return QIcon(pixmap);
}

// Palette keys are not searched here: "Select" gives a null icon, while PaletteIcon finds it.
QIcon Icon(const QString& key)
{
    for (const ButtonIcon& entry : kIcons) {
        if (key != QLatin1String(entry.key)) continue;
        const QString name = QString::fromLatin1(entry.icon);
        return entry.badge ? ThemeIcons::BadgedIcon(name, QString::fromLatin1(entry.badge))
                           : ThemeIcons::Icon(name);
    }
    return QIcon();
}

QStringList ThemeIconNames()
{
    QStringList names;
    // Spans let one loop walk two arrays of different length. Names keep table order, icon before
    // badge, without repeats: "scanner-symbolic" stands in four rows but is listed once. Null
    // badges are skipped, and the hand-drawn tools have no name to list.
    for (const auto& table :
         {std::span<const ButtonIcon>(kIcons), std::span<const ButtonIcon>(kPaletteIcons)})
        for (const ButtonIcon& entry : table)
            for (const char* name : {entry.icon, entry.badge})
                if (name && !names.contains(QLatin1String(name))) names.append(QString::fromLatin1(name));
    return names;
}

} // namespace ToolbarIcons
