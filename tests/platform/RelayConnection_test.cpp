/*
 * Checks the SQL relay's wire format and the connection that speaks it. The first tests hand fixed
 * strings to the RelayProtocol functions, with no socket involved. The later ones open a
 * RelayConnection to a QTcpServer in the same process and thread, where the test itself plays the
 * relay. As exchange() blocks until it has a reply or gives up, the peer's answers are put on
 * timers beforehand and run from the event loop inside that wait. The failure tests also check
 * that the reply is emptied and the connection closed, so no later request can read the rest of an
 * old reply.
 */
#include "platform/net/RelayConnection.h"

#include "support/LocalServerProcess.h"
#include "support/StateWait.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// ---------------------------------------------------------------------------------------
// The parse of a query's reply.

namespace {
struct ParseCase
{
    // Becomes the last part of the test's name, so it must be unique in the list and hold just
    // letters, digits and underscores.
    const char* name;
    QString reply;
    bool ok;
    int rowCount;
    int colCount;
    // For r rows and c columns this is r+1 lists of c+1 texts: "2||1||A||B||" gives three rows of
    // two cells. A refusal leaves it empty.
    QList<QStringList> rows; // the whole table, spare row and column included
    const char* why = "";    // part of the reason of a refusal
};

// GoogleTest finds this by the argument's namespace, so it must stay in the same one as ParseCase.
// Without it a failure prints the raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class RelayReplyParse : public ::testing::TestWithParam<ParseCase>
{
};
} // namespace

TEST_P(RelayReplyParse, TableAndCountsOrARefusalWithCountsMinusOne)
{
    const ParseCase& c = GetParam();
    RelayProtocol::QueryReply reply;
    reply.rowCount = 99; // a refusal leaves nothing of what was there
    QString error;
    EXPECT_EQ(RelayProtocol::ParseQueryReply(c.reply, &reply, &error), c.ok) << error.toStdString();
    EXPECT_EQ(reply.rowCount, c.rowCount);
    EXPECT_EQ(reply.colCount, c.colCount);
    // Compares the length of the rows as well as their texts, so a missing spare row or spare cell
    // fails here even when both counts are right.
    EXPECT_EQ(reply.rows, c.rows);
    if (c.ok)
        EXPECT_TRUE(error.isEmpty());
    else
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.why))) << error.toStdString();
}

