// The index panel from the operator's keys and buttons: a ZDX job of keyed fields (no
// zones), a document loaded and F4 pressed. Next Zone checks the field and either keeps
// the operator on it with the rule's message or walks on over hidden and skippable fields
// to the next one that needs the operator; Previous Zone walks back to the nearest visible
// field. Keys typed into the real value box pass the field's keying rules; the OMR group
// check runs at the group's last member; a spelling error opens the spelling dialog, a word
// added there is kept in the data folder, and a damaged dictionary is named and never saved
// over.

#include "forms/Spelling_Dialog.h"
#include "foundation/Debug_Code.h"
#include "foundation/StartupGlobals.h"
#include "indexing/IndexingGlobals.h"
#include "mainwindow/Main_Form.h"
#include "output/ProfileGlobals.h"
#include "platform/db/DbConnection.h"
#include "recognition/Dictionary_Code.h"
#include "recognition/SpellingDict_Class.h"
#include "settings/RootSettings.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_OMRGroups.h"
#include "settings/ZDX_TemplatePages.h"
#include "support/BuildProgramFolder.h"
#include "support/OdbcStrings.h"
#include "support/ProfileWindowTestBase.h"
#include "support/StateWait.h"
#include "zdx/designer/DB_Search_Form.h"
#include "zdx/entry/IndexPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

class IndexKeyingWindowTest : public ProfileWindowTestBase
{
protected:
    void TearDown() override
    {
        Indexing() = IndexingGlobals{};
        ProfileWindowTestBase::TearDown();
    }

    // A ZDX job "Scan" whose ZDX "Forms" holds keyed fields of these names.
    ZDX_Class& keyedZdx(const QStringList& names)
    {
        useSettings("\r\n[ZDX]\r\nZDXNames=\"Forms\"\r\nLastZDXName=\"Forms\"\r\n",
                    "IntegrationType=\"ZDX\"\r\nZDXName=\"Forms\"\r\nDefOutputDirectory=\"" + out.toUtf8() +
                        "\"\r\n");
        Indexing() = IndexingGlobals{};
        Profiling().DocumentIndexed = false;
        Startup().FirstDocumentOfBatch = false;
        ZDX_Class& z = *root->CurrentZDX();
        for (const QString& name : names) {
            EXPECT_TRUE(z.Fields().AddNew(z.Fields().Count(), -1));
            z.Fields().item_index(z.Fields().Count() - 1)->setName(name);
        }
        return z;
    }
    ZDX_Field_Class& field(int i) { return *root->CurrentZDX()->Fields().item_index(i); }

    // A one-page document, F4, and the first field processed.
    void startIndexing()
    {
        loadBilevel(QStringLiteral("doc.tif"), seeds(1));
        QSignalSpy processed(panel(), &IndexPanel::fieldProcessed);
        pressProfile();
        ASSERT_TRUE(form->fraZDX->isVisibleTo(form.get()));
        ASSERT_TRUE(caughtOrWait(processed)) << "the first field was not processed";
    }
    IndexPanel* panel() { return form->indexPanel; }
    QComboBox* box(int i) { return panel()->ZoneValue_ComboBox[i]; }
    QString caption() { return form->fraZDX->title(); }
    void type(int i, const QString& keys) { QTest::keyClicks(box(i), keys); }
    void key(int i, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(box(i), k, m); }

    int answerModal(QWidget& window) override
    {
        return modalAnswer ? modalAnswer(window) : int(QDialog::Rejected);
    }
    std::function<int(QWidget&)> modalAnswer;
};

