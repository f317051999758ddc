/*
 * Keeps one pointer to the progress display in use and hands out a do-nothing one while none is
 * installed; the pointer is not owned, so the installer must keep its object alive until it is
 * replaced.
 */
#include "connectors/common/ConnectorProgress.h"

#include <utility>

namespace Connector_Code {

namespace {
class NoConnectorProgress : public ConnectorProgress
{
public:
    void Show(const QString&, int32_t) override {}
    void SetValue(int32_t) override {}
    void Close() override {}
};

ConnectorProgress*& installedConnectorProgress()
{
    static ConnectorProgress* progress = nullptr;
    return progress;
}
} // namespace

ConnectorProgress* setConnectorProgress(ConnectorProgress* progress)
{
    return std::exchange(installedConnectorProgress(), progress);
}

ConnectorProgress& Progress()
{
    static NoConnectorProgress none;
    return installedConnectorProgress() ? *installedConnectorProgress() : none;
}

} // namespace Connector_Code
