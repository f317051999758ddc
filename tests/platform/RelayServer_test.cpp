// The stand-in relay runs the library statements the program sends, in the SQL Server and
// the Oracle form, on SQLite and on PostgreSQL: a batch's life, the users and their groups,
// document rights, the shared settings and the batch audit.

#include "platform/net/RelayConnection.h"
#include "support/RelayTestServer.h"

#include "support/StateWait.h"
#include "support/TempFolder.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {
// Each test starts its own relay for the library given as parameter and talks to it over a real
// connection. The tests count on empty tables at the start: one expects exactly one group after a
// single insert.
class RelayServerStatements : public ::testing::TestWithParam<RelayLibrary>
{
protected:
    void SetUp() override
    {
        relay = std::make_unique<RelayTestServer>(GetParam());
        RELAY_TEST_SERVER_START(*relay);
        QString error;
        ASSERT_TRUE(connection.open(QStringLiteral("127.0.0.1"), quint16(relay->port()), 5000, &error))
            << error.toStdString();
        // Picks the SQL spelling in the helpers below and the expected results where the two
        // dialects differ.
        oracle = GetParam().dialect == RelayDialect::Oracle;
    }

    // A query's rows; fails the test when the relay refuses it.
    QList<QStringList> rows(const QString& sql)
    {
        QString reply;
        QString error;
        RelayProtocol::QueryReply parsed;
        // The reply is parsed only when the exchange succeeded. A relay that refuses the SQL still
        // completes the exchange; its "ERROR" text then fails in the parse, so both kinds of
        // failure end up here.
        if (!connection.exchange(RelayProtocol::FrameRequest(QStringLiteral("LIB"), sql), 10000, &reply,
                                 &error) ||
            !RelayProtocol::ParseQueryReply(reply, &parsed, &error)) {
            // An ASSERT cannot be used in a function that returns a value, so the failure is
            // recorded and the test goes on with no rows. Callers therefore check the size before
            // they index into the result.
            ADD_FAILURE() << sql.toStdString() << "\n"
                          << error.toStdString() << "\n"
                          << relay->log().toStdString();
            return {};
        }
        // Without the spare row and column.
        QList<QStringList> out = parsed.rows.mid(0, parsed.rowCount);
        // The parser gives each row one cell more than the column count. Dropping it lets the
        // tests compare rows with exactly the columns they select.
        for (QStringList& r : out)
            r.removeLast();
        return out;
    }
    // Gives the top left cell. No row and an empty cell both come back as an empty text, so a test
    // that must tell them apart has to use rows().
    QString first(const QString& sql)
    {
        const QList<QStringList> r = rows(sql);
        return r.isEmpty() ? QString() : r[0].value(0);
    }
    // A statement without rows: the relay answers "OK".
    void exec(const QString& sql)
    {
        QString reply;
        QString error;
        // An ASSERT in a helper leaves only the helper: after a failure here the test is marked
        // failed but carries on with its next statement.
        ASSERT_TRUE(connection.exchange(RelayProtocol::FrameRequest(QStringLiteral("LIB"), sql), 10000,
                                        &reply, &error))
            << error.toStdString();
        // An error of the database arrives as a normal reply, so the text itself must be compared.
        // The relay's log is added because it may say more than the reply.
        EXPECT_EQ(reply, QStringLiteral("OK")) << sql.toStdString() << "\n" << relay->log().toStdString();
    }
    // The id stays a text since it goes straight back into other statements. It is empty when
    // there is no such user, which the batch test checks before going on.
    QString idOf(const QString& userId)
    {
        return first(QStringLiteral("select system_id from docsadm.people where user_id = '") + userId +
                     u'\'');
    }

