/*
 * Holds the program's one StartupGlobals object, built at the first Startup() call, and the
 * process-end flag kept in it.
 */
#include "foundation/StartupGlobals.h"

#include <QCoreApplication>

StartupGlobals& Startup()
{
    static StartupGlobals globals;
    return globals;
}

namespace Globals_Code {
void EndProcess(int code)
{
    Startup().ProcessEndRequested = true;
    QCoreApplication::exit(code);
}

bool ProcessEnded()
{
    return Startup().ProcessEndRequested;
}
} // namespace Globals_Code
