// The FTP layer against a real FTP server (pyftpdlib on 127.0.0.1): what the server holds
// is checked in its own folder, what was fetched in ours.

#include "platform/ftp/FtpClient.h"
#include "support/FtpTestServer.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

namespace {

// Settings for a client of the given test server. The port is read from the server here, so the
// tests call this once start() has succeeded. The default policy lets a server without TLS be used
// in the clear; a test that needs another policy, a wrong password or a dead port passes the
// policy or changes the returned copy.
Ftp::FtpSettings ftpClientSettings(const FtpTestServer& server,
                                   Ftp::TlsPolicy tls = Ftp::TlsPolicy::WhenOffered)
{
    Ftp::FtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = server.port();
    s.user = server.user();
    s.password = server.password();
    s.tls = tls;
    s.connectTimeoutSeconds = 10;
    return s;
}

// Bytes of every value, so a text-mode transfer or a cut shows.
QByteArray ftpClientBytes(int size, int seed)
{
    // The buffer may start uninitialised because the loop below writes each of its bytes.
    QByteArray b(size, Qt::Uninitialized);
    // 7 shares no factor with 256, so 256 bytes in a row hold each byte value once, CR, LF and NUL
    // among them. The seed shifts the pattern: seed 1 gives 1, 8, 15, and seed 2 gives 2, 9, 16,
    // so two files mixed up differ from the first byte.
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 7 + seed) & 0xff);
    return b;
}

