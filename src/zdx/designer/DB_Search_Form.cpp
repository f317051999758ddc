/*
 * Runs a field's search for the operator and hands back the value of the row picked. Search copies
 * the field's settings into members, builds one criteria row for each searchable column and shows
 * the form modally. The Search button checks the criteria, and PerformSearch then opens a
 * connection for that one search and fills the result grid. SelectValue composes the result and
 * clears m_cancelled, which is what makes Search return true. m_columns ties the steps together:
 * its order is that of the select list, the grid's columns and the positions of the returned
 * value.
 */
#include "zdx/designer/DB_Search_Form.h"

#include "audit/Database_Code.h"
#include "forms/FormControls_Code.h"
#include "foundation/AppError.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString kSearchModule = QStringLiteral("DB_Search_Form");
// The order must match the header labels set in the constructor.
enum CriteriaColumn { NameColumn, OperatorColumn, ValueColumn };

// The grid's text is also what SelectValue returns, so the form chosen here, such as ISO for
// dates, ends up in the field. Null becomes an empty text, and one carriage return at the end is
// dropped.
QString cellText(const QVariant& value)
{
    if (value.isNull()) return QString();
    QString text =
        value.metaType().id() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate) : value.toString();
    if (text.endsWith(u'\r')) text.chop(1);
    return text;
}
} // namespace

DB_Search_Form::DB_Search_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DB_Search_Form"));
    setWindowTitle(QStringLiteral("Search For"));
    auto* top = new QVBoxLayout(this);

    Criteria_Frame = new QGroupBox(QStringLiteral("Search Criteria"));
    Criteria_Frame->setObjectName(QStringLiteral("Criteria_Frame"));
    auto* criteriaLayout = new QVBoxLayout(Criteria_Frame);
    Criteria_Grid = new QTableWidget(0, 3);
    Criteria_Grid->setObjectName(QStringLiteral("Criteria_Grid"));
    Criteria_Grid->setHorizontalHeaderLabels(
        {QStringLiteral("Column"), QStringLiteral("Operator"), QStringLiteral("Value(s)")});
    Criteria_Grid->verticalHeader()->setVisible(false);
    Criteria_Grid->setColumnWidth(NameColumn, 167);
    Criteria_Grid->setColumnWidth(OperatorColumn, 110);
    Criteria_Grid->horizontalHeader()->setStretchLastSection(true);
    criteriaLayout->addWidget(Criteria_Grid);
    Search_Button = new QPushButton(QStringLiteral("&Search"));
    Search_Button->setObjectName(QStringLiteral("Search_Button"));
    auto* searchRow = new QHBoxLayout;
    searchRow->addStretch(1);
    searchRow->addWidget(Search_Button);
    criteriaLayout->addLayout(searchRow);
    top->addWidget(Criteria_Frame);

    Results_Frame = new QGroupBox(QStringLiteral("Search Results"));
    Results_Frame->setObjectName(QStringLiteral("Results_Frame"));
    auto* resultsLayout = new QVBoxLayout(Results_Frame);
    Results_Grid = new QTableWidget;
    Results_Grid->setObjectName(QStringLiteral("Results_Grid"));
    Results_Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Results_Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The returned value is put together from these cells, so they must keep what the search
    // delivered.
    Results_Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Results_Grid->verticalHeader()->setVisible(false);
    // The grid's enabled state tells whether it holds real rows. The OK button, the double click
    // and SelectValue depend on it, so it starts disabled.
    Results_Grid->setEnabled(false);
    resultsLayout->addWidget(Results_Grid, 1);
    Status_Label = new QLabel;
    Status_Label->setObjectName(QStringLiteral("Status_Label"));
    resultsLayout->addWidget(Status_Label);
    top->addWidget(Results_Frame, 1);

    OK_Button = new QPushButton(QStringLiteral("&OK"));
    OK_Button->setObjectName(QStringLiteral("OK_Button"));
    OK_Button->setEnabled(false);
    Cancel_Button = new QPushButton(QStringLiteral("&Cancel"));
    Cancel_Button->setObjectName(QStringLiteral("Cancel_Button"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OK_Button);
    buttons->addWidget(Cancel_Button);
    top->addLayout(buttons);
    // Keeps Enter, pressed while the criteria are being filled in, from setting off one of the
    // buttons.
    for (QPushButton* b : {Search_Button, OK_Button, Cancel_Button})
        b->setAutoDefault(false);
    resize(620, 480);

    connect(Search_Button, &QPushButton::clicked, this, [this] { Search_Button_Click(); });
    connect(OK_Button, &QPushButton::clicked, this, [this] { SelectValue(); });
    connect(Cancel_Button, &QPushButton::clicked, this, [this] {
        m_cancelled = true;
        reject();
    });
    // Looks at the enabled state as well as the selection, so the blank row shown for an empty
    // result can never enable OK.
    connect(Results_Grid, &QTableWidget::itemSelectionChanged, this, [this] {
        OK_Button->setEnabled(Results_Grid->isEnabled() && !Results_Grid->selectedItems().isEmpty());
    });
    // Goes by the OK button's state, so a double click can do no more than the button could.
    connect(Results_Grid, &QTableWidget::cellDoubleClicked, this, [this] {
        if (OK_Button->isEnabled()) SelectValue();
    });
    FormControls_Code::PositionFormFromSettings(*this, QString(), true);
}

