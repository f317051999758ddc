#pragma once
// How a writer shows its progress in the shared progress window, which comes later in the
// layer order: the window layer installs an implementation at start-up; without one nothing
// is shown. The window keeps the writer's caption and bar; pending window events are
// processed where the window says, so it paints while the writer works.

#include <QString>

#include <cstdint>

namespace Connector_Code {

class ConnectorProgress
{
public:
    virtual ~ConnectorProgress() = default;
    // Shows the window with the caption and the bar at 0 of maximum.
    virtual void Show(const QString& caption, int32_t maximum) = 0;
    // Moves the bar.
    virtual void SetValue(int32_t value) = 0;
    // Closes the window.
    virtual void Close() = 0;
};

// Installs the progress window (nullptr: none); returns the one installed before.
ConnectorProgress* setConnectorProgress(ConnectorProgress* progress);
// The installed progress window, or one that shows nothing.
ConnectorProgress& Progress();

// Shows the progress window while it lives and closes it on every way out.
class ProgressShown
{
public:
    ProgressShown(const QString& caption, int32_t maximum) { Progress().Show(caption, maximum); }
    ~ProgressShown() { Progress().Close(); }
    ProgressShown(const ProgressShown&) = delete;
    ProgressShown& operator=(const ProgressShown&) = delete;
};

} // namespace Connector_Code
