#pragma once
// What the batch audit and statistics reports show, from the rows their statements bring
// back (BatchReportSql): the action texts, the audit lines, the statistics lines folded per
// user with their running totals, and the criteria texts of the report headers. Pure: no
// window, no drawing.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

struct TarvixResult;

namespace BatchReports {

// The audit report's text of an action code (0 "CREATED BATCH" .. 8 "RELEASED BATCH");
// empty for any other code.
QString ActionText(int code);
// The same for a code as the relay sends it (a text); empty when it is not a known code.
QString ActionText(const QString& code);

// The entries of the audit criteria's action list, in their order: the empty entry (-1),
// then the actions the list offers by name.
struct ActionEntry
{
    QString text;
    int code;
};
QList<ActionEntry> AuditActionEntries();

// The statistics report's counted actions in column order, and their captions.
inline constexpr std::array<int, 7> kStatisticsActions{0, 1, 2, 3, 4, 5, 7};
QStringList StatisticsActionCaptions();

// A day as the reports and their criteria show it: "dd/mm/yyyy".
QString ReportDay(const QDate& day);
// A criterion as the report header shows it: "ALL" when empty after trimming.
QString CriterionText(const QString& value);

// One detail line of the audit report.
struct AuditLine
{
    QString date, time, batchName, userId, action, message;
    bool operator==(const AuditLine&) const = default;
};
// The audit lines of the rows (columns: date, time, batch name, action code, message, user
// id), one per row; one empty line when there is no row (also after a failed request).
QList<AuditLine> AuditLines(const TarvixResult& result);

// One detail line of the statistics report: the user's full name and the count of each
// counted action ("0" where there is none).
struct StatisticsLine
{
    QString name;
    std::array<QString, 7> counts;
    bool operator==(const StatisticsLine&) const = default;
};
struct StatisticsFold
{
    QList<StatisticsLine> lines;
    std::array<int64_t, 7> totals{};
};
// The rows (columns: full name, count, action code), folded: the rows of one name make one
// line wherever they come (a server returns grouped rows in no promised order), the lines
// in name order (letter case aside); a row's count goes into the cell of its action and is
// added to that action's total; rows of actions that are not counted only keep their
// user's line.
StatisticsFold FoldStatistics(const TarvixResult& result);

} // namespace BatchReports
