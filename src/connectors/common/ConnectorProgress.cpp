#include "connectors/common/ConnectorProgress.h"

#include <utility>

namespace Connector_Code {

namespace {
class NoProgress : public ConnectorProgress
{
public:
    void Show(const QString&, int32_t) override {}
    void SetValue(int32_t) override {}
    void Close() override {}
};

ConnectorProgress*& installed()
{
    static ConnectorProgress* progress = nullptr;
    return progress;
}
} // namespace

ConnectorProgress* setConnectorProgress(ConnectorProgress* progress)
{
    return std::exchange(installed(), progress);
}

ConnectorProgress& Progress()
{
    static NoProgress none;
    return installed() ? *installed() : none;
}

} // namespace Connector_Code
