// The import through ODMA as the operator walks it: the real start on a fresh data folder from
// the shipped settings, the job set to import from the document-management system (Import From
// EDRMS, integration type ODMA, its ODMA destination), a document opened through File > Open,
// then File > Import with the import window and the system's document picker. The chosen
// document's pages join the shown document through a copy in a private folder under the cache,
// and its ODMA id is remembered for profiling to save back to. A cancelled picker, a system
// that is not there, a picker or open the system refuses, a copy that cannot be made and a
// document the import does not take import nothing and remember nothing; only the cancel is
// silent.

#include "forms/Import_Form.h"
#include "forms/dms/TrimClientWindows.h"
#include "foundation/Debug_Code.h"
#include "foundation/StartupGlobals.h"
#include "platform/dms/odma/OdmaStore.h"
#include "support/RoadTest.h"
#include "support/TiffTestFiles.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class RoadOdmaImport : public RoadTest
{
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        if (HasFatalFailure()) return;
        QString error;
        ASSERT_TRUE(store.create(&error)) << error.toStdString();
        ASSERT_TRUE(store.addSystem(QStringLiteral("MHODMA"), QStringLiteral("Document Library"), {}, &error));
        Odma::SystemOptions old;
        old.maxVersion = 100;
        ASSERT_TRUE(store.addSystem(QStringLiteral("OLDDMS"), QStringLiteral("Old Library"), old, &error));
        ASSERT_TRUE(store.makeCurrent(&error)) << error.toStdString();
    }
    QString addDocument(const QString& system, const QString& name, const QList<int>& widths)
    {
        QString id, error;
        EXPECT_TRUE(store.addDocument(system, name, tiffOfWidths(name + QStringLiteral(".tif"), widths), &id, &error))
            << error.toStdString();
        return id;
    }
    // Starts, makes the job import through ODMA from that system and opens a document of two
    // pages.
    Main_Form* startWithADocument(const QString& destination)
    {
        Main_Form* main = start();
        if (!main) return nullptr;
        Debug_Code::setIsDebugMode(true);
        Debug_Code::SetLogLevel(8);
        JobSettings_Class* job = RequireSettings().CurrentJob();
        job->setImportFromEDRMS(true);
        job->setIntegrationType(QStringLiteral("ODMA"));
        job->setODMADestination(destination);
        files = {tiffOfWidths(QStringLiteral("first.tif"), {300, 320})};
        EXPECT_TRUE(use(main->menus->mnuOpenImage));
        EXPECT_TRUE(main->isDocumentLoaded());
        Debug_Code::Reset();
        Debug_Code::setIsDebugMode(true);
        Debug_Code::SetLogLevel(8);
        return main;
    }
    // File > Import, the import window's Import button, and the picker answered with the
    // document of that name ("" cancels); what the picker listed.
    QStringList importThrough(Main_Form* main, const QString& pick)
    {
        QStringList listed;
        onWindow<TrimPickOne_Dialog>([&](TrimPickOne_Dialog& dialog) {
            for (int i = 0; i < dialog.lstItems->topLevelItemCount(); ++i)
                listed << dialog.lstItems->topLevelItem(i)->text(0);
            if (!pick.isEmpty() && dialog.selectRow(pick))
                dialog.OK_Button->click();
            else
                dialog.Cancel_Button->click();
        });
        onWindow<Import_Form>([](Import_Form& w) { w.Import_Button->click(); });
        EXPECT_TRUE(use(main->menus->mnuImport));
        return listed;
    }
    static QStringList logTexts()
    {
        QStringList texts;
        for (const auto& line : Debug_Code::lines()) texts << line.text;
        return texts;
    }
    static bool logged(const QString& part)
    {
        for (const QString& text : logTexts())
            if (text.contains(part)) return true;
        return false;
    }
    static QStringList importFolders()
    {
        return QDir(RequireUserSettings().CachePath())
            .entryList({QStringLiteral("OdmaImport-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

    TempFolder odma;
    Odma::OdmaStore store{odma.file(QStringLiteral("store"))};
};

} // namespace

TEST_F(RoadOdmaImport, ThePickedDocumentJoinsTheShownOneAndItsIdIsRemembered)
{
    addDocument(QStringLiteral("MHODMA"), QStringLiteral("Other"), {200});
    const QString chosen = addDocument(QStringLiteral("MHODMA"), QStringLiteral("Invoice 42"), {500, 520});
    Main_Form* main = startWithADocument(QStringLiteral("MHODMA"));
    ASSERT_NE(main, nullptr);

    const QStringList listed = importThrough(main, QStringLiteral("Invoice 42"));

    EXPECT_EQ(listed, (QStringList{QStringLiteral("Other"), QStringLiteral("Invoice 42")}));
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320, 500, 520}));
    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
    EXPECT_EQ(Startup().LastODMADocID, chosen);
    EXPECT_TRUE(logged(QStringLiteral("ODMA Register App Version = 200")));
    EXPECT_TRUE(logged(QStringLiteral("Remembering last imported file ODMA DOC ID = ") + chosen));
    EXPECT_TRUE(importFolders().isEmpty()) << "the private copy goes once the import took it";
    EXPECT_TRUE(store.openWorkingFiles().isEmpty()) << "the document is closed again";
}