TEST_F(IndexKeyingWindowTest, NextAndPreviousOverHiddenSkippableAndMandatoryFields)
{
    keyedZdx({QStringLiteral("Invoice"), QStringLiteral("Branch"), QStringLiteral("Note"),
              QStringLiteral("Code")});
    field(0).setIsMandatory(true);
    // Hidden, and skipped while Invoice holds a value.
    field(1).setHideFieldFromOperator(true);
    field(1).setIgnoreBasedOnField(1);
    field(1).setIgnoreWhenFieldIsBlank(false);
    field(3).setIsMandatory(true);
    startIndexing();
    ASSERT_EQ(panel()->PanelFieldIndex(), 0);
    EXPECT_FALSE(panel()->boxVisible(1));

    // An empty mandatory field keeps the operator with the rule's message.
    panel()->NextZone_Button->click();
    EXPECT_EQ(panel()->PanelFieldIndex(), 0);
    EXPECT_TRUE(caption().contains(QStringLiteral("(Mandatory field requires input!)")))
        << caption().toStdString();

    // Keyed, Enter goes on: the hidden field is passed, the optional one waits.
    type(0, QStringLiteral("INV-7"));
    EXPECT_EQ(form->FieldValue(0), QStringLiteral("INV-7"));
    key(0, Qt::Key_Return);
    EXPECT_EQ(panel()->PanelFieldIndex(), 2);
    EXPECT_TRUE(caption().contains(QStringLiteral("Note")));
    EXPECT_FALSE(caption().contains(QStringLiteral("Mandatory")));

    // An empty optional field passes; the last, mandatory one stops again.
    panel()->NextZone_Button->click();
    EXPECT_EQ(panel()->PanelFieldIndex(), 3);
    panel()->NextZone_Button->click();
    EXPECT_EQ(panel()->PanelFieldIndex(), 3);
    EXPECT_TRUE(caption().contains(QStringLiteral("Mandatory field requires input!")));
    type(3, QStringLiteral("C1"));
    panel()->NextZone_Button->click();
    // The end reached: Submit is next.
    EXPECT_TRUE(panel()->ProblemSearchAtSubmit());
    EXPECT_FALSE(caption().contains(QStringLiteral("Mandatory field requires input!")));

    // Back: Note, then over the hidden Branch to Invoice; on the first field nothing more.
    panel()->PreviousZone_Button->click();
    EXPECT_EQ(panel()->PanelFieldIndex(), 2);
    key(2, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(panel()->PanelFieldIndex(), 0);
    panel()->PreviousZone_Button->click();
    EXPECT_EQ(panel()->PanelFieldIndex(), 0);
    EXPECT_EQ(form->FieldValue(0), QStringLiteral("INV-7"));
    EXPECT_TRUE(panel()->NextZone_Button->isEnabled());
    EXPECT_TRUE(panel()->PreviousZone_Button->isEnabled());
}

TEST_F(IndexKeyingWindowTest, LaterHiddenSkippableFieldsPassAndTheLastOneSubmits)
{
    keyedZdx({QStringLiteral("Invoice"), QStringLiteral("Branch"), QStringLiteral("Region")});
    for (int i : {1, 2}) {
        field(i).setHideFieldFromOperator(true);
        field(i).setIgnoreBasedOnField(1);
        field(i).setIgnoreWhenFieldIsBlank(false);
    }
    field(2).setAutoSubmitDocument(true);
    startIndexing();
    type(0, QStringLiteral("INV-8"));
    QSignalSpy processed(panel(), &IndexPanel::fieldProcessed);
    panel()->NextZone_Button->click();
    // Both were processed without stopping, taking their blank values; the automatic
    // submit of the last one is on its way.
    EXPECT_EQ(panel()->PanelFieldIndex(), 2);
    ASSERT_EQ(processed.count(), 2);
    EXPECT_EQ(processed[0].first().toInt(), 1);
    EXPECT_EQ(processed[1].first().toInt(), 2);
    EXPECT_FALSE(panel()->boxVisible(1));
    EXPECT_TRUE(form->Submit_Timer->isActive());
}

TEST_F(IndexKeyingWindowTest, KeysPassTheFieldsRules)
{
    keyedZdx(
        {QStringLiteral("Amount"), QStringLiteral("Fruit"), QStringLiteral("Paid"), QStringLiteral("Name")});
    field(0).setIsNumeric(true);
    field(0).setFormat(QStringLiteral("999.99"));
    field(1).setDefault(QStringLiteral("Apple;Banana;Blueberry"));
    field(2).setUseZoneAsOMRZone(true);
    field(3).setIndexCase(1);
    field(3).setInputCharactersToRemove(QStringLiteral(" "));
    startIndexing();

    // "." first becomes "0."; a third decimal is refused; letters too.
    type(0, QStringLiteral(".12x3"));
    EXPECT_EQ(form->FieldValue(0), QStringLiteral("0.12"));
    // Ctrl+A selects all, so the next digits replace it.
    key(0, Qt::Key_A, Qt::ControlModifier);
    type(0, QStringLiteral("7.25"));
    EXPECT_EQ(form->FieldValue(0), QStringLiteral("7.25"));

    // A list-only field completes from the list and Backspace shortens the prefix.
    panel()->NextZone_Button->click();
    ASSERT_EQ(panel()->PanelFieldIndex(), 1);
    type(1, QStringLiteral("b"));
    EXPECT_EQ(form->FieldValue(1), QStringLiteral("Banana"));
    EXPECT_EQ(box(1)->lineEdit()->selectedText(), QStringLiteral("anana"));
    type(1, QStringLiteral("l"));
    EXPECT_EQ(form->FieldValue(1), QStringLiteral("Blueberry"));
    type(1, QStringLiteral("x"));
    EXPECT_EQ(form->FieldValue(1), QStringLiteral("Blueberry"));

    // An OMR field: Space toggles hit and miss; other keys do nothing.
    panel()->NextZone_Button->click();
    ASSERT_EQ(panel()->PanelFieldIndex(), 2);
    box(2)->setEditText(QString());
    key(2, Qt::Key_Space);
    EXPECT_EQ(form->FieldValue(2), QStringLiteral("1"));
    type(2, QStringLiteral("a"));
    key(2, Qt::Key_Space);
    EXPECT_EQ(form->FieldValue(2), QStringLiteral("0"));

    // Upper case as typed, blanks removed, and the retain box marks the field.
    panel()->NextZone_Button->click();
    ASSERT_EQ(panel()->PanelFieldIndex(), 3);
    type(3, QStringLiteral("ab c"));
    EXPECT_EQ(form->FieldValue(3), QStringLiteral("ABC"));
    EXPECT_EQ(box(3)->lineEdit()->cursorPosition(), 3);
    panel()->ChkIndexRetain[3]->click();
    EXPECT_TRUE(field(3).Retain());
}

TEST_F(IndexKeyingWindowTest, AnOmrGroupWithTooManyHitsSendsTheOperatorToItsFirstMember)
{
    ZDX_Class& z = keyedZdx({QStringLiteral("Red"), QStringLiteral("Blue"), QStringLiteral("Total")});
    for (int i : {0, 1})
        field(i).setUseZoneAsOMRZone(true);
    ASSERT_TRUE(z.OMRGroups().AddNew(-1, -1));
    auto group = z.OMRGroups().item_index(0);
    group->setGroupName(QStringLiteral("Colour"));
    group->setMembers({1, 2});
    group->setValidHits(QStringLiteral("1"));
    startIndexing();
    key(0, Qt::Key_Space);
    panel()->NextZone_Button->click();
    ASSERT_EQ(panel()->PanelFieldIndex(), 1);
    key(1, Qt::Key_Space);
    panel()->NextZone_Button->click();
    EXPECT_EQ(panel()->PanelFieldIndex(), 0);
    EXPECT_TRUE(panel()->GroupHitsInvalid);
    EXPECT_TRUE(caption().contains(
        QStringLiteral("A hit count of 2 is invalid for group Colour - valid hit counts are 1")))
        << caption().toStdString();
    // One mark taken back: the group passes at its last member.
    key(0, Qt::Key_Space);
    panel()->NextZone_Button->click();
    panel()->NextZone_Button->click();
    EXPECT_EQ(panel()->PanelFieldIndex(), 2);
    EXPECT_FALSE(panel()->GroupHitsInvalid);
}

TEST_F(IndexKeyingWindowTest, ASpellingErrorIsCorrectedInTheSpellingDialog)
{
    keyedZdx({QStringLiteral("Remark"), QStringLiteral("Next")});
    field(0).setDictionaryName(QStringLiteral("Custom"));
    startIndexing();
    QStringList asked;
    modalAnswer = [&asked](QWidget& window) {
        auto* dialog = qobject_cast<Spelling_Dialog*>(&window);
        if (!dialog) return int(QDialog::Rejected);
        asked << dialog->NotFoundWord_TextBox->text();
        dialog->ChangeTo_TextBox->setText(QStringLiteral("42"));
        dialog->Change_Button->click();
        return int(QDialog::Accepted);
    };
    type(0, QStringLiteral("zzq"));
    panel()->NextZone_Button->click();
    // The unknown word was asked about and changed to one the dictionary takes (a number).
    EXPECT_EQ(asked, QStringList{QStringLiteral("zzq")});
    EXPECT_EQ(form->FieldValue(0), QStringLiteral("42"));
    EXPECT_TRUE(field(0).SpellChecked());
    panel()->NextZone_Button->click();
    EXPECT_EQ(panel()->PanelFieldIndex(), 1);
}

// The change list turns "Pty" into "Pty Ltd": the change is made once, and the operator is
// then asked about the words the dictionary does not know, so Next Zone comes back.
TEST_F(IndexKeyingWindowTest, AChangeListEntryThatKeepsTheWordIsMadeOnce)
{
    keyedZdx({QStringLiteral("Company"), QStringLiteral("Next")});
    field(0).setDictionaryName(QStringLiteral("Custom"));
    SpellingDict_Class* custom = Dictionary_Code::SpellingDictionary(QStringLiteral("Custom"));
    ASSERT_NE(custom, nullptr);
    custom->AddChangeWord(QStringLiteral("Pty"), QStringLiteral("Pty Ltd"), true);
    const auto emptyCache = qScopeGuard([] { EXPECT_TRUE(Dictionary_Code::SaveSpellingDictionaries()); });
    startIndexing();
    QStringList asked;
    modalAnswer = [&asked](QWidget& window) {
        auto* dialog = qobject_cast<Spelling_Dialog*>(&window);
        if (!dialog || asked.size() > 10) return int(QDialog::Rejected);
        asked << dialog->NotFoundWord_TextBox->text();
        dialog->Ignore_Button->click();
        return int(QDialog::Accepted);
    };
    type(0, QStringLiteral("42 Pty"));
    panel()->NextZone_Button->click();
    EXPECT_EQ(form->FieldValue(0), QStringLiteral("42 Pty Ltd"));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Pty"), QStringLiteral("Ltd")}));
    EXPECT_TRUE(field(0).SpellChecked());
    panel()->NextZone_Button->click();
    EXPECT_EQ(panel()->PanelFieldIndex(), 1) << caption().toStdString();
}

// The browse button of a field with the database search as its lookup opens the search
// window; a whole number too large for 64 bits is refused there with the type message, and
// the row chosen gives the field its value.
TEST_F(IndexKeyingWindowTest, TheBrowseButtonOfASearchFieldOpensTheDatabaseSearch)
{
    const QString connection = OdbcStrings::sqliteConnectionString(tmp.file(QStringLiteral("clients.db")));
    if (connection.isEmpty()) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
    Db::Connection db;
    Db::ConnectionSettings settings;
    settings.odbc = true;
    settings.connectionString = connection;
    ASSERT_TRUE(db.open(settings)) << db.lastError().toStdString();
    ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE Clients (Id INTEGER, Code VARCHAR(10))")));
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO Clients VALUES (?, ?)"),
                               {i, QStringLiteral("C%1").arg(i)}));

    keyedZdx({QStringLiteral("Client"), QStringLiteral("Next")});
    ZDX_Field_Class& f = field(0);
    f.setZDXEnableODBCLookup(true);
    f.setZDXRebuildODBCLookupList(5);
    f.setZDXODBCDSN(connection);
    f.setZDXODBCSQLStatement(QStringLiteral("Clients"));
    f.setDB_ColumnNames({QStringLiteral("Id"), QStringLiteral("Code")});
    f.setDB_ColumnTypes({3, 202});
    f.setDB_SearchableColumns({0});
    f.setDB_SearchableColumnsCase({0, 0});
    f.setDB_DisplayColumns({0, 1});
    f.setDB_ReturnColumns({1});
    startIndexing();

    QStringList refused;
    int searches = 0;
    modalAnswer = [&](QWidget& window) {
        auto* search = qobject_cast<DB_Search_Form*>(&window);
        if (!search) return int(QDialog::Rejected);
        ++searches;
        search->Criteria_Grid->item(0, 2)->setText(QStringLiteral("18446744073709551616"));
        search->Search_Button->click();
        refused << search->Status_Label->text();
        search->Criteria_Grid->item(0, 2)->setText(QStringLiteral("2"));
        search->Search_Button->click();
        if (!search->OK_Button->isEnabled()) return int(QDialog::Rejected);
        search->OK_Button->click();
        return int(QDialog::Accepted);
    };
    QPushButton* browse = panel()->cmdBrowseFolder[0];
    ASSERT_TRUE(browse->isVisibleTo(form.get()));
    browse->click();
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(refused, QStringList{QStringLiteral("Invalid Search Criteria")});
    EXPECT_TRUE(prompts().contains(QStringLiteral("The search value '18446744073709551616' is invalid for "
                                                  "the field Id which requires a type of Integer")))
        << prompts().join(u'|').toStdString();
    EXPECT_EQ(form->FieldValue(0), QStringLiteral("C2"));
    EXPECT_FALSE(Startup().IndexingBusy);
    // A cancelled search leaves the value as it was.
    modalAnswer = [](QWidget&) { return int(QDialog::Rejected); };
    browse->click();
    EXPECT_EQ(form->FieldValue(0), QStringLiteral("C2"));
}

