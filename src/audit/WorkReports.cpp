/*
 * Turns the work-audit database, or the jobs' input folders, into report files in HTML or CSV. For
 * a database report the criteria become SQL text with its bound values in matching order, which is
 * run on a connection opened for that report and gives tables whose times are already text. The
 * writers then combine these tables with the headings, in a template page or as CSV lines. The
 * outstanding-work report reads folders instead of SQL but shares the writing helpers. Throughout,
 * a null detail table means that the report has no detail section, while a table without rows is a
 * section that came out empty.
 */
#include "audit/WorkReports.h"

#include "audit/Audit_Code_Database.h"
#include "capture/FolderToTable_Class.h"
#include "foundation/DataSourcerer_Class.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/Network_Code.h"
#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"
#include "platform/xml/XmlDocument.h"
#include "settings/JobSettings_Class.h"
#include "settings/JobsSettings_Collection.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "foundation/Trap.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTime>
#include <iterator>

namespace WorkReports {
namespace {
// The module word routing writes; the other modules write their own ("QVX").
const QString kRoutingModule = QStringLiteral("Routing");

// One entry of the detail select list: the column and the caption it is shown under.
struct DetailColumn
{
    const char* column;
    const char* caption;
};
// The position in this array is the number by which Criteria::detailColumns selects a column, so
// inserting or moving an entry changes what stored or passed numbers mean. DetailColumnCaptions
// keeps the same order and must change with it. A column that holds a time also needs its caption
// in isDateColumn, or text from SQLite is left in its raw form.
const DetailColumn kDetailColumns[] = {
    {"Date_Time", "Date Processed"},
    {"ID", "ID"},
    {"Job_Type", "Job Name"},
    {"Output_Filename", "Output Filename"},
    {"Number_Of_Pages", "Pages Processed"},
    {"Module_Type", "Module Type"},
    {"Other_Destination", "Other Destination"},
    {"Input_Filename", "Input Filename"},
    {"Input_Directory", "Input Folder"},
    {"Output_Directory", "Output Folder"},
    {"Output_Email_Address", "Output Email Address"},
    {"Output_FTPServer_Address", "Output FTP Server Address"},
    {"Output_File_Format", "Output Format"},
    {"Output_File_Size", "Output Size"},
    {"Elapsed_Time", "Elapsed Time"},
    {"Routing_Rulename", "Routing Rule Name"},
    {"Processed_By", "Processed By"},
    {"ZDX_Index_File", "ZDX Index File"},
    {"ZDX_Index_File2", "ZDX Index File 2"},
    {"Key_Strokes", "Key Strokes"},
    {"Workstation_Name", "Workstation Name"},
    {"Operator_Name", "Operator Name"},
    {"Zone_Errors", "Zone Errors"},
    {"Scanner_Settings", "Scanner Settings"},
    {"Enhancement_Settings", "Enhancement Settings"},
    {"File_Creation_Date_Time", "File Date Created"},
};
constexpr int kDetailColumnCount = int(std::size(kDetailColumns));

// A select list of (column or expression, caption) pairs in the dialect's quoting.
QString selectList(const std::initializer_list<std::pair<const char*, const char*>>& items,
                   Db::Dialect dialect)
{
    QStringList parts;
    // The column side stays bare because it may be an expression such as Sum(Number_Of_Pages);
    // quoting it would turn it into a name. The captions contain blanks and need quoting, and they
    // become the field names of the result, by which isDateColumn later finds the times.
    for (const auto& [column, caption] : items)
        parts << QString::fromLatin1(column) + QStringLiteral(" as ") +
                     Db::quotedIdentifier(QString::fromLatin1(caption), dialect);
    return parts.join(QStringLiteral(", "));
}

// The select list of a list report (In Progress, Deleted, Routed).
QString listSelect(WorkType type, Db::Dialect dialect)
{
    if (type == Routed)
        return selectList({{"Operator_Name", "Operator Name"},
                           {"Workstation_Name", "Workstation Name"},
                           {"Job_Type", "Job Type"},
                           {"File_Name", "File Name"},
                           {"File_Path", "File Path"},
                           {"File_Creation_Date_Time", "File Date Created"},
                           {"Date_Time", "Date Deleted"},
                           {"Module_Type", "Module Type"},
                           {"Routed_To_Job_Type", "Routed To Job Type"},
                           {"Routed_To_File_Path", "Routed To File Path"}},
                          dialect);
    // The same Date_Time column gets its caption from the type of report. Both captions used here
    // are in the list of isDateColumn, so a new one would have to be added there as well.
    return selectList({{"Operator_Name", "Operator Name"},
                       {"Workstation_Name", "Workstation Name"},
                       {"Job_Type", "Job Type"},
                       {"File_Name", "File Name"},
                       {"File_Path", "File Path"},
                       {"File_Creation_Date_Time", "File Date Created"},
                       {"Date_Time", type == InProgress ? "Date Imported" : "Date Deleted"},
                       {"Module_Type", "Module Type"}},
                      dialect);
}

QString tableOf(WorkType type)
{
    // Outstanding work has no table and gives an empty text. The statement builders return before
    // they reach this for such a type, as "from " with no name would not be valid SQL.
    switch (type) {
    case InProgress:
        return QStringLiteral("Current_Work");
    case Completed:
        return QStringLiteral("Completed_Work");
    case Deleted:
        return QStringLiteral("Deleted_Work");
    case Routed:
        return QStringLiteral("Routed_Work");
    case Outstanding:
        break;
    }
    return QString();
}

// The period's ends: midnight of From and midnight after To.
QDateTime periodStart(const QDate& from)
{
    return from.isValid() ? QDateTime(from, QTime(0, 0)) : QDateTime();
}
QDateTime periodEnd(const QDate& to)
{
    // The extra day makes the To date count in full. A report from 1 March to 1 March runs from 1
    // March 00:00 to 2 March 00:00; without the added day both ends would be the same midnight. An
    // invalid date gives an invalid date-time.
    return to.isValid() ? QDateTime(to.addDays(1), QTime(0, 0)) : QDateTime();
}

// The "from" and "where" clauses every database report shares, the values they bind
// appended to values. Texts are compared without regard to case on every server, as the
// writers spell the module word in capitals ("ROUTING") and operators type names as they
// please.
QString filterClauses(const Criteria& criteria, Db::Dialect dialect, QVariantList& values)
{
    // The placeholders are positional, so each clause and its value must be added in the same
    // order: module word, start, end, then job, workstation and operator where they are given.
    // Swapping two of the steps would bind a value to the wrong column without any error from the
    // compiler.
    QStringList clauses;
    clauses << QStringLiteral("from ") + tableOf(criteria.type);
    // One comparison splits the rows in two: "=" keeps those of routing, "<>" those of the other
    // modules. In SQL a comparison with null is not true, so a row whose Module_Type is null
    // appears in neither report.
    clauses << QStringLiteral("where (upper(Module_Type) %1 upper(?))")
                   .arg(criteria.scanningImport ? QStringLiteral("<>") : QStringLiteral("="));
    values << kRoutingModule;
    // SQLite keeps times as text, with a "T" (QSQLITE) or a blank (its ODBC driver) between
    // date and time: both sides are brought to one form so that they compare as times.
    if (dialect == Db::Dialect::SQLite)
        clauses << QStringLiteral("and (strftime('%Y-%m-%d %H:%M:%f', Date_Time) between "
                                  "strftime('%Y-%m-%d %H:%M:%f', ?) and strftime('%Y-%m-%d %H:%M:%f', ?))");
    else
        clauses << QStringLiteral("and (Date_Time between ? and ?)");
    values << periodStart(criteria.from) << periodEnd(criteria.to);
    // An empty job name adds no clause and no value, which makes the report cover all jobs. The
    // name is compared as given, without the trimming that the workstation and operator texts get.
    if (!criteria.jobName.isEmpty()) {
        clauses << QStringLiteral("and (upper(Job_Type) = upper(?))");
        values << criteria.jobName;
    }
    // Trimming happens before the test for empty, so a field holding nothing but blanks means no
    // filter. HeadingsFor applies the same function, which keeps the heading and the rows in
    // agreement.
    const QString workstation = FilterText(criteria.workstation);
    if (!workstation.isEmpty()) {
        clauses << QStringLiteral("and (upper(Workstation_Name) = upper(?))");
        values << workstation;
    }
    const QString operatorName = FilterText(criteria.operatorName);
    if (!operatorName.isEmpty()) {
        clauses << QStringLiteral("and (upper(Operator_Name) = upper(?))");
        values << operatorName;
    }
    return clauses.join(QLatin1Char(' '));
}

[[nodiscard]] bool isDatabaseReport(WorkType type)
{
    return type == InProgress || type == Completed || type == Deleted || type == Routed;
}
} // namespace

QString FilterText(const QString& typed)
{
    return typed.trimmed();
}

const QStringList& DetailColumnCaptions()
{
    // The list is built on the first call and shared afterwards, so the returned reference stays
    // valid until the program ends. Its entries follow the order of kDetailColumns. The last
    // caption is shorter here than the one in the report itself, so the two lists are matched by
    // position and not by text.
    static const QStringList captions{
        QStringLiteral("Date Processed"),
        QStringLiteral("ID"),
        QStringLiteral("Job Name"),
        QStringLiteral("Output Filename"),
        QStringLiteral("Pages Processed"),
        QStringLiteral("Module Type"),
        QStringLiteral("Other Destination"),
        QStringLiteral("Input Filename"),
        QStringLiteral("Input Folder"),
        QStringLiteral("Output Folder"),
        QStringLiteral("Output Email Address"),
        QStringLiteral("Output FTP Server Address"),
        QStringLiteral("Output Format"),
        QStringLiteral("Output Size"),
        QStringLiteral("Elapsed Time"),
        QStringLiteral("Routing Rule Name"),
        QStringLiteral("Processed By"),
        QStringLiteral("ZDX Index File"),
        QStringLiteral("ZDX Index File 2"),
        QStringLiteral("Key Strokes"),
        QStringLiteral("Workstation Name"),
        QStringLiteral("Operator Name"),
        QStringLiteral("Zone Errors"),
        QStringLiteral("Scanner Settings"),
        QStringLiteral("Enhancement Settings"),
        QStringLiteral("Date Created"),
    };
    return captions;
}

QString Title(WorkType type)
{
    switch (type) {
    case Outstanding:
        return QStringLiteral("Velmora - Work Outstanding Report");
    case InProgress:
        return QStringLiteral("Velmora - Work In Progress Report");
    case Completed:
        return QStringLiteral("Velmora - Work Completed Report");
    case Deleted:
        return QStringLiteral("Velmora - Work Deleted Report");
    case Routed:
        return QStringLiteral("Velmora - Work Routed Report");
    }
    return QString();
}

QString BuildDetailColumnList(const QList<int32_t>& columns, Db::Dialect dialect)
{
    QStringList parts;
    // Walking the fixed array instead of the chosen numbers gives the columns in one set order and
    // each of them once. The choice 4, 0, 0 yields Date_Time and then Number_Of_Pages, and a
    // number outside the array is passed over.
    for (int index = 0; index < kDetailColumnCount; ++index) {
        if (!columns.contains(index)) continue;
        const DetailColumn& c = kDetailColumns[index];
        parts << QString::fromLatin1(c.column) + QStringLiteral(" as ") +
                     Db::quotedIdentifier(QString::fromLatin1(c.caption), dialect);
    }
    return parts.join(QStringLiteral(", "));
}

Statement SummaryStatement(const Criteria& criteria, Db::Dialect dialect)
{
    Statement s;
    // An empty SQL text stands for "no such statement"; nothing has been bound at this point
    // either.
    if (!isDatabaseReport(criteria.type)) return s;
    QString select;
    // Apart from Job_Type these are aggregates, which is what the grouping below requires.
    // Count(Output_Filename) leaves out rows where that column is null, so the document count can
    // be lower than the number of rows.
    if (criteria.type == Completed)
        select = selectList({{"Job_Type", "Job Name"},
                             {"Count(Output_Filename)", "Documents Processed"},
                             {"Sum(Number_Of_Pages)", "Pages Processed"},
                             {"Min(Date_Time)", "First Processed"},
                             {"Max(Date_Time)", "Last Processed"},
                             {"Sum(Key_Strokes)", "Total Key Strokes"},
                             {"Sum(Elapsed_Time)", "Total Time"},
                             {"Sum(Zone_Errors)", "Total Zone Errors"}},
                            dialect);
    else
        select = listSelect(criteria.type, dialect);
    // The filter text and s.values are filled by the same call, so the number of placeholders and
    // of values cannot drift apart. The select list has no placeholders of its own; one added
    // there would have to be bound before these.
    s.sql =
        QStringLiteral("select ") + select + QLatin1Char(' ') + filterClauses(criteria, dialect, s.values);
    // The grouping gives one summary row per job. The list reports show the rows themselves and
    // must stay ungrouped.
    if (criteria.type == Completed) s.sql += QStringLiteral(" Group By Job_Type");
    return s;
}

Statement DetailStatement(const Criteria& criteria, Db::Dialect dialect)
{
    Statement s;
    if (criteria.type != Completed) return s;
    const QString columns = BuildDetailColumnList(criteria.detailColumns, dialect);
    // With no column chosen there is nothing to select, and the empty statement tells
    // RunDatabaseReport to leave the detail table null.
    if (columns.isEmpty()) return s;
    s.sql = QStringLiteral("select ") + columns + QLatin1Char(' ') +
            filterClauses(criteria, dialect, s.values) + QStringLiteral(" Order By ID");
    return s;
}

bool RunDatabaseReport(const Criteria& criteria, Tables* tables, QString* error, RunFailure* failure)
{
    // Both result pointers may be null, so they are tested here once. Returning false from the
    // lambda lets each failing step leave the function in a single expression.
    const auto fail = [&](RunFailure why, const QString& text) {
        if (failure) *failure = why;
        if (error) *error = text;
        return false;
    };
    // The reason is reset before the first check, so a caller that reuses its variable does not
    // see the failure of an earlier run. The error text, by contrast, is written only on failure.
    if (failure) *failure = RunFailure::None;
    if (!isDatabaseReport(criteria.type))
        return fail(RunFailure::Query,
                    QStringLiteral("%1 is not a database report").arg(Title(criteria.type)));
    const Audit_Code::AuditDatabase db = Audit_Code::CurrentAuditDatabase();
    // A missing SQLite file cannot be opened as the database: opening it would make an
    // empty one in its place, and the run would fail later for want of tables.
    if (!db.useOdbc && !FileSystem::FileExists(db.path))
        return fail(RunFailure::Open, QStringLiteral("The audit database %1 does not exist").arg(db.path));
    Db::Connection connection;
    // The connection is local, so each early return below also ends its life. Its last error is
    // copied into the caller's text before that happens.
    if (!Audit_Code::OpenAuditConnection(connection, db.path, db.useOdbc, db.dsn, db.user, db.password))
        return fail(RunFailure::Open, connection.lastError());
    Tables result;
    // The dialect is asked of the opened connection, since it decides both the quoting of the
    // captions and the form of the time comparison.
    const Statement summary = SummaryStatement(criteria, connection.dialect());
    result.summary = connection.query(summary.sql, summary.values);
    if (result.summary.isNull()) return fail(RunFailure::Query, connection.lastError());
    const Statement detail = DetailStatement(criteria, connection.dialect());
    // For the list reports, and for a completed-work report with no detail columns, the statement
    // is empty and result.detail keeps its null state. That null is passed on through
    // AsReportTable to the writers.
    if (!detail.sql.isEmpty()) {
        result.detail = connection.query(detail.sql, detail.values);
        if (result.detail.isNull()) return fail(RunFailure::Query, connection.lastError());
    }
    // The rows are converted after the connection is closed, so the recordsets must hold their
    // data themselves and not read it on demand.
    connection.close();
    result.summary = AsReportTable(result.summary);
    result.detail = AsReportTable(result.detail);
    // The caller's tables are assigned once both queries have succeeded, so a failed run leaves
    // them as they were.
    if (tables) *tables = result;
    return true;
}

QString OutputPath(OutputType output, Format format, const QString& reportFolder, const QString& computerName,
                   const QDateTime& now, const QString& tempFolder)
{
    // Both CSV formats, with and without titles, share one extension.
    const QString extension = format == Html ? QStringLiteral(".html") : QStringLiteral(".csv");
    switch (output) {
    case SaveToFolder:
        // A computer named PC1 at 14:25:30 on 5 March 2024 gives report_PC1_20240305_142530 plus
        // the extension. The computer's name keeps reports apart when several workstations save
        // into one folder, and the year-first date makes them sort by time.
        return FileSystem::BuildPath(reportFolder, QStringLiteral("report_") + computerName +
                                                       now.toString(QStringLiteral("_yyyyMMdd_hhmmss"))) +
               extension;
    case Email:
        return FileSystem::BuildPath(tempFolder, QStringLiteral("report_") +
                                                     now.toString(QStringLiteral("yyyyMMdd_hhmmss"))) +
               extension;
    case DisplayOnly:
        break;
    }
    // A report that is just displayed has a fixed name without a time, so each one takes the place
    // of the one before and the temporary folder does not fill up.
    return FileSystem::BuildPath(tempFolder, QStringLiteral("report")) + extension;
}

Headings HeadingsFor(const Criteria& criteria, const QString& computerName)
{
    Headings h;
    h.title = Title(criteria.type);
    h.computerName = computerName;
    // These texts mirror filterClauses: wherever a value adds no clause there, the heading says
    // "All" here. A change to how one of them treats an empty value belongs in the other too.
    h.jobText = criteria.jobName.isEmpty() ? QStringLiteral("All Jobs") : criteria.jobName;
    const QString workstation = FilterText(criteria.workstation);
    h.workstationText = workstation.isEmpty() ? QStringLiteral("All Workstations") : workstation;
    const QString operatorName = FilterText(criteria.operatorName);
    h.operatorText = operatorName.isEmpty() ? QStringLiteral("All Operators") : operatorName;
    h.from = criteria.from;
    h.to = criteria.to;
    return h;
}

QString TemplatePath()
{
    // The settings may not be loaded yet, so the folder falls back to that of the program. Qt can
    // give that folder only once an application object exists, hence the second test; without
    // either, the folder is empty and the name stands alone.
    const VelmoraSettings_Class* root = SettingsIfLoaded();
    const QString folder =
        root ? root->ApplicationPath()
             : (QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString());
    return FileSystem::BuildPath(folder, QStringLiteral("Velmora_Report_Template.html"));
}

} // namespace WorkReports

