/*
 * Runs a prepared statistics statement and lays its rows out as a column report with a heading,
 * one line per folded entry and a totals row. Start does the work without showing anything, so a
 * caller can limit its wait pointer to that step; Show adds the preview or the failure message.
 */
#include "audit/admin/Statistics_Report.h"

#include "audit/admin/BatchReportPreview.h"
#include "audit/library/BatchReports.h"

namespace {
const QString kStatisticsReportModule = QStringLiteral("Statistics_Report");
}

// On failure it returns false with the caller's report and the criteria untouched. On success the
// dates and user are cleared but the query is kept, so they must be set again before another
// Start.
bool Statistics_Report::Start(ColumnReport* started, QString* why)
{
    TarvixResult rows;
    if (!BatchReportPreview::RunQuery(mcQuery, kStatisticsReportModule, &rows, why)) return false;

    ColumnReport& report = *started;
    // Everything below appends, so earlier content has to be dropped first.
    report = ColumnReport();
    report.heading = BatchReportPreview::kProductHeading;
    report.title = QStringLiteral("Statistics Report");
    report.headerLines.append(BatchReportPreview::DateGeneratedLine());
    report.headerLines.append({{QStringLiteral("Start Date:"), true},
                               {mcStartDate, false},
                               {QStringLiteral("End Date:"), true},
                               {mcEndDate, false},
                               {QStringLiteral("User ID:"), true},
                               {BatchReports::CriterionText(mcUserID), false}});
    mcStartDate.clear();
    mcEndDate.clear();
    mcUserID.clear();

    // Cells are matched to columns by position: the name, then the counts in caption order. Three
    // captions, for example, would need four cells in each row, totals included.
    report.columns.append({QStringLiteral("User Name"), 24});
    for (const QString& caption : BatchReports::StatisticsActionCaptions())
        report.columns.append({caption, 10, true});
    const BatchReports::StatisticsFold fold = BatchReports::FoldStatistics(rows);
    for (const BatchReports::StatisticsLine& line : fold.lines) {
        QStringList cells{line.name};
        for (const QString& count : line.counts)
            cells.append(count);
        report.details.append(cells);
    }
    QStringList totals{QStringLiteral("TOTAL")};
    for (const int64_t total : fold.totals)
        totals.append(QString::number(total));
    report.footerRows.append(totals);
    report.ruleAfterFooterRows = true;
    report.endText = QStringLiteral("*** END OF REPORT ***");
    return true;
}

// Returns -1 when the report could not be started, otherwise the preview's own result.
int Statistics_Report::Show(QWidget* owner)
{
    ColumnReport report;
    QString why;
    if (!Start(&report, &why)) {
        BatchReportPreview::SayNotMade(why);
        return -1;
    }
    return BatchReportPreview::Show(report, kTag, owner);
}
