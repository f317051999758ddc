// The import from a TRIM 4.3 records system as the operator walks it: the real start on a
// fresh data folder from the shipped settings, the job set to import from TRIM 4.3 (Import
// From EDRMS, integration type TRIM43, its TRIM login), a document opened through File >
// Open, then File > Import with the import window and the open dialog: a search, a record
// picked, Import. The record's pages join the shown document through a copy in a private
// folder under the cache, which goes once the import took it; the job remembers the record.

#include "forms/Import_Form.h"
#include "forms/dms/Open_TRIM43_Form.h"
#include "foundation/StartupGlobals.h"
#include "platform/dms/trim43/Trim43Store.h"
#include "support/RoadTest.h"
#include "support/TiffTestFiles.h"
#include "support/Trim43WindowAnswers.h"

#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The store's user and the job's login both take this one value, so the sign-in matches by
// construction.
const QString kTrimPassword = QStringLiteral("Road-Secret-43");

// Each test gets its own record store, made current in SetUp before the program starts. A test
// first adds records, then calls startWithADocument, then importThrough with a handler that plays
// the operator in the open dialog.
class RoadTrim43Import : public RoadTest
{
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before the store is built.
        if (HasFatalFailure()) return;
        QString error;
        ASSERT_TRUE(store.create(&error)) << error.toStdString();
        // The user is added to database 45, so the database has to exist first.
        ASSERT_TRUE(store.addDatabase(QStringLiteral("45"), &error)) << error.toStdString();
        ASSERT_TRUE(store.addUser(QStringLiteral("45"), QStringLiteral("clerk"), kTrimPassword, &error));
        ASSERT_TRUE(store.makeCurrent(&error)) << error.toStdString();
    }
    void TearDown() override
    {
        // Both settings live outside the fixture's store and would reach the next test, such as
        // the refused GETDOCUMENT call. gtest runs TearDown after a failed assertion too, so they
        // are reset on that path as well.
        Trim43::Trim43Store::setFailingCall(QString());
        Trim43::SetClientWindows(nullptr);
        RoadTest::TearDown();
    }

    // Returns the new record's uri. The check is EXPECT because ASSERT cannot be used in a
    // function that returns a value, so a failed add is reported and the test goes on.
    int32_t addRecord(const QString& title, const QString& file)
    {
        Trim43::NewRecord record;
        record.database = QStringLiteral("45");
        record.recordType = QStringLiteral("Document");
        record.title = title;
        record.file = file;
        int32_t uri = 0;
        QString error;
        EXPECT_TRUE(store.addRecord(record, &uri, &error)) << error.toStdString();
        return uri;
    }
    // Starts, sets the job to import from TRIM 4.3 and opens a document of two pages.
    Main_Form* startWithADocument()
    {
        // Null when the start fails; callers assert on the result before using it.
        Main_Form* main = start();
        if (!main) return nullptr;
        JobSettings_Class* job = RequireSettings().CurrentJob();
        job->setImportFromEDRMS(true);
        job->setIntegrationType(QStringLiteral("TRIM43"));
        job->setTRIMLogin(QStringLiteral("clerk"));
        job->setTRIMPassword(kTrimPassword);
        job->setTRIMDatabaseName(QStringLiteral("45"));
        // The page widths serve as page identities: 300 and 320 mark the opened document, so later
        // checks can tell which pages are present and in what order.
        files = {tiffOfWidths(QStringLiteral("first.tif"), {300, 320})};
        EXPECT_TRUE(use(main->menus->mnuOpenImage));
        EXPECT_TRUE(main->isDocumentLoaded());
        return main;
    }
    // File > Import, the import window's Import button, and the open dialog answered by the
    // handler.
    void importThrough(Main_Form* main, Trim43WindowAnswers& answers,
                       const std::function<void(Open_TRIM43_Form&)>& answer)
    {
        // Both handlers are registered before the menu item is used, because the windows are
        // answered while use() runs.
        answers.on<Open_TRIM43_Form>(answer);
        onWindow<Import_Form>([](Import_Form& w) { w.Import_Button->click(); });
        EXPECT_TRUE(use(main->menus->mnuImport));
    }
    // Picks the row whose column 1 is exactly the title. A failed ASSERT leaves only this
    // function, and the calling handler still goes on to its next click.
    static void choose(Open_TRIM43_Form& dialog, const QString& title)
    {
        const QList<QTreeWidgetItem*> found =
            dialog.TrimRecord_ListView->findItems(title, Qt::MatchExactly, 1);
        ASSERT_EQ(found.size(), 1) << title.toStdString();
        dialog.TrimRecord_ListView->setCurrentItem(found[0]);
        // setCurrentItem does not emit itemClicked, so the signal is sent by hand as a mouse click
        // would.
        Q_EMIT dialog.TrimRecord_ListView->itemClicked(found[0], 0);
    }
    static QString cacheFolder() { return RequireUserSettings().CachePath(); }
    static QStringList importFolders()
    {
        return QDir(cacheFolder())
            .entryList({QStringLiteral("DMImport-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

    TempFolder trim;
    // Initialised from trim, so it must stay declared after it; it is then also destroyed before
    // the folder.
    Trim43::Trim43Store store{trim.file(QStringLiteral("store"))};
};

} // namespace

TEST_F(RoadTrim43Import, TheRecordChosenInTheOpenDialogIsImportedAndRemembered)
{
    // A second record that must not be imported: its width 200 would show up in the page check.
    addRecord(QStringLiteral("Minutes"), tiffOfWidths(QStringLiteral("minutes.tif"), {200}));
    const int32_t chosen =
        addRecord(QStringLiteral("Invoice 42"), tiffOfWidths(QStringLiteral("invoice.tif"), {500, 520}));
    Main_Form* main = startWithADocument();
    ASSERT_NE(main, nullptr);
    Trim43WindowAnswers answers;

    importThrough(main, answers, [&](Open_TRIM43_Form& dialog) {
        answers.search(QStringLiteral("invoice"));
        dialog.Search_Button->click();
        choose(dialog, QStringLiteral("Invoice 42"));
        dialog.Import_Button->click();
    });

    // The two record pages follow the two opened ones, 300, 320 and then 500, 520, which gives the
    // count of 4 below.
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320, 500, 520}));
    EXPECT_EQ(main->statusPanelText(Main_Form::StatusPanel::Count), QStringLiteral("Pages: 4"));
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    Trim43::StoredRecord record;
    ASSERT_TRUE(store.record(chosen, &record));
    // The uri is filled in first, then number and name in a single pass, so a percent sign with a
    // digit in the number is not taken for a placeholder.
    EXPECT_EQ(RequireSettings().CurrentJob()->TRIM43OpenFromEDRMSuri(),
              QStringLiteral("%1|||%2|||%3").arg(chosen).arg(record.number, record.name));
    // The path is still remembered after the import although the file is gone, which lets the test
    // check both where the copy was and that it was removed.
    const QString copy = Startup().ImportedDMSDocument;
    EXPECT_TRUE(copy.startsWith(cacheFolder() + QStringLiteral("/DMImport-"))) << copy.toStdString();
    EXPECT_FALSE(QFileInfo::exists(copy)) << "the copy goes once the import took it";
    EXPECT_TRUE(importFolders().isEmpty()) << importFolders().join(u' ').toStdString();
    EXPECT_EQ(TiffTestFiles::pageWidths(record.revisions.value(0)), (QList<int>{500, 520}))
        << "the record keeps its document";
    // Importing only reads the record: no second revision is added.
    EXPECT_EQ(record.revisions.size(), 1);
}

