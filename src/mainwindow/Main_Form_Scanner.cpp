// The window's scanning component, made when a scan first needs it (so that a window
// that never scans never starts the scanner layer).

#include "mainwindow/Main_Form.h"
#include "platform/scan/TwainControl.h"

namespace {
std::function<std::shared_ptr<ScanBackend>()>& backendFactory()
{
    static std::function<std::shared_ptr<ScanBackend>()> factory;
    return factory;
}
} // namespace

void Main_Form::setScanBackendFactory(std::function<std::shared_ptr<ScanBackend>()> factory)
{
    backendFactory() = std::move(factory);
}

TwainControl& Main_Form::twnTwain()
{
    if (!m_twain) {
        m_twain = backendFactory() ? new TwainControl(backendFactory(), this) : new TwainControl(this);
        m_twain->setObjectName(QStringLiteral("twnTwain"));
        // Each delivered page goes to the per-page handler with the transfers still
        // pending as the control reported them with it; the end of a batch lets the
        // handler store pages whose last one was not known as the last.
        connect(m_twain, &TwainControl::PostScan, this, [this](const PixImage& page) {
            postScanArrived({page, m_twain->PendingXfers(), false});
        });
        connect(m_twain, &TwainControl::EndOfBatch, this, [this] { postScanArrived({PixImage(), 0, true}); });
    }
    return *m_twain;
}
