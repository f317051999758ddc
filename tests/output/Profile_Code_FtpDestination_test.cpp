// The FTP destination of a profiled document, end to end against a real FTP server
// (pyftpdlib on 127.0.0.1) through the FTP window's transfer: the document arrives byte for
// byte and can be fetched back into an input folder; a failed transfer says so and keeps the
// document, taking back the copy it made for the transfer; the local copy never replaces
// a file of the output folder.

#include "forms/FTP_Form.h"
#include "foundation/CurrentDocumentState.h"
#include "output/NamingPrompts.h"
#include "output/ProfileGlobals.h"
#include "output/Profile_Code_Destinations.h"
#include "output/Profile_Code_Naming.h"
#include "platform/imaging/TiffFile.h"
#include "platform/system/FileSystem.h"
#include "settings/ZDX_Class.h"
#include "support/CaptureSettingsTest.h"
#include "support/FtpTestServer.h"
#include "support/MsgBoxRecorder.h"
#include "support/TiffTestFiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Hands the put to the FTP window, as the main window does, and records the audit rows.
class FtpDestinationHost : public Profile_Code::DestinationHost
{
public:
    // Reports success without storing anything outside the test, so a delivery cannot fail on its
    // audit row; the tests count and read the rows kept here.
    bool WriteAuditRow(const Profile_Code::DocumentAuditRow& row) override
    {
        rows << row;
        return true;
    }
    // Declines at once, as nobody is there to choose a file.
    bool ChooseInsertTarget(const SaveFileRequest&, QString*) override { return false; }
    bool TransferFiles(const Profile_Code::FtpPutRequest& put) override
    {
        // Recorded before the transfer starts, so a put that fails is kept as well.
        puts << put;
        // The window's result goes back unchanged; it is what makes the delivery succeed or fail.
        return FTP_Form::TransferFiles(put.server, put.port, put.user, put.password, put.remoteFolder,
                                       put.localFolder, put.file, put.security);
    }
    QList<Profile_Code::DocumentAuditRow> rows;
    QList<Profile_Code::FtpPutRequest> puts;
};

// Gives an empty text or a refusal at once, so a naming question cannot hold up the run.
class FtpDestinationPrompts : public NamingPrompts
{
public:
    QString InputBox(const QString&, const QString&, const QString&) override { return QString(); }
    bool SaveFile(const SaveFileRequest&, QString*) override { return false; }
};