DB_Search_Form::~DB_Search_Form() = default;

// The result is meaningful only after a return of true. When the settings cannot be loaded, the
// form is not shown and false comes back at once.
bool DB_Search_Form::Search(int32_t fieldIndex)
{
    // Starting as cancelled covers the ways of closing that have no handler of their own, such as
    // Esc or the window's close button.
    m_cancelled = true;
    m_result.clear();
    if (!LoadFieldSettings(fieldIndex)) return false;
    InitCriteriaGrid();
    ShowModal(*this);
    return !m_cancelled;
}

// Copies all that the search needs, so the later steps do not go back to the field. The lists of
// searchable names, types and case modes are filled in one pass and share their positions, which
// are also the row numbers of the criteria grid.
bool DB_Search_Form::LoadFieldSettings(int32_t fieldIndex)
{
    return Trap(kSearchModule, QStringLiteral("LoadFieldSettings"), [&] {
        ZDX_Class* zdx = RequireSettings().CurrentZDX();
        const auto field = zdx ? zdx->Fields().item_index(fieldIndex) : nullptr;
        if (!field)
            Err::raise(Err::InvalidProcedureCall, kSearchModule,
                       QStringLiteral("No field %1").arg(fieldIndex));
        m_dsn = field->ZDXODBCDSN();
        m_user = field->ZDXODBCUserid();
        m_password = field->ZDXODBCPassword();
        m_table = field->ZDXODBCSQLStatement();
        m_delimiter = field->DB_ColumnDelimiter();
        // A negative limit is treated as 0, no limit, so the later tests need only ask whether it
        // is above 0.
        m_maxRows = std::max<int32_t>(field->DB_MaxRows(), 0);
        const QStringList names = field->DB_ColumnNames();
        const QList<int32_t> types = field->DB_ColumnTypes();
        const QList<int32_t> cases = field->DB_SearchableColumnsCase();
        // Resolves stored positions to names in the given order and leaves out those beyond the
        // stored names.
        const auto namesAt = [&](const QList<int32_t>& indexes) {
            QStringList out;
            for (int32_t i : indexes)
                if (i >= 0 && i < names.size()) out << names[i];
            return out;
        };
        m_searchNames.clear();
        m_searchTypes.clear();
        m_searchCases.clear();
        for (int32_t i : field->DB_SearchableColumns()) {
            // Skips before anything is added, so the three lists keep the same length. With the
            // names ID, Name, City and the searchable positions 2, 5, 0, the rows are City and ID.
            if (i < 0 || i >= names.size()) continue;
            m_searchNames << names[i];
            // A column without a stored type counts as 202, which TypeGroupOf places among the
            // text types.
            m_searchTypes << types.value(i, 202);
            m_searchCases << cases.value(i, 0);
        }
        m_columns = DB_SearchQuery::BuildResultColumns(namesAt(field->DB_DisplayColumns()),
                                                       namesAt(field->DB_ReturnColumns()));
        const QString title = field->DB_SearchTitle();
        // Without a title of its own the search keeps the "Search For" set in the constructor.
        if (!title.isEmpty()) setWindowTitle(title);
    });
}

