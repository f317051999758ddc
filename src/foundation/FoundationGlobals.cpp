#include "foundation/FoundationGlobals.h"

FoundationGlobals& Globals()
{
    static FoundationGlobals globals;
    return globals;
}

#include "foundation/AppError.h"

VelmoraSettings_Class& RequireSettings()
{
    if (!Globals().Settings)
        Err::raise(91, QStringLiteral("Globals"), QStringLiteral("The settings are not loaded"));
    return *Globals().Settings;
}
