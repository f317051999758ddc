// Placeholders while the pass is being built: each fails and says so in the log.
#include "foundation/Debug_Code.h"
#include "routing/engine/RoutingGlobals.h"
#include "routing/engine/RoutingPass.h"

namespace Routing_Code {
void RunRouting()
{
    Debug_Code::LogMessage(QStringLiteral("Routing: RunRouting is not built yet"), Debug_Code::Warning);
}
void NoteRuleOutputFormats() {}
bool IsRouteFormLoaded() { return false; }
} // namespace Routing_Code
