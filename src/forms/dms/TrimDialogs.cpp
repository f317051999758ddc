/*
 * Chooses the TRIM Context or TRIM 4.3 profile dialog and returns its outcome unchanged.
 */
#include "forms/dms/TrimDialogs.h"

namespace TrimDialogs {

int32_t ShowProfileDialog(bool trimContext, const QString& path, QWidget* parent)
{
    return trimContext ? ShowTrimContextProfile(path, parent) : ShowTrim43Profile(path, parent);
}

} // namespace TrimDialogs
