#include "routing/engine/RoutingGlobals.h"

RoutingGlobals& RoutingState()
{
    static RoutingGlobals state;
    return state;
}