// Three one-page forms imported together make one document of three pages for a one-page
// template: the operator is told before its first field is read.
TEST_F(IndexKeyingWindowTest, ADocumentWithMorePagesThanTheTemplateIsReportedBeforeIndexing)
{
    ZDX_Class& z = keyedZdx({QStringLiteral("Invoice"), QStringLiteral("Next")});
    ASSERT_TRUE(z.TemplatePages().AddNew(-1, -1));
    const QString warning = QStringLiteral(
        "This document has 3 pages, but the ZDX type \"Forms\" has 1 template page: only page 1 is read, "
        "and all 3 pages are output as one document with one index record.");
    loadBilevel(QStringLiteral("forms.tif"), seeds(3));
    QSignalSpy processed(panel(), &IndexPanel::fieldProcessed);
    int processedWhenWarned = -1;
    MsgBoxHook recorder;
    recorder = MsgBoxTesting::setMsgBoxHook([&](const MsgBoxRequest& r) {
        if (r.prompt == warning) processedWhenWarned = int(processed.size());
        return recorder(r);
    });
    const auto unhook = qScopeGuard([&] { MsgBoxTesting::setMsgBoxHook(recorder); });
    pressProfile();
    ASSERT_TRUE(caughtOrWait(processed)) << "the first field was not processed";
    EXPECT_EQ(prompts().count(warning), 1) << prompts().join(u'|').toStdString();
    EXPECT_EQ(processedWhenWarned, 0);
    // A one-page document fits its template: nothing is said.
    panel()->Halt_Button->click();
    ASSERT_TRUE(form->CloseDocument());
    const qsizetype before = prompts().size();
    startIndexing();
    EXPECT_EQ(prompts().size(), before) << prompts().join(u'|').toStdString();
}