// The report files: result tables as HTML appended to the report template, or as CSV; and
// the outstanding-work report over the jobs' input folders.

namespace WorkReports {
namespace {
const QString kReportModule = QStringLiteral("ReportCriteria_Form");
const QString kAuditModule = QStringLiteral("Audit_Code");
const QString kCrLf = QStringLiteral("\r\n");
const QString kNoActivity = QStringLiteral("No activity for this period");
const QString kNoJobs = QStringLiteral("No reportable jobs defined");
const QString kNoOutstandingWork = QStringLiteral("No outstanding work found");

// The text of a detail table without files: "No outstanding work found", or, when the
// job's input folder could not be read, what was said of it.
QString noOutstandingWorkText(const QStringList& unreadFolders)
{
    return unreadFolders.isEmpty() ? kNoOutstandingWork : unreadFolders.join(u' ');
}
// A template larger than this is no template: it is refused rather than read whole.
constexpr qint64 kMaxTemplateBytes = 16 * 1024 * 1024;

// The columns the report statements fill with a date and time. SQLite gives them as its
// text, the ODBC servers as date values.
[[nodiscard]] bool isDateColumn(const QString& name)
{
    static const QStringList names{QStringLiteral("Date Processed"), QStringLiteral("First Processed"),
                                   QStringLiteral("Last Processed"), QStringLiteral("File Date Created"),
                                   QStringLiteral("Date Imported"),  QStringLiteral("Date Deleted")};
    // The match is by caption, since SQLite's times arrive as plain text and the type says nothing
    // about them. The captions must therefore agree with those in the select lists above.
    return names.contains(name, Qt::CaseInsensitive);
}

// A date and time as the reports show it, "dd/MM/yyyy hh:mm:ss", written out directly: a
// report may hold hundreds of thousands of them.
QString reportTime(int year, int month, int day, int hour, int minute, int second)
{
    QString out(19, QLatin1Char(' '));
    QChar* c = out.data();
    // Digits are written from right to left, so a short number is padded with zeros: 7 in width 2
    // puts '7' in the second place and then '0' in the first. Digits beyond the width are dropped,
    // which is why the caller checks the year.
    const auto put = [](QChar* at, int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            at[i] = QLatin1Char(char('0' + value % 10));
    };
    put(c, day, 2);
    c[2] = QLatin1Char('/');
    put(c + 3, month, 2);
    c[5] = QLatin1Char('/');
    put(c + 6, year, 4);
    // Position 10 is not written, as the blank from the initial fill already separates date and
    // time. 5 March 2024, 14:07:09 becomes "05/03/2024 14:07:09", 19 characters.
    put(c + 11, hour, 2);
    c[13] = QLatin1Char(':');
    put(c + 14, minute, 2);
    c[16] = QLatin1Char(':');
    put(c + 17, second, 2);
    return out;
}

QString reportTime(const QDateTime& t)
{
    const QDate d = t.date();
    const QTime time = t.time();
    // Four places hold the years 0 to 9999. Other years and invalid dates go to Qt's own
    // formatting, which gives an empty text for an invalid one.
    if (!d.isValid() || d.year() < 0 || d.year() > 9999)
        return t.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    return reportTime(d.year(), d.month(), d.day(), time.hour(), time.minute(), time.second());
}

// A time as SQLite keeps it ("yyyy-MM-ddThh:mm:ss.zzz" through QSQLITE, with a blank
// through its ODBC driver, with or without the fraction), as the file dates are given
// ("yyyy/MM/dd hh:mm:ss") or a date alone, in the reports' form; empty for any other text.
QString reportTimeFromText(QStringView t)
{
    const auto digits = [&](qsizetype at, int count, int* value) {
        *value = 0;
        // There is no bounds check here; the length test below must have run before the first
        // call. The value is reset first and built up digit by digit, so "03" gives 3.
        for (qsizetype i = at; i < at + count; ++i) {
            const char16_t c = t[i].unicode();
            if (c < u'0' || c > u'9') return false;
            *value = *value * 10 + (c - u'0');
        }
        return true;
    };
    // Ten characters are a date alone and 19 or more have a full time. Lengths 11 to 18 are
    // refused here, which also keeps every fixed index below within the text.
    if (t.size() != 10 && t.size() < 19) return QString();
    const QChar separator = t[4];
    // The two separators must be the same character, so "2024-03/05" is refused. A day-first text
    // such as "05/03/2024" has a digit at index 4 and is refused too.
    if ((separator != u'-' && separator != u'/') || t[7] != separator) return QString();
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!digits(0, 4, &year) || !digits(5, 2, &month) || !digits(8, 2, &day)) return QString();
    if (t.size() > 10) {
        // In "2024-03-05T14:07:09.250" index 10 holds the 'T', 13 and 16 the colons and 19 the
        // point, and the result is "05/03/2024 14:07:09". The fraction is cut off and does not
        // round the second up.
        if ((t[10] != u'T' && t[10] != u' ') || t[13] != u':' || t[16] != u':') return QString();
        if (!digits(11, 2, &hour) || !digits(14, 2, &minute) || !digits(17, 2, &second)) return QString();
        // A fraction of a second, of any length, is left out.
        if (t.size() > 19) {
            // A point with no digit after it is refused, and so is any other ending, such as a "Z"
            // or a zone offset: dropping it silently would show a time without its meaning.
            if (t[19] != u'.' || t.size() == 20) return QString();
            for (qsizetype i = 20; i < t.size(); ++i)
                if (t[i] < u'0' || t[i] > u'9') return QString();
        }
    }
    // The digits can still form an impossible date such as 30 February, so the calendar check
    // comes last. A date alone passes with its time at 00:00:00.
    if (!QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second)) return QString();
    return reportTime(year, month, day, hour, minute, second);
}