void DB_Search_Form::InitCriteriaGrid()
{
    Criteria_Grid->setRowCount(int(m_searchNames.size()));
    for (int row = 0; row < m_searchNames.size(); ++row) {
        auto* name = new QTableWidgetItem(m_searchNames[row]);
        // Enabled alone means neither editable nor selectable, so the column name cannot be
        // overwritten.
        name->setFlags(Qt::ItemIsEnabled);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        name->setBackground(QColor(0xC0, 0xC0, 0xC0));
        Criteria_Grid->setItem(row, NameColumn, name);
        auto* operators = new QComboBox;
        operators->setObjectName(QStringLiteral("Operator_ComboBox_%1").arg(row));
        operators->addItems(DB_SearchQuery::OperatorsFor(m_searchTypes[row]));
        operators->setCurrentText(DB_SearchQuery::DefaultOperator(m_searchTypes[row]));
        // The grid takes ownership of the combo box, and criteria() finds it again through the
        // cell.
        Criteria_Grid->setCellWidget(row, OperatorColumn, operators);
        Criteria_Grid->setItem(row, ValueColumn, new QTableWidgetItem(QString()));
    }
    // Shown in red, so a plain status cannot replace it before the next search.
    if (m_searchNames.isEmpty())
        showStatus(QStringLiteral("No searchable columns defined"), true);
    else
        Criteria_Grid->setCurrentCell(0, ValueColumn);
}

// Reads the controls afresh at each call, once for the check and again for each statement built.
// Rows without a value are included, as ValidateCriteria and BuildSearchSQL both pass over them.
QList<DB_SearchQuery::Criterion> DB_Search_Form::criteria() const
{
    QList<DB_SearchQuery::Criterion> out;
    for (int row = 0; row < Criteria_Grid->rowCount(); ++row) {
        DB_SearchQuery::Criterion c;
        c.column = m_searchNames.value(row);
        c.typeCode = m_searchTypes.value(row);
        c.caseMode = m_searchCases.value(row);
        // Without a combo box the operator stays empty, and BuildSearchSQL leaves such a row out.
        if (auto* operators = qobject_cast<QComboBox*>(Criteria_Grid->cellWidget(row, OperatorColumn)))
            c.op = operators->currentText();
        if (QTableWidgetItem* value = Criteria_Grid->item(row, ValueColumn)) c.value = value->text();
        out << c;
    }
    return out;
}

void DB_Search_Form::showStatus(const QString& text, bool red)
{
    // A red status stays until the next search.
    if (m_redStatus && !red) return;
    // A red text can replace any status, a plain one only another plain one. PerformSearch can
    // therefore show the record count first and put the limit warning over it.
    m_redStatus = red;
    Status_Label->setStyleSheet(red ? QStringLiteral("color: red;") : QString());
    Status_Label->setText(text);
    Status_Label->setVisible(true);
}

void DB_Search_Form::Search_Button_Click()
{
    // Leaving the current cell makes the grid take over the text of an editor still open.
    // Otherwise criteria() would miss what was just typed.
    Criteria_Grid->setCurrentCell(-1, -1);
    Status_Label->setVisible(false);
    // Must be reset before the search, or a red status from the last one would hold back the new
    // record count.
    m_redStatus = false;
    // Bad values have to be stopped here, since BuildSearchSQL converts them without reporting a
    // failure.
    const QStringList messages = DB_SearchQuery::ValidateCriteria(criteria());
    if (!messages.isEmpty()) {
        showStatus(QStringLiteral("Invalid Search Criteria"), true);
        MsgBox(messages.join(u'\n'), MsgBoxStyle::Critical, QStringLiteral("Invalid Search Criteria"));
        return;
    }
    // Lasts until the function returns and so spans the whole search. It is made after the check,
    // so the message about invalid criteria comes before it.
    const ScreenPointer::Scope busy;
    PerformSearch();
}

