#pragma once
// What the batch audit and statistics reports share: the run of their statement when the
// report starts, the report header's product heading and "Date Generated:" line, and the
// modal print preview on the shared printer (A4 landscape for the report, the printer's
// own sheet given back afterwards), titled with the report's tag.

#include "audit/library/Docs_Code.h"
#include "platform/print/ColumnReport.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace BatchReportPreview {

// The product heading of the reports' header.
inline const QString kProductHeading = QStringLiteral("Ostrel");

// Sends the statement to the library (Docs_Code::ExecuteTarvixSQL). False when the request
// failed or the library refused it (its rows are then none, counts -1): *why says why, and
// the log has the statement. A report is never shown from such a query as if nothing matched.
[[nodiscard]] bool RunQuery(const QString& sql, const QString& module, TarvixResult* rows, QString* why);

// Tells the operator that the report could not be made, with the library's reason.
void SayNotMade(const QString& why);

// The user ids of the criteria dialogs' user lists: every library user of the batch groups
// (the user table's list of all users), upper case.
QStringList BatchUserIds();

// The report header's " Date Generated:" line, with today.
ColumnReport::HeaderLine DateGeneratedLine();

// Shows the report in the print preview, modally through ShowModal; returns its result.
// The preview's window title and the print document's name are the tag.
int Show(const ColumnReport& report, const QString& tag, QWidget* owner);

} // namespace BatchReportPreview
