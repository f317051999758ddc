#include "forms/dms/TrimDialogs.h"

// Holds the place of the TRIM 4.3 profile dialog until it is merged: nothing is filed.
int32_t TrimDialogs::ShowTrim43Profile(const QString&, QWidget*)
{
    return 0;
}