void DB_Search_Form::PerformSearch()
{
    // A search that could not be made is told, not shown as a search that found nothing.
    Err::clear();
    // Failures to connect or to query are told inside and end the lambda normally. The message
    // below is for errors raised on the way.
    if (!Trap(kSearchModule, QStringLiteral("PerformSearch"), [&] {
            Db::Connection db;
            Db::ConnectionSettings connection;
            connection.odbc = true;
            connection.connectionString = m_dsn;
            connection.user = m_user;
            connection.password = m_password;
            Db::Recordset rows;
            bool opened = db.open(connection);
            const auto quote = [&](const QString& name) { return db.identifier(name); };
            if (opened) {
                const auto statement = DB_SearchQuery::BuildSearchSQL(m_columns.names, m_table, criteria(),
                                                                      m_maxRows, db.dialect(), quote);
                rows = Database_Code::OpenRecordset(db, statement.sql, statement.values);
                if (rows.isNull() && m_maxRows > 0) {
                    // A server without the limit's form: once more without it.
                    const auto plain = DB_SearchQuery::BuildSearchSQL(m_columns.names, m_table, criteria(), 0,
                                                                      db.dialect(), quote);
                    // This answer may hold more rows than the limit; the cut is made below, when
                    // the rows are counted.
                    rows = Database_Code::OpenRecordset(db, plain.sql, plain.values);
                }
            }
            // The old rows go before the outcome is looked at, so a failed search leaves no
            // earlier row to pick. This also removes the headers, which are set again below.
            Results_Grid->clear();
            Results_Grid->setRowCount(0);
            if (!opened || rows.isNull()) {
                MsgBox(QStringLiteral("Search failed with error: ") + db.lastError(), MsgBoxStyle::Critical,
                       QStringLiteral("Velmora"));
                return;
            }
            Results_Grid->setColumnCount(int(m_columns.names.size()));
            Results_Grid->setHorizontalHeaderLabels(m_columns.names);
            int count = rows.rowCount();
            // Needed for the second attempt without a limit: with a limit of 100 and 250 rows
            // received, 100 are shown.
            if (m_maxRows > 0) count = std::min(count, m_maxRows);
            Results_Grid->setRowCount(count);
            for (int r = 0; r < count; ++r) {
                // The values stand in the order of m_columns.names, because the select list was
                // built from it. A missing value gives an empty cell.
                const QVariantList& values = rows.row(r);
                for (int c = 0; c < m_columns.names.size(); ++c)
                    Results_Grid->setItem(r, c, new QTableWidgetItem(cellText(values.value(c))));
            }
            Results_Grid->resizeColumnsToContents();
            // The return-only columns stand first and are hidden, not left out, because
            // SelectValue reads their cells. Each column is set either way, since the number to
            // hide can differ from one load to the next.
            for (int c = 0; c < m_columns.names.size(); ++c)
                Results_Grid->setColumnHidden(c, c < m_columns.hiddenCount);
            // Has to come before a row is selected, because the selection handler enables OK only
            // on an enabled grid.
            Results_Grid->setEnabled(count > 0);
            if (count == 0) {
                // Leaves one blank row on view; the disabled grid keeps it from being chosen.
                Results_Grid->setRowCount(1);
                showStatus(QStringLiteral("Search returned no results"), true);
                OK_Button->setEnabled(false);
            } else if (count == 1) {
                showStatus(QStringLiteral("1 record returned"), false);
                // A single hit is selected at once, so OK is enough to take it.
                Results_Grid->selectRow(0);
                OK_Button->setEnabled(true);
            } else {
                showStatus(QString::number(count) + QStringLiteral(" records returned"), false);
                Results_Grid->clearSelection();
                OK_Button->setEnabled(false);
            }
            // A count equal to the limit is taken as the limit being reached, since the rows alone
            // do not show whether there were more. Being red, the warning replaces the count shown
            // just before.
            if (m_maxRows > 0 && count == m_maxRows)
                showStatus(QStringLiteral("Warning search limit reached! Only the first ") +
                               QString::number(m_maxRows) +
                               QStringLiteral(" results shown. Please refine your search."),
                           true);
        })) {
        // The error was cleared at the start of this search, so a description found here belongs
        // to it.
        const QString why = Err::current().description.trimmed();
        MsgBox(QStringLiteral("The search could not be made") +
                   (why.isEmpty() ? QString() : QStringLiteral(": ") + why),
               MsgBoxStyle::Exclamation);
    }
}

// Does nothing unless a real row is selected. Whole rows are selected one at a time, so any
// selected cell gives the row.
void DB_Search_Form::SelectValue()
{
    const QList<QTableWidgetItem*> selected = Results_Grid->selectedItems();
    if (selected.isEmpty() || !Results_Grid->isEnabled()) return;
    const int row = selected.first()->row();
    QStringList values;
    // Goes over all columns, hidden ones included, so that the positions in m_columns fit. If the
    // only return column is not displayed, it is hidden column 0, and its text is still found
    // there.
    for (int c = 0; c < Results_Grid->columnCount(); ++c) {
        QTableWidgetItem* item = Results_Grid->item(row, c);
        values << (item ? item->text() : QString());
    }
    m_result = DB_SearchQuery::ReturnValue(values, m_columns.returnPositions, m_delimiter);
    // This is the one step that turns the outcome into a success; every other way out leaves the
    // flag as Search set it.
    m_cancelled = false;
    accept();
}

// OK, Cancel and Esc all come through here, so the position is saved for each of them, and at most
// once for each form object.
void DB_Search_Form::done(int r)
{
    if (!m_positionSaved) {
        m_positionSaved = true;
        TrapAndGoOn(kSearchModule, QStringLiteral("Form_Unload"),
                    [&] { FormControls_Code::SaveFormPosition(*this, QString()); });
    }
    QDialog::done(r);
}
