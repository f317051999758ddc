// libFuzzer target for number lists such as "1,3-5" and the number splits under them.

#include "foundation/AppError.h"
#include "foundation/Array_Code.h"
#include "foundation/Common_Functions_Text.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    bool parsed = false;
    try {
        (void)Array_Code::ParseNumberList(text);
        parsed = true;
    } catch (const AppError&) {
    }
    if (parsed != Common_Functions::IsValidNumberList(text)) __builtin_trap();
    try {
        (void)Array_Code::SplitToLongArray(text, true, true, QStringLiteral(";"), -1);
        (void)Array_Code::SplitToLongArray(text, false, false, QStringLiteral(","), 2);
    } catch (const AppError&) {
        // a value outside 32 bits is an error for the caller
    }
    (void)Array_Code::SplitVersionArray(text, QStringLiteral("."), -1, BinaryCompare);
    (void)Common_Functions::CompareVersions(text, QStringLiteral("7.0.5"));
    return 0;
}