namespace {
// A program folder with the build's English dictionary, as an installation has it.
QString programFolderWithEnglish(TempFolder& tmp)
{
    const QString folder = tmp.file(QStringLiteral("program"));
    QDir().mkpath(folder);
    const QString shipped = QDir(folder).filePath(QStringLiteral("English.wdc"));
    QFile::copy(QDir(BuildProgramFolder()).filePath(QStringLiteral("English.wdc")), shipped);
    return folder;
}
} // namespace

// A word the operator adds in the spelling dialog is kept in the data folder, never in the
// program folder, and read over the shipped dictionary the next time it is loaded.
TEST_F(IndexKeyingWindowTest, AWordAddedInTheSpellingDialogIsKeptInTheDataFolder)
{
    keyedZdx({QStringLiteral("Remark"), QStringLiteral("Next")});
    field(0).setDictionaryName(QStringLiteral("English"));
    EXPECT_TRUE(Dictionary_Code::SaveSpellingDictionaries()); // a fresh cache
    const QString program = programFolderWithEnglish(tmp);
    root->setApplicationPath(program);
    const QString shipped = QDir(program).filePath(QStringLiteral("English.wdc"));
    const QByteArray shippedBytes = TempFolder::read(shipped);
    ASSERT_GT(shippedBytes.size(), 1000);
    startIndexing();
    QStringList asked;
    modalAnswer = [&asked](QWidget& window) {
        auto* dialog = qobject_cast<Spelling_Dialog*>(&window);
        if (!dialog) return int(QDialog::Rejected);
        asked << dialog->NotFoundWord_TextBox->text();
        dialog->Add_Button->click();
        return int(QDialog::Accepted);
    };
    type(0, QStringLiteral("Zorvaquine"));
    panel()->NextZone_Button->click();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Zorvaquine")});
    // Known now: the field passes without the dialog.
    panel()->NextZone_Button->click();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(panel()->PanelFieldIndex(), 1);

    // The program's end saves the changed dictionaries.
    EXPECT_TRUE(Dictionary_Code::SaveSpellingDictionaries());
    EXPECT_EQ(TempFolder::read(shipped), shippedBytes) << "the program folder is not written";
    const QString kept =
        QDir(Dictionary_Code::UserDictionaryFolder()).filePath(QStringLiteral("English.wdc"));
    ASSERT_TRUE(QFileInfo::exists(kept));
    EXPECT_LT(QFileInfo(kept).size(), 1000) << "only the added words";
    SpellingDict_Class* again = Dictionary_Code::SpellingDictionary(QStringLiteral("English"));
    EXPECT_TRUE(again->Contains(QStringLiteral("Zorvaquine")))
        << "the added word is read over the shipped ones";
    EXPECT_TRUE(again->Contains(QStringLiteral("house"))) << "the shipped words stay";
    EXPECT_FALSE(again->HasChanged());
    EXPECT_TRUE(Dictionary_Code::SaveSpellingDictionaries());
}

