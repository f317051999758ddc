/*
 * Turns a job's settings into one line of short codes joined with "; ". Both functions gather
 * their parts in a fixed order and leave out options that are switched off, so the texts of
 * different jobs can be compared. The enhancement text is empty when nothing is on, while the
 * scanner text always has its scanner, density, colour and paper parts.
 */
#include "audit/Audit_Code_Summaries.h"

#include "settings/JobSettings_Class.h"

#include <QStringList>

namespace Audit_Code {
namespace {
// Plain decimal text, with the fraction only when there is one.
QString number(double value)
{
    // Up to 15 significant digits with trailing zeros dropped: 11.0 gives "11" and 8.5 gives
    // "8.5".
    return QString::number(value, 'g', 15);
}
} // namespace

QString DescribeScannerSettings(JobSettings_Class& job)
{
    QStringList parts;
    parts << job.Scanner() << QString::number(job.Density()) + QStringLiteral(" DPI");
    if (job.UseADF()) parts << QStringLiteral("ADF");
    if (job.UseDuplex()) parts << QStringLiteral("Dplx");
    if (job.UseLandscape()) parts << QStringLiteral("Land");
    if (job.UseNMFD()) parts << QStringLiteral("MFD");
    if (job.UseScannerScanAhead()) parts << QStringLiteral("SA");
    if (job.UseTWAINMemoryTransferMode()) parts << QStringLiteral("MT");
    // Any value other than 1 and 2 is written as BW.
    parts << (job.UseColour() == 1   ? QStringLiteral("GS")
              : job.UseColour() == 2 ? QStringLiteral("24C")
                                     : QStringLiteral("BW"));
    // A custom size shows height before width: 14 by 8.5 gives "Cust H14 W8.5".
    parts << (job.PaperSize() == QLatin1String("Custom")
                  ? QStringLiteral("Cust H%1 W%2").arg(number(job.CustomHeight()), number(job.CustomWidth()))
                  : job.PaperSize());
    if (job.UseScannerNegateImage()) parts << QStringLiteral("Neg");
    if (job.UseScannerDeskew()) parts << QStringLiteral("Dskw");
    if (job.HalfTones() != QLatin1String("(None)")) parts << QStringLiteral("HT ") + job.HalfTones();
    if (job.Dropout() != QLatin1String("(None)")) parts << QStringLiteral("DO ") + job.Dropout();
    // These three are listed when the scanner has them, whatever the value, so a brightness of 0
    // still appears as "Br 0".
    if (job.ScannerHasBrightness()) parts << QStringLiteral("Br %1").arg(job.brightness());
    if (job.ScannerHasThreshold()) parts << QStringLiteral("Th %1").arg(job.Threshold());
    if (job.ScannerHasContrast()) parts << QStringLiteral("Co %1").arg(job.Contrast());
    return parts.join(QStringLiteral("; "));
}

QString DescribeEnhancementSettings(JobSettings_Class& job)
{
    QStringList parts;
    if (job.IECropBorder()) parts << QStringLiteral("CB %1").arg(job.IECropBorderPixels());
    if (job.IEEraseBorder()) parts << QStringLiteral("EB %1").arg(job.IEEraseBorderPixels());
    if (job.IEDeskew()) parts << QStringLiteral("Dskw ") + job.IEDeskewType();
    // One rotation at most is named: the first that is set wins, so left 90 hides the others.
    if (job.IERotateLeft90())
        parts << QStringLiteral("R -90");
    else if (job.IERotateRight90())
        parts << QStringLiteral("R 90");
    else if (job.IERotate180())
        parts << QStringLiteral("R 180");
    else if (job.IERotateAuto())
        parts << QStringLiteral("R OCR");
    else if (job.IERotateAutoBCR())
        parts << QStringLiteral("R BCR");
    if (job.IEDespeckle1())
        parts << QStringLiteral("Dspk 1x1");
    else if (job.IEDespeckle3())
        parts << QStringLiteral("Dspk 3x3");
    if (job.RemoveExtraSeparators()) parts << QStringLiteral("RES");
    if (job.IENegate()) parts << QStringLiteral("Neg");
    if (job.IEMirror()) parts << QStringLiteral("Mir");
    if (job.IEResize()) parts << QStringLiteral("Res ") + job.ResizeFactor();
    // The white percentage is held in hundredths: 9950 gives 99.5, and with areas of 80 and 90 the
    // part reads "DBP 99.5% H80% V90%".
    if (job.IEDeleteBlankPages())
        parts << QStringLiteral("DBP %1% H%2% V%3%")
                     .arg(number(job.BlankPageWhitePercent() / 100.0))
                     .arg(job.BlankPageHorizontalAreaPercent())
                     .arg(job.BlankPageVerticalAreaPercent());
    if (job.UseLosslessCompression()) parts << QStringLiteral("LossLess");
    // 0 stands for no split; 50 with a horizontal split gives "Sp H50%".
    if (job.SplitPercentage() != 0)
        parts << QStringLiteral("Sp %1%2%")
                     .arg(job.SplitHorizontal() ? QStringLiteral("H") : QStringLiteral("V"))
                     .arg(job.SplitPercentage());
    return parts.join(QStringLiteral("; "));
}
} // namespace Audit_Code
