#include "ChannelTestSupport.h"

#include "foundation/StartupGlobals.h"
#include "platform/system/InstanceChannel.h"
#include "startup/RelayReplyState.h"
#include "startup/Splash_Form.h"
#include "support/LoggedTest.h"
#include "support/TempFolder.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// Fresh start-up state for each test; the splash window as start-up loads it.
class SplashTest : public LoggedTest
{
protected:
    void SetUp() override
    {
        LoggedTest::SetUp();
        Startup() = StartupGlobals();
        RelayReply() = RelayReplyState();
        splash = std::make_unique<Splash_Form>();
    }
    void TearDown() override
    {
        splash.reset();
        Startup() = StartupGlobals();
        RelayReply() = RelayReplyState();
        LoggedTest::TearDown();
    }
    std::unique_ptr<Splash_Form> splash;
};
} // namespace

TEST_F(SplashTest, LoadsCentredWithCaptionVersionColourAndTheWaitRunning)
{
    EXPECT_EQ(splash->windowTitle(), QStringLiteral("Velmora - Starting"));
    EXPECT_EQ(splash->lblVersion->text(),
              QStringLiteral("%1.%2").arg(VELMORA_VERSION_MAJOR).arg(VELMORA_VERSION_MINOR));
    EXPECT_EQ(splash->palette().color(QPalette::Window), QColor(104, 102, 103));
    EXPECT_EQ(splash->geometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());
    EXPECT_TRUE(splash->tmrSplash->isActive());
    EXPECT_EQ(splash->tmrSplash->interval(), 2000);
    EXPECT_FALSE(Startup().SplashWaitOver);
}

TEST_F(SplashTest, TimerEndsTheWaitOnceAndStops)
{
    splash->tmrSplash->setInterval(20); // restarts the running wait, shorter
    EXPECT_TRUE(QTest::qWaitFor([] { return Startup().SplashWaitOver; }, 5000));
    EXPECT_FALSE(splash->tmrSplash->isActive());
    EXPECT_FALSE(Startup().PrintRequested);
}

// ---------------------------------------------------------------------------------------
// Print requests. %F stands for an existing file, %D for a folder.

struct PrintCase
{
    const char* name;
    const char* command;
    bool accepted;
    const char* why; // part of the logged reason for a refusal
};

void PrintTo(const PrintCase& c, std::ostream* os)
{
    *os << c.name;
}

class SplashPrintTest : public SplashTest, public ::testing::WithParamInterface<PrintCase>
{
protected:
    QString expand(const char* text) const
    {
        return QString::fromUtf8(text)
            .replace(QStringLiteral("%F"), file)
            .replace(QStringLiteral("%D"), folder.path());
    }
    TempFolder folder;
    QString file = folder.write(QStringLiteral("Scan 01.tif"), "II*\0");
};

