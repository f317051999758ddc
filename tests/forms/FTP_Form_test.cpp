// The FTP transfer window against a real FTP server (pyftpdlib on 127.0.0.1): a put stores
// the file under its own name, a get fetches every file of the folder and deletes it on the
// server once its local copy is written; failures show their messages and lose nothing.

#include "forms/FTP_Form.h"
#include "support/FtpTestServer.h"
#include "support/LoggedTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs FTP_Form::TransferFiles, and once the form's own button, against a local server and then
// compares what lies on the server, in the local folders, in the recorded message boxes and in the
// log. The fixture starts a server before each test; its put and get differ in the file argument,
// where a path stores that file and an empty string fetches the folder. Contents come from a
// seeded byte pattern, so swapped, cut or altered files show up as a mismatch. A derived fixture
// uses a server that breaks off transfers, and the TLS test builds its own servers without a
// fixture.
QByteArray ftpFormBytes(int size, int seed)
{
    // The array may start uninitialised because the loop writes every byte of it.
    QByteArray b(size, Qt::Uninitialized);
    // Seed 1 gives 1, 14, 27 and so on. As 13 is odd, the pattern repeats only after 256 bytes,
    // and two different seeds below 256 give different bytes at every position.
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 13 + seed) & 0xff);
    return b;
}

// Lists plain file names, hidden ones included, so a leftover partial file under a hidden name
// would show too. Subfolders are left out, and a folder that does not exist also gives an empty
// list.
QStringList ftpFormFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// googletest builds a new fixture for each test, so every test starts with its own server, folders
// and message recorder.
class FtpFormTest : public LoggedTest
{
protected:
    void SetUp() override
    {
        // The override hides the base version and googletest calls only the override, so the base
        // set-up has to be called by hand.
        LoggedTest::SetUp();
        // A fatal failure here makes googletest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(server.start()) << server.failure().toStdString();
    }
    // TransferFiles takes the port as text, which is also what lets a test pass a port that is not
    // a number.
    QString port() const { return QString::number(server.port()); }
    // Stores the given file: the non-empty path in the file argument is what makes the call a put.
    bool put(const QString& file, const QString& remoteFolder = QString())
    {
        return FTP_Form::TransferFiles(QStringLiteral("127.0.0.1"), port(), server.user(), server.password(),
                                       remoteFolder, local.path(), file, plainAllowed());
    }
    // Fetches into inbox: the empty file argument turns the same call into a get.
    bool get(const QString& remoteFolder = QString())
    {
        return FTP_Form::TransferFiles(QStringLiteral("127.0.0.1"), port(), server.user(), server.password(),
                                       remoteFolder, inbox.path(), QString(), plainAllowed());
    }
    // The test server offers no TLS.
    static Ftp::Security plainAllowed()
    {
        // Default settings would make every transfer to this server fail, as the TLS test at the
        // end shows for a plain server.
        Ftp::Security s;
        s.tls = Ftp::TlsPolicy::WhenOffered;
        return s;
    }
    // Only joins the path to the server's root folder; the file does not have to exist yet.
    QString onServer(const QString& name) const { return QDir(server.root()).filePath(name); }
    // Looks at all top-level widgets, hidden ones too, so a status window that was merely hidden
    // and not destroyed still counts as open.
    bool anyStatusWindowOpen() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("FTPStatus_Window")) return true;
        return false;
    }

    FtpTestServer server;
    TempFolder local;
    // Kept apart from local, so a listing of this folder shows what was fetched and not the files
    // prepared for a put.
    TempFolder inbox;
    // The recorded requests add up over the whole test, so tests with several transfers compare
    // the count with the one before.
    MsgBoxRecorder boxes;
};

} // namespace

