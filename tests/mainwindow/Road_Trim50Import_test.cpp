// The import from TRIM Context as the operator walks it: the real start on a fresh data folder
// from the shipped settings, the job set to import from the records system (Import From
// EDRMS, integration type TRIM50, database 45 of a store of the SDK stand-in), a document
// opened through File > Open, then File > Import with the import window, the "Import File From
// TRIM Context" window and the SDK's search dialog. The chosen record's document joins the
// shown document through a copy in a private folder under the cache, which goes once the
// import took it; the job remembers the record for the attach of its next profile.

#include "foundation/Trap.h"
#include "connectors/trim_context/TRIM_Code.h"
#include "forms/Import_Form.h"
#include "forms/dms/Open_TRIM50_Form.h"
#include "forms/dms/TrimClientWindows.h"
#include "foundation/StartupGlobals.h"
#include "platform/dms/trim_context/TrimContextStore.h"
#include "support/RoadTest.h"
#include "support/TiffTestFiles.h"
#include "support/TrimDialogAnswers.h"

#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using TrimContext::TrimContextStore;

namespace {

const QString kImportDb = QStringLiteral("45");

class RoadTrim50Import : public RoadTest
{
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        if (HasFatalFailure()) return;
        TrimContextStore::setFailingCall(QString());
        QString error;
        ASSERT_TRUE(store.create(&error)) << error.toStdString();
        ASSERT_TRUE(store.addDatabase(kImportDb, QStringLiteral("Records"), &error)) << error.toStdString();
        store.addRecordType(kImportDb, QStringLiteral("Document"));
        ASSERT_TRUE(store.makeCurrent(&error)) << error.toStdString();
    }
    void TearDown() override
    {
        TrimContextStore::setFailingCall(QString());
        DropResult(TRIM_Code::DisconnectFromTRIM(), "a connection a refused call left may not close cleanly; the next test starts afresh");
        Startup().ConnectedTRIMDatabase.clear();
        EXPECT_TRUE(TrimContextStore::unconfigure());
        RoadTest::TearDown();
    }

    // A record of the store with a document of text pages of these widths (none: no document).
    int32_t storedRecord(const QString& title, const QList<int>& widths, const QString& checkedOutTo = QString())
    {
        TrimContext::NewRecord r;
        r.recordType = QStringLiteral("Document");
        r.title = title;
        if (!widths.isEmpty()) r.file = tiffOfWidths(title + QStringLiteral(".tif"), widths);
        r.checkedOutTo = checkedOutTo;
        QString error;
        const int32_t uri = store.addRecord(kImportDb, r, &error);
        EXPECT_GT(uri, 0) << error.toStdString();
        return uri;
    }
    // Starts, makes the job import from TRIM Context and opens a document of two pages.
    Main_Form* startWithADocument()
    {
        Main_Form* main = start();
        if (!main) return nullptr;
        JobSettings_Class* job = RequireSettings().CurrentJob();
        job->setImportFromEDRMS(true);
        job->setIntegrationType(QStringLiteral("TRIM50"));
        job->setTRIMDatabaseName(kImportDb);
        files = {tiffOfWidths(QStringLiteral("first.tif"), {300, 320})};
        EXPECT_TRUE(use(main->menus->mnuOpenImage));
        EXPECT_TRUE(main->isDocumentLoaded());
        return main;
    }
    // File > Import, the import window's Import button; the open window answered by handler
    // (its search dialog answered with searchText).
    void importThrough(Main_Form* main, const QString& searchText,
                       const std::function<void(Open_TRIM50_Form&)>& handler)
    {
        onWindow<TrimSearch_Dialog>(
            [searchText](TrimSearch_Dialog& d) { TrimDialogAnswers::searchFor(d, searchText); });
        onWindow<Open_TRIM50_Form>([&](Open_TRIM50_Form& w) {
            ++openWindows;
            handler(w);
        });
        onWindow<Import_Form>([](Import_Form& w) { w.Import_Button->click(); });
        EXPECT_TRUE(use(main->menus->mnuImport));
    }
    // Searches, selects the row of that title and presses Import.
    static void importTitle(Open_TRIM50_Form& w, const QString& title)
    {
        w.Search_Button->click();
        const QList<QTreeWidgetItem*> rows = w.TrimRecord_ListView->findItems(title, Qt::MatchExactly, 1);
        ASSERT_EQ(rows.size(), 1) << title.toStdString();
        w.TrimRecord_ListView->setCurrentItem(rows.front());
        w.Import_Button->click();
    }
    static QString cacheFolder() { return RequireUserSettings().CachePath(); }
    static QStringList importFolders()
    {
        return QDir(cacheFolder()).entryList({QStringLiteral("TRIMImport-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

    TempFolder trimFolder;
    TrimContextStore store{trimFolder.file(QStringLiteral("store"))};
    int openWindows = 0;
};

} // namespace

TEST_F(RoadTrim50Import, TheRecordChosenInTheOpenWindowIsImported)
{
    storedRecord(QStringLiteral("Other"), {200});
    const int32_t chosen = storedRecord(QStringLiteral("Invoice 42"), {500, 520});
    Main_Form* main = startWithADocument();
    ASSERT_NE(main, nullptr);

    QString importedCopy;
    importThrough(main, QStringLiteral("Invoice"), [&](Open_TRIM50_Form& w) {
        importTitle(w, QStringLiteral("Invoice 42"));
        importedCopy = Startup().ImportedDMSDocument;
    });

    EXPECT_EQ(openWindows, 1);
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320, 500, 520}));
    TrimContext::StoredRecord record;
    ASSERT_TRUE(store.record(kImportDb, chosen, &record));
    EXPECT_EQ(RequireSettings().CurrentJob()->TRIM50OpenFromEDRMSuri(),
              QString::number(chosen) + QStringLiteral("|||") + record.number + QStringLiteral("|||Invoice 42"));
    EXPECT_TRUE(importedCopy.startsWith(cacheFolder() + QStringLiteral("/TRIMImport-"))) << importedCopy.toStdString();
    EXPECT_FALSE(QFileInfo::exists(importedCopy)) << "the copy goes once the import took it";
    EXPECT_TRUE(importFolders().isEmpty()) << importFolders().join(u' ').toStdString();
    EXPECT_TRUE(record.checkedOutTo.isEmpty()) << "an import does not check the record out";
    ASSERT_EQ(record.revisions.size(), 1);
    EXPECT_EQ(TiffTestFiles::pageWidths(record.revisions[0]), (QList<int>{500, 520})) << "TRIM keeps its document";
}

