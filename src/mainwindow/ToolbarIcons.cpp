#include "mainwindow/ToolbarIcons.h"

#include "forms/ThemeIcons.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <span>

namespace ToolbarIcons {

namespace {
struct ButtonIcon
{
    const char* key;
    const char* icon;
    const char* badge; // drawn small in the lower right corner, or none
};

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

QIcon PaletteIcon(const QString& key)
{
    for (const ButtonIcon& entry : kPaletteIcons)
        if (key == QLatin1String(entry.key)) return ThemeIcons::Icon(QString::fromLatin1(entry.icon));
    return QIcon();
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
    painter.drawRoundedRect(QRectF(2.5, 2.5, size - 5, size - 5), 5, 5);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(text.size() > 2 ? 10 : 14);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, text);
    return QIcon(pixmap);
}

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
    for (const auto& table :
         {std::span<const ButtonIcon>(kIcons), std::span<const ButtonIcon>(kPaletteIcons)})
        for (const ButtonIcon& entry : table)
            for (const char* name : {entry.icon, entry.badge})
                if (name && !names.contains(QLatin1String(name))) names.append(QString::fromLatin1(name));
    return names;
}

} // namespace ToolbarIcons
