/*
 * Checks how SQL requests travel to a relay and back, and how the current library and document are
 * worked out. A test calls ExecuteTarvixSQL, directly or through run(), and then looks at the
 * counts and rows it filled, the error text, the log, the recorded message boxes and the
 * TarvixConnected flag. The connection and the Docs() and Startup() globals outlive a single call,
 * so the DocsTest fixtures empty them before and after the test, and the relay fixtures start
 * their server before the first request. Working relays come first, then relays that hang, break
 * off or cannot be reached, then settings, path parsing and the look-ups through the DM client. A
 * rowCount of -1 means a failed request, while 0 means a query that found nothing.
 */
#include "audit/library/DocsGlobals.h"
#include "audit/library/Docs_Code.h"
#include "common/LibrarySeed.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "platform/dms/hummingbird/HummingbirdDm.h"
#include "platform/dms/hummingbird/HummingbirdDmStore.h"
#include "platform/registry/Registry.h"
#include "support/InstalledSettings.h"
#include "support/LoggedTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/RelayTestServer.h"
#include "support/TempFolder.h"

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// Compared as a whole with the prompt of the recorded box, so the two blanks after the first
// sentence count.
const QString kUnreachable =
    QStringLiteral("Unable to establish SQL connection.  Please contact your system administrator.");

// Library state emptied around each test; the relay's requests go out as library VELMORA.
class DocsTest : public LoggedTest
{
protected:
    // The library name is set after ResetDocs(), which would otherwise empty it again.
    // DocsLibraryTest clears it once more, because there the name has to come from the look-up.
    void SetUp() override
    {
        LoggedTest::SetUp();
        ResetDocs();
        Startup() = StartupGlobals();
        Docs().TarvixLibraryName = QStringLiteral("VELMORA");
    }
    void TearDown() override
    {
        ResetDocs();
        Startup() = StartupGlobals();
        LoggedTest::TearDown();
    }
    // Begins with a fresh TarvixResult, so a test about what survives from a caller's earlier
    // values has to call ExecuteTarvixSQL itself. The success flag is dropped here; a failure
    // still shows as rowCount -1 and in errText.
    static TarvixResult run(const QString& sql, QString* errText = nullptr)
    {
        TarvixResult result;
        // The outcome is in the result itself (its error text and rows), which each test checks.
        DropResult(Docs_Code::ExecuteTarvixSQL(sql, result, errText), "the tests read the result it filled");
        return result;
    }
    // Records the boxes asked for during the test. Many tests expect it to stay empty, because a
    // refused, timed-out or unsent request reports through the error text and not through a box.
    MsgBoxRecorder boxes;
};

// Against the stand-in relay, in each dialect on each back end.
class DocsRelayTest : public DocsTest, public ::testing::WithParamInterface<RelayLibrary>
{
protected:
    // The relay is built from the test parameter, which picks the dialect and the back end, and
    // starts after the base class has emptied the library state.
    void SetUp() override
    {
        DocsTest::SetUp();
        relay = std::make_unique<RelayTestServer>(GetParam());
        RELAY_TEST_SERVER_START(*relay);
    }
    // The library state is emptied while the relay still exists, and then the relay is destroyed.
    // The base class empties the state again afterwards.
    void TearDown() override
    {
        ResetDocs();
        relay.reset();
        DocsTest::TearDown();
    }
    // Held by pointer so that TearDown can destroy the server at a chosen point, before the base
    // class's teardown. A plain member would last until the fixture itself is destroyed.
    std::unique_ptr<RelayTestServer> relay;
    LibrarySeed seed;
};
} // namespace

// The result holds one row and one column more than its counts say: 6 people with 2 columns come
// back as 7 lists of 3 strings, the extra cells empty. Code that loops over rows must therefore go
// by rowCount and colCount, not by the size of the lists.
TEST_P(DocsRelayTest, ValuesComeBackExactlyAsStoredWithTheSpareRowAndColumn)
{
    // The names are the values most likely to upset a protocol that puts "||" after a value and
    // "EOT__EOT" after a reply: outer blanks, line breaks, single bars, pieces of the terminator,
    // characters outside ASCII, and nothing at all. The PIECES value ends in "x", because a bar at
    // its end would run into the separator that follows.
    struct Stored
    {
        const char* userId;
        QString fullName;
    } stored[] = {
        {"BLANKS", QStringLiteral("  Anne  ")},
        {"LINES", QStringLiteral("first\r\nsecond\nthird")},
        {"BARS", QStringLiteral("|a|b|c")},
        {"PIECES", QStringLiteral("EOT__ EOT__E |") + QStringLiteral("x")},
        {"WIDE", QStringLiteral("Zürich € 東京")},
        {"EMPTY", QString()},
    };
    for (const Stored& s : stored)
        ASSERT_GT(seed.addPerson(QString::fromUtf8(s.userId), s.fullName), 0) << seed.failure().toStdString();

    QString error;
    // Ordering by SYSTEM_ID gives the people back in the order they were added, which the
    // comparison by index below relies on.
    const TarvixResult r =
        run(QStringLiteral("SELECT USER_ID, FULL_NAME FROM DOCSADM.PEOPLE ORDER BY SYSTEM_ID"), &error);
    ASSERT_EQ(r.rowCount, 6) << error.toStdString();
    ASSERT_EQ(r.colCount, 2);
    // Asserted, not just expected, because the loop indexes r.rows directly and a shorter list
    // would be read past its end.
    ASSERT_EQ(r.rows.size(), 7);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(r.value(i, 0), QString::fromUtf8(stored[i].userId));
        // QString equality does not tell a null string from an empty one, so the EMPTY person
        // matches in either form.
        EXPECT_EQ(r.value(i, 1), stored[i].fullName) << stored[i].userId;
        EXPECT_EQ(r.rows[i].size(), 3);
        EXPECT_EQ(r.rows[i][2], QString());
    }
    EXPECT_EQ(r.rows[6], QStringList({QString(), QString(), QString()}));
    EXPECT_TRUE(Docs().TarvixConnected);
}

