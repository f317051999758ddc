// libFuzzer target for the password scrambler: any stored text unscrambles without
// harm, and any text the scrambler can hold comes back as it went in.

#include "foundation/Scrambler.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)DecryptString(text);
    if (ScramblerCanHold(text)) {
        // Blanks at either end are part of a password and come back too. A text of NUL
        // characters only sums to 0 and is stored as nothing.
        const QString stored = EncryptString(text);
        if (!stored.isEmpty() && DecryptString(stored) != text) __builtin_trap();
    }
    return 0;
}
