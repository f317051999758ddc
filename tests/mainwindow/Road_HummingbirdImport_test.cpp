// The import from a Hummingbird DM library as the operator walks it: the real start on a fresh
// data folder from the shipped settings, the job set to import from the library (Import From
// EDRMS, integration type POWERDOCS40), a document opened through File > Open, then File >
// Import with the import window and the DM client's open dialog. The chosen library document's
// pages join the shown document through a copy in a private folder under the cache, which
// goes once the import took it; a cancelled dialog imports nothing.

#include "forms/DmClientWindows.h"
#include "forms/Import_Form.h"
#include "foundation/Debug_Code.h"
#include "foundation/StartupGlobals.h"
#include "platform/dms/hummingbird/HummingbirdDmStore.h"
#include "support/RoadTest.h"
#include "support/TiffTestFiles.h"

#include <QDirIterator>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>

#include <gtest/gtest.h>

using HummingbirdDm::HummingbirdDmStore;

namespace {

class RoadHummingbirdImport : public RoadTest
{
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        if (HasFatalFailure()) return;
        QString error;
        ASSERT_TRUE(store.create(&error)) << error.toStdString();
        ASSERT_TRUE(store.addLibrary(QStringLiteral("DOCSLIB"), &error)) << error.toStdString();
        ASSERT_TRUE(store.makeCurrent(QStringLiteral("DOCSLIB"), QStringLiteral("SCANNER"), &error))
            << error.toStdString();
    }

    // A library document of text pages of these widths whose file has that name in the client.
    int32_t libraryDocument(const QString& title, const QList<int>& widths,
                            const QString& fileName = QString())
    {
        HummingbirdDm::NewDocument document;
        document.library = QStringLiteral("DOCSLIB");
        document.attributes = {{QStringLiteral("DOCNAME"), title}};
        document.file = tiffOfWidths(title + QStringLiteral(".tif"), widths);
        document.fileName = fileName;
        int32_t number = 0;
        QString error;
        EXPECT_TRUE(store.addDocument(document, &number, nullptr, &error)) << error.toStdString();
        return number;
    }
    // Starts, makes the job import from the library and opens a document of two pages.
    Main_Form* startWithADocument()
    {
        Main_Form* main = start();
        if (!main) return nullptr;
        JobSettings_Class* job = RequireSettings().CurrentJob();
        job->setImportFromEDRMS(true);
        job->setIntegrationType(QStringLiteral("POWERDOCS40"));
        files = {tiffOfWidths(QStringLiteral("first.tif"), {300, 320})};
        EXPECT_TRUE(use(main->menus->mnuOpenImage));
        EXPECT_TRUE(main->isDocumentLoaded());
        return main;
    }
    // File > Import, the import window's Import button, and the open dialog answered by the
    // handler; what the dialog listed.
    QStringList importThrough(Main_Form* main, const std::function<void(DmOpen_Dialog&)>& answer)
    {
        QStringList listed;
        onWindow<DmOpen_Dialog>([&](DmOpen_Dialog& dialog) {
            for (int i = 0; i < dialog.lstDocuments->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* item = dialog.lstDocuments->topLevelItem(i);
                listed << item->text(0) + u' ' + item->text(1) + u' ' + item->text(2);
            }
            answer(dialog);
        });
        onWindow<Import_Form>([](Import_Form& w) { w.Import_Button->click(); });
        EXPECT_TRUE(use(main->menus->mnuImport));
        return listed;
    }
    static QString cacheFolder() { return RequireUserSettings().CachePath(); }
    // The import folders left under the cache.
    static QStringList importFolders()
    {
        return QDir(cacheFolder())
            .entryList({QStringLiteral("DMImport-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

    TempFolder dm;
    HummingbirdDmStore store{dm.file(QStringLiteral("store"))};
};

struct HostileName
{
    const char* name;
    const char* fileName;
};

void PrintTo(const HostileName& c, std::ostream* os)
{
    *os << c.fileName;
}

class RoadHummingbirdImportNames : public RoadHummingbirdImport,
                                   public testing::WithParamInterface<HostileName>
{
};

} // namespace

TEST_F(RoadHummingbirdImport, TheDocumentChosenInTheOpenDialogIsImported)
{
    const int32_t other = libraryDocument(QStringLiteral("Other"), {200});
    const int32_t chosen = libraryDocument(QStringLiteral("Invoice 42"), {500, 520});
    ASSERT_GT(chosen, 0);
    Main_Form* main = startWithADocument();
    ASSERT_NE(main, nullptr);

    const QStringList listed = importThrough(main, [&](DmOpen_Dialog& dialog) {
        ASSERT_TRUE(dialog.selectDocument(chosen));
        dialog.Open_Button->click();
    });

    EXPECT_EQ(listed, (QStringList{QStringLiteral("%1 Other 1").arg(other),
                                   QStringLiteral("%1 Invoice 42 1").arg(chosen)}));
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320, 500, 520}));
    EXPECT_EQ(main->statusPanelText(Main_Form::StatusPanel::Count), QStringLiteral("Pages: 4"));
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    const QString copy = Startup().ImportedDMSDocument;
    EXPECT_TRUE(copy.startsWith(cacheFolder() + QStringLiteral("/DMImport-"))) << copy.toStdString();
    EXPECT_FALSE(QFileInfo::exists(copy)) << "the copy goes once the import took it";
    EXPECT_TRUE(importFolders().isEmpty()) << importFolders().join(u' ').toStdString();
    HummingbirdDm::StoredDocument stored;
    ASSERT_TRUE(store.document(chosen, &stored));
    EXPECT_EQ(TiffTestFiles::pageWidths(stored.versions.value(0).file), (QList<int>{500, 520}))
        << "the library keeps its document";
}