// A query that finds nobody still succeeds and still knows its columns: 3 columns give rowCount 0,
// colCount 3 and one spare row of 4 empty strings. Since rows is not empty here, hasRows() is the
// test for data, not rows.isEmpty().
TEST_P(DocsRelayTest, EmptyResultHasCountsAndOneEmptyRow)
{
    // Filled beforehand to show that a successful request leaves the caller's error text as it
    // was.
    QString error = QStringLiteral("untouched");
    TarvixResult r;
    ASSERT_TRUE(Docs_Code::ExecuteTarvixSQL(
        QStringLiteral("select USER_ID, FULL_NAME, DISABLED from docsadm.people where USER_ID = 'NOBODY'"), r,
        &error));
    EXPECT_EQ(error, QStringLiteral("untouched"));
    EXPECT_EQ(r.rowCount, 0);
    EXPECT_EQ(r.colCount, 3);
    EXPECT_FALSE(r.hasRows());
    EXPECT_EQ(r.rows, QList<QStringList>({QStringList({QString(), QString(), QString(), QString()})}));
}

// A reply of this size has to be put together before it is parsed. Person i sits at index i - 1,
// so value(4999, 1) is "Name | 5000", and index 10000 is the spare empty row behind the last
// person. The single bar in the names must not be taken for a separator.
TEST_P(DocsRelayTest, TenThousandRowsArriveWhole)
{
    ASSERT_TRUE(seed.run(
        QStringLiteral("INSERT INTO DOCSADM.PEOPLE (USER_ID, FULL_NAME, DISABLED) WITH RECURSIVE n(i) AS "
                       "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) SELECT 'U' || i, 'Name | ' "
                       "|| i, 'N' FROM n")))
        << seed.failure().toStdString();
    QString error;
    const TarvixResult r =
        run(QStringLiteral("SELECT USER_ID, FULL_NAME FROM DOCSADM.PEOPLE ORDER BY SYSTEM_ID"), &error);
    ASSERT_EQ(r.rowCount, 10000) << error.toStdString();
    EXPECT_EQ(r.colCount, 2);
    EXPECT_EQ(r.value(0, 0), QStringLiteral("U1"));
    EXPECT_EQ(r.value(4999, 1), QStringLiteral("Name | 5000"));
    EXPECT_EQ(r.value(9999, 0), QStringLiteral("U10000"));
    EXPECT_EQ(r.value(10000, 0), QString());
}

// A statement that returns no rows succeeds with rowCount as the caller left it (7), colCount -1
// and the old rows removed. So colCount -1 alone does not mean failure; the return value or a
// rowCount of -1 does.
TEST_P(DocsRelayTest, StatementWithoutRowsKeepsTheCallersRowCount)
{
    ASSERT_GT(seed.addPerson(QStringLiteral("ANNE"), QStringLiteral("Anne")), 0)
        << seed.failure().toStdString();
    TarvixResult r;
    r.rows = {{QStringLiteral("old")}};
    r.rowCount = 7;
    r.colCount = 3;
    EXPECT_TRUE(Docs_Code::ExecuteTarvixSQL(
        QStringLiteral("UPDATE DOCSADM.PEOPLE SET FULL_NAME = 'Anne Archer' WHERE USER_ID = 'ANNE'"), r));
    EXPECT_EQ(r.rowCount, 7);
    EXPECT_EQ(r.colCount, -1);
    EXPECT_TRUE(r.rows.isEmpty());
    // The counts say nothing about the effect of the update, so a query of its own confirms that
    // it was carried out.
    EXPECT_EQ(run(QStringLiteral("SELECT FULL_NAME FROM DOCSADM.PEOPLE")).value(0, 0),
              QStringLiteral("Anne Archer"));
}

// The word "select" inside the quoted value is enough for the statement to be handled as a query.
// The preset 7 therefore becomes 0 and colCount is 0, where the plain update in the test above
// keeps 7 and gets -1. The update itself still takes place.
TEST_P(DocsRelayTest, StatementHoldingTheWordSelectIsAnsweredAsAQuery)
{
    ASSERT_GT(seed.addPerson(QStringLiteral("ANNE"), QStringLiteral("Anne")), 0)
        << seed.failure().toStdString();
    TarvixResult r;
    r.rowCount = 7;
    QString error;
    ASSERT_TRUE(Docs_Code::ExecuteTarvixSQL(
        QStringLiteral("update docsadm.people set FULL_NAME = 'please select me' where USER_ID = 'ANNE'"), r,
        &error))
        << error.toStdString();
    EXPECT_EQ(r.rowCount, 0);
    EXPECT_EQ(r.colCount, 0);
    EXPECT_EQ(run(QStringLiteral("SELECT FULL_NAME FROM DOCSADM.PEOPLE")).value(0, 0),
              QStringLiteral("please select me"));
}