// Names of the files straight in the server's folder, or in sub below it, read from disk and not
// through the client under test. Hidden files are included so that a temporary name starting with
// a dot would show; folders are left out.
QStringList serverFiles(const FtpTestServer& server, const QString& sub = QString())
{
    return QDir(QDir(server.root()).filePath(sub)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Names a server may hold that a careless client loses: blanks, brackets, URL and command
// characters, a leading "-" (an option to a shell), non-ASCII, ";" (MLSD's fact separator).
const QStringList kAwkwardNames = {
    QStringLiteral("scan(1).tif"),       QStringLiteral("doc 1.pdf"),
    QStringLiteral("two  blanks .tif"),  QStringLiteral("[draft] #2 50%.tif"),
    QStringLiteral("-leading dash.tif"), QStringLiteral("Ärger café 東京.pdf"),
    QStringLiteral("a;b=c; d.tif"),      QStringLiteral("q?x*y&z+%20.tif"),
    QStringLiteral("100% {x}~'\".tif"),
};

// The parameter goes into Options::withoutMlsd: false runs the test with MLSD, true makes the
// client work from LIST.
class FtpClientNames : public ::testing::TestWithParam<bool>
{
};

} // namespace

// Every name goes up, is listed with its size, comes back byte for byte and is deleted,
// through MLSD and through LIST.
TEST_P(FtpClientNames, AwkwardNamesRoundTrip)
{
    FtpTestServer::Options options;
    options.withoutMlsd = GetParam();
    FtpTestServer server(options);
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    TempFolder local;
    TempFolder back;
    // A folder among the files, so that the listing holds an entry that must be told apart and
    // must not be fetched or deleted.
    ASSERT_TRUE(QDir(server.root()).mkdir(QStringLiteral("sub folder")));

    Ftp::FtpClient ftp(ftpClientSettings(server));
    ASSERT_TRUE(ftp.connect()) << ftp.lastError().toStdString();
    QMap<QString, QByteArray> sent;
    int seed = 1;
    for (const QString& name : kAwkwardNames) {
        // Each name gets its own size and content (seed 1 gives 1037 bytes, seed 2 gives 1074), so
        // a listing or a fetch that swaps two files is caught by either.
        const QByteArray bytes = ftpClientBytes(1000 + seed * 37, seed);
        ++seed;
        // The local files have plain names, up2 to up10 as the seed has already moved on, so that
        // a failure here comes from the remote name alone.
        ASSERT_TRUE(ftp.upload(local.write(QStringLiteral("up%1").arg(seed), bytes), name.toUtf8()))
            << name.toStdString() << ": " << ftp.lastError().toStdString();
        sent.insert(name, bytes);
    }
    // Both lists go through the same sort before they are compared, so the order in which the
    // folder was read does not matter.
    QStringList expected = kAwkwardNames;
    expected.sort();
    QStringList onServer = serverFiles(server);
    onServer.sort();
    EXPECT_EQ(onServer, expected); // no temporary names left behind
    for (const QString& name : kAwkwardNames)
        EXPECT_EQ(TempFolder::read(QDir(server.root()).filePath(name)), sent[name]) << name.toStdString();

    QList<Ftp::RemoteEntry> entries;
    ASSERT_TRUE(ftp.list(&entries)) << ftp.lastError().toStdString();
    QStringList listed;
    // The listing was taken complete before this loop, so deleting files on the server while
    // walking it does not disturb the entries still to come.
    for (const Ftp::RemoteEntry& e : entries) {
        if (e.kind == Ftp::EntryKind::Folder) {
            EXPECT_EQ(e.name, QStringLiteral("sub folder"));
            continue;
        }
        ASSERT_EQ(e.kind, Ftp::EntryKind::File) << e.name.toStdString();
        listed << e.name;
        // rawName holds the bytes the server sent and name the text decoded from them. Commands
        // must use the bytes; for these UTF-8 names the two have to agree.
        EXPECT_EQ(e.rawName, e.name.toUtf8());
        EXPECT_EQ(e.size, sent.value(e.name).size()) << e.name.toStdString();
        // Numbered targets keep the awkward characters out of the local path and give each fetch a
        // name of its own, which it needs because a download refuses a target that exists.
        const QString target = back.file(QStringLiteral("got%1").arg(listed.size()));
        ASSERT_TRUE(ftp.download(e, target)) << e.name.toStdString() << ": " << ftp.lastError().toStdString();
        EXPECT_EQ(TempFolder::read(target), sent.value(e.name)) << e.name.toStdString();
        // Deleting by rawName straight after the fetch shows that a name from the listing can be
        // sent back unchanged.
        ASSERT_TRUE(ftp.remove(e.rawName)) << ftp.lastError().toStdString();
    }
    listed.sort();
    EXPECT_EQ(listed, expected);
    EXPECT_TRUE(serverFiles(server).isEmpty());
    // One local file for each name: a partial or temporary file left beside the fetched ones would
    // raise the count.
    EXPECT_EQ(QDir(back.path()).entryList(QDir::Files | QDir::Hidden).size(), kAwkwardNames.size());
}

// The suffixes become part of the test names: false runs as Mlsd, true as List.
INSTANTIATE_TEST_SUITE_P(MlsdAndList, FtpClientNames, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "List" : "Mlsd"; });

