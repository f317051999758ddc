/*
 * Turns the rows of the two audit report statements into the texts the reports show, and supplies
 * the action names, captions and criteria texts around them. Result columns are read by position,
 * so AuditLines and FoldStatistics depend on the select order in BatchReportSql. AuditLines maps
 * row to line, while FoldStatistics gathers many rows into one line per name and sums each action
 * on the way. Action codes tie the parts together: they index the text table and are looked up in
 * kStatisticsActions to find a column.
 */
#include "audit/library/BatchReports.h"

#include "audit/library/Docs_Code.h"

#include <QHash>

#include <algorithm>

namespace BatchReports {

QString ActionText(int code)
{
    // The position in the table is the action code, so 3 gives "QA'D BATCH"; reordering would
    // rename the actions of rows already stored.
    static const char* const texts[] = {"CREATED BATCH",   "MODIFIED BATCH", "DELETED BATCH",
                                        "QA'D BATCH",      "PROFILED BATCH", "CHANGED BATCH NAME",
                                        "EDITED DOCUMENT", "UNLOCKED BATCH", "RELEASED BATCH"};
    if (code < 0 || code >= int(std::size(texts))) return QString();
    return QLatin1String(texts[code]);
}

// Blanks around the number are ignored, so " 4 " gives "PROFILED BATCH"; an empty or non-numeric
// text gives an empty result.
QString ActionText(const QString& code)
{
    bool ok = false;
    const int n = code.trimmed().toInt(&ok);
    return ok ? ActionText(n) : QString();
}

QList<ActionEntry> AuditActionEntries()
{
    QList<ActionEntry> entries{{QString(), -1}};
    // This order sorts the entries by their text, from "CHANGED BATCH NAME" to "UNLOCKED BATCH".
    // Codes 6 and 8 have texts but are not offered.
    for (int code : {5, 0, 2, 1, 4, 3, 7})
        entries.append({ActionText(code), code});
    return entries;
}

QStringList StatisticsActionCaptions()
{
    // Each caption stands at the index of its code in kStatisticsActions, so the two must change
    // together; the last one, index 6, belongs to code 7.
    return {QStringLiteral("Created Batch"),  QStringLiteral("Modified Batch"),
            QStringLiteral("Deleted Batch"),  QStringLiteral("QA'D Batch"),
            QStringLiteral("Profiled Batch"), QStringLiteral("Changed Name"),
            QStringLiteral("Unlocked Batch")};
}

QString ReportDay(const QDate& day)
{
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

// Only the test trims; a value that is not blank is returned with its blanks.
QString CriterionText(const QString& value)
{
    return value.trimmed().isEmpty() ? QStringLiteral("ALL") : value;
}

QList<AuditLine> AuditLines(const TarvixResult& result)
{
    QList<AuditLine> lines;
    for (int32_t row = 0; row < result.rowCount; ++row)
        lines.append({result.value(row, 0), result.value(row, 1), result.value(row, 2), result.value(row, 5),
                      ActionText(result.value(row, 3)), result.value(row, 4)});
    if (lines.isEmpty()) lines.append(AuditLine{});
    return lines;
}

StatisticsFold FoldStatistics(const TarvixResult& result)
{
    StatisticsFold fold;
    // The server hands the grouped rows back in an order of its own: a user's rows need not
    // follow each other.
    QHash<QString, qsizetype> lineOf;
    using Filled = std::array<bool, kStatisticsActions.size()>;
    // Runs parallel to fold.lines, index for index, so the lines may be sorted only after the last
    // row is folded.
    QList<Filled> filled; // per line: the cells a row gave
    for (int32_t row = 0; row < result.rowCount; ++row) {
        const QString name = result.value(row, 0);
        auto at = lineOf.constFind(name);
        if (at == lineOf.constEnd()) {
            StatisticsLine line;
            line.name = name;
            line.counts.fill(QStringLiteral("0"));
            fold.lines.append(line);
            filled.append(Filled{});
            // The map keeps an index, not a pointer, because appending can move the lines in
            // memory.
            at = lineOf.insert(name, fold.lines.size() - 1);
        }
        bool ok = false;
        const int code = result.value(row, 2).trimmed().toInt(&ok);
        const auto column = std::find(kStatisticsActions.begin(), kStatisticsActions.end(), code);
        // The user's line exists by now, so a row skipped here still leaves that user shown with
        // zeros.
        if (!ok || column == kStatisticsActions.end()) continue;
        const auto index = std::distance(kStatisticsActions.begin(), column);
        const QString count = result.value(row, 1);
        QString& cell = fold.lines[at.value()].counts[index];
        // One row per user and action; a second one adds to the first.
        bool& given = filled[at.value()][index];
        // The first count replaces the "0" with the server's own text; a later one is added as a
        // number, so "3" and then "4" give "7".
        cell = given ? QString::number(cell.trimmed().toLongLong() + count.trimmed().toLongLong()) : count;
        given = true;
        fold.totals[index] += count.trimmed().toLongLong();
    }
    // The users in name order, as a sorted grouping gives them.
    std::stable_sort(fold.lines.begin(), fold.lines.end(),
                     [](const StatisticsLine& a, const StatisticsLine& b) {
                         // Names differing only in letter case have separate lines, and the exact
                         // comparison gives these a fixed order.
                         const int c = a.name.compare(b.name, Qt::CaseInsensitive);
                         return c != 0 ? c < 0 : a.name < b.name;
                     });
    return fold;
}

} // namespace BatchReports
