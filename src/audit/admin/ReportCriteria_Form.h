#pragma once
// The "Report Criteria" window: what to report from the work-audit database and the jobs'
// input folders, and how to deliver it. The criteria are kept as named report definitions
// (Report_Collection of the user settings; the current one follows LastReportName) with
// New, Copy, Save and Delete; Run Report runs the chosen work type's report (WorkReports)
// and opens, keeps or mails the file it writes. The window does not block the main window.

#include "audit/WorkReports.h"
#include "forms/SettingsControlBinding.h"
#include "foundation/ScreenPointer.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class Report_Class;

class ReportCriteria_Form : public QWidget
{
    Q_OBJECT
public:
    explicit ReportCriteria_Form(QWidget* parent = nullptr);
    ~ReportCriteria_Form() override;

    // The report box's choice: saves the settings, makes the chosen definition current
    // and loads it into the window.
    void Reports_ComboBox_Click();
    void Load_Report();
    // The controls into the current report and the report saved; false, told to the operator
    // with the edits kept on screen, when it was not stored.
    [[nodiscard]] bool SaveReport();
    // New (an empty name) and Copy (the current definition's name).
    void AddReport(const QString& copyFromName);
    void Delete_Button_Click();
    void RunReport_Button_Click();
    void Browse_Button_Click();
    void Type_OptionButton_Click(int index);
    void Jobs_OptionButton_Click();
    void Routes_OptionButton_Click();

    void RunCompletedReport() { RunDatabaseReport(WorkReports::Completed); }
    void RunInProgressReport() { RunDatabaseReport(WorkReports::InProgress); }
    void RunDeletedReport() { RunDatabaseReport(WorkReports::Deleted); }
    void RunRoutedReport() { RunDatabaseReport(WorkReports::Routed); }
    void RunOutstandingReport();

    // The indexes of the selected detail columns, ascending.
    QList<int32_t> SelectedDetailColumns() const;

    QLabel* Name_Label = nullptr;
    QComboBox* Reports_ComboBox = nullptr;
    QPushButton* Save_Button = nullptr;
    QPushButton* Delete_Button = nullptr;
    QPushButton* New_Button = nullptr;
    QPushButton* Copy_Button = nullptr;
    QGroupBox* Criteria_Frame = nullptr;
    QGroupBox* Type_Frame = nullptr;
    QList<QRadioButton*> Type_OptionButton; // "Type_OptionButton_0" .. "_4"
    QRadioButton* Jobs_OptionButton = nullptr;
    QRadioButton* Routes_OptionButton = nullptr;
    QLabel* TypeName_Label = nullptr;
    QComboBox* Name_ComboBox = nullptr;
    QDateEdit* From_DTPicker = nullptr;
    QDateEdit* To_DTPicker = nullptr;
    QLineEdit* PC_TextBox = nullptr;
    QLineEdit* User_TextBox = nullptr;
    QGroupBox* DetailsReport_Frame = nullptr;
    QLabel* SelectColumns_Label = nullptr;
    QListWidget* DetailColumn_ListBox = nullptr;
    QGroupBox* Output_Frame = nullptr;
    QRadioButton* Display_OptionButton = nullptr;
    QRadioButton* SaveToFolder_OptionButton = nullptr;
    QRadioButton* Email_OptionButton = nullptr;
    QLineEdit* ReportFolder_TextBox = nullptr;
    QPushButton* Browse_Button = nullptr;
    QGroupBox* ReportFormat_Frame = nullptr;
    QList<QRadioButton*> Format_Option; // "Format_Option_0" .. "_2"
    QPushButton* RunReport_Button = nullptr;
    QPushButton* Close_Button = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // DisableButtons for one scope, EnableButtons on every way out: the hourglass, and New,
    // Copy, Delete, Save Report, Run Report and Close disabled meanwhile.
    class ButtonsDisabled
    {
    public:
        explicit ButtonsDisabled(ReportCriteria_Form& form);
        ~ButtonsDisabled();
        ButtonsDisabled(const ButtonsDisabled&) = delete;
        ButtonsDisabled& operator=(const ButtonsDisabled&) = delete;

    private:
        ReportCriteria_Form& m_form;
        ScreenPointer::Scope m_pointer;
    };

    void buildWindow();
    void connectControls();
    void buildBindings();
    void DisableButtons();
    void EnableButtons();
    void FillDetailColumnList();
    void FillNameList(const QStringList& names);
    void SelectDetailColumns(const QString& stored, bool details);
    void SetOutputOption(int32_t option);
    int32_t GetOutputOption() const;
    void Display_OptionButton_Click();
    // Sets the report box's index and runs the choice, as the operator's choice does.
    void selectReportEntry(int index);
    Report_Class* report() const;
    int32_t chosenType() const;   // -1: none
    int32_t chosenFormat() const; // 0 when none
    WorkReports::Criteria criteria(WorkReports::WorkType type) const;
    // The output file's path for this run, by the output and format options.
    QString outputPath() const;
    // Hands a written report on: mails it to whom the operator addresses in the e-mail
    // window and deletes it, or opens it.
    void deliver(const QString& path);
    // Says the report could not be written, with the reason (unless the writer has said so).
    void tellNotWritten(const QString& error);
    void RunDatabaseReport(WorkReports::WorkType type);

    QList<SettingsControlBinding> m_bindings;
    bool m_selectingReport = false;
};