QVariant reportValue(const QVariant& value, bool dateColumn)
{
    // Null is kept as null here; sourcererOf turns it into an empty cell later.
    if (value.isNull()) return value;
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return reportTime(value.toDateTime());
    case QMetaType::QDate:
        return reportTime(QDateTime(value.toDate(), QTime(0, 0)));
    case QMetaType::QString:
        // Text is converted in date columns alone, so a file name that happens to look like a date
        // is left as it is. When a date column holds text that cannot be read as a time, the
        // original is shown instead of an empty cell.
        if (dateColumn) {
            const QString text = reportTimeFromText(value.toString());
            if (!text.isEmpty()) return text;
        }
        return value;
    default:
        return value;
    }
}

// The table in the record-set class that writes HTML and CSV; every value as its text.
DataSourcerer_Class sourcererOf(const Db::Recordset& table)
{
    DataSourcerer_Class out;
    for (const QString& name : table.fieldNames())
        out.AddField(name, DataSourcerer_Class::adVarWChar, 0);
    // The fields are declared before the data set is opened and the rows are added after it, with
    // the values in the order of the fields.
    out.OpenDataSet();
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList values;
        for (const QVariant& v : table.row(r))
            values << (v.isNull() ? QString() : v.toString());
        out.AddRow(values);
    }
    return out;
}