TEST_P(SplashPrintTest, OnlyAPrintRequestForAnExistingFileIsAccepted)
{
    const PrintCase& c = GetParam();
    splash->show();
    const bool accepted = splash->LinkExecute(expand(c.command));
    EXPECT_EQ(accepted, c.accepted);
    EXPECT_EQ(Startup().PrintRequested, c.accepted);
    EXPECT_EQ(Startup().SplashWaitOver, c.accepted);
    EXPECT_EQ(Startup().PrintRequestFile, c.accepted ? file : QString());
    EXPECT_EQ(splash->tmrSplash->isActive(), !c.accepted);
    EXPECT_EQ(splash->isVisible(), !c.accepted);
    if (!c.accepted) {
        const QStringList lines = logged().filter(QStringLiteral("request refused"));
        ASSERT_EQ(lines.size(), 1) << logged().join(u'\n').toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("4|Splash_Form: request refused, ")));
        EXPECT_TRUE(lines[0].contains(QString::fromUtf8(c.why))) << lines[0].toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Splash, SplashPrintTest,
    ::testing::Values(PrintCase{"upper_case", "[PRINT(\"%F\")]", true, ""},
                      PrintCase{"lower_case", "[print(\"%F\")]", true, ""},
                      PrintCase{"other_command_first", "[OPEN(\"%D\")][Print(\"%F\")]", true, ""},
                      PrintCase{"no_quote", "[PRINT(%F)]", false, "no file in double quotes"},
                      PrintCase{"no_closing_quote", "[PRINT(\"%F)]", false, "no closing quote"},
                      PrintCase{"empty_name", "[PRINT(\"\")]", false, "names no file"},
                      PrintCase{"missing_file", "[PRINT(\"%D/missing.tif\")]", false, "does not exist"},
                      PrintCase{"folder", "[PRINT(\"%D\")]", false, "names a folder"},
                      PrintCase{"quoted_file_before_print", "\"%F\"[PRINT()]", false,
                                "no file in double quotes"},
                      PrintCase{"other_command", "[OPEN(\"%F\")]", false, "not a print request"},
                      PrintCase{"empty_command", "", false, "not a print request"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SplashTest, SecondPrintRequestDoesNotReplaceTheFirst)
{
    TempFolder folder;
    const QString first = folder.write(QStringLiteral("a.tif"), "a");
    const QString second = folder.write(QStringLiteral("b.tif"), "b");
    ASSERT_TRUE(splash->LinkExecute(QStringLiteral("[PRINT(\"%1\")]").arg(first)));
    EXPECT_FALSE(splash->LinkExecute(QStringLiteral("[PRINT(\"%1\")]").arg(second)));
    EXPECT_EQ(Startup().PrintRequestFile, first);
}

TEST_F(SplashTest, PrintRequestThroughTheChannelWhileTheSplashServes)
{
    TempFolder folder;
    const QString file = folder.write(QStringLiteral("page.tif"), "II*\0");
    InstanceServer server(folder.file(QStringLiteral("s.socket")));
    splash->ServeRequests(server);
    ASSERT_TRUE(server.listen());

    EXPECT_EQ(ChannelTestSupport::send(QStringLiteral("[PRINT(\"%1/none.tif\")]").arg(folder.path()),
                                       server.socketPath()),
              InstanceClient::Result::Refused);
    EXPECT_FALSE(Startup().PrintRequested);
    EXPECT_EQ(ChannelTestSupport::send(QStringLiteral("[PRINT(\"%1\")]").arg(file), server.socketPath()),
              InstanceClient::Result::Accepted);
    EXPECT_TRUE(Startup().PrintRequested);
    EXPECT_EQ(Startup().PrintRequestFile, file);

    // The server's own refusals are logged through the splash.
    EXPECT_EQ(ChannelTestSupport::exchangeRaw(QByteArray(5000, 'x'), server.socketPath()), "REFUSED\n");
    EXPECT_FALSE(logged().filter(QStringLiteral("longer than 4096 bytes")).isEmpty());

    // Once the splash is gone its handler refuses.
    splash.reset();
    EXPECT_EQ(ChannelTestSupport::send(QStringLiteral("[PRINT(\"%1\")]").arg(file), server.socketPath()),
              InstanceClient::Result::Refused);
}

TEST_F(SplashTest, FailureToListenIsLoggedThroughTheSplash)
{
    TempFolder folder;
    InstanceServer first(folder.file(QStringLiteral("s.socket")));
    ASSERT_TRUE(first.listen());
    InstanceServer second(first.socketPath());
    splash->ServeRequests(second);
    EXPECT_FALSE(second.listen());
    EXPECT_FALSE(logged().filter(QStringLiteral("4|Another instance is listening on ")).isEmpty())
        << logged().join(u'\n').toStdString();
}

// ---------------------------------------------------------------------------------------
// Relay replies arriving on the splash window's socket from a real TCP server.

namespace {
class RelayArrivalTest : public SplashTest
{
protected:
    void SetUp() override
    {
        SplashTest::SetUp();
        ASSERT_TRUE(relay.listen(QHostAddress::LocalHost, 0));
        splash->wskWinsock->connectToHost(QHostAddress::LocalHost, relay.serverPort());
        ASSERT_TRUE(QTest::qWaitFor([this] { return relay.hasPendingConnections(); }, 5000));
        peer.reset(relay.nextPendingConnection());
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return splash->wskWinsock->state() == QAbstractSocket::ConnectedState; }, 5000));
    }
    void TearDown() override
    {
        peer.reset();
        SplashTest::TearDown();
    }
    // Sends bytes from the relay's side and waits until the splash's socket has them all
    // (taken into the reply or waiting in the socket).
    void arrive(const QByteArray& bytes)
    {
        sent += bytes.size();
        peer->write(bytes);
        peer->flush();
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return taken() + splash->wskWinsock->bytesAvailable() == sent; }, 5000));
    }
    qint64 taken() const { return RelayReply().TarvixReply.toUtf8().size(); }
    qint64 waiting() const { return splash->wskWinsock->bytesAvailable(); }

    QTcpServer relay;
    std::unique_ptr<QTcpSocket> peer;
    qint64 sent = 0;
};
} // namespace

