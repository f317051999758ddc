#pragma once
// Rows of the work-audit database: a completed-work row for each document written to its
// destination, current-work rows for files taken into a job (and their removal), deleted-
// and routed-work rows. Each call opens its own connection, runs one statement and closes
// it. Values are bound, never spliced into the statement.
//
// A failure is shown to the operator in a message box, except while an unattended run
// (routing, polling) holds an UnattendedAuditRun: then it is logged and counted, so the
// run goes on and can report the count in its summary.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace Audit_Code {
// The values of a completed-work row, as the callers give them.
struct AuditEventData
{
    QString jobName;
    QString moduleType; // "QVX" or "ROUTING"
    QString routingRuleName;
    QString otherDestination;
    QString inputFileName;
    QString inputFolder;
    QString outputFileName;
    QString outputFolder;
    QString outputEmailAddress;
    QString outputFtpServer;
    int32_t numberOfPages = 0;
    int32_t outputFileSize = 0;
    QString fileDate; // "yyyy/MM/dd hh:mm:ss"
    int32_t elapsedTime = 0;
    QString processedBy;
    QString indexFile;
    QString indexFile2;
    bool skipChecks = false;
    QString outputFormat; // empty: decided from the output name and the job
    int32_t keyStrokes = 0;
    QString workstation;
    QString operatorName;
    int32_t zoneErrors = 0;
};

[[nodiscard]] bool AuditEvent(const AuditEventData& row);
// The row as "Name=value" lines, for a record kept in a file until the row is written,
// and back (names it does not know are passed over).
QStringList EventLines(const AuditEventData& row);
AuditEventData EventFromLines(const QStringList& lines);
// Whether Completed_Work holds a row of the row's job for its output file (name and folder);
// false when the database could not be read (the reason is logged).
[[nodiscard]] bool CompletedWorkHolds(const AuditEventData& row, bool* holds);
[[nodiscard]] bool AuditCurrentWorkAddEvent(const QString& jobName, const QString& moduleType,
                                            const QString& workstation, const QString& operatorName,
                                            const QString& filePath, const QString& timeText,
                                            const QString& fileDate);
[[nodiscard]] bool AuditDeletedWorkAddEvent(const QString& jobName, const QString& moduleType,
                                            const QString& workstation, const QString& operatorName,
                                            const QString& filePath, const QString& timeText,
                                            const QString& fileDate);
[[nodiscard]] bool AuditRoutedWorkAddEvent(const QString& jobName, const QString& moduleType,
                                           const QString& workstation, const QString& operatorName,
                                           const QString& filePath, const QString& timeText,
                                           const QString& fileDate, const QString& routedToJob,
                                           const QString& routedToPath);
// Removes the current-work rows of the file ("*": every file of that job, module,
// workstation and operator). True when the statement ran.
[[nodiscard]] bool RemoveFileFromCurrentWorkAudit(const QString& jobName, const QString& moduleType,
                                                  const QString& workstation, const QString& operatorName,
                                                  const QString& filePath);

// While one exists, audit failures are logged and counted instead of shown.
class UnattendedAuditRun
{
public:
    UnattendedAuditRun();
    ~UnattendedAuditRun();
    UnattendedAuditRun(const UnattendedAuditRun&) = delete;
    UnattendedAuditRun& operator=(const UnattendedAuditRun&) = delete;
    // Failed audit writes since this run began.
    int failures() const;

private:
    int m_failuresBefore;
};
} // namespace Audit_Code
