#pragma once
// The work reports a supervisor runs over the work-audit database: the statements of the
// Completed, In Progress, Deleted and Routed reports (every value a bound parameter, in the
// SQL of the server the audit tables live on), their result tables, the output file's
// name, and the HTML and CSV writers. The Outstanding report lists the files waiting in the
// jobs' input folders instead (Audit_Code::ProduceOutstandingWorkReport).
//
// Values of the result tables are written as text; dates and times as "dd/MM/yyyy
// hh:mm:ss" (SQLite keeps them as text, the ODBC servers as times: both read the same).

#include "platform/db/DbConnection.h"
#include "platform/db/DbRecordset.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cstdint>

namespace WorkReports {

// The work type option of the criteria window, by its index.
enum WorkType : int32_t { Outstanding = 0, InProgress = 1, Completed = 2, Deleted = 3, Routed = 4 };
// The report format option, by its index: "HTML", "CSV (with titles)", "CSV (without
// titles, summary)".
enum Format : int32_t { Html = 0, CsvWithTitles = 1, CsvWithoutTitles = 2 };
// The output option: "&Display Only", "&Save To Folder", "&Email".
enum OutputType : int32_t { DisplayOnly = 0, SaveToFolder = 1, Email = 2 };

// The 26 entries of the detail column list, by index ("Date Processed" .. "Date Created").
const QStringList& DetailColumnCaptions();
// The report's title: "Velmora - Work Completed Report", ... "Velmora - Work Outstanding
// Report".
QString Title(WorkType type);

// What the criteria window asks for, as the run takes it from the window's controls.
struct Criteria
{
    WorkType type = Completed;
    // "Scanning/Import" chosen: rows of every module but routing; otherwise (Routing, or
    // neither option chosen) only routing's rows.
    bool scanningImport = true;
    QString jobName;              // empty: every job ("(All)")
    QDate from;                   // from midnight of this day
    QDate to;                     // to midnight after this day, both ends included
    QString workstation;          // as typed (FilterText); empty or blanks: every workstation
    QString operatorName;         // as typed (FilterText); empty or blanks: every operator
    QList<int32_t> detailColumns; // Completed only: indexes into DetailColumnCaptions()
};

// A statement with the values bound to its "?" markers, in order.
struct Statement
{
    QString sql;
    QVariantList values;
};

// A workstation or operator filter as the report takes it, both in its statement and in
// its heading: the text typed without the blanks at either end; empty means every one.
QString FilterText(const QString& typed);

// The select list of the completed-work detail statement: the entries of the columns in
// index order (indexes outside 0..25 and repeats left out), joined by ", ", each column
// named by its caption in the quoting of the dialect (Db::quotedIdentifier, so every
// server keeps the caption's letters); the creation date is named "File Date Created" as
// in the list reports.
QString BuildDetailColumnList(const QList<int32_t>& columns, Db::Dialect dialect);

// The statement of a database report's summary table (the Completed report's per-job
// summary, or the list of the other three); empty sql for Outstanding.
Statement SummaryStatement(const Criteria& criteria, Db::Dialect dialect);
// The Completed report's detail statement; empty sql for the other reports and when no
// detail column is chosen.
Statement DetailStatement(const Criteria& criteria, Db::Dialect dialect);

// A report's data: the summary, and the detail table when the report has one (null
// otherwise).
struct Tables
{
    Db::Recordset summary;
    Db::Recordset detail;
};

// A result table as the reports show it: dates and times (a date value, or a date column's
// text as SQLite keeps it) as "dd/MM/yyyy hh:mm:ss", every other value as it is. A null
// table stays null.
Db::Recordset AsReportTable(const Db::Recordset& table);

// Why a database report could not be run.
enum class RunFailure { None, Open, Query };

// Opens the work-audit database the user settings name (SQLite file or ODBC source) and
// runs the report's statements; the tables come back as AsReportTable gives them. False
// with *error (the connection's or the statement's error) and *failure telling which step
// failed (a SQLite file that is not there fails to open: it is not made); nothing is
// logged or shown here, that is the caller's part.
[[nodiscard]] bool RunDatabaseReport(const Criteria& criteria, Tables* tables, QString* error,
                                     RunFailure* failure);

// The file a run writes: ".html" for Html, ".csv" for both CSV formats, after
//   DisplayOnly:  tempFolder / "report" (the same file every time);
//   SaveToFolder: reportFolder / "report_" + computerName + now as "_yyyyMMdd_hhmmss";
//   Email:        tempFolder / "report_" + now as "yyyyMMdd_hhmmss".
QString OutputPath(OutputType output, Format format, const QString& reportFolder, const QString& computerName,
                   const QDateTime& now, const QString& tempFolder);

// The headings written above a report's tables.
struct Headings
{
    QString title;
    QString computerName;
    QString jobText;         // "All Jobs" or the job's name
    QString workstationText; // "All Workstations" or the workstation filter, trimmed
    QString operatorText;    // "All Operators" or the operator filter, trimmed
    QDate from;
    QDate to;
};
Headings HeadingsFor(const Criteria& criteria, const QString& computerName);

// The report template beside the program: "Velmora_Report_Template.html" in the program's
// folder.
QString TemplatePath();

// Writes the HTML report: the template as it is, with the headings, "Summary" and the
// summary table (with "No activity for this period" when it has no rows), and "Detail" and
// the detail table when there is one, appended to its body. Every value is escaped. A
// missing template shows "Missing Report Template file, make sure you have completely
// installed the latest version of Velmora" (error) and writes nothing. The template is
// kept byte for byte: the report goes before its last "</body>" (at the end when it has
// none). Written beside its place and renamed into it. False with *error (also logged).
[[nodiscard]] bool ProduceHTMLReport(const QString& path, const QString& templatePath,
                                     const Db::Recordset& summary, const Db::Recordset& detail,
                                     const Headings& headings, QString* error);
// Writes the CSV report (CR LF lines, a final line break): with titles the headings, the
// summary and the detail table each with a line of column names (or, when it has no rows,
// the empty-result text alone); without titles the rows alone: the detail's when there is
// a detail table, else the summary's (an empty file when there are none). A value holding
// a comma, a quote or a line break is quoted. The file is written beside its place and
// renamed into it, so a failure leaves no half file. False with *error (also logged).
[[nodiscard]] bool ProduceCSVReport(const QString& path, const Db::Recordset& summary,
                                    const Db::Recordset& detail, bool withTitles, const Headings& headings,
                                    QString* error);

} // namespace WorkReports

namespace Audit_Code {
// The outstanding-work report of one job (its waiting files as the detail table) or of
// every job of the user settings (jobName empty, or no job of that name: summary only),
// written to path (its folder made when missing) in the format (0 HTML, 1 CSV with titles,
// 2 CSV without). A job whose input folder could not be read has a summary row without
// counts, and the report says "The input folder F of job J could not be read: " and why
// (below the summary, and in place of "No outstanding work found"; each also logged).
// False with *error when it could not be written.
[[nodiscard]] bool ProduceOutstandingWorkReport(const QString& jobName, const QString& path, int32_t format,
                                                QString* error = nullptr);
// The writers; unreadFolders are the texts said of the input folders that could not be
// read (none: every folder was read).
[[nodiscard]] bool ProduceOutstandingWorkHTML(const QString& path, const QString& templatePath,
                                              const Db::Recordset& summary, const Db::Recordset& detail,
                                              const QString& title, const QStringList& unreadFolders,
                                              QString* error);
[[nodiscard]] bool ProduceOutstandingWorkCSV(const QString& path, const Db::Recordset& summary,
                                             const Db::Recordset& detail, bool withTitles,
                                             const QString& title, const QStringList& unreadFolders,
                                             QString* error);
} // namespace Audit_Code
