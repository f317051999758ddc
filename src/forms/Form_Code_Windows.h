#pragma once
// Finding windows by their titles. The search covers this program's own visible
// windows first: the windows without an owner, each followed (depth first, before its
// own title is looked at) by the windows it owns. A search from the desktop then goes
// on over other programs' windows, as the X display lists them (WindowList); a Wayland
// session lists no other program's windows, so there only this program's are found.
//
// Titles are matched with the like-pattern: "*" any run of characters, "?" one
// character, "#" one digit, "[abc]" / "[a-z]" one character of a list, "[!abc]" one
// character not in it; every other character stands for itself. Letter case is
// ignored.

#include <QString>

class QWidget;

namespace Form_Code {

// True when the whole text matches the like-pattern (letter case ignored); a pattern
// with an unclosed "[" matches nothing.
[[nodiscard]] bool TextIsLike(const QString& text, const QString& pattern);

// Searches the windows below parent (null: all of the program's windows); true and the
// title of the first window whose title matches the pattern. Each non-empty title seen
// is logged at level 16.
[[nodiscard]] bool FindWindowTextLike(const QString& pattern, QString& title,
                                      const QWidget* parent = nullptr);
// FindWindowTextLike with every "%" of the pattern read as "*"; the title found, or "".
QString FindWindowTitleLike(const QString& pattern);
// Sleeps 2 seconds, then, while a window whose title matches is open, lets pending
// events run and sleeps 1 second again.
void WaitForWindowToClose(const QString& pattern);

} // namespace Form_Code