// A value ends at its "||", so in "x||||z||" the middle value is empty. The two refusals for
// missing values differ by length: two values need at least four characters for their separators,
// "A||" has three and is refused as too short, while "AAAA||" is long enough and fails only when
// the values are counted. In counts_beyond_the_reply the product is 4000000000, more than a 32-bit
// int holds, so the check must use wider arithmetic and come before a table of that size is made.
INSTANTIATE_TEST_SUITE_P(
    Relay, RelayReplyParse,
    ::testing::Values(
        ParseCase{"two_rows_one_column",
                  QStringLiteral("2||1||A||B||EOT__EOT"),
                  true,
                  2,
                  1,
                  {{"A", ""}, {"B", ""}, {"", ""}}},
        ParseCase{"no_rows", QStringLiteral("0||3||EOT__EOT"), true, 0, 3, {{"", "", "", ""}}},
        ParseCase{"one_row_three_columns",
                  QStringLiteral("1||3||x||||z||EOT__EOT"),
                  true,
                  1,
                  3,
                  {{"x", "", "z", ""}, {"", "", "", ""}}},
        ParseCase{"blanks_kept",
                  QStringLiteral("1||2|| a ||  ||EOT__EOT"),
                  true,
                  1,
                  2,
                  {{" a ", "  ", ""}, {"", "", ""}}},
        ParseCase{"line_breaks_kept",
                  QStringLiteral("1||1||one\r\ntwo\n||EOT__EOT"),
                  true,
                  1,
                  1,
                  {{"one\r\ntwo\n", ""}, {"", ""}}},
        // A value that begins with "|" or holds a single "|" reads as sent.
        ParseCase{"bars_inside_values",
                  QStringLiteral("1||2|||a||b|c||EOT__EOT"),
                  true,
                  1,
                  2,
                  {{"|a", "b|c", ""}, {"", "", ""}}},
        ParseCase{"separator_pieces",
                  QStringLiteral("1||2||EOT__||EOT||EOT__EOT"),
                  true,
                  1,
                  2,
                  {{"EOT__", "EOT", ""}, {"", "", ""}}},
        ParseCase{"terminator_missing_counts_as_end",
                  QStringLiteral("1||1||A||"),
                  true,
                  1,
                  1,
                  {{"A", ""}, {"", ""}}},
        ParseCase{"text_after_terminator_ignored",
                  QStringLiteral("1||1||A||EOT__EOTB||"),
                  true,
                  1,
                  1,
                  {{"A", ""}, {"", ""}}},
        ParseCase{"not_counts", QStringLiteral("OKEOT__EOT"), false, -1, -1, {}, "does not begin with"},
        ParseCase{"relay_error",
                  QStringLiteral("ERROR no such table: X EOT__EOT"),
                  false,
                  -1,
                  -1,
                  {},
                  "ERROR no such table"},
        ParseCase{"one_count", QStringLiteral("1||EOT__EOT"), false, -1, -1, {}, "does not begin with"},
        ParseCase{
            "negative_count", QStringLiteral("-1||1||EOT__EOT"), false, -1, -1, {}, "does not begin with"},
        ParseCase{"count_with_blank",
                  QStringLiteral(" 1||1||A||EOT__EOT"),
                  false,
                  -1,
                  -1,
                  {},
                  "does not begin with"},
        ParseCase{"count_too_large",
                  QStringLiteral("99999999999||1||EOT__EOT"),
                  false,
                  -1,
                  -1,
                  {},
                  "does not begin with"},
        ParseCase{"more_values_than_counts",
                  QStringLiteral("1||1||A||B||EOT__EOT"),
                  false,
                  -1,
                  -1,
                  {},
                  "more values"},
        ParseCase{"fewer_values_than_counts",
                  QStringLiteral("2||1||AAAA||EOT__EOT"),
                  false,
                  -1,
                  -1,
                  {},
                  "1 values where"},
        ParseCase{"too_short_for_the_counts",
                  QStringLiteral("2||1||A||EOT__EOT"),
                  false,
                  -1,
                  -1,
                  {},
                  "fewer values"},
        ParseCase{"no_rows_many_columns", QStringLiteral("0||19||EOT__EOT"), true, 0, 19, {QStringList(20)}},
        ParseCase{"too_many_columns",
                  QStringLiteral("0||5000||EOT__EOT"),
                  false,
                  -1,
                  -1,
                  {},
                  "counts no query gives"},
        ParseCase{"rows_without_columns",
                  QStringLiteral("3||0||EOT__EOT"),
                  false,
                  -1,
                  -1,
                  {},
                  "counts no query gives"},
        ParseCase{"no_rows_no_columns", QStringLiteral("0||0||EOT__EOT"), true, 0, 0, {QStringList(1)}},
        ParseCase{"counts_beyond_the_reply",
                  QStringLiteral("2000000000||2||EOT__EOT"),
                  false,
                  -1,
                  -1,
                  {},
                  "fewer values"},
        ParseCase{"text_after_last_value",
                  QStringLiteral("1||1||A||BEOT__EOT"),
                  false,
                  -1,
                  -1,
                  {},
                  "after its last value"}),
    [](const auto& info) { return std::string(info.param.name); });

