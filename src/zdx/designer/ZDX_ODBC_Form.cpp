/*
 * Edits the ODBC connection of one field, keeping the values for its lookup list apart from those
 * for its validation. ConfigureODBC notes which set and which field, LoadODBC_Settings copies that
 * set into the controls, and the modal dialog runs until it is closed. OK and Configure Search
 * both go through SaveODBC_Settings, which writes the controls back into the same set. A radio
 * button's position in its list is the stored option number, so loading, saving and the checks on
 * OK depend on the order in which the constructor makes the buttons.
 */
#include "zdx/designer/ZDX_ODBC_Form.h"

#include "forms/FormControls_Code.h"
#include "forms/SettingsControlBinding.h"
#include "foundation/AppError.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "zdx/designer/DB_SearchConfig_Form.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const QString kOdbcModule = QStringLiteral("ZDX_ODBC_Form");
// Line breaks of the SQL text are held in the field as these four characters, a backslash and then
// 013. Loading and saving must use the same mark, or a statement would not come back as typed.
const QString kStoredBreak = QStringLiteral("\\013");
constexpr int kUserSearch = 5;

// Looks the field up anew at each call, in whichever ZDX is current then. A negative index or no
// current ZDX gives null, so callers test the result.
std::shared_ptr<ZDX_Field_Class> fieldAt(int32_t index)
{
    ZDX_Class* zdx = RequireSettings().CurrentZDX();
    return zdx && index >= 0 ? zdx->Fields().item_index(index) : nullptr;
}
} // namespace

ZDX_ODBC_Form::ZDX_ODBC_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ZDX_ODBC_Form"));
    setWindowTitle(QStringLiteral("ZDX ODBC Settings"));
    auto* top = new QVBoxLayout(this);
    auto* connector = new QGroupBox(QStringLiteral("Connector Options"));
    auto* options = new QVBoxLayout(connector);
    auto* group = new QButtonGroup(this);
    const char* captions[] = {"Disabled",
                              "Build List Now Once Only",
                              "Build List At Each ZDX Startup",
                              "Build List Each Time New Document Is Processed",
                              "Return value based on a placeholder value <<F?>>",
                              "User Search of a table/view during ZDX processing"};
    // The loop index becomes the button's id in the group, its place in Connection_OptionButton
    // and the number stored in the field. Reordering the captions would change the meaning of
    // options already stored.
    for (int i = 0; i < 6; ++i) {
        auto* option = new QRadioButton(QLatin1String(captions[i]));
        option->setObjectName(QStringLiteral("Connection_OptionButton_%1").arg(i));
        group->addButton(option, i);
        options->addWidget(option);
        Connection_OptionButton << option;
    }
    ConfigureSearch_Button = new QPushButton(QStringLiteral("Configure Search"));
    ConfigureSearch_Button->setObjectName(QStringLiteral("ConfigureSearch_Button"));
    options->addWidget(ConfigureSearch_Button, 0, Qt::AlignRight);
    top->addWidget(connector);

    auto* details = new QGroupBox(QStringLiteral("Connection Details"));
    auto* form = new QFormLayout(details);
    DSN_Textbox = new QLineEdit;
    DSN_Textbox->setObjectName(QStringLiteral("DSN_Textbox"));
    UserID_TextBox = new QLineEdit;
    UserID_TextBox->setObjectName(QStringLiteral("UserID_TextBox"));
    Password_TextBox = new QLineEdit;
    Password_TextBox->setObjectName(QStringLiteral("Password_TextBox"));
    Password_TextBox->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("DSN"), DSN_Textbox);
    form->addRow(QStringLiteral("Userid"), UserID_TextBox);
    form->addRow(QStringLiteral("Password"), Password_TextBox);
    top->addWidget(details);

    SQL_Statement_Frame = new QGroupBox(QStringLiteral("SQL Statement"));
    SQL_Statement_Frame->setObjectName(QStringLiteral("SQL_Statement_Frame"));
    auto* sql = new QVBoxLayout(SQL_Statement_Frame);
    SQL_Statement_TextBox = new QPlainTextEdit;
    SQL_Statement_TextBox->setObjectName(QStringLiteral("SQL_Statement_TextBox"));
    sql->addWidget(SQL_Statement_TextBox);
    top->addWidget(SQL_Statement_Frame, 1);

    OK_Button = new QPushButton(QStringLiteral("&OK"));
    OK_Button->setObjectName(QStringLiteral("OK_Button"));
    Cancel_Button = new QPushButton(QStringLiteral("&Cancel"));
    Cancel_Button->setObjectName(QStringLiteral("Cancel_Button"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OK_Button);
    buttons->addWidget(Cancel_Button);
    for (QPushButton* b : {OK_Button, Cancel_Button, ConfigureSearch_Button})
        b->setAutoDefault(false);
    top->addLayout(buttons);

    // idClicked comes from a click, not from setChecked, so code that checks a button itself has
    // to call Connection_OptionButton_Click as well.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { Connection_OptionButton_Click(id); });
    connect(ConfigureSearch_Button, &QPushButton::clicked, this, [this] { ConfigureSearch_Button_Click(); });
    connect(OK_Button, &QPushButton::clicked, this, [this] { OK_Button_Click(); });
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    FormControls_Code::PositionFormFromSettings(*this, QStringLiteral("ZDXODBC"), true);
}

