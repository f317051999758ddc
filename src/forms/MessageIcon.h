#pragma once
// The icon of the program's own message windows: 16 critical, 48 exclamation,
// 64 information; any other value shows none.

#include <QtGlobal>
#include <cstdint>

class QLabel;

namespace MessageIcon {
// Puts the icon into label and shows it, or hides the label for a value without an icon.
// True when an icon is shown.
bool Apply(QLabel& label, int32_t style);
} // namespace MessageIcon
