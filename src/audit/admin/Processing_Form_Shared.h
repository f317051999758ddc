#pragma once
// What the batch list window's source files share: the module name of its log lines.

#include <QString>

namespace ProcessingFormShared {
inline QString Module()
{
    return QStringLiteral("Processing_Form");
}
} // namespace ProcessingFormShared
