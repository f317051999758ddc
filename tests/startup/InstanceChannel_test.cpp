/*
 * Exercises a one-line command protocol over a Unix socket, and a lock file that lets in one
 * holder at a time. InstanceServer passes a well-formed line to its handler and replies with the
 * verdict, which the client reports as Accepted or Refused; NotRunning means that nobody listened.
 * The channel tests share a server that is set up but not yet listening, so each test calls listen
 * itself once the path and the handler are as it wants them. Some lock tests write a lock file of
 * their own to play an ended or a still living owner.
 */
#include "ChannelTestSupport.h"
#include "platform/system/InstanceChannel.h"
#include "support/TempFolder.h"
#include "support/TestEnv.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

using ChannelTestSupport::exchangeRaw;
using ChannelTestSupport::send;
using Result = InstanceClient::Result;

namespace {
// Uses lstat, so a symbolic link would show as a link and not as its target. Returns 0 when the
// path cannot be examined, and S_ISSOCK is false for that.
mode_t modeOf(const QString& path)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode;
}

// A server on a socket of its own whose handler accepts "yes" and records every command.
class ChannelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The command is noted before the verdict, so seen also holds the refused ones, in the
        // order they came.
        server.setHandler([this](const QString& command) {
            seen << command;
            return command == QStringLiteral("yes");
        });
    }
    QString socketPath() const { return folder.file(QStringLiteral("v.socket")); }

    TempFolder folder;
    // Declared after folder, whose path it needs; destruction runs in reverse, so the server is
    // gone before the folder.
    InstanceServer server{folder.file(QStringLiteral("v.socket"))};
    QStringList seen;
};
} // namespace

TEST_F(ChannelTest, CommandReachesHandlerAndItsAnswerComesBack)
{
    ASSERT_TRUE(server.listen()) << server.lastError().toStdString();
    EXPECT_EQ(send(QStringLiteral("yes"), socketPath()), Result::Accepted);
    const QString other = QStringLiteral("[PRINT(\"Zürich – 北京.tif\")]");
    EXPECT_EQ(send(other, socketPath()), Result::Refused);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("yes"), other}));
}

TEST_F(ChannelTest, WithoutHandlerEveryCommandIsRefused)
{
    server.setHandler({});
    ASSERT_TRUE(server.listen());
    EXPECT_EQ(send(QStringLiteral("yes"), socketPath()), Result::Refused);
}

TEST_F(ChannelTest, NothingListeningIsNotRunning)
{
    // No socket file at all, and a socket file that nobody listens on.
    EXPECT_EQ(InstanceClient::send(QStringLiteral("yes"), 2000, socketPath()), Result::NotRunning);
    ASSERT_TRUE(server.listen());
    server.close();
    EXPECT_EQ(InstanceClient::send(QStringLiteral("yes"), 2000, socketPath()), Result::NotRunning);
}

TEST_F(ChannelTest, ClientDoesNotSendACommandHoldingALineFeed)
{
    ASSERT_TRUE(server.listen());
    // The handler would refuse "no" as well, so the result alone proves little; the empty seen
    // shows that nothing reached it.
    EXPECT_EQ(send(QStringLiteral("no\nyes"), socketPath()), Result::Refused);
    EXPECT_TRUE(seen.isEmpty());
}

struct BadInput
{
    const char* name;
    QByteArray bytes;
    // True when the bytes form a valid command that gets to the handler, not when the handler says
    // yes to it.
    bool accepted;
};

void PrintTo(const BadInput& in, std::ostream* os)
{
    *os << in.name;
}

class ChannelInputTest : public ChannelTest, public ::testing::WithParamInterface<BadInput>
{
};

TEST_P(ChannelInputTest, InputOutsideTheFormatIsRefusedBeforeTheHandler)
{
    ASSERT_TRUE(server.listen());
    QSignalSpy notices(&server, &InstanceServer::notice);
    const BadInput& in = GetParam();
    // Both kinds of row get the same reply, so seen and the notice count tell a refusal by the
    // handler from one by the format check.
    const QByteArray reply = exchangeRaw(in.bytes, socketPath());
    if (in.accepted) {
        EXPECT_EQ(reply, "REFUSED\n"); // reached the handler, which refuses all but "yes"
        EXPECT_EQ(seen.size(), 1);
        EXPECT_EQ(notices.count(), 0);
    } else {
        EXPECT_EQ(reply, "REFUSED\n");
        EXPECT_TRUE(seen.isEmpty()) << seen.join(u'|').left(80).toStdString();
        EXPECT_EQ(notices.count(), 1);
    }
    // The server goes on serving.
    EXPECT_EQ(send(QStringLiteral("yes"), socketPath()), Result::Accepted);
}