// The lines of a table in a CSV report, as one text of lines joined by CR LF: with titles
// a line of column names and the rows, or the empty-result text alone when there are no
// rows; without titles the rows alone (no text at all when there are none).
QStringList csvTableLines(const Db::Recordset& table, bool withTitles, const QString& emptyText)
{
    if (withTitles && table.rowCount() == 0) return {emptyText};
    DataSourcerer_Class source = sourcererOf(table);
    const QString text =
        source.toCSV_Table(QStringLiteral(","), withTitles, QString(), QString(), false, QString());
    // An empty text can also come from a table that has rows, for example one row with one empty
    // cell. That is still a line of the file, so nothing is returned only when the row count is
    // zero as well.
    if (text.isEmpty() && table.rowCount() == 0) return {};
    return {text};
}

// Writes bytes to path through a file beside it that replaces path only when all was
// written, so a failure leaves no half file.
[[nodiscard]] bool writeReplacing(const QString& path, const QByteArray& bytes, QString* error)
{
    QString why;
    if (FileOps::writeWhole(path, bytes, &why)) return true;
    if (error) *error = QStringLiteral("Cannot write %1: %2").arg(path, why);
    return false;
}

// The template's bytes; false when it is missing (the message shown) or unreadable.
[[nodiscard]] bool readTemplate(const QString& templatePath, const QString& module, const QString& procedure,
                                QByteArray* bytes, QString* error)
{
    if (!FileSystem::FileExists(templatePath)) {
        const QString message = QStringLiteral("Missing Report Template file, make sure you have completely "
                                               "installed the latest version of Velmora");
        Debug_Code::LogError(module, procedure, message + QStringLiteral(" (") + templatePath + u')');
        MsgBox(message, MsgBoxStyle::Critical);
        if (error) *error = message;
        return false;
    }
    QFile file(FileSystem::toNative(templatePath));
    QString why;
    // The size is checked before opening, so an oversized file is never read into memory.
    // Whichever step fails fills in the reason, and an empty reason below means that the file is
    // open.
    if (QFileInfo(file).size() > kMaxTemplateBytes)
        why = QStringLiteral("The report template %1 is larger than %2 bytes")
                  .arg(templatePath)
                  .arg(kMaxTemplateBytes);
    else if (!file.open(QIODevice::ReadOnly))
        why = QStringLiteral("Cannot read the report template %1: %2").arg(templatePath, file.errorString());
    if (why.isEmpty()) {
        *bytes = file.readAll();
        return true;
    }
    Debug_Code::LogError(module, procedure, why);
    if (error) *error = why;
    return false;
}

