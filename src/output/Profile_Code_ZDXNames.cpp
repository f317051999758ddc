#include "output/Profile_Code_ZDXNames.h"

#include "foundation/Common_Functions_Dates.h"
#include "foundation/Debug_Code.h"
#include "output/OutputPaths.h"
#include "output/Profile_Code_Naming.h"
#include "platform/text/FormatText.h"
#include "settings/JobSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "zdx/model/ZDX_Code_Tokens.h"
#include "zdx/model/ZDX_ZdxFields.h"

#include <QDateTime>

namespace Profile_Code {

namespace {
const QString kProfileCodeZDXNamesModule = QStringLiteral("Profile_Code");

// A value read as a date by the field's Format (in its order of day, month and year, a day or
// month without its leading zero too) and written with mask; an empty result with ok false
// when it does not read as a date.
QString formatFieldDate(ZDX_Field_Class& field, const QString& raw, const QString& mask, bool* ok)
{
    const QDate date = field.Format().isEmpty() ? QDate() : Common_Functions::ReadDateByMask(raw, field.Format());
    *ok = date.isValid();
    return *ok ? FormatText::formatDate(QDateTime(date, QTime(0, 0)), mask) : QString();
}

// One part made from a field's value, cleaned to a single name; what cleaning refused
// is logged.
QString cleanPart(const QString& procedure, ZDX_Field_Class& field, const QString& part)
{
    const QString clean = OutputPaths::CleanComponent(part);
    if (clean != part.trimmed())
        Debug_Code::LogMessage(QStringLiteral("Profile_Code.") + procedure +
                                   QStringLiteral(": the value of field ") + QString::number(field.Number()) +
                                   QStringLiteral(" (\"") + part + QStringLiteral("\") was made safe as \"") +
                                   clean + QStringLiteral("\""),
                               Debug_Code::Warning);
    return clean;
}
} // namespace

QString BuildAdditionalFileName(ZDX_Class& zdx, JobSettings_Class& job, const QString& baseName)
{
    const QString proc = QStringLiteral("BuildAdditionalFileName");
    const QString delimiter = zdx.OutputFileNameFieldDelimiter();
    const bool skipEmpty = zdx.OutputFileNameRemoveConsecutiveDelimiters();
    QString name;
    ZDX_Fields_Collection& fields = zdx.Fields();
    for (int32_t i = 0; i < fields.Count(); ++i) {
        ZDX_Field_Class& field = *fields.item_index(i);
        if (!field.UseFieldAsFilename()) continue;
        const QString raw = field.FieldValue();
        const QString prefix = ExpandFieldAffix(zdx, field.PrefixCharacters());
        const QString suffix = ExpandFieldAffix(zdx, field.SuffixCharacters());
        if (field.IsDate() && !field.DateMask().isEmpty()) {
            bool dated = false;
            QString value = formatFieldDate(field, raw, field.DateMask(), &dated);
            // A value that does not read as a date goes in as it was typed.
            if (!dated) value = raw;
            name += delimiter + cleanPart(proc, field, prefix + value + suffix);
        } else {
            const QString part = cleanPart(proc, field, prefix + raw + suffix);
            if (!(part.isEmpty() && skipEmpty)) name += delimiter + part;
        }
    }
    if (job.ImageBaseFilename().isEmpty() && job.ImageBaseNumber() == 0 && !delimiter.isEmpty() &&
        name.startsWith(delimiter, Qt::CaseInsensitive))
        name.remove(0, delimiter.size());
    if (baseName.endsWith(u'_') && job.ImageBaseNumber() == 0 && name.startsWith(u'_')) name.remove(0, 1);
    // The delimiter is a setting, but the name must stay one name whatever it holds.
    return OutputPaths::CleanComponent(name.trimmed());
}

QString BuildAdditionalFolderPath(ZDX_Class& zdx)
{
    const QString proc = QStringLiteral("BuildAdditionalFolderPath");
    QString path;
    ZDX_Fields_Collection& fields = zdx.Fields();
    for (int32_t i = 0; i < fields.Count(); ++i) {
        ZDX_Field_Class& field = *fields.item_index(i);
        if (!field.UseFieldAsSubdirectoryName()) continue;
        const QString raw = field.FieldValue();
        const QString prefix = ExpandFieldAffix(zdx, field.PrefixCharacters());
        const QString suffix = ExpandFieldAffix(zdx, field.SuffixCharacters());
        QStringList levels;
        if (field.IsDate()) {
            bool dated = false;
            QString value;
            if (!field.DateMask().isEmpty()) {
                // One folder level per date part: "YYYYMMDD" gives 2024/01/31.
                value = formatFieldDate(
                    field, raw,
                    Common_Functions::AddSeparatorsToDateMask(field.DateMask(), QStringLiteral("/")), &dated);
                if (dated && field.TruncateDirectoryNameAfter() >= 1)
                    value = value.left(field.TruncateDirectoryNameAfter());
            }
            if (dated) {
                const QStringList parts = (prefix + value + suffix).split(u'/', Qt::SkipEmptyParts);
                for (const QString& part : parts)
                    levels << cleanPart(proc, field, part);
            } else {
                levels << cleanPart(proc, field, prefix + raw + suffix);
            }
        } else {
            const QString value = prefix + raw + suffix;
            if (!field.IsNumeric() || field.SubDirectoryRange().isEmpty()) {
                levels << cleanPart(proc, field, value);
            } else {
                // Numbers are compared as numbers: 5 lies in "1-10".
                const QString range = SubDirectoryRangeFolder(value, field.SubDirectoryRange());
                if (!range.isEmpty()) levels << range;
            }
        }
        for (const QString& level : levels)
            if (!level.isEmpty()) path += level + u'/';
    }
    return path;
}

QString ExpandFieldAffix(ZDX_Class& zdx, const QString& text)
{
    if (text.isEmpty()) return text;
    const QString system = ZDX_Code::ReplaceSystemVariables(text, QDateTime::currentDateTime(), QString(), -1,
                                                            QString(), -1, QString());
    return ZDX_Code::ReplaceFieldVariables(ZDX_ZdxFields(zdx), system);
}
} // namespace Profile_Code
