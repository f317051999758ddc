#pragma once
// Control characters in text that is to be stored or sent as it is: a character below
// U+0020 other than the tab (a NUL, a line break, an escape). Settings lines, index values
// and the like cannot carry them.

#include <QStringView>

namespace ControlCharacters {

// The position of the first such character in text, or -1 when it holds none.
qsizetype First(QStringView text);

} // namespace ControlCharacters
