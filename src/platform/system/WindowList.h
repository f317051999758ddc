#pragma once
// The titles of the top-level windows on the desktop, other programs' windows included.
//
// On X11 the window manager's list of client windows (_NET_CLIENT_LIST on the root
// window) is read, each window's title taken from _NET_WM_NAME (UTF-8) or WM_NAME;
// without a window manager that keeps the list, the window tree below the root is
// walked depth first (children before their parent) and every mapped window with a
// title counts. Wayland offers no such list to a client (a client sees only its own
// surfaces), so there, and without any display, the list is empty and available() is
// false.

#include <QString>
#include <QStringList>

namespace WindowList {
// The titles in the order the window system gives them. display names the X display
// (":1"); empty means $DISPLAY. False when no X display could be opened (the reason in
// *error); true with an empty list when the display shows no titled window.
[[nodiscard]] bool topLevelTitles(QStringList* titles, QString* error, const QString& display = QString());
} // namespace WindowList