// A shipped dictionary cut short or overwritten with junk is refused with its name (message
// and log) the first time a field needs it; the word the operator then adds is not saved,
// and the file is never written over.
class DamagedDictionaryTest : public IndexKeyingWindowTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(DamagedDictionaryTest, IsNamedAndNeverSavedOver)
{
    keyedZdx({QStringLiteral("Remark"), QStringLiteral("Next")});
    field(0).setDictionaryName(QStringLiteral("English"));
    EXPECT_TRUE(Dictionary_Code::SaveSpellingDictionaries()); // a fresh cache
    const QString program = programFolderWithEnglish(tmp);
    root->setApplicationPath(program);
    const QString shipped = QDir(program).filePath(QStringLiteral("English.wdc"));
    const QByteArray good = TempFolder::read(shipped);
    QByteArray damaged;
    if (GetParam() == 0) {
        damaged = good.left(good.size() / 3 + 2); // cut short
    } else {
        damaged = QByteArray(good.size(), '\0'); // overwritten with junk
        quint32 x = 12345;
        for (char& c : damaged)
            c = char((x = x * 1103515245u + 12345u) >> 16);
    }
    {
        QFile f(shipped);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(damaged), damaged.size());
    }
    Debug_Code::setIsDebugMode(true);
    Debug_Code::SetLogLevel(4);
    startIndexing();
    bool added = false;
    modalAnswer = [&added](QWidget& window) {
        auto* dialog = qobject_cast<Spelling_Dialog*>(&window);
        if (!dialog) return int(QDialog::Rejected);
        dialog->Add_Button->click();
        added = true;
        return int(QDialog::Accepted);
    };
    type(0, QStringLiteral("house"));
    panel()->NextZone_Button->click();
    const QStringList shown = prompts().filter(QStringLiteral("spelling dictionary could not be loaded"));
    ASSERT_EQ(shown.size(), 1) << prompts().join(u'\n').toStdString();
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral("The English spelling dictionary")));
    EXPECT_TRUE(shown.first().contains(shipped)) << shown.first().toStdString();
    bool logged = false;
    for (const auto& line : Debug_Code::lines())
        logged = logged || (line.text.contains(shipped) && line.text.contains(QStringLiteral("damaged")));
    EXPECT_TRUE(logged);
    EXPECT_TRUE(added) << "the operator pressed Add";

    // The program's end saves the changed dictionaries.
    EXPECT_TRUE(Dictionary_Code::SaveSpellingDictionaries());
    Debug_Code::Reset();
    EXPECT_EQ(TempFolder::read(shipped), damaged) << "the damaged file is left as it is";
    EXPECT_FALSE(QFileInfo::exists(
        QDir(Dictionary_Code::UserDictionaryFolder()).filePath(QStringLiteral("English.wdc"))));
}