// Where the report goes in the template: before its last "</body" (letter case aside), or
// at the end when it has no body.
qsizetype bodyEnd(const QByteArray& page)
{
    // The search runs on a lowered copy. Lowering bytes does not change their number, so the
    // position found there also holds in the original page. The last match is taken because an
    // earlier one may be text inside the page.
    const qsizetype at = page.toLower().lastIndexOf("</body");
    return at >= 0 ? at : page.size();
}

// The template with the report's elements appended to its body; the template's own
// content stays as it is.
QByteArray pageWith(QByteArray page, const std::vector<Xml::NodePtr>& elements)
{
    QString report = kCrLf;
    for (const Xml::NodePtr& e : elements)
        report += Xml::Document::toHtml(*e) + kCrLf;
    // The elements go in as one block, in the order they were collected and as UTF-8 bytes. The
    // page is a copy of the template, which is not changed on disk.
    page.insert(bodyEnd(page), report.toUtf8());
    return page;
}

// The template's "title" element's text replaced by title, when it has one.
QByteArray withDocumentTitle(QByteArray page, const QString& title)
{
    const QByteArray lower = page.toLower();
    const qsizetype open = lower.indexOf("<title");
    if (open < 0) return page;
    const qsizetype openEnd = lower.indexOf('>', open);
    const qsizetype close = lower.indexOf("</title", openEnd);
    // Both results are tested together after the searches. A tag without its '>' or a missing end
    // tag leaves the page unchanged.
    if (openEnd < 0 || close < 0) return page;
    Xml::Document html;
    const Xml::NodePtr text = html.createTextNode(title);
    // For "<title>Old</title>" the '>' is at 6 and the end tag at 10, so the 3 bytes from position
    // 7 are replaced. The new title is written out through a text node instead of being pasted in
    // as markup.
    page.replace(openEnd + 1, close - openEnd - 1, Xml::Document::toHtml(*text).toUtf8());
    return page;
}

