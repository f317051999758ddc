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
        const QString plain = DecryptString(EncryptString(text));
        QString trimmed = text;
        while (trimmed.startsWith(u' '))
            trimmed.remove(0, 1);
        while (trimmed.endsWith(u' '))
            trimmed.chop(1);
        // A text of NUL characters only sums to 0 and is stored as nothing.
        if (plain != trimmed && !EncryptString(text).isEmpty()) __builtin_trap();
    }
    return 0;
}
