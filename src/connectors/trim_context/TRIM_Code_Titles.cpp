// Record titles from templates, dates of index values, the Upload Admin lists of the
// destination "TRIM Context", and the OCR text a profiled document carries beside it.

#include "connectors/trim_context/TRIM_Code.h"

#include "connectors/common/ConnectorFieldLists.h"
#include "foundation/Common_Functions_Dates.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Common_Functions_Paths.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"

#include <QFileInfo>

namespace TRIM_Code {

namespace {

const QString kTrimDestination = QStringLiteral("TRIM Context");

// The text is taken by value, so the replacement works on a copy and the caller's string stays as
// it was.
QString replaceAnyCase(QString text, const QString& token, const QString& value)
{
    return text.replace(token, value, Qt::CaseInsensitive);
}

} // namespace

// Replaces the tokens one after another in the same string, so each step also sees what earlier
// steps put in. Container and record type come last, which keeps a date token inside their values
// from being expanded.
QString BuildTRIMTitle(const QString& templateText, const QDateTime& when, const QString& container,
                       const QString& recordTypeName)
{
    // "ABC/123: Annual Report" names the container ABC/123.
    QString containerNumber = container;
    // The test wants a colon followed by a space, so a number such as "ABC:123" stays whole.
    if (containerNumber.contains(QStringLiteral(": "))) containerNumber = containerNumber.section(u':', 0, 0);

    const VelmoraSettings_Class* settings = SettingsIfLoaded();
    QString title = templateText;
    // Without loaded settings the token is replaced by nothing rather than left in the title.
    title = replaceAnyCase(title, QStringLiteral("<<S2>>"), settings ? settings->Username() : QString());
    title = replaceAnyCase(title, QStringLiteral("<<S3>>"), when.toString(QStringLiteral("yyyyMMdd")));
    title = replaceAnyCase(title, QStringLiteral("<<S4>>"), when.toString(QStringLiteral("HHmmss")));
    // These tokens carry text in brackets after S3 or S4, so the plain replacements above did not
    // match them.
    title = Common_Functions::ReplaceUserSpecifiedDate(when, title, QStringLiteral("<<S3("), QStringLiteral(")>>"));
    title = Common_Functions::ReplaceUserSpecifiedDate(when, title, QStringLiteral("<<S4("), QStringLiteral(")>>"));
    title = replaceAnyCase(title, QStringLiteral("<<CONTAINER>>"), containerNumber);
    title = replaceAnyCase(title, QStringLiteral("<<RECORD_TYPE>>"), recordTypeName);
    return title;
}

QDate Format_TRIM_Date(const QString& text, const QString& mask)
{
    return Common_Functions::ReadDateByMask(text, mask);
}

QStringList GetTRIMFieldTypes()
{
    return ConnectorFieldLists::FieldTypes(kTrimDestination);
}

QStringList GetTRIMFieldNames()
{
    return ConnectorFieldLists::FieldNames(kTrimDestination);
}

// The suffix is added before the extension is changed: "scan.pdf" leads to "scan_OCR.TXT".
QString OcrTextFileOf(const QString& documentPath)
{
    return Common_Functions::ChangeFileExtension(Common_Functions::AddFileNameSuffix(documentPath,
                                                                                     QStringLiteral("_OCR")),
                                                 QStringLiteral("TXT"));
}

// An empty result can mean no OCR file or one without text; callers cannot tell the two apart
// here.
QString ReadOcrText(const QString& documentPath, bool removeCrLf)
{
    // Most documents have no OCR text: no file is no text, without a logged failure.
    const QString file = OcrTextFileOf(documentPath);
    if (!QFileInfo(file).isFile()) return QString();
    const QStringList lines = Common_Functions::ReadFileToArray(file, QStringLiteral("\r\n"));
    // Joining with a space keeps the last word of a line apart from the first word of the next.
    QString text = lines.join(removeCrLf ? QStringLiteral(" ") : QStringLiteral("\r\n"));
    // Double quotes become single ones, so the returned text never holds a double quote.
    return text.replace(u'"', u'\'');
}

} // namespace TRIM_Code