// The detection is a plain search of the whole request, not a parse of the SQL. An UPDATE counts
// as a query when its message text holds "Select", while "sel ect" with a blank does not match.
TEST(RelayQueryDetection, SelectOrSpNextKeyAnywhereInAnyCase)
{
    struct Case
    {
        const char* request;
        bool query;
    } cases[] = {
        {"LIB:SELECT NAME FROM DOCSADM.SI_BATCH", true},
        {"LIB:select status from docsadm.profile", true},
        {"LIB:UPDATE DOCSADM.SI_BATCH SET MESSAGE='please Select me'", true},
        {"LIB:exec sp_nextkey 'X'", true},
        {"SELECTLIB:DELETE FROM DOCSADM.SI_BATCH", true}, // the library name counts too
        {"LIB:UPDATE DOCSADM.SI_BATCH SET PAGES=2", false},
        {"LIB:INSERT INTO DOCSADM.SI_AUDIT VALUES ('sel ect')", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RelayProtocol::IsQuery(QString::fromUtf8(c.request)), c.query) << c.request;
}

TEST(RelayFraming, RequestIsLibraryColonSqlCrLfInUtf8)
{
    // The ü goes out as the two bytes C3 BC. In the expected literal the \xBC escape ends at the
    // "r"; a following letter from a to f would be read as part of the escape.
    EXPECT_EQ(RelayProtocol::FrameRequest(QStringLiteral("PRODSQL"), QStringLiteral("SELECT 'Zürich'")),
              QByteArray("PRODSQL:SELECT 'Z\xC3\xBCrich'\r\n"));
}

// ---------------------------------------------------------------------------------------
// The connection against a real TCP peer on 127.0.0.1 that plays the relay.

namespace {
// Both ends of the connection live in the test's thread, so the peer can act only while something
// runs the event loop: qWaitFor() or the wait inside exchange().
class RelayPeerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Port 0 lets the system pick a free port, so runs side by side do not collide. The later
        // calls ask serverPort() for the number.
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QString error;
        ASSERT_TRUE(relay.open(QStringLiteral("127.0.0.1"), server.serverPort(), 5000, &error))
            << error.toStdString();
        // The system completes the connection before the server object has seen it, so open() can
        // return while there is still no pending connection to take.
        ASSERT_TRUE(QTest::qWaitFor([this] { return server.hasPendingConnections(); }, kStateWaitMs));
        peer.reset(server.nextPendingConnection());
    }
    // The relay's name as the error messages spell it. The tests compare whole messages, so
    // address and port must be written this way.
    QString name() const { return QStringLiteral("127.0.0.1:%1").arg(server.serverPort()); }

    // Sends the pieces from the peer one after the other while the request waits.
    void sendWhileWaiting(const std::vector<QByteArray>& pieces)
    {
        // The first piece goes out after 20 ms and the others 20 ms apart, so three pieces leave
        // at 20, 40 and 60 ms and tend to arrive as separate reads.
        int delay = 20;
        for (const QByteArray& piece : pieces) {
            // The piece is copied into the lambda because the caller's vector, often a temporary,
            // is gone when the timer fires. With the peer as context, a timer still pending is
            // dropped when the peer is destroyed.
            QTimer::singleShot(delay, peer.get(), [this, piece] {
                peer->write(piece);
                peer->flush();
            });
            delay += 20;
        }
    }
    // Returns what the peer holds once the first bytes are there. After a timeout the result is
    // empty, so the caller's comparison fails instead of the test hanging.
    QByteArray received()
    {
        if (!QTest::qWaitFor([this] { return peer->bytesAvailable() > 0; }, kStateWaitMs))
            return QByteArray();
        return peer->readAll();
    }

    // The order of the members matters: the peer socket is a child of the server but owned by the
    // unique_ptr. Declared last, it is destroyed first and leaves its parent, so the server does
    // not delete it a second time.
    QTcpServer server;
    RelayConnection relay;
    std::unique_ptr<QTcpSocket> peer;
};

struct Arrivals
{
    const char* name;
    // Raw bytes rather than text, so that a case can cut a UTF-8 character in the middle.
    std::vector<QByteArray> pieces;
    QString reply; // the reply up to its terminator
};

