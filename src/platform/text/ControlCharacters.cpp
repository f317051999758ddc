/*
 * Scans UTF-16 units in order and stops at the first match; empty text gives -1.
 */
#include "platform/text/ControlCharacters.h"

namespace ControlCharacters {

qsizetype First(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].unicode() < 0x20 && text[i] != u'\t') return i;
    return -1;
}

} // namespace ControlCharacters
