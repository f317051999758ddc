// The one TRIM Context connection of the process over the SDK stand-in's store: found by its
// database id, kept for later calls of the same id in any case, refused with its log lines
// and boxes, and made again once when a call finds that the connection was lost.

#include "connectors/trim_context/TRIM_Code.h"
#include "foundation/Debug_Code.h"
#include "foundation/StartupGlobals.h"
#include "support/LoggedTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/Text.h"

#include "connectors/TrimTestStore.h"

#include <functional>

#include <gtest/gtest.h>

using TrimContext::TrimContextStore;

class TrimConnection : public LoggedTest
{
protected:
    void SetUp() override
    {
        LoggedTest::SetUp();
        ASSERT_TRUE(trim.seed());
        QString error;
        ASSERT_TRUE(trim.store.addDatabase(q("TD"), q("Test Database"), &error)) << error.toStdString();
    }
    QStringList linesAt(int level) const
    {
        QStringList lines;
        for (const auto& line : Debug_Code::lines())
            if (line.level == level) lines << line.text;
        return lines;
    }

    TrimTestStore trim;
    MsgBoxRecorder boxes;
};

TEST_F(TrimConnection, ASecondConnectForTheSameIdInAnyCaseAsksNothing)
{
    ASSERT_TRUE(TRIM_Code::ConnectToTRIMDatabase(q("TD"), false));
    EXPECT_EQ(Startup().ConnectedTRIMDatabase, q("TD"));
    ASSERT_NE(TRIM_Code::TRIMDatabase(), nullptr);
    EXPECT_EQ(TRIM_Code::TRIMDatabase()->id(), q("TD"));
    EXPECT_EQ(TRIM_Code::ConnectedTRIMDatabaseId(), q("TD"));
    for (const char* line : {"Searching For TRIM Database ID = TD", "Found TRIM Database ID = TD",
                             "Attempting connection to Database ...", "Verifying connection to Database ...",
                             "Connected to Database Okay"})
        EXPECT_TRUE(loggedLine(Debug_Code::Info, q(line))) << line;

    // Any connect that reached the SDK would fail now.
    TrimContextStore::setFailingCall(q("Connect"));
    clearLog();
    EXPECT_TRUE(TRIM_Code::ConnectToTRIMDatabase(q("td"), false));
    EXPECT_EQ(Startup().ConnectedTRIMDatabase, q("td"));
    EXPECT_FALSE(loggedLine(Debug_Code::Info, q("Searching For TRIM Database ID = td")));
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();

    // Forced, it asks, and the refusal ends the connection.
    EXPECT_FALSE(TRIM_Code::ConnectToTRIMDatabase(q("td"), true));
    EXPECT_EQ(Startup().ConnectedTRIMDatabase, QString());
    EXPECT_EQ(TRIM_Code::TRIMDatabase(), nullptr);
}

TEST_F(TrimConnection, AnotherDatabaseIsConnectedAfterTheFirstIsLeft)
{
    ASSERT_TRUE(TRIM_Code::ConnectToTRIMDatabase(q("45"), false));
    TrimContext::Database* first = TRIM_Code::TRIMDatabase();
    ASSERT_TRUE(TRIM_Code::ConnectToTRIMDatabase(q("TD"), false));
    ASSERT_NE(TRIM_Code::TRIMDatabase(), nullptr);
    EXPECT_EQ(TRIM_Code::TRIMDatabase()->id(), q("TD"));
    EXPECT_NE(TRIM_Code::TRIMDatabase(), first);
    EXPECT_EQ(Startup().ConnectedTRIMDatabase, q("TD"));
}

TEST_F(TrimConnection, AnUnknownIdIsLoggedAndShown)
{
    ASSERT_TRUE(TRIM_Code::ConnectToTRIMDatabase(q("45"), false));
    EXPECT_FALSE(TRIM_Code::ConnectToTRIMDatabase(q("99"), false));
    EXPECT_TRUE(loggedLine(Debug_Code::Info, q("TRIM Database ID = 99 could not be found!")));
    EXPECT_EQ(boxes.prompts(), QStringList{q("TRIM Database 99 could not be found!")});
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].style & 0x70, int(MsgBoxStyle::Critical));
    EXPECT_EQ(Startup().ConnectedTRIMDatabase, QString());
    EXPECT_EQ(TRIM_Code::TRIMDatabase(), nullptr) << "the database of 45 was left first";
    EXPECT_EQ(TRIM_Code::ConnectedTRIMDatabaseId(), QString());
}

