/*
 * Edits the search settings of one field: ConfigureSearch keeps the field's index, LoadSettings
 * fills the controls from the live table and the stored choices, and SaveSettings writes them back
 * into the field object. The three lists share m_names and m_types, two lists with one entry per
 * table column in the same order, and each list item carries its position in them. OK and Test
 * take the same path, saving first and then checking that each list has a choice. Test then opens
 * DB_Search_Form, which reads the settings from the field and not from this dialog's controls.
 */
#include "zdx/designer/DB_SearchConfig_Form.h"

#include "audit/Database_Code.h"
#include "forms/FormControls_Code.h"
#include "forms/SettingsControlBinding.h"
#include "foundation/AppError.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "zdx/designer/DB_SearchQuery.h"
#include "zdx/designer/DB_Search_Form.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kConfigModule = QStringLiteral("DB_SearchConfig_Form");
// Holds an item's position in m_names. The row number would not do, because columns without a name
// get no row: names "ID", "" and "Name" make rows 0 and 1, which carry the positions 0 and 2.
constexpr int kColumnIndexRole = Qt::UserRole + 1;

// The list is made without a parent; adding it to the grid layout in the constructor gives it its
// owner. Only a list with one heading stretches its last section, so the two-column list keeps the
// widths set for it.
QTreeWidget* checkList(const char* name, const QStringList& headings)
{
    auto* list = new QTreeWidget;
    list->setObjectName(QLatin1String(name));
    list->setRootIsDecorated(false);
    list->setHeaderLabels(headings);
    list->header()->setStretchLastSection(headings.size() == 1);
    return list;
}
// Returns the stored positions in m_names, not row numbers, in the order of the rows. An empty
// result means that nothing is checked, which ValidateSelections relies on.
QList<int32_t> checkedColumns(const QTreeWidget& list)
{
    QList<int32_t> out;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list.topLevelItem(i);
        if (item->checkState(0) == Qt::Checked) out << item->data(0, kColumnIndexRole).toInt();
    }
    return out;
}
} // namespace

