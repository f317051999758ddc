/*
 * Builds the one shared routing state on first use.
 */
#include "routing/engine/RoutingGlobals.h"

#include "foundation/Debug_Code.h"
#include "routing/engine/RouteMonitorHost.h"

RoutingGlobals& RoutingState()
{
    static RoutingGlobals state;
    return state;
}
