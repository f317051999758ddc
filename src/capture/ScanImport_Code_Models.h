#pragma once
// The scanner models that need something done differently, as one table: each row tests
// the scanner's name or the source text ("Scanner: " and the name) and switches on one
// rule. Every scanning procedure asks the table through ModelRuleApplies.

#include <QList>
#include <QString>
#include <QStringList>

namespace ScanImport_Code {

enum class ScannerModelRule {
    // Scan session
    DriverSettingsFile,           // a section of the driver settings file is written before acquiring
    DriverSettingsFixedSection,   // ... under the fixed section name "DR3080-Canon DR-3060"
    DriverSettingsBrightnessKeys, // ... with the brightness and contrast keys after the others
    FinishingCallAfterAcquire,    // the page handler is called once more after acquisition
    IgnoreConditionCode0,         // an acquisition failure with condition code 0 is ignored
    IgnoreConditionCode5,         // ... with condition code 5 is ignored (logged)
    // Per-page handler
    RestartAfterEachBatch, // resolution estimated from the page size; acquisition restarted
    CloseAfterEachBatch,   // the session is closed after each batch
    // Scanner configuration
    NoUndefinedImageSize,     // ICAP_UNDEFINEDIMAGESIZE 0 instead of 1
    NoBorderDetection,        // ICAP_AUTOMATICBORDERDETECTION 0 instead of 1
    HalftonesByName,          // the halftone is chosen by name from the scanner's list
    LayoutShift,              // the image layout is shifted right 0.12 in and raised 0.08 in
    A3WithoutPaperSize,       // without a paper size, ICAP_SUPPORTEDSIZES A3
    NoWidthOffset,            // never a width offset
    PaperSizeAsFrame,         // the paper size is sent as a layout frame, not as a size code
    VanillaPixelFlavorNative, // black and white with native transfer: ICAP_PIXELFLAVOR vanilla
    VanillaPixelFlavorMemory, // black and white with memory transfer: ICAP_PIXELFLAVOR vanilla
    ScaleTimesTen,            // brightness, threshold and contrast values times 10
    RoundToMultipleOf8,       // brightness, threshold and contrast values to a multiple of 8
    NoLoadPromptWhenEmpty,    // no load prompt when the feeder reports empty
    // Scanner selection and capability detection
    ForceFeeder,           // the feeder is taken as there
    ColourAlwaysAvailable, // colour is taken as available
    NeedsTwainDriver,      // the job is warned that it needs a TWAIN driver
};

struct ScannerModelRow
{
    enum class Text { Name, Source };
    enum class Match { Contains, StartsWith };
    ScannerModelRule rule;
    Text text;
    Match match;
    Qt::CaseSensitivity caseRule;
    QStringList anyOf;  // the text matches one of these
    QStringList noneOf; // and contains none of these
};

// The whole table, in the order the rows are tried.
const QList<ScannerModelRow>& ScannerModelTable();

[[nodiscard]] bool ModelRuleApplies(ScannerModelRule rule, const QString& scannerName,
                                    const QString& sourceText);
// Every rule that applies to the scanner, in table order (a rule once).
QList<ScannerModelRule> ModelRulesFor(const QString& scannerName, const QString& sourceText);

// The configuration's questions, by the scanner's name.
[[nodiscard]] bool AllowsUndefinedImageSize(const QString& scannerName);
[[nodiscard]] bool AllowsBorderDetection(const QString& scannerName);
[[nodiscard]] bool NeedsVanillaPixelFlavor(const QString& scannerName, bool memoryTransfer);
[[nodiscard]] bool SuppressWidthOffset(const QString& scannerName);
[[nodiscard]] bool IsCanonDR5020Or5080C(const QString& scannerName);
[[nodiscard]] bool IsAvisionScanner(const QString& scannerName);
[[nodiscard]] bool IsFujitsu5650Or5750(const QString& scannerName);

} // namespace ScanImport_Code
