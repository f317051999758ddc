// Placeholders while matching, outputs and logs are being built: each fails and says so.
#include "foundation/Debug_Code.h"
#include "routing/engine/RoutedOutputs.h"
#include "routing/engine/RoutingLogs.h"
#include "routing/engine/RuleMatching.h"

namespace Routing_Code {
namespace {
// Logs at Warning and returns normally, so each placeholder must supply its own failure value.
void notBuiltOutputs(const char* what)
{
    // With "MatchRule" as what, the logged text is "Routing: MatchRule is not built yet".
    Debug_Code::LogMessage(QStringLiteral("Routing: %1 is not built yet").arg(QLatin1String(what)),
                           Debug_Code::Warning);
}
} // namespace
int32_t MatchRule(const QString&) { notBuiltOutputs("MatchRule"); return 0; }
bool RouteDocument(const QString&, const QString&, const QString&, const QString&)
{
    notBuiltOutputs("RouteDocument");
    return false;
}
void DiscardFirstOutputPage(const QString&, const QString&) { notBuiltOutputs("DiscardFirstOutputPage"); }
void DiscardFirstTiffPage(const QString&) { notBuiltOutputs("DiscardFirstTiffPage"); }
void SaveOCROutputText(const QString&, const QString&) { notBuiltOutputs("SaveOCROutputText"); }
// RoutingLogs.cpp defines this same signature, so a program can link only one of the two files.
// Nothing is raised here, so a caller trapping errors sees no failure.
void AppendDatedLogLine(const QString&, const QString&, const QString&) { notBuiltOutputs("the routing logs"); }
void WriteAuditLogLine(const QString&, const QString&, const QString&, const QString&)
{
    notBuiltOutputs("the routing logs");
}
// The name, text and target are dropped; the debug log gets only the fixed label.
void WriteErrorLogLine(const QString&, const QString&, const QString&) { notBuiltOutputs("the routing logs"); }
void MoveToErrorFolder(const QString&, const QString&, const QString&, const QString&)
{
    notBuiltOutputs("MoveToErrorFolder");
}
} // namespace Routing_Code
