/*
 * Works out from the editor's boxes and the source name which scanner controls are usable and
 * which capability flags the job should hold. The two source tests feed the capability rules, and
 * the result is returned as one value without touching the job.
 */
#include "jobconfig/ScannerEnablingRules.h"

#include <QRegularExpression>

namespace JobEditorRules {

bool IsKodakSource(const QString& sourceName)
{
    // Needs a digit after the "i", so "i5" after the vendor matches and "ix5" does not. The
    // pattern is anchored at the start, hence the trimmed name.
    static const QRegularExpression saneKodak(QStringLiteral("^kodak\\s+i\\d"),
                                              QRegularExpression::CaseInsensitiveOption);
    return sourceName.contains(QLatin1String("Kodak Scanner: i"), Qt::CaseInsensitive) ||
           sourceName.contains(QLatin1String("Kodak Document Imaging Scanner"), Qt::CaseInsensitive) ||
           saneKodak.match(sourceName.trimmed()).hasMatch();
}

bool IsCanonSource(const QString& sourceName)
{
    return sourceName.contains(QLatin1String("Canon DR-"), Qt::CaseInsensitive);
}

ScannerControlStates EnableScannerControls(const ScannerBoxes& b)
{
    ScannerControlStates s;
    const bool kodak = IsKodakSource(b.scannerName);
    const bool canon = IsCanonSource(b.scannerName);
    const bool haveScanner = b.scannerName.compare(QLatin1String("NONE"), Qt::CaseInsensitive) != 0;
    // The common condition of the controls below: with it false they are off, whatever the scanner
    // can do.
    const bool f = b.scannerProcessing && b.twainSettings && !b.mfd && haveScanner;
    s.processingControls = b.scannerProcessing;
    s.mfd = b.scannerProcessing && b.twainSettings;
    s.twainControls = f;
    s.adf = f && b.hasADF;
    // A feeder alone is enough here, while flipRear also needs hasDuplex and a ticked duplex box.
    s.duplex = f && (b.hasDuplex || b.hasADF);
    s.flipRear = f && b.duplexTicked && b.hasDuplex;
    s.customSize = f && b.paper.compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0;
    s.halfTones = f && b.blackAndWhite && kodak;
    // The source name overrides the recorded capability: kodak switches brightness off, canon
    // switches it on.
    s.hasBrightness = (b.hasBrightness && !kodak) || canon;
    s.hasThreshold = (b.hasThreshold && !canon) ||
                     (b.blackAndWhite && b.halfTones != QLatin1String("iThresholding") && kodak);
    if (canon)
        s.hasContrast = true;
    else if (b.blackAndWhite && b.halfTones != QLatin1String("Fixed Thresholding"))
        s.hasContrast = kodak || b.hasContrast;
    else
        s.hasContrast = b.hasContrast;
    // The capability flags are settled without f, so switching scanner processing off disables the
    // controls but leaves the flags as worked out.
    s.brightness = f && s.hasBrightness;
    s.threshold = f && s.hasThreshold;
    s.contrast = f && s.hasContrast;
    return s;
}

} // namespace JobEditorRules
