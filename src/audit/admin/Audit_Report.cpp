/*
 * Turns a prepared audit statement and its criteria into a finished column report and puts it on
 * screen. Show drives the work: it lets Start run the statement and fill a local ColumnReport,
 * then hands that report to the shared preview. A failed query ends in a message instead of a
 * preview.
 */
#include "audit/admin/Audit_Report.h"

#include "audit/admin/BatchReportPreview.h"
#include "audit/library/BatchReports.h"

namespace {
const QString kAuditReportModule = QStringLiteral("Audit_Report");
}

bool Audit_Report::Start(ColumnReport* started, QString* why)
{
    TarvixResult rows;
    // Returning here leaves both the caller's report and the criteria untouched, so the same
    // criteria can be tried again.
    if (!BatchReportPreview::RunQuery(mcQuery, kAuditReportModule, &rows, why)) return false;

    ColumnReport& report = *started;
    report = ColumnReport();
    report.heading = BatchReportPreview::kProductHeading;
    report.title = QStringLiteral("Audit Report");
    report.headerLines.append(BatchReportPreview::DateGeneratedLine());
    report.headerLines.append({{QStringLiteral("Start Date:"), true},
                               {mcStartDate, false},
                               {QStringLiteral("End Date:"), true},
                               {mcEndDate, false},
                               {QStringLiteral("Batch Name:"), true},
                               {BatchReports::CriterionText(mcBatchName), false},
                               {QStringLiteral("User ID:"), true},
                               {BatchReports::CriterionText(mcUserID), false},
                               {QStringLiteral("Action:"), true},
                               {ActionName, false}});
    // Cleared only now, because the header lines above have taken their text.
    mcStartDate.clear();
    mcEndDate.clear();
    mcUserID.clear();
    mcBatchName.clear();
    ActionName.clear();

    // The cells of each detail row below must keep this column order.
    report.columns = {{QStringLiteral("Date"), 8},        {QStringLiteral("Time"), 7},
                      {QStringLiteral("Batch Name"), 10}, {QStringLiteral("UserID"), 9},
                      {QStringLiteral("Action"), 14},     {QStringLiteral("Message:"), 40}};
    for (const BatchReports::AuditLine& line : BatchReports::AuditLines(rows))
        report.details.append({line.date, line.time, line.batchName, line.userId, line.action, line.message});
    report.endText = QStringLiteral("*** END OF REPORT ***");
    return true;
}

int Audit_Report::Show(QWidget* owner)
{
    ColumnReport report;
    QString why;
    if (!Start(&report, &why)) {
        BatchReportPreview::SayNotMade(why);
        // -1 stands for a report that was not made; otherwise the preview's own result is
        // returned.
        return -1;
    }
    return BatchReportPreview::Show(report, kTag, owner);
}
