#pragma once
// The batch audit report: the audit rows of the library's batch audit table that the
// criteria dialog's statement selects, one line each (date, time, batch name, user id,
// action, message), under a header with the criteria. The dialog sets the public
// parameters and calls Show; when the report starts it runs mcQuery through the relay,
// writes the criteria into its header and clears them (not the statement).

#include "platform/print/ColumnReport.h"

#include <QString>

class QWidget;

class Audit_Report
{
public:
    // The report's tag: the preview's title and the print document's name.
    static inline const QString kTag = QStringLiteral("Velmora - Audit Report");

    QString mcQuery;
    QString mcStartDate;
    QString mcEndDate;
    QString mcUserID;
    QString mcBatchName;
    QString ActionName;

    // Starts the report and shows it in the print preview, modally.
    int Show(QWidget* owner);

    // The report start: runs the statement and lays the report out; the criteria
    // parameters are empty afterwards.
    // False, with *why, when the library did not answer the query: no report is laid out.
    [[nodiscard]] bool Start(ColumnReport* report, QString* why);
};