// Gathers the top-level elements of a report in the order in which they are to appear. One
// document creates them all, and pageWith writes them out one after another, so they need no
// common parent. The list is declared after the document and is therefore destroyed before it.
class Elements
{
public:
    void add(const QString& tag, const QString& text)
    {
        const Xml::NodePtr e = m_html.createElement(tag);
        DropResult(e->appendChild(m_html.createTextNode(text)), "a new node of the same document is always taken");
        m_elements.push_back(e);
    }
    void table(const Db::Recordset& table, const QString& emptyText)
    {
        DataSourcerer_Class source = sourcererOf(table);
        m_elements.push_back(source.toHTML_Table(m_html, true, emptyText));
    }
    const std::vector<Xml::NodePtr>& elements() const { return m_elements; }

private:
    Xml::Document m_html;
    std::vector<Xml::NodePtr> m_elements;
};

QString computerName()
{
    // The name from the settings has precedence, and the network is asked only while no settings
    // are loaded.
    const VelmoraSettings_Class* root = SettingsIfLoaded();
    return root ? root->ComputerName() : Network_Code::GetThisComputerName();
}

QString generatedAt()
{
    // The clock is read once, so date and time belong to the same moment even when the report is
    // made at midnight. The form follows the user's locale, unlike the fixed form of the times in
    // the tables.
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    return locale.toString(now.date(), QLocale::LongFormat) + u' ' +
           locale.toString(now.time(), QLocale::LongFormat);
}

QByteArray csvBytes(const QStringList& lines)
{
    // The last line also ends with CR LF. No lines at all give a file of zero bytes and not one
    // with a single blank line.
    return lines.isEmpty() ? QByteArray() : (lines.join(kCrLf) + kCrLf).toUtf8();
}

[[nodiscard]] bool logged(bool ok, const QString& module, const QString& procedure, const QString& error)
{
    // Passing the result through lets a writer log and return in one statement.
    if (!ok) Debug_Code::LogError(module, procedure, error);
    return ok;
}
} // namespace

Db::Recordset AsReportTable(const Db::Recordset& table)
{
    // A null table must stay null, since the writers read it as "no detail section"; an empty
    // table built in its place would make that section appear.
    if (table.isNull()) return table;
    QList<QMetaType> types = table.fieldTypes();
    QList<bool> dates;
    for (int f = 0; f < table.fieldCount(); ++f) {
        const bool date = isDateColumn(table.fieldNames()[f]) || types[f].id() == QMetaType::QDateTime ||
                          types[f].id() == QMetaType::QDate;
        dates << date;
        // The column's type changes together with its values, so that the new recordset does not
        // announce dates while it holds text. Converting a table twice does no harm: "05/03/2024
        // 14:07:09" is not recognised as a stored time and stays as it is.
        if (date) types[f] = QMetaType(QMetaType::QString);
    }
    Db::Recordset out(table.fieldNames(), types);
    for (int r = 0; r < table.rowCount(); ++r) {
        QVariantList row = table.row(r);
        // The second bound covers a row with more values than there are fields; the surplus ones
        // are copied unchanged.
        for (int f = 0; f < row.size() && f < dates.size(); ++f)
            row[f] = reportValue(row[f], dates[f]);
        out.appendRow(row);
    }
    return out;
}

