/*
 * Keeps a job's output option flags in step with its file type. A change of type clears the old
 * type's options and sets the new type's defaults, the summary puts the flags into words, and a
 * save drops text flags whose condition no longer holds.
 */
#include "jobconfig/OutputFileTypeRule.h"

#include "settings/JobSettings_Class.h"

#include <QStringList>

namespace JobEditorRules {

QString OutputFileTypeList()
{
    return QStringLiteral("TIF;PDF;BMP;GIF;JPG;PNG;RTF;TXT;XLS");
}

// Choosing the type the job already has returns before any flag is touched, so "pdf" on a "PDF"
// job keeps the operator's options.
bool ApplyOutputFileType(JobSettings_Class& job, const QString& chosenType)
{
    if (chosenType.compare(job.ProfileFileType(), Qt::CaseInsensitive) == 0) return false;
    job.setUseSecureTIFFormat(false);
    job.setUseUncompressedColourTIFS(false);
    job.setCreateSmallerPDF(false);
    job.setUseTextSearchablePDF(false);
    job.setCorrectPDFOCRText(false);
    job.setAutoZone(false);
    job.setOCRFirstPageOnly(false);
    // The upper-case copy serves the comparisons only; the job stores the text as chosen.
    const QString type = chosenType.toUpper();
    if (type == QLatin1String("PDF") || type == QLatin1String("TIF")) {
        job.setMultiPage(true);
    } else if (type == QLatin1String("RTF") || type == QLatin1String("TXT") || type == QLatin1String("XLS")) {
        job.setMultiPage(true);
        // Must follow the general clearing above, which has just switched AutoZone off.
        job.setAutoZone(true);
    } else {
        job.setMultiPage(false);
    }
    job.setProfileFileType(chosenType);
    return true;
}

// Lists only the options that belong to the type. A multi-page, searchable PDF with
// CreateSmallerPDF and no other option gives "Options: Multi-page, Text Searchable, JBIG2".
QString OutputOptionsSummary(JobSettings_Class& job)
{
    const QString type = job.ProfileFileType();
    QStringList parts;
    parts << (job.MultiPage() ? QStringLiteral("Multi-page") : QStringLiteral("Single page"));
    if (type == QLatin1String("PDF")) {
        parts << (job.UseTextSearchablePDF() ? QStringLiteral("Text Searchable") : QStringLiteral("Image Only"));
        if (job.UsePDFA()) parts << QStringLiteral("PDF-A");
        if (job.CreateSmallerPDF()) parts << QStringLiteral("JBIG2");
        if (job.SaveScanEnhanceSettingsInPDFKeywords()) parts << QStringLiteral("KEYWORDS");
    }
    if (type == QLatin1String("PDF") || type == QLatin1String("RTF") || type == QLatin1String("TXT") ||
        type == QLatin1String("XLS")) {
        if (job.CorrectPDFOCRText()) parts << QStringLiteral("Correct OCR");
        if (job.AutoZone()) parts << QStringLiteral("Auto Zone");
        if (job.OCRFirstPageOnly()) parts << QStringLiteral("OCR 1st Page");
    }
    if (type == QLatin1String("TIF")) {
        if (job.UseSecureTIFFormat()) parts << QStringLiteral("Secure");
        if (job.UseUncompressedColourTIFS()) parts << QStringLiteral("Uncompressed Colour");
    }
    return QStringLiteral("Options: ") + parts.join(QStringLiteral(", "));
}

// Each flag is joined with its condition, so this can switch a flag off but not on: AutoZone stays
// ticked only if it was ticked and CreateText is true.
void SettleTextOutputFlags(JobSettings_Class& job)
{
    const bool searchable = job.UseTextSearchablePDF();
    job.setCorrectPDFOCRText(job.CorrectPDFOCRText() && searchable);
    job.setAutoZone(job.AutoZone() && job.CreateText());
    job.setOCRFirstPageOnly(job.OCRFirstPageOnly() && searchable);
}

} // namespace JobEditorRules