// Hidden files are listed too, so a temporary leftover of a transfer would be noticed. A folder
// that does not exist gives an empty list.
QStringList ftpDestinationFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A test loads a job with useFtpJob, writes a document into the cache with document(), and sends
// it with deliver(). It then compares the output folder, the server's folder, the audit rows and
// the boxes. Each test gets a server of its own.
class FtpDestinationTest : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        // A failed ASSERT in SetUp skips the test body, so a server that does not start is
        // reported with its own message and not as a failed delivery.
        ASSERT_TRUE(server.start()) << server.failure().toStdString();
        // The blank in the folder name makes the transfers show that such a remote path works.
        ASSERT_TRUE(QDir(server.root()).mkdir(QStringLiteral("in box")));
        cache = tmp.file(QStringLiteral("CacheOutput"));
        out = tmp.file(QStringLiteral("out"));
        input = tmp.file(QStringLiteral("input"));
        QDir().mkpath(cache);
        // The profiling state is global; fresh values keep an earlier test from influencing this
        // one.
        Profiling() = ProfilingGlobals{};
    }
    // A job of type FTP to the test server, plain text allowed (the server offers no TLS),
    // messages shown; the keys given first.
    void useFtpJob(const QByteArray& keys, int port = 0)
    {
        // The first of two equal keys counts: the test's keys come first.
        useJob(keys + "\r\nIntegrationType=\"FTP\"\r\nDefOutputDirectory=\"" + out.toUtf8() +
               "\"\r\nDefInputDirectory=\"" + input.toUtf8() + "\"\r\nFTPServer=\"127.0.0.1\"\r\nFTPPort=\"" +
               QByteArray::number(port ? port : server.port()) + "\"\r\nFTPUser=\"" + server.user().toUtf8() +
               "\"\r\nFtpFolder=\"in box\"\r\nFTPAllowPlain=True\r\nSuppressProfileMessages=False");
        // Has to follow useJob, because it changes the job that was just loaded.
        job().setFTPPassword(server.password());
        // The ZDX's own switch would hide the messages too.
        if (ZDX_Class* zdx = root->CurrentZDX()) zdx->setSuppressZDXMessages(false);
    }
    // Looked up on each call, so it follows the job that useFtpJob loaded last.
    JobSettings_Class& job() { return *root->CurrentJob(); }
    // Writes one page for each seed: {11, 12, 13} makes a file of three pages. Different seeds let
    // a test tell the pages and files apart.
    QString document(const QString& name, const QList<int>& seeds)
    {
        const QString path = FileSystem::BuildPath(cache, name);
        EXPECT_TRUE(TiffTestFiles::writeBilevel(path, seeds));
        return path;
    }
    // The page count is taken as given and not read from the file, so callers must pass as many
    // pages as they gave seeds to document().
    bool deliver(const QString& fileName, int pages, QString* target, const QString& ocrText = QString())
    {
        Profile_Code::DestinationInput in;
        in.workingFolder = cache;
        in.fileName = fileName;
        in.pageCount = pages;
        in.ocrTextPath = ocrText;
        // Measured before the call, since a delivered document is no longer in the cache.
        in.outputFileSize = QFileInfo(FileSystem::BuildPath(cache, fileName)).size();
        // The naming context and the destination share the same doc, which the tests read
        // afterwards for DocumentSaved.
        Profile_Code::NamingContext naming{job(), prompts, QString(), &doc};
        return Profile_Code::SaveToEDRMS(job(), naming, host, doc, in, target);
    }
    // The server's root is a folder on this machine, so the tests look at the arrived file
    // directly, without a second transfer.
    QString onServer(const QString& name) const
    {
        return QDir(server.root()).filePath(QStringLiteral("in box/") + name);
    }

    FtpTestServer server;
    QString cache, out, input;
    CurrentDocumentState doc;
    FtpDestinationHost host;
    FtpDestinationPrompts prompts;
    // Boxes add up over the rows of a table test, which therefore compares with the count taken
    // before each delivery.
    MsgBoxRecorder boxes;
};

} // namespace

TEST_F(FtpDestinationTest, DocumentArrivesByteForByteAndComesBackIntoTheInputFolder)
{
    useFtpJob("MultiPage=True");
    const QString written = document(QStringLiteral("Doc (1).tif"), {11, 12, 13});
    // Read before the delivery, which takes the file out of the cache.
    const QByteArray bytes = TempFolder::read(written);
    QString target;
    ASSERT_TRUE(deliver(QStringLiteral("Doc (1).tif"), 3, &target));

    const QString expectedTarget = FileSystem::BuildPath(out, QStringLiteral("Doc (1).tif"));
    EXPECT_EQ(target, expectedTarget);
    EXPECT_EQ(TempFolder::read(onServer(QStringLiteral("Doc (1).tif"))), bytes);
    // The exact listing also shows that no second or partial file was left on the server.
    EXPECT_EQ(ftpDestinationFiles(QDir(server.root()).filePath(QStringLiteral("in box"))),
              QStringList{QStringLiteral("Doc (1).tif")});
    EXPECT_EQ(TempFolder::read(expectedTarget), bytes) << "the target stays without DeleteAfterSave";
    EXPECT_TRUE(ftpDestinationFiles(cache).isEmpty()) << "the document leaves the cache once delivered";
    EXPECT_TRUE(doc.DocumentSaved);
    ASSERT_EQ(host.puts.size(), 1);
    EXPECT_EQ(host.puts[0].remoteFolder, QStringLiteral("in box"));
    // The put names the job's input folder as its local folder, although the file sent lies in the
    // output folder.
    EXPECT_EQ(host.puts[0].localFolder, input);
    // A job that allows plain text asks for TLS only when it is offered, which is why the transfer
    // works with this server.
    EXPECT_EQ(host.puts[0].security.tls, Ftp::TlsPolicy::WhenOffered);
    ASSERT_EQ(host.rows.size(), 1);
    EXPECT_EQ(host.rows[0].integrationType, QStringLiteral("FTP"));
    EXPECT_EQ(host.rows[0].outputFileName, QStringLiteral("Doc (1).tif"));
    EXPECT_EQ(host.rows[0].outputFolder, out) << "where the file sent was written";
    EXPECT_TRUE(loggedLine(8, QStringLiteral("Using Other Destination = FTP")));
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt,
              QStringLiteral("Document ") + expectedTarget +
                  QStringLiteral(" was transferred successfully to the FTP server"));
    // Only the bits under the mask are compared; other style flags do not matter here.
    EXPECT_EQ(boxes.requests()[0].style & 0x70, MsgBoxStyle::Information);

    // Input-queue polling's fetch takes it back into the job's input folder.
    EXPECT_TRUE(FTP_Form::TransferFiles(QStringLiteral("127.0.0.1"), job().FTPPort(), server.user(),
                                        server.password(), QStringLiteral("in box"), input, QString(),
                                        host.puts[0].security));
    // The same function puts a file when it is given a name and fetches from the folder when the
    // name is empty, as in the call above.
    EXPECT_EQ(TempFolder::read(FileSystem::BuildPath(input, QStringLiteral("Doc (1).tif"))), bytes);
    // The fetch takes the file off the server, so the next poll would not bring the same document
    // again.
    EXPECT_TRUE(ftpDestinationFiles(QDir(server.root()).filePath(QStringLiteral("in box"))).isEmpty());
}

