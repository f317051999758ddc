#pragma once
// The batch statistics report's criteria (user, date range), captioned with the
// application title and " - Statistics Report". Generate builds the report's statement in
// the library's dialect, hands it and the criteria to a Statistics_Report and shows the
// report modally; Exit closes the dialog. Opened modally from the batch list's Reports
// menu (ShowForm).

#include <QDialog>

class BatchReportDates;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;

class Statistics_Form : public QDialog
{
    Q_OBJECT
public:
    explicit Statistics_Form(QWidget* parent = nullptr);
    ~Statistics_Form() override;

    static void ShowForm(QWidget* owner);

    void cmdPrint_Click();

    QGroupBox* fraCriteria = nullptr;
    QLabel* lblUser = nullptr;
    QComboBox* cboUser = nullptr;
    QCheckBox* chkUseDates = nullptr;
    QLabel* lblStartDate = nullptr;
    QDateEdit* dtpStartDate = nullptr;
    QLabel* lblEndDate = nullptr;
    QDateEdit* dtpEndDate = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdExit = nullptr;

private:
    BatchReportDates* m_dates = nullptr;
};
