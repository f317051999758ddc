/*
 * Collects the criteria for an audit report, turns them into one SQL statement and passes both to
 * a report window. The constructor lays out the fields and gives the date controls to a helper
 * object, which the Generate handler later asks for the range and its texts. If the statement is
 * refused, the handler stops with a message before any report exists. Generating does not close
 * the dialog, so the criteria can be altered and used again.
 */
#include "audit/admin/AuditCriteria_Form.h"

#include "audit/admin/Audit_Report.h"
#include "audit/admin/BatchReportDates.h"
#include "audit/admin/BatchReportPreview.h"
#include "audit/library/BatchReportSql.h"
#include "audit/library/BatchReports.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kAuditCriteriaModule = QStringLiteral("AuditCriteria_Form");

template <typename W> W* auditCriteriaNamed(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}
} // namespace

AuditCriteria_Form::AuditCriteria_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AuditCriteria_Form"));
    setWindowTitle(QStringLiteral("Audit Report Criteria"));

    lblAction = auditCriteriaNamed(new QLabel(QStringLiteral("Action:")), "lblAction");
    cboAction = auditCriteriaNamed(new QComboBox, "cboAction");
    // Each entry carries its code as item data behind the visible text. cmdGenerate_Click reads
    // the code and not the position, so the entries may be reordered freely.
    for (const BatchReports::ActionEntry& entry : BatchReports::AuditActionEntries())
        cboAction->addItem(entry.text, entry.code);
    lblUserID = auditCriteriaNamed(new QLabel(QStringLiteral("User ID:")), "lblUserID");
    cboUserID = auditCriteriaNamed(new QComboBox, "cboUserID");
    // The blank entry comes first and is therefore selected at the start, so no user is picked by
    // default. Its text is one space, not an empty string, and is passed on in that form.
    cboUserID->addItem(QStringLiteral(" "));
    cboUserID->addItems(BatchReportPreview::BatchUserIds());
    lblBatchName = auditCriteriaNamed(new QLabel(QStringLiteral("Batch Name:")), "lblBatchName");
    txtBatchName = auditCriteriaNamed(new QLineEdit, "txtBatchName");
    // The box cuts off anything beyond 12 characters, whether typed or pasted.
    txtBatchName->setMaxLength(12);
    lblAction->setBuddy(cboAction);
    lblUserID->setBuddy(cboUserID);
    lblBatchName->setBuddy(txtBatchName);

    auto* fields = new QGridLayout;
    fields->addWidget(lblAction, 0, 0);
    fields->addWidget(cboAction, 0, 1);
    fields->addWidget(lblUserID, 1, 0);
    fields->addWidget(cboUserID, 1, 1);
    fields->addWidget(lblBatchName, 2, 0);
    fields->addWidget(txtBatchName, 2, 1);

    fraDates = auditCriteriaNamed(new QGroupBox, "fraDates");
    chkUseDates = auditCriteriaNamed(new QCheckBox(QStringLiteral("Use Date Range")), "chkUseDates");
    lblStartDate = auditCriteriaNamed(new QLabel(QStringLiteral("Start Date:")), "lblStartDate");
    dtpStartDate = auditCriteriaNamed(new QDateEdit, "dtpStartDate");
    lblEndDate = auditCriteriaNamed(new QLabel(QStringLiteral("End Date:")), "lblEndDate");
    dtpEndDate = auditCriteriaNamed(new QDateEdit, "dtpEndDate");
    auto* dates = new QGridLayout(fraDates);
    dates->addWidget(chkUseDates, 0, 0, 1, 2);
    dates->addWidget(lblStartDate, 1, 0);
    dates->addWidget(dtpStartDate, 1, 1);
    dates->addWidget(lblEndDate, 2, 0);
    dates->addWidget(dtpEndDate, 2, 1);
    // The helper works on controls that must already exist, so it is made after them. The dialog
    // is its parent and deletes it, which is why the destructor has nothing to do.
    m_dates =
        new BatchReportDates(chkUseDates, lblStartDate, dtpStartDate, lblEndDate, dtpEndDate, false, this);

    cmdGenerate = auditCriteriaNamed(new QPushButton(QStringLiteral("&Generate")), "cmdGenerate");
    cmdGenerate->setToolTip(QStringLiteral("Generate the report"));
    // Dialog buttons are auto-default unless told otherwise; with this off for both buttons, Enter
    // in the batch name box does not press one of them.
    cmdGenerate->setAutoDefault(false);
    cmdExit = auditCriteriaNamed(new QPushButton(QStringLiteral("&Close")), "cmdExit");
    cmdExit->setToolTip(QStringLiteral("Close this screen"));
    cmdExit->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdGenerate);
    buttons->addWidget(cmdExit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(fraDates);
    layout->addLayout(buttons);

    connect(cmdGenerate, &QPushButton::clicked, this, [this] { cmdGenerate_Click(); });
    // The cancel button: Escape closes the dialog as Close does.
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
}

AuditCriteria_Form::~AuditCriteria_Form() = default;

void AuditCriteria_Form::ShowForm(QWidget* owner)
{
    // The dialog lives on the stack for as long as the modal call runs, so each opening starts
    // with fresh criteria.
    AuditCriteria_Form form(owner);
    ShowModal(form);
}

void AuditCriteria_Form::cmdGenerate_Click()
{
    BatchReportSql::AuditCriteria criteria;
    // The criteria are read from the controls on each press, so nothing is carried over from an
    // earlier report.
    criteria.dates = m_dates->range();
    criteria.batchName = txtBatchName->text();
    criteria.userId = cboUserID->currentText();
    criteria.action = cboAction->currentData().toInt();
    const DocsSql::Statement statement = BatchReportSql::AuditQuery(DocsSql::CurrentDialect(), criteria);
    // A statement that was not built is said, not shown as an empty report.
    if (!statement.ok()) {
        Debug_Code::LogError(kAuditCriteriaModule, QStringLiteral("cmdGenerate_Click"), statement.refused);
        MsgBox(QStringLiteral("The report was not made: ") + statement.refused, MsgBoxStyle::Exclamation);
        return;
    }

    Audit_Report report;
    // The report gets the same batch name, user and statement that were just used, so what it is
    // told matches its query.
    report.mcStartDate = m_dates->startText();
    report.mcEndDate = m_dates->endText();
    report.mcBatchName = criteria.batchName;
    report.mcUserID = criteria.userId;
    // A negative code stands for no particular action: -1 gives "ALL", while 0 or above gives the
    // text of the chosen entry.
    report.ActionName = criteria.action >= 0 ? cboAction->currentText() : QStringLiteral("ALL");
    report.mcQuery = statement.sql;
    report.Show(this);
}
