#pragma once
// The routing logs: "audit.log" and "error.log" in daily "yyyymmdd" folders under the
// route's audit and error folders, and the error folder that failed documents and outputs
// are moved into, with a notice mailed to the address of the route's last rule.
//
// Audit line: file name + action + target + " (" + keywords + ") at " + time; barcode
// routes write " (BT=" + barcode type + ": BV=" + keywords + ")". Error line: file name +
// text + target + " at " + time. The file name is the name only, without folder.

#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <utility>

namespace Routing_Code {

// Writes a line of a routing log (the audit or error log, an audit row) that records what
// already happened: routing runs unattended, so a line that cannot be written is named in
// the debug log at ERROR (counted, beside the error itself) and the run goes on; what it
// records is not undone for it.
template <typename Fn>
void WriteRecordLine(const QString& module, const QString& procedure, const QString& what, Fn&& write)
{
    if (!Trap(module, procedure, std::forward<Fn>(write)))
        Debug_Code::LogError(module, procedure, QStringLiteral("Routing: not written: ") + what);
}

// Creates folder/yyyymmdd (today) when missing, appends the line to logName in it and copies
// it to the debug log at INFO. Raises when the folder or the log cannot be written.
void AppendDatedLogLine(const QString& folder, const QString& logName, const QString& line);
// The audit line into "audit.log" under the route's AuditPath (callers test EnableAuditLog).
void WriteAuditLogLine(const QString& file, const QString& action, const QString& target,
                       const QString& keywords);
// Where the next audit line goes: today's "audit.log" under the route's AuditPath and its
// size now (0 while it does not exist).
struct AuditLogPlace
{
    QString file;
    qint64 offset = -1;
    [[nodiscard]] bool isValid() const { return !file.isEmpty() && offset >= 0; }
};
AuditLogPlace NextAuditLogPlace();
// Whether the audit log at place holds, from its offset on, the line WriteAuditLogLine
// writes for file, action and target (whatever its keywords and time): a line written by a
// run that ended before recording it. Lines other writers appended meanwhile are passed over.
[[nodiscard]] bool AuditLogLineWrittenSince(const AuditLogPlace& place, const QString& file,
                                            const QString& action, const QString& target);
// The error line into "error.log" under RouteErrorFolder().
void WriteErrorLogLine(const QString& file, const QString& text, const QString& target);
// Reports one failed document where the operator looks, without moving it: shows the
// window's "Errors Logged" button, writes the audit line (with EnableAuditLog) and the
// error line naming lineName (file when empty), text and target, and mails the notice with
// file attached. Never shows a box.
void ReportFailedDocument(const QString& file, const QString& text, const QString& target,
                          const QString& keywords, const QString& lineName = QString());
// Shows the window's "Errors Logged" button, logs the failure (audit line with
// EnableAuditLog, error line), mails the notice to the last rule's TargetEmail, and moves
// file into the error folder (folder routes: RouteErrorFolder(), others: ErrorPath/yyyymmdd,
// or errorFolder when given) under name (its own name when empty), cut to what a file name
// may hold, or a free variant of it ("name (2)" ...) so an earlier failed document of that
// name stays. Never shows a box. A file of the route work folder that the error folder
// cannot take (a full disk, a folder that cannot be made) is held in the work folder's
// "Errors" folder instead, where it blocks no other document, and RetryHeldDocuments moves
// it on later. The log lines name lineName when given, else file. True when the file went
// into the error folder (or was not there to move).
[[nodiscard]] bool MoveToErrorFolder(const QString& file, const QString& text, const QString& target,
                                     const QString& keywords, const QString& errorFolder = QString(),
                                     const QString& name = QString(), const QString& lineName = QString());
// Mails the error notice to the last rule's TargetEmail: the rule's message (or message
// when given), file attached when given. A notice that does not go is logged.
void MailErrorNotice(const QString& attachment, const QString& message = QString());
// A failed document held in the work folder's "Errors" folder, and why it failed as its
// error line says it (empty when the reason was not kept).
struct HeldDocument
{
    QString path;
    QString subFolder; // the sub folder it came from (folder routes' "<<SF>>")
    QString lineName;  // the name its error line gives
    QString text;
    QString target;
};
// The documents held now, oldest first, with their reasons.
QList<HeldDocument> HeldDocuments();
// Moves the documents held in the work folder's "Errors" folder into the route's error
// folder as it is set now, once it can take them, each with an error line giving its
// reason; each pass calls it first.
void RetryHeldDocuments();
// The folder failed documents are held in while the error folder cannot take them.
QString HeldDocumentsFolder();
// The status the window shows while it counts down to the next pass: "Waiting..N Secs",
// followed by what stops routing now: the missing source folder, and failed documents
// held in the work folder.
QString WaitingStatus(int32_t countdown);

// folder + "/" + today's date "yyyymmdd": the folder of today's logs, backups and failed
// documents under a route's folder.
QString TodaysFolder(const QString& folder);
// The time that ends every log line: the system's short date and the time "hh:mm:ss".
QString LogTimeText(const QDateTime& when);
// path with every "<<SF>>" (any letter case) replaced by subFolder.
QString ReplaceSubFolderToken(const QString& path, const QString& subFolder);
// The route's ErrorPath; for folder routes with "<<SF>>" replaced by InputSubFolder.
QString RouteErrorFolder();

} // namespace Routing_Code