TEST_F(TrimConnection, AnSdkThatIsNotSetUpFindsNoDatabase)
{
    ASSERT_TRUE(TrimContextStore::unconfigure());
    EXPECT_FALSE(TRIM_Code::ConnectToTRIMDatabase(q("45"), false));
    ASSERT_EQ(boxes.prompts().size(), 1);
    EXPECT_TRUE(boxes.prompts()[0].startsWith(
        q("The TRIM databases could not be listed: The TRIM Context SDK is not set up on this workstation")))
        << "a list that cannot be read is no list without the database: " << boxes.prompts()[0].toStdString();
    EXPECT_FALSE(linesAt(Debug_Code::Error).isEmpty()) << "the SDK's reason is logged";
}

// Each way a connect fails: the box the connection shows and what a caller tells after it
// (the upload row's reason, the browse's box). A refusal is told in the SDK's words; only a
// database the readable list does not hold keeps the words for a client not started.
TEST_F(TrimConnection, AFailedConnectIsToldInTheSdksWords)
{
    const struct
    {
        const char* name;
        std::function<void(bool on)> fault;
        const char* id;
        const char* box;        // how the connection's box starts
        const char* callerSays; // how NotConnectedText starts
    } cases[] = {
        {"UnknownId", [](bool) {}, "99", "TRIM Database 99 could not be found!",
         "Could not connect to TRIM Context, try starting TRIM Context first"},
        {"ConnectRefused", [](bool on) { TrimContextStore::setFailingCall(on ? q("Connect") : QString()); }, "45",
         "Could not connect to the database. Ending session now.\r\nCould not connect to TRIM database 45: The "
         "TRIM server refused the call Connect",
         "Could not connect to TRIM database 45: The TRIM server refused the call Connect"},
        {"DatabaseRefusesConnections", [this](bool on) { ASSERT_TRUE(trim.store.setConnectRefused(q("45"), on)); },
         "45",
         "Could not connect to the database. Ending session now.\r\nCould not connect to TRIM database 45: The "
         "TRIM server refused the connection to database 45",
         "Could not connect to TRIM database 45: The TRIM server refused the connection to database 45"},
        // Last: the SDK stays without its store.
        {"ListUnreadable", [](bool on) { if (on) ASSERT_TRUE(TrimContextStore::unconfigure()); }, "45",
         "The TRIM databases could not be listed: The TRIM Context SDK is not set up",
         "The TRIM databases could not be listed: The TRIM Context SDK is not set up"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Control: connected, a caller has nothing to tell.
        ASSERT_TRUE(TRIM_Code::ConnectToTRIMDatabase(q("45"), true));
        EXPECT_TRUE(TRIM_Code::ConnectionRefusal().isEmpty());
        const qsizetype before = boxes.prompts().size();
        c.fault(true);
        EXPECT_FALSE(TRIM_Code::ConnectToTRIMDatabase(q(c.id), true));
        c.fault(false);
        const QStringList shown = boxes.prompts().mid(before);
        ASSERT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
        EXPECT_TRUE(shown[0].startsWith(q(c.box))) << shown[0].toStdString();
        EXPECT_TRUE(TRIM_Code::NotConnectedText().startsWith(q(c.callerSays)))
            << TRIM_Code::NotConnectedText().toStdString();
    }
}

// A database that refuses every connect: three retries, then the failure and its box.
TEST_F(TrimConnection, ARefusedConnectIsRetriedThreeTimesThenShown)
{
    QString error;
    ASSERT_TRUE(trim.store.setConnectRefused(q("45"), true, &error)) << error.toStdString();
    EXPECT_FALSE(TRIM_Code::ConnectToTRIMDatabase(q("45"), false));
    EXPECT_EQ(linesAt(Debug_Code::SevereWarning),
              (QStringList{q("Connection to TRIM database 45 failed - retrying"),
                           q("Connection to TRIM database 45 failed - retrying"),
                           q("Connection to TRIM database 45 failed - retrying"),
                           q("Failed to connect to Database")}));
    EXPECT_EQ(boxes.prompts(), QStringList{q("Could not connect to the database. Ending session now.\r\nCould not "
                                             "connect to TRIM database 45: The TRIM server refused the connection "
                                             "to database 45")});
    EXPECT_EQ(Startup().ConnectedTRIMDatabase, QString());
    EXPECT_FALSE(TRIM_Code::TRIMIsConnected());

    // A connect that fails once is retried and holds.
    ASSERT_TRUE(trim.store.setConnectRefused(q("45"), false, &error)) << error.toStdString();
    TrimContextStore::setFailingCall(q("Connect:1"));
    clearLog();
    EXPECT_TRUE(TRIM_Code::ConnectToTRIMDatabase(q("45"), false));
    EXPECT_EQ(linesAt(Debug_Code::SevereWarning), QStringList{q("Connection to TRIM database 45 failed - retrying")});
    EXPECT_TRUE(TRIM_Code::TRIMIsConnected());
}

// After a disconnect (the main window closing) the id stays, and the next connect for it
// connects again rather than answering from a connection that is gone.
TEST_F(TrimConnection, ADisconnectKeepsTheIdAndTheNextConnectConnectsAgain)
{
    ASSERT_TRUE(TRIM_Code::ConnectToTRIMDatabase(q("45"), false));
    EXPECT_TRUE(TRIM_Code::DisconnectFromTRIM());
    EXPECT_EQ(TRIM_Code::TRIMDatabase(), nullptr);
    EXPECT_FALSE(TRIM_Code::TRIMIsConnected());
    EXPECT_EQ(Startup().ConnectedTRIMDatabase, q("45"));
    EXPECT_TRUE(TRIM_Code::DisconnectFromTRIM()) << "nothing to disconnect";

    clearLog();
    ASSERT_TRUE(TRIM_Code::ConnectToTRIMDatabase(q("45"), false));
    EXPECT_TRUE(loggedLine(Debug_Code::Info, q("Connected to Database Okay")));
    EXPECT_TRUE(TRIM_Code::TRIMIsConnected());
}

// A call that fails because the store dropped its connections connects again once and runs a
// second time; a call that fails on a live connection is not run again.
TEST_F(TrimConnection, ACallOnALostConnectionReconnectsOnceAndRunsAgain)
{
    const int32_t uri = trim.addRecord(q("Document"), q("Kept"));
    ASSERT_NE(uri, 0);
    ASSERT_TRUE(TRIM_Code::ConnectToTRIMDatabase(q("45"), false));
    TrimContext::Database* before = TRIM_Code::TRIMDatabase();

    TrimContextStore::dropConnections();
    int runs = 0;
    QString title;
    EXPECT_TRUE(TRIM_Code::WithReconnect(q("45"), [&] {
        ++runs;
        std::unique_ptr<TrimContext::Record> record = TRIM_Code::TRIMDatabase()->recordByUri(uri);
        if (!record) return false;
        title = record->title();
        return true;
    }));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(title, q("Kept"));
    EXPECT_NE(TRIM_Code::TRIMDatabase(), before) << "a new connection";
    EXPECT_TRUE(TRIM_Code::TRIMIsConnected());
    EXPECT_TRUE(loggedLine(Debug_Code::SevereWarning, q("The connection to TRIM database 45 was lost - connecting again")));

    runs = 0;
    EXPECT_FALSE(TRIM_Code::WithReconnect(q("45"), [&] {
        ++runs;
        return TRIM_Code::TRIMDatabase()->recordByUri(uri + 1000) != nullptr;
    }));
    EXPECT_EQ(runs, 1) << "the connection was alive: the answer stands";

    // Lost again, and the database now refuses: the second connect fails with its box.
    TrimContextStore::dropConnections();
    QString error;
    ASSERT_TRUE(trim.store.setConnectRefused(q("45"), true, &error)) << error.toStdString();
    runs = 0;
    EXPECT_FALSE(TRIM_Code::WithReconnect(q("45"), [&] {
        ++runs;
        return TRIM_Code::TRIMDatabase()->recordByUri(uri) != nullptr;
    }));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(boxes.prompts(), QStringList{q("Could not connect to the database. Ending session now.\r\nCould not "
                                             "connect to TRIM database 45: The TRIM server refused the connection "
                                             "to database 45")});
}
