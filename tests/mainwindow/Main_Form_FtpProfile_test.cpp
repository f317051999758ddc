// Profiling from the main window into a job of type FTP (pyftpdlib on 127.0.0.1): the
// document goes to the server through the window's transfer and leaves the working
// document; when the server cannot be reached every page stays.

#include "audit/Audit_Code_Database.h"
#include "mainwindow/Main_FormMenus.h"
#include "output/OutputGlobals.h"
#include "output/ProfileGlobals.h"
#include "platform/db/DbConnection.h"
#include "platform/system/FileSystem.h"
#include "settings/ZDX_Class.h"
#include "support/FtpTestServer.h"
#include "support/MainFormTestBase.h"
#include "support/ProfileWindowTestBase.h"
#include "support/TiffTestFiles.h"

#include <QAction>
#include <QDir>

namespace {

// Triggers the Profile menu action on a four-page document under an FTP job and compares page
// fingerprints taken before and after. SetUp starts the server, then each test passes
// useFtpProfileJob a port before it loads pages: the live port must take one document off the
// front, a dead one must change nothing. The expected prompts are part of the result, so the job
// and the ZDX both leave messages on.
class FtpProfileWindowTest : public ProfileWindowTestBase
{
protected:
    void SetUp() override
    {
        ProfileWindowTestBase::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the server would start on a half-built fixture.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(server.start()) << server.failure().toStdString();
    }
    // A batch job of two-page documents that delivers to the test server's login folder.
    void useFtpProfileJob(int port)
    {
        // With FixedPageCount=2, the four pages loaded by the tests hold two documents, and the
        // first is pages 1 and 2.
        useJob("IntegrationType=\"FTP\"\r\nDefOutputDirectory=\"" + out.toUtf8() +
               "\"\r\nUseBatchScanning=True\r\nUseFixedPageCount=True\r\nFixedPageCount=2\r\n"
               "FTPServer=\"127.0.0.1\"\r\nFTPPort=\"" +
               QByteArray::number(port) + "\"\r\nFTPUser=\"" + server.user().toUtf8() +
               "\"\r\nFTPAllowPlain=True\r\nSuppressProfileMessages=False");
        root->CurrentJob()->setFTPPassword(server.password());
        // The ZDX's own switch would hide the confirmation too.
        if (ZDX_Class* zdx = root->CurrentZDX()) zdx->setSuppressZDXMessages(false);
        ASSERT_TRUE(Audit_Code::PrepareAuditDatabase());
    }

    FtpTestServer server;
};

} // namespace

TEST_F(FtpProfileWindowTest, DocumentGoesToTheServerAndLeavesTheWorkingDocument)
{
    useFtpProfileJob(server.port());
    loadBilevel(QStringLiteral("batch.tif"), seeds(4));
    // Taken before the trigger, because profiling rewrites the working file.
    const QList<QByteArray> original = TiffTestFiles::fingerprints(workingFile());
    form->menus->mnuProfile->trigger();

    const QString sent = QDir(server.root()).filePath(QStringLiteral("Image_1.tif"));
    EXPECT_EQ(TiffTestFiles::fingerprints(sent), original.mid(0, 2)) << prompts().join(u'|').toStdString();
    ASSERT_TRUE(form->isDocumentLoaded());
    // One trigger sends one document: mid(0, 2) went out, so pages 3 and 4 remain, in order.
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), original.mid(2, 2));
    EXPECT_EQ(completedRows(), 1);
    // The prompt names the document by its path in the output folder, not by its place on the
    // server.
    EXPECT_TRUE(prompts().contains(QStringLiteral("Document ") +
                                   FileSystem::BuildPath(out, QStringLiteral("Image_1.tif")) +
                                   QStringLiteral(" was transferred successfully to the FTP server")))
        << prompts().join(u'|').toStdString();
}

TEST_F(FtpProfileWindowTest, UnreachableServerKeepsEveryPage)
{
    useFtpProfileJob(FtpTestServer::deadPort());
    loadBilevel(QStringLiteral("batch.tif"), seeds(4));
    const QList<QByteArray> original = TiffTestFiles::fingerprints(workingFile());
    form->menus->mnuProfile->trigger();

    ASSERT_TRUE(form->isDocumentLoaded());
    // Comparing whole lists catches a lost, changed or reordered page.
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), original);
    EXPECT_EQ(completedRows(), 0);
    EXPECT_TRUE(prompts().contains(QStringLiteral("Document ") +
                                   FileSystem::BuildPath(out, QStringLiteral("Image_1.tif")) +
                                   QStringLiteral(" was not transferred to the FTP server")))
        << prompts().join(u'|').toStdString();
    // The fixture's server still runs on its own port, so its folder must stay empty.
    EXPECT_TRUE(QDir(server.root()).entryList(QDir::Files).isEmpty());
}
