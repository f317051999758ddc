// The import from DocuShare as the operator walks it: the real start on a fresh data folder from
// the shipped settings, the job set to import from the records system (Import From EDRMS,
// integration type DOCUSHARE, the job's own DocuShare server, user and password), a document
// opened through File > Open, then File > Import with the import window, the document picker
// and the client's collection chooser. The chosen document joins the shown document through a
// copy in a private folder under the cache, named after its title cleaned to a base name,
// which goes once the import took it.

#include "connectors/DocushareTestStore.h"
#include "forms/Import_Form.h"
#include "forms/dms/AppendToDocushareFile_Form.h"
#include "forms/dms/DocuShareClientWindows.h"
#include "foundation/StartupGlobals.h"
#include "settings/Upload_Class.h"
#include "support/DocuShareClientAnswers.h"
#include "support/RoadTest.h"
#include "support/TiffTestFiles.h"

#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class RoadDocuShareImport : public RoadTest
{
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(ds.seed());
    }

    // Starts, makes the job import from DocuShare as user and opens a document of two pages.
    Main_Form* startWithADocument(const QString& user = QStringLiteral("alice"),
                                  const QString& password = QStringLiteral("secret"))
    {
        Main_Form* main = start();
        if (!main) return nullptr;
        JobSettings_Class* job = RequireSettings().CurrentJob();
        job->setImportFromEDRMS(true);
        job->setIntegrationType(QStringLiteral("DOCUSHARE"));
        job->setDocuShareServerURL(DocushareTestStore::kAddress);
        job->setDocuShareUser(user);
        job->setDocuSharePassword(password);
        files = {tiffOfWidths(QStringLiteral("first.tif"), {300, 320})};
        EXPECT_TRUE(use(main->menus->mnuOpenImage));
        EXPECT_TRUE(main->isDocumentLoaded());
        return main;
    }
    // File > Import, the import window's Import button; the picker answered by handler, the
    // collection chooser with the path.
    void importThrough(Main_Form* main, const QStringList& path,
                       const std::function<void(AppendToDocushareFile_Form&)>& handler)
    {
        onWindow<DocuShareCollectionChooser_Dialog>(
            [path](DocuShareCollectionChooser_Dialog& d) { DocuShareClientAnswers::choose(d, path); });
        onWindow<AppendToDocushareFile_Form>([&](AppendToDocushareFile_Form& w) {
            ++pickers;
            pickerCaption = w.windowTitle();
            handler(w);
        });
        onWindow<Import_Form>([](Import_Form& w) { w.Import_Button->click(); });
        EXPECT_TRUE(use(main->menus->mnuImport));
    }
    // Browse Folder, then the entry of that title, then Select File.
    static void pickTitle(AppendToDocushareFile_Form& w, const QString& title)
    {
        w.cmdDSBrowseFolder->click();
        for (int i = 0; i < w.lstDSFolderContents->count(); ++i) {
            if (w.lstDSFolderContents->item(i)->text().startsWith(title + u' ')) {
                w.lstDSFolderContents->setCurrentRow(i);
                Q_EMIT w.lstDSFolderContents->itemClicked(w.lstDSFolderContents->item(i));
                w.cmdSelectFile->click();
                return;
            }
        }
        ADD_FAILURE() << "no entry " << title.toStdString();
        w.cmdClose->click();
    }
    static QString cacheFolder() { return RequireUserSettings().CachePath(); }
    static QStringList importFolders()
    {
        return QDir(cacheFolder()).entryList({QStringLiteral("DocuShareImport-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

    DocushareTestStore ds;
    int pickers = 0;
    QString pickerCaption;
};

} // namespace

TEST_F(RoadDocuShareImport, TheDocumentChosenInThePickerIsImported)
{
    ds.addDocument(ds.alpha, tiffOfWidths(QStringLiteral("other.tif"), {200}), QStringLiteral("Other"));
    const int32_t chosen =
        ds.addDocument(ds.alpha, tiffOfWidths(QStringLiteral("stored.tif"), {500, 520}), QStringLiteral("Invoice 42"));
    ASSERT_NE(chosen, 0);
    Main_Form* main = startWithADocument();
    ASSERT_NE(main, nullptr);
    // The upload type's settings name nobody the server knows: the import does not use them.
    if (Upload_Class* upload = RequireSettings().CurrentUpload()) {
        upload->setDocuShareServerURL(QStringLiteral("http://elsewhere.example/"));
        upload->setDocuShareUserid(QStringLiteral("mallory"));
    }

    importThrough(main, {QStringLiteral("Projects"), QStringLiteral("Alpha")}, [&](AppendToDocushareFile_Form& w) {
        pickTitle(w, QStringLiteral("Invoice 42"));
    });

    EXPECT_EQ(pickers, 1);
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320, 500, 520}));
    EXPECT_EQ(Startup().DocuShareUserName, QStringLiteral("alice")) << "the job's own user logged on";
    EXPECT_EQ(RequireSettings().CurrentJob()->LastDocuShareBrowseAction(), 0);
    EXPECT_TRUE(importFolders().isEmpty()) << importFolders().join(u' ').toStdString();
    EXPECT_EQ(ds.item(chosen).versions.size(), 1) << "DocuShare keeps its document";
}

TEST_F(RoadDocuShareImport, ATitleThatClimbsOutOfTheCacheLandsInItsPrivateFolder)
{
    ds.addDocument(ds.alpha, tiffOfWidths(QStringLiteral("stored.tif"), {500}), QStringLiteral("../../escape"));
    Main_Form* main = startWithADocument();
    ASSERT_NE(main, nullptr);
    importThrough(main, {QStringLiteral("Projects"), QStringLiteral("Alpha")},
                  [&](AppendToDocushareFile_Form& w) { pickTitle(w, QStringLiteral("../../escape")); });
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320, 500}));
    EXPECT_FALSE(QFileInfo::exists(QDir(cacheFolder()).filePath(QStringLiteral("../../escape.tif"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(cacheFolder()).filePath(QStringLiteral("../escape.tif"))));
    EXPECT_TRUE(importFolders().isEmpty());
}

TEST_F(RoadDocuShareImport, AFailedLogonOrDownloadImportsNothing)
{
    ds.addDocument(ds.alpha, tiffOfWidths(QStringLiteral("stored.tif"), {500}), QStringLiteral("Invoice"));
    Main_Form* main = startWithADocument(QStringLiteral("alice"), QStringLiteral("wrong"));
    ASSERT_NE(main, nullptr);
    importThrough(main, {QStringLiteral("Projects"), QStringLiteral("Alpha")},
                  [&](AppendToDocushareFile_Form& w) { pickTitle(w, QStringLiteral("Invoice")); });
    EXPECT_EQ(pickers, 0);
    EXPECT_EQ(boxes.prompts(), (QStringList{QStringLiteral("Set Name and Address Logon failed with result: 1"),
                                            QStringLiteral("Unable to connect to the server")}));
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320}));

    RequireSettings().CurrentJob()->setDocuSharePassword(QStringLiteral("secret"));
    DocuShare::DocuShareStore::setFailingCall(QStringLiteral("DSDownload"));
    importThrough(main, {QStringLiteral("Projects"), QStringLiteral("Alpha")},
                  [&](AppendToDocushareFile_Form& w) { pickTitle(w, QStringLiteral("Invoice")); });
    EXPECT_EQ(pickers, 1);
    EXPECT_EQ(boxes.prompts().mid(2), QStringList{QStringLiteral("Download failed")});
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320}));
    EXPECT_TRUE(importFolders().isEmpty());
}
