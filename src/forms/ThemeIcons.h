#pragma once
// Icons of the windows from the freedesktop icon theme Adwaita. The installed theme is
// looked up first; a copy of the icons the program uses, shipped under the theme's
// licence, fills in for any the system lacks. The copy lies beside the program
// (icons/Adwaita) or, when running from a build folder, in the source tree
// (resources/icons/Adwaita). The program's own icons, for buttons Adwaita has no light
// icon for, lie beside it in the fallback theme Adwaita inherits (icons/hicolor).

#include <QIcon>
#include <QString>
#include <QStringList>

namespace ThemeIcons {

inline const QString kThemeName = QStringLiteral("Adwaita");

// Names the theme and sets the folders Qt searches it in: the user's and the system's icon
// folders (XDG). The shipped copy is searched after them by Icon() itself. Runs once;
// Icon() calls it.
void Install();

// The folders holding a shipped copy of the theme (each has Adwaita/index.theme):
// "icons" beside the program, then resources/icons of a source tree above it.
QStringList ShippedFolders();

// The theme's icon of that name (the theme's, else an inherited theme's): the installed
// theme's, else the shipped copy's; a null icon when neither has it. Each name is looked up
// once per process (again only when the theme or its search folders change), and each
// folder of the shipped copy is read once.
QIcon Icon(const QString& name);

// The icon `base` with the icon `badge` drawn small in its lower right corner, as one
// icon named after base. Null when either is missing.
QIcon BadgedIcon(const QString& base, const QString& badge);

} // namespace ThemeIcons