TEST_F(RelayArrivalTest, EightBytesWaitAndTheNinthTakesThemAll)
{
    arrive("2||1||A|");
    EXPECT_EQ(RelayReply().TarvixReply, QString());
    EXPECT_EQ(waiting(), 8);
    arrive("|");
    EXPECT_EQ(RelayReply().TarvixReply, QStringLiteral("2||1||A||"));
    EXPECT_EQ(waiting(), 0);
    EXPECT_FALSE(RelayReply().TarvixReplyComplete);
    arrive("B||EOT__EOT");
    EXPECT_EQ(RelayReply().TarvixReply, QStringLiteral("2||1||A||B||EOT__EOT"));
    EXPECT_TRUE(RelayReply().TarvixReplyComplete);
}

struct Arrivals
{
    const char* name;
    std::vector<QByteArray> pieces;
    QString reply; // the reply gathered after the last piece
    bool complete;
};

void PrintTo(const Arrivals& a, std::ostream* os)
{
    *os << a.name;
}

class RelayPiecesTest : public RelayArrivalTest, public ::testing::WithParamInterface<Arrivals>
{
};

TEST_P(RelayPiecesTest, ReplyIsGatheredAndCompleteOnceItHoldsTheTerminator)
{
    const Arrivals& a = GetParam();
    for (const QByteArray& piece : a.pieces)
        arrive(piece);
    EXPECT_EQ(RelayReply().TarvixReply, a.reply);
    EXPECT_EQ(RelayReply().TarvixReplyComplete, a.complete);
}

INSTANTIATE_TEST_SUITE_P(
    Splash, RelayPiecesTest,
    ::testing::Values(
        Arrivals{"whole_reply", {"2||1||A||B||EOT__EOT"}, QStringLiteral("2||1||A||B||EOT__EOT"), true},
        Arrivals{"terminator_split_long_tail",
                 {"1||1||ABC||EOT__", "EOT and what follows"},
                 QStringLiteral("1||1||ABC||EOT__EOT and what follows"),
                 true},
        // A short last piece that finishes the terminator is taken, or the reply would
        // never complete.
        Arrivals{"terminator_split_short_tail",
                 {"1||1||ABC||EOT_", "_EOT"},
                 QStringLiteral("1||1||ABC||EOT__EOT"),
                 true},
        Arrivals{"terminator_alone_after_rows",
                 {"1||1||A||", "EOT__EOT"},
                 QStringLiteral("1||1||A||EOT__EOT"),
                 true},
        Arrivals{"short_piece_without_terminator_waits",
                 {"1||1||A||", "B||EOT__"},
                 QStringLiteral("1||1||A||"),
                 false},
        Arrivals{"waiting_piece_taken_with_the_next",
                 {"1||1||A||", "B||EOT__", "EOT"},
                 QStringLiteral("1||1||A||B||EOT__EOT"),
                 true},
        Arrivals{
            "terminator_inside_the_text", {"EOT__EOT||trailing"}, QStringLiteral("EOT__EOT||trailing"), true},
        // A character split between two arrivals is decoded whole.
        Arrivals{"utf8_character_split",
                 {"1||1||ABZ\xC3", "\xBCrich||EOT__EOT"},
                 QStringLiteral("1||1||ABZürich||EOT__EOT"),
                 true}),
    [](const auto& info) { return std::string(info.param.name); });
