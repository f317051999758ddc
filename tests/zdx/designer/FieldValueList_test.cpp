// The field rule editor's value list and sub-folder range list, driven through their own
// buttons and keys: adding, deleting and clearing entries, sort switching, importing a text
// file, building the list from an ODBC query (a real SQLite file through the ODBC driver),
// and the range box.

#include "platform/db/DbConnection.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "support/CaptureSettingsTest.h"
#include "support/FileDialogAnswers.h"
#include "support/MsgBoxRecorder.h"
#include "support/OdbcStrings.h"
#include "support/Text.h"
#include "zdx/designer/FieldValueList.h"
#include "zdx/designer/SubDirectoryRangeList.h"
#include "zdx/designer/ZDX_ODBC_Form.h"
#include "zdx/model/ZDX_ValueListFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <dlfcn.h>

#include <functional>

namespace {

QStringList entriesShownIn(const QComboBox& list)
{
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.itemText(i);
    return items;
}

QStringList entriesShownIn(const QListWidget& list)
{
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.item(i)->text();
    return items;
}

// The value list with the editor's partner boxes, and the dialogs it opens answered.
class FieldValueListTest : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        zdx = root->CurrentZDX();
        ASSERT_NE(zdx, nullptr);
        zdx->Fields().Resize(2);
        zdx->Fields().item_index(0)->setName(q("Client"));
        zdx->Fields().item_index(1)->setName(q("Amount"));
        maxLength.setText(q("50"));
        list.setPartners(&maxLength, &sortList, &useSubFolder);
        // The index is read through the callback when the list asks for it, so it follows a later
        // change of fieldIndex.
        list.setFieldSource([this] { return fieldIndex; });
        // Stands in for the operator whenever a modal window would open; without it the test would
        // wait for input. The file dialog is answered here, other windows go to onWindow, and the
        // returned number is the dialog's result.
        previous = MsgBoxTesting::setModalHook([this](QWidget& window) {
            if (auto* files = qobject_cast<QFileDialog*>(&window)) {
                ++fileDialogs;
                fileDialogTitle = files->windowTitle();
                fileDialogFilters = files->nameFilters();
                // An empty path plays the operator who cancels the file dialog.
                if (chosen.isEmpty()) return int(QDialog::Rejected);
                FileDialogAnswers::selectFiles(*files, {chosen});
                // Removed after the selection, so the dialog still accepts an existing file and
                // the failure comes when the import opens it.
                if (goneOnceChosen) QFile::remove(chosen);
                return int(QDialog::Accepted);
            }
            if (onWindow) onWindow(window);
            auto* dialog = qobject_cast<QDialog*>(&window);
            // onWindow may have clicked a button by now, so the result the dialog took from that
            // click is handed on.
            return dialog ? dialog->result() : 0;
        });
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it has to be gone before the fixture is destroyed.
        MsgBoxTesting::setModalHook(previous);
        CaptureSettingsTest::TearDown();
    }

    // Types text into the list in use as the operator does.
    void type(const QString& text)
    {
        // Real key events go through the line edit, so the combo box's completion can act on them
        // as it would for an operator; setting the text directly would bypass it.
        QComboBox* inUse = list.ListInUse();
        inUse->lineEdit()->clear();
        QTest::keyClicks(inUse->lineEdit(), text);
    }
    void add(const QString& text)
    {
        type(text);
        list.AddList_Button->click();
    }
    QStringList entries() const { return entriesShownIn(*list.ListInUse()); }
    QString lastPrompt() const { return boxes.prompts().isEmpty() ? QString() : boxes.prompts().last(); }
    // The mask keeps the icon bits of the style. -1 means that no box was shown, which matches no
    // icon.
    int lastIcon() const { return boxes.requests().isEmpty() ? -1 : boxes.requests().last().style & 0x70; }

    ZDX_Class* zdx = nullptr;
    int32_t fieldIndex = 0;
    QLineEdit maxLength;
    QCheckBox sortList;
    QCheckBox useSubFolder;
    // Declared after the three partner boxes it holds pointers to, so it is destroyed before them.
    FieldValueList list;
    // Answers Yes when nothing is queued. A test queues an answer just for the first box that
    // matters, and the closing message takes the default.
    MsgBoxRecorder boxes{MsgBoxResult::Yes};
    ModalHook previous;
    std::function<void(QWidget&)> onWindow;
    QString chosen;
    bool goneOnceChosen = false; // the chosen file is removed before it is read
    int fileDialogs = 0;
    QString fileDialogTitle;
    QStringList fileDialogFilters;
};

