#include "routing/engine/RoutingGlobals.h"

#include "foundation/Debug_Code.h"
#include "routing/engine/RouteMonitorHost.h"

RoutingGlobals& RoutingState()
{
    static RoutingGlobals state;
    return state;
}

bool RouteMonitorHost::TransferFiles(const Profile_Code::FtpPutRequest& request)
{
    Debug_Code::LogError(QStringLiteral("Routing_Code"), QStringLiteral("TransferFiles"),
                         QStringLiteral("No FTP transfer is available here; ") + request.file +
                             QStringLiteral(" was not sent"));
    return false;
}
