#pragma once
// Which scanner controls of the job editor are usable, and the capability flags the rules
// settle, worked out from the boxes, the job's recorded capabilities and the scanner model
// its source name shows. SANE names a source "vendor model" (as the scanner box shows it),
// so the models are recognised in those names as well as in the older source names.

#include <QString>

namespace JobEditorRules {

// Kodak: "Kodak Scanner: i", "Kodak Document Imaging Scanner", or a SANE source of vendor
// Kodak with an i-series model ("Kodak i..."); Canon: "Canon DR-" (SANE: "Canon DR-...").
// Case does not matter.
[[nodiscard]] bool IsKodakSource(const QString& sourceName);
[[nodiscard]] bool IsCanonSource(const QString& sourceName);

struct ScannerBoxes
{
    bool scannerProcessing = true; // "Enable Scanner Processing"
    bool twainSettings = true;     // "Use TWAIN Settings Shown Below"
    bool mfd = false;              // "Use MFD"
    QString scannerName;           // the scanner box ("NONE": no scanner)
    bool blackAndWhite = true;     // the colour list at "Black & White"
    QString paper;                 // the paper list's text
    QString halfTones;             // the half-tone list's text
    bool duplexTicked = false;     // "Use Duplex"
    // The job's recorded capabilities.
    bool hasADF = true, hasDuplex = true, hasBrightness = true, hasThreshold = true, hasContrast = true;
};

struct ScannerControlStates
{
    bool processingControls = false; // rule 1: the general scanner controls and the frame
    bool mfd = false;
    bool twainControls = false; // rule 3: F
    bool adf = false, duplex = false, flipRear = false;
    bool customSize = false;
    bool halfTones = false;
    bool brightness = false, threshold = false, contrast = false;
    // The capability flags to write into the job.
    bool hasBrightness = false, hasThreshold = false, hasContrast = false;
};

ScannerControlStates EnableScannerControls(const ScannerBoxes& boxes);

} // namespace JobEditorRules