TEST_F(FtpFormTest, PutStoresTheFileUnderItsNameInTheRemoteFolder)
{
    // The folder must be there before the put; a missing remote folder is a failure, which a later
    // test covers.
    ASSERT_TRUE(QDir(server.root()).mkdir(QStringLiteral("inbox")));
    const QByteArray bytes = ftpFormBytes(200000, 1);
    const QString file = local.write(QStringLiteral("doc 1.pdf"), bytes);
    EXPECT_TRUE(put(file, QStringLiteral("inbox")));
    EXPECT_EQ(ftpFormFiles(onServer(QStringLiteral("inbox"))), QStringList{QStringLiteral("doc 1.pdf")});
    // The space in the name has to survive the transfer, and 200,000 bytes have to arrive
    // unchanged.
    EXPECT_EQ(TempFolder::read(onServer(QStringLiteral("inbox/doc 1.pdf"))), bytes);
    EXPECT_EQ(TempFolder::read(file), bytes); // the local file stays
    EXPECT_TRUE(boxes.requests().isEmpty());
    EXPECT_FALSE(anyStatusWindowOpen());
}

// Every file of the folder is fetched under its own (cleaned) name, whatever characters it
// holds; a local file of the same name is never replaced; text files are removed from the
// server without being kept; folders stay.
TEST_F(FtpFormTest, GetFetchesEveryFileAndDeletesItOnTheServer)
{
    // The names try a clash with a local file, wildcard and percent characters, a leading dash, a
    // space, non-ASCII letters and a text extension in capitals.
    const QStringList names = {QStringLiteral("a.tif"),          QStringLiteral("scan(1).tif"),
                               QStringLiteral("[x] #2 50%.tif"), QStringLiteral("-dash.tif"),
                               QStringLiteral("Ärger 東京.tif"), QStringLiteral("list.TXT")};
    QMap<QString, QByteArray> bytes;
    int seed = 0;
    // Each file gets its own seed and length, from 5,000 bytes with seed 0 to 5,500 with seed 5,
    // so contents stored under the wrong name cannot match.
    for (const QString& name : names) {
        bytes[name] = ftpFormBytes(5000 + 100 * seed, seed);
        ++seed;
        // The file object ends with each pass, which closes the file and flushes its bytes before
        // the get reads the folder.
        QFile f(onServer(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes[name]);
    }
    ASSERT_TRUE(QDir(server.root()).mkpath(QStringLiteral("sub/deeper")));
    // This file occupies the name, so the fetched a.tif has to move to "a (2).tif".
    inbox.write(QStringLiteral("a.tif"), "the operator's own file");

    EXPECT_TRUE(get());
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.requests().value(0).prompt.toStdString();
    // All six files are gone from the server, list.TXT among them although it is not kept locally.
    EXPECT_TRUE(ftpFormFiles(server.root()).isEmpty());
    EXPECT_TRUE(QFileInfo(onServer(QStringLiteral("sub/deeper"))).isDir());

    // Five fetched files and the operator's own make six names; list.TXT is missing on purpose.
    const QStringList expected = {QStringLiteral("-dash.tif"),   QStringLiteral("[x] #2 50%.tif"),
                                  QStringLiteral("a (2).tif"),   QStringLiteral("a.tif"),
                                  QStringLiteral("scan(1).tif"), QStringLiteral("Ärger 東京.tif")};
    // Both lists are sorted by the same QStringList::sort, because the order QDir gives may differ
    // from the order written above.
    QStringList got = ftpFormFiles(inbox.path());
    got.sort();
    QStringList want = expected;
    want.sort();
    EXPECT_EQ(got, want);
    EXPECT_EQ(TempFolder::read(inbox.file(QStringLiteral("a.tif"))), QByteArray("the operator's own file"));
    EXPECT_EQ(TempFolder::read(inbox.file(QStringLiteral("a (2).tif"))), bytes[QStringLiteral("a.tif")]);
    // mid(1, 4) takes the four names from scan(1).tif to the non-ASCII one. It leaves out a.tif,
    // which was checked under its new name, and list.TXT, which has no local copy.
    for (const QString& name : names.mid(1, 4))
        EXPECT_EQ(TempFolder::read(inbox.file(name)), bytes[name]) << name.toStdString();

    // Nothing left: a second get fetches nothing and says so.
    EXPECT_FALSE(get());
    // An empty folder is reported by the false result alone, without a message box.
    EXPECT_TRUE(boxes.requests().isEmpty());
}

TEST_F(FtpFormTest, TransferButtonFetchesWithTheKeptSettings)
{
    // The QFile only holds the path here, so the folder may be made afterwards, as long as it
    // exists before open().
    QFile f(onServer(QStringLiteral("in/b.tif")));
    ASSERT_TRUE(QDir(server.root()).mkdir(QStringLiteral("in")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("bytes");
    // Closed before the click, so that the server finds the complete contents on disk.
    f.close();
    FTP_Form form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("FTP Output"));
    // Hands the form the settings its button will use, so it has to come before the click.
    form.SetupForm(QStringLiteral("127.0.0.1"), port(), server.user(), server.password(),
                   QStringLiteral("in"), inbox.path(), plainAllowed());
    // The checks below read the folders at once, so they rely on the transfer being finished when
    // click() returns.
    form.cmdTransfer->click();
    EXPECT_EQ(TempFolder::read(inbox.file(QStringLiteral("b.tif"))), QByteArray("bytes"));
    EXPECT_FALSE(QFile::exists(onServer(QStringLiteral("in/b.tif"))));
}

TEST_F(FtpFormTest, SettingsNotSetRefuseTheTransfer)
{
    const QString file = local.write(QStringLiteral("a.tif"), "x");
    struct Case
    {
        const char* what;
        QString server, user, password;
    };
    // One setting is missing in each case. A server name made of spaces counts as missing just
    // like an empty one.
    const Case cases[] = {
        {"no server", QStringLiteral("  "), server.user(), server.password()},
        {"no user", QStringLiteral("127.0.0.1"), QString(), server.password()},
        {"no password (no anonymous login)", QStringLiteral("127.0.0.1"), server.user(), QString()},
    };
    // Each case runs as a put and as a get, six runs in all, since both must be refused in the
    // same way.
    for (const Case& c : cases)
        for (const QString& toPut : {file, QString()}) {
            // Emptied before each run, so that a log line from the run before cannot satisfy the
            // check.
            clearLog();
            const int before = boxes.requests().size();
            EXPECT_FALSE(FTP_Form::TransferFiles(c.server, port(), c.user, c.password, QString(),
                                                 inbox.path(), toPut, plainAllowed()))
                << c.what;
            // Fatal, because last() below must not be called on an empty list.
            ASSERT_EQ(boxes.requests().size(), before + 1) << c.what;
            EXPECT_EQ(boxes.requests().last().prompt,
                      QStringLiteral("The FTP settings have not been properly set!"));
            // The mask keeps only the bits in which Critical is compared, so other style bits do
            // not affect the check.
            EXPECT_EQ(boxes.requests().last().style & 0x70, MsgBoxStyle::Critical);
            EXPECT_TRUE(loggedLine(1, QStringLiteral("The FTP settings have not been properly set!")))
                << c.what;
        }
    EXPECT_TRUE(ftpFormFiles(server.root()).isEmpty());
}

// A get that cannot connect says so; a put says nothing (its caller reports it); nothing
// is lost either way, and the password never reaches the log.
TEST_F(FtpFormTest, ConnectionFailuresAndAFolderThatCannotBeEntered)
{
    const QString file = local.write(QStringLiteral("a.tif"), "keep me");
    QFile remote(onServer(QStringLiteral("r.tif")));
    ASSERT_TRUE(remote.open(QIODevice::WriteOnly));
    remote.write("remote");
    remote.close();
    struct Case
    {
        const char* what;
        QString port;
        QString password;
        QString folder;
        // True where a get shows the connection message. A missing remote folder is found only
        // after the connection is made, so that case expects none.
        bool connectionMessage;
    };
    // The third port is the digit 2 followed by the letter l, text that is not a number and has to
    // fail like a dead server.
    const Case cases[] = {
        {"dead server", QString::number(FtpTestServer::deadPort()), server.password(), QString(), true},
        {"refused login", port(), QStringLiteral("wrong secret"), QString(), true},
        {"port not a number", QStringLiteral("2l"), server.password(), QString(), true},
        {"missing remote folder", port(), server.password(), QStringLiteral("nowhere"), false},
    };
    for (const Case& c : cases) {
        for (const bool isPut : {true, false}) {
            clearLog();
            const int before = boxes.requests().size();
            EXPECT_FALSE(FTP_Form::TransferFiles(QStringLiteral("127.0.0.1"), c.port, server.user(),
                                                 c.password, c.folder, inbox.path(), isPut ? file : QString(),
                                                 plainAllowed()))
                << c.what;
            // A dead server gives no box for the put and one for the get; the missing folder gives
            // none for either.
            const bool message = !isPut && c.connectionMessage;
            ASSERT_EQ(boxes.requests().size(), before + (message ? 1 : 0)) << c.what << " put " << isPut;
            if (message) {
                EXPECT_EQ(
                    boxes.requests().last().prompt,
                    QStringLiteral("FTP Server Connection Error! Please stop Routing,\r\nmodify the FTP "
                                   "Settings, then restart Routing"));
            }
            // One matching line is enough: even a put, which shows nothing, has to leave an error
            // in the log.
            bool errorLogged = false;
            for (const QString& line : logged()) {
                errorLogged = errorLogged || line.startsWith(QLatin1String("1|FTP_Form.TransferFiles"));
                // Every logged line of every run is checked, not just those of the refused login
                // that uses this password.
                EXPECT_FALSE(line.contains(QStringLiteral("wrong secret"))) << line.toStdString();
            }
            EXPECT_TRUE(errorLogged) << c.what;
        }
    }
    // After eight failed runs the server still has its own file and nothing from the puts.
    EXPECT_EQ(ftpFormFiles(server.root()), QStringList{QStringLiteral("r.tif")});
    EXPECT_EQ(TempFolder::read(file), QByteArray("keep me"));
    EXPECT_TRUE(ftpFormFiles(inbox.path()).isEmpty());
}

TEST_F(FtpFormTest, CancelStopsAPutAndLeavesNothingOnTheServer)
{
    // Eight megabytes keep the put busy long enough for the click to arrive in the middle of it.
    const QString file = local.write(QStringLiteral("big.tif"), ftpFormBytes(8 * 1024 * 1024, 3));
    // Pressed as soon as the window handles events.
    QTimer::singleShot(0, [] {
        // The timer is set before put() and fires while put() handles events, when the status
        // window exists. Were no window found, nothing would be clicked, the put would succeed and
        // the test would fail.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("FTPStatus_Window"))
                w->findChild<QPushButton*>(QStringLiteral("cmdCancelOperation"))->click();
    });
    EXPECT_FALSE(put(file));
    // Cancelling is the user's choice, so no message appears; the false result tells the caller.
    EXPECT_TRUE(boxes.requests().isEmpty());
    EXPECT_TRUE(ftpFormFiles(server.root()).isEmpty());
    EXPECT_TRUE(QFile::exists(file));
}

namespace {
// Takes the folders, recorder and helpers from FtpFormTest but works with a second server, which
// the tests name explicitly.
class FtpFormBrokenTest : public FtpFormTest
{
protected:
    void SetUp() override
    {
        // Goes straight to LoggedTest and passes over FtpFormTest::SetUp, so the inherited server
        // is never started and put() and get() are of no use here.
        LoggedTest::SetUp();
        FtpTestServer::Options options;
        // The limit lies between the two test files: the big one of 1 MiB is 32 times as large,
        // while the small one has 5 bytes.
        options.breakAfter = 32 * 1024;
        broken = std::make_unique<FtpTestServer>(options);
        ASSERT_TRUE(broken->start()) << broken->failure().toStdString();
    }
    // Built in SetUp because the options go in through the constructor; the pointer owns the
    // server until the fixture ends.
    std::unique_ptr<FtpTestServer> broken;
};
} // namespace

// A broken put shows why and leaves nothing on the server; a broken fetch shows why and
// leaves the file on the server, and the other files are still fetched.
TEST_F(FtpFormBrokenTest, BrokenTransfersShowWhyAndLoseNothing)
{
    const QString bigName = QStringLiteral("big (1).tif");
    const QByteArray big = ftpFormBytes(1024 * 1024, 7);
    const QString file = local.write(bigName, big);
    const QString brokenPort = QString::number(broken->port());
    EXPECT_FALSE(FTP_Form::TransferFiles(QStringLiteral("127.0.0.1"), brokenPort, broken->user(),
                                         broken->password(), QString(), inbox.path(), file, plainAllowed()));
    // Fatal, because the next lines index the first request.
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_TRUE(boxes.requests()[0].prompt.contains(bigName)) << boxes.requests()[0].prompt.toStdString();
    EXPECT_EQ(boxes.requests()[0].style & 0x70, MsgBoxStyle::Critical);
    EXPECT_TRUE(ftpFormFiles(broken->root()).isEmpty());
    EXPECT_EQ(TempFolder::read(file), big);

    // The complete file is now placed straight into the server's folder, as the broken put left
    // nothing there to fetch.
    QFile::copy(file, QDir(broken->root()).filePath(bigName));
    QFile small(QDir(broken->root()).filePath(QStringLiteral("small.tif")));
    ASSERT_TRUE(small.open(QIODevice::WriteOnly));
    small.write("small");
    small.close();
    // The get returns true although the big file failed, because the small one was fetched.
    EXPECT_TRUE(FTP_Form::TransferFiles(QStringLiteral("127.0.0.1"), brokenPort, broken->user(),
                                        broken->password(), QString(), inbox.path(), QString(),
                                        plainAllowed()));
    // One box from the put and one from the get.
    ASSERT_EQ(boxes.requests().size(), 2);
    EXPECT_TRUE(boxes.requests()[1].prompt.contains(bigName)) << boxes.requests()[1].prompt.toStdString();
    EXPECT_EQ(ftpFormFiles(broken->root()), QStringList{bigName});
    // No part of the big file may remain, not even under a hidden name.
    EXPECT_EQ(ftpFormFiles(inbox.path()), QStringList{QStringLiteral("small.tif")});
}

TEST(FtpFormTls, TheSecuritySettingsReachTheConnection)
{
    FtpTestServer::Options options;
    options.tls = true;
    FtpTestServer server(options);
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    FtpTestServer plain;
    ASSERT_TRUE(plain.start()) << plain.failure().toStdString();
    TempFolder local;
    const QString file = local.write(QStringLiteral("a.tif"), "tls bytes");
    MsgBoxRecorder boxes;
    // The server and the security settings are the only things that vary between the puts.
    auto putTo = [&](const FtpTestServer& s, const Ftp::Security& security) {
        return FTP_Form::TransferFiles(QStringLiteral("127.0.0.1"), QString::number(s.port()), s.user(),
                                       s.password(), QString(), local.path(), file, security);
    };
    Ftp::Security defaults;
    EXPECT_FALSE(putTo(server, defaults)) << "a self-signed certificate is not trusted";
    EXPECT_FALSE(putTo(plain, defaults)) << "TLS is required unless plain is allowed";
    Ftp::Security trusted;
    // With the server's own CA file the same certificate that was refused above is accepted.
    trusted.caFile = server.caFile();
    EXPECT_TRUE(putTo(server, trusted));
    EXPECT_EQ(TempFolder::read(QDir(server.root()).filePath(QStringLiteral("a.tif"))),
              QByteArray("tls bytes"));
    // The refused put left no file on the plain server.
    EXPECT_FALSE(QFile::exists(QDir(plain.root()).filePath(QStringLiteral("a.tif"))));
}
