/*
 * Writes rows to the four audit tables, takes rows out of Current_Work, and turns a completed-work
 * row into text lines and back. A write collects its columns in an InsertRow, cuts the texts to
 * the column widths and hands SQL and bound values to runStatement, which uses the shared
 * connection from WriterConnection and drops it after a failed statement. A failure then goes to
 * reportFailure, which logs the lost row and either shows a message or, while an
 * UnattendedAuditRun object lives, counts it. A false from one of the writing functions has thus
 * already been reported.
 */
#include "audit/Audit_Code_Writers.h"

#include "audit/Audit_Code_Database.h"
#include "audit/Audit_Code_Enhancement.h"
#include "audit/Audit_Code_Summaries.h"
#include "capture/CaptureGlobals.h"
#include "foundation/Common_Functions_Dates.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "platform/system/FileSystem.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"

#include <QFileInfo>

namespace Audit_Code {
namespace {
const QString kAuditCodeWritersModule = QStringLiteral("Audit_Code");
// Counts the living UnattendedAuditRun objects. A count instead of a flag keeps the message boxes
// off until the last of several nested runs has ended.
int g_unattendedRuns = 0;
// Grows for the life of the process and is not reset; a run subtracts the value it found at its
// start.
int g_unattendedFailures = 0;

// A file date as the callers give it ("yyyy/MM/dd hh:mm:ss") becomes a date value; a
// text that is no date is stored as it is and left to the database to judge.
QVariant fileDateValue(const QString& text)
{
    QDateTime date;
    // In this format text mm is the month and nn the minute, unlike in Qt's own patterns.
    if (Common_Functions::ParseDateByFormat(text, QStringLiteral("yyyy/mm/dd hh:nn:ss"), date)) return date;
    // An empty text gives a null value, stored as NULL and not as an empty string.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Accepts both separators, so "C:\in\a.tif" and "/in/a.tif" both give "a.tif"; a path that ends in
// a separator gives an empty name. addWorkRow and RemoveFileFromCurrentWorkAudit must both use it,
// or a removal would not match the File_Name that was stored.
QString fileNamePart(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut >= 0 ? path.mid(cut + 1) : path;
}

// Cuts each text to the width of its column (as the tables are made), so that a server
// that refuses a longer value (PostgreSQL) still takes the row. Each cut is logged. A
// character outside the basic plane is never split: it goes whole.
void fitToColumns(const QString& procedure, const QString& table, const QStringList& columns,
                  QVariantList& values)
{
    // Columns and values pair up by index, and the shorter list ends the walk:
    // RemoveFileFromCurrentWorkAudit names five columns but passes four values for "*".
    for (qsizetype i = 0; i < values.size() && i < columns.size(); ++i) {
        if (values[i].typeId() != QMetaType::QString) continue;
        const int width = ColumnWidth(table, columns[i]);
        const QString text = values[i].toString();
        if (width <= 0 || text.size() <= width) continue;
        qsizetype keep = width;
        // Lengths count UTF-16 units. With width 10 and a surrogate pair in units 10 and 11, a cut
        // at 10 would leave half a character, so 9 units are kept.
        if (text.at(keep - 1).isHighSurrogate()) --keep;
        // The text goes in last, because a marker such as %5 inside it would otherwise be filled
        // by a later arg().
        Debug_Code::LogMessage(QStringLiteral("%1.%2: %3.%4 cut to %5 of its %6 characters: %7")
                                   .arg(kAuditCodeWritersModule, procedure, table, columns[i])
                                   .arg(keep)
                                   .arg(text.size())
                                   .arg(text),
                               Debug_Code::SevereWarning);
        values[i] = text.left(keep);
    }
}

// A row as the log tells it when it could not be written or removed: the table, then each
// column with its value ("Current_Work: Job_Type=Scan, File_Path=/in/a.tif").
QString describeRow(const QString& table, const QStringList& columns, const QVariantList& values)
{
    QStringList parts;
    for (qsizetype i = 0; i < columns.size() && i < values.size(); ++i)
        parts << columns[i] + u'=' + values[i].toString();
    return table + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

// The insert of one row, built column by column: each value is given with its column,
// so no value can move into another column. Values are bound; a "now" column takes the
// database's own present time.
class InsertRow
{
public:
    explicit InsertRow(QString table) : m_table(std::move(table)) {}
    InsertRow& set(const QString& column, const QVariant& value)
    {
        // m_columns and m_markers grow together, as do m_boundColumns and m_values. A repeated
        // call for one column is not merged: the column would stand twice in the statement.
        m_columns << column;
        m_markers << QStringLiteral("?");
        m_boundColumns << column;
        m_values << value;
        return *this;
    }
    InsertRow& setNow(const QString& column)
    {
        // Adds no bound value, so the number of "?" markers stays equal to the number of values.
        // The marker stays in the text until runStatement has a connection, whose own expression
        // replaces it.
        m_columns << column;
        m_markers << QStringLiteral("%NOW%");
        return *this;
    }
    QString sql() const
    {
        // With Job_Type set and Date_Time set to now, the text is "Insert into Current_Work
        // (Job_Type, Date_Time) values (?, %NOW%)", which is not yet valid SQL.
        return QStringLiteral("Insert into %1 (%2) values (%3)")
            .arg(m_table, m_columns.join(QStringLiteral(", ")), m_markers.join(QStringLiteral(", ")));
    }
    const QVariantList& values() const { return m_values; }
    QString describe() const { return describeRow(m_table, m_boundColumns, m_values); }
    // Cuts each text to the width of its column (fitToColumns).
    void fitToColumns(const QString& procedure)
    {
        ::Audit_Code::fitToColumns(procedure, m_table, m_boundColumns, m_values);
    }

private:
    QString m_table;
    QStringList m_columns, m_markers;
    QStringList m_boundColumns; // the column of each bound value, in order
    QVariantList m_values;
};

// Runs one statement on a connection of its own; the failure lines are collected.
[[nodiscard]] bool runStatement(const QString& procedure, const QString& sqlWithNow,
                                const QVariantList& values, QStringList* failures)
{
    // The settings are read anew for each statement, so a change takes effect with the next row.
    // The connection is the cached one from WriterConnection and stays open after success.
    const AuditDatabase db = CurrentAuditDatabase();
    QString error;
    // A SQLite file that has gone away is not made again behind the writer's back.
    Db::Connection* connection =
        !db.useOdbc && !QFileInfo::exists(db.path) ? nullptr : WriterConnection(db, &error);
    if (!connection) {
        if (error.isEmpty()) error = QStringLiteral("Audit database file %1 not found").arg(db.path);
        Debug_Code::LogError(kAuditCodeWritersModule, procedure, error);
        *failures << error;
        return false;
    }
    // The marker is replaced in the SQL alone; a bound value that contains "%NOW%" is passed on
    // unchanged.
    const QString sql = QString(sqlWithNow).replace(QStringLiteral("%NOW%"), connection->nowExpression());
    if (!connection->execute(sql, values)) {
        Debug_Code::LogError(kAuditCodeWritersModule, procedure, connection->lastError());
        *failures << connection->lastError();
        // Dropping destroys the connection, so lastError() has to be read before this. The failed
        // statement is not tried again; the next one connects afresh.
        DropWriterConnection();
        return false;
    }
    return true;
}

// Shows (or, in an unattended run, counts) a failed write. Either way the log names the row
// that was not written (or not removed), so that it can be put right by hand.
[[nodiscard]] bool reportFailure(const QString& procedure, const QString& prefix, const QStringList& failures,
                                 const QString& lostRow)
{
    // The result is false in both modes, so callers can join runStatement and reportFailure with
    // || and return the outcome directly.
    const QString text = prefix + failures.join(QStringLiteral("\r\n"));
    Debug_Code::LogError(kAuditCodeWritersModule, procedure,
                         text + QStringLiteral("; the row not written: ") + lostRow);
    // A message box would hold up a run with no operator to close it, so the failure is counted
    // and can be read from failures().
    if (g_unattendedRuns > 0) {
        ++g_unattendedFailures;
        Debug_Code::LogMessage(text, Debug_Code::Error);
    } else {
        MsgBox(text, MsgBoxStyle::Critical);
    }
    return false;
}

// The first rule that applies wins: the row's own format, then PDF for a name ending in .opd in
// upper or lower case, then the job's profile type in capitals. A "pdf" profile with searchable
// text gives "PDFTS", five characters, which just fills the column. Without a job the last rule
// gives an empty text.
QString outputFormat(const AuditEventData& row, JobSettings_Class* job)
{
    if (!row.outputFormat.isEmpty()) return row.outputFormat;
    if (QFileInfo(row.outputFileName).suffix().compare(QLatin1String("opd"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("PDF");
    if (!job) return QString();
    QString format = job->ProfileFileType().toUpper();
    if (format == QLatin1String("PDF") && job->UseTextSearchablePDF()) format += QStringLiteral("TS");
    return format;
}

// Builds the row that Current_Work, Deleted_Work and Routed_Work have in common. ID is left to the
// database, File_Name is taken from filePath, and Routed_Work passes its two further columns in
// extraColumns.
[[nodiscard]] bool addWorkRow(const QString& procedure, const QString& table, const QString& prefix,
                              const QString& jobName, const QString& moduleType, const QString& workstation,
                              const QString& operatorName, const QString& filePath, const QString& fileDate,
                              const QList<std::pair<QString, QString>>& extraColumns = {})
{
    InsertRow row(table);
    row.set(QStringLiteral("Job_Type"), jobName)
        .set(QStringLiteral("Module_Type"), moduleType)
        .set(QStringLiteral("Workstation_Name"), workstation)
        .set(QStringLiteral("Operator_Name"), operatorName)
        .set(QStringLiteral("File_Name"), fileNamePart(filePath))
        .set(QStringLiteral("File_Path"), filePath)
        .setNow(QStringLiteral("Date_Time"))
        .set(QStringLiteral("File_Creation_Date_Time"), fileDateValue(fileDate));
    for (const auto& [column, value] : extraColumns)
        row.set(column, value);
    row.fitToColumns(procedure);
    QStringList failures;
    return runStatement(procedure, row.sql(), row.values(), &failures) ||
           reportFailure(procedure, prefix, failures, row.describe());
}

// Accepts a null job, which matters here only to the output format. The texts are not cut at this
// point, so AuditEvent calls fitToColumns before the insert.
InsertRow completedRow(const AuditEventData& row, JobSettings_Class* job, const QString& scanner,
                       const QString& enhancement)
{
    InsertRow insert(QStringLiteral("Completed_Work"));
    insert.setNow(QStringLiteral("Date_Time"))
        .set(QStringLiteral("Job_Type"), row.jobName)
        .set(QStringLiteral("Module_Type"), row.moduleType)
        .set(QStringLiteral("Other_Destination"), row.otherDestination)
        .set(QStringLiteral("Input_Filename"), row.inputFileName)
        .set(QStringLiteral("Input_Directory"), row.inputFolder)
        .set(QStringLiteral("Output_Filename"), row.outputFileName)
        .set(QStringLiteral("Output_Directory"), row.outputFolder)
        .set(QStringLiteral("Output_Email_Address"), row.outputEmailAddress)
        .set(QStringLiteral("Output_FTPServer_Address"), row.outputFtpServer)
        .set(QStringLiteral("Output_File_Format"), outputFormat(row, job))
        .set(QStringLiteral("Output_File_Size"), row.outputFileSize)
        .set(QStringLiteral("Number_Of_Pages"), row.numberOfPages)
        .set(QStringLiteral("Elapsed_Time"), row.elapsedTime)
        .set(QStringLiteral("Routing_Rulename"), row.routingRuleName)
        .set(QStringLiteral("Processed_By"), row.processedBy)
        .set(QStringLiteral("ZDX_Index_File"), row.indexFile)
        .set(QStringLiteral("ZDX_Index_File2"), row.indexFile2)
        .set(QStringLiteral("Key_Strokes"), row.keyStrokes)
        .set(QStringLiteral("Workstation_Name"), row.workstation)
        .set(QStringLiteral("Operator_Name"), row.operatorName)
        .set(QStringLiteral("Zone_Errors"), row.zoneErrors)
        .set(QStringLiteral("Scanner_Settings"), scanner)
        .set(QStringLiteral("Enhancement_Settings"), enhancement)
        .set(QStringLiteral("File_Creation_Date_Time"), fileDateValue(row.fileDate));
    return insert;
}

} // namespace

bool AuditEvent(const AuditEventData& row)
{
    const QString procedure = QStringLiteral("AuditEvent");
    JobSettings_Class* job = CurrentJobIfLoaded();
    QString scanner, enhancement;
    // skipChecks passes over the file check and both summaries, so these two columns stay empty
    // even when a job is loaded. A missing SQLite file is then not made again, and runStatement
    // reports it.
    if (!row.skipChecks) {
        const AuditDatabase db = CurrentAuditDatabase();
        if (!InitialiseMissingDatabase(db.path, db.templatePath, db.useOdbc)) {
            const QString text =
                QStringLiteral(
                    "Missing Audit Database file, unable to find template Audit Database file at:\r\n\r\n") +
                db.templatePath;
            return reportFailure(procedure, QString(), {text},
                                 completedRow(row, job, scanner, enhancement).describe());
        }
        if (job) {
            // The scanner text belongs to scanned pages alone, while the enhancement text follows
            // the source's own bit: an imported file can have the second without the first.
            const CaptureSourceType source = Capture().CaptureSource;
            if (source == CaptureSourceType::Scan) scanner = DescribeScannerSettings(*job);
            if (EnhancementEnabledForSource(source, job->ImageEnhancementEnabled()))
                enhancement = DescribeEnhancementSettings(*job);
        }
    }
    Debug_Code::LogMessage(QStringLiteral("File Date = '%1'").arg(row.fileDate), Debug_Code::Info);
    InsertRow insert = completedRow(row, job, scanner, enhancement);
    insert.fitToColumns(procedure);
    QStringList failures;
    return runStatement(procedure, insert.sql(), insert.values(), &failures) ||
           reportFailure(procedure, QStringLiteral("Failed to update Completed_Work table - "), failures,
                         insert.describe());
}

namespace {
// The fields of a completed-work row that a record in a file keeps.
struct EventField
{
    const char* name;
    QString AuditEventData::*text = nullptr;
    int32_t AuditEventData::*number = nullptr;
};
// One table serves EventLines and EventFromLines, so a field added here is both written and read
// back. Each entry sets exactly one of the two member pointers. The names are the stored format:
// after a rename, lines written under the old name are ignored. skipChecks and the scanner and
// enhancement texts are not kept.
const EventField kEventFields[] = {
    {"Job_Type", &AuditEventData::jobName},
    {"Module_Type", &AuditEventData::moduleType},
    {"Routing_Rulename", &AuditEventData::routingRuleName},
    {"Other_Destination", &AuditEventData::otherDestination},
    {"Input_Filename", &AuditEventData::inputFileName},
    {"Input_Directory", &AuditEventData::inputFolder},
    {"Output_Filename", &AuditEventData::outputFileName},
    {"Output_Directory", &AuditEventData::outputFolder},
    {"Output_Email_Address", &AuditEventData::outputEmailAddress},
    {"Output_FTPServer_Address", &AuditEventData::outputFtpServer},
    {"Number_Of_Pages", nullptr, &AuditEventData::numberOfPages},
    {"Output_File_Size", nullptr, &AuditEventData::outputFileSize},
    {"File_Creation_Date_Time", &AuditEventData::fileDate},
    {"Elapsed_Time", nullptr, &AuditEventData::elapsedTime},
    {"Processed_By", &AuditEventData::processedBy},
    {"ZDX_Index_File", &AuditEventData::indexFile},
    {"ZDX_Index_File2", &AuditEventData::indexFile2},
    {"Output_File_Format", &AuditEventData::outputFormat},
    {"Key_Strokes", nullptr, &AuditEventData::keyStrokes},
    {"Workstation_Name", &AuditEventData::workstation},
    {"Operator_Name", &AuditEventData::operatorName},
    {"Zone_Errors", nullptr, &AuditEventData::zoneErrors},
};
} // namespace

QStringList EventLines(const AuditEventData& row)
{
    QStringList lines;
    for (const EventField& field : kEventFields)
        lines << QLatin1String(field.name) + u'=' +
                     (field.text ? row.*field.text : QString::number(row.*field.number));
    return lines;
}

AuditEventData EventFromLines(const QStringList& lines)
{
    AuditEventData row;
    for (const QString& line : lines) {
        // The first equals sign divides, so "Input_Filename=a=b.tif" gives the value "a=b.tif".
        // Lines with no sign or nothing before it are skipped.
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0) continue;
        const QStringView name = QStringView(line).first(equals);
        const QString value = line.mid(equals + 1);
        // Names are compared exactly. An unknown name changes nothing, a repeated one keeps its
        // last value, and a field with no line keeps its default.
        for (const EventField& field : kEventFields) {
            if (name != QLatin1String(field.name)) continue;
            if (field.text)
                row.*field.text = value;
            else
                row.*field.number = value.toInt();
        }
    }
    return row;
}

// The return value tells whether the question could be answered, and *holds gives the answer.
// Callers must look at the first before the second, as *holds is false after an error too.
bool CompletedWorkHolds(const AuditEventData& row, bool* holds)
{
    const QString procedure = QStringLiteral("CompletedWorkHolds");
    *holds = false;
    const AuditDatabase db = CurrentAuditDatabase();
    if (!db.useOdbc && !QFileInfo::exists(db.path)) return true; // no database: no row
    QString error;
    Db::Connection* connection = WriterConnection(db, &error);
    if (!connection) {
        Debug_Code::LogError(kAuditCodeWritersModule, procedure, error);
        return false;
    }
    const Db::Recordset found = connection->query(
        QStringLiteral("select count(*) from Completed_Work where Job_Type = ? and Output_Filename = ? and "
                       "Output_Directory = ?"),
        {row.jobName, row.outputFileName, row.outputFolder});
    // count(*) gives a row even when nothing matches, so a null result means an error, and row(0)
    // is there after this check.
    if (found.isNull()) {
        Debug_Code::LogError(kAuditCodeWritersModule, procedure, connection->lastError());
        return false;
    }
    *holds = found.row(0)[0].toInt() > 0;
    return true;
}

bool AuditCurrentWorkAddEvent(const QString& jobName, const QString& moduleType, const QString& workstation,
                              const QString& operatorName, const QString& filePath, const QString&,
                              const QString& fileDate)
{
    return addWorkRow(QStringLiteral("AuditCurrentWorkAddEvent"), QStringLiteral("Current_Work"),
                      QStringLiteral("Failed to update Current_Work statistics - "), jobName, moduleType,
                      workstation, operatorName, filePath, fileDate);
}

bool AuditDeletedWorkAddEvent(const QString& jobName, const QString& moduleType, const QString& workstation,
                              const QString& operatorName, const QString& filePath, const QString&,
                              const QString& fileDate)
{
    return addWorkRow(QStringLiteral("AuditDeletedWorkAddEvent"), QStringLiteral("Deleted_Work"),
                      QStringLiteral("Failed to update Deleted_Work statistics - "), jobName, moduleType,
                      workstation, operatorName, filePath, fileDate);
}

bool AuditRoutedWorkAddEvent(const QString& jobName, const QString& moduleType, const QString& workstation,
                             const QString& operatorName, const QString& filePath, const QString&,
                             const QString& fileDate, const QString& routedToJob, const QString& routedToPath)
{
    return addWorkRow(QStringLiteral("AuditRoutedWorkAddEvent"), QStringLiteral("Routed_Work"),
                      QStringLiteral("Failed to update Routed_Work statistics - "), jobName, moduleType,
                      workstation, operatorName, filePath, fileDate,
                      {{QStringLiteral("Routed_To_Job_Type"), routedToJob},
                       {QStringLiteral("Routed_To_File_Path"), routedToPath}});
}

bool RemoveFileFromCurrentWorkAudit(const QString& jobName, const QString& moduleType,
                                    const QString& workstation, const QString& operatorName,
                                    const QString& filePath)
{
    QString sql = QStringLiteral("delete from Current_Work where Job_Type = ? and Module_Type = ? and "
                                 "Workstation_Name = ? and Operator_Name = ?");
    QVariantList values{jobName, moduleType, workstation, operatorName};
    // "*" stands for every file; any other name is matched exactly.
    if (filePath != QLatin1String("*")) {
        // The name is compared without its folder: "/in/a.tif" removes the rows of that job,
        // module, workstation and operator whose File_Name is "a.tif". For "*" this condition is
        // left off.
        sql += QStringLiteral(" and File_Name = ?");
        values << fileNamePart(filePath);
    }
    // Matched as the row was written: cut to the same widths.
    fitToColumns(QStringLiteral("RemoveFileFromCurrentWorkAudit"), QStringLiteral("Current_Work"),
                 {QStringLiteral("Job_Type"), QStringLiteral("Module_Type"),
                  QStringLiteral("Workstation_Name"), QStringLiteral("Operator_Name"),
                  QStringLiteral("File_Name")},
                 values);
    QStringList failures;
    return runStatement(QStringLiteral("RemoveFileFromCurrentWorkAudit"), sql, values, &failures) ||
           reportFailure(QStringLiteral("RemoveFileFromCurrentWorkAudit"),
                         QStringLiteral("Failed to update Current_Work statistics - "), failures,
                         QStringLiteral("(to remove) ") +
                             describeRow(QStringLiteral("Current_Work"),
                                         {QStringLiteral("Job_Type"), QStringLiteral("Module_Type"),
                                          QStringLiteral("Workstation_Name"), QStringLiteral("Operator_Name"),
                                          QStringLiteral("File_Name")},
                                         values));
}

// Unattended mode lasts as long as the object does, so it must live across the audit calls it
// covers. The present failure total is kept as its starting point.
UnattendedAuditRun::UnattendedAuditRun() : m_failuresBefore(g_unattendedFailures)
{
    ++g_unattendedRuns;
}

UnattendedAuditRun::~UnattendedAuditRun()
{
    --g_unattendedRuns;
}

int UnattendedAuditRun::failures() const
{
    // A start at 3 and a total of 5 give 2. An outer run also counts the failures of runs nested
    // in it.
    return g_unattendedFailures - m_failuresBefore;
}
} // namespace Audit_Code
