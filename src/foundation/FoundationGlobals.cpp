/*
 * Holds the one process-wide FoundationGlobals, built on the first Globals() call.
 */
#include "foundation/FoundationGlobals.h"

FoundationGlobals& Globals()
{
    static FoundationGlobals globals;
    return globals;
}
