/*
 * Holds the single capture state, built on the first call.
 */
#include "capture/CaptureGlobals.h"

CaptureGlobals& Capture()
{
    static CaptureGlobals globals;
    return globals;
}
