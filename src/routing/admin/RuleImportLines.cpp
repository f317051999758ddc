/*
 * Splits the text of a rule list into lines, parses each line into fields and checks the mapped
 * ones before a rule is made from them. The functions work on one shared RuleImportState: its
 * columns say which file column feeds each rule field, and its fields hold the line parsed last.
 * ParseRuleImportLine therefore has to run before RuleImportLineProblem for the same line, as the
 * check reads the shared fields and uses its argument only for the message.
 */
#include "routing/admin/RuleImportLines.h"

#include "platform/ini/ProfileFile.h"
#include "platform/system/FileSystem.h"
#include "settings/ItemNameRules.h"

namespace Routing_Code {

// Gives 0 for anything that is not a positive whole number: "3" and " 3 " give 3, while "0", "-2",
// "x" and a field number past the list give 0.
int32_t RuleImportState::column(int32_t k) const
{
    bool whole = false;
    const int32_t n = columns.value(k).trimmed().toInt(&whole);
    return whole && n > 0 ? n : 0;
}

// Column 0 reads the empty element at the front of fields, and a column past the end gives an
// empty string, so an unmapped field and a missing one both come back empty.
QString RuleImportState::value(int32_t k) const
{
    return fields.value(column(k));
}

// Created on the first call and kept until the program ends, so what one import leaves in it is
// still there for the next.
RuleImportState& RuleImport()
{
    static RuleImportState state;
    return state;
}

QStringList RuleImportFileLines(const QString& text)
{
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = unified.split(u'\n');
    // A line break at the end of the text yields one empty last element, which is not a line:
    // "a\r\nb\r\n" gives "a" and "b". Blank lines further up stay, and ParseRuleImportLine refuses
    // them for having no comma.
    if (lines.constLast().isEmpty()) lines.removeLast();
    return lines;
}

bool ParseRuleImportLine(const QString& line, QString* reason)
{
    RuleImportState& state = RuleImport();
    // Clears the previous line's values first, so a line refused for its format does not leave
    // them behind.
    state.fields = QStringList{QString(), QString()};
    QString rest = line;
    rest.remove(u'\'');
    rest.remove(u'"');
    if (!rest.contains(u',')) {
        if (reason) *reason = QStringLiteral("Skipping line, invalid format: ") + rest;
        return false;
    }
    // The empty element in front makes column n index n: "A,B,C" gives four elements and a count
    // of 3.
    state.fields = QStringList{QString()} + rest.split(u',');
    const int32_t count = static_cast<int32_t>(state.fields.size() - 1);
    // The first line with a comma sets the field count that later lines must match. The count must
    // be 0 when a new file begins, or its lines are measured against the previous file.
    if (state.fieldCount == 0) {
        state.fieldCount = count;
        return true;
    }
    // The fields already hold this line's values when it is refused, so callers have to go by the
    // return value.
    if (state.fieldCount != count) {
        if (reason)
            *reason = QStringLiteral("Skipping line, different number of fields per line found: ") + line;
        return false;
    }
    return true;
}

// An empty result means the keyword is acceptable.
QString RuleKeywordProblem(const QString& keyword)
{
    if (!keyword.contains(u';')) return QString();
    return QStringLiteral("The keyword ") + keyword +
           QStringLiteral(" contains \";\", which separates the keywords of a rule: enter each word as a "
                          "keyword of its own");
}

bool IsRuleImportFaxNumber(const QString& value)
{
    if (value.isEmpty()) return false;
    // Testing each character first rules out the signs and surrounding spaces that toInt would
    // accept.
    for (const QChar c : value)
        if (c < u'0' || c > u'9') return false;
    bool fits = false;
    const int32_t number = value.toInt(&fits);
    // The number must fit 32 bits and not be zero: "2147483647" passes, while "2147483648" and
    // "000" do not.
    return fits && number != 0;
}

// Returns the first problem found, or an empty string when the line can be imported. Fields that
// are not mapped are skipped, so a missing mapping is not reported here.
QString RuleImportLineProblem(const QString& line)
{
    const RuleImportState& s = RuleImport();
    const auto refused = [&](const char* text) { return QLatin1String(text) + line; };
    if (s.mapped(RuleNameField) && s.value(RuleNameField).isEmpty())
        return refused("Skipping Line, Missing Rule Name: ");
    // A name the settings file cannot hold would break the route's rule list.
    if (s.mapped(RuleNameField) && !ItemNameRules::UnstorableNameReason(s.value(RuleNameField)).isEmpty())
        return refused("Skipping Line, Invalid Rule Name: ");
    if (s.mapped(MatchKeywordField) && s.value(MatchKeywordField).isEmpty())
        return refused("Skipping Line, Missing Matching Keyword: ");
    // The values the settings file stores as they stand, each as one line "key=value".
    const struct
    {
        RuleImportField field;
        const char* caption;
        // The settings key is handed to SettingProblem with the value, while the caption is the
        // name the operator reads in the message.
        const char* key;
    } stored[] = {
        {MatchKeywordField, "Matching Keywords", "IncludeKeyWords"},
        {ExcludeKeywordField, "Exclusion Keywords", "ExcludeKeyWords"},
        {OutputDirectoryField, "Output Directory Path", "TargetPath"},
        {EmailAddressField, "Email Address", "TargetEmail"},
        {EmailMessageField, "Email Message", "TargetEmailMessage"},
        {FtpServerField, "FTP Server", "TargetFTPServer"},
        {FtpLoginField, "FTP Login", "TargetFTPUsername"},
        {FtpPasswordField, "FTP Password", "TargetFTPPassword"},
    };
    for (const auto& v : stored) {
        if (!s.mapped(v.field)) continue;
        const QString problem = ProfileFile::SettingProblem(QLatin1String(v.key), s.value(v.field));
        if (!problem.isEmpty())
            return QStringLiteral("Skipping Line, Invalid ") + QLatin1String(v.caption) +
                   QStringLiteral(" (") + problem + QStringLiteral("): ") + line;
    }
    for (const RuleImportField keyword : {MatchKeywordField, ExcludeKeywordField})
        if (s.mapped(keyword) && !RuleKeywordProblem(s.value(keyword)).isEmpty())
            return keyword == MatchKeywordField
                       ? refused("Skipping Line, Invalid Matching Keyword (\";\"): ")
                       : refused("Skipping Line, Invalid Exclusion Keyword (\";\"): ");
    if (s.mapped(OutputDirectoryField)) {
        const QString folder = s.value(OutputDirectoryField);
        // The folder must already exist when the line is checked.
        if (folder.isEmpty() || !FileSystem::FolderExists(folder))
            return refused("Skipping Line, Invalid Output Directory: ");
    }
    if (s.mapped(EmailAddressField) && !s.value(EmailAddressField).contains(u'@'))
        return refused("Skipping Line, Invalid email address format: ");
    if (s.mapped(FaxNumberField) && !IsRuleImportFaxNumber(s.value(FaxNumberField)))
        return refused("Skipping Line, Invalid fax number format: ");
    return QString();
}

// Case does not matter, so "pdf" and "TSPDF" both give 2. Spaces are not trimmed, and an empty or
// unknown type gives -1, which the caller has to handle.
int32_t RuleImportOutputFormat(const QString& fileType)
{
    const QString type = fileType.toUpper();
    if (type == QStringLiteral("TIF")) return 0;
    if (type == QStringLiteral("IOPDF")) return 1;
    if (type == QStringLiteral("TSPDF") || type == QStringLiteral("PDF")) return 2;
    return -1;
}

} // namespace Routing_Code
