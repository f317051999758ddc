/*
 * Hands every caller the same record, built on first use.
 */
#include "output/ProfileGlobals.h"

ProfilingGlobals& Profiling()
{
    static ProfilingGlobals globals;
    return globals;
}