// Relative folder paths count from the login folder, not from the current one: with "in box (1)"
// already set, "in box (1)\#deeper" still leads to the folder inside it. makeFolder and upload, in
// contrast, work in the current folder.
TEST(FtpClient, FoldersBelowLoginAndFromRoot)
{
    FtpTestServer server;
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    TempFolder local;
    const QString file = local.write(QStringLiteral("a.tif"), ftpClientBytes(500, 3));

    Ftp::FtpClient ftp(ftpClientSettings(server));
    ASSERT_TRUE(ftp.connect());
    // Making a folder does not enter it; setFolder below is a step of its own.
    ASSERT_TRUE(ftp.makeFolder("in box (1)")) << ftp.lastError().toStdString();
    ASSERT_TRUE(ftp.setFolder(QStringLiteral("in box (1)"))) << ftp.lastError().toStdString();
    // Made inside "in box (1)", the folder set just before. The "#" would cut the path short if it
    // went into a URL unescaped.
    ASSERT_TRUE(ftp.makeFolder("#deeper"));
    // A Windows-style folder path, and one from the root: both reach the same folder.
    ASSERT_TRUE(ftp.setFolder(QStringLiteral("in box (1)\\#deeper"))) << ftp.lastError().toStdString();
    ASSERT_TRUE(ftp.upload(file, "x.tif")) << ftp.lastError().toStdString();
    // The login folder is the server's root here, so the absolute path must reach the same place
    // as the relative one. The slash at the end must not count as another, empty folder name.
    ASSERT_TRUE(ftp.setFolder(QStringLiteral("/in box (1)/#deeper/"))) << ftp.lastError().toStdString();
    QList<Ftp::RemoteEntry> entries;
    ASSERT_TRUE(ftp.list(&entries));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].name, QStringLiteral("x.tif"));
    // Checked on disk as well, so that a client wrong in the same way for put and list cannot
    // pass.
    EXPECT_EQ(serverFiles(server, QStringLiteral("in box (1)/#deeper")),
              QStringList{QStringLiteral("x.tif")});

    // A missing folder has its own kind of failure, so a caller can tell it from a lost
    // connection.
    EXPECT_FALSE(ftp.setFolder(QStringLiteral("missing")));
    EXPECT_EQ(ftp.lastFailure(), Ftp::Failure::Folder) << ftp.lastError().toStdString();
    // The session goes on after the refusal.
    ASSERT_TRUE(ftp.setFolder(QString()));
    // The empty path set above leads back to the login folder, which holds just "in box (1)". The
    // list still had x.tif in it, so a size of one also shows that list() replaces the old entries
    // and does not add to them.
    ASSERT_TRUE(ftp.list(&entries));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].kind, Ftp::EntryKind::Folder);
}

// connect() is not called here. The operations connect by themselves when they need to, as other
// tests rely on, but a bad name must be reported as Failure::Name before it comes to that.
TEST(FtpClient, UnsendableNamesAreRefusedBeforeAnythingIsSent)
{
    FtpTestServer server;
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    TempFolder local;
    const QString file = local.write(QStringLiteral("a.tif"), "abc");
    Ftp::FtpClient ftp(ftpClientSettings(server));
    // A line break would end the FTP command, so that the rest, "DELE b.tif", ran as a second one.
    // A slash or ".." would lead out of the current folder, and an empty name names no file.
    for (const QByteArray& name : {QByteArray("a\r\nDELE b.tif"), QByteArray("a\nb"), QByteArray("x/../../y"),
                                   QByteArray(".."), QByteArray("")}) {
        EXPECT_FALSE(ftp.upload(file, name)) << name.constData();
        EXPECT_EQ(ftp.lastFailure(), Ftp::Failure::Name);
        EXPECT_FALSE(ftp.remove(name));
        EXPECT_EQ(ftp.lastFailure(), Ftp::Failure::Name);
        Ftp::RemoteEntry e;
        // rawName is the one field filled in, as it is the one that would go into the command; the
        // check has to look there and not at the display name.
        e.rawName = name;
        EXPECT_FALSE(ftp.download(e, local.file(QStringLiteral("x"))));
        EXPECT_EQ(ftp.lastFailure(), Ftp::Failure::Name);
    }
    // Slashes are fine in a folder path, but a line break is refused there just as in a file name.
    EXPECT_FALSE(ftp.setFolder(QStringLiteral("in\r\nDELE a.tif")));
    EXPECT_EQ(ftp.lastFailure(), Ftp::Failure::Name);
    EXPECT_TRUE(serverFiles(server).isEmpty());
    // A refused download must not create its local target either.
    EXPECT_FALSE(QFile::exists(local.file(QStringLiteral("x"))));
}

