#pragma once
// The ODBC settings of one field of the current ZDX: the data source, login, the SQL
// statement (or, for the operator's search, the table or view) and when the list is built,
// either for the field's lookup list or for its ODBC validation. The dialog writes into
// the field; the ZDX Admin window stores the ZDX.

#include <QDialog>
#include <QList>

#include <cstdint>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class ZDX_ODBC_Form : public QDialog
{
    Q_OBJECT
public:
    explicit ZDX_ODBC_Form(QWidget* parent = nullptr);
    ~ZDX_ODBC_Form() override;

    // Edits the validation settings (validation true) or the lookup-list settings of field
    // fieldIndex (the ZDX Admin window's CurrentIndex; -1, the field defaults, shows the
    // design values and stores nothing); shows the dialog modally.
    void ConfigureODBC(bool validation, int32_t fieldIndex);

    void done(int result) override;

    QList<QRadioButton*> Connection_OptionButton;
    QPushButton* ConfigureSearch_Button = nullptr;
    QLineEdit* DSN_Textbox = nullptr;
    QLineEdit* UserID_TextBox = nullptr;
    QLineEdit* Password_TextBox = nullptr;
    QGroupBox* SQL_Statement_Frame = nullptr;
    QPlainTextEdit* SQL_Statement_TextBox = nullptr;
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

private:
    void LoadODBC_Settings();
    // Takes the connection into the field (stored by ZDX Admin's OK); false, told to the
    // operator, when it could not be taken.
    [[nodiscard]] bool SaveODBC_Settings();
    void Connection_OptionButton_Click(int option);
    void ConfigureSearch_Button_Click();
    void OK_Button_Click();
    int selectedOption() const;

    bool m_validation = false;
    int32_t m_fieldIndex = -1;
    bool m_positionSaved = false;
};
