#include "forms/dms/TrimDialogs.h"

// Holds the place of the TRIM Context profile dialog until it is merged: nothing is filed.
int32_t TrimDialogs::ShowTrimContextProfile(const QString&, QWidget*)
{
    return 0;
}
