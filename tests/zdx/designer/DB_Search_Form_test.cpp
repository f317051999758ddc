// The database search windows on a real SQLite file read through the SQLite ODBC driver:
// configuring a field's search from the table's columns, the stored row limit shown again,
// searching with the Part's conditions and hostile values, hidden return columns, the row
// limit warning and a failing search.

#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/OdbcStrings.h"
#include "support/Text.h"
#include "zdx/designer/DB_SearchConfig_Form.h"
#include "zdx/designer/DB_Search_Form.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include <functional>

namespace {

// Runs the search setup window and the search window against a real SQLite table of six rows.
// SetUp fills the table, points one field at it and installs a modal hook; while a window is up,
// the hook hands it to onConfig or onSearch, which play the operator. What the setup window writes
// to the field's DB_ settings is what the search window then works from, and the chosen value
// comes back through result(). A test must therefore set its callback before it calls
// ConfigureSearch or Search.
class DbSearchWindowsTest : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        const QString connection = OdbcStrings::sqliteConnectionString(tmp.file(q("clients.db")));
        if (connection.isEmpty()) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
        Db::Connection db;
        Db::ConnectionSettings settings;
        settings.odbc = true;
        settings.connectionString = connection;
        ASSERT_TRUE(db.open(settings)) << db.lastError().toStdString();
        ASSERT_TRUE(db.execute(q(
            "CREATE TABLE Clients (Id INTEGER, \"Account Name\" VARCHAR(60), Code VARCHAR(10), Due DATE)")));
        // Row i gets Id i + 1, Code C(i + 1) and a Due date i days after 2005-01-01, so "50% off"
        // at i = 3 is Id 4, C4, 2005-01-04. The expected results of the tests are derived from
        // this. The names carry quotes, a semicolon and percent signs because those have a meaning
        // of their own in SQL, LIKE patterns or connection strings.
        const char* names[] = {"O'Brien", "O'Brien; 100%", "50%", "50% off", "Say \"hi\"", "x"};
        for (int i = 0; i < 6; ++i)
            ASSERT_TRUE(db.execute(q("INSERT INTO Clients VALUES (?, ?, ?, ?)"),
                                   {i + 1, q(names[i]), q("C%1").arg(i + 1), QDate(2005, 1, 1).addDays(i)}))
                << db.lastError().toStdString();

        zdx = root->CurrentZDX();
        ASSERT_NE(zdx, nullptr);
        zdx->Fields().Resize(1);
        field = zdx->Fields().item_index(0);
        field->setName(q("Client"));
        field->setZDXODBCDSN(connection);
        field->setZDXODBCSQLStatement(q("Clients"));

