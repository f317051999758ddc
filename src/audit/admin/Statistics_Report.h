#pragma once
// The batch statistics report: per user, the number of audit rows of each of the seven
// counted actions, with a TOTAL line under the columns. The dialog sets the public
// parameters and calls Show; when the report starts it runs mcQuery through the relay,
// writes the criteria into its header and clears them (not the statement).

#include "platform/print/ColumnReport.h"

#include <QString>

class QWidget;

class Statistics_Report
{
public:
    static inline const QString kTag = QStringLiteral("Velmora - Statistics Report");

    QString mcQuery;
    QString mcStartDate;
    QString mcEndDate;
    QString mcUserID;

    int Show(QWidget* owner);
    // False, with *why, when the library did not answer the query: no report is laid out.
    [[nodiscard]] bool Start(ColumnReport* report, QString* why);
};