TEST_P(DocsRelayTest, ValueTheProtocolCannotCarryFailsTheRequestWithTheRelaysReason)
{
    // The name "a||b" holds the separator, so a client would see two values where one was stored.
    // The relay refuses to send such a result instead of passing on shifted columns.
    ASSERT_GT(seed.addPerson(QStringLiteral("ANNE"), QStringLiteral("a||b")), 0)
        << seed.failure().toStdString();
    QString error;
    TarvixResult r;
    // Preset to show that a failure overwrites the caller's rowCount with -1, unlike a successful
    // statement without rows, which leaves it alone.
    r.rowCount = 5;
    EXPECT_FALSE(
        Docs_Code::ExecuteTarvixSQL(QStringLiteral("SELECT FULL_NAME FROM DOCSADM.PEOPLE"), r, &error));
    EXPECT_EQ(r.rowCount, -1);
    EXPECT_EQ(r.colCount, -1);
    EXPECT_TRUE(r.rows.isEmpty());
    EXPECT_TRUE(
        error.contains(QStringLiteral("ERROR the result cannot be sent: a value holds the separator")))
        << error.toStdString();
    // The reason is expected on both sides, in the caller's error text and in the relay's own log.
    EXPECT_TRUE(relay->log().contains(QStringLiteral("a value holds the separator")))
        << relay->log().toStdString();
    // The connection stays usable.
    EXPECT_TRUE(Docs_Code::ExecuteTarvixSQL(QStringLiteral("SELECT USER_ID FROM DOCSADM.PEOPLE"), r, &error));
    EXPECT_EQ(r.value(0, 0), QStringLiteral("ANNE"));
}

// A refused query gives -1 for both counts, which sets it apart from a query that finds no rows (0
// and the number of columns). The caller gets the relay's words in the error text, and no message
// box appears.
TEST_P(DocsRelayTest, QueryTheDatabaseRefusesFailsWithItsMessage)
{
    QString error;
    const TarvixResult r = run(QStringLiteral("SELECT NOTHING FROM DOCSADM.NO_SUCH_TABLE"), &error);
    EXPECT_EQ(r.rowCount, -1);
    EXPECT_EQ(r.colCount, -1);
    EXPECT_TRUE(error.startsWith(QStringLiteral("The library refused the statement: ERROR "))) << error.toStdString();
    EXPECT_TRUE(boxes.requests().isEmpty());
}