DB_SearchConfig_Form::DB_SearchConfig_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DB_SearchConfig_Form"));
    setWindowTitle(QStringLiteral("Velmora - ZDX ODBC Search"));
    auto* top = new QVBoxLayout(this);
    auto* options = new QGroupBox(QStringLiteral("Search Options"));
    auto* grid = new QGridLayout(options);
    SearchTitle_TextBox = new QLineEdit;
    SearchTitle_TextBox->setObjectName(QStringLiteral("SearchTitle_TextBox"));
    ReturnDelimiter_TextBox = new QLineEdit;
    ReturnDelimiter_TextBox->setObjectName(QStringLiteral("ReturnDelimiter_TextBox"));
    MaxRows_TextBox = new QLineEdit;
    MaxRows_TextBox->setObjectName(QStringLiteral("MaxRows_TextBox"));
    // Accepts digits or nothing, as an empty box stands for no limit. It says nothing about the
    // size of the number, which is settled when SaveSettings converts the text.
    MaxRows_TextBox->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), MaxRows_TextBox));
    grid->addWidget(new QLabel(QStringLiteral("Search Title")), 0, 0);
    grid->addWidget(SearchTitle_TextBox, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Return Delimiter")), 1, 0);
    grid->addWidget(ReturnDelimiter_TextBox, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Max Query Rows")), 1, 2);
    grid->addWidget(MaxRows_TextBox, 1, 3);
    Searchable_ListView =
        checkList("Searchable_ListView", {QStringLiteral("Searchable Columns"), QStringLiteral("Case")});
    Display_ListView = checkList("Display_ListView", {QStringLiteral("Display Columns")});
    Return_ListView = checkList("Return_ListView", {QStringLiteral("Return Columns")});
    Searchable_ListView->setColumnWidth(0, 170);
    grid->addWidget(Searchable_ListView, 2, 0, 1, 2);
    grid->addWidget(Display_ListView, 2, 2);
    grid->addWidget(Return_ListView, 2, 3);
    auto* hint = new QLabel(QStringLiteral("(Right click or press F4 to change a Column's case options)"));
    grid->addWidget(hint, 3, 0, 1, 2);
    top->addWidget(options, 1);

    Test_Button = new QPushButton(QStringLiteral("&Test"));
    Test_Button->setObjectName(QStringLiteral("Test_Button"));
    OK_Button = new QPushButton(QStringLiteral("&OK"));
    OK_Button->setObjectName(QStringLiteral("OK_Button"));
    Cancel_Button = new QPushButton(QStringLiteral("&Cancel"));
    Cancel_Button->setObjectName(QStringLiteral("Cancel_Button"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Test_Button);
    buttons->addStretch(1);
    buttons->addWidget(OK_Button);
    buttons->addWidget(Cancel_Button);
    // Push buttons in a dialog are auto-default unless told otherwise, so Enter in one of the text
    // boxes would press one of them.
    for (QPushButton* b : {Test_Button, OK_Button, Cancel_Button})
        b->setAutoDefault(false);
    top->addLayout(buttons);
    resize(640, 420);

    // Both objects need the filter: key presses reach the list itself, while the context menu
    // event of a right click arrives at its viewport. eventFilter compares against
    // Searchable_ListView, so the list has to exist before this point.
    Searchable_ListView->installEventFilter(this);
    Searchable_ListView->viewport()->installEventFilter(this);
    connect(Test_Button, &QPushButton::clicked, this, [this] { Test_Button_Click(); });
    // The dialog stays open when either step fails. The selections are checked after the save, so
    // a message about an empty list comes when the field already holds the new values.
    connect(OK_Button, &QPushButton::clicked, this, [this] {
        if (SaveSettingsOrTell() && ValidateSelections()) accept();
    });
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    FormControls_Code::PositionFormFromSettings(*this, QString(), true);
}

DB_SearchConfig_Form::~DB_SearchConfig_Form() = default;

// The index is kept rather than the field, and LoadSettings and SaveSettings each look the field
// up again by it. The caller is not told whether the dialog ended with OK or Cancel.
void DB_SearchConfig_Form::ConfigureSearch(int32_t fieldIndex)
{
    m_fieldIndex = fieldIndex;
    if (LoadSettings()) ShowModal(*this);
}

// Stops at the first match, so of two items with the same text the second stays as it was. A text
// that is not in the list changes nothing; this is how a saved column that has left the table
// drops out of the choices. Items already checked are not unchecked.
void DB_SearchConfig_Form::ListView_CheckItem(QTreeWidget& list, const QString& text,
                                              Qt::CaseSensitivity compare)
{
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list.topLevelItem(i);
        if (item->text(0).compare(text, compare) == 0) {
            item->setCheckState(0, Qt::Checked);
            return;
        }
    }
}

// Returns true only when the table's columns were read and every control was filled. The two early
// returns after a message leave the lambda without an error, so Trap's result could not tell them
// from success; the separate flag can.
bool DB_SearchConfig_Form::LoadSettings()
{
    bool loaded = false;
    DropResult(Trap(kConfigModule, QStringLiteral("LoadSettings"),
                    [&] {
                        ZDX_Class* zdx = RequireSettings().CurrentZDX();
                        // Without a current ZDX the field is null too, so the one check below
                        // covers both cases.
                        const auto field = zdx ? zdx->Fields().item_index(m_fieldIndex) : nullptr;
                        if (!field)
                            Err::raise(Err::InvalidProcedureCall, kConfigModule,
                                       QStringLiteral("No field %1").arg(m_fieldIndex));
                        Db::Connection db;
                        Db::ConnectionSettings connection;
                        connection.odbc = true;
                        connection.connectionString = field->ZDXODBCDSN();
                        connection.user = field->ZDXODBCUserid();
                        connection.password = field->ZDXODBCPassword();
                        if (!db.open(connection)) {
                            MsgBox(QStringLiteral("Error opening database '") + field->ZDXODBCDSN() +
                                       QStringLiteral("'\r\n") + db.lastError(),
                                   MsgBoxStyle::Exclamation);
                            return;
                        }
                        // Whatever the getter's name suggests, the text is placed directly after
                        // "from", so it has to be something that can stand there, such as a table
                        // or view name.
                        const QString table = field->ZDXODBCSQLStatement();
                        // The condition is never true, so the server describes the columns without
                        // sending a row, however large the table is.
                        const Db::Recordset columns = Database_Code::OpenRecordset(
                            db, QStringLiteral("Select * from ") + table + QStringLiteral(" where 0 = 1"));
                        if (columns.isNull()) {
                            MsgBox(QStringLiteral("Error getting table details for table '") + table +
                                       QStringLiteral("'\r\n") + db.lastError(),
                                   MsgBoxStyle::Exclamation);
                            return;
                        }
                        // Names and types come from the same recordset and are matched by
                        // position, so neither list may be filtered or sorted alone. Columns with
                        // an empty name stay in both and are passed over only when the rows are
                        // made.
                        m_names = Database_Code::GetFieldNames(columns);
                        m_types = Database_Code::GetFieldTypes(columns);
                        db.close();

                        SearchTitle_TextBox->setText(field->DB_SearchTitle());
                        const QList<int32_t> cases = field->DB_SearchableColumnsCase();
                        for (QTreeWidget* list : {Searchable_ListView, Display_ListView, Return_ListView}) {
                            // The form can be configured more than once, so rows of an earlier
                            // load are removed before the new ones are added.
                            list->clear();
                            for (int32_t i = 0; i < m_names.size(); ++i) {
                                if (m_names[i].isEmpty()) continue;
                                auto* item = new QTreeWidgetItem(list, {m_names[i]});
                                // The position goes with the item because the row number falls
                                // behind it as soon as one nameless column has been skipped.
                                item->setData(0, kColumnIndexRole, i);
                                item->setCheckState(0, Qt::Unchecked);
                                if (list == Searchable_ListView)
                                    item->setText(1, DB_SearchQuery::CaseModeName(cases.value(i, 0)));
                            }
                        }
                        // Saved choices follow the column names, not their positions.
                        const QStringList savedNames = field->DB_ColumnNames();
                        // Turns a saved position into its saved name and looks that name up in the
                        // fresh list. With the saved names "ID" and "Name" and the saved position
                        // 1, a table that now has "ID", "City" and "Name" gets "Name" checked,
                        // whose position is now 2. Positions outside the saved names are skipped.
                        const auto checkSaved = [&](QTreeWidget& list, const QList<int32_t>& saved) {
                            for (int32_t i : saved)
                                if (i >= 0 && i < savedNames.size())
                                    ListView_CheckItem(list, savedNames[i], Qt::CaseInsensitive);
                        };
                        checkSaved(*Searchable_ListView, field->DB_SearchableColumns());
                        checkSaved(*Display_ListView, field->DB_DisplayColumns());
                        checkSaved(*Return_ListView, field->DB_ReturnColumns());
                        // The stored limit as it is (one row included); 0, no limit, shows an empty box.
                        const int32_t maxRows = field->DB_MaxRows();
                        MaxRows_TextBox->setText(maxRows >= 1 ? QString::number(maxRows) : QString());
                        ReturnDelimiter_TextBox->setText(field->DB_ColumnDelimiter());
                        loaded = true;
                    }),
               "loaded is set only when every step ran, so an error leaves it false");
    return loaded;
}

// The position lists mean something only together with the names they index, so the names and
// types just read from the table are stored with them. DB_Search_Form later resolves the positions
// through these stored names.
bool DB_SearchConfig_Form::SaveSettings()
{
    return Trap(kConfigModule, QStringLiteral("SaveSettings"), [&] {
        ZDX_Class* zdx = RequireSettings().CurrentZDX();
        const auto field = zdx ? zdx->Fields().item_index(m_fieldIndex) : nullptr;
        if (!field)
            Err::raise(Err::InvalidProcedureCall, kConfigModule,
                       QStringLiteral("No field %1").arg(m_fieldIndex));
        field->setDB_SearchTitle(SearchTitle_TextBox->text());
        field->setDB_ColumnNames(m_names);
        field->setDB_ColumnTypes(m_types);
        field->setDB_SearchableColumns(checkedColumns(*Searchable_ListView));
        field->setDB_DisplayColumns(checkedColumns(*Display_ListView));
        field->setDB_ReturnColumns(checkedColumns(*Return_ListView));
        // Every column's case mode, indexed like the column names.
        QList<int32_t> cases(m_names.size(), 0);
        for (int i = 0; i < Searchable_ListView->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = Searchable_ListView->topLevelItem(i);
            // The index is in range because LoadSettings took it from a loop over m_names, and the
            // list being filled has that same size. Columns without a row keep the 0 they started
            // with. The mode is kept on screen only as its name, so it is turned back into a
            // number here.
            cases[item->data(0, kColumnIndexRole).toInt()] = DB_SearchQuery::CaseModeFromName(item->text(1));
        }
        field->setDB_SearchableColumnsCase(cases);
        static const QRegularExpression kUnsigned(QStringLiteral("^\\d+$"));
        const QString rows = MaxRows_TextBox->text();
        // "250" is stored as 250, and an empty box does not match and is stored as 0, no limit.
        // toInt also gives 0 for digits that do not fit an int, such as 3000000000.
        field->setDB_MaxRows(kUnsigned.match(rows).hasMatch() ? rows.toInt() : 0);
        field->setDB_ColumnDelimiter(ReturnDelimiter_TextBox->text());
    });
}

bool DB_SearchConfig_Form::SaveSettingsOrTell()
{
    // A text the settings file cannot hold is refused before anything is taken.
    if (SettingsBinding::RefuseUnstorableBox(this)) return false;
    // The reason shown below is read from the current error, so one left by earlier work must be
    // gone before SaveSettings runs.
    Err::clear();
    if (SaveSettings()) return true;
    const QString why = Err::current().description.trimmed();
    SettingsBinding::TellNotSaved(QStringLiteral("The search settings"),
                                  why.isEmpty() ? QStringLiteral("a value could not be taken") : why);
    return false;
}

// Reads the lists on screen, not the stored field. The checks run in the order of the table below
// and stop at the first empty list, so the operator gets one message at a time.
bool DB_SearchConfig_Form::ValidateSelections()
{
    const struct
    {
        QTreeWidget* list;
        const char* message;
        const char* title;
    } checks[] = {
        {Searchable_ListView, "Please select at least 1 column to search on.", "No Search Columns Selected"},
        {Display_ListView, "Please select at least 1 column to display.", "No Display Columns Selected"},
        {Return_ListView, "Please select at least 1 column to return.", "No Return Columns Selected"},
    };
    for (const auto& c : checks) {
        if (checkedColumns(*c.list).isEmpty()) {
            MsgBox(QLatin1String(c.message), MsgBoxStyle::Exclamation, QLatin1String(c.title));
            return false;
        }
    }
    return true;
}

// The settings have to be in the field before the trial search, since DB_Search_Form is given only
// the field's index and loads everything from there.
void DB_SearchConfig_Form::Test_Button_Click()
{
    if (!SaveSettingsOrTell() || !ValidateSelections()) return;
    DB_Search_Form search(this);
    // Search returns false when the operator cancels or the settings cannot be loaded, and then no
    // return value is shown.
    if (search.Search(m_fieldIndex))
        MsgBox(QStringLiteral("The return value would be '") + search.result() + QStringLiteral("'"),
               MsgBoxStyle::OKOnly, QStringLiteral("Velmora"));
}

// Changes only the text in the list's second column; the field gets the mode when SaveSettings
// reads that text back. The range is checked here because CaseModeName would turn a mode such as 7
// into "DB Default" without a word. Returns false, with nothing changed, when no column is current
// or the column cannot take the mode.
bool DB_SearchConfig_Form::SetSelectedCaseMode(int32_t mode)
{
    QTreeWidgetItem* item = Searchable_ListView->currentItem();
    if (!item || mode < 0 || mode > 4) return false;
    // A position without a type gives 0, which TypeGroupOf puts in the group Other, so such a
    // column takes mode 0 only.
    const int32_t type = m_types.value(item->data(0, kColumnIndexRole).toInt());
    if (mode != 0 && DB_SearchQuery::TypeGroupOf(type) != DB_SearchQuery::TypeGroup::Text) return false;
    item->setText(1, DB_SearchQuery::CaseModeName(mode));
    return true;
}

void DB_SearchConfig_Form::ShowCaseMenu()
{
    QTreeWidgetItem* item = Searchable_ListView->currentItem();
    if (!item) return;
    const int32_t current = DB_SearchQuery::CaseModeFromName(item->text(1));
    const bool text = DB_SearchQuery::TypeGroupOf(m_types.value(item->data(0, kColumnIndexRole).toInt())) ==
                      DB_SearchQuery::TypeGroup::Text;
    QMenu menu(QStringLiteral("Case"), this);
    // A caption's place in this array is its mode number, so the order must match CaseModeNames
    // and the case switch in BuildSearchSQL. The wording is the menu's own and is never read back.
    const char* captions[] = {"Database Default", "Ignore Case (Using Upper)", "Ignore Case (Using Lower)",
                              "User Input to Upper", "User Input to Lower"};
    for (int32_t mode = 0; mode < 5; ++mode) {
        QAction* action = menu.addAction(QLatin1String(captions[mode]));
        action->setCheckable(true);
        // For a column that is not text the first entry is the one checked and the one enabled,
        // whatever the list shows.
        action->setChecked(text ? mode == current : mode == 0);
        action->setEnabled(text || mode == 0);
        // The mode is captured by value, since the loop variable is gone by the time an entry is
        // chosen.
        connect(action, &QAction::triggered, this, [this, mode] {
            DropResult(SetSelectedCaseMode(mode),
                       "a mode a column cannot take is not offered; the list shows the mode");
        });
    }
    const QRect rect = Searchable_ListView->visualItemRect(item);
    // The item's rectangle is in viewport coordinates, so it is the viewport that maps it to the
    // screen. exec waits for the choice, which lets the menu be a local object.
    menu.exec(Searchable_ListView->viewport()->mapToGlobal(rect.bottomLeft()));
}

// Returning true keeps a handled event from the list; everything else goes on to QDialog.
bool DB_SearchConfig_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Searchable_ListView && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F4) {
        ShowCaseMenu();
        return true;
    }
    if (watched == Searchable_ListView->viewport() && event->type() == QEvent::ContextMenu) {
        const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        if (QTreeWidgetItem* item = Searchable_ListView->itemAt(menuEvent->pos())) {
            // ShowCaseMenu works on the current item, so the item under the pointer is made
            // current first. Otherwise the menu would change the column selected before.
            Searchable_ListView->setCurrentItem(item);
            ShowCaseMenu();
        }
        // A right click on the empty area below the rows is taken as well, but opens no menu.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// accept and reject both end here, so the window position is saved whichever way the dialog
// closes. The flag is set before the save is tried, so it is tried once for each form object.
void DB_SearchConfig_Form::done(int result)
{
    if (!m_positionSaved) {
        m_positionSaved = true;
        TrapAndGoOn(kConfigModule, QStringLiteral("Form_Unload"),
                    [&] { FormControls_Code::SaveFormPosition(*this, QString()); });
    }
    QDialog::done(result);
}
