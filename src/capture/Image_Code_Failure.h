#pragma once
// How the Image_Code procedures report a failed step: logged with the module
// "Image_Code" and the procedure's name; the procedure's result turns false.

#include "foundation/Debug_Code.h"

#include <QString>

namespace Image_Code {
inline const QString kModule = QStringLiteral("Image_Code");

// Always false, for "return failed(...)": what it returns never says whether work was done,
// so a caller that has its own false to give may call it as a statement.
inline bool failed(const QString& procedure, const QString& text)
{
    Debug_Code::LogError(kModule, procedure, text);
    return false;
}
} // namespace Image_Code
