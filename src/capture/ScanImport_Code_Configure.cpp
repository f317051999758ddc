#include "capture/ScanImport_Code_Configure.h"

#include "capture/ScanImport_Code_Negotiate.h"
#include "foundation/CurrentDocumentState.h"
#include "platform/scan/TwainControl.h"

namespace ScanImport_Code {

QString SourceText()
{
    return QStringLiteral("Scanner: ") + GetCurrentScannerName();
}

bool ModelRuleApplies(ScannerModelRule rule, const QString& scannerName, const QString& sourceText)
{
    const QString name = scannerName.toUpper();
    const QString source = sourceText.toUpper();
    switch (rule) {
    case ScannerModelRule::DriverSettingsFile:
        return source.contains(QStringLiteral("CANON DR-"));
    case ScannerModelRule::FinishingCallAfterAcquire:
        return sourceText.contains(QStringLiteral("CANON DR3020")) ||
               sourceText.contains(QStringLiteral("CFM-TWAIN DR-3020"));
    case ScannerModelRule::IgnoreConditionCode0:
        return source.contains(QStringLiteral("DR-3020"));
    case ScannerModelRule::IgnoreConditionCode5:
        return source.contains(QStringLiteral("CANON DR-"));
    case ScannerModelRule::RestartAfterEachBatch:
        return source.contains(QStringLiteral("MINOLTA PS7000 32BIT"));
    case ScannerModelRule::CloseAfterEachBatch:
        return source.contains(QStringLiteral("WIDETWAIN"));
    }
    Q_UNUSED(name);
    return false;
}

// Placeholder until the job's settings are sent: only hides the scanner's own dialog.
bool ConfigureScanner(TwainControl& twain, int32_t pagesToScan, CurrentDocumentState& doc)
{
    Q_UNUSED(pagesToScan);
    Q_UNUSED(doc);
    twain.setShowUI(false);
    return true;
}

// Placeholder until the driver settings file is written.
void WriteScannerDriverSettings(const QString& sourceText)
{
    Q_UNUSED(sourceText);
}

} // namespace ScanImport_Code
