// Placeholder while the fax submission is being built: it fails and says so.
#include "foundation/Debug_Code.h"
#include "routing/engine/RoutedOutputs.h"

namespace Routing_Code {
bool SubmitFax(const QString&, const QString&, const QString&)
{
    Debug_Code::LogMessage(QStringLiteral("Routing: SubmitFax is not built yet"), Debug_Code::Warning);
    return false;
}
} // namespace Routing_Code
