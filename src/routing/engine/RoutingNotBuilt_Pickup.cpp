// Placeholders while the pickup is being built: each fails and says so in the log.
#include "foundation/Debug_Code.h"
#include "routing/engine/RoutingPickup.h"

namespace Routing_Code {
namespace {
void notBuiltPickup(const char* what)
{
    Debug_Code::LogMessage(QStringLiteral("Routing: %1 is not built yet").arg(QLatin1String(what)),
                           Debug_Code::Warning);
}
} // namespace
QString GetRouteWork() { notBuiltPickup("GetRouteWork"); return {}; }
QString RouteWorkFolder() { return {}; }
bool DownloadFromOtherSources() { notBuiltPickup("DownloadFromOtherSources"); return false; }
void ResetFolderScan() {}
bool SplitRoutingDocumentsBySeparators(const QString&) { notBuiltPickup("the split"); return false; }
bool SplitRoutingDocumentsByFixedPageCount(const QString&) { notBuiltPickup("the split"); return false; }
bool SplitRoutingDocumentsByBarcodes(const QString&) { notBuiltPickup("the split"); return false; }
} // namespace Routing_Code