INSTANTIATE_TEST_SUITE_P(CutOrJunk, DamagedDictionaryTest, ::testing::Values(0, 1));

TEST_F(IndexKeyingWindowTest, OdbcValidationRunsOnceForAValueAndBindsItsQuotes)
{
    const QString file = tmp.file(QStringLiteral("customers.db"));
    const QString connection = OdbcStrings::sqliteConnectionString(file);
    if (connection.isEmpty()) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
    Db::Connection db;
    Db::ConnectionSettings settings;
    settings.odbc = true;
    settings.connectionString = connection;
    ASSERT_TRUE(db.open(settings)) << db.lastError().toStdString();
    ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE Customers (Name VARCHAR(40), Code VARCHAR(10))")));
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO Customers VALUES (?, ?)"),
                           {QStringLiteral("O'Brien"), QStringLiteral("C1")}));
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO Customers VALUES (?, ?)"),
                           {QStringLiteral("Smith"), QStringLiteral("Smyth")}));

    keyedZdx({QStringLiteral("Customer"), QStringLiteral("Next")});
    ZDX_Field_Class& f = field(0);
    f.setZDXEnableODBCValidation(true);
    f.setZDXRebuildValidateODBCLookupList(4);
    f.setZDXValidateODBCDSN(connection);
    f.setZDXValidateODBCSQLStatement(QStringLiteral("select Name from Customers where Name = '<<F1>>'"));
    startIndexing();

    // The quote in the value is bound, not pasted into the statement.
    type(0, QStringLiteral("O'Brien"));
    panel()->NextZone_Button->click();
    EXPECT_EQ(panel()->PanelFieldIndex(), 1) << caption().toStdString();

    // The same query text is not run again: with the row gone, the value still passes.
    ASSERT_TRUE(
        db.execute(QStringLiteral("DELETE FROM Customers WHERE Name = ?"), {QStringLiteral("O'Brien")}));
    panel()->PreviousZone_Button->click();
    ASSERT_EQ(panel()->PanelFieldIndex(), 0);
    panel()->NextZone_Button->click();
    EXPECT_EQ(panel()->PanelFieldIndex(), 1);

    // A changed value runs the query again: no row now.
    panel()->PreviousZone_Button->click();
    key(0, Qt::Key_A, Qt::ControlModifier);
    type(0, QStringLiteral("Jones"));
    panel()->NextZone_Button->click();
    EXPECT_EQ(panel()->PanelFieldIndex(), 0);
    EXPECT_TRUE(caption().contains(QStringLiteral("ODBC Validation Lookup Failed! 0 Rows Found")))
        << caption().toStdString();

    // A row that differs from the value names what came back.
    f.setZDXValidateODBCSQLStatement(QStringLiteral("select Code from Customers where Name = '<<F1>>'"));
    key(0, Qt::Key_A, Qt::ControlModifier);
    type(0, QStringLiteral("Smith"));
    panel()->NextZone_Button->click();
    EXPECT_EQ(panel()->PanelFieldIndex(), 0);
    EXPECT_TRUE(caption().contains(QStringLiteral("ODBC Validation Lookup Failed! Returned value = Smyth")))
        << caption().toStdString();

    // A value holding ";" (which ends a row in the query's result text) is compared whole.
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO Customers VALUES (?, ?)"),
                           {QStringLiteral("Lee; Sons"), QStringLiteral("C3")}));
    f.setZDXValidateODBCSQLStatement(QStringLiteral("select Name from Customers where Name = '<<F1>>'"));
    key(0, Qt::Key_A, Qt::ControlModifier);
    type(0, QStringLiteral("Lee; Sons"));
    panel()->NextZone_Button->click();
    EXPECT_EQ(panel()->PanelFieldIndex(), 1) << caption().toStdString();
}

TEST_F(IndexKeyingWindowTest, CtrlEnterWalksToTheNextFieldWithAnException)
{
    keyedZdx({QStringLiteral("Invoice"), QStringLiteral("Branch"), QStringLiteral("Total"),
              QStringLiteral("Note")});
    startIndexing();
    field(2).setValidationError(true);
    type(0, QStringLiteral("INV-9"));
    key(0, Qt::Key_Return, Qt::ControlModifier);
    // Branch has no exception and is passed; the walk stops at Total and clears its mark.
    EXPECT_EQ(panel()->PanelFieldIndex(), 2);
    EXPECT_FALSE(field(2).ValidationError());
    EXPECT_FALSE(panel()->SearchingForProblemZones);
    // Plain Enter (the job imports no exceptions) goes to the next field.
    key(2, Qt::Key_Return);
    EXPECT_EQ(panel()->PanelFieldIndex(), 3);
}
