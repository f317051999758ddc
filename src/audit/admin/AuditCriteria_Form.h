#pragma once
// "Audit Report Criteria": the batch audit report's criteria (action, user, batch name,
// date range). Generate builds the report's statement in the library's dialect, hands it
// and the criteria to an Audit_Report and shows the report modally; Close closes the
// dialog. Opened modally from the batch list's Reports menu (ShowForm).

#include <QDialog>

class BatchReportDates;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class AuditCriteria_Form : public QDialog
{
    Q_OBJECT
public:
    explicit AuditCriteria_Form(QWidget* parent = nullptr);
    ~AuditCriteria_Form() override;

    // Loads the dialog and shows it modally (ShowModal).
    static void ShowForm(QWidget* owner);

    void cmdGenerate_Click();

    QLabel* lblAction = nullptr;
    QComboBox* cboAction = nullptr;
    QLabel* lblUserID = nullptr;
    QComboBox* cboUserID = nullptr;
    QLabel* lblBatchName = nullptr;
    QLineEdit* txtBatchName = nullptr;
    QGroupBox* fraDates = nullptr;
    QCheckBox* chkUseDates = nullptr;
    QLabel* lblStartDate = nullptr;
    QDateEdit* dtpStartDate = nullptr;
    QLabel* lblEndDate = nullptr;
    QDateEdit* dtpEndDate = nullptr;
    QPushButton* cmdGenerate = nullptr;
    QPushButton* cmdExit = nullptr;

private:
    BatchReportDates* m_dates = nullptr;
};