// --- Add and Delete

struct ValueListEditCase
{
    const char* name;
    bool sorted;
    // Text rather than a number, because one case leaves the box empty to check that a value that
    // is no number is not replaced. Starting from 3, the entry AB changes nothing and Alphabet
    // raises it to 8.
    const char* maxLength;
    // "+text": typed and added; "-n": entry n chosen and deleted; "~text": typed, then Delete.
    QStringList steps;
    QStringList entries;
    const char* maxLengthAfter;
    // A successful Add or a Delete empties the box. A refused entry keeps its text exactly as
    // typed, blanks included.
    const char* editTextAfter;
};

// Every case runs on the same widget, so a case also shows that nothing is left over from the one
// before.
TEST_F(FieldValueListTest, AddAndDeleteFollowTheTypedText)
{
    const ValueListEditCase cases[] = {
        {"entries keep the order entered",
         false,
         "50",
         {q("+Beta"), q("+alpha"), q("+Gamma")},
         {q("Beta"), q("alpha"), q("Gamma")},
         "50",
         ""},
        {"the sorted list sorts without regard to case",
         true,
         "50",
         {q("+beta"), q("+Alpha"), q("+gamma")},
         {q("Alpha"), q("beta"), q("gamma")},
         "50",
         ""},
        {"blanks around a new entry are dropped", false, "50", {q("+  Beta  ")}, {q("Beta")}, "50", ""},
        {"a duplicate in other case or with blanks changes nothing",
         false,
         "50",
         {q("+Beta"), q("+ BETA  ")},
         {q("Beta")},
         "50",
         " BETA  "},
        {"blank text adds nothing", false, "50", {q("+   ")}, {}, "50", "   "},
        {"a longer entry grows the maximum length",
         false,
         "3",
         {q("+AB"), q("+Alphabet")},
         {q("AB"), q("Alphabet")},
         "8",
         ""},
        {"a maximum length that is no number stays", false, "", {q("+Alphabet")}, {q("Alphabet")}, "", ""},
        {"an entry may start like one the list holds",
         false,
         "50",
         {q("+Alphabet"), q("+Alp")},
         {q("Alphabet"), q("Alp")},
         "50",
         ""},
        {"delete removes the chosen entry",
         false,
         "50",
         {q("+A"), q("+B"), q("+C"), q("-1")},
         {q("A"), q("C")},
         "50",
         ""},
        {"delete in the sorted list",
         true,
         "50",
         {q("+c"), q("+b"), q("+a"), q("-0")},
         {q("b"), q("c")},
         "50",
         ""},
        {"delete of typed text removes nothing but empties the box",
         false,
         "50",
         {q("+A"), q("+B"), q("~B")},
         {q("A"), q("B")},
         "50",
         ""},
        {"delete with nothing typed removes nothing", false, "50", {q("+A"), q("~")}, {q("A")}, "50", ""},
    };
    for (const ValueListEditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading an empty list first means that the check box change on the next line has no
        // entries to carry across.
        list.Load(QString(), c.sorted);
        sortList.setChecked(c.sorted);
        maxLength.setText(q(c.maxLength));
        for (const QString& step : c.steps) {
            // The first character names the action and the rest is its argument, so "+  Beta  "
            // keeps its blanks and "~" stands for empty text.
            const QString arg = step.mid(1);
            if (step.startsWith(u'+')) {
                add(arg);
            } else if (step.startsWith(u'-')) {
                // Choosing by index makes the entry current, which is what Delete acts on. In the
                // "~B" case the same text is merely typed, and the entry B stays.
                list.ListInUse()->setCurrentIndex(arg.toInt());
                list.DeleteList_Button->click();
            } else {
                type(arg);
                list.DeleteList_Button->click();
            }
        }
        EXPECT_EQ(entries(), c.entries);
        // Value joins the entries with semicolons, in the order shown.
        EXPECT_EQ(list.Value(), c.entries.join(u';'));
        EXPECT_EQ(maxLength.text(), q(c.maxLengthAfter));
        EXPECT_EQ(list.ListInUse()->currentText(), q(c.editTextAfter));
        EXPECT_TRUE(list.ListInUse()->isVisibleTo(&list));
        // cmbList[0] is the unsorted box and cmbList[1] the sorted one, so this index picks the
        // box not in use. isVisibleTo answers for a widget whose window has not been shown.
        EXPECT_FALSE(list.cmbList[c.sorted ? 0 : 1]->isVisibleTo(&list));
    }
    // Duplicates, blank text and a Delete with nothing chosen are all passed over without a
    // message.
    EXPECT_TRUE(boxes.requests().isEmpty());
}