TEST_F(RoadHummingbirdImport, ACancelledOpenDialogImportsNothing)
{
    libraryDocument(QStringLiteral("Invoice 42"), {500, 520});
    Main_Form* main = startWithADocument();
    ASSERT_NE(main, nullptr);

    const QStringList listed = importThrough(main, [](DmOpen_Dialog& dialog) {
        EXPECT_TRUE(dialog.selectDocument(1));
        dialog.Cancel_Button->click();
    });

    EXPECT_EQ(listed.size(), 1);
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320}));
    EXPECT_TRUE(Startup().ImportedDMSDocument.isEmpty());
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    EXPECT_TRUE(importFolders().isEmpty());
}

// The name of a document's file in the client is taken as its last part only, cleaned, for a
// copy of its own in a private folder under the cache: nothing lands beside or above it.
TEST_P(RoadHummingbirdImportNames, AHostileFileNameStaysInsideThePrivateFolder)
{
    const QString fileName = QString::fromUtf8(GetParam().fileName);
    const int32_t chosen = libraryDocument(QStringLiteral("Hostile"), {500, 520}, fileName);
    ASSERT_GT(chosen, 0);
    Main_Form* main = startWithADocument();
    ASSERT_NE(main, nullptr);

    importThrough(main, [&](DmOpen_Dialog& dialog) {
        ASSERT_TRUE(dialog.selectDocument(chosen));
        dialog.Open_Button->click();
    });

    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320, 500, 520}));
    const QString copy = Startup().ImportedDMSDocument;
    const QFileInfo info(copy);
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_TRUE(info.absolutePath().startsWith(cacheFolder() + QStringLiteral("/DMImport-")))
        << copy.toStdString();
    EXPECT_EQ(QFileInfo(info.absolutePath()).absolutePath(), QFileInfo(cacheFolder()).absoluteFilePath())
        << "directly in the private folder: " << copy.toStdString();
    const QString name = info.fileName();
    EXPECT_FALSE(name.startsWith(u'.')) << name.toStdString();
    EXPECT_FALSE(name.contains(u'\\')) << name.toStdString();
    for (QChar c : name)
        EXPECT_NE(c.category(), QChar::Other_Control) << name.toStdString();
    EXPECT_TRUE(name.endsWith(QStringLiteral(".tif"))) << name.toStdString();
    EXPECT_TRUE(importFolders().isEmpty()) << "the private folder is gone";
    QDirIterator left(QFileInfo(cacheFolder()).absolutePath(), {name}, QDir::Files | QDir::Hidden,
                      QDirIterator::Subdirectories);
    EXPECT_FALSE(left.hasNext()) << "no copy is left anywhere: " << left.next().toStdString();
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
}

// The copy takes the cleaned name whole in its own private folder, with no mark added that
// could push a long name past the longest a file can have: the import itself then judges the
// file, here telling the operator that its format is not one it reads.
TEST_F(RoadHummingbirdImport, ANameOfTheLongestLengthIsCopiedAndJudgedByTheImport)
{
    const QString extension = QString(245, u't');
    const QString fileName = QStringLiteral("scan.") + extension;
    const int32_t chosen = libraryDocument(QStringLiteral("Long"), {500, 520}, fileName);
    ASSERT_GT(chosen, 0);
    Main_Form* main = startWithADocument();
    ASSERT_NE(main, nullptr);

    importThrough(main, [&](DmOpen_Dialog& dialog) {
        ASSERT_TRUE(dialog.selectDocument(chosen));
        dialog.Open_Button->click();
    });

    EXPECT_EQ(QFileInfo(Startup().ImportedDMSDocument).fileName(), fileName);
    ASSERT_EQ(boxes.prompts().size(), 1) << boxes.prompts().join(u'|').toStdString();
    EXPECT_TRUE(boxes.prompts()[0].startsWith(QStringLiteral("Unsupported file format ") + extension))
        << boxes.prompts()[0].toStdString();
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320}));
    EXPECT_TRUE(importFolders().isEmpty()) << importFolders().join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Names, RoadHummingbirdImportNames,
    testing::Values(HostileName{"ParentFolder", "../x.tif"}, HostileName{"SubFolder", "a/b.tif"},
                    HostileName{"Backslashes", "..\\..\\evil.tif"}, HostileName{"Hidden", "..hidden.tif"},
                    HostileName{"ControlCharacters", "bad\x01\x1f name.tif"}),
    [](const testing::TestParamInfo<HostileName>& info) { return std::string(info.param.name); });

TEST_F(RoadHummingbirdImport, AFileTheClientCannotFetchImportsNothingAndIsLogged)
{
    const int32_t chosen = libraryDocument(QStringLiteral("Invoice 42"), {500, 520});
    Main_Form* main = startWithADocument();
    ASSERT_NE(main, nullptr);
    HummingbirdDmStore::setFailingCall(QStringLiteral("Fetch"));
    // The operator turns debug logging on, every level.
    Debug_Code::Reset();
    Debug_Code::setIsDebugMode(true);
    Debug_Code::SetLogLevel(4);
    const auto logOff = qScopeGuard([] { Debug_Code::Reset(); });

    importThrough(main, [&](DmOpen_Dialog& dialog) {
        ASSERT_TRUE(dialog.selectDocument(chosen));
        dialog.Open_Button->click();
    });
    HummingbirdDmStore::setFailingCall(QString());

    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320}));
    EXPECT_TRUE(Startup().ImportedDMSDocument.isEmpty());
    EXPECT_TRUE(importFolders().isEmpty());
    QStringList errors;
    for (const auto& line : Debug_Code::lines())
        if (line.level == Debug_Code::Error) errors << line.text;
    ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("PowerDOCS5X_Code.Open_Hummingbird_DM_File: ")))
        << errors[0].toStdString();
}