    // The batch row's column list and outer-join clause of the batch table, in the form of
    // the dialect.
    QString batchColumns() const
    {
        // The Oracle form takes both the time and the date from CREATED, while the SQL Server form
        // reads the time from CREATEDTIME. Styles 108 and 103 of convert give hh:mm:ss and
        // dd/mm/yyyy, the same shapes as the to_char formats, so one pair of patterns checks both
        // dialects.
        return oracle ? QStringLiteral(
                            "SELECT to_char(DOCSADM.SI_BATCH.CREATED, 'HH24:MI:SS'),  "
                            "to_char(DOCSADM.SI_BATCH.CREATED, 'DD/MM/YYYY'),DOCSADM.SI_BATCH.QA_COMPLETE, ")
                      : QStringLiteral("SELECT convert(varchar(15), DOCSADM.SI_BATCH.CREATEDTIME, 108),  "
                                       "convert(varchar(10), DOCSADM.SI_BATCH.CREATED, "
                                       "103),DOCSADM.SI_BATCH.QA_COMPLETE, ");
    }
    QString batchList(const QString& joins) const
    {
        // PEOPLE is joined four times under its own alias for each role. The columns come out as 0
        // time, 1 date, 2 QA_COMPLETE, 3 to 5 the QA user, 6 to 8 USERTO, 9 PAGES, 10 MESSAGE, 11
        // to 13 USERFROM, 14 to 16 INUSEBY and 17 the name. SQL Server adds SYSTEM_ID as 18. The
        // tests index by these positions, so a change of order here must be followed there.
        return batchColumns() +
               QStringLiteral(
                   " DOCSADM.SI_BATCH.QA_USER,QA_USER00.FULL_NAME,QA_USER00.USER_ID,DOCSADM.SI_BATCH.USERTO, "
                   " USERTO01.FULL_NAME,USERTO01.USER_ID,DOCSADM.SI_BATCH.PAGES,DOCSADM.SI_BATCH.MESSAGE, "
                   " DOCSADM.SI_BATCH.USERFROM,USERFROM02.FULL_NAME,USERFROM02.USER_ID,DOCSADM.SI_BATCH."
                   "INUSEBY, ") +
               (oracle ? QStringLiteral(" INUSEBY03.Full_Name , INUSEBY03.User_ID, DOCSADM.SI_BATCH.Name ")
                       : QStringLiteral(" INUSEBY03.Full_Name , INUSEBY03.User_ID, DOCSADM.SI_BATCH.Name, "
                                        "DOCSADM.SI_BATCH.System_ID ")) +
               QStringLiteral(" FROM DOCSADM.SI_BATCH,DOCSADM.PEOPLE QA_USER00,DOCSADM.PEOPLE USERTO01, "
                              " DOCSADM.PEOPLE USERFROM02,DOCSADM.PEOPLE INUSEBY03 ") +
               joins;
    }
    // "I" inner, "O" outer, in the order QA, profile, scan, lock.
    QString joinClause(const char* kinds) const
    {
        // The rows stand in the order of the letters in kinds, which must hold four of them.
        // "IIIO" in the SQL Server form ends with INUSEBY*=INUSEBY03.SYSTEM_ID after three plain
        // equalities.
        const char* columns[][2] = {{"QA_USER", "QA_USER00"},
                                    {"USERTO", "USERTO01"},
                                    {"USERFROM", "USERFROM02"},
                                    {"INUSEBY", "INUSEBY03"}};
        QStringList conditions;
        for (int i = 0; i < 4; ++i) {
            const QString column = QStringLiteral("DOCSADM.SI_BATCH.") + QLatin1String(columns[i][0]);
            const QString alias = QLatin1String(columns[i][1]) + QStringLiteral(".SYSTEM_ID");
            // Any letter other than "I" gives an outer join.
            if (kinds[i] == 'I')
                conditions << column + u'=' + alias;
            else if (oracle)
                conditions << column + u'=' + alias + QStringLiteral("(+)");
            else
                conditions << column + QStringLiteral("*=") + alias;
        }
        // The blank at the end keeps the clause apart from further conditions a test appends.
        return QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")) + u' ';
    }
    QString joinOuter(const QString& left, const QString& right) const
    {
        // Both forms keep the rows of the left table, but they mark opposite sides: Oracle puts
        // (+) on the side that may be missing, SQL Server puts the star next to the side that is
        // kept.
        return oracle ? left + u'=' + right + QStringLiteral("(+)") : left + QStringLiteral("*=") + right;
    }

    // Held by pointer because the server needs the test's parameter, which SetUp() passes in. It
    // is declared before the connection and so destroyed after it: the client closes before its
    // relay goes away.
    std::unique_ptr<RelayTestServer> relay;
    RelayConnection connection;
    bool oracle = false;
};

