#pragma once
// The routing logs: "audit.log" and "error.log" in daily "yyyymmdd" folders under the
// route's audit and error folders, and the error folder that failed documents and outputs
// are moved into, with a notice mailed to the address of the route's last rule.

#include <QString>

namespace Routing_Code {

void AppendDatedLogLine(const QString& folder, const QString& logName, const QString& line);
void WriteAuditLogLine(const QString& file, const QString& action, const QString& target,
                       const QString& keywords);
void WriteErrorLogLine(const QString& file, const QString& text, const QString& target);
void MoveToErrorFolder(const QString& file, const QString& text, const QString& target,
                       const QString& keywords);

} // namespace Routing_Code