TEST_F(FieldValueListTest, EnterWithTextMovesToAddAndAddsNothing)
{
    list.show();
    list.activateWindow();
    // Keyboard focus is given only in an active window, so the hasFocus checks below would fail
    // without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    list.Load(q("Beta"), false);
    type(q("Alpha"));
    // Enter hands the focus to the Add button. The entry is added by the next key, the space that
    // presses that button.
    QTest::keyClick(list.cmbList[0]->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(list.AddList_Button->hasFocus());
    EXPECT_EQ(entries(), QStringList{q("Beta")}) << "Enter alone adds nothing";
    QTest::keyClick(list.AddList_Button, Qt::Key_Space);
    EXPECT_EQ(entries(), (QStringList{q("Beta"), q("Alpha")}));
    EXPECT_TRUE(list.cmbList[0]->hasFocus()) << "the list takes the focus after Add";
}

TEST_F(FieldValueListTest, ClearAsksFirst)
{
    list.Load(q("A;B"), false);
    boxes.queueAnswer(MsgBoxResult::No);
    list.ClearList_Button->click();
    // Must stop the test when no box was shown, because reading the last request below would then
    // be invalid.
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(lastPrompt(), q("Are you want to clear the list?"));
    // The low bits of the style hold the buttons, apart from the icon bits that lastIcon reads.
    EXPECT_EQ(boxes.requests().last().style & 0x7, int(MsgBoxStyle::YesNo));
    EXPECT_EQ(entries(), (QStringList{q("A"), q("B")}));
    // Nothing is queued this time, so the recorder's default Yes lets the list be cleared.
    list.ClearList_Button->click();
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_EQ(list.Value(), QString());
}

TEST_F(FieldValueListTest, SortSwitchingKeepsTheEntries)
{
    list.Load(q("pear;Apple;fig"), false);
    EXPECT_EQ(list.ListInUse()->currentText(), QString()) << "nothing is chosen after a load";
    // With no entry chosen, Delete must not fall back to the first one.
    list.DeleteList_Button->click();
    EXPECT_EQ(entries(), (QStringList{q("pear"), q("Apple"), q("fig")}));
    // Toggling moves the entries into the other combo box and empties the one left behind, so they
    // are held in one place at a time.
    sortList.setChecked(true);
    EXPECT_EQ(list.ListInUse(), list.cmbList[1]);
    EXPECT_TRUE(list.cmbList[1]->isVisibleTo(&list));
    EXPECT_FALSE(list.cmbList[0]->isVisibleTo(&list));
    EXPECT_EQ(entries(), (QStringList{q("Apple"), q("fig"), q("pear")}));
    EXPECT_EQ(list.cmbList[0]->count(), 0);
    // Lands between Apple and fig, which shows that the sorted box sorts new entries too and not
    // just the ones moved over.
    add(q("banana"));
    EXPECT_EQ(list.Value(), q("Apple;banana;fig;pear"));

    // Back to the unsorted list: it keeps the sorted order.
    sortList.setChecked(false);
    EXPECT_EQ(list.ListInUse(), list.cmbList[0]);
    EXPECT_TRUE(list.cmbList[0]->isVisibleTo(&list));
    EXPECT_FALSE(list.cmbList[1]->isVisibleTo(&list));
    EXPECT_EQ(list.cmbList[1]->count(), 0);
    // Goes to the end, after pear, because the unsorted box appends.
    add(q("cherry"));
    EXPECT_EQ(list.Value(), q("Apple;banana;fig;pear;cherry"));
}

// --- Import

TEST_F(FieldValueListTest, ImportReadsOneEntryALine)
{
    const struct
    {
        const char* name;
        QByteArray bytes;
        // The entries left after cleaning. A semicolon inside a line is dropped because it
        // separates entries in the stored value, so "A;1" becomes "A1". The UTF-16 samples contain
        // zero bytes and therefore carry an explicit length, and half a surrogate pair turns into
        // the replacement character.
        QStringList entries;
    } files[] = {
        {"CR LF, quotes and separators removed", "A;1\r\n\r\n\"B\"\r\n", {q("A1"), q("B")}},
        {"LF and no final line end", "A;1\n\n\"B\"", {q("A1"), q("B")}},
        {"CR alone", "one\rtwo\r", {q("one"), q("two")}},
        {"blank lines, blanks around entries and duplicates",
         "  x  \r\n \t \r\nX\r\ny\r\n",
         {q("x"), q("y")}},
        {"UTF-8 with a byte-order mark",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9\r\nna\xC3\xAFve\r\n",
         {q("café"), q("naïve")}},
        {"Windows-1252 from a Windows program", "caf\xE9\r\nna\xEFve\r\n", {q("café"), q("naïve")}},
        {"UTF-16 with a byte-order mark",
         QByteArray("\xFF\xFE"
                    "c\0a\0f\0\xE9\0\r\0\n\0;\0B\0",
                    18),
         {q("café"), q("B")}},
        {"UTF-16 with half a character",
         QByteArray("\xFF\xFE"
                    "A\0\0\xD8\r\0\n\0B\0",
                    12),
         {q("A\uFFFD"), q("B")}},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        // Starting empty avoids the question about clearing, so the queued OK goes to the message
        // with the count.
        list.Load(QString(), false);
        boxes.queueAnswer(MsgBoxResult::OK);
        chosen = tmp.write(q("list.txt"), file.bytes);
        list.ImportList_Button->click();
        EXPECT_EQ(entries(), file.entries);
        // The count is of entries kept, not of lines read: "  x  ", a blank line, "X" and "y" give
        // 2.
        EXPECT_EQ(lastPrompt(), QString::number(file.entries.size()) + q(" list entries imported"));
        EXPECT_EQ(lastIcon(), int(MsgBoxStyle::Information));
    }
    EXPECT_EQ(fileDialogTitle, q("Browse and select the List input file"));
    ASSERT_FALSE(fileDialogFilters.isEmpty());
    EXPECT_TRUE(fileDialogFilters.front().startsWith(q("Text Files")))
        << fileDialogFilters.front().toStdString();
    EXPECT_EQ(boxes.requests().size(), std::size(files)) << "an empty list asks nothing before the import";
}

TEST_F(FieldValueListTest, ImportIntoAListThatHasEntries)
{
    // Kiwi differs from the loaded kiwi in case alone, which makes it a duplicate when joining and
    // a new entry when replacing.
    chosen = tmp.write(q("list.txt"), "apple\r\nKiwi\r\nA much longer entry\r\n");
    maxLength.setText(q("10"));

    // No: the new entries join the list; the ones it holds already are skipped.
    list.Load(q("kiwi;fig"), false);
    boxes.queueAnswer(MsgBoxResult::No);
    list.ImportList_Button->click();
    EXPECT_EQ(boxes.prompts().first(), q("Do you to clear the existing list?"));
    EXPECT_EQ(boxes.requests().first().style & 0x7, int(MsgBoxStyle::YesNoCancel));
    // The entries already held come first and keep their spelling; new ones follow in file order.
    EXPECT_EQ(entries(), (QStringList{q("kiwi"), q("fig"), q("apple"), q("A much longer entry")}));
    EXPECT_EQ(lastPrompt(), q("2 list entries imported"));
    // The longest imported entry has 19 characters, so the maximum rises from 10 just as it does
    // after Add.
    EXPECT_EQ(maxLength.text(), q("19"));

    // Yes: the file's entries replace the list.
    list.Load(q("kiwi;fig"), false);
    boxes.queueAnswer(MsgBoxResult::Yes);
    list.ImportList_Button->click();
    // Kiwi now has the file's spelling, since the old list no longer takes part in the duplicate
    // check.
    EXPECT_EQ(entries(), (QStringList{q("apple"), q("Kiwi"), q("A much longer entry")}));
    EXPECT_EQ(lastPrompt(), q("3 list entries imported"));

    // Into the sorted list.
    sortList.setChecked(true);
    list.Load(q("fig"), true);
    boxes.queueAnswer(MsgBoxResult::No);
    list.ImportList_Button->click();
    // A case-sensitive order would put Kiwi before apple. The longer entry leads because its
    // second character is a blank.
    EXPECT_EQ(entries(), (QStringList{q("A much longer entry"), q("apple"), q("fig"), q("Kiwi")}));

    // Cancel: no file dialog, nothing changes.
    const int dialogs = fileDialogs;
    boxes.queueAnswer(MsgBoxResult::Cancel);
    list.ImportList_Button->click();
    // The question comes before the file dialog, so Cancel must end the import there.
    EXPECT_EQ(fileDialogs, dialogs);
    EXPECT_EQ(entries().size(), 4);
}

TEST_F(FieldValueListTest, ACancelledOrRefusedImportKeepsTheList)
{
    list.Load(q("kiwi;fig"), false);

    // Clearing was asked for, but no file was chosen.
    chosen.clear();
    // Yes alone must not empty the list. Clearing has to wait until a file has been chosen and
    // read, otherwise a cancelled dialog would lose the entries.
    boxes.queueAnswer(MsgBoxResult::Yes);
    list.ImportList_Button->click();
    EXPECT_EQ(fileDialogs, 1);
    EXPECT_EQ(entries(), (QStringList{q("kiwi"), q("fig")}));
    EXPECT_EQ(boxes.requests().size(), 1) << "only the question";

    // A file over the limit is refused whole, with a message that says why.
    QByteArray big;
    // The current size goes into each line, which makes every entry different. The loop stops with
    // the first line that passes the limit, so the file is barely too large.
    while (big.size() <= ZDX_ValueListFile::kMaxImportBytes)
        big += "entry number " + QByteArray::number(big.size()) + "\r\n";
    chosen = tmp.write(q("huge.txt"), big);
    // Yes again, so a list cleared too early would be noticed.
    boxes.queueAnswer(MsgBoxResult::Yes);
    list.ImportList_Button->click();
    EXPECT_EQ(entries(), (QStringList{q("kiwi"), q("fig")}));
    EXPECT_TRUE(lastPrompt().contains(q("too large"))) << lastPrompt().toStdString();
    EXPECT_TRUE(lastPrompt().contains(chosen));
    EXPECT_EQ(lastIcon(), int(MsgBoxStyle::Critical));
    EXPECT_FALSE(texts().filter(q("huge.txt")).isEmpty()) << "the refusal is logged";

    // A file that cannot be read: the error message with the count, and the reason logged.
    chosen = tmp.write(q("gone.txt"), "apple\r\n");
    // Must be reset after the click, or the limit file further down would be removed as well.
    goneOnceChosen = true;
    boxes.queueAnswer(MsgBoxResult::Yes);
    list.ImportList_Button->click();
    goneOnceChosen = false;
    EXPECT_EQ(lastPrompt(), q("Error accessing import file, 0 list entries imported"));
    EXPECT_EQ(lastIcon(), int(MsgBoxStyle::Critical));
    EXPECT_EQ(entries(), (QStringList{q("kiwi"), q("fig")}));
    EXPECT_FALSE(texts().filter(q("gone.txt")).isEmpty());

    // A file just at the limit is read.
    QByteArray atLimit(ZDX_ValueListFile::kMaxImportBytes, 'x');
    atLimit[0] = 'y';
    chosen = tmp.write(q("limit.txt"), atLimit);
    boxes.queueAnswer(MsgBoxResult::No);
    list.ImportList_Button->click();
    EXPECT_EQ(lastPrompt(), q("1 list entries imported"));
}

// --- ODBC list build

class FieldValueListOdbcTest : public FieldValueListTest
{
protected:
    void SetUp() override
    {
        // The base must come first: it provides the temporary folder and installs the hook that
        // calls onWindow.
        FieldValueListTest::SetUp();
        // A skip in SetUp keeps the test body from running, while TearDown still restores the
        // hook.
        if (OdbcStrings::sqliteDriverPath().isEmpty())
            GTEST_SKIP() << "The SQLite ODBC driver (libsqliteodbc) is not installed";
        // The driver unloads libodbcinst after each connection; kept loaded, its ini cache
        // stays reachable for the leak checker.
        static void* const odbcinst = dlopen("libodbcinst.so.2", RTLD_NOW);
        (void)odbcinst;
        database = tmp.file(q("values.db"));
        Db::Connection db;
        Db::ConnectionSettings file;
        file.database = database;
        ASSERT_TRUE(db.open(file)) << db.lastError().toStdString();
        // Kind groups the rows by what they test: 1 is plain, 2 has double quotes and a line
        // break, 3 has an apostrophe and a NULL.
        for (const char* sql : {"CREATE TABLE Codes (Code TEXT, Name TEXT, Kind INTEGER)",
                                "INSERT INTO Codes VALUES ('x', 'y', 1), ('Q1', 'Say \"hi\"', 2), "
                                "('L', 'two' || char(13) || char(10) || 'lines', 2), ('O''Neil', NULL, 3)"})
            ASSERT_TRUE(db.execute(q(sql))) << db.lastError().toStdString();
        dsn = OdbcStrings::sqliteConnectionString(database);
        ASSERT_FALSE(dsn.isEmpty());
        onWindow = [this](QWidget& window) {
            auto* d = qobject_cast<ZDX_ODBC_Form*>(&window);
            // Other windows also come through the hook and are left alone.
            if (!d) return;
            ++odbcDialogs;
            if (!answerOdbc) {
                d->Cancel_Button->click();
                return;
            }
            // The button index is the mode number that the tests later read back from the field.
            d->Connection_OptionButton[mode]->click();
            d->DSN_Textbox->setText(dsn);
            d->UserID_TextBox->setText(q("scan"));
            d->Password_TextBox->setText(password);
            d->SQL_Statement_TextBox->setPlainText(sql);
            // OK closes the dialog with its own result, which the hook returns to the code that
            // opened it.
            d->OK_Button->click();
        };
    }
    // Looks the field up on each call, through the same index that the list gets from its field
    // source.
    ZDX_Field_Class& field() { return *zdx->Fields().item_index(fieldIndex); }

    QString database;
    QString dsn;
    // An unusual text, so finding it in a prompt or in the log cannot be chance.
    QString password = q("pw-7c1e");
    // The line break shows that a statement over several lines passes through the dialog unharmed.
    QString sql = q("SELECT Code, Name\nFROM Codes WHERE Kind = 1");
    // Selects the connection button and so what happens after the dialog: 1, 2 and 3 run the
    // query, 0 and 4 do nothing more, and 5 is the operator's search.
    int mode = 1;
    bool answerOdbc = true;
    int odbcDialogs = 0;
};

TEST_F(FieldValueListOdbcTest, RowsJoinTheirColumnsIntoEntriesOfBothLists)
{
    list.Load(q("kept"), false);
    // Goes to the question about clearing, which is asked once the query has given a result.
    boxes.queueAnswer(MsgBoxResult::No); // keep the current list
    list.ODBCList_Button->click();
    EXPECT_EQ(odbcDialogs, 1);
    EXPECT_EQ(field().ZDXODBCDSN(), dsn) << "the dialog stored the settings on the field";
    EXPECT_EQ(field().ZDXRebuildODBCLookupList(), 1);
    ASSERT_EQ(
        boxes.prompts(),
        (QStringList{q("Do you want to clear the current list before adding the results of the SQL Query?"),
                     q("List has been updated. Please verify that the list contents are okay")}));
    EXPECT_EQ(boxes.requests()[1].style & 0x70, int(MsgBoxStyle::Information));
    // The columns of a row are joined with two bars. The new entry goes into both boxes, but kept
    // was loaded into the unsorted one alone and so is missing from the sorted one.
    EXPECT_EQ(entriesShownIn(*list.cmbList[0]), (QStringList{q("kept"), q("x||y")}));
    EXPECT_EQ(entriesShownIn(*list.cmbList[1]), QStringList{q("x||y")});
    EXPECT_EQ(list.Value(), q("kept;x||y"));

    // Every mode that builds a list runs the query; quotes become apostrophes, line breaks
    // go, a NULL is an empty column; Yes empties both lists first; no duplicate check.
    for (int m : {2, 3}) {
        SCOPED_TRACE(m);
        mode = m;
        sql = q("SELECT Code, Name FROM Codes WHERE Kind >= 2 ORDER BY Kind, Code");
        // The second pass finds the rows of the first. Without emptying both boxes each entry
        // would appear twice, as the query's rows are not checked for duplicates.
        boxes.queueAnswer(MsgBoxResult::Yes);
        list.ODBCList_Button->click();
        EXPECT_EQ(field().ZDXRebuildODBCLookupList(), m);
        // In query order: both rows of kind 2 by code, then kind 3. The NULL leaves an empty
        // column, so the bars after O'Neil remain.
        const QStringList rows{q("L||twolines"), q("Q1||Say 'hi'"), q("O'Neil||")};
        EXPECT_EQ(entriesShownIn(*list.cmbList[0]), rows);
        // The sorted box puts O'Neil before Q1, hence the changed indexes.
        EXPECT_EQ(entriesShownIn(*list.cmbList[1]), (QStringList{rows[0], rows[2], rows[1]})) << "kept sorted";
        EXPECT_EQ(lastPrompt(), q("List has been updated. Please verify that the list contents are okay"));
    }
    EXPECT_EQ(maxLength.text(), q("50")) << "the query's entries leave the maximum length";
}

TEST_F(FieldValueListOdbcTest, NoRowsAFailedQueryOrADeadSourceLeaveTheList)
{
    list.Load(q("kept"), false);
    // The table copies dsn and sql before the loop overwrites those members, so the last case
    // still gets the original statement.
    const struct
    {
        const char* name;
        QString dsn;
        QString sql;
        QStringList prompts; // a prompt ending in "- " is followed by the driver's reason
    } cases[] = {
        {"no rows",
         dsn,
         q("SELECT Code FROM Codes WHERE Kind = 99"),
         {q("List contents remain unchanged! SQL Query failed to return a result")}},
        {"a statement the source refuses",
         dsn,
         q("SELECT Nothing FROM Missing"),
         {q("Unable to run query to build lookup list - ")}},
        {"a data source that is not there",
         q("NoSuchSource-7c1e"),
         sql,
         {q("Failed to open database connection!"), q("Unable to run query to build lookup list - ")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder keeps the boxes of earlier cases, so each case looks at those added after
        // this point.
        const qsizetype before = boxes.requests().size();
        dsn = c.dsn;
        sql = c.sql;
        list.ODBCList_Button->click();
        const QList<MsgBoxRequest> shown = boxes.requests().mid(before);
        // The exact number also shows that nobody is asked about clearing when there is nothing to
        // add. A dead source gives two boxes, first the failed connection and then the failed
        // build.
        ASSERT_EQ(shown.size(), c.prompts.size());
        for (qsizetype i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].style & 0x70, int(MsgBoxStyle::Critical));
            if (c.prompts[i].endsWith(q("- "))) {
                EXPECT_TRUE(shown[i].prompt.startsWith(c.prompts[i])) << shown[i].prompt.toStdString();
                EXPECT_GT(shown[i].prompt.size(), c.prompts[i].size()) << "the reason follows";
            } else {
                EXPECT_EQ(shown[i].prompt, c.prompts[i]);
            }
            // The prompt carries the driver's own text, which could repeat the connection details.
            EXPECT_FALSE(shown[i].prompt.contains(password));
        }
        EXPECT_EQ(entriesShownIn(*list.cmbList[0]), QStringList{q("kept")});
    }
    EXPECT_FALSE(logged().join(u'\n').contains(password)) << "the password is never logged";
}

TEST_F(FieldValueListOdbcTest, OtherModesRunNoQuery)
{
    list.Load(q("kept"), false);
    useSubFolder.setChecked(true);
    // Both modes are stored on the field like the others, but the list, the message boxes and the
    // sub-folder option stay untouched.
    for (int m : {0, 4}) {
        SCOPED_TRACE(m);
        mode = m;
        list.ODBCList_Button->click();
        EXPECT_EQ(field().ZDXRebuildODBCLookupList(), m);
        EXPECT_TRUE(boxes.requests().isEmpty());
        EXPECT_TRUE(useSubFolder.isChecked());
    }

    // The operator's search clashes with the sub-folder name, which is switched off.
    field().setDB_SearchableColumns({1});
    field().setDB_DisplayColumns({1});
    field().setDB_ReturnColumns({1});
    mode = 5;
    // A bare table name, which would fail if it were run as a statement; the missing error box
    // shows that mode 5 runs no query.
    sql = q("Codes");
    list.ODBCList_Button->click();
    EXPECT_EQ(field().ZDXRebuildODBCLookupList(), 5);
    ASSERT_EQ(boxes.prompts(), QStringList{q("Disabling 'Use Sub Directory Name' option!")});
    EXPECT_EQ(lastIcon(), int(MsgBoxStyle::Exclamation));
    EXPECT_FALSE(useSubFolder.isChecked());
    // The option is off by now, so the message does not come again.
    list.ODBCList_Button->click();
    EXPECT_EQ(boxes.prompts().size(), 1) << "nothing to switch off the second time";
    EXPECT_EQ(entriesShownIn(*list.cmbList[0]), QStringList{q("kept")});

    // A cancelled dialog changes nothing on the field; its stored mode still decides.
    answerOdbc = false;
    // Set directly on the field because the dialog is about to be cancelled. The button reads the
    // mode from the field afterwards, and 1 still builds the list.
    field().setZDXRebuildODBCLookupList(1);
    field().setZDXODBCDSN(dsn);
    field().setZDXODBCSQLStatement(q("SELECT Code FROM Codes WHERE Kind = 3"));
    boxes.queueAnswer(MsgBoxResult::No);
    list.ODBCList_Button->click();
    // One column was selected, so the entry has no bars.
    EXPECT_EQ(entriesShownIn(*list.cmbList[0]), (QStringList{q("kept"), q("O'Neil")}));
}

// --- Sub-folder ranges

TEST(SubDirectoryRangeListTest, EnterAddsAWellFormedRange)
{
    const struct
    {
        const char* typed;
        QStringList ranges;
        // A refused range stays in the box for correction; an accepted or repeated one empties it.
        const char* boxAfter;
        bool refused;
    } cases[] = {
        {"", {q("1000-1999")}, "", false},
        {"2000-2999", {q("1000-1999"), q("2000-2999")}, "", false},
        {"1000-1999", {q("1000-1999")}, "", false},
        {"1-2", {q("1000-1999"), q("1-2")}, "", false},
        {"-100", {q("1000-1999")}, "-100", true},
        {"100-", {q("1000-1999")}, "100-", true},
        {"100-200-", {q("1000-1999")}, "100-200-", true},
        {"100", {q("1000-1999")}, "100", true},
        {"-", {q("1000-1999")}, "-", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        MsgBoxRecorder boxes;
        // A new widget for every case, so each starts from the one loaded range.
        SubDirectoryRangeList w;
        w.Load(q("1000-1999"));
        QTest::keyClicks(w.Range_TextBox, q(c.typed));
        // Enter on an empty box is ignored without a message. Otherwise digits, one dash and
        // digits are required, of any length: 1-2 passes, while 100-200- is refused for its second
        // dash.
        QTest::keyClick(w.Range_TextBox, Qt::Key_Return);
        EXPECT_EQ(entriesShownIn(*w.lstSubDirectoryRange), c.ranges);
        EXPECT_EQ(w.Range_TextBox->text(), q(c.boxAfter));
        if (c.refused) {
            ASSERT_EQ(boxes.prompts(),
                      QStringList{q("Invalid range format Specified, Requires XXXX-YYYY like format!")});
            EXPECT_EQ(boxes.requests().front().style & 0x70, int(MsgBoxStyle::Critical));
        } else {
            EXPECT_TRUE(boxes.requests().isEmpty());
        }
        // A range that was already there is not added again but is selected all the same, so the
        // repeated case is checked here too.
        if (*c.typed && !c.refused) {
            ASSERT_NE(w.lstSubDirectoryRange->currentItem(), nullptr);
            EXPECT_EQ(w.lstSubDirectoryRange->currentItem()->text(), q(c.typed)) << "the range is selected";
        }
        EXPECT_EQ(w.Value(), c.ranges.join(u';'));
    }
}

TEST(SubDirectoryRangeListTest, TheBoxTakesDigitsAndTheDashOnly)
{
    SubDirectoryRangeList w;
    // The letters, the blank and the slash are dropped one key at a time and the rest closes up.
    // The filter does not judge the form, which is checked on Enter.
    QTest::keyClicks(w.Range_TextBox, q("12a-3 4x/5"));
    EXPECT_EQ(w.Range_TextBox->text(), q("12-345"));
    // Editing keys must get past the filter: Backspace takes the 5 at the end, and Home followed
    // by Delete takes the 1 at the front.
    QTest::keyClick(w.Range_TextBox, Qt::Key_Backspace);
    EXPECT_EQ(w.Range_TextBox->text(), q("12-34"));
    QTest::keyClick(w.Range_TextBox, Qt::Key_Home);
    QTest::keyClick(w.Range_TextBox, Qt::Key_Delete);
    EXPECT_EQ(w.Range_TextBox->text(), q("2-34"));
}

TEST(SubDirectoryRangeListTest, DoubleClickMovesARangeIntoTheBox)
{
    SubDirectoryRangeList w;
    w.Load(q("1000-1999;;2000-2999"));
    // The empty part between the two semicolons does not become a range.
    ASSERT_EQ(w.lstSubDirectoryRange->count(), 2);
    w.show();
    // The item's rectangle is needed for the click position, so the list has to be laid out on
    // screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QListWidget* ranges = w.lstSubDirectoryRange;
    const QRect place = ranges->visualItemRect(ranges->item(1));
    // An item view reports a double click only for the item pressed before it, so a press and
    // release lead. The events go to the viewport, which is the widget that receives the mouse in
    // a scrolling view.
    QTest::mousePress(ranges->viewport(), Qt::LeftButton, {}, place.center());
    QTest::mouseRelease(ranges->viewport(), Qt::LeftButton, {}, place.center());
    QTest::mouseDClick(ranges->viewport(), Qt::LeftButton, {}, place.center());
    EXPECT_EQ(w.Range_TextBox->text(), q("2000-2999"));
    // The range is moved, not copied: it leaves the list and comes back when Enter is pressed in
    // the box.
    EXPECT_EQ(w.Value(), q("1000-1999"));
}

} // namespace
