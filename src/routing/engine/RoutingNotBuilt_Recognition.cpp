// Placeholders while recognition is being built: each fails and says so in the log.
#include "foundation/Debug_Code.h"
#include "routing/engine/RoutingRecognition.h"
#include "routing/engine/RoutingZdx.h"

namespace Routing_Code {
namespace {
void notBuiltRecognition(const char* what)
{
    Debug_Code::LogMessage(QStringLiteral("Routing: %1 is not built yet").arg(QLatin1String(what)),
                           Debug_Code::Warning);
}
} // namespace
bool ProcessImage(const QString&) { notBuiltRecognition("ProcessImage"); return false; }
void Load_ROUTING_ZDX(const QString&) { notBuiltRecognition("Load_ROUTING_ZDX"); }
ZoneEdges CalculateActualZoneRect(const QString&, int32_t, ZoneEdges edges) { return edges; }
bool RouteByZdxFields(const QString&, const QString&) { notBuiltRecognition("ZDX routing"); return false; }
} // namespace Routing_Code
