#pragma once
// The icon of the program's own message windows: 16 critical, 48 exclamation,
// 64 information; any other value shows none.

#include <QtGlobal>
#include <cstdint>

class QLabel;
class QLayout;
class QWidget;

namespace MessageIcon {
// Puts the icon into label and shows it, or hides the label for a value without an icon.
// True when an icon is shown.
[[nodiscard]] bool Apply(QLabel& label, int32_t style);
// Makes the icon and message labels of a message window (objectNames "Icon_Image" and
// "Message_Label"); the message wraps and is at least minimumWidth pixels wide.
void CreateLabels(QWidget& window, QLabel*& icon, QLabel*& message, int minimumWidth);
// Lays a message window out: the icon, the message taking the width the icon leaves to
// the window's right edge, and the row of buttons below; the window keeps that size.
void LayOut(QWidget& window, QLabel* icon, QLabel* message, QLayout* buttons);
} // namespace MessageIcon
