// Input-queue polling's FTP input: before it looks at the input folder again, a polling job
// that imports FTP files fetches every file of its FTP folder into the input folder
// (pyftpdlib on 127.0.0.1), and the files leave the server.

#include "foundation/Debug_Code.h"
#include "support/FtpTestServer.h"
#include "support/MainFormTestBase.h"

#include <QDir>
#include <QFile>

namespace {

class PollingFtpTest : public MainFormTestBase
{
protected:
    void SetUp() override
    {
        MainFormTestBase::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(server.start()) << server.failure().toStdString();
        in = tmp.file(QStringLiteral("in"));
        QDir().mkpath(in);
        ASSERT_TRUE(QDir(server.root()).mkdir(QStringLiteral("drop")));
    }
    // A job that imports FTP files from the test server's "drop" folder (the keys given come
    // first, so they win over these).
    void useFtpImportJob(const QByteArray& keys)
    {
        useJob(keys + "\r\nDefInputDirectory=\"" + in.toUtf8() +
               "\"\r\nImportFTPFiles=True\r\nFTPImportServer0=\"127.0.0.1\"\r\nFTPImportPort=\"" +
               QByteArray::number(server.port()) + "\"\r\nFTPImportLogin0=\"" + server.user().toUtf8() +
               "\"\r\nFTPImportFolder=\"drop\"\r\nFTPImportAllowPlain=True");
        root->CurrentJob()->setFTPImportPassword(server.password());
    }
    void dropOnServer(const QString& name, const QByteArray& bytes)
    {
        QFile f(QDir(server.root()).filePath(QStringLiteral("drop/") + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QStringList inputFiles() const { return QDir(in).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QStringList dropFiles() const
    {
        return QDir(QDir(server.root()).filePath(QStringLiteral("drop")))
            .entryList(QDir::Files | QDir::Hidden);
    }

    FtpTestServer server;
    QString in;
};

} // namespace

TEST_F(PollingFtpTest, FtpFilesAreFetchedIntoTheInputFolder)
{
    useFtpImportJob("");
    dropOnServer(QStringLiteral("scan(1).tif"), "first");
    dropOnServer(QStringLiteral("scan 2.pdf"), "second");
    EXPECT_TRUE(form->DownloadFromOtherSources());
    EXPECT_EQ(inputFiles(), (QStringList{QStringLiteral("scan 2.pdf"), QStringLiteral("scan(1).tif")}));
    EXPECT_EQ(TempFolder::read(QDir(in).filePath(QStringLiteral("scan(1).tif"))), QByteArray("first"));
    EXPECT_TRUE(dropFiles().isEmpty());
    EXPECT_TRUE(boxes.requests().isEmpty());

    // Nothing new: the result says so.
    EXPECT_FALSE(form->DownloadFromOtherSources());
}

TEST_F(PollingFtpTest, NoFetchWhenTheJobImportsNoFtpFilesOrNamesNoServer)
{
    const QByteArray cases[] = {
        "ImportFTPFiles=False",
        "FTPImportServer0=\"<Enter_Servername>\"",
        "FTPImportServer0=\"  \"",
    };
    dropOnServer(QStringLiteral("a.tif"), "a");
    for (const QByteArray& keys : cases) {
        useFtpImportJob(keys);
        EXPECT_FALSE(form->DownloadFromOtherSources()) << keys.constData();
        EXPECT_TRUE(inputFiles().isEmpty()) << keys.constData();
        EXPECT_EQ(dropFiles(), QStringList{QStringLiteral("a.tif")}) << keys.constData();
    }
    EXPECT_TRUE(boxes.requests().isEmpty());
}

// TLS is required unless the job allows a server without it: the test server has none, so
// nothing is fetched and the connection error is shown.
TEST_F(PollingFtpTest, PlainServerRefusedUnlessTheJobAllowsIt)
{
    useFtpImportJob("FTPImportAllowPlain=False");
    dropOnServer(QStringLiteral("a.tif"), "a");
    EXPECT_FALSE(form->DownloadFromOtherSources());
    EXPECT_TRUE(inputFiles().isEmpty());
    EXPECT_EQ(dropFiles(), QStringList{QStringLiteral("a.tif")});
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_TRUE(boxes.requests()[0].prompt.startsWith(QStringLiteral("FTP Server Connection Error!")));
}

// A server that refuses deletes: a file fetched once stays there (under the name this
// station claimed it by), and later polls neither fetch it again (after the pickup took the
// first copy away) nor forget it; each poll tries the delete again and logs that the file
// stays. A new file of the same name and size is another file: it is fetched (a poll after
// it came, once it is seen whole). Once the first is gone from the server it is forgotten.
TEST_F(PollingFtpTest, AFileWhoseDeleteFailsIsFetchedOnceAndLogged)
{
    FtpTestServer::Options options;
    options.perm = QStringLiteral("elrafmwMT"); // no "d": deletes are refused
    FtpTestServer refusing(options);
    ASSERT_TRUE(refusing.start()) << refusing.failure().toStdString();
    const QString drop = QDir(refusing.root()).filePath(QStringLiteral("drop"));
    ASSERT_TRUE(QDir().mkdir(drop));
    useJob("DefInputDirectory=\"" + in.toUtf8() +
           "\"\r\nImportFTPFiles=True\r\nFTPImportServer0=\"127.0.0.1\"\r\nFTPImportPort=\"" +
           QByteArray::number(refusing.port()) + "\"\r\nFTPImportLogin0=\"" + refusing.user().toUtf8() +
           "\"\r\nFTPImportFolder=\"drop\"\r\nFTPImportAllowPlain=True");
    root->CurrentJob()->setFTPImportPassword(refusing.password());
    const QString onServer = QDir(drop).filePath(QStringLiteral("scan 1.tif"));
    const auto put = [&](const QByteArray& bytes) {
        QFile f(onServer);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    const auto serverFiles = [&] { return QDir(drop).entryList(QDir::Files | QDir::Hidden, QDir::Name); };
    put("first scan");
    const auto logText = [] {
        QStringList out;
        for (const auto& line : Debug_Code::lines())
            out << line.text;
        return out.join(QLatin1Char('\n'));
    };
    const auto freshLog = [] {
        Debug_Code::Reset();
        Debug_Code::setIsDebugMode(true);
        Debug_Code::SetLogLevel(4);
    };
    freshLog();

    EXPECT_TRUE(form->DownloadFromOtherSources());
    ASSERT_EQ(inputFiles(), QStringList{QStringLiteral("scan 1.tif")});
    ASSERT_EQ(serverFiles().size(), 1) << "the server refused the delete";
    const QString claimed = QDir(drop).filePath(serverFiles().at(0));
    EXPECT_TRUE(claimed.endsWith(QStringLiteral("-scan 1.tif"))) << claimed.toStdString();
    EXPECT_EQ(TempFolder::read(claimed), QByteArray("first scan"));
    EXPECT_TRUE(logText().contains(QStringLiteral("scan 1.tif was fetched into")));
    EXPECT_TRUE(logText().contains(QStringLiteral("it is remembered and not fetched again")));
    // The pickup takes the file out of the input folder.
    ASSERT_TRUE(QFile::remove(QDir(in).filePath(QStringLiteral("scan 1.tif"))));

    for (int poll = 0; poll < 2; ++poll) {
        SCOPED_TRACE(poll);
        freshLog();
        EXPECT_FALSE(form->DownloadFromOtherSources()) << "nothing new was fetched";
        EXPECT_TRUE(inputFiles().isEmpty()) << inputFiles().join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(logText().contains(QStringLiteral("scan 1.tif was fetched before and is still on the FTP "
                                                      "server 127.0.0.1:%1, whose delete fails")
                                           .arg(refusing.port())))
            << logText().toStdString();
    }
    EXPECT_TRUE(boxes.requests().isEmpty());

    // A new file of that name and size: fetched, not taken for the one fetched before.
    put("other scan");
    EXPECT_FALSE(form->DownloadFromOtherSources()) << "a file new since the last look waits for the next";
    EXPECT_TRUE(form->DownloadFromOtherSources());
    ASSERT_EQ(inputFiles(), QStringList{QStringLiteral("scan 1.tif")});
    EXPECT_EQ(TempFolder::read(QDir(in).filePath(QStringLiteral("scan 1.tif"))), QByteArray("other scan"));
    ASSERT_TRUE(QFile::remove(QDir(in).filePath(QStringLiteral("scan 1.tif"))));
    EXPECT_EQ(serverFiles().size(), 2);

    // Gone from the server (deleted by hand): forgotten. Nothing comes again.
    for (const QString& name : serverFiles())
        ASSERT_TRUE(QFile::remove(QDir(drop).filePath(name)));
    EXPECT_FALSE(form->DownloadFromOtherSources());
    EXPECT_TRUE(inputFiles().isEmpty());
    EXPECT_TRUE(boxes.requests().isEmpty());
}

// A file its sender is still writing: polls that see it new or grown since the last look
// leave it where it is; the first poll that sees it unchanged fetches it whole and deletes it.
TEST_F(PollingFtpTest, AFileStillBeingWrittenIsFetchedOnlyWhenWhole)
{
    useFtpImportJob("");
    EXPECT_FALSE(form->DownloadFromOtherSources()) << "the folder is empty";
    QByteArray whole;
    for (int i = 0; i < 3000; ++i)
        whole.append(char('a' + i % 26));
    const QString onServer = QDir(server.root()).filePath(QStringLiteral("drop/growing.tif"));
    QFile sender(onServer);
    ASSERT_TRUE(sender.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    int written = 0;
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(sender.write(whole.mid(written, 1000)), 1000);
        written += 1000;
        EXPECT_FALSE(form->DownloadFromOtherSources());
        EXPECT_TRUE(inputFiles().isEmpty()) << inputFiles().join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(dropFiles(), QStringList{QStringLiteral("growing.tif")});
    }
    sender.close();
    EXPECT_TRUE(form->DownloadFromOtherSources());
    ASSERT_EQ(inputFiles(), QStringList{QStringLiteral("growing.tif")});
    EXPECT_EQ(TempFolder::read(QDir(in).filePath(QStringLiteral("growing.tif"))), whole);
    EXPECT_TRUE(dropFiles().isEmpty());
    EXPECT_TRUE(boxes.requests().isEmpty());
}