TEST(FtpClient, FetchNeverReplacesALocalFile)
{
    FtpTestServer server;
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    TempFolder local;
    // Copied into the server's folder directly, so the test does not depend on upload(). The
    // source file "src" stays in the local folder and is counted at the end.
    QFile::copy(local.write(QStringLiteral("src"), "remote bytes"), QDir(server.root()).filePath("a.tif"));
    const QString existing = local.write(QStringLiteral("a.tif"), "local bytes");
    Ftp::FtpClient ftp(ftpClientSettings(server));
    QList<Ftp::RemoteEntry> entries;
    ASSERT_TRUE(ftp.list(&entries));
    ASSERT_EQ(entries.size(), 1);
    // The target exists with other content, so the fetch must fail and leave it as it was.
    // Failure::Local says that the obstacle is on this side and not on the server.
    EXPECT_FALSE(ftp.download(entries[0], existing));
    EXPECT_EQ(ftp.lastFailure(), Ftp::Failure::Local);
    EXPECT_EQ(TempFolder::read(existing), QByteArray("local bytes"));
    // The two files are "src" and "a.tif".
    EXPECT_EQ(QDir(local.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no partial file
}

// Three ways of not getting a session, each of which must come back as Failure::Connection with a
// message that tells them apart.
TEST(FtpClient, DeadServerAndRefusedLoginAreConnectionFailures)
{
    FtpTestServer server;
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    Ftp::FtpSettings dead = ftpClientSettings(server);
    dead.port = FtpTestServer::deadPort();
    Ftp::FtpSettings wrong = ftpClientSettings(server);
    wrong.password = QStringLiteral("not the password");
    Ftp::FtpSettings badHost = ftpClientSettings(server);
    badHost.host = QStringLiteral("bad host name");

    struct Case
    {
        const char* what;
        Ftp::FtpSettings settings;
        // Part of the message to be found, whatever its case.
        const char* errorHas;
    };
    // 530 is the FTP reply to a refused login, so the server's own answer has to reach the
    // message. The host with blanks must be turned down as an address, with a message of its own.
    for (const Case& c : {Case{"dead port", dead, "connect"}, Case{"wrong password", wrong, "530"},
                          Case{"bad host", badHost, "not a valid server address"}}) {
        Ftp::FtpClient ftp(c.settings);
        EXPECT_FALSE(ftp.connect()) << c.what;
        EXPECT_EQ(ftp.lastFailure(), Ftp::Failure::Connection) << c.what;
        EXPECT_TRUE(ftp.lastError().contains(QLatin1String(c.errorHas), Qt::CaseInsensitive))
            << c.what << ": " << ftp.lastError().toStdString();
        // Error texts may end up in logs or on screen, so neither the wrong password nor the right
        // one may appear in them.
        EXPECT_FALSE(ftp.lastError().contains(QStringLiteral("not the password"))) << c.what;
        EXPECT_FALSE(ftp.lastError().contains(server.password())) << c.what;
        QList<Ftp::RemoteEntry> entries;
        // A call after the failed connect must report the missing connection too, and not return
        // an empty listing as if it had worked.
        EXPECT_FALSE(ftp.list(&entries)) << c.what;
        EXPECT_EQ(ftp.lastFailure(), Ftp::Failure::Connection) << c.what;
    }
}

// A put cut off by the server leaves nothing on the server; a fetch the server ends early
// (with a reply that says all went well) leaves nothing locally.
TEST(FtpClient, BrokenTransfersLeaveNoPartialFile)
{
    FtpTestServer::Options options;
    // The server breaks a transfer after 64 KiB. The file below has 1 MiB, sixteen times as much,
    // so the break falls well inside it in both directions.
    options.breakAfter = 64 * 1024;
    FtpTestServer server(options);
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    TempFolder local;
    const QByteArray big = ftpClientBytes(1024 * 1024, 5);
    const QString file = local.write(QStringLiteral("big.tif"), big);

    Ftp::FtpClient ftp(ftpClientSettings(server));
    EXPECT_FALSE(ftp.upload(file, "big.tif"));
    EXPECT_EQ(ftp.lastFailure(), Ftp::Failure::Transfer) << ftp.lastError().toStdString();
    // Hidden files count here, so a temporary name left by the broken put would fail the test.
    EXPECT_TRUE(serverFiles(server).isEmpty()) << serverFiles(server).join(u',').toStdString();
    EXPECT_EQ(TempFolder::read(file), big);

    // This server breaks uploads, so the file to be fetched is put into its folder by a plain
    // copy.
    QFile::copy(file, QDir(server.root()).filePath(QStringLiteral("big.tif")));
    QList<Ftp::RemoteEntry> entries;
    ASSERT_TRUE(ftp.list(&entries));
    ASSERT_EQ(entries.size(), 1);
    TempFolder back;
    // The entry carries the listed size of 1 MiB while about 64 KiB arrive, so the good reply at
    // the end must not be taken as proof of a whole file.
    EXPECT_FALSE(ftp.download(entries[0], back.file(QStringLiteral("big.tif"))));
    EXPECT_EQ(ftp.lastFailure(), Ftp::Failure::Transfer);
    EXPECT_TRUE(QDir(back.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // The failed fetch leaves the remote file where it is.
    EXPECT_EQ(serverFiles(server), QStringList{QStringLiteral("big.tif")});
}

// A put normally goes to a temporary name and is then renamed. Where the rename is refused, the
// file must still end up under its own name, whole, and with no temporary file beside it.
TEST(FtpClient, ServerWithoutRenameGetsTheFileUnderItsName)
{
    FtpTestServer::Options options;
    options.perm = QStringLiteral("elradmw"); // no "f": renames are refused
    FtpTestServer server(options);
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    TempFolder local;
    const QByteArray bytes = ftpClientBytes(3000, 9);
    Ftp::FtpClient ftp(ftpClientSettings(server));
    ASSERT_TRUE(ftp.upload(local.write(QStringLiteral("a"), bytes), "scan(2).tif"))
        << ftp.lastError().toStdString();
    EXPECT_EQ(serverFiles(server), QStringList{QStringLiteral("scan(2).tif")});
    EXPECT_EQ(TempFolder::read(QDir(server.root()).filePath(QStringLiteral("scan(2).tif"))), bytes);
}

// Each row pairs a server with a policy and says whether a put may succeed. A certificate that
// cannot be checked stops the put under both policies: WhenOffered allows a server that has no
// TLS, but is no leave to go on in the clear when the check fails.
TEST(FtpClient, TlsPolicyAndCertificateCheck)
{
    FtpTestServer::Options tlsOptions;
    tlsOptions.tls = true;
    FtpTestServer tlsServer(tlsOptions);
    ASSERT_TRUE(tlsServer.start()) << tlsServer.failure().toStdString();
    FtpTestServer plainServer;
    ASSERT_TRUE(plainServer.start()) << plainServer.failure().toStdString();
    TempFolder local;
    // 70000 bytes do not fit one TLS record, which holds at most 16384, so the data connection has
    // to carry at least five in the right order.
    const QByteArray bytes = ftpClientBytes(70000, 11);
    const QString file = local.write(QStringLiteral("a.tif"), bytes);

    struct Case
    {
        const char* what;
        bool tlsServerUsed;
        Ftp::TlsPolicy policy;
        // Whether the client is given the test server's CA file; without it the certificate has
        // nothing to vouch for it.
        bool trustCa;
        bool works;
        // Part of the expected message; not looked at in rows that work.
        const char* errorHas;
    };
    const Case cases[] = {
        {"self-signed refused, TLS required", true, Ftp::TlsPolicy::Required, false, false, "certificate"},
        {"self-signed refused, plain allowed", true, Ftp::TlsPolicy::WhenOffered, false, false,
         "certificate"},
        {"trusted CA, TLS required", true, Ftp::TlsPolicy::Required, true, true, ""},
        {"trusted CA, plain allowed", true, Ftp::TlsPolicy::WhenOffered, true, true, ""},
        {"plain server, TLS required", false, Ftp::TlsPolicy::Required, false, false, "SSL"},
        {"plain server, plain allowed", false, Ftp::TlsPolicy::WhenOffered, false, true, ""},
    };
    for (const Case& c : cases) {
        const FtpTestServer& server = c.tlsServerUsed ? tlsServer : plainServer;
        Ftp::FtpSettings s = ftpClientSettings(server, c.policy);
        if (c.trustCa) s.caFile = tlsServer.caFile();
        Ftp::FtpClient ftp(s);
        // The row's text becomes the file name, with a blank for the comma. Each row thus has a
        // name of its own, and a file stored by an earlier row cannot pass for this one's.
        const QByteArray name = QByteArray(c.what).replace(',', ' ') + ".tif";
        // The put opens the session itself, so TLS and certificate errors come out of upload() and
        // not of a separate connect().
        const bool stored = ftp.upload(file, name);
        EXPECT_EQ(stored, c.works) << c.what << ": " << ftp.lastError().toStdString();
        if (c.works) {
            EXPECT_EQ(TempFolder::read(QDir(server.root()).filePath(QString::fromUtf8(name))), bytes)
                << c.what;
            QList<Ftp::RemoteEntry> entries;
            EXPECT_TRUE(ftp.list(&entries)) << c.what;
            // Not an exact count, because both TLS rows that work store into the same server and
            // the second sees the file of the first.
            EXPECT_FALSE(entries.isEmpty()) << c.what;
        } else {
            // A failed TLS handshake is a connection failure, not a transfer failure, and the file
            // must not have reached the server under its name.
            EXPECT_EQ(ftp.lastFailure(), Ftp::Failure::Connection) << c.what;
            EXPECT_TRUE(ftp.lastError().contains(QLatin1String(c.errorHas), Qt::CaseInsensitive))
                << c.what << ": " << ftp.lastError().toStdString();
            EXPECT_FALSE(QFile::exists(QDir(server.root()).filePath(QString::fromUtf8(name)))) << c.what;
        }
    }
}

// The progress handler gets the bytes done and the total, and its return value decides: true goes
// on, false cancels the transfer.
TEST(FtpClient, ProgressOfALargePutAndCancel)
{
    FtpTestServer server;
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    TempFolder local;
    const QByteArray big = ftpClientBytes(4 * 1024 * 1024, 13);
    const QString file = local.write(QStringLiteral("big.tif"), big);

    Ftp::FtpClient ftp(ftpClientSettings(server));
    // Starts below zero so that a first report of 0 bytes passes the comparison.
    int64_t last = -1;
    int64_t lastTotal = 0;
    bool monotonic = true;
    ftp.setProgressHandler([&](int64_t done, int64_t total) {
        // Equal values are allowed, as the same count may be reported twice; a step back is not,
        // and once seen it keeps the flag false.
        monotonic = monotonic && done >= last;
        last = done;
        lastTotal = total;
        return true;
    });
    ASSERT_TRUE(ftp.upload(file, "big.tif")) << ftp.lastError().toStdString();
    EXPECT_TRUE(monotonic);
    // The last report has to be the full size, or a progress bar would stop short of its end.
    EXPECT_EQ(last, big.size());
    EXPECT_EQ(lastTotal, big.size());
    EXPECT_EQ(TempFolder::read(QDir(server.root()).filePath(QStringLiteral("big.tif"))), big);

    // Lets reports of 0 bytes through and cancels at the first that shows progress, so the put is
    // stopped after data has begun to flow.
    ftp.setProgressHandler([](int64_t done, int64_t) { return done == 0; });
    EXPECT_FALSE(ftp.upload(file, "second.tif"));
    EXPECT_EQ(ftp.lastFailure(), Ftp::Failure::Cancelled);
    // The cancelled put leaves neither second.tif nor a temporary file, and the finished one
    // beside it is untouched.
    EXPECT_EQ(serverFiles(server), QStringList{QStringLiteral("big.tif")});

    QList<Ftp::RemoteEntry> entries;
    // The cancelling handler is taken off for the listing, so that it acts on the fetch alone.
    ftp.setProgressHandler(nullptr);
    ASSERT_TRUE(ftp.list(&entries));
    ftp.setProgressHandler([](int64_t done, int64_t) { return done == 0; });
    TempFolder back;
    EXPECT_FALSE(ftp.download(entries[0], back.file(QStringLiteral("big.tif"))));
    EXPECT_EQ(ftp.lastFailure(), Ftp::Failure::Cancelled);
    // A cancelled fetch removes what it had already written.
    EXPECT_TRUE(QDir(back.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

namespace {

// A put told how to name its versions, against a server that holds earlier files: which
// questions the server answers (SIZE, MLST, NLST; renames), and what it holds already.
struct KeepEarlierCase
{
    // Used as the test's name, so it may hold just letters, digits and underscores.
    const char* name;
    bool withoutNameChecks; // the server answers none of SIZE, MLST and NLST
    bool withoutRename;     // the server refuses renames: the put is stored under its name
    QStringList earlier;    // files the server holds already
    const char* storedAs;   // the name the put takes; empty: it is refused
};

// With scan.tif and scan_1.tif taken, the put moves on to scan_2.tif. Without the name checks it
// is refused even where scan.tif is free, because the client cannot find that out and would risk
// replacing a file.
const KeepEarlierCase kKeepEarlier[] = {
    {"NameFree", false, false, {}, "scan.tif"},
    {"EarlierFile", false, false, {QStringLiteral("scan.tif")}, "scan_1.tif"},
    {"EarlierFileAndVersion", false, false, {QStringLiteral("scan.tif"), QStringLiteral("scan_1.tif")}, "scan_2.tif"},
    {"EarlierFileWithoutRename", false, true, {QStringLiteral("scan.tif")}, "scan_1.tif"},
    {"ServerCannotTell", true, false, {QStringLiteral("scan.tif")}, ""},
    {"ServerCannotTellNameFree", true, false, {}, ""},
};

class FtpClientKeepEarlier : public ::testing::TestWithParam<KeepEarlierCase>
{
};

// Naming rules for one put. Both pointers are kept in the result, so the variables behind them
// must outlive the upload that uses it.
Ftp::PutNaming underscoreVersions(QByteArray* storedAs, QList<QByteArray>* named)
{
    Ftp::PutNaming naming;
    // Gives the names to try once the plain one is taken: version 1 is scan_1.tif. The plain name
    // comes from the upload call and not from here.
    naming.versionName = [](int32_t version) { return "scan_" + QByteArray::number(version) + ".tif"; };
    // Called with the name the put has settled on, which a caller can record in case its process
    // ends. True lets the put go on.
    naming.naming = [named](const QByteArray& name) {
        *named << name;
        return true;
    };
    naming.storedAs = storedAs;
    return naming;
}

} // namespace

// An earlier file of the name stays byte for byte; the put takes the first free version
// name, or, where the server cannot say which names are taken, is refused with the reason
// and leaves nothing on the server.
TEST_P(FtpClientKeepEarlier, AnEarlierFileIsNeverReplaced)
{
    const KeepEarlierCase& c = GetParam();
    FtpTestServer::Options options;
    options.withoutNameChecks = c.withoutNameChecks;
    if (c.withoutRename) options.perm = QStringLiteral("elradmw");
    FtpTestServer server(options);
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    QMap<QString, QByteArray> earlier;
    for (int i = 0; i < c.earlier.size(); ++i) {
        // Size and seed differ by file, 500 bytes with seed 40 and 501 with seed 41, so two
        // earlier files swapped would be noticed too.
        earlier[c.earlier[i]] = ftpClientBytes(500 + i, 40 + i);
        // The file object goes out of scope at the end of each round, which writes out and closes
        // it before the client connects.
        QFile f(QDir(server.root()).filePath(c.earlier[i]));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(earlier[c.earlier[i]]);
    }
    TempFolder local;
    const QByteArray bytes = ftpClientBytes(3000, 11);
    Ftp::FtpClient ftp(ftpClientSettings(server));
    QByteArray storedAs;
    QList<QByteArray> named;
    const bool stored = ftp.upload(local.write(QStringLiteral("a"), bytes), "scan.tif", QByteArray(),
                                   underscoreVersions(&storedAs, &named));
    // Comes before the result is looked at: earlier files must be intact whether the put was
    // stored or refused.
    for (auto it = earlier.cbegin(); it != earlier.cend(); ++it)
        EXPECT_EQ(TempFolder::read(QDir(server.root()).filePath(it.key())), it.value()) << it.key().toStdString();
    QStringList expected = c.earlier;
    const QByteArray want = c.storedAs;
    if (want.isEmpty()) {
        EXPECT_FALSE(stored);
        EXPECT_TRUE(ftp.lastError().contains(QStringLiteral("SIZE, MLST and NLST"))) << ftp.lastError().toStdString();
        // A refused put settles on no name, so the callback must not have run.
        EXPECT_TRUE(named.isEmpty());
    } else {
        ASSERT_TRUE(stored) << ftp.lastError().toStdString();
        EXPECT_EQ(storedAs, want);
        // Called once, with the final name: the candidates found taken, such as scan_1.tif in the
        // third case, are not reported.
        EXPECT_EQ(named, QList<QByteArray>{want});
        EXPECT_EQ(TempFolder::read(QDir(server.root()).filePath(QString::fromUtf8(want))), bytes);
        expected << QString::fromUtf8(want);
    }
    expected.sort();
    EXPECT_EQ(serverFiles(server), expected) << "no temporary file stays";
}

INSTANTIATE_TEST_SUITE_P(Servers, FtpClientKeepEarlier, ::testing::ValuesIn(kKeepEarlier),
                         [](const ::testing::TestParamInfo<KeepEarlierCase>& info) {
                             return std::string(info.param.name);
                         });

// A put taken up after its process ended once it had renamed its file to the name it
// recorded: the server holds that name with the file's size and no temporary name, so the
// file is not stored a second time under another version name.
TEST(FtpClient, APutRenamedBeforeItsProcessEndedIsNotMadeAgain)
{
    FtpTestServer server;
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    TempFolder local;
    const QByteArray bytes = ftpClientBytes(2000, 5);
    const QString file = local.write(QStringLiteral("a"), bytes);
    Ftp::FtpClient ftp(ftpClientSettings(server));
    QByteArray storedAs;
    QList<QByteArray> named;
    // The temporary name is chosen by the caller, so that a put taken up later can look for the
    // same one on the server.
    const QByteArray temp = Ftp::FtpClient::newTemporaryName();
    // Runs to its end, so the temporary name has been renamed to scan.tif: the state a process
    // leaves behind when it dies just after the rename.
    ASSERT_TRUE(ftp.upload(file, "scan.tif", temp, underscoreVersions(&storedAs, &named)));
    ASSERT_EQ(storedAs, QByteArray("scan.tif"));
    // Taken up again with the name it recorded.
    Ftp::PutNaming again = underscoreVersions(&storedAs, &named);
    // Tells the second put which name the first had settled on. Without it scan.tif would look
    // like somebody else's file.
    again.takenUp = "scan.tif";
    // Cleared so that the check below shows the second call filling it in, and not a value left
    // from the first.
    storedAs.clear();
    ASSERT_TRUE(ftp.upload(file, "scan.tif", temp, again)) << ftp.lastError().toStdString();
    EXPECT_EQ(storedAs, QByteArray("scan.tif"));
    // A single file: the second call succeeded by recognising the first one's result.
    EXPECT_EQ(serverFiles(server), QStringList{QStringLiteral("scan.tif")});
    // Without the recorded name it is a new put: it takes a free name beside the first.
    ASSERT_TRUE(ftp.upload(file, "scan.tif", QByteArray(), underscoreVersions(&storedAs, &named)));
    // Same file and same bytes, yet stored again: it is the recorded name, not equal content, that
    // marks a put as already made.
    EXPECT_EQ(storedAs, QByteArray("scan_1.tif"));
}