bool ProduceHTMLReport(const QString& path, const QString& templatePath, const Db::Recordset& summary,
                       const Db::Recordset& detail, const Headings& headings, QString* error)
{
    const QString procedure = QStringLiteral("ProduceHTMLReport");
    QByteArray page;
    // The template is read before anything is written, so a missing or oversized one leaves an
    // earlier report at this path untouched. readTemplate has already logged the reason and filled
    // in the error.
    if (!readTemplate(templatePath, kReportModule, procedure, &page, error)) return false;
    Elements report;
    report.add(QStringLiteral("h1"), headings.title);
    report.add(QStringLiteral("h3"), QStringLiteral("Generated On Workstation: ") + headings.computerName);
    report.add(QStringLiteral("h3"), QStringLiteral("Using Search Criteria: "));
    report.add(QStringLiteral("h3"), QStringLiteral("Job: ") + headings.jobText);
    report.add(QStringLiteral("h3"), QStringLiteral("Workstation: ") + headings.workstationText);
    report.add(QStringLiteral("h3"), QStringLiteral("Operator: ") + headings.operatorText);
    report.add(QStringLiteral("h3"),
               QStringLiteral("Period: ") + headings.from.toString(QStringLiteral("dd/MM/yyyy")) +
                   QStringLiteral(" to ") + headings.to.toString(QStringLiteral("dd/MM/yyyy")));
    report.add(QStringLiteral("h2"), QStringLiteral("Summary"));
    report.table(summary, kNoActivity);
    // The section depends on null and not on the number of rows: a detail table without rows still
    // gets its heading, followed by the no-activity text.
    if (!detail.isNull()) {
        report.add(QStringLiteral("h2"), QStringLiteral("Detail"));
        report.table(detail, kNoActivity);
    }
    QString why;
    const bool ok = writeReplacing(path, pageWith(page, report.elements()), &why);
    if (!ok && error) *error = why;
    return logged(ok, kReportModule, procedure, why);
}

bool ProduceCSVReport(const QString& path, const Db::Recordset& summary, const Db::Recordset& detail,
                      bool withTitles, const Headings& headings, QString* error)
{
    QStringList lines;
    // The title block makes the file readable but not a plain table. A program that imports the
    // rows needs the branch without titles, where nothing else is written.
    if (withTitles) {
        lines << headings.title << QStringLiteral("Generated On Workstation: ") + headings.computerName
              << QStringLiteral("Using Search Criteria") << QStringLiteral("Job: ") + headings.jobText
              << QStringLiteral("Period: ") + headings.from.toString(QStringLiteral("dd/MM/yyyy")) +
                     QStringLiteral(" to ") + headings.to.toString(QStringLiteral("dd/MM/yyyy"))
              << QStringLiteral("Workstation: ") + headings.workstationText
              << QStringLiteral("Operator: ") + headings.operatorText << QString()
              << QStringLiteral("Summary") << QString();
        lines << csvTableLines(summary, true, kNoActivity);
        if (!detail.isNull()) {
            lines << QString() << QString() << QStringLiteral("Detail") << QString();
            lines << csvTableLines(detail, true, kNoActivity);
        }
    } else {
        // Without titles the rows alone: the detail rows when the report has a detail
        // table, else the summary (the list reports' rows).
        lines << csvTableLines(detail.isNull() ? summary : detail, false, QString());
    }
    QString why;
    const bool ok = writeReplacing(path, csvBytes(lines), &why);
    if (!ok && error) *error = why;
    return logged(ok, kReportModule, QStringLiteral("ProduceCSVReport"), why);
}

} // namespace WorkReports