// The rows are stamped with the database's current time, which a test cannot know, so only the
// shape is checked.
const QRegularExpression kTime(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
const QRegularExpression kDate(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$"));
} // namespace

TEST_P(RelayServerStatements, BatchIsCreatedListedLockedReleasedAndDeleted)
{
    for (const char* person : {"ALICE|Alice Archer", "BOB|Bob Baker"}) {
        const QStringList p = QString::fromUtf8(person).split(u'|');
        // The insert names no SYSTEM_ID; the library has to assign one, and the ids are read back
        // below.
        exec(QStringLiteral(
                 "INSERT INTO DOCSADM.PEOPLE (USER_ID, FULL_NAME, DISABLED) VALUES ('%1', '%2', 'N')")
                 .arg(p[0], p[1]));
    }
    const QString alice = idOf(QStringLiteral("ALICE"));
    const QString bob = idOf(QStringLiteral("BOB"));
    ASSERT_FALSE(alice.isEmpty());
    // With equal ids a mix-up of the two users in the joins below would go unseen.
    ASSERT_NE(alice, bob);

    // Create: no QA user (0), nobody holds it.
    if (oracle)
        exec(QStringLiteral(
                 "INSERT INTO DOCSADM.SI_BATCH (QA_COMPLETE,USERTO,QA_USER,PAGES, "
                 "MESSAGE,USERFROM,INUSEBY,NAME, CREATED) VALUES ('N',%1,0,5,'it''s a batch',%2,0,'B1', "
                 "TO_DATE(TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS'), 'DD/MM/YYYY HH24:MI:SS'))")
                 .arg(bob, alice));
    else
        exec(
            QStringLiteral("INSERT INTO DOCSADM.SI_BATCH (QA_COMPLETE,USERTO,QA_USER,PAGES, "
                           "MESSAGE,USERFROM,INUSEBY,NAME,SYSTEM_ID,CREATED, CREATEDTIME) VALUES ('N',%1,0,5,"
                           "'it''s a batch',%2,0,'B1',0,GETDATE(), CONVERT(CHAR(8),GETDATE(),8))")
                .arg(bob, alice));

    // The list with every join outer: one row, the QA and lock columns empty.
    QList<QStringList> list = rows(batchList(joinClause("OOOO")));
    // QA_USER and INUSEBY are 0 and no person matches that, so the batch appears only because
    // those joins are outer.
    ASSERT_EQ(list.size(), 1);
    // Refers into list, which is assigned anew for the GetBatch query further down; it must not be
    // used after that point.
    const QStringList& b = list[0];
    ASSERT_EQ(b.size(), oracle ? 18 : 19);
    EXPECT_TRUE(kTime.match(b[0]).hasMatch()) << b[0].toStdString();
    EXPECT_TRUE(kDate.match(b[1]).hasMatch()) << b[1].toStdString();
    // Covers the columns 2 to 17. The raw ids of the QA user and of the lock stay "0" while their
    // joined names are empty, and the doubled quote of the insert comes back as a single one.
    EXPECT_EQ(b.mid(2, 16), QStringList({"N", "0", "", "", bob, "Bob Baker", "BOB", "5", "it's a batch",
                                         alice, "Alice Archer", "ALICE", "0", "", "", "B1"}));
    if (!oracle) {
        // The insert asked for id 0, so a positive number shows that it was replaced.
        EXPECT_GT(b[18].toInt(), 0); // the library assigned the row's id
    }
    // With the QA join inner there is no row: nobody is to QA it.
    EXPECT_TRUE(rows(batchList(joinClause("IIIO"))).isEmpty());
    // The user's own batches by criteria.
    EXPECT_EQ(
        rows(batchList(
                 joinClause("IOIO") +
                 QStringLiteral(" and ( docsadm.si_batch.name like 'B%'  or userfrom02.user_id = 'ALICE' )")))
            .size(),
        0);
    // The same batch is found once the QA join is outer. This shows that the empty result before
    // came from the inner QA join and not from the conditions on name or scan user.
    EXPECT_EQ(
        rows(batchList(joinClause("OOIO") + QStringLiteral(" and ( userfrom02.user_id = 'ALICE' )"))).size(),
        1);

    // GetBatch (SQL Server reads CREATEDTIME and CREATED as they are).
    const QString getBatch =
        (oracle
             ? QStringLiteral(
                   "SELECT TO_CHAR(DOCSADM.SI_BATCH.CREATED, 'HH24:MI:SS'),TO_CHAR(DOCSADM.SI_BATCH.CREATED, "
                   "'DD/MM/YYYY'),DOCSADM.SI_BATCH.QA_COMPLETE, ")
             : QStringLiteral(
                   "SELECT "
                   "DOCSADM.SI_BATCH.CREATEDTIME,DOCSADM.SI_BATCH.CREATED,DOCSADM.SI_BATCH.QA_COMPLETE, ")) +
        QStringLiteral(
            "DOCSADM.SI_BATCH.QA_USER,QA_USER00.FULL_NAME,QA_USER00.USER_ID,DOCSADM.SI_BATCH.USERTO, "
            "USERTO01.FULL_NAME,USERTO01.USER_ID,DOCSADM.SI_BATCH.PAGES,DOCSADM.SI_BATCH.MESSAGE, "
            "DOCSADM.SI_BATCH.USERFROM,USERFROM02.FULL_NAME,USERFROM02.USER_ID,DOCSADM.SI_BATCH.INUSEBY, ") +
        (oracle ? QStringLiteral("INUSEBY03.FULL_NAME,INUSEBY03.USER_ID,DOCSADM.SI_BATCH.NAME ")
                : QStringLiteral("INUSEBY03.FULL_NAME,INUSEBY03.USER_ID,DOCSADM.SI_BATCH.NAME,DOCSADM.SI_"
                                 "BATCH.SYSTEM_ID ")) +
        QStringLiteral("FROM DOCSADM.SI_BATCH,DOCSADM.PEOPLE QA_USER00,DOCSADM.PEOPLE "
                       "USERTO01,DOCSADM.PEOPLE USERFROM02, "
                       "DOCSADM.PEOPLE INUSEBY03 WHERE ") +
        joinOuter(QStringLiteral("DOCSADM.SI_BATCH.QA_USER"), QStringLiteral("QA_USER00.SYSTEM_ID")) +
        QStringLiteral(" AND ") +
        joinOuter(QStringLiteral("DOCSADM.SI_BATCH.USERTO"), QStringLiteral("USERTO01.SYSTEM_ID")) +
        QStringLiteral(" AND ") +
        joinOuter(QStringLiteral("DOCSADM.SI_BATCH.USERFROM"), QStringLiteral("USERFROM02.SYSTEM_ID")) +
        QStringLiteral(" AND ") +
        joinOuter(QStringLiteral("DOCSADM.SI_BATCH.INUSEBY"), QStringLiteral("INUSEBY03.SYSTEM_ID")) +
        QStringLiteral(" AND DOCSADM.SI_BATCH.NAME='B1'");
    list = rows(getBatch);
    ASSERT_EQ(list.size(), 1);
    // Positions 17 and 13 are the batch name and the scan user's USER_ID, as in the list query.
    EXPECT_EQ(list[0][17], QStringLiteral("B1"));
    EXPECT_EQ(list[0][13], QStringLiteral("ALICE"));

    // Reads the lock by matching on it: a row comes back only when INUSEBY equals the given id.
    // Asking with 0 tests for a free batch, asking with a user's id tests whether that user holds
    // it.
    const QString lockProbe =
        QStringLiteral("SELECT DOCSADM.SI_BATCH.INUSEBY,DOCSADM.SI_BATCH.NAME FROM DOCSADM.SI_BATCH "
                       "WHERE DOCSADM.SI_BATCH.INUSEBY=%1 AND DOCSADM.SI_BATCH.NAME='B1'");
    EXPECT_EQ(rows(lockProbe.arg(0)).size(), 1); // free
    // LockBatch's update writes the holder's id as a quoted value.
    const QString update =
        QStringLiteral("UPDATE DOCSADM.SI_BATCH SET QA_COMPLETE='N',USERTO=%1,QA_USER=0,PAGES=5,"
                       "MESSAGE='it''s a batch',USERFROM=%2,INUSEBY='%3',NAME='B1' WHERE name = 'B1'");
    // Locks the batch for ALICE. All three values go into one call of arg(), so a "%" in an
    // earlier value could not be taken for a later place marker.
    exec(update.arg(bob, alice, alice));
    EXPECT_EQ(rows(lockProbe.arg(0)).size(), 0);
    // The holder was written as a quoted text and is found with an unquoted number, so the column
    // must have turned it into a number.
    EXPECT_EQ(rows(lockProbe.arg(alice)), QList<QStringList>({{alice, "B1"}}));
    // ReleaseBatch.
    exec(
        QStringLiteral("UPDATE DOCSADM.SI_BATCH SET QA_COMPLETE='Y',USERTO=%1,QA_USER=%1,PAGES=6,MESSAGE='m',"
                       "USERFROM=%2,INUSEBY=0,NAME='B1' WHERE name ='B1'")
            .arg(bob, alice));
    EXPECT_EQ(rows(lockProbe.arg(0)).size(), 1);
    // An update with nobody holding it writes an empty quoted holder: SQL Server reads it as
    // 0 (free), Oracle as NULL (neither free nor held).
    exec(update.arg(bob, alice, QString()));
    // After the empty holder the probe with 0 finds the row on SQL Server. On Oracle the column is
    // NULL, and NULL=0 is not true, so there is no row.
    EXPECT_EQ(rows(lockProbe.arg(0)).size(), oracle ? 0 : 1);
    // Tells a NULL holder from one that merely is not 0, which the probe alone could not do.
    EXPECT_EQ(first(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.SI_BATCH WHERE INUSEBY IS NULL")),
              oracle ? QStringLiteral("1") : QStringLiteral("0"));

    const QString exists =
        (oracle ? QStringLiteral("SELECT DOCSADM.SI_BATCH.NAME ")
                : QStringLiteral("SELECT DOCSADM.SI_BATCH.NAME,DOCSADM.SI_BATCH.SYSTEM_ID ")) +
        QStringLiteral("FROM DOCSADM.SI_BATCH WHERE DOCSADM.SI_BATCH.NAME='B1'");
    // Checked before the delete as well, so that the empty result afterwards is known to come from
    // it.
    EXPECT_EQ(rows(exists).size(), 1);
    exec(QStringLiteral("DELETE FROM DOCSADM.SI_BATCH WHERE NAME = 'B1'"));
    EXPECT_EQ(rows(exists).size(), 0);
}

TEST_P(RelayServerStatements, ARequestRunsOneStatementOnly)
{
    // The stored name holds a semicolon itself, so this insert already shows that one inside a
    // quoted text does not split the request.
    exec(QStringLiteral("INSERT INTO DOCSADM.GROUPS (GROUP_ID) VALUES ('KEEP;ME')"));
    const QString count = QStringLiteral("SELECT COUNT(*) FROM DOCSADM.GROUPS");
    // The starting point for the loop: if the second statement of a request ran, this count would
    // drop from 1 to 0.
    ASSERT_EQ(first(count), QStringLiteral("1"));

    // A second statement after a semicolon is refused with the first, and nothing runs.
    for (const char* sql : {"DELETE FROM DOCSADM.GROUPS WHERE GROUP_ID = 'NONE'; DELETE FROM DOCSADM.GROUPS",
                            "SELECT GROUP_ID FROM DOCSADM.GROUPS WHERE GROUP_ID = 'x';DELETE FROM "
                            "DOCSADM.GROUPS;",
                            // A single quote that the database does not read as the start of a
                            // text does not hide the second statement.
                            "SELECT 1 AS \"'\" ; DELETE FROM DOCSADM.GROUPS; -- '",
                            "SELECT 1 /* ' */ ; DELETE FROM DOCSADM.GROUPS /* ' */",
                            "SELECT $$'$$ ; DELETE FROM DOCSADM.GROUPS; -- '",
                            "SELECT E'\\'' ; DELETE FROM DOCSADM.GROUPS; -- '"}) {
        // The last four requests hold a quote inside a quoted name, a comment, a dollar-quoted
        // text and an escaped text. Code that just switched between inside and outside at each
        // quote would take the semicolon after it for part of a text. In the first of them the
        // text would seem to open inside the quoted name and to close only in the comment at the
        // end.
        QString reply;
        QString error;
        // The exchange itself must succeed, since a refusal is a complete reply that starts with
        // "ERROR". The connection stays open, and the count below is read over it.
        ASSERT_TRUE(connection.exchange(
            RelayProtocol::FrameRequest(QStringLiteral("LIB"), QLatin1String(sql)), 10000, &reply, &error))
            << error.toStdString();
        EXPECT_TRUE(reply.startsWith(QLatin1String("ERROR"))) << sql << "\n" << reply.toStdString();
        EXPECT_EQ(first(count), QStringLiteral("1")) << sql;
    }
    // A semicolon in a quoted text, and one that only ends the statement, are no second one.
    EXPECT_EQ(first(QStringLiteral("SELECT GROUP_ID FROM DOCSADM.GROUPS WHERE GROUP_ID = 'KEEP;ME'; ")),
              QStringLiteral("KEEP;ME"));
}

TEST_P(RelayServerStatements, UsersGroupsRightsSettingsAndAudit)
{
    exec(QStringLiteral(
        "INSERT INTO DOCSADM.PEOPLE (USER_ID, FULL_NAME, DISABLED) VALUES ('ALICE', 'Alice Archer', 'N')"));
    // BOB is disabled, which lets the queries below show that they still return him, with his flag
    // as "Y".
    exec(QStringLiteral(
        "INSERT INTO DOCSADM.PEOPLE (USER_ID, FULL_NAME, DISABLED) VALUES ('BOB', 'Bob Baker', 'Y')"));
    for (const char* g : {"VELMORA_ADMIN", "VELMORA_SCAN", "VELMORA_PROFILE", "OTHERS"})
        exec(QStringLiteral("INSERT INTO DOCSADM.GROUPS (GROUP_ID) VALUES ('%1')").arg(QLatin1String(g)));
    // Asks the relay for the id at each call, since the library assigns the group ids too.
    auto group = [&](const char* g) {
        return first(QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.GROUPS WHERE GROUP_ID = '%1'")
                         .arg(QLatin1String(g)));
    };
    const QString alice = idOf(QStringLiteral("ALICE"));
    const QString bob = idOf(QStringLiteral("BOB"));
    // ALICE is in two of the program's groups. BOB is in one of them and in OTHERS, which the
    // member query below has to leave out.
    for (const auto& [person, g] : {std::pair{alice, "VELMORA_SCAN"}, std::pair{alice, "VELMORA_PROFILE"},
                                    std::pair{bob, "VELMORA_ADMIN"}, std::pair{bob, "OTHERS"}})
        exec(QStringLiteral(
                 "INSERT INTO DOCSADM.PEOPLEGROUPS (PEOPLE_SYSTEM_ID, GROUPS_SYSTEM_ID) VALUES (%1, %2)")
                 .arg(person, group(g)));

    // The current user's groups.
    const QString groupsJoin = QStringLiteral("WHERE ") +
                               joinOuter(QStringLiteral("DOCSADM.PEOPLEGROUPS.GROUPS_SYSTEM_ID"),
                                         QStringLiteral("GROUPS_SYS00.SYSTEM_ID")) +
                               u' ';
    // The database may return rows in any order, so ORDER BY 1 is needed to compare with a fixed
    // list.
    QList<QStringList> r = rows(
        QStringLiteral("SELECT GROUPS_SYS00.GROUP_ID "
                       "FROM DOCSADM.PEOPLEGROUPS,DOCSADM.GROUPS GROUPS_SYS00,DOCSADM.PEOPLE PEOPLE_SYS01 ") +
        groupsJoin +
        QStringLiteral("AND DOCSADM.PEOPLEGROUPS.PEOPLE_SYSTEM_ID=PEOPLE_SYS01.SYSTEM_ID "
                       "AND PEOPLE_SYS01.USER_ID='ALICE' ORDER BY 1"));
    EXPECT_EQ(r, QList<QStringList>({{"VELMORA_PROFILE"}, {"VELMORA_SCAN"}}));

    // Refresh: the members of the three groups by full name.
    r = rows(
        QStringLiteral(
            "SELECT DOCSADM.PEOPLE.DISABLED,DOCSADM.PEOPLE.FULL_NAME,  DOCSADM.PEOPLE.User_ID, "
            "DOCSADM.PEOPLE.SYSTEM_ID, DOCSADM.GROUPS.GROUP_ID  FROM DOCSADM.PEOPLEGROUPS,DOCSADM.GROUPS,  "
            "DOCSADM.PEOPLE Where DOCSADM.PEOPLEGROUPS.GROUPS_SYSTEM_ID = DOCSADM.GROUPS.System_ID  AND "
            "(DOCSADM.GROUPS.GROUP_ID='VELMORA_SCAN' OR DOCSADM.GROUPS.GROUP_ID='VELMORA_PROFILE'  OR "
            "DOCSADM.GROUPS.GROUP_ID='VELMORA_ADMIN') AND  ") +
        joinOuter(QStringLiteral("DOCSADM.PEOPLEGROUPS.PEOPLE_SYSTEM_ID"),
                  QStringLiteral("DOCSADM.PEOPLE.SYSTEM_ID")) +
        QStringLiteral(" order by full_name, 5"));
    // A person comes once for each matching group, so ALICE has two rows. The sort by column 5,
    // the group, puts VELMORA_PROFILE before VELMORA_SCAN. BOB's membership in OTHERS gives no
    // row.
    EXPECT_EQ(r, QList<QStringList>({{"N", "Alice Archer", "ALICE", alice, "VELMORA_PROFILE"},
                                     {"N", "Alice Archer", "ALICE", alice, "VELMORA_SCAN"},
                                     {"Y", "Bob Baker", "BOB", bob, "VELMORA_ADMIN"}}));

    // LoadCurrentUserInfo.
    r = rows(QStringLiteral(
                 "SELECT DOCSADM.PEOPLEGROUPS.GROUPS_SYSTEM_ID,GROUPS_SYS00.GROUP_ID, "
                 "DOCSADM.PEOPLEGROUPS.PEOPLE_SYSTEM_ID,PEOPLE_SYS01.DISABLED, "
                 "PEOPLE_SYS01.Full_Name , PEOPLE_SYS01.User_ID "
                 "FROM DOCSADM.PEOPLEGROUPS,DOCSADM.GROUPS GROUPS_SYS00, DOCSADM.PEOPLE PEOPLE_SYS01 ") +
             groupsJoin +
             QStringLiteral("AND DOCSADM.PEOPLEGROUPS.PEOPLE_SYSTEM_ID=PEOPLE_SYS01.SYSTEM_ID "
                            "AND PEOPLE_SYS01.USER_ID='BOB' ORDER BY 2"));
    // This query does not filter by group, so OTHERS is back. ORDER BY 2 sorts by the group's
    // name, because the ids in the first column give no order to rely on.
    EXPECT_EQ(r,
              QList<QStringList>({{group("OTHERS"), "OTHERS", bob, "Y", "Bob Baker", "BOB"},
                                  {group("VELMORA_ADMIN"), "VELMORA_ADMIN", bob, "Y", "Bob Baker", "BOB"}}));

    // Document rights: the person's own entry, the groups' entries, membership.
    exec(QStringLiteral(
        "INSERT INTO DOCSADM.PROFILE (DOCNUMBER, STATUS, DEFAULT_RIGHTS) VALUES (12345, 1, 0)"));
    // The rights refer to the profile by its SYSTEM_ID and not by the document number 12345, so
    // the id has to be looked up first.
    const QString profile =
        first(QStringLiteral("select system_id from docsadm.profile where docnumber = 12345"));
    ASSERT_FALSE(profile.isEmpty());
    EXPECT_EQ(first(QStringLiteral("select status from docsadm.profile where docnumber = 12345")),
              QStringLiteral("1"));
    // PERSONORGROUP takes the id of a person here and of a group in the next insert. The two
    // entries get different rights, so each can be recognised in the results.
    exec(QStringLiteral(
             "INSERT INTO DOCSADM.SECURITY (THING, PERSONORGROUP, ACCESSRIGHTS) VALUES (%1, %2, 31)")
             .arg(profile, alice));
    exec(QStringLiteral(
             "INSERT INTO DOCSADM.SECURITY (THING, PERSONORGROUP, ACCESSRIGHTS) VALUES (%1, %2, 63)")
             .arg(profile, group("VELMORA_SCAN")));
    r = rows(
        QStringLiteral("SELECT DOCSADM.SECURITY.ACCESSRIGHTS,DOCSADM.SECURITY.THING, "
                       "THING00.SYSTEM_ID,THING00.DEFAULT_RIGHTS,DOCSADM.SECURITY.PERSONORGROUP, "
                       "PERSONORGR01.USER_ID FROM DOCSADM.SECURITY,DOCSADM.PROFILE THING00, "
                       "DOCSADM.PEOPLE PERSONORGR01 WHERE DOCSADM.SECURITY.THING=THING00.SYSTEM_ID "
                       "AND THING00.SYSTEM_ID=%1 AND DOCSADM.SECURITY.PERSONORGROUP=PERSONORGR01.SYSTEM_ID "
                       "AND PERSONORGR01.USER_ID='ALICE'")
            .arg(profile));
    // The inner join with PEOPLE leaves out the group's entry, as its id belongs to no person.
    // Only ALICE's own rights remain.
    EXPECT_EQ(r, QList<QStringList>({{"31", profile, profile, "0", alice, "ALICE"}}));
    r = rows(
        QStringLiteral("SELECT DOCSADM.SECURITY.PERSONORGROUP,PERSONORGR00.SYSTEM_ID,  "
                       "DOCSADM.SECURITY.ACCESSRIGHTS,DOCSADM.SECURITY.THING,THING01.SYSTEM_ID,  "
                       "THING01.DEFAULT_RIGHTS FROM DOCSADM.SECURITY,DOCSADM.GROUPS PERSONORGR00, ") +
        QStringLiteral(" DOCSADM.PROFILE THING01 WHERE ") +
        joinOuter(QStringLiteral("DOCSADM.SECURITY.PERSONORGROUP"),
                  QStringLiteral("PERSONORGR00.SYSTEM_ID")) +
        QStringLiteral("  AND DOCSADM.SECURITY.THING=THING01.SYSTEM_ID AND THING01.SYSTEM_ID=%1 ORDER BY 3")
            .arg(profile));
    // The outer join keeps ALICE's entry with an empty group id. That holds only while people and
    // groups do not share ids: were a group to have her number, her entry would look like that
    // group's. ORDER BY 3 sorts by the rights, so 31 comes before 63.
    EXPECT_EQ(
        r, QList<QStringList>({{alice, "", "31", profile, profile, "0"},
                               {group("VELMORA_SCAN"), group("VELMORA_SCAN"), "63", profile, profile, "0"}}));
    // Answers whether a user is in a group by giving a row or none, with the user's name as %1 and
    // the group's id as %2.
    const QString member =
        QStringLiteral("SELECT DOCSADM.PEOPLEGROUPS.PEOPLE_SYSTEM_ID,PEOPLE_SYS00.USER_ID, "
                       "DOCSADM.PEOPLEGROUPS.GROUPS_SYSTEM_ID,GROUPS_SYS01.SYSTEM_ID "
                       "FROM DOCSADM.PEOPLEGROUPS,DOCSADM.PEOPLE PEOPLE_SYS00,DOCSADM.GROUPS GROUPS_SYS01 "
                       "WHERE DOCSADM.PEOPLEGROUPS.PEOPLE_SYSTEM_ID=PEOPLE_SYS00.SYSTEM_ID "
                       "AND PEOPLE_SYS00.USER_ID='%1' AND DOCSADM.PEOPLEGROUPS.GROUPS_SYSTEM_ID= "
                       "GROUPS_SYS01.SYSTEM_ID AND GROUPS_SYS01.SYSTEM_ID=%2");
    EXPECT_EQ(rows(member.arg(QStringLiteral("ALICE"), group("VELMORA_SCAN"))).size(), 1);
    // BOB exists and so does the group, so the missing row can only mean that he is not a member.
    EXPECT_EQ(rows(member.arg(QStringLiteral("BOB"), group("VELMORA_SCAN"))).size(), 0);

    // Shared settings.
    const QString config =
        QStringLiteral("SELECT DOCSADM.SI_CONFIG.VALUE,DOCSADM.SI_CONFIG.SETTING "
                       "FROM DOCSADM.SI_CONFIG WHERE DOCSADM.SI_CONFIG.SETTING='Batch_Location'");
    // Without this check a row left from before could pass for the one inserted next.
    EXPECT_TRUE(rows(config).isEmpty());
    // Neither insert names its columns, so the number and order of the values must fit the table:
    // two in the Oracle form, four in the SQL Server form with the id and one more column in
    // front.
    exec(
        oracle
            ? QStringLiteral("INSERT INTO DOCSADM.SI_CONFIG VALUES('Batch_Location','\\\\server\\\\batches')")
            : QStringLiteral(
                  "INSERT INTO DOCSADM.SI_CONFIG VALUES(0,null,'Batch_Location','\\\\server\\\\batches')"));
    // Backslashes are plain characters in these SQL texts. The doubled ones left after the C++
    // escapes must come back unchanged and not be halved on the way.
    EXPECT_EQ(rows(config), QList<QStringList>({{"\\\\server\\\\batches", "Batch_Location"}}));
    exec(QStringLiteral("UPDATE DOCSADM.SI_CONFIG SET VALUE='' WHERE SETTING = 'Batch_Location'"));
    // The row is still found with an empty value, in both dialects. A cleared setting is thus
    // different from one that was not stored, which gives no row at all.
    EXPECT_EQ(rows(config), QList<QStringList>({{"", "Batch_Location"}}));

    // Batch audit.
    exec(oracle
             ? QStringLiteral(
                   "INSERT INTO DOCSADM.SI_AUDIT (MESSAGE,USER_ID,ACTION,BATCH_ID, ACTIVITY_DATE) VALUES "
                   "('Pages = 5|Scan User = ALICE',%1,1,'B1', TO_DATE(TO_CHAR(SYSDATE, 'DD/MM/YYYY "
                   "HH24:MI:SS'), 'DD/MM/YYYY HH24:MI:SS'))")
                   .arg(alice)
             : QStringLiteral(
                   "INSERT INTO DOCSADM.SI_AUDIT (MESSAGE,USER_ID,ACTION,BATCH_ID,SYSTEM_ID, ACTIVITY_DATE, "
                   "ACTIVITY_TIME) VALUES ('Pages = 5|Scan User = ALICE',%1,1,'B1',0, GETDATE(), "
                   "CONVERT(CHAR(8),GETDATE(),8))")
                   .arg(alice));
    r = rows(QStringLiteral(
        "SELECT MESSAGE, USER_ID, ACTION, BATCH_ID, SYSTEM_ID, ACTIVITY_DATE FROM DOCSADM.SI_AUDIT"));
    ASSERT_EQ(r.size(), 1);
    // The message holds a single bar, which must not be read as the "||" between two values.
    EXPECT_EQ(r[0].mid(0, 4), QStringList({"Pages = 5|Scan User = ALICE", alice, "1", "B1"}));
    // The SQL Server form inserts 0 as the id and the Oracle form names none, yet both rows must
    // end up with a positive one.
    EXPECT_GT(r[0][4].toInt(), 0);
    // The date is selected without a conversion, so its text may differ between the databases and
    // only its presence is checked.
    EXPECT_FALSE(r[0][5].isEmpty());
}

INSTANTIATE_RELAY_LIBRARIES(Library, RelayServerStatements, allRelayLibraries());

TEST(RelayServerProgram, RefusesWrongOptionsAndListensWhereTold)
{
    // One start of the relay program with options it must refuse: an unknown dialect, no database
    // at all, and a listen address that cannot be read.
    struct Case
    {
        QStringList args;
        const char* why;
    } cases[] = {
        {{"--dialect", "db2", "--sqlite", "x.db"}, "--dialect must be sqlserver or oracle"},
        {{"--port", "0"}, "give either --sqlite FILE or the PostgreSQL connection"},
        {{"--sqlite", "x.db", "--listen", "not-an-address"}, "not an address"},
    };
    for (const Case& c : cases) {
        QProcess p;
        p.start(RelayTestServer::program(), c.args);
        // Also covers the start of the program. One that accepted the options would keep running,
        // and the wait would fail after ten seconds.
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 2);
        // The exit code is the same for the three refusals, so the text on standard error is what
        // shows that the right one was given.
        EXPECT_TRUE(p.readAllStandardError().contains(c.why)) << c.why;
    }
}

// A library file made before batch locks named their workstation gets the column at the
// relay's start; its rows stay.
TEST(RelayServerProgram, AnOlderLibraryGetsTheBatchTablesWorkstationColumn)
{
    TempFolder folder;
    // Lies in the test's own folder, so the relay works on this file and on no library that is in
    // use.
    const QString file = folder.file(QStringLiteral("old.db"));
    {
        // The inner block ends the life of the query and of the database handle before
        // removeDatabase() is called. Qt warns about a connection that is still in use when it is
        // removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old-library"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // The table has INUSEBY but no INUSEAT column, which is what the relay has to add.
        ASSERT_TRUE(q.exec(QStringLiteral(
            "CREATE TABLE SI_BATCH (SYSTEM_ID INTEGER, NAME VARCHAR(64), CREATED TEXT, CREATEDTIME CHAR(8), "
            "QA_COMPLETE CHAR(1), USERFROM INTEGER, QA_USER INTEGER, USERTO INTEGER, INUSEBY INTEGER, "
            "PAGES INTEGER, MESSAGE VARCHAR(255))")));
        // A batch that is held by user 3. Its name and holder are read again after the upgrade to
        // show that the row was kept.
        ASSERT_TRUE(
            q.exec(QStringLiteral("INSERT INTO SI_BATCH (SYSTEM_ID, NAME, INUSEBY) VALUES (7, 'OLD', 3)")));
        // Ends the statement and then closes the file, so that no lock of this process stands in
        // the way of the relay.
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old-library"));

    QProcess relay;
    // Port 0 lets the system choose. The test sends no request, since starting the program on the
    // file is enough to change the table.
    relay.start(RelayTestServer::program(),
                {QStringLiteral("--sqlite"), file, QStringLiteral("--port"), QStringLiteral("0")});
    ASSERT_TRUE(relay.waitForStarted(10000));
    QByteArray out;
    // The output can come in parts, so it is gathered until the phrase appears. The loop also ends
    // when nothing more comes in time or the program stops, and the check below then fails with
    // what it wrote to standard error.
    while (!out.contains("listening on") && relay.waitForReadyRead(kStateWaitMs))
        out += relay.readAllStandardOutput();
    ASSERT_TRUE(out.contains("listening on")) << relay.readAllStandardError().toStdString();
    // Stops the program without giving it a chance to clean up. The new column must therefore be
    // stored in the file by the time "listening on" is printed.
    relay.kill();
    // Waits for the process to be gone, so that it no longer holds the file when the test opens
    // it.
    relay.waitForFinished(10000);

    QSqlDatabase db =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("upgraded-library"));
    db.setDatabaseName(file);
    ASSERT_TRUE(db.open());
    {
        // In a block of its own so that the query is destroyed before the database is closed.
        QSqlQuery q(db);
        // Naming INUSEAT makes the statement itself fail if the column was not added.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT NAME, INUSEBY, INUSEAT FROM SI_BATCH")))
            << q.lastError().text().toStdString();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("OLD"));
        EXPECT_EQ(q.value(1).toInt(), 3);
        // No workstation was recorded for the old lock, so the new column must be NULL and not an
        // invented value.
        EXPECT_TRUE(q.value(2).isNull());
    }
    db.close();
    // Lets go of the handle that still refers to the connection, which has to happen before the
    // connection is removed by name.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("upgraded-library"));
}