// Whatever goes wrong, the delivery fails with the not-transferred message, and the document
// stays for another try; the copy made for the transfer goes, so that the next try finds
// its name free.
TEST_F(FtpDestinationTest, FailedTransferKeepsTheDocumentAndTakesBackItsCopy)
{
    FtpTestServer::Options brokenOptions;
    // This second server breaks the transfer off after 16 KB, so the document sent to it must be
    // larger than that.
    brokenOptions.breakAfter = 16 * 1024;
    FtpTestServer broken(brokenOptions);
    ASSERT_TRUE(broken.start()) << broken.failure().toStdString();
    ASSERT_TRUE(QDir(broken.root()).mkdir(QStringLiteral("in box")));

    struct Case
    {
        const char* what;
        QByteArray keys;
        // 0 means the fixture's own server; another value sends the job to the dead port or to the
        // breaking server.
        int port;
        QString password;
        int boxesBefore; // the window's own messages before the destination's
        bool allowPlain = true;
    };
    // The keys of a row stand before the defaults and so win: FtpFolder="nowhere" replaces "in
    // box", and the empty FTPServer replaces 127.0.0.1. The rows with 1 expect a message from the
    // window first and the destination's message after it.
    const Case cases[] = {
        {"dead server", "", FtpTestServer::deadPort(), server.password(), 0},
        {"refused login", "", 0, QStringLiteral("wrong"), 0},
        {"TLS required, server has none", "", 0, server.password(), 0, false},
        {"folder missing", "FtpFolder=\"nowhere\"", 0, server.password(), 0},
        {"broken transfer", "", broken.port(), broken.password(), 1},
        {"settings not set", "FTPServer=\"\"", 0, server.password(), 1},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so a copy left by one failure cannot take the name the next row
        // expects.
        QDir(out).removeRecursively();
        useFtpJob("MultiPage=True\r\n" + c.keys, c.port);
        // Password and plain-text switch are set after useFtpJob, which would otherwise overwrite
        // them with the fixture's values.
        job().setFTPPassword(c.password);
        job().setFTPAllowPlain(c.allowPlain);
        // A new state for each row, so that DocumentSaved speaks for this delivery alone.
        doc = CurrentDocumentState{};
        host.rows.clear();
        const QString written = document(QStringLiteral("Doc.tif"), {21, 22, 23, 24, 25, 26, 27, 28});
        const QByteArray bytes = TempFolder::read(written);
        // With a smaller file the breaking server would let the transfer finish and that row would
        // test nothing.
        ASSERT_GT(bytes.size(), 16 * 1024) << "large enough to be broken off";
        const int before = boxes.requests().size();
        QString target;
        EXPECT_FALSE(deliver(QStringLiteral("Doc.tif"), 8, &target)) << c.what;
        const QString expectedTarget = FileSystem::BuildPath(out, QStringLiteral("Doc.tif"));
        // The destination adds exactly one box to those of the window: two for the broken
        // transfer, one for the dead server. ASSERT protects the last() calls below.
        ASSERT_EQ(boxes.requests().size(), before + c.boxesBefore + 1) << c.what;
        EXPECT_EQ(boxes.requests().last().prompt,
                  QStringLiteral("Document ") + expectedTarget +
                      QStringLiteral(" was not transferred to the FTP server"))
            << c.what;
        EXPECT_EQ(boxes.requests().last().style & 0x70, MsgBoxStyle::Critical) << c.what;
        EXPECT_EQ(TempFolder::read(written), bytes) << c.what << ": the document stays";
        EXPECT_FALSE(QFile::exists(expectedTarget)) << c.what << ": the copy for the transfer goes";
        EXPECT_FALSE(doc.DocumentSaved) << c.what;
        // A delivery that failed must not leave an audit row.
        EXPECT_TRUE(host.rows.isEmpty()) << c.what;
        EXPECT_TRUE(ftpDestinationFiles(QDir(server.root()).filePath(QStringLiteral("in box"))).isEmpty())
            << c.what;
        // The part that arrived before the break must be gone too. Both servers are looked at in
        // each row, whichever one the job used.
        EXPECT_TRUE(ftpDestinationFiles(QDir(broken.root()).filePath(QStringLiteral("in box"))).isEmpty())
            << c.what;
    }
}

