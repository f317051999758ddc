#pragma once
// The mapping dialog of rule import: the rule list file, a look at the fields of its first
// line, and the column of the file that feeds each of the thirteen rule fields. Run Import
// hands the file and the columns to the import run (Routing_Code::RuleImport) and closes;
// Close leaves the file empty, so nothing is imported.

#include <QDialog>
#include <QList>
#include <QStringList>

#include <cstdint>

class QGroupBox;
class QLineEdit;
class QPushButton;

class RoutingImportRules_Form : public QDialog
{
    Q_OBJECT
public:
    explicit RoutingImportRules_Form(QWidget* parent = nullptr);
    ~RoutingImportRules_Form() override;

    void cmdInputBrowse_Click();
    void CmdViewFile_Click();
    void cmdShow_Click();
    void cmdImport_Click();
    void cmdHelp_Click();
    void cmdCancel_Click();
    // The fields of the file's first line into SampleFields (quote-aware split).
    [[nodiscard]] bool ReadImportRuleFile(const QString& path);

    // The fields of the file's first line: element 0 empty, element n field n.
    QStringList SampleFields{QString()};
    int32_t SampleFieldCount = 0;

    QLineEdit* txtInputFile = nullptr;
    QPushButton* cmdInputBrowse = nullptr;
    QPushButton* CmdViewFile = nullptr;
    QGroupBox* fraInputFieldMapping = nullptr;
    // The thirteen rows in the order of Routing_Code::RuleImportField (element 0 is row 1).
    QList<QLineEdit*> ColumnBoxes; // txtRule...Columns
    QList<QLineEdit*> DataBoxes;   // txtRule...Data
    QPushButton* cmdShow = nullptr;
    QPushButton* cmdImport = nullptr;
    QPushButton* cmdHelp = nullptr;
    QPushButton* cmdCancel = nullptr;

    void done(int result) override;

private:
    bool m_positionSaved = false;
};