void PrintTo(const Arrivals& a, std::ostream* os)
{
    *os << a.name;
}

// Adds the parameter to the shared fixture through WithParamInterface, so RelayPeerTest itself
// stays usable for the plain TEST_F tests below.
class RelayPieces : public RelayPeerTest, public ::testing::WithParamInterface<Arrivals>
{
};
} // namespace

TEST_P(RelayPieces, ReplyIsGatheredUpToTheTerminatorWhateverThePieces)
{
    const Arrivals& a = GetParam();
    // Has to come before exchange(), which does not return until the reply is complete; pieces
    // scheduled after it would not be sent in time.
    sendWhileWaiting(a.pieces);
    QString reply;
    QString error;
    ASSERT_TRUE(relay.exchange(RelayProtocol::FrameRequest(QStringLiteral("LIB"), QStringLiteral("SELECT 1")),
                               10000, &reply, &error))
        << error.toStdString();
    EXPECT_EQ(reply, a.reply);
    EXPECT_EQ(received(), QByteArray("LIB:SELECT 1\r\n"));
    EXPECT_TRUE(relay.isOpen());
}

// The terminator has eight characters and up to seven of them can come with earlier pieces, so a
// search of the newest piece alone would miss it. The euro sign is the bytes E2 82 AC, cut here
// after the second: decoding each piece by itself would spoil it.
INSTANTIATE_TEST_SUITE_P(
    Relay, RelayPieces,
    ::testing::Values(
        Arrivals{"whole_reply", {"2||1||A||B||EOT__EOT"}, QStringLiteral("2||1||A||B||")},
        Arrivals{"byte_by_byte",
                 {"1", "|", "|", "1", "|", "|", "A", "|", "|", "E", "OT__EO", "T"},
                 QStringLiteral("1||1||A||")},
        Arrivals{"terminator_split_long_tail",
                 {"1||1||ABC||EOT__", "EOT and what follows"},
                 QStringLiteral("1||1||ABC||")},
        Arrivals{"terminator_split_short_tail", {"1||1||ABC||EOT_", "_EOT"}, QStringLiteral("1||1||ABC||")},
        Arrivals{"terminator_alone_after_rows", {"1||1||A||", "EOT__EOT"}, QStringLiteral("1||1||A||")},
        Arrivals{"terminator_inside_the_text", {"EOT__EOT||trailing"}, QString()},
        // A character split between two arrivals is decoded whole.
        Arrivals{"utf8_character_split",
                 {"1||1||ABZ\xC3", "\xBCrich||EOT__EOT"},
                 QStringLiteral("1||1||ABZürich||")},
        Arrivals{
            "utf8_three_bytes_split", {"1||1||\xE2\x82", "\xAC||EOT__EOT"}, QStringLiteral("1||1||€||")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RelayPeerTest, NoTerminatorTimesOutNamesTheRelayAndClosesSoALateReplyIsNeverRead)
{
    // Both pieces are sent within about 40 ms, well inside the 500 ms allowed, so the wait ends
    // with a partial reply in hand and not with silence.
    sendWhileWaiting({"1||1||A||", "B||EOT__"}); // never complete
    // Filled beforehand to show that a failed exchange empties the caller's reply and does not
    // leave an old or partial text in it.
    QString reply = QStringLiteral("stale");
    QString error;
    EXPECT_FALSE(relay.exchange("LIB:SELECT 1\r\n", 500, &reply, &error));
    EXPECT_EQ(reply, QString());
    EXPECT_EQ(error, QStringLiteral("The SQL relay at %1 did not answer within 0.5 seconds").arg(name()));
    EXPECT_FALSE(relay.isOpen());
    // A request does not reopen the connection by itself; after a failure the caller has to call
    // open() again.
    EXPECT_FALSE(relay.exchange("LIB:SELECT 2\r\n", 500, &reply, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("is not open"))) << error.toStdString();

    // The late end of the first reply goes to the closed connection; the new one reads
    // only its own reply.
    peer->write("EOT");
    peer->flush();
    ASSERT_TRUE(relay.open(QStringLiteral("127.0.0.1"), server.serverPort(), 5000, &error))
        << error.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([this] { return server.hasPendingConnections(); }, kStateWaitMs));
    // Destroys the first peer and puts the new connection's socket in its place, so the next
    // pieces go to the new one.
    peer.reset(server.nextPendingConnection());
    sendWhileWaiting({"1||1||NEW||EOT__EOT"});
    ASSERT_TRUE(relay.exchange("LIB:SELECT 3\r\n", 5000, &reply, &error)) << error.toStdString();
    EXPECT_EQ(reply, QStringLiteral("1||1||NEW||"));
}

TEST_F(RelayPeerTest, ReplyLongerThanTheBoundIsNotKeptAndClosesTheConnection)
{
    // Far more than the bound without a terminator, then one: the reply is refused once the
    // bound is passed, not gathered whole.
    QByteArray flood = "1||1||";
    // The filler alone exceeds the bound by 16 MiB, so the limit is passed long before the
    // terminator at the end can be seen.
    flood += QByteArray(RelayProtocol::MaxReplyBytes + 16 * 1024 * 1024, 'A');
    flood += "||EOT__EOT";
    // Capturing by reference works because the timer fires inside the exchange() below, while
    // flood is still in scope.
    QTimer::singleShot(20, peer.get(), [this, &flood] { peer->write(flood); });
    QString reply = QStringLiteral("stale");
    QString error;
    // A minute is allowed so that the size limit ends the wait and not the clock; the message
    // checked below tells the two apart.
    EXPECT_FALSE(relay.exchange("LIB:SELECT 1\r\n", 60000, &reply, &error));
    EXPECT_TRUE(reply.isEmpty()) << "a reply of " << reply.size() << " characters was kept";
    EXPECT_EQ(error,
              QStringLiteral("The SQL relay at %1 sent more than %2 bytes without the end of its reply")
                  .arg(name())
                  .arg(RelayProtocol::MaxReplyBytes));
    EXPECT_FALSE(relay.isOpen());
}

TEST_F(RelayPeerTest, RelayClosingMidReplyFailsAndClosesTheConnection)
{
    QTimer::singleShot(20, peer.get(), [this] {
        peer->write("2||1||A||");
        peer->flush();
        // Disconnecting still sends what was written before, so the client gets the partial row
        // first and then sees the close.
        peer->disconnectFromHost();
    });
    QString reply;
    QString error;
    EXPECT_FALSE(relay.exchange("LIB:SELECT 1\r\n", 10000, &reply, &error));
    EXPECT_EQ(reply, QString());
    EXPECT_TRUE(error.startsWith(
        QStringLiteral("The SQL relay at %1 closed the connection before its reply was complete")
            .arg(name())))
        << error.toStdString();
    EXPECT_FALSE(relay.isOpen());
}

TEST_F(RelayPeerTest, SecondRequestWhileOneWaitsIsRefusedAndTheFirstGoesOn)
{
    // Starts as true so that the test also fails when the timer does not run at all.
    bool secondSent = true;
    QString secondError;
    // Fires inside the first exchange's wait, so the second call is nested in the first on the
    // same stack. The first reply is written only after the second call has returned.
    QTimer::singleShot(20, &relay, [&] {
        QString r;
        secondSent = relay.exchange("LIB:SELECT 2\r\n", 5000, &r, &secondError);
        peer->write("1||1||first||EOT__EOT");
        peer->flush();
    });
    QString reply;
    QString error;
    ASSERT_TRUE(relay.exchange("LIB:SELECT 1\r\n", 10000, &reply, &error)) << error.toStdString();
    EXPECT_EQ(reply, QStringLiteral("1||1||first||"));
    EXPECT_FALSE(secondSent);
    EXPECT_TRUE(secondError.contains(QStringLiteral("still waiting for its reply")))
        << secondError.toStdString();
    EXPECT_EQ(received(), QByteArray("LIB:SELECT 1\r\n")); // the second was never sent
    EXPECT_FALSE(relay.isBusy());
}

TEST_F(RelayPeerTest, TextAfterTheTerminatorIsNotTakenForTheNextReply)
{
    // One write carries two complete replies. The first request takes "OK", and the remaining
    // "0||1||" must not be kept as the answer to the next one.
    sendWhileWaiting({"OKEOT__EOT0||1||EOT__EOT"});
    QString reply;
    QString error;
    ASSERT_TRUE(relay.exchange("LIB:UPDATE X SET A=1\r\n", 5000, &reply, &error)) << error.toStdString();
    EXPECT_EQ(reply, QStringLiteral("OK"));
    // More text comes after the reply, between two requests: it waits in the socket.
    peer->write("1||1||late||EOT__EOT");
    peer->flush();
    // Makes sure the late text has reached the client's socket before the next request. If it came
    // during that exchange it would look like its reply.
    ASSERT_TRUE(QTest::qWaitFor([this] { return relay.socket()->bytesAvailable() > 0; }, kStateWaitMs));
    sendWhileWaiting({"1||1||mine||EOT__EOT"});
    ASSERT_TRUE(relay.exchange("LIB:SELECT 1\r\n", 5000, &reply, &error)) << error.toStdString();
    EXPECT_EQ(reply, QStringLiteral("1||1||mine||"));
}

TEST_F(RelayPeerTest, NoWaitOnceTheProgramIsEndingAndTheConnectionIsClosed)
{
    // What the end of the program asks of the event loop: no loop runs after it.
    QCoreApplication::exit(0);
    QString reply;
    QString error;
    // With a minute allowed, an exchange that did wait would hold the test up for all of it and
    // then give the timeout message instead.
    EXPECT_FALSE(relay.exchange("LIB:SELECT 1\r\n", 60000, &reply, &error));
    EXPECT_EQ(error,
              QStringLiteral("The program is ending: the reply of the SQL relay at %1 was not waited for")
                  .arg(name()));
    EXPECT_FALSE(relay.isOpen());
    EXPECT_FALSE(relay.open(QStringLiteral("127.0.0.1"), server.serverPort(), 60000, &error));
    EXPECT_EQ(error, QStringLiteral(
                         "The program is ending: the connection to the SQL relay at %1 was not waited for")
                         .arg(name()));
    // The quit is taken by a short run of the loop, so that later tests' loops run.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

TEST(RelayConnect, RefusedUnusableAndUnconfiguredAddressesAreToldApart)
{
    RelayConnection relay;
    QString error;
    // Starts as true so that the refused connection below has to set it to false.
    bool unusable = true;
    const int port = LocalServerProcess::freePort();
    // A well-formed address where nobody listens counts as usable: the relay may just be down, and
    // the same address can work later.
    EXPECT_FALSE(relay.open(QStringLiteral("127.0.0.1"), quint16(port), 5000, &error, &unusable));
    EXPECT_FALSE(unusable);
    EXPECT_TRUE(
        error.startsWith(QStringLiteral("The SQL relay at 127.0.0.1:%1 could not be reached").arg(port)))
        << error.toStdString();

    // Names under .invalid are reserved and do not resolve, so the lookup fails whatever network
    // the test runs on.
    EXPECT_FALSE(relay.open(QStringLiteral("no-such-relay.invalid"), 2063, 5000, &error, &unusable));
    EXPECT_TRUE(unusable) << error.toStdString();

    // With no address there is nothing to name, so the message carries neither host nor port.
    EXPECT_FALSE(relay.open(QString(), 2063, 5000, &error, &unusable));
    EXPECT_TRUE(unusable);
    EXPECT_EQ(error, QStringLiteral("No address of the SQL relay is configured"));
    EXPECT_FALSE(relay.isOpen());
}