TEST_F(FtpDestinationTest, AfterDeliveryTheJobDecidesWhatStaysAndWhatIsShown)
{
    struct Case
    {
        const char* what;
        QByteArray keys;
        // The four flags are expectations: whether the output copy and the OCR text remain,
        // whether the extra copy is made, and whether the success box appears.
        bool targetStays;
        bool ocrTextStays;
        bool copied;
        bool message;
    };
    const QString copies = tmp.file(QStringLiteral("copies"));
    // Deleting after save leaves the OCR text alone unless OCREachDocument is on as well. The
    // suppressing key works because it stands before the False that useFtpJob adds.
    const Case cases[] = {
        {"delete after save", "DeleteAfterSave=True", false, true, false, true},
        {"delete with the OCR text", "DeleteAfterSave=True\r\nOCREachDocument=True", false, false, false,
         true},
        {"copy of the document",
         "OutputCopyOfDocument=True\r\nOutputOriginalFolder=\"" + copies.toUtf8() + "\"", true, true, true,
         true},
        {"messages suppressed", "SuppressProfileMessages=True", true, true, false, false},
        {"ZDX messages suppressed", "", true, true, false, false},
    };
    for (const Case& c : cases) {
        QDir(out).removeRecursively();
        // Without this, the copy made by one row would still be there for the rows that expect
        // none.
        QDir(copies).removeRecursively();
        useFtpJob("MultiPage=True\r\n" + c.keys);
        // The row is recognised by the start of its label, so changing that text would switch this
        // step off.
        if (QByteArray(c.what).startsWith("ZDX")) {
            ASSERT_NE(root->CurrentZDX(), nullptr);
            // Must come after useFtpJob, which turns the switch off on every pass.
            root->CurrentZDX()->setSuppressZDXMessages(true);
        }
        doc = CurrentDocumentState{};
        const QString written = document(QStringLiteral("Doc.tif"), {31, 32});
        const QByteArray bytes = TempFolder::read(written);
        // Written again for each row, because one of them deletes it.
        const QString ocrText = tmp.write(QStringLiteral("Doc.txt"), "recognised words");
        const int before = boxes.requests().size();
        QString target;
        ASSERT_TRUE(deliver(QStringLiteral("Doc.tif"), 2, &target, ocrText)) << c.what;
        EXPECT_EQ(TempFolder::read(onServer(QStringLiteral("Doc.tif"))), bytes) << c.what;
        // The target path is filled in even when the file there has already been deleted.
        EXPECT_EQ(QFile::exists(target), c.targetStays) << c.what;
        EXPECT_EQ(QFile::exists(ocrText), c.ocrTextStays) << c.what;
        // A copy that was not made reads as empty bytes, so one comparison covers both outcomes.
        EXPECT_EQ(TempFolder::read(FileSystem::BuildPath(copies, QStringLiteral("Doc.tif"))),
                  c.copied ? bytes : QByteArray())
            << c.what;
        // The cached document goes in every row, whatever the job says about the output copy.
        EXPECT_FALSE(QFile::exists(written)) << c.what;
        EXPECT_EQ(boxes.requests().size(), before + (c.message ? 1 : 0)) << c.what;
        // Each row sends the same pages under the same name, so a file left here could hide a
        // transfer that never happened.
        QFile::remove(onServer(QStringLiteral("Doc.tif")));
    }
}

