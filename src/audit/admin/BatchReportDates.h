#pragma once
// The date range of the batch report criteria dialogs: "Use Date Range" enables the two
// date labels and pickers; a date chosen from a picker's calendar makes the start date the
// end picker's earliest date and the end date the start picker's latest date; a change
// that leaves the end date before the start date is refused with "End Date cannot be
// earlier than Start Date!", the changed picker going back to today and taking the focus.
// With checkedChangesSetLimits (the statistics dialog) a change is not checked while the
// picker's calendar is open, and each checked change also sets the limits.

#include "audit/library/BatchReportSql.h"

#include <QObject>

class QCheckBox;
class QDateEdit;
class QLabel;

class BatchReportDates : public QObject
{
    Q_OBJECT
public:
    BatchReportDates(QCheckBox* useDates, QLabel* startLabel, QDateEdit* start, QLabel* endLabel,
                     QDateEdit* end, bool checkedChangesSetLimits, QObject* parent);

    // The range as the statements take it.
    BatchReportSql::DateRange range() const;
    // The dates as the report shows them ("dd/mm/yyyy"), empty without the range.
    QString startText() const;
    QString endText() const;

    // "Use Date Range" clicked: the labels and pickers follow it.
    void chkUseDates_Click();

private:
    void calendarChosen();
    void dateChanged(QDateEdit* changed);

    QCheckBox* m_useDates;
    QLabel* m_startLabel;
    QDateEdit* m_start;
    QLabel* m_endLabel;
    QDateEdit* m_end;
    bool m_checkedChangesSetLimits;
    bool m_settingBack = false;
};