TEST_F(RoadOdmaImport, ASystemThatSpeaksOnlyTheOlderVersionRegistersOnTheSecondTry)
{
    const QString chosen = addDocument(QStringLiteral("OLDDMS"), QStringLiteral("Memo"), {410});
    Main_Form* main = startWithADocument(QStringLiteral("OLDDMS"));
    ASSERT_NE(main, nullptr);

    importThrough(main, QStringLiteral("Memo"));

    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320, 410}));
    EXPECT_TRUE(logged(QStringLiteral("ODMA Register App Version = 100")));
    EXPECT_EQ(Startup().LastODMADocID, chosen);
}

// A document the import does not take (not an image) is told as any such file is, and its id
// is not kept: the next profiled document must not be saved back over it.
TEST_F(RoadOdmaImport, ADocumentTheImportRefusesIsNotRemembered)
{
    QString id, error;
    const QString memo = odma.write(QStringLiteral("memo.doc"), QByteArray("Minutes of the meeting\r\n"));
    ASSERT_TRUE(store.addDocument(QStringLiteral("MHODMA"), QStringLiteral("Minutes"), memo, &id, &error))
        << error.toStdString();
    Main_Form* main = startWithADocument(QStringLiteral("MHODMA"));
    ASSERT_NE(main, nullptr);

    importThrough(main, QStringLiteral("Minutes"));

    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320}));
    ASSERT_EQ(complaints().size(), 1) << complaints().join(u'|').toStdString();
    EXPECT_TRUE(complaints().front().startsWith(QStringLiteral("Unsupported file format")))
        << complaints().front().toStdString();
    EXPECT_TRUE(Startup().LastODMADocID.isEmpty()) << Startup().LastODMADocID.toStdString();
    EXPECT_TRUE(importFolders().isEmpty());
    EXPECT_TRUE(store.openWorkingFiles().isEmpty());
}

struct ImportFailure
{
    const char* name;
    const char* destination;
    const char* pick;      // "" cancels the picker
    const char* failing;   // the ODMA call made to fail, "" none
    const char* box;       // the box the operator sees, "" none
    const char* errorLine; // part of the ERROR line logged
};

void PrintTo(const ImportFailure& c, std::ostream* os)
{
    *os << c.name;
}

class RoadOdmaImportFailures : public RoadOdmaImport, public testing::WithParamInterface<ImportFailure>
{
};

TEST_P(RoadOdmaImportFailures, NothingIsImportedAndNoIdIsRemembered)
{
    const ImportFailure& c = GetParam();
    addDocument(QStringLiteral("MHODMA"), QStringLiteral("Invoice 42"), {500, 520});
    Main_Form* main = startWithADocument(QString::fromLatin1(c.destination));
    ASSERT_NE(main, nullptr);
    Startup().LastODMADocID = QStringLiteral("::ODMA\\MHODMA\\D0000077"); // an earlier import's
    Odma::OdmaStore::setFailingCall(QString::fromLatin1(c.failing));
    const auto noFailing = qScopeGuard([] { Odma::OdmaStore::setFailingCall(QString()); });

    importThrough(main, QString::fromLatin1(c.pick));

    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320}));
    EXPECT_TRUE(Startup().LastODMADocID.isEmpty()) << Startup().LastODMADocID.toStdString();
    EXPECT_TRUE(Startup().ImportedDMSDocument.isEmpty());
    if (*c.box)
        EXPECT_EQ(complaints(), QStringList{QString::fromLatin1(c.box)});
    else
        EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
    EXPECT_TRUE(logged(QString::fromLatin1(c.errorLine))) << logTexts().join(u'\n').toStdString();
    EXPECT_TRUE(store.openWorkingFiles().isEmpty()) << "the document is closed again";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoadOdmaImportFailures,
    testing::Values(ImportFailure{"Cancelled", "MHODMA", "", "", "", "ODMA Return Code = 2"},
                    ImportFailure{"UnknownSystem", "NOSUCH", "Invoice 42", "", "ODMA Set DMS Failed!",
                                  "ODMA Return Code = 3"},
                    ImportFailure{"OpenRefused", "MHODMA", "Invoice 42", "ODMOpenDoc",
                                  "ODMA Open Doc Failed!Reason = 1", "ODMA Return Code = 1"},
                    ImportFailure{"PickerRefused", "MHODMA", "Invoice 42", "ODMSelectDoc",
                                  "ODMA Select Doc Failed!Reason = 1", "ODMA Return Code = 1"},
                    ImportFailure{"FileNeverFetched", "MHODMA", "Invoice 42", "ODMOpenDocNoFile", "",
                                  "is not there"}),
    [](const testing::TestParamInfo<ImportFailure>& info) { return std::string(info.param.name); });
