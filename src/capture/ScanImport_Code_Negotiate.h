#pragma once
// Which scanner is current, what it can do, and the small set of capability operations
// every scanning procedure uses to set, test and read a capability (with their logging
// and error rules). None of them raises to its caller: failures are logged and the
// operation returns its fallback.

#include <QString>

class TwainControl;

namespace ScanImport_Code {

// Shared state of scanner selection and capability detection.
struct ScannerState
{
    QString CurrentScannerName = QStringLiteral("NONE");
    // Half of the span of values the scanner offers, rounded half to even; used to scale
    // the job's brightness, threshold and contrast.
    long BrightnessHalfSpan = 0;
    long ThresholdHalfSpan = 0;
    long ContrastHalfSpan = 0;
};
ScannerState& Scanner();

// Value passed to HasAdvancedCapability: no scanner can accept it.
inline constexpr double ImpossibleCapabilityValue = -2000;

// ---- Source selection
QString GetCurrentScannerName();
void ResetCurrentScannerName();
[[nodiscard]] bool IsScannerSelected();
// Makes the named source current (letter case ignored); True when it was found.
[[nodiscard]] bool SelectTwainSource(TwainControl& twain, const QString& name);
// Takes the source the control has as current into the current scanner and the job.
void SetScannerName(TwainControl& twain);
// The source-selection dialog; True when a source was chosen.
[[nodiscard]] bool SelectScanner(TwainControl& twain);
// Fills the job's scanner-has flags and the half spans; False when the scanner could not
// be read.
[[nodiscard]] bool DetectScannerCapabilities(TwainControl& twain);

// ---- Capability operations
[[nodiscard]] bool SetScannerCapability(TwainControl& twain, int capability, bool testFirst, double value,
                                        const QString& description, bool quiet);
[[nodiscard]] bool SupportsCapability(TwainControl& twain, int capability);
double ReadCapabilityValue(TwainControl& twain, int capability, double fallback);
double GetCapabilityDefault(TwainControl& twain, int capability, double fallback);
// Whether the scanner really negotiates the capability (it refuses the test value and
// offers a span of values); the half span is written to halfSpan when one is found.
[[nodiscard]] bool HasAdvancedCapability(TwainControl& twain, int capability, long& halfSpan,
                                         const QString& description, double testValue);

} // namespace ScanImport_Code
