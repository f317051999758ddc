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
    }
    return *m_twain;
}
