#pragma once
// The lines of a rule list file for rule import: one rule a line, fields separated by
// commas (quotes removed first, so a quoted comma still separates), every line of one
// import with the field count of its first line that could be split. The import's state
// (the file, the column of each rule field, the fields of the line in hand and the field
// count of the import) is one struct shared by the mapping dialog and the import run.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace Routing_Code {

// The thirteen rule fields of the mapping, numbered as its rows.
enum RuleImportField : int32_t {
    RuleNameField = 1,
    MatchKeywordField,
    MinMatchCountField,
    ExcludeKeywordField,
    MinExcludeCountField,
    OutputDirectoryField,
    EmailAddressField,
    EmailMessageField,
    FtpServerField,
    FtpLoginField,
    FtpPasswordField,
    FaxNumberField,
    FileTypeField,
};
inline constexpr int32_t kRuleImportFieldCount = 13;

// A rule list comes from outside; a larger file is refused rather than read (a list of
// thousands of rules stays well below this).
inline constexpr qint64 kMaxRuleImportFileBytes = 1024 * 1024;

struct RuleImportState
{
    QString file;           // the file to import; empty: nothing is imported
    QStringList columns;    // element k (1 to 13): the column number text of rule field k
    QStringList fields;     // the line in hand: element 0 empty, element n field n
    int32_t fieldCount = 0; // every line's field count (0 until the first line was split)
    QString refusal;        // why the last line was not imported

    // The column of rule field k (0 when not imported or not a number).
    int32_t column(int32_t k) const;
    [[nodiscard]] bool mapped(int32_t k) const { return column(k) != 0; }
    // The value of rule field k in the line in hand (empty beyond the line's fields).
    QString value(int32_t k) const;
};

// The import of this run of the program.
RuleImportState& RuleImport();

// The lines of a rule list file's text: cut at CR LF or LF; the empty piece after a final
// line break is no line (an empty line before it is one).
QStringList RuleImportFileLines(const QString& text);

// Splits the line into RuleImport().fields (quotes removed first); the first line split
// sets the import's field count. False, with the reason (its text and the line) in
// reason, for a line without a comma or with another field count.
[[nodiscard]] bool ParseRuleImportLine(const QString& line, QString* reason);

// The checks of a split line against the mapping, in order: the reason the line is
// refused ("Skipping Line, ..." followed by the line), or empty when it may be imported.
// A rule name the settings file cannot hold (ItemNameRules), a keyword holding ";", and a
// value the settings file cannot hold as a setting line (ProfileFile::SettingProblem:
// control characters, too long) are refused too.
QString RuleImportLineProblem(const QString& line);

// Why a keyword cannot be one keyword of a rule's list, as the message the operator gets
// (empty when it can): the list is stored as one text with ";" between the keywords, so a
// keyword holding ";" would come back as two.
QString RuleKeywordProblem(const QString& keyword);

// A fax number of the rule list: digits only, fitting a 32-bit integer, not 0.
[[nodiscard]] bool IsRuleImportFaxNumber(const QString& value);

// The output format option of a file type ("TIF" 0, "IOPDF" 1, "TSPDF" or "PDF" 2, in
// any case); -1 for any other value.
int32_t RuleImportOutputFormat(const QString& fileType);

} // namespace Routing_Code
