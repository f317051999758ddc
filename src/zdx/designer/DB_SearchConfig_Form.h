#pragma once
// The configuration of a field's database search: reads the columns of the field's table
// or view through its ODBC data source and stores which the operator searches on (with a
// case mode each), which the result list shows and which make up the returned value, the
// search title, the delimiter and the row limit.

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class DB_SearchConfig_Form : public QDialog
{
    Q_OBJECT
public:
    explicit DB_SearchConfig_Form(QWidget* parent = nullptr);
    ~DB_SearchConfig_Form() override;

    // Configures the search of field fieldIndex (0-based) of the current ZDX: reads the
    // table's columns and shows the dialog modally; nothing is shown when the database or
    // the table cannot be read (a message says why).
    void ConfigureSearch(int32_t fieldIndex);

    // Checks the first item whose text equals text (compare: Qt::CaseSensitivity).
    static void ListView_CheckItem(QTreeWidget& list, const QString& text, Qt::CaseSensitivity compare);

    void done(int result) override;

    QLineEdit* SearchTitle_TextBox = nullptr;
    QLineEdit* ReturnDelimiter_TextBox = nullptr;
    QLineEdit* MaxRows_TextBox = nullptr;
    QTreeWidget* Searchable_ListView = nullptr; // column name, case mode
    QTreeWidget* Display_ListView = nullptr;
    QTreeWidget* Return_ListView = nullptr;
    QPushButton* Test_Button = nullptr;
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

    // Opens the "Case" menu for the selected searchable column (right click or F4).
    void ShowCaseMenu();
    // Sets the selected searchable column's case mode (0 to 4) as the menu does; modes
    // other than 0 only for text columns.
    [[nodiscard]] bool SetSelectedCaseMode(int32_t mode);

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] bool LoadSettings();
    [[nodiscard]] bool SaveSettings();
    // SaveSettings after the check for a text the settings file cannot hold; a refusal or a
    // failure is told to the operator.
    [[nodiscard]] bool SaveSettingsOrTell();
    [[nodiscard]] bool ValidateSelections();
    void Test_Button_Click();

    int32_t m_fieldIndex = -1;
    QStringList m_names;
    QList<int32_t> m_types;
    bool m_positionSaved = false;
};
