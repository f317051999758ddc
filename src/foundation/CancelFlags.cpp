/*
 * Hands every caller the same flags, created at the first call.
 */
#include "foundation/CancelFlags.h"

CancelFlags& Cancel()
{
    static CancelFlags flags;
    return flags;
}