        // The hook answers in place of the window's event loop and returns the code the caller
        // would get from it. A window of another type is rejected, so an unexpected one cannot
        // hang the test.
        previous = MsgBoxTesting::setModalHook([this](QWidget& window) {
            if (auto* config = qobject_cast<DB_SearchConfig_Form*>(&window)) {
                if (onConfig) onConfig(*config);
                return config->result();
            }
            if (auto* search = qobject_cast<DB_Search_Form*>(&window)) {
                if (onSearch) onSearch(*search);
                // The code is derived from result(): a null string means nothing was chosen, while
                // an empty but non-null one would still count as accepted.
                return search->result().isNull() ? int(QDialog::Rejected) : int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        // Set last, because a skip or a failed assertion above leaves SetUp early while TearDown
        // still runs; previous is then empty and must not be installed.
        hooked = true;
    }
    void TearDown() override
    {
        if (hooked) MsgBoxTesting::setModalHook(previous);
        CaptureSettingsTest::TearDown();
    }

    // Configures the search as columns: Id and Account Name searchable, Account Name and Due
    // shown, Code and Id returned.
    void configureDefault()
    {
        field->setDB_ColumnNames({q("Id"), q("Account Name"), q("Code"), q("Due")});
        field->setDB_ColumnTypes({3, 202, 202, 7});
        // These are indexes into the column names, and their order is the order of the criteria
        // rows: row 0 is Account Name, row 1 is Id, row 2 is Due. The tests address the criteria
        // by those row numbers.
        field->setDB_SearchableColumns({1, 0, 3});
        field->setDB_SearchableColumnsCase({0, 0, 0, 0});
        field->setDB_DisplayColumns({1, 3});
        // Code comes before Id here, which fixes the order of the returned value: the third table
        // row gives "C3|3".
        field->setDB_ReturnColumns({2, 0});
        field->setDB_ColumnDelimiter(q("|"));
    }
    // Fills one criteria row: the operator is a combo box in column 1, the value a plain item in
    // column 2. The text is read back because a combo box that is not editable silently keeps its
    // old choice when the wanted text is not in its list. A failed assertion leaves only this
    // helper, not the calling test.
    static void criterion(DB_Search_Form& s, int row, const QString& op, const QString& value)
    {
        auto* operators = qobject_cast<QComboBox*>(s.Criteria_Grid->cellWidget(row, 1));
        ASSERT_NE(operators, nullptr);
        operators->setCurrentText(op);
        ASSERT_EQ(operators->currentText(), op);
        s.Criteria_Grid->item(row, 2)->setText(value);
    }
    // A missing cell gives an empty string, so the list has one entry for each result row and can
    // be compared for its length too.
    static QStringList shownColumn(const DB_Search_Form& s, int column)
    {
        QStringList out;
        for (int r = 0; r < s.Results_Grid->rowCount(); ++r)
            out << (s.Results_Grid->item(r, column) ? s.Results_Grid->item(r, column)->text() : QString());
        return out;
    }

    MsgBoxRecorder boxes{MsgBoxResult::OK};
    ModalHook previous;
    bool hooked = false;
    ZDX_Class* zdx = nullptr;
    std::shared_ptr<ZDX_Field_Class> field;
    std::function<void(DB_SearchConfig_Form&)> onConfig;
    std::function<void(DB_Search_Form&)> onSearch;
};

TEST_F(DbSearchWindowsTest, ConfigurationReadsTheTableAndKeepsAOneRowLimit)
{
    onConfig = [&](DB_SearchConfig_Form& c) {
        ASSERT_EQ(c.Searchable_ListView->topLevelItemCount(), 4);
        EXPECT_EQ(c.Searchable_ListView->topLevelItem(1)->text(0), q("Account Name"));
        EXPECT_TRUE(c.MaxRows_TextBox->text().isEmpty());
        // Nothing is checked yet, so this OK must be refused with exactly one message, and the
        // same window goes on to be filled in below.
        c.OK_Button->click();
        EXPECT_EQ(boxes.prompts(), QStringList{q("Please select at least 1 column to search on.")});
        c.Searchable_ListView->topLevelItem(1)->setCheckState(0, Qt::Checked);
        // The case mode applies to the current item, not to the checked ones, so the current item
        // is moved first: Id refuses the mode, Account Name takes it.
        c.Searchable_ListView->setCurrentItem(c.Searchable_ListView->topLevelItem(0));
        EXPECT_FALSE(c.SetSelectedCaseMode(1)) << "case modes are for text columns";
        c.Searchable_ListView->setCurrentItem(c.Searchable_ListView->topLevelItem(1));
        EXPECT_TRUE(c.SetSelectedCaseMode(1));
        c.Display_ListView->topLevelItem(1)->setCheckState(0, Qt::Checked);
        c.Return_ListView->topLevelItem(2)->setCheckState(0, Qt::Checked);
        c.SearchTitle_TextBox->setText(q("Find a client"));
        c.MaxRows_TextBox->setText(q("1"));
        c.ReturnDelimiter_TextBox->setText(q(";"));
        c.OK_Button->click();
        EXPECT_EQ(c.result(), int(QDialog::Accepted));
    };
    DB_SearchConfig_Form().ConfigureSearch(0);
    EXPECT_EQ(field->DB_ColumnNames(), (QStringList{q("Id"), q("Account Name"), q("Code"), q("Due")}));
    EXPECT_EQ(field->DB_SearchableColumns(), QList<int32_t>{1});
    // The case list has one entry for each table column, not for each searchable one: only index
    // 1, Account Name, holds mode 1.
    EXPECT_EQ(field->DB_SearchableColumnsCase(), (QList<int32_t>{0, 1, 0, 0}));
    EXPECT_EQ(field->DB_ReturnColumns(), QList<int32_t>{2});
    EXPECT_EQ(field->DB_MaxRows(), 1);
    EXPECT_EQ(field->DB_SearchTitle(), q("Find a client"));

    // Opened again, the one-row limit shows and a second OK keeps it.
    onConfig = [&](DB_SearchConfig_Form& c) {
        EXPECT_EQ(c.MaxRows_TextBox->text(), q("1"));
        EXPECT_EQ(c.Searchable_ListView->topLevelItem(1)->checkState(0), Qt::Checked);
        EXPECT_EQ(c.Searchable_ListView->topLevelItem(1)->text(1), q("Ignore (Upper)"));
        c.OK_Button->click();
    };
    DB_SearchConfig_Form().ConfigureSearch(0);
    EXPECT_EQ(field->DB_MaxRows(), 1);

    // Test runs the search and tells the value it would return.
    onConfig = [&](DB_SearchConfig_Form& c) { c.Test_Button->click(); };
    onSearch = [&](DB_Search_Form& s) {
        EXPECT_EQ(s.windowTitle(), q("Find a client"));
        // Only "O'Brien; 100%" contains "brien;", so one row is found. The limit stored above is
        // also 1, and the warning appears as soon as the row count reaches the limit, even though
        // nothing was cut off.
        criterion(s, 0, q("Contains"), q("brien;"));
        s.Search_Button->click();
        EXPECT_EQ(
            s.Status_Label->text(),
            q("Warning search limit reached! Only the first 1 results shown. Please refine your search."));
        s.OK_Button->click();
    };
    DB_SearchConfig_Form().ConfigureSearch(0);
    EXPECT_EQ(boxes.prompts().last(), q("The return value would be 'C2'"));

    // A table that is not there: the dialog does not open.
    field->setZDXODBCSQLStatement(q("NoSuchTable"));
    // The hook would set this flag if the window came up, so it separates "refused before opening"
    // from "opened and closed".
    bool opened = false;
    onConfig = [&](DB_SearchConfig_Form&) { opened = true; };
    DB_SearchConfig_Form().ConfigureSearch(0);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(
        boxes.prompts().last().startsWith(q("Error getting table details for table 'NoSuchTable'\r\n")));
}

TEST_F(DbSearchWindowsTest, SearchFindsRowsWithBoundValuesAndReturnsTheHiddenColumns)
{
    configureDefault();
    const struct
    {
        const char* op;
        const char* value;
        QStringList shown;  // Account Name of the rows found
        const char* result; // Code and Id of the first row, as returned
    } searches[] = {
        {"=", "O'Brien", {q("O'Brien")}, "C1|1"},
        {"Begins With", "O'Brien", {q("O'Brien"), q("O'Brien; 100%")}, "C1|1"},
        {"Contains", "100%", {q("O'Brien; 100%")}, "C2|2"},
        {"Begins With", "50*", {q("50%"), q("50% off")}, "C3|3"},
        {"Contains", "\"hi\"", {q("Say \"hi\"")}, "C5|5"},
        {"=", "x' OR '1'='1", {}, ""},
    };
    // Each case uses a new form. In "50*" the star works as a wildcard, while the percent sign in
    // "100%" is matched as itself. The last value would make the condition true for all six rows
    // if it were pasted into the SQL text; bound as a value, it matches no name.
    for (const auto& c : searches) {
        SCOPED_TRACE(c.value);
        DB_Search_Form s;
        onSearch = [&](DB_Search_Form& w) {
            ASSERT_EQ(w.Criteria_Grid->rowCount(), 3);
            EXPECT_EQ(w.Criteria_Grid->item(0, 0)->text(), q("Account Name"));
            criterion(w, 0, q(c.op), q(c.value));
            w.Search_Button->click();
            // Columns: Id and Code (return only, hidden), then Account Name and Due.
            ASSERT_EQ(w.Results_Grid->columnCount(), 4);
            // The hidden columns stand in table order, Id then Code, although the field returns
            // Code first. The returned text follows the field's list, not the grid.
            EXPECT_TRUE(w.Results_Grid->isColumnHidden(0));
            EXPECT_TRUE(w.Results_Grid->isColumnHidden(1));
            if (c.shown.isEmpty()) {
                EXPECT_EQ(w.Status_Label->text(), q("Search returned no results"));
                EXPECT_FALSE(w.OK_Button->isEnabled());
                w.Cancel_Button->click();
                return;
            }
            EXPECT_EQ(shownColumn(w, 2), c.shown);
            // A single hit can be accepted at once; with several, OK stays disabled until a row is
            // selected.
            if (c.shown.size() == 1) {
                EXPECT_EQ(w.Status_Label->text(), q("1 record returned"));
            } else {
                EXPECT_EQ(w.Status_Label->text(), q("%1 records returned").arg(c.shown.size()));
                EXPECT_FALSE(w.OK_Button->isEnabled());
                w.Results_Grid->selectRow(0);
            }
            EXPECT_TRUE(w.OK_Button->isEnabled());
            w.OK_Button->click();
        };
        const bool chosen = s.Search(0);
        EXPECT_EQ(chosen, !c.shown.isEmpty());
        EXPECT_EQ(s.result(), chosen ? q(c.result) : QString());
    }

    // Dates and ranges, and the checks before a search.
    DB_Search_Form s;
    onSearch = [&](DB_Search_Form& w) {
        // Row 1 is Id. The text is split at "and", and each half is checked against the column's
        // type, so "x" stops the search before it reaches the database.
        criterion(w, 1, q("Between"), q("2 and x"));
        w.Search_Button->click();
        EXPECT_EQ(w.Status_Label->text(), q("Invalid Search Criteria"));
        EXPECT_EQ(boxes.prompts().last(),
                  q("The search value 'x' is invalid for the field Id which requires a type of Integer"));
        EXPECT_EQ(boxes.requests().last().title, q("Invalid Search Criteria"));
        // The upper-case AND splits the range as well. Ids 2 to 5 and dates from 2005-01-03, the
        // date of Id 3, leave Ids 3, 4 and 5; row 1 of these is Id 4, hence "C4|4" below.
        criterion(w, 1, q("Between"), q("2 AND 5"));
        criterion(w, 2, q("Between"), q("2005-01-03 and 2005-01-10"));
        w.Search_Button->click();
        EXPECT_EQ(shownColumn(w, 2), (QStringList{q("50%"), q("50% off"), q("Say \"hi\"")}));
        EXPECT_EQ(shownColumn(w, 3).first(), q("2005-01-03"));
        w.Results_Grid->selectRow(1);
        w.OK_Button->click();
    };
    ASSERT_TRUE(s.Search(0));
    EXPECT_EQ(s.result(), q("C4|4"));
}

TEST_F(DbSearchWindowsTest, LimitWarningAndAFailingSearch)
{
    configureDefault();
    field->setDB_MaxRows(3);
    DB_Search_Form s;
    onSearch = [&](DB_Search_Form& w) {
        // No criterion is filled in, so no row is filtered out and only the limit of 3 cuts the
        // six rows.
        w.Search_Button->click();
        EXPECT_EQ(w.Results_Grid->rowCount(), 3);
        EXPECT_EQ(
            w.Status_Label->text(),
            q("Warning search limit reached! Only the first 3 results shown. Please refine your search."));
        w.Cancel_Button->click();
    };
    EXPECT_FALSE(s.Search(0));

    // One more than the six rows, because a count equal to the limit would already show the
    // warning.
    field->setDB_MaxRows(7);
    DB_Search_Form all;
    onSearch = [&](DB_Search_Form& w) {
        w.Search_Button->click();
        EXPECT_EQ(w.Status_Label->text(), q("6 records returned"));
        w.Cancel_Button->click();
    };
    EXPECT_FALSE(all.Search(0));

    // The search window works from the column lists stored in the field, so it still opens for a
    // table that does not exist; the error comes only when Search runs the query.
    field->setZDXODBCSQLStatement(q("Gone"));
    DB_Search_Form failing;
    onSearch = [&](DB_Search_Form& w) {
        w.Search_Button->click();
        EXPECT_TRUE(boxes.prompts().last().startsWith(q("Search failed with error: ")))
            << boxes.prompts().last().toStdString();
        w.Cancel_Button->click();
    };
    EXPECT_FALSE(failing.Search(0));
}

} // namespace
