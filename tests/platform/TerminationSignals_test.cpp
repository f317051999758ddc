// SIGTERM and SIGHUP reach the program as a Qt signal on the thread that listens, in the
// order they came, none lost while that thread was busy; the handlers found before are
// given back when the listener goes.
#include "platform/system/TerminationSignals.h"
#include "support/StateWait.h"

#include <QList>
#include <QTest>

#include <csignal>

#include <gtest/gtest.h>

namespace {
// Sets a disposition for SIGTERM, SIGHUP and SIGINT for one scope and puts back the previous.
class SignalDispositions
{
public:
    explicit SignalDispositions(void (*handler)(int))
    {
        struct sigaction action = {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        sigaction(SIGTERM, &action, &m_term);
        sigaction(SIGHUP, &action, &m_hup);
        sigaction(SIGINT, &action, &m_int);
    }
    ~SignalDispositions()
    {
        sigaction(SIGTERM, &m_term, nullptr);
        sigaction(SIGHUP, &m_hup, nullptr);
        sigaction(SIGINT, &m_int, nullptr);
    }
    static void (*current(int signalNumber))(int)
    {
        struct sigaction now = {};
        sigaction(signalNumber, nullptr, &now);
        return now.sa_handler;
    }

private:
    struct sigaction m_term = {}, m_hup = {}, m_int = {};
};

TEST(TerminationSignalsTest, EachSignalArrivesInOrderOnceTheListeningThreadIsFree)
{
    const SignalDispositions ignored(SIG_IGN);
    TerminationSignals listener;
    ASSERT_TRUE(listener.isActive()) << listener.lastError().toStdString();
    QList<int> received;
    QObject::connect(&listener, &TerminationSignals::terminationRequested,
                     [&](int signalNumber) { received << signalNumber; });
    // All three come while this thread does not process events.
    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_EQ(::raise(SIGHUP), 0);
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_TRUE(received.isEmpty()) << "nothing runs inside the signal handler";
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() >= 3; }, kStateWaitMs));
    EXPECT_EQ(received, (QList<int>{SIGTERM, SIGHUP, SIGTERM}));
    EXPECT_EQ(TerminationSignals::signalName(SIGTERM), QStringLiteral("SIGTERM"));
    EXPECT_EQ(TerminationSignals::signalName(SIGHUP), QStringLiteral("SIGHUP"));
}

TEST(TerminationSignalsTest, OneListenerAtATimeAndThePreviousHandlersComeBack)
{
    const SignalDispositions ignored(SIG_IGN);
    {
        TerminationSignals first;
        ASSERT_TRUE(first.isActive()) << first.lastError().toStdString();
        EXPECT_NE(SignalDispositions::current(SIGTERM), SIG_IGN);
        EXPECT_NE(SignalDispositions::current(SIGHUP), SIG_IGN);
        {
            TerminationSignals second;
            EXPECT_FALSE(second.isActive());
            EXPECT_FALSE(second.lastError().isEmpty());
        }
        // The second one's end leaves the first one's handlers in place.
        EXPECT_NE(SignalDispositions::current(SIGTERM), SIG_IGN);
        QList<int> received;
        QObject::connect(&first, &TerminationSignals::terminationRequested,
                         [&](int signalNumber) { received << signalNumber; });
        ASSERT_EQ(::raise(SIGHUP), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, kStateWaitMs));
    }
    EXPECT_EQ(SignalDispositions::current(SIGTERM), SIG_IGN);
    EXPECT_EQ(SignalDispositions::current(SIGHUP), SIG_IGN);
    // A new listener after the first one works again.
    TerminationSignals again;
    EXPECT_TRUE(again.isActive()) << again.lastError().toStdString();
}

// The command-line servers end on Ctrl+C as on SIGTERM; the program's window leaves SIGINT
// alone, and either gives back what SIGINT had.
TEST(TerminationSignalsTest, SigintIsCaughtOnlyWhenAsked)
{
    const SignalDispositions ignored(SIG_IGN);
    {
        TerminationSignals window;
        ASSERT_TRUE(window.isActive()) << window.lastError().toStdString();
        EXPECT_EQ(SignalDispositions::current(SIGINT), SIG_IGN);
    }
    {
        TerminationSignals server(nullptr, TerminationSignals::Interrupt::Caught);
        ASSERT_TRUE(server.isActive()) << server.lastError().toStdString();
        ASSERT_NE(SignalDispositions::current(SIGINT), SIG_IGN);
        QList<int> received;
        QObject::connect(&server, &TerminationSignals::terminationRequested,
                         [&](int signalNumber) { received << signalNumber; });
        ASSERT_EQ(::raise(SIGINT), 0);
        ASSERT_EQ(::raise(SIGTERM), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() >= 2; }, kStateWaitMs));
        EXPECT_EQ(received, (QList<int>{SIGINT, SIGTERM}));
        EXPECT_EQ(TerminationSignals::signalName(SIGINT), QStringLiteral("SIGINT"));
    }
    EXPECT_EQ(SignalDispositions::current(SIGINT), SIG_IGN);
    EXPECT_EQ(SignalDispositions::current(SIGTERM), SIG_IGN);
    // A later listener without SIGINT leaves it as it was.
    TerminationSignals again;
    ASSERT_TRUE(again.isActive()) << again.lastError().toStdString();
    EXPECT_EQ(SignalDispositions::current(SIGINT), SIG_IGN);
}

// A library that sets SIGTERM back to its default (SANE's test backend does, when a scan
// starts) does not leave the program to be killed: the handler comes back.
TEST(TerminationSignalsTest, AHandlerALibraryReplacedComesBack)
{
    const SignalDispositions ignored(SIG_IGN);
    TerminationSignals listener;
    ASSERT_TRUE(listener.isActive()) << listener.lastError().toStdString();
    QList<int> restored, received;
    QObject::connect(&listener, &TerminationSignals::handlerRestored,
                     [&](int signalNumber) { restored << signalNumber; });
    QObject::connect(&listener, &TerminationSignals::terminationRequested,
                     [&](int signalNumber) { received << signalNumber; });
    EXPECT_FALSE(listener.restoreHandlers()) << "nothing to put back";

    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ASSERT_EQ(sigaction(SIGTERM, &byDefault, nullptr), 0);
    // The listener's own check puts it back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !restored.isEmpty(); }, kStateWaitMs));
    EXPECT_EQ(restored, QList<int>{SIGTERM});
    ASSERT_NE(SignalDispositions::current(SIGTERM), SIG_DFL) << "raising it now would end the test program";
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, kStateWaitMs));
    EXPECT_EQ(received, QList<int>{SIGTERM});
}
} // namespace