// The limit counts the line feed: MaxCommandBytes - 1 letters plus the line feed just fit, one
// letter more does not. The nul_inside row passes its length, 7, since a plain C string would end
// at the NUL after "yes".
INSTANTIATE_TEST_SUITE_P(
    Channel, ChannelInputTest,
    ::testing::Values(
        BadInput{"longest_line", QByteArray(InstanceChannel::MaxCommandBytes - 1, 'a') + '\n', true},
        BadInput{"one_byte_too_long", QByteArray(InstanceChannel::MaxCommandBytes, 'a') + '\n', false},
        BadInput{"long_without_line_feed", QByteArray(3 * InstanceChannel::MaxCommandBytes, 'a'), false},
        BadInput{"not_utf8", QByteArray("[PRINT(\"\xff\xfe.tif\")]\n"), false},
        BadInput{"nul_inside", QByteArray("yes\0no\n", 7), false},
        BadInput{"two_lines", QByteArray("no\nyes\n"), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChannelTest, ConnectionClosedBeforeTheLineFeedNeverReachesTheHandler)
{
    ASSERT_TRUE(server.listen());
    ChannelTestSupport::whileServing([path = socketPath()] {
        QLocalSocket socket;
        socket.connectToServer(path);
        socket.waitForConnected(5000);
        socket.write("yes");
        socket.waitForBytesWritten(5000);
        socket.disconnectFromServer();
        return 0;
    });
    // A second command follows the broken one: had the unfinished "yes" been run, it would stand
    // before "no" in seen.
    EXPECT_EQ(send(QStringLiteral("no"), socketPath()), Result::Refused);
    EXPECT_EQ(seen, QStringList{QStringLiteral("no")});
}

TEST_F(ChannelTest, ConnectionThatSendsNoLineFeedIsRefusedAfterItsTime)
{
    ASSERT_TRUE(server.listen());
    QSignalSpy notices(&server, &InstanceServer::notice);
    const QByteArray reply = ChannelTestSupport::whileServing([path = socketPath()] {
        QLocalSocket socket;
        socket.connectToServer(path);
        socket.waitForConnected(5000);
        socket.write("yes");
        socket.waitForBytesWritten(5000);
        // Waits up to three times the server's limit with the connection kept open, so that the
        // server's timeout comes before the client's.
        socket.waitForReadyRead(3 * InstanceChannel::CommandTimeoutMs);
        return socket.readAll();
    });
    EXPECT_EQ(reply, "REFUSED\n");
    EXPECT_TRUE(seen.isEmpty());
    ASSERT_EQ(notices.count(), 1);
    EXPECT_TRUE(notices[0][0].toString().contains(QStringLiteral("no command within")));
}

TEST_F(ChannelTest, SocketLeftByAnEndedProcessIsTakenOver)
{
    // A bound socket whose owner went away without removing it: nobody accepts on it.
    const QByteArray native = QFile::encodeName(socketPath());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(size_t(native.size()), sizeof(addr.sun_path));
    std::memcpy(addr.sun_path, native.constData(), size_t(native.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ::close(fd);
    // Closing the descriptor does not remove the file that bind made; this check makes sure the
    // leftover is there before listen has to deal with it.
    ASSERT_TRUE(S_ISSOCK(modeOf(socketPath())));

    ASSERT_TRUE(server.listen()) << server.lastError().toStdString();
    EXPECT_EQ(send(QStringLiteral("yes"), socketPath()), Result::Accepted);
}

TEST_F(ChannelTest, SecondListenWhileTheFirstLivesFailsAndLeavesTheFirstServing)
{
    ASSERT_TRUE(server.listen());
    InstanceServer second(socketPath());
    QSignalSpy notices(&second, &InstanceServer::notice);
    // Accepts everything, so the refusal of "no" further down cannot have come from this handler.
    second.setHandler([](const QString&) { return true; });
    EXPECT_FALSE(second.listen());
    EXPECT_FALSE(second.isListening());
    EXPECT_TRUE(second.lastError().contains(QStringLiteral("Another instance")))
        << second.lastError().toStdString();
    EXPECT_EQ(notices.count(), 1);
    // Still the first server's socket: its handler answers.
    EXPECT_EQ(send(QStringLiteral("no"), socketPath()), Result::Refused);
    EXPECT_EQ(seen, QStringList{QStringLiteral("no")});
}

TEST_F(ChannelTest, SocketIsTheOwnersAlone)
{
    ASSERT_TRUE(server.listen());
    const mode_t mode = modeOf(socketPath());
    EXPECT_TRUE(S_ISSOCK(mode));
    // 077 covers the bits of group and others. A missing file would give mode 0 and pass here, so
    // the socket check above has to stay with it.
    EXPECT_EQ(mode & 077, 0u) << std::oct << mode;
}

TEST(InstanceChannelFolder, LiesInTheRuntimeFolderAndIsPrivate)
{
    const QString runtime = TestEnv::root() + QStringLiteral("/runtime");
    const QString expected = runtime + QStringLiteral("/Velmora");
    QDir(expected).removeRecursively();
    // A folder that someone made readable by others is made private again.
    ASSERT_TRUE(QDir().mkpath(expected));
    ::chmod(QFile::encodeName(expected).constData(), 0755);

    // The folder is open to others (0755) at this point; the call to folder() has to bring it to
    // 0700, so the mode is read after it.
    EXPECT_EQ(InstanceChannel::folder(), expected);
    EXPECT_EQ(modeOf(expected) & 0777, 0700u);
    EXPECT_EQ(InstanceChannel::socketPath(), expected + QStringLiteral("/Velmora.socket"));
    EXPECT_EQ(InstanceChannel::lockPath(), expected + QStringLiteral("/Velmora.lock"));
}

TEST(InstanceChannelFolder, DefaultChannelRoundTrip)
{
    // Neither side is given a path, so the round trip succeeds only if server and client choose
    // the same default socket.
    InstanceServer server;
    server.setHandler([](const QString& c) { return c == QStringLiteral("ping"); });
    ASSERT_TRUE(server.listen()) << server.lastError().toStdString();
    EXPECT_EQ(ChannelTestSupport::whileServing(
                  [] { return InstanceClient::send(QStringLiteral("ping"), kStateWaitMs); }),
              Result::Accepted);
}

// ---------------------------------------------------------------------------------------

namespace {
class LockTest : public ::testing::Test
{
protected:
    QString path(const char* name = "v.lock") const { return folder.file(QString::fromUtf8(name)); }
    // The text of a lock file this process holds, with its first line (the process id)
    // replaced.
    QByteArray lockTextWithPid(qint64 pid) const
    {
        // A real lock file serves as the model, so the tests need not know its format beyond the
        // first line. It is read while still held, as unlock removes the file. Everything from the
        // first line feed on is kept unchanged behind the new id.
        InstanceLock model(path("model.lock"));
        EXPECT_TRUE(model.tryLock());
        QByteArray text = TempFolder::read(path("model.lock"));
        model.unlock();
        return QByteArray::number(pid) + text.mid(text.indexOf('\n'));
    }
    TempFolder folder;
};

qint64 endedProcessId()
{
    const pid_t child = ::fork();
    // The child leaves through _exit, so it does not run the exit handlers it inherited from the
    // test program. The parent then collects it with waitpid; until that is done the id would
    // still belong to a zombie process.
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}
} // namespace

TEST_F(LockTest, HeldLockKeepsOthersOutUntilReleased)
{
    InstanceLock first(path()), second(path());
    ASSERT_TRUE(first.tryLock());
    EXPECT_TRUE(first.isLocked());
    EXPECT_FALSE(second.tryLock());
    first.unlock();
    EXPECT_TRUE(second.tryLock());
}

TEST_F(LockTest, LockOfAnEndedProcessIsTakenOver)
{
    folder.write(QStringLiteral("v.lock"), lockTextWithPid(endedProcessId()));
    InstanceLock lock(path());
    EXPECT_TRUE(lock.tryLock());
}

TEST_F(LockTest, OldLockOfALiveProcessIsNotTakenOver)
{
    // This process's own id and name, written an hour ago: still running, so not stale,
    // however old the file is.
    folder.write(QStringLiteral("v.lock"), lockTextWithPid(::getpid()));
    // The times are set after the write, which would otherwise leave the current time on the file;
    // access and modification time both move back 3600 seconds.
    const qint64 anHourAgo = QDateTime::currentSecsSinceEpoch() - 3600;
    utimbuf times{anHourAgo, anHourAgo};
    ASSERT_EQ(::utime(QFile::encodeName(path()).constData(), &times), 0);
    InstanceLock lock(path());
    EXPECT_FALSE(lock.tryLock());
}

TEST_F(LockTest, DefaultLockIsInTheChannelFolder)
{
    InstanceLock lock;
    EXPECT_EQ(lock.lockPath(), InstanceChannel::lockPath());
    ASSERT_TRUE(lock.tryLock());
    EXPECT_TRUE(QFileInfo::exists(InstanceChannel::lockPath()));
    lock.unlock();
    // Releasing the lock deletes its file, so no unlocked one stays behind.
    EXPECT_FALSE(QFileInfo::exists(InstanceChannel::lockPath()));
}
