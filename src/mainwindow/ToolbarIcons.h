#pragma once
// The main toolbar's icons from the icon theme (forms/ThemeIcons), by button key.

#include <QIcon>
#include <QString>
#include <QStringList>

namespace ToolbarIcons {

// The theme icon of the button with that key (a scanner with a small sign for the three
// scan variants); null for a key without one, or when the theme lacks the icon.
QIcon Icon(const QString& key);

// Every theme icon name the toolbar uses, badges included.
QStringList ThemeIconNames();

} // namespace ToolbarIcons
