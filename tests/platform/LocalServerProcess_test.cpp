// The test servers start on a port of their own even when another program takes the port
// they were given first, as the other suites running side by side may.

#include "support/LocalServerProcess.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>

namespace {

// Listens on 127.0.0.1 at the port its first argument names until it is stopped.
const char* const kListener = R"PY(
import socket, sys, time
s = socket.socket()
s.bind(('127.0.0.1', int(sys.argv[1])))
s.listen(5)
while True:
    time.sleep(60)
)PY";

} // namespace

TEST(LocalServerProcess, AServerWhosePortIsTakenFirstStartsOnANewOne)
{
    // The two ways a taken port shows, each on the first attempt only.
    const struct
    {
        const char* name;
        bool otherListens; // another program listens on the first port
        const char* firstServer;
    } cases[] = {
        // The probe reaches the other program while the server still runs (here it never
        // gets to bind): the port is not the server's.
        {"another program answers on the port", true, "import time\ntime.sleep(600)"},
        // The server could not bind and says so; the other program has gone again.
        {"the server ends saying the address is in use", false,
         "import sys\nsys.exit('OSError: [Errno 98] Address already in use')"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        QTcpServer other;
        QList<int> tried;
        int port = 0;
        QString failure;
        const bool started = LocalServerProcess::startOnFreePort(
            process, &port,
            [&](int p) {
                tried << p;
                const bool first = tried.size() == 1;
                if (first && c.otherListens) {
                    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, quint16(p)));
                }
                process.start(QStringLiteral("/usr/bin/python3"),
                              {QStringLiteral("-c"), QString::fromUtf8(first ? c.firstServer : kListener),
                               QString::number(p)});
            },
            QStringLiteral("the listener"), &failure);
        ASSERT_TRUE(started) << failure.toStdString();
        ASSERT_EQ(tried.size(), 2) << "the taken port is given up and a new one tried";
        EXPECT_NE(port, tried.first());
        EXPECT_EQ(port, tried.last());
        EXPECT_EQ(process.state(), QProcess::Running);
        LocalServerProcess::stop(process);
    }
}

TEST(LocalServerProcess, AServerThatEndsForAnotherReasonFailsAtOnceWithItsOutput)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    int attempts = 0;
    int port = 0;
    QString failure;
    EXPECT_FALSE(LocalServerProcess::startOnFreePort(
        process, &port,
        [&](int) {
            ++attempts;
            process.start(QStringLiteral("/usr/bin/python3"),
                          {QStringLiteral("-c"), QStringLiteral("import sys; sys.exit('no such module')")});
        },
        QStringLiteral("the listener"), &failure));
    EXPECT_EQ(attempts, 1);
    EXPECT_TRUE(failure.startsWith(QStringLiteral("the listener ended: "))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("no such module"))) << failure.toStdString();
}