// What the open window refuses: nothing is imported, no copy is left, the job's record stays.
struct RefusedImport
{
    const char* name;
    const char* checkedOutTo;
    bool electronic;
    const char* failingCall;
    const char* message; // "" = the record's error text
};

void PrintTo(const RefusedImport& c, std::ostream* os)
{
    *os << c.name;
}

class RoadTrim50ImportRefused : public RoadTrim50Import, public testing::WithParamInterface<RefusedImport>
{
};

TEST_P(RoadTrim50ImportRefused, NothingIsImported)
{
    const RefusedImport& c = GetParam();
    storedRecord(QStringLiteral("Target"), c.electronic ? QList<int>{500} : QList<int>{},
                 QString::fromUtf8(c.checkedOutTo));
    Main_Form* main = startWithADocument();
    ASSERT_NE(main, nullptr);
    RequireSettings().CurrentJob()->setTRIM50OpenFromEDRMSuri(QStringLiteral("7|||OLD/1|||Earlier"));
    TrimContextStore::setFailingCall(QString::fromUtf8(c.failingCall));

    bool importEnabled = true;
    importThrough(main, QString(), [&](Open_TRIM50_Form& w) {
        w.Search_Button->click();
        ASSERT_EQ(w.TrimRecord_ListView->topLevelItemCount(), 1);
        w.TrimRecord_ListView->setCurrentItem(w.TrimRecord_ListView->topLevelItem(0));
        importEnabled = w.Import_Button->isEnabled();
        // The operator presses Import whatever the list said.
        w.Import_Button->setEnabled(true);
        w.Import_Button->click();
        w.Cancel_Button->click();
    });
    TrimContextStore::setFailingCall(QString());

    EXPECT_EQ(importEnabled, c.electronic);
    ASSERT_EQ(boxes.prompts().size(), 1) << boxes.prompts().join(u'|').toStdString();
    if (*c.message)
        EXPECT_EQ(boxes.prompts()[0], QString::fromUtf8(c.message));
    else
        EXPECT_FALSE(boxes.prompts()[0].isEmpty());
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320}));
    EXPECT_TRUE(Startup().ImportedDMSDocument.isEmpty());
    EXPECT_TRUE(importFolders().isEmpty()) << importFolders().join(u' ').toStdString();
    EXPECT_EQ(RequireSettings().CurrentJob()->TRIM50OpenFromEDRMSuri(), QStringLiteral("7|||OLD/1|||Earlier"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoadTrim50ImportRefused,
    testing::Values(
        RefusedImport{"CheckedOut", "someone", true, "", "Warning: This file is currently checked out!"},
        RefusedImport{"NoDocument", "", false, "", "Only Electronic Files (TIF, PDF) can be saved using Velmora!"},
        RefusedImport{"FetchFails", "", true, "FetchDocument", ""}),
    [](const testing::TestParamInfo<RefusedImport>& info) { return std::string(info.param.name); });

TEST_F(RoadTrim50Import, ACancelledOpenWindowImportsNothing)
{
    storedRecord(QStringLiteral("Invoice 42"), {500, 520});
    Main_Form* main = startWithADocument();
    ASSERT_NE(main, nullptr);

    importThrough(main, QString(), [](Open_TRIM50_Form& w) {
        w.Search_Button->click();
        w.Cancel_Button->click();
    });

    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320}));
    EXPECT_TRUE(Startup().ImportedDMSDocument.isEmpty());
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    EXPECT_TRUE(importFolders().isEmpty());
}

TEST_F(RoadTrim50Import, ADatabaseThatCannotBeReachedLeavesOnlyCancel)
{
    QString error;
    ASSERT_TRUE(store.setConnectRefused(kImportDb, true, &error)) << error.toStdString();
    Main_Form* main = startWithADocument();
    ASSERT_NE(main, nullptr);

    bool searchEnabled = true, importEnabled = true;
    importThrough(main, QString(), [&](Open_TRIM50_Form& w) {
        searchEnabled = w.Search_Button->isEnabled();
        importEnabled = w.Import_Button->isEnabled();
        w.Cancel_Button->click();
    });

    EXPECT_FALSE(searchEnabled);
    EXPECT_FALSE(importEnabled);
    EXPECT_TRUE(boxes.prompts().contains(QStringLiteral("Could not connect to TRIM database ") + kImportDb +
                                         QStringLiteral(": The TRIM server refused the connection to database ") +
                                         kImportDb))
        << boxes.prompts().join(u'|').toStdString();
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320}));
}
