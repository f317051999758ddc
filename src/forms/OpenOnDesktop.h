#pragma once
// A file or folder handed to the desktop (the user's viewer or file manager) from a
// window's button. One the desktop cannot open is logged with its reason and the
// operator told which file or folder it was and why.

#include <QString>

namespace Form_Code {

// True when the desktop took it.
[[nodiscard]] bool OpenOnDesktop(const QString& path);

} // namespace Form_Code