ZDX_ODBC_Form::~ZDX_ODBC_Form() = default;

// Both members are set before the load, because LoadODBC_Settings and later SaveODBC_Settings read
// them to pick the field and the set of values.
void ZDX_ODBC_Form::ConfigureODBC(bool validation, int32_t fieldIndex)
{
    m_validation = validation;
    m_fieldIndex = fieldIndex;
    LoadODBC_Settings();
    ShowModal(*this);
}

int ZDX_ODBC_Form::selectedOption() const
{
    for (int i = 0; i < Connection_OptionButton.size(); ++i)
        if (Connection_OptionButton[i]->isChecked()) return i;
    return 0;
}

// Adapts the window to the option without storing anything: the one text box holds a table or view
// name for option 5 and an SQL statement for the others, and Configure Search is enabled for
// option 5 alone.
void ZDX_ODBC_Form::Connection_OptionButton_Click(int option)
{
    const bool search = option == kUserSearch;
    SQL_Statement_Frame->setTitle(search ? QStringLiteral("Table or View Name")
                                         : QStringLiteral("SQL Statement"));
    SQL_Statement_TextBox->setToolTip(
        search ? QStringLiteral("Enter the table or view name here")
               : QStringLiteral(
                     "Enter your properly contructed SQL statement here (e.g. select tablename.columnname "
                     "from tablename)"));
    ConfigureSearch_Button->setEnabled(search);
}

void ZDX_ODBC_Form::LoadODBC_Settings()
{
    const ScreenPointer::Scope hourglass;
    // Showing the stored connection: a failure is logged and the window shows what it could.
    TrapAndGoOn(kOdbcModule, QStringLiteral("LoadODBC_Settings"), [&] {
        // Validation builds no list: only "Disabled" and the placeholder value are offered.
        for (int i : {1, 2, 3, 5})
            Connection_OptionButton[i]->setEnabled(!m_validation);
        int option = 0;
        if (const auto field = fieldAt(m_fieldIndex)) {
            DSN_Textbox->setText(m_validation ? field->ZDXValidateODBCDSN() : field->ZDXODBCDSN());
            UserID_TextBox->setText(m_validation ? field->ZDXValidateODBCUserid() : field->ZDXODBCUserid());
            Password_TextBox->setText(m_validation ? field->ZDXValidateODBCPassword()
                                                   : field->ZDXODBCPassword());
            const QString sql =
                m_validation ? field->ZDXValidateODBCSQLStatement() : field->ZDXODBCSQLStatement();
            // The replace works on a copy, since sql is const and QString::replace edits in place.
            // A stored a\013b is shown as a and b on two lines.
            SQL_Statement_TextBox->setPlainText(QString(sql).replace(kStoredBreak, QStringLiteral("\n")));
            option =
                m_validation ? field->ZDXRebuildValidateODBCLookupList() : field->ZDXRebuildODBCLookupList();
        }
        // A stored number outside the list would index past its end, so 6 or -1, for instance, is
        // shown as Disabled.
        if (option < 0 || option >= Connection_OptionButton.size()) option = 0;
        Connection_OptionButton[option]->setChecked(true);
        Connection_OptionButton_Click(option);
    });
}

