#include "foundation/StartupGlobals.h"

StartupGlobals& Startup()
{
    static StartupGlobals globals;
    return globals;
}