// The relay's error reply to any statement, one that returns rows or not, is a failure: the
// reply is the reason, the counts read as a failed request, and the connection (the reply
// came whole) answers the next request. The statement that goes through is the control.
TEST_P(DocsRelayTest, EveryStatementTheLibraryRefusesFailsWithTheRelaysReply)
{
    ASSERT_GT(seed.addPerson(QStringLiteral("ANNE"), QStringLiteral("Anne")), 0) << seed.failure().toStdString();
    struct Case
    {
        const char* what;
        QString sql;
        bool refused;
    };
    const Case cases[] = {
        {"update of a column the table lacks",
         QStringLiteral("UPDATE DOCSADM.PEOPLE SET NO_SUCH_COLUMN = 'x' WHERE USER_ID = 'ANNE'"), true},
        {"insert into a table that is gone", QStringLiteral("INSERT INTO DOCSADM.NO_SUCH_TABLE (A) VALUES (1)"), true},
        {"delete from a table that is gone", QStringLiteral("DELETE FROM DOCSADM.NO_SUCH_TABLE WHERE A = 1"), true},
        {"query of a table that is gone", QStringLiteral("SELECT A FROM DOCSADM.NO_SUCH_TABLE"), true},
        {"update the library takes",
         QStringLiteral("UPDATE DOCSADM.PEOPLE SET FULL_NAME = 'Anne Archer' WHERE USER_ID = 'ANNE'"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TarvixResult r;
        // Old values are put in first, so that the checks below can tell what the request
        // overwrote: a refusal sets both counts to -1 and drops the rows, while the accepted
        // update keeps the 7.
        r.rows = {{QStringLiteral("old")}};
        r.rowCount = 7;
        r.colCount = 3;
        QString error;
        const bool ok = Docs_Code::ExecuteTarvixSQL(c.sql, r, &error);
        EXPECT_EQ(ok, !c.refused) << error.toStdString();
        if (c.refused) {
            EXPECT_TRUE(error.startsWith(QStringLiteral("The library refused the statement: ERROR ")))
                << error.toStdString();
            EXPECT_EQ(r.rowCount, -1);
            EXPECT_EQ(r.colCount, -1);
            EXPECT_TRUE(r.rows.isEmpty());
            EXPECT_TRUE(texts().join(u'\n').contains(error)) << "the reason is logged";
        } else {
            EXPECT_EQ(r.rowCount, 7);
            EXPECT_EQ(r.colCount, -1);
        }
        // The same connection answers the next request.
        EXPECT_TRUE(Docs().TarvixConnected);
        // Asking again inside the loop shows that an error reply is read to its end. A leftover
        // piece of it would turn up here in place of ANNE.
        EXPECT_EQ(run(QStringLiteral("SELECT USER_ID FROM DOCSADM.PEOPLE")).value(0, 0), QStringLiteral("ANNE"));
    }
    EXPECT_EQ(run(QStringLiteral("SELECT FULL_NAME FROM DOCSADM.PEOPLE")).value(0, 0), QStringLiteral("Anne Archer"));
    EXPECT_TRUE(boxes.requests().isEmpty());
}

// The flag starts at the wrong value for the dialect under test, true for Oracle and false for SQL
// Server. The probe has to change it in both cases, so one that did nothing would fail.
TEST_P(DocsRelayTest, DatabaseTypeProbeChoosesTheDialect)
{
    Startup().DocsNotOracle = GetParam().dialect == RelayDialect::Oracle;
    Docs_Code::ProbeDatabaseType();
    EXPECT_EQ(Startup().DocsNotOracle, GetParam().dialect == RelayDialect::SqlServer);
}

// Runs the DocsRelayTest cases above once for each library that allRelayLibraries() returns.
INSTANTIATE_RELAY_LIBRARIES(Library, DocsRelayTest, allRelayLibraries());

// ---------------------------------------------------------------------------------------
// A relay that fails: SQL Server on SQLite is enough, the client does not see the database.

namespace {
// The relay is a plain member and there is no TearDown here, so the server is destroyed after
// DocsTest::TearDown has emptied the library state.
class DocsRelayFailureTest : public DocsTest
{
protected:
    void SetUp() override
    {
        DocsTest::SetUp();
        RELAY_TEST_SERVER_START(relay);
        // Built after the start, from the port the relay then has. The client names the relay in
        // this form in its error texts, which are compared with it.
        relayName = QStringLiteral("127.0.0.1:%1").arg(relay.port());
    }
    RelayTestServer relay;
    QString relayName;
};
} // namespace

// The first query opens the connection while the relay still answers, so the failure that follows
// is a missing reply and not a failed connect. A timeout also drops the connection; otherwise a
// late reply could be taken for the answer to the next request.
TEST_F(DocsRelayFailureTest, RelayThatNeverAnswersTimesOutAndTheNextRequestReconnects)
{
    ASSERT_EQ(run(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PEOPLE")).value(0, 0), QStringLiteral("0"));
    relay.setReplyTimeoutSeconds(1);
    ASSERT_TRUE(relay.hang());
    QString error;
    const TarvixResult r = run(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PEOPLE"), &error);
    EXPECT_EQ(r.rowCount, -1);
    EXPECT_EQ(r.colCount, -1);
    EXPECT_EQ(error, QStringLiteral("The SQL relay at %1 did not answer within 1 seconds").arg(relayName));
    EXPECT_FALSE(Docs().TarvixConnected);
    // The logged line is the caller's error text with the procedure's name before it and the
    // statement after it, so the log shows which request went unanswered.
    EXPECT_TRUE(loggedLine(
        1, QStringLiteral("Docs_Code.ExecuteTarvixSQL: The SQL relay at %1 did not answer within 1 "
                          "seconds (statement: SELECT COUNT(*) FROM DOCSADM.PEOPLE)")
               .arg(relayName)))
        << logged().join(u'\n').toStdString();
    EXPECT_TRUE(boxes.requests().isEmpty());

    ASSERT_TRUE(relay.resume());
    // Emptied so that a text printed by the checks below belongs to the second request and not to
    // the timeout.
    error.clear();
    const TarvixResult again = run(QStringLiteral("SELECT 'again'"), &error);
    EXPECT_EQ(again.rowCount, 1) << error.toStdString();
    EXPECT_EQ(again.value(0, 0), QStringLiteral("again"));
    EXPECT_TRUE(Docs().TarvixConnected);
}

// Part of a reply is worth nothing: even if some of the three values arrived, the result has no
// rows and both counts are -1. The connection is given up and the next request opens another.
TEST_F(DocsRelayFailureTest, ReplyCutOffMidwayFailsAndTheNextRequestReconnects)
{
    ASSERT_TRUE(relay.cutNextReply());
    QString error;
    const TarvixResult r = run(QStringLiteral("SELECT 'first', 'second', 'third'"), &error);
    EXPECT_EQ(r.rowCount, -1);
    EXPECT_EQ(r.colCount, -1);
    EXPECT_TRUE(r.rows.isEmpty());
    EXPECT_TRUE(error.startsWith(
        QStringLiteral("The SQL relay at %1 closed the connection before its reply was complete")
            .arg(relayName)))
        << error.toStdString();
    EXPECT_FALSE(Docs().TarvixConnected);

    const TarvixResult again = run(QStringLiteral("SELECT 'whole'"), &error);
    EXPECT_EQ(again.value(0, 0), QStringLiteral("whole")) << error.toStdString();
}

// A relay whose reply holds the terminator inside a value (an old row, written before values
// were checked): the reply ends early and the rest of it arrives later on the same
// connection. The request after the broken reply never gets that rest as its answer.
namespace {
// A small server in the test's own thread. It gets to answer because the client lets the event
// loop run while it waits for a reply. The first connection to send a request gets the broken
// reply; what a later request gets depends on whether it comes over that connection or a new one.
class ScriptedRelay : public QObject
{
public:
    ScriptedRelay()
    {
        // No port is given, so the system picks a free one, which port() reports. It stays 0 if
        // listening failed, which the test checks first.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so they are
            // taken until none is left.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++connections;
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(*socket); });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    // Tells the test whether the client connected again (2) or went on with the first connection
    // (1).
    int connections = 0;

private:
    void answer(QTcpSocket& socket)
    {
        // TCP may deliver a request in pieces or several at once, so the bytes are kept for each
        // socket until a line is complete. With "abc\r\nde" waiting, 5 bytes are removed, one
        // reply is sent and "de" stays for the next call.
        QByteArray& pending = m_pending[&socket];
        pending += socket.readAll();
        for (qsizetype end; (end = pending.indexOf("\r\n")) >= 0;) {
            pending.remove(0, end + 2);
            // The broken reply announces 1 row and 1 column, but its value "a " lacks the closing
            // "||" when the terminator comes, so it cannot be parsed. A client that asked again on
            // this socket would first read " b||" as its answer; on a new socket it reads "fresh".
            if (m_brokenSocket == nullptr) {
                // The value "a EOT__EOT b" cuts the reply short after "a".
                m_brokenSocket = &socket;
                socket.write("1||1||a EOT__EOT");
            } else if (&socket == m_brokenSocket) {
                // The rest of the broken reply, then this request's own answer.
                socket.write(" b||EOT__EOT1||1||fresh||EOT__EOT");
            } else {
                socket.write("1||1||fresh||EOT__EOT");
            }
        }
    }
    QTcpServer m_server;
    // Accepted sockets belong to m_server and are not deleted before it, so an address stands for
    // one connection as long as the relay lives and can serve as the key.
    QHash<QTcpSocket*, QByteArray> m_pending;
    QTcpSocket* m_brokenSocket = nullptr;
};
} // namespace

TEST_F(DocsTest, AReplyThatDidNotParseClosesTheConnection)
{
    ScriptedRelay relay;
    ASSERT_NE(relay.port(), 0);
    QString error;
    // DocsTest starts no relay, so the test itself writes the host and port to the registry. This
    // has to happen before the first request, which connects by them.
    ASSERT_TRUE(Registry::writeString(Registry::Root::LocalMachine, QStringLiteral("Software\\Hummingbird\\Clusters"),
                                      QStringLiteral("Primary Server"), QStringLiteral("127.0.0.1"), &error))
        << error.toStdString();
    ASSERT_TRUE(Registry::writeDWord(Registry::Root::LocalMachine, QStringLiteral("Software\\Hummingbird\\Clusters"),
                                     QStringLiteral("Relay Port"), relay.port(), &error))
        << error.toStdString();

    const TarvixResult broken = run(QStringLiteral("SELECT MESSAGE FROM DOCSADM.SI_BATCH"), &error);
    EXPECT_EQ(broken.rowCount, -1);
    EXPECT_FALSE(Docs().TarvixConnected);
    const TarvixResult next = run(QStringLiteral("SELECT NAME FROM DOCSADM.SI_BATCH"), &error);
    ASSERT_EQ(next.rowCount, 1) << error.toStdString();
    EXPECT_EQ(next.value(0, 0), QStringLiteral("fresh")) << "not the rest of the reply before";
    // Two connections show that "fresh" came over a new one, and not because the leftover bytes
    // were skipped on the old one.
    EXPECT_EQ(relay.connections, 2);
}

// No request carries a line break or the terminator: a relay reading to the line's end would
// run the rest as a request of its own. Nothing is sent; the log says why.
TEST_F(DocsRelayFailureTest, AStatementARequestCannotCarryIsNotSent)
{
    // The line feed case shows the danger: cut at the break, its second half is a DELETE of its
    // own. The others would end the line, the text or the reply too early.
    const struct
    {
        const char* name;
        QString sql;
    } cases[] = {
        {"line feed", QStringLiteral("UPDATE DOCSADM.SI_BATCH SET MESSAGE='a\nDELETE FROM DOCSADM.PEOPLE'")},
        {"carriage return", QStringLiteral("UPDATE DOCSADM.SI_BATCH SET MESSAGE='a\rb'")},
        {"terminator", QStringLiteral("UPDATE DOCSADM.SI_BATCH SET MESSAGE='EOT__EOT'")},
        {"NUL", QStringLiteral("UPDATE DOCSADM.SI_BATCH SET MESSAGE='a") + QChar(0) + QStringLiteral("b'")},
    };
    LibrarySeed seed;
    // One person is added so that the count at the end means something: it is still 1 if the
    // DELETE did not run, and 0 if it did.
    ASSERT_GT(seed.addPerson(QStringLiteral("ANNE"), QStringLiteral("Anne")), 0) << seed.failure().toStdString();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        TarvixResult r;
        EXPECT_FALSE(Docs_Code::ExecuteTarvixSQL(c.sql, r, &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("The statement was not sent: "))) << error.toStdString();
    }
    EXPECT_EQ(run(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PEOPLE")).value(0, 0), QStringLiteral("1"));
    EXPECT_TRUE(boxes.requests().isEmpty());
}

// The client lets the event loop run while it waits, so a timer or a click can start a second
// request inside the first. With one connection, its reply could not be told from the one awaited,
// so it is refused at once.
TEST_F(DocsRelayFailureTest, SecondRequestWhileOneWaitsIsRefusedWithoutSending)
{
    relay.setReplyTimeoutSeconds(1);
    ASSERT_EQ(run(QStringLiteral("SELECT 1")).rowCount, 1);
    ASSERT_TRUE(relay.hang());
    QString secondError;
    TarvixResult second;
    // Starts as true, so the check for false also fails if the timer never fired.
    bool secondOk = true;
    // Fires after 100 ms, well within the 1 second that the request below waits for the hanging
    // relay. The lambda writes to locals of this test, so it has to run before the test returns.
    QTimer::singleShot(100, [&] {
        secondOk =
            Docs_Code::ExecuteTarvixSQL(QStringLiteral("DELETE FROM DOCSADM.PEOPLE"), second, &secondError);
    });
    QString error;
    run(QStringLiteral("SELECT 2"), &error);
    EXPECT_TRUE(error.contains(QStringLiteral("did not answer"))) << error.toStdString();
    EXPECT_FALSE(secondOk);
    EXPECT_EQ(second.rowCount, -1);
    EXPECT_EQ(
        secondError,
        QStringLiteral("A request to the SQL relay is still waiting for its reply; this one was not sent"));
    EXPECT_TRUE(boxes.requests().isEmpty());
}

// A relay that cannot be reached is the user's concern, so unlike a timeout it brings up a
// critical box. The error text for the caller names the address as well.
TEST_F(DocsRelayFailureTest, UnreachableRelayShowsTheMessageAndIsTriedAgainNextTime)
{
    relay.stop();
    QString error;
    TarvixResult r = run(QStringLiteral("SELECT 1"), &error);
    EXPECT_EQ(r.rowCount, -1);
    EXPECT_EQ(r.colCount, -1);
    EXPECT_FALSE(Docs().TarvixConnected);
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt, kUnreachable);
    EXPECT_EQ(boxes.requests()[0].style, MsgBoxStyle::Critical);
    EXPECT_TRUE(error.startsWith(QStringLiteral("The SQL relay at %1 could not be reached").arg(relayName)))
        << error.toStdString();

    // The failure is not remembered: the next request connects to the newly started server without
    // help. The number of boxes stays at 1, since success shows none.
    RelayTestServer restarted;
    RELAY_TEST_SERVER_START(restarted);
    r = run(QStringLiteral("SELECT 'back'"), &error);
    EXPECT_EQ(r.value(0, 0), QStringLiteral("back")) << error.toStdString();
    EXPECT_TRUE(Docs().TarvixConnected);
    EXPECT_EQ(boxes.requests().size(), 1);
}

// Without an address to connect to, two boxes appear in a fixed order, first the one about the
// database and then the general one. Names under ".invalid" are reserved and never resolve, so the
// first case does not depend on the network.
TEST_F(DocsRelayFailureTest, UnusableOrMissingAddressShowsBothMessages)
{
    struct Case
    {
        const char* name;
        QString host;
    } cases[] = {{"unusable", QStringLiteral("no-such-relay.invalid")}, {"not configured", QString()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A recorder for each case, so that its prompts start out empty and the comparison covers
        // this case alone.
        MsgBoxRecorder recorder;
        ASSERT_TRUE(Registry::writeString(Registry::Root::LocalMachine,
                                          QStringLiteral("Software\\Hummingbird\\Clusters"),
                                          QStringLiteral("Primary Server"), c.host));
        const TarvixResult r = run(QStringLiteral("SELECT 1"));
        EXPECT_EQ(r.rowCount, -1);
        EXPECT_EQ(
            recorder.prompts(),
            QStringList({QStringLiteral("Unable to establish connection to the database!"), kUnreachable}));
        EXPECT_FALSE(Docs().TarvixConnected);
    }
}

// The registry's host cannot be resolved, so the query succeeds only if the start-up address is
// used. That address holds no port, yet the relay is reached, so the port is still found in the
// usual way.
TEST_F(DocsRelayFailureTest, StartUpsAddressGoesBeforeTheRegistrys)
{
    ASSERT_TRUE(
        Registry::writeString(Registry::Root::LocalMachine, QStringLiteral("Software\\Hummingbird\\Clusters"),
                              QStringLiteral("Primary Server"), QStringLiteral("no-such-relay.invalid")));
    Startup().TarvixServerAddress = QStringLiteral("127.0.0.1");
    EXPECT_EQ(run(QStringLiteral("SELECT 'here'")).value(0, 0), QStringLiteral("here"));
    EXPECT_TRUE(boxes.requests().isEmpty());
}

// Closing clears the flag but does not bar further use; a connection is opened on demand by the
// next request.
TEST_F(DocsRelayFailureTest, ClosingTheConnectionMakesTheNextRequestConnectAgain)
{
    ASSERT_EQ(run(QStringLiteral("SELECT 1")).rowCount, 1);
    EXPECT_TRUE(Docs().TarvixConnected);
    Docs_Code::CloseTarvixConnection();
    EXPECT_FALSE(Docs().TarvixConnected);
    EXPECT_EQ(run(QStringLiteral("SELECT 'open'")).value(0, 0), QStringLiteral("open"));
    EXPECT_TRUE(Docs().TarvixConnected);
}

// ---------------------------------------------------------------------------------------

TEST(DocsRelaySettings, RegistryValuesWithDefaultsAndNoDefaultHost)
{
    const QString key = QStringLiteral("Software\\Hummingbird\\Clusters");
    Docs_Code::RelaySettings s = Docs_Code::ReadRelaySettings();
    EXPECT_EQ(s.host, QString());
    EXPECT_EQ(s.port, 2063);
    EXPECT_EQ(s.connectTimeoutMs, 10000);
    EXPECT_EQ(s.replyTimeoutMs, 60000);

    ASSERT_TRUE(Registry::writeString(Registry::Root::LocalMachine, key, QStringLiteral("Primary Server"),
                                      QStringLiteral(" relay.example ")));
    // Numbers may be stored as text or as a DWORD; the port is written as text here and as a DWORD
    // further down.
    ASSERT_TRUE(Registry::writeString(Registry::Root::LocalMachine, key, QStringLiteral("Relay Port"),
                                      QStringLiteral("3000")));
    ASSERT_TRUE(
        Registry::writeDWord(Registry::Root::LocalMachine, key, QStringLiteral("Relay Connect Timeout"), 3));
    // Timeouts are kept in seconds in the registry and turned into milliseconds when read, so the
    // 3 above becomes 3000.
    ASSERT_TRUE(Registry::writeString(Registry::Root::LocalMachine, key,
                                      QStringLiteral("Relay Reply Timeout"), QStringLiteral("soon")));
    s = Docs_Code::ReadRelaySettings();
    EXPECT_EQ(s.host, QStringLiteral("relay.example"));
    EXPECT_EQ(s.port, 3000);
    EXPECT_EQ(s.connectTimeoutMs, 3000);
    EXPECT_EQ(s.replyTimeoutMs, 60000); // not a number: the default

    // 70000 is above 65535, the highest port. It gives the default and is not cut down to 16 bits,
    // which would make it 4464.
    ASSERT_TRUE(Registry::writeDWord(Registry::Root::LocalMachine, key, QStringLiteral("Relay Port"), 70000));
    EXPECT_EQ(Docs_Code::ReadRelaySettings().port, 2063);
}

// The number lies between the first "-#" and the first "-V" after it. In "A-#1-V2-#3-V4.tif" that
// is "1"; the "-Vx3Q" in a folder name before the "-#" is passed over. 0 stands for no usable
// number, which includes 99999999999, since an int32_t ends at 2147483647.
TEST(DocsDocumentNumber, TextBetweenHashAndVersionMarkReadAsAWholeNumber)
{
    struct Case
    {
        const char* path;
        int32_t number;
    } cases[] = {
        {"/home/ann/DM/Contract-#12345-V2.tif", 12345},
        {"/home/ann/DM/Contract-#12345-v2.tif", 12345}, // the version mark in any case
        {"C:\\DOCS\\LETTER-#7-V1.TIF", 7},
        {"/home/ann/DM/Contract-12345-V2.tif", 0},         // no "-#"
        {"/home/ann/DM/Contract-#12345.tif", 0},           // no "-V"
        {"/home/ann/DM-v1/Contract-#12345-V2.tif", 12345}, // a "-v" before the number is no version mark
        {"/tmp/test_audit-Vx3Q/PRODLIB-#8-V1/PRODLIB-#8-V1.tif", 8},
        {"/home/ann/DM/Contract-#12a45-V2.tif", 0},       // not a number
        {"/home/ann/DM/Contract-#-V2.tif", 0},            // nothing between
        {"/home/ann/DM/Contract-#99999999999-V2.tif", 0}, // too large
        {"/home/ann/DM/A-#1-V2-#3-V4.tif", 1},            // the first of each
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Docs_Code::DocumentNumberFromPath(QString::fromUtf8(c.path)), c.number) << c.path;
}

// ---------------------------------------------------------------------------------------
// The library look-ups through the DM client (its stand-in over a store of the test's own).

namespace {
class DocsLibraryTest : public DocsTest
{
protected:
    void SetUp() override
    {
        DocsTest::SetUp();
        // Takes back the name set by DocsTest, so that a name found later must come from the
        // look-up.
        Docs().TarvixLibraryName.clear();
        ASSERT_TRUE(store.create());
    }
    // Makes the client's current library the one given (and the logged-on user).
    void useLibrary(const QString& library, const QString& user = QStringLiteral("alice"))
    {
        QString error;
        ASSERT_TRUE(store.addLibrary(library, &error)) << error.toStdString();
        ASSERT_TRUE(store.makeCurrent(library, user, &error)) << error.toStdString();
    }
    // Stores a document and returns its number; localPath receives the path of the local copy,
    // which carries that number. A failure returns 0, so callers check for a number above 0.
    int32_t addDocument(const QString& library, QString* localPath)
    {
        HummingbirdDm::NewDocument doc;
        doc.library = library;
        doc.attributes = {{QStringLiteral("DOCNAME"), QStringLiteral("Contract")}};
        doc.file = data.write(QStringLiteral("contract.tif"), "II*\0");
        int32_t number = 0;
        QString error;
        // EXPECT and not ASSERT, because the fatal macros can be used only in functions that
        // return void.
        EXPECT_TRUE(store.addDocument(doc, &number, localPath, &error)) << error.toStdString();
        return number;
    }

    // The order of these members matters: settings and store are built from paths in data, so it
    // must come first. They are destroyed in reverse, so the folder is still there while the store
    // goes away.
    TempFolder data;
    InstalledSettings settings{data.path()};
    HummingbirdDm::HummingbirdDmStore store{data.file(QStringLiteral("dmstore"))};
};
} // namespace

// The user name comes back in capitals, "Alice.Archer" as "ALICE.ARCHER", while the library name
// is unchanged. With no client set up, both are empty strings and not errors.
TEST_F(DocsLibraryTest, ClientLibraryAndUserAsTheClientGivesThem)
{
    useLibrary(QStringLiteral("PRODLIB"), QStringLiteral("Alice.Archer"));
    EXPECT_EQ(Docs_Code::GetDMCurrentLibrary(), QStringLiteral("PRODLIB"));
    EXPECT_EQ(Docs_Code::GetDMUserID(), QStringLiteral("ALICE.ARCHER"));

    ASSERT_TRUE(HummingbirdDm::HummingbirdDmStore::unconfigure());
    EXPECT_EQ(Docs_Code::GetDMCurrentLibrary(), QString());
    EXPECT_EQ(Docs_Code::GetDMUserID(), QString());
}

// The prefix is the alias that tarvix.ini gives for the client's library, or the library's own
// name if the file, the key or its value is missing. Section and key match in any case: "[tarvix]"
// with "test_lib-2" serves "Test_Lib-2".
TEST_F(DocsLibraryTest, RequestPrefixFromTarvixIniOrTheClientsLibrary)
{
    struct Case
    {
        const char* name;
        QString library;
        QByteArray ini; // empty: no tarvix.ini
        QString prefix;
    } cases[] = {
        {"no file: the library", QStringLiteral("PRODLIB"), QByteArray(), QStringLiteral("PRODLIB")},
        {"file without the key: the library", QStringLiteral("PRODLIB"), "[TARVIX]\r\nOTHER=X\r\n",
         QStringLiteral("PRODLIB")},
        {"alias", QStringLiteral("PRODLIB"), "[TARVIX]\r\nPRODLIB=PRODSQL\r\n", QStringLiteral("PRODSQL")},
        {"alias in any case", QStringLiteral("Test_Lib-2"), "[tarvix]\r\ntest_lib-2=TESTSQL\r\n",
         QStringLiteral("TESTSQL")},
        {"empty alias: the library", QStringLiteral("PRODLIB"), "[TARVIX]\r\nPRODLIB=\r\n",
         QStringLiteral("PRODLIB")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useLibrary(c.library);
        // Removes the file of the case before, and the name is cleared below, so that neither can
        // supply this case's result.
        QFile::remove(data.file(QStringLiteral("tarvix.ini")));
        if (!c.ini.isEmpty()) data.write(QStringLiteral("tarvix.ini"), c.ini);
        Docs().TarvixLibraryName.clear();
        Globals_Code::GetDocsLibraryName(QString());
        EXPECT_EQ(Docs().TarvixLibraryName, c.prefix);
        EXPECT_FALSE(Docs().DocsLibrary); // no document without a path
        EXPECT_TRUE(boxes.requests().isEmpty());
        EXPECT_FALSE(Globals_Code::ProcessEnded());
    }
}

// Without a library there is no prefix for requests, so the program ends. In the test the call
// still returns, and ProcessEnded() tells that the end was asked for.
TEST_F(DocsLibraryTest, NoLibraryEndsTheProgramWithTheMessage)
{
    ASSERT_TRUE(HummingbirdDm::HummingbirdDmStore::unconfigure());
    Globals_Code::GetDocsLibraryName(QString());
    EXPECT_EQ(Docs().TarvixLibraryName, QString());
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt, QStringLiteral("Unable to determine your current DOCS library"));
    EXPECT_EQ(boxes.requests()[0].style, MsgBoxStyle::Critical);
    EXPECT_TRUE(Globals_Code::ProcessEnded());
    // The quit the end asks of the event loop is taken by a short run of the loop, so that
    // the event loops of later tests run.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

TEST_F(DocsLibraryTest, EditedDocumentIsFoundByTheNumberInItsPath)
{
    useLibrary(QStringLiteral("PRODLIB"));
    QString localPath;
    const int32_t number = addDocument(QStringLiteral("PRODLIB"), &localPath);
    ASSERT_GT(number, 0);
    // Checks that the path the store hands out can be read back, since the look-up below has
    // nothing but the number in it to go by.
    ASSERT_EQ(Docs_Code::DocumentNumberFromPath(localPath), number) << localPath.toStdString();

    Globals_Code::GetDocsLibraryName(localPath);
    ASSERT_TRUE(Docs().DocsLibrary);
    EXPECT_EQ(Docs().DocsLibrary->DocumentNumber(), number);
    EXPECT_EQ(Docs().TarvixLibraryName, QStringLiteral("PRODLIB"));

    // A number the library does not hold leaves an empty document, and says so in the log.
    const QString missing = QStringLiteral("/tmp/PRODLIB-#%1-V1.tif").arg(number + 100);
    Globals_Code::GetDocsLibraryName(missing);
    // The document object exists but has number 0 and no path. Code that tests the pointer alone
    // would take it for a real document, so the number has to be checked too.
    ASSERT_TRUE(Docs().DocsLibrary);
    EXPECT_EQ(Docs().DocsLibrary->DocumentNumber(), 0);
    EXPECT_EQ(Docs().DocsLibrary->FilePath(), QString());
    EXPECT_TRUE(loggedLine(
        4,
        QStringLiteral("Globals_Code.GetDocsLibraryName: the library has no document %1").arg(number + 100)))
        << logged().join(u'\n').toStdString();
    EXPECT_TRUE(boxes.requests().isEmpty());
}

// A document the library refuses to give is no empty document to edit: the start ends with
// the library's words on the screen and in the log, and nothing is taken for the document.
TEST_F(DocsLibraryTest, AnEditedDocumentTheLibraryRefusesEndsTheStartWithTheReason)
{
    useLibrary(QStringLiteral("PRODLIB"));
    QString localPath;
    const int32_t number = addDocument(QStringLiteral("PRODLIB"), &localPath);
    ASSERT_GT(number, 0);
    // Emptied first, so that a document found afterwards could only come from the call under test.
    Docs().DocsLibrary.reset();
    HummingbirdDm::HummingbirdDmStore::setFailingCall(QStringLiteral("DocumentByNumber"));
    Globals_Code::GetDocsLibraryName(localPath);
    // The failing call is set for the whole class, not for this store, so it is cleared before the
    // first assertion that could leave the test early and carry it into later tests.
    HummingbirdDm::HummingbirdDmStore::setFailingCall(QString());
    EXPECT_FALSE(Docs().DocsLibrary) << "no empty document stands in for it";
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].style, MsgBoxStyle::Critical);
    EXPECT_TRUE(boxes.requests()[0].prompt.contains(QString::number(number)) &&
                boxes.requests()[0].prompt.contains(QStringLiteral("refused the call DocumentByNumber")))
        << boxes.requests()[0].prompt.toStdString();
    // The logged line holds the same words as the box, behind the procedure's name.
    EXPECT_TRUE(loggedLine(1, QStringLiteral("Globals_Code.GetDocsLibraryName: ") + boxes.requests()[0].prompt))
        << logged().join(u'\n').toStdString();
    EXPECT_TRUE(Globals_Code::ProcessEnded());
    // As in the test without a library, a short run of the loop takes up the pending quit, so that
    // later tests can wait for replies.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// The status comes from the library's PROFILE table through the relay, so this test needs both the
// relay and the document store. The prefix is looked up first, because requests go out under it.
TEST_F(DocsLibraryTest, DocumentIsEditableUnlessItsLibraryStatusIsZero)
{
    RelayTestServer relay;
    RELAY_TEST_SERVER_START(relay);
    useLibrary(QStringLiteral("PRODLIB"));
    Globals_Code::GetDocsLibraryName(QString());
    QString path;
    const int32_t number = addDocument(QStringLiteral("PRODLIB"), &path);
    Globals_Code::GetDocsLibraryName(path);
    ASSERT_EQ(Docs().DocsLibrary->DocumentNumber(), number);

    // Not profiled in the library: no status.
    EXPECT_FALSE(Docs_Code::IsDocumentEditable(path));
    ASSERT_EQ(boxes.prompts(),
              QStringList({QStringLiteral("Failed to get document status.  You do not have edit rights.")}));
    EXPECT_EQ(boxes.requests()[0].style, MsgBoxStyle::Exclamation);

    LibrarySeed seed;
    // With a profile of status 1 the same document becomes editable, so the refusal above came
    // from the missing profile and not from the path.
    ASSERT_GT(seed.addProfile(number, 1), 0) << seed.failure().toStdString();
    EXPECT_TRUE(Docs_Code::IsDocumentEditable(path));
    ASSERT_TRUE(
        seed.run(QStringLiteral("UPDATE DOCSADM.PROFILE SET STATUS = 0 WHERE DOCNUMBER = %1").arg(number)));
    EXPECT_FALSE(Docs_Code::IsDocumentEditable(path));
    // Both the missing profile and status 0 return false, but only the missing one shows a box, so
    // the count stays at 1.
    EXPECT_EQ(boxes.requests().size(), 1); // a status of 0 is no failure
}
