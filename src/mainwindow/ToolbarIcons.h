#pragma once
// The icons of the main toolbar and the annotation palette from the icon theme
// (forms/ThemeIcons), by button key.

#include <QIcon>
#include <QString>
#include <QStringList>

namespace ToolbarIcons {

// The theme icon of the button with that key (a scanner with a small sign for the three
// scan variants); null for a key without one, or when the theme lacks the icon.
QIcon Icon(const QString& key);

// The icon of the annotation palette's button with that key: the theme's for the pointer,
// text and picture buttons (null when the theme lacks it), drawn for the others.
QIcon PaletteIcon(const QString& key);

// A plain drawn icon: a short text in a rounded frame, for a button whose theme icon is
// missing.
QIcon GlyphIcon(const QString& text);

// Every theme icon name the toolbar and the palette use, badges included.
QStringList ThemeIconNames();

} // namespace ToolbarIcons
