/*
 * Lets the operator pick a user and a date range, then turns them into a statistics report shown
 * in a preview. The constructor builds the controls and connects the two buttons; the date
 * controls are handed to a shared helper, which later supplies the range for the statement and the
 * texts for the heading. Generating runs in a fixed order: build the statement, fill the report's
 * criteria, start it, then preview the result. A failure at either of the first steps ends in a
 * message and leaves the dialog open for another try.
 */
#include "audit/admin/Statistics_Form.h"

#include "audit/admin/BatchReportDates.h"
#include "audit/admin/BatchReportPreview.h"
#include "audit/admin/Statistics_Report.h"
#include "audit/library/BatchReportSql.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kStatisticsModule = QStringLiteral("Statistics_Form");

// Returns the widget it has just named, so creating, naming and storing a control fit in one
// expression. The name is read as Latin-1.
template <typename W> W* statisticsNamed(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}
} // namespace

Statistics_Form::Statistics_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Statistics_Form"));
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" - Statistics Report"));

    fraCriteria = statisticsNamed(new QGroupBox(QStringLiteral("Report Criteria")), "fraCriteria");
    lblUser = statisticsNamed(new QLabel(QStringLiteral("User ID:")), "lblUser");
    cboUser = statisticsNamed(new QComboBox, "cboUser");
    // The blank entry goes in first and so is current when the dialog opens; the user criterion
    // stays empty until an ID is picked.
    cboUser->addItem(QString());
    cboUser->addItems(BatchReportPreview::BatchUserIds());
    lblUser->setBuddy(cboUser);
    chkUseDates = statisticsNamed(new QCheckBox(QStringLiteral("Use Date Range")), "chkUseDates");
    lblStartDate = statisticsNamed(new QLabel(QStringLiteral("Start Date:")), "lblStartDate");
    dtpStartDate = statisticsNamed(new QDateEdit, "dtpStartDate");
    lblEndDate = statisticsNamed(new QLabel(QStringLiteral("End Date:")), "lblEndDate");
    dtpEndDate = statisticsNamed(new QDateEdit, "dtpEndDate");
    auto* grid = new QGridLayout(fraCriteria);
    grid->addWidget(lblUser, 0, 0);
    grid->addWidget(cboUser, 0, 1);
    grid->addWidget(chkUseDates, 1, 0, 1, 2);
    grid->addWidget(lblStartDate, 2, 0);
    grid->addWidget(dtpStartDate, 2, 1);
    grid->addWidget(lblEndDate, 3, 0);
    grid->addWidget(dtpEndDate, 3, 1);
    // Takes the five date widgets by pointer, so it has to be created after them.
    m_dates =
        new BatchReportDates(chkUseDates, lblStartDate, dtpStartDate, lblEndDate, dtpEndDate, true, this);

    cmdPrint = statisticsNamed(new QPushButton(QStringLiteral("&Generate")), "cmdPrint");
    cmdPrint->setToolTip(QStringLiteral("Generate the report"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field could
    // then press one of them.
    cmdPrint->setAutoDefault(false);
    cmdExit = statisticsNamed(new QPushButton(QStringLiteral("E&xit")), "cmdExit");
    cmdExit->setToolTip(QStringLiteral("Close this screen"));
    cmdExit->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdExit);

    // Installing the layout on the dialog makes it the parent of the group box and buttons, which
    // were created without one and are deleted with it.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraCriteria);
    layout->addLayout(buttons);

    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
}

Statistics_Form::~Statistics_Form() = default;

void Statistics_Form::ShowForm(QWidget* owner)
{
    // The form lives on the stack, so it must stay modal: it is destroyed as soon as this function
    // returns.
    Statistics_Form form(owner);
    ShowModal(form);
}

void Statistics_Form::cmdPrint_Click()
{
    // The hourglass shows while the statement is built and the report starts (its query
    // runs); the preview then has the normal pointer.
    Statistics_Report report;
    ColumnReport started;
    QString why;
    // Carries a failed start out of the block below, so that its message appears after the
    // hourglass scope has ended.
    bool notMade = false;
    {
        const ScreenPointer::Scope hourglass;
        const QString user = cboUser->currentText().trimmed();
        const DocsSql::Statement statement =
            BatchReportSql::StatisticsQuery(DocsSql::CurrentDialect(), m_dates->range(), user);
        // A statement that was not built is said, not shown as an empty report.
        if (!statement.ok()) {
            Debug_Code::LogError(kStatisticsModule, QStringLiteral("cmdPrint_Click"), statement.refused);
            MsgBox(QStringLiteral("The report was not made: ") + statement.refused, MsgBoxStyle::Exclamation);
            return;
        }
        // All four values must be set before Start, which runs the query and copies the criteria
        // into the heading lines.
        report.mcStartDate = m_dates->startText();
        report.mcEndDate = m_dates->endText();
        report.mcUserID = user;
        report.mcQuery = statement.sql;
        if (!report.Start(&started, &why)) {
            notMade = true;
        }
    }
    // A query the library did not answer is said, not shown as an empty report.
    if (notMade) {
        BatchReportPreview::SayNotMade(why);
        return;
    }
    BatchReportPreview::Show(started, Statistics_Report::kTag, this);
}