// A job that writes one file per page hands the FTP destination its first page only, named
// with the page suffix.
TEST_F(FtpDestinationTest, OneFilePerPageJobSendsTheFirstPage)
{
    // The format _000 turns page 1 into the suffix _001, so Doc.tif is sent as Doc_001.tif.
    useFtpJob("MultiPage=False\r\nPageNumberFormat=\"_000\"");
    const QString written = document(QStringLiteral("Doc.tif"), {41, 42, 43});
    // Taken before the delivery, while the file with all three pages is still in the cache.
    const QList<QByteArray> prints = TiffTestFiles::fingerprints(written);
    QString target;
    ASSERT_TRUE(deliver(QStringLiteral("Doc.tif"), 3, &target));
    EXPECT_EQ(target, FileSystem::BuildPath(out, QStringLiteral("Doc_001.tif")));
    const QString sent = onServer(QStringLiteral("Doc_001.tif"));
    // The first page is written to a new file, so the page content is compared and not the file's
    // bytes. A list of one entry also shows that pages two and three were not sent.
    EXPECT_EQ(TiffTestFiles::fingerprints(sent), QList<QByteArray>{prints[0]});
    // The source leaves the cache whole, including the two pages that were not sent.
    EXPECT_TRUE(ftpDestinationFiles(cache).isEmpty());
    ASSERT_EQ(host.rows.size(), 1);
    EXPECT_EQ(host.rows[0].outputFileName, QStringLiteral("Doc_001.tif"));
}

// The output folder already holds a file of the document's name (another job's): the copy
// that is sent takes the next free name, on the server too, and the file stays as it was.
TEST_F(FtpDestinationTest, LocalCopyTakesTheNextFreeNameAndReplacesNothing)
{
    useFtpJob("MultiPage=True\r\nAutoCreateSubVersions=True");
    // SetUp only names the output folder, and the other job's file needs it to exist.
    QDir().mkpath(out);
    const QString other = FileSystem::BuildPath(out, QStringLiteral("Doc.tif"));
    // A different seed gives this file other content, so the byte checks below would notice if the
    // two were mixed up.
    ASSERT_TRUE(TiffTestFiles::writeBilevel(other, {1}));
    const QByteArray otherBytes = TempFolder::read(other);
    const QString written = document(QStringLiteral("Doc.tif"), {51, 52});
    const QByteArray bytes = TempFolder::read(written);
    QString target;
    ASSERT_TRUE(deliver(QStringLiteral("Doc.tif"), 2, &target));
    // Doc.tif is taken, so the copy becomes Doc(1).tif and the server file gets the same name.
    EXPECT_EQ(target, FileSystem::BuildPath(out, QStringLiteral("Doc(1).tif")));
    EXPECT_EQ(TempFolder::read(other), otherBytes);
    EXPECT_EQ(TempFolder::read(target), bytes);
    EXPECT_EQ(TempFolder::read(onServer(QStringLiteral("Doc(1).tif"))), bytes);
    ASSERT_EQ(host.rows.size(), 1);
    // The audit row has to name the file that was really sent, not the name first asked for.
    EXPECT_EQ(host.rows[0].outputFileName, QStringLiteral("Doc(1).tif"));
}