TEST_F(RoadTrim43Import, ACancelledOrFailedOpenImportsNothing)
{
    addRecord(QStringLiteral("Invoice 42"), tiffOfWidths(QStringLiteral("invoice.tif"), {500, 520}));
    Main_Form* main = startWithADocument();
    ASSERT_NE(main, nullptr);
    Trim43WindowAnswers answers;

    importThrough(main, answers, [&](Open_TRIM43_Form& dialog) {
        answers.search(QStringLiteral("invoice"));
        dialog.Search_Button->click();
        choose(dialog, QStringLiteral("Invoice 42"));
        dialog.Cancel_Button->click();
    });
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();

    // Set only after the cancelled round, so that round runs against a store that answers
    // normally.
    Trim43::Trim43Store::setFailingCall(QStringLiteral("GETDOCUMENT"));
    importThrough(main, answers, [&](Open_TRIM43_Form& dialog) {
        answers.search(QStringLiteral("invoice"));
        dialog.Search_Button->click();
        choose(dialog, QStringLiteral("Invoice 42"));
        dialog.Import_Button->click();
        // The refused Import leaves the dialog to be closed by the operator, so the handler ends
        // with Cancel.
        dialog.Cancel_Button->click();
    });

    EXPECT_EQ(complaints(), QStringList{QStringLiteral("The TRIM API server refused the call GETDOCUMENT")});
    // Checked after both rounds, so neither the cancelled nor the refused one may have added a
    // page, remembered a record or left a folder.
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320}));
    EXPECT_TRUE(Startup().ImportedDMSDocument.isEmpty());
    EXPECT_TRUE(RequireSettings().CurrentJob()->TRIM43OpenFromEDRMSuri().isEmpty());
    EXPECT_TRUE(importFolders().isEmpty()) << importFolders().join(u' ').toStdString();
}
