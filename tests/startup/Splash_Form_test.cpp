/*
 * Exercises the splash window start-up shows while it waits: its state on loading, the end of its
 * wait, and the request texts it takes, both straight through LinkExecute and over an
 * InstanceServer socket. Results are read from the shared Startup() record, which the fixture
 * replaces before and after a test. A taken request stores its file there, ends the wait and hides
 * the window; a refused one leaves the wait running and logs its reason. For the socket tests the
 * splash must be given the server before the server listens.
 */
#include "ChannelTestSupport.h"

#include "foundation/StartupGlobals.h"
#include "platform/system/InstanceChannel.h"
#include "startup/Splash_Form.h"
#include "support/LoggedTest.h"
#include "support/StateWait.h"
#include "support/TempFolder.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// Fresh start-up state for each test; the splash window as start-up loads it.
class SplashTest : public LoggedTest
{
protected:
    // The start-up record is replaced before the splash is made, so that a flag left by another
    // test cannot reach the new window.
    void SetUp() override
    {
        LoggedTest::SetUp();
        Startup() = StartupGlobals();
        splash = std::make_unique<Splash_Form>();
    }
    // The splash goes first, while the record its timer writes to still belongs to this test;
    // clearing the record earlier would let a late write through.
    void TearDown() override
    {
        splash.reset();
        Startup() = StartupGlobals();
        LoggedTest::TearDown();
    }
    std::unique_ptr<Splash_Form> splash;
};
} // namespace

// Looks at the splash straight after construction, without show() or an event loop: the timer
// already runs, yet cannot have fired.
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

// Waiting on the flag instead of sleeping keeps this steady on a slow machine. PrintRequested
// tells a wait that ran out from one ended by a request, as both set SplashWaitOver.
TEST_F(SplashTest, TimerEndsTheWaitOnceAndStops)
{
    splash->tmrSplash->setInterval(20); // restarts the running wait, shorter
    EXPECT_TRUE(QTest::qWaitFor([] { return Startup().SplashWaitOver; }, kStateWaitMs));
    EXPECT_FALSE(splash->tmrSplash->isActive());
    EXPECT_FALSE(Startup().PrintRequested);
}

// ---------------------------------------------------------------------------------------
// Print requests. %F stands for an existing file, %D for a folder.

struct PrintCase
{
    // Becomes the last part of the test's name, so it must be unique and hold just letters, digits
    // and underscores.
    const char* name;
    const char* command;
    bool accepted;
    const char* why; // part of the logged reason for a refusal
};

// GoogleTest finds this by argument-dependent lookup and prints the case by name instead of as raw
// bytes.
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
    // Must stay declared below folder, which its initialiser writes into. The few bytes are no
    // readable image; a request is accepted for them all the same.
    QString file = folder.write(QStringLiteral("Scan 01.tif"), "II*\0");
};

TEST_P(SplashPrintTest, OnlyAPrintRequestForAnExistingFileIsAccepted)
{
    const PrintCase& c = GetParam();
    // Without this the window would be hidden from the outset, and the visibility check below
    // would fail for a refusal and prove nothing for an acceptance.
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

// The accepted cases show that letter case does not matter and that another command may come
// first. In quoted_file_before_print the quotes stand ahead of PRINT and do not count as its file.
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

// Both files exist and both requests are well formed, so the second is refused because of what the
// first left behind.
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

    // The refusal is tried before the acceptance, since after an accepted request a further one
    // would be refused whatever it named.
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
    // The 5000 bytes sent exceed the limit of 4096; the log line shows that length was the reason
    // for the refusal.
    EXPECT_FALSE(logged().filter(QStringLiteral("longer than 4096 bytes")).isEmpty());

    // Once the splash is gone its handler refuses.
    splash.reset();
    EXPECT_EQ(ChannelTestSupport::send(QStringLiteral("[PRINT(\"%1\")]").arg(file), server.socketPath()),
              InstanceClient::Result::Refused);
}

// Two servers share one socket path, so the second cannot listen. The splash is attached
// beforehand to carry the message into the log.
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