// Writes the five values of the set chosen by m_validation and leaves the other set alone. With no
// field, as for index -1, it returns false and writes nothing.
bool ZDX_ODBC_Form::SaveODBC_Settings()
{
    const auto field = fieldAt(m_fieldIndex);
    if (!field) return false;
    const ScreenPointer::Scope hourglass;
    // Cleared first so that the reason read below cannot be one left over from an earlier error.
    Err::clear();
    const bool taken = Trap(kOdbcModule, QStringLiteral("SaveODBC_Settings"), [&] {
        QString sql = SQL_Statement_TextBox->toPlainText();
        // The pair has to go before the single character: replacing the line feed first would
        // leave a carriage return in front of the mark.
        sql.replace(QStringLiteral("\r\n"), kStoredBreak).replace(u'\n', kStoredBreak);
        if (m_validation) {
            field->setZDXValidateODBCDSN(DSN_Textbox->text());
            field->setZDXValidateODBCUserid(UserID_TextBox->text());
            field->setZDXValidateODBCPassword(Password_TextBox->text());
            field->setZDXValidateODBCSQLStatement(sql);
            field->setZDXRebuildValidateODBCLookupList(selectedOption());
        } else {
            field->setZDXODBCDSN(DSN_Textbox->text());
            field->setZDXODBCUserid(UserID_TextBox->text());
            field->setZDXODBCPassword(Password_TextBox->text());
            field->setZDXODBCSQLStatement(sql);
            field->setZDXRebuildODBCLookupList(selectedOption());
        }
    });
    if (!taken) {
        const QString why = Err::current().description.trimmed();
        SettingsBinding::TellNotSaved(QStringLiteral("The ODBC settings"),
                                      why.isEmpty() ? QStringLiteral("a value could not be taken") : why);
    }
    return taken;
}

// Saves before it checks, because the search dialog is given just the field index and the field
// must hold the connection by then. The values therefore stay in the field when a blank DSN or
// table name stops the step, and a later Cancel of this window does not put the old ones back.
void ZDX_ODBC_Form::ConfigureSearch_Button_Click()
{
    // The search is configured over the connection as shown; one not taken is told of
    // (SaveODBC_Settings) and the search not opened.
    TrapAndGoOn(kOdbcModule, QStringLiteral("ConfigrueSearch"), [&] {
        if (SettingsBinding::RefuseUnstorableBox(this) || !SaveODBC_Settings()) return;
        if (DSN_Textbox->text().trimmed().isEmpty()) {
            MsgBox(QStringLiteral("DSN is a mandatory field!"), MsgBoxStyle::Critical);
            DSN_Textbox->setFocus();
            return;
        }
        if (SQL_Statement_TextBox->toPlainText().trimmed().isEmpty()) {
            MsgBox(QStringLiteral("Table/View name is a mandatory field!"), MsgBoxStyle::Critical);
            SQL_Statement_TextBox->setFocus();
            return;
        }
        DB_SearchConfig_Form config(this);
        config.ConfigureSearch(m_fieldIndex);
        QCoreApplication::processEvents();
    });
}

// Disabled may be saved with empty boxes; the other options need a DSN and a statement or table
// name. Both checks come before the save, so a refusal by them changes nothing in the field.
void ZDX_ODBC_Form::OK_Button_Click()
{
    const bool disabled = selectedOption() == 0;
    if (DSN_Textbox->text().isEmpty() && !disabled) {
        MsgBox(QStringLiteral("ODBC DSN must not be blank!"), MsgBoxStyle::Critical);
        DSN_Textbox->setFocus();
        return;
    }
    if (SQL_Statement_TextBox->toPlainText().isEmpty() && !disabled) {
        MsgBox(QStringLiteral("ODBC SQL Statement must not be blank!"), MsgBoxStyle::Critical);
        SQL_Statement_TextBox->setFocus();
        return;
    }
    if (SettingsBinding::RefuseUnstorableBox(this) || !SaveODBC_Settings()) return;
    // A user search needs searchable, display and return columns, which this window does not edit
    // itself. The field is asked for them after the save, and a single empty one is enough to fall
    // back to Disabled.
    if (selectedOption() == kUserSearch) {
        const auto field = fieldAt(m_fieldIndex);
        if (field && (field->DB_SearchableColumns().isEmpty() || field->DB_DisplayColumns().isEmpty() ||
                      field->DB_ReturnColumns().isEmpty())) {
            MsgBox(QStringLiteral(
                       "Disabling lookup as search columns are not properly configured. Press Configure "
                       "Search to set the search columns"),
                   MsgBoxStyle::Exclamation, QStringLiteral("Lookup Disabled"));
            Connection_OptionButton[0]->setChecked(true);
            Connection_OptionButton_Click(0);
            // Option 5 was already saved above, so a second save is needed to put 0 over it. With
            // Disabled chosen, the next OK skips both the empty checks and the column check.
            DropResult(SaveODBC_Settings(),
                       "a failure was told by SaveODBC_Settings; the window stays open either way");
            return;
        }
    }
    accept();
}

// accept and reject both end here, and so do Escape and the window's close button through reject,
// which makes this the one place for storing the position.
void ZDX_ODBC_Form::done(int result)
{
    if (!m_positionSaved) {
        m_positionSaved = true;
        TrapAndGoOn(kOdbcModule, QStringLiteral("Form_Unload"),
                    [&] { FormControls_Code::SaveFormPosition(*this, QStringLiteral("ZDXODBC")); });
    }
    QDialog::done(result);
}