namespace Audit_Code {

bool ProduceOutstandingWorkReport(const QString& jobName, const QString& path, int32_t format, QString* error)
{
    const QString procedure = QStringLiteral("ProduceOutstandingWorkReport");
    const auto fail = [&](const QString& why) {
        Debug_Code::LogError(WorkReports::kAuditModule, procedure, why);
        if (error) *error = why;
        return false;
    };
    UserSettings_Class* user = UserSettingsIfLoaded();
    // The jobs come from the user settings, so without them there is nothing to report on, and the
    // function ends before creating any folder or file.
    if (!user) return fail(QStringLiteral("The user settings are not loaded"));
    JobsSettings_Collection& jobs = user->Jobs();
    FolderToTable_Class folders;
    Db::Recordset detail;
    // A single job that the collection holds gives a detail table of its files. An empty name, or
    // one the collection does not hold, leads to the branch over all jobs.
    if (!jobName.isEmpty() && jobs.Contains(jobName)) {
        detail = WorkReports::AsReportTable(folders.CreateTable(*jobs.Item(jobName), true));
    } else {
        bool first = true;
        // The returned tables are dropped here and the detail stays null, so the report has a
        // summary alone. The flag is true for the first job and false for the rest, as one folders
        // object gathers them all; it must not be created anew inside the loop.
        for (const auto& job : jobs.items()) {
            folders.CreateTable(*job, first);
            first = false;
        }
    }
    // An input folder that could not be read is said so in the report: its job's row has
    // no counts, and its files are not "none".
    QStringList unread;
    for (const FolderToTable_Class::UnreadFolder& f : folders.UnreadFolders()) {
        // The three texts are filled in by one call, which replaces the markers together. Chained
        // calls would treat a "%2" inside a folder name as a marker and put the job name there.
        unread << (f.subFolder
                       ? QStringLiteral("The folder %1 in the input folder of job %2 could not be read: %3")
                       : QStringLiteral("The input folder %1 of job %2 could not be read: %3"))
                      .arg(f.folder, f.jobName, f.reason);
        Debug_Code::LogError(WorkReports::kAuditModule, procedure, unread.last());
    }
    // The summary is fetched after the loop, when the folders of every job in the report have been
    // gone through.
    Db::Recordset summary = folders.SummaryTable();
    if (summary.isNull()) {
        // No job at all: the summary's columns with no rows.
        const QStringList names{QStringLiteral("Job Name"),         QStringLiteral("Files Queued"),
                                QStringLiteral("Oldest File Date"), QStringLiteral("Newest File Date"),
                                QStringLiteral("Total Size"),       QStringLiteral("Files Ignored")};
        summary = Db::Recordset(names, QList<QMetaType>(names.size(), QMetaType(QMetaType::QString)));
    }
    summary = WorkReports::AsReportTable(summary);

    const QString folder = FileSystem::GetParentFolderName(path);
    // The report's folder is made before the writing starts, because the temporary file is created
    // beside the final one. A path without a parent folder needs no such step.
    if (!folder.isEmpty() && !QDir().mkpath(FileSystem::toNative(folder)))
        return fail(QStringLiteral("Cannot create the folder %1").arg(folder));
    const QString title = WorkReports::Title(WorkReports::Outstanding);
    QString why;
    const bool ok =
        format == WorkReports::Html
            ? ProduceOutstandingWorkHTML(path, WorkReports::TemplatePath(), summary, detail, title, unread,
                                         &why)
            : ProduceOutstandingWorkCSV(path, summary, detail, format == WorkReports::CsvWithTitles, title,
                                        unread, &why);
    // The writers log their own failures, so the error is just handed on; going through fail would
    // put the same message in the log twice.
    if (!ok && error) *error = why;
    return ok;
}

bool ProduceOutstandingWorkHTML(const QString& path, const QString& templatePath,
                                const Db::Recordset& summary, const Db::Recordset& detail,
                                const QString& title, const QStringList& unreadFolders, QString* error)
{
    const QString procedure = QStringLiteral("ProduceOutstandingWorkHTML");
    QByteArray page;
    if (!WorkReports::readTemplate(templatePath, WorkReports::kAuditModule, procedure, &page, error))
        return false;
    // The title is replaced while the page is still the bare template, so the search cannot meet
    // text that comes from the report. The report's elements are inserted in a later step.
    page = WorkReports::withDocumentTitle(page, QStringLiteral("Velmora Outstanding Work Report"));
    WorkReports::Elements report;
    report.add(QStringLiteral("h1"), title);
    report.add(QStringLiteral("h3"),
               QStringLiteral("Generated On Workstation: ") + WorkReports::computerName());
    report.add(QStringLiteral("h3"), QStringLiteral("Generated At: ") + WorkReports::generatedAt());
    report.add(QStringLiteral("h2"), QStringLiteral("Summary"));
    report.table(summary, WorkReports::kNoJobs);
    // The notes stand directly below the summary, where the row of the job concerned lacks its
    // counts. A note is a paragraph of its own, and without unreadable folders none appears.
    for (const QString& note : unreadFolders)
        report.add(QStringLiteral("p"), note);
    if (!detail.isNull()) {
        report.add(QStringLiteral("h2"), QStringLiteral("Detail"));
        // When the folder could not be read, an empty detail table repeats the reason. Saying that
        // no work was found would claim something that was not checked.
        report.table(detail, WorkReports::noOutstandingWorkText(unreadFolders));
    }
    QString why;
    const bool ok = WorkReports::writeReplacing(path, WorkReports::pageWith(page, report.elements()), &why);
    if (!ok && error) *error = why;
    return WorkReports::logged(ok, WorkReports::kAuditModule, procedure, why);
}

bool ProduceOutstandingWorkCSV(const QString& path, const Db::Recordset& summary, const Db::Recordset& detail,
                               bool withTitles, const QString& title, const QStringList& unreadFolders,
                               QString* error)
{
    QStringList lines;
    if (withTitles) {
        lines << title << QStringLiteral("Generated On Workstation: ") + WorkReports::computerName()
              << QStringLiteral("Generated At: ") + WorkReports::generatedAt() << QString()
              << QStringLiteral("Summary");
        lines << WorkReports::csvTableLines(summary, true, WorkReports::kNoJobs);
        // A folder name or an error text may contain a comma, so each note is made into one CSV
        // cell and cannot spread over several columns.
        for (const QString& note : unreadFolders)
            lines << DataSourcerer_Class::CsvCell(note, QStringLiteral(","));
        if (!detail.isNull()) {
            lines << QString() << QStringLiteral("Details");
            lines << WorkReports::csvTableLines(detail, true,
                                                WorkReports::noOutstandingWorkText(unreadFolders));
        }
    } else {
        // Unlike ProduceCSVReport, this form writes both tables, the summary first and then the
        // files after a blank line. A reader must split the file at that line, as the two tables
        // have different columns. The notes on unreadable folders are left out here and remain in
        // the log.
        lines << WorkReports::csvTableLines(summary, false, QString());
        if (!detail.isNull()) {
            lines << QString();
            lines << WorkReports::csvTableLines(detail, false, QString());
        }
    }
    QString why;
    const bool ok = WorkReports::writeReplacing(path, WorkReports::csvBytes(lines), &why);
    if (!ok && error) *error = why;
    return WorkReports::logged(ok, WorkReports::kAuditModule, QStringLiteral("ProduceOutstandingWorkCSV"),
                               why);
}

} // namespace Audit_Code
