/*
 * Keeps two date pickers and their check box consistent, and hands the chosen range out as dates
 * or as report text. The constructor wires the caller's controls to the handlers. Typed changes go
 * through dateChanged, which checks the order of the dates, while clicks in a calendar go to
 * calendarChosen, which sets the limits.
 */
#include "audit/admin/BatchReportDates.h"

#include "audit/library/BatchReports.h"
#include "foundation/MsgBox.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QSignalBlocker>

BatchReportDates::BatchReportDates(QCheckBox* useDates, QLabel* startLabel, QDateEdit* start,
                                   QLabel* endLabel, QDateEdit* end, bool checkedChangesSetLimits,
                                   QObject* parent)
    : QObject(parent), m_useDates(useDates), m_startLabel(startLabel), m_start(start), m_endLabel(endLabel),
      m_end(end), m_checkedChangesSetLimits(checkedChangesSetLimits)
{
    for (QDateEdit* picker : {m_start, m_end}) {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        picker->setDate(QDate::currentDate());
        connect(picker, &QDateEdit::dateChanged, this, [this, picker] { dateChanged(picker); });
        // The calendar's choice has set the picker's date by the time the click arrives
        // here: the limits follow both dates.
        connect(picker->calendarWidget(), &QCalendarWidget::clicked, this, [this] { calendarChosen(); });
    }
    m_useDates->setChecked(false);
    connect(m_useDates, &QCheckBox::clicked, this, [this] { chkUseDates_Click(); });
    // Called by hand because setChecked does not emit clicked, so the labels and pickers would
    // otherwise start out enabled.
    chkUseDates_Click();
}

BatchReportSql::DateRange BatchReportDates::range() const
{
    return {m_useDates->isChecked(), m_start->date(), m_end->date()};
}

QString BatchReportDates::startText() const
{
    return m_useDates->isChecked() ? BatchReports::ReportDay(m_start->date()) : QString();
}

QString BatchReportDates::endText() const
{
    return m_useDates->isChecked() ? BatchReports::ReportDay(m_end->date()) : QString();
}

void BatchReportDates::chkUseDates_Click()
{
    const bool use = m_useDates->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(m_startLabel), static_cast<QWidget*>(m_start),
                       static_cast<QWidget*>(m_endLabel), static_cast<QWidget*>(m_end)})
        w->setEnabled(use);
}

void BatchReportDates::calendarChosen()
{
    // Setting a limit can move a picker's date and emit dateChanged; the blockers keep that from
    // starting another check.
    const QSignalBlocker blockStart(m_start);
    const QSignalBlocker blockEnd(m_end);
    m_end->setMinimumDate(m_start->date());
    m_start->setMaximumDate(m_end->date());
}

void BatchReportDates::dateChanged(QDateEdit* changed)
{
    // Setting the picker back to today emits dateChanged again. The flag makes that nested call
    // return at once, so the operator sees one message for one change.
    if (m_settingBack || !changed->isEnabled()) return;
    if (m_checkedChangesSetLimits && changed->calendarWidget()->isVisible()) return;
    if (m_end->date() < m_start->date()) {
        MsgBox(QStringLiteral("End Date cannot be earlier than Start Date!"), MsgBoxStyle::Exclamation);
        m_settingBack = true;
        changed->setDate(QDate::currentDate());
        m_settingBack = false;
        changed->setFocus();
    }
    if (m_checkedChangesSetLimits) calendarChosen();
}
