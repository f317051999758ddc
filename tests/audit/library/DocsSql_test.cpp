// The statements the library tables send to the relay, text for text in both database
// dialects: quotes inside text values doubled, ids that are not library ids refused (the
// statement is not built), numbers written as numbers (0 for a missing or broken one).

#include "audit/library/DocsSql.h"

#include <gtest/gtest.h>

namespace docs_sql_test {
// Declarations rather than a directive: another test file of the batch brings a
// Statement of its own into the global namespace.
using DocsSql::AuditInsert;
using DocsSql::BatchCriteria;
using DocsSql::BatchDelete;
using DocsSql::BatchDoubledNames;
using DocsSql::BatchDeleteHeld;
using DocsSql::BatchFree;
using DocsSql::BatchFreeRow;
using DocsSql::BatchGet;
using DocsSql::BatchHeldBy;
using DocsSql::BatchHolder;
using DocsSql::BatchHolderOf;
using DocsSql::BatchHolderWorkstation;
using DocsSql::BatchInsert;
using DocsSql::BatchList;
using DocsSql::BatchLock;
using DocsSql::BatchNameExists;
using DocsSql::BatchRole;
using DocsSql::BatchRow;
using DocsSql::BatchTakeOver;
using DocsSql::BatchUpdate;
using DocsSql::OfBatchRow;
using DocsSql::ConfigInsert;
using DocsSql::ConfigUpdate;
using DocsSql::ConfigValue;
using DocsSql::CurrentUserGroups;
using DocsSql::CurrentUserInfo;
using DocsSql::DefaultJoinClause;
using DocsSql::Dialect;
using DocsSql::GroupMembers;
using DocsSql::GroupMembership;
using DocsSql::GroupRights;
using DocsSql::IsValidId;
using DocsSql::Number;
using DocsSql::PeopleEmailAddress;
using DocsSql::PeopleSystemId;
using DocsSql::PersonRights;
using DocsSql::ProfileSystemId;
using DocsSql::ReturnCriteria;
using DocsSql::Statement;
using DocsSql::Text;

// The SQL Server text marks an outer join with "*=", so
// PEOPLEGROUPS.GROUPS_SYSTEM_ID*=GROUPS_SYS00.SYSTEM_ID keeps a membership row whose group is
// missing. It also takes the time from GETDATE(), keeps the time of day in the separate
// CREATEDTIME column and writes SYSTEM_ID as 0 in a new batch or audit row.
const Dialect S = Dialect::SqlServer;
// The Oracle text puts "(+)" behind the column of the table that may have no match, which gives
// the same outer join. It takes the time from SYSDATE, reads both the date and the time of day
// from CREATED, and needs FROM DUAL for an insert that selects plain values.
const Dialect O = Dialect::Oracle;

// One row of the statement table. The builder has already run when the row exists: kCases is
// filled during static initialization, before main, so a builder that crashes there stops the
// whole test program before a single test is reported, even with a filter that leaves these tests
// out.
struct SqlCase
{
    // Used only by PrintTo, to tell the rows apart in the output; no check reads it.
    const char* what;
    Statement statement;
    // The full text is compared, so doubled blanks and the letter case of column names count. Use
    // nullptr only for a refusal, since the test chooses its branch by it.
    const char* expected; // nullptr: refused
};

// GoogleTest finds this overload by the namespace of SqlCase, so it has to stay in docs_sql_test.
// Without it a failing row would be shown as the raw bytes of the struct, pointers included,
// instead of its label.
void PrintTo(const SqlCase& c, std::ostream* os)
{
    *os << c.what;
}

class DocsSqlStatements : public testing::TestWithParam<SqlCase>
{
};

// Runs once for each row of kCases. The statement is only inspected here, since the builder was
// called when the table was filled.
TEST_P(DocsSqlStatements, Text)
{
    const SqlCase& c = GetParam();
    // This branch has to return before the comparison at the end, because building a std::string
    // from a null pointer is undefined.
    if (!c.expected) {
        EXPECT_FALSE(c.statement.ok()) << c.statement.sql.toStdString();
        // A refused statement must also carry no text, so that a caller that forgets to ask ok()
        // has nothing half built to send.
        EXPECT_TRUE(c.statement.sql.isEmpty());
        return;
    }
    // On failure the builder's own reason for the refusal is printed, which tells a value that was
    // turned down from a text that merely differs.
    EXPECT_TRUE(c.statement.ok()) << c.statement.refused.toStdString();
    EXPECT_EQ(c.statement.sql.toStdString(), std::string(c.expected));
}

// A batch row with every user known. The four user ids and the page count are all different, so a
// value written to the wrong column shows up in the text: ProfileUser 12 goes to USERTO, QAUser 13
// to QA_USER, ScanUser 14 to USERFROM, InUseBy 15 to INUSEBY and Pages 7 to PAGES.
BatchRow sampleRow()
{
    BatchRow row;
    row.InUseAt = QStringLiteral("SCAN'2");
    // BatchUpdate writes this value, but BatchInsert does not: the expected insert has 'N'
    // although the row says Y, so a new batch starts with its QA not complete.
    row.QAComplete = QStringLiteral("Y");
    row.ProfileUser = QStringLiteral("12");
    row.QAUser = QStringLiteral("13");
    row.Pages = QStringLiteral("7");
    // Holds two quotes and a "--". The quotes come out doubled, as 'O''Brien''s pages -- check',
    // and the dashes stay as they are, because inside a text literal they do not start a comment.
    row.Message = QStringLiteral("O'Brien's pages -- check");
    row.ScanUser = QStringLiteral("14");
    // The holder decides what happens to InUseAt. With 15 here the insert and the update write
    // INUSEAT as 'SCAN''2'; with no holder they write NULL.
    row.InUseBy = QStringLiteral("15");
    row.Name = QStringLiteral("BOB'S BATCH");
    return row;
}

// The same row with values that do not convert to a number. ScanUser keeps its 14, so the expected
// texts show that one unknown user does not disturb the others.
BatchRow unknownUsersRow()
{
    BatchRow row = sampleRow();
    row.ProfileUser.clear(); // a user the user table does not hold
    // Text that is no number is written as 0, the same as the empty ProfileUser above it.
    row.QAUser = QStringLiteral("x");
    // A fraction is not cut down to 7: the whole text has to be an integer, so PAGES becomes 0.
    row.Pages = QStringLiteral("7.5");
    // InUseAt is left at SCAN'2 on purpose of the case: the expected statements have INUSEBY as 0
    // and INUSEAT as NULL, so a workstation is not stored without a holder.
    row.InUseBy.clear();
    row.Message = QStringLiteral("plain");
    row.Name = QStringLiteral("B1");
    return row;
}

// Builds the filter values from plain literals. All six arguments have the same type, so a swapped
// pair still compiles; the order is name prefix, scan user, QA user, profile user, holder, QA
// complete. An empty string leaves that filter out, and "%" as a QA or profile user asks for a
// batch that has any such user.
BatchCriteria criteria(const char* name, const char* scan, const char* qa, const char* profile,
                       const char* inUse, const char* qaComplete)
{
    // BatchCriteria is filled by position, so this order has to follow the order of its fields.
    return BatchCriteria{QString::fromUtf8(name),    QString::fromUtf8(scan),  QString::fromUtf8(qa),
                         QString::fromUtf8(profile), QString::fromUtf8(inUse), QString::fromUtf8(qaComplete)};
}

// The SQL Server batch list up to its WHERE. PEOPLE is joined four times under different aliases,
// because a batch refers to a QA user, a profile user, a scan user and a holder. The breaks
// between the literals mean nothing, but the blanks inside them do. The text ends in a blank and
// the join clause begins with one, so the finished statement has two before WHERE.
const char* const kListSqlServerHead =
    "SELECT convert(varchar(15), DOCSADM.SI_BATCH.CREATEDTIME, 108),  convert(varchar(10), "
    "DOCSADM.SI_BATCH.CREATED, "
    "103),DOCSADM.SI_BATCH.QA_COMPLETE,  DOCSADM.SI_BATCH.QA_USER,QA_USER00.FULL_NAME,QA_USER00.USER_ID,"
    "DOCSADM.SI_BATCH.USERTO,  "
    "USERTO01.FULL_NAME,USERTO01.USER_ID,DOCSADM.SI_BATCH.PAGES,DOCSADM.SI_BATCH.MESSAGE,  "
    "DOCSADM.SI_BATCH.USERFROM,USERFROM02.FULL_NAME,USERFROM02.USER_ID,DOCSADM.SI_BATCH.INUSEBY,  "
    "INUSEBY03.Full_Name , INUSEBY03.User_ID, DOCSADM.SI_BATCH.Name, DOCSADM.SI_BATCH.System_ID  FROM "
    "DOCSADM.SI_BATCH,DOCSADM.PEOPLE QA_USER00,DOCSADM.PEOPLE USERTO01,  DOCSADM.PEOPLE "
    "USERFROM02,DOCSADM.PEOPLE "
    "INUSEBY03 ";

// User ids and setting names are checked and may be refused; batch names, messages, setting values
// and workstations are accepted and have their quotes doubled; backslashes pass unchanged. The
// hold on a batch is the pair INUSEBY and INUSEAT. A lock tests for a free row in the same UPDATE
// that takes it, so two workstations cannot both find it free. A holder's release, update or
// delete names both halves, so the same user at another workstation matches no row. A take-over
// changes only INUSEAT, and only where the old workstation text still stands.
const SqlCase kCases[] = {
    // Users and groups.
    {"groups, SQL Server", CurrentUserGroups(S, QStringLiteral("JSMITH")),
     "SELECT GROUPS_SYS00.GROUP_ID FROM DOCSADM.PEOPLEGROUPS,DOCSADM.GROUPS GROUPS_SYS00,DOCSADM.PEOPLE "
     "PEOPLE_SYS01 "
     "WHERE DOCSADM.PEOPLEGROUPS.GROUPS_SYSTEM_ID*=GROUPS_SYS00.SYSTEM_ID AND "
     "DOCSADM.PEOPLEGROUPS.PEOPLE_SYSTEM_ID=PEOPLE_SYS01.SYSTEM_ID AND PEOPLE_SYS01.USER_ID='JSMITH'"},
    {"groups, Oracle", CurrentUserGroups(O, QStringLiteral("j.smith@corp")),
     "SELECT GROUPS_SYS00.GROUP_ID FROM DOCSADM.PEOPLEGROUPS,DOCSADM.GROUPS GROUPS_SYS00,DOCSADM.PEOPLE "
     "PEOPLE_SYS01 "
     "WHERE DOCSADM.PEOPLEGROUPS.GROUPS_SYSTEM_ID=GROUPS_SYS00.SYSTEM_ID(+) AND "
     "DOCSADM.PEOPLEGROUPS.PEOPLE_SYSTEM_ID=PEOPLE_SYS01.SYSTEM_ID AND PEOPLE_SYS01.USER_ID='j.smith@corp'"},
    {"groups, id with a quote", CurrentUserGroups(S, QStringLiteral("O'BRIEN")), nullptr},
    {"groups, id with a blank", CurrentUserGroups(O, QStringLiteral("J SMITH")), nullptr},
    {"group members, SQL Server", GroupMembers(S),
     "SELECT DOCSADM.PEOPLE.DISABLED,DOCSADM.PEOPLE.FULL_NAME,  DOCSADM.PEOPLE.User_ID, "
     "DOCSADM.PEOPLE.SYSTEM_ID, "
     "DOCSADM.GROUPS.GROUP_ID  FROM DOCSADM.PEOPLEGROUPS,DOCSADM.GROUPS,  DOCSADM.PEOPLE Where "
     "DOCSADM.PEOPLEGROUPS.GROUPS_SYSTEM_ID = DOCSADM.GROUPS.System_ID  AND "
     "(DOCSADM.GROUPS.GROUP_ID='VELMORA_SCAN' OR "
     "DOCSADM.GROUPS.GROUP_ID='VELMORA_PROFILE'  OR DOCSADM.GROUPS.GROUP_ID='VELMORA_ADMIN') AND  "
     "DOCSADM.PEOPLEGROUPS.PEOPLE_SYSTEM_ID*=DOCSADM.PEOPLE.SYSTEM_ID order by full_name"},
    {"group members, Oracle", GroupMembers(O),
     "SELECT DOCSADM.PEOPLE.DISABLED,DOCSADM.PEOPLE.FULL_NAME,  DOCSADM.PEOPLE.User_ID, "
     "DOCSADM.PEOPLE.SYSTEM_ID, "
     "DOCSADM.GROUPS.GROUP_ID  FROM DOCSADM.PEOPLEGROUPS,DOCSADM.GROUPS,  DOCSADM.PEOPLE Where "
     "DOCSADM.PEOPLEGROUPS.GROUPS_SYSTEM_ID = DOCSADM.GROUPS.System_ID  AND "
     "(DOCSADM.GROUPS.GROUP_ID='VELMORA_SCAN' OR "
     "DOCSADM.GROUPS.GROUP_ID='VELMORA_PROFILE'  OR DOCSADM.GROUPS.GROUP_ID='VELMORA_ADMIN') AND  "
     "DOCSADM.PEOPLEGROUPS.PEOPLE_SYSTEM_ID=DOCSADM.PEOPLE.SYSTEM_ID(+) order by full_name"},
    {"current user, SQL Server", CurrentUserInfo(S, QStringLiteral("JSMITH")),
     "SELECT DOCSADM.PEOPLEGROUPS.GROUPS_SYSTEM_ID,GROUPS_SYS00.GROUP_ID, "
     "DOCSADM.PEOPLEGROUPS.PEOPLE_SYSTEM_ID,PEOPLE_SYS01.DISABLED, PEOPLE_SYS01.Full_Name , "
     "PEOPLE_SYS01.User_ID "
     "FROM DOCSADM.PEOPLEGROUPS,DOCSADM.GROUPS GROUPS_SYS00, DOCSADM.PEOPLE PEOPLE_SYS01 "
     "WHERE DOCSADM.PEOPLEGROUPS.GROUPS_SYSTEM_ID*=GROUPS_SYS00.SYSTEM_ID AND "
     "DOCSADM.PEOPLEGROUPS.PEOPLE_SYSTEM_ID=PEOPLE_SYS01.SYSTEM_ID AND PEOPLE_SYS01.USER_ID='JSMITH'"},
    {"current user, Oracle", CurrentUserInfo(O, QStringLiteral("JSMITH")),
     "SELECT DOCSADM.PEOPLEGROUPS.GROUPS_SYSTEM_ID,GROUPS_SYS00.GROUP_ID, "
     "DOCSADM.PEOPLEGROUPS.PEOPLE_SYSTEM_ID,PEOPLE_SYS01.DISABLED, PEOPLE_SYS01.Full_Name , "
     "PEOPLE_SYS01.User_ID "
     "FROM DOCSADM.PEOPLEGROUPS,DOCSADM.GROUPS GROUPS_SYS00, DOCSADM.PEOPLE PEOPLE_SYS01 "
     "WHERE DOCSADM.PEOPLEGROUPS.GROUPS_SYSTEM_ID=GROUPS_SYS00.SYSTEM_ID(+) AND "
     "DOCSADM.PEOPLEGROUPS.PEOPLE_SYSTEM_ID=PEOPLE_SYS01.SYSTEM_ID AND PEOPLE_SYS01.USER_ID='JSMITH'"},
    {"current user, id with a quote", CurrentUserInfo(S, QStringLiteral("X' OR '1'='1")), nullptr},
    {"people system id", PeopleSystemId(QStringLiteral("J_SMITH-2$")),
     "select system_id from docsadm.people where user_id = 'J_SMITH-2$'"},
    {"people system id, no user", PeopleSystemId(QString()),
     "select system_id from docsadm.people where user_id = ''"},
    {"people system id, id with a semicolon", PeopleSystemId(QStringLiteral("A;DROP")), nullptr},
    {"e-mail address, a full name with a quote", PeopleEmailAddress(QStringLiteral("Dan O'Brien")),
     "Select DOCSADM.PEOPLE.FULL_NAME, DOCSADM.PEOPLE.EMAIL_ADDRESS  From DOCSADM.PEOPLE  Where "
     "upper(DOCSADM.PEOPLE.FULL_NAME) = upper('Dan O''Brien')"},

    // Document rights.
    {"profile id", ProfileSystemId(12345), "select system_id from docsadm.profile where docnumber = 12345"},
    {"person rights", PersonRights(QStringLiteral("77"), QStringLiteral("JSMITH")),
     "SELECT DOCSADM.SECURITY.ACCESSRIGHTS,DOCSADM.SECURITY.THING, "
     "THING00.SYSTEM_ID,THING00.DEFAULT_RIGHTS,DOCSADM.SECURITY.PERSONORGROUP, PERSONORGR01.USER_ID FROM "
     "DOCSADM.SECURITY,DOCSADM.PROFILE THING00, DOCSADM.PEOPLE PERSONORGR01 WHERE "
     "DOCSADM.SECURITY.THING=THING00.SYSTEM_ID AND THING00.SYSTEM_ID=77 AND "
     "DOCSADM.SECURITY.PERSONORGROUP=PERSONORGR01.SYSTEM_ID AND PERSONORGR01.USER_ID='JSMITH'"},
    {"person rights, no profile", PersonRights(QString(), QStringLiteral("JSMITH")),
     "SELECT DOCSADM.SECURITY.ACCESSRIGHTS,DOCSADM.SECURITY.THING, "
     "THING00.SYSTEM_ID,THING00.DEFAULT_RIGHTS,DOCSADM.SECURITY.PERSONORGROUP, PERSONORGR01.USER_ID FROM "
     "DOCSADM.SECURITY,DOCSADM.PROFILE THING00, DOCSADM.PEOPLE PERSONORGR01 WHERE "
     "DOCSADM.SECURITY.THING=THING00.SYSTEM_ID AND THING00.SYSTEM_ID=0 AND "
     "DOCSADM.SECURITY.PERSONORGROUP=PERSONORGR01.SYSTEM_ID AND PERSONORGR01.USER_ID='JSMITH'"},
    {"group rights, SQL Server", GroupRights(S, QStringLiteral("77")),
     "SELECT DOCSADM.SECURITY.PERSONORGROUP,PERSONORGR00.SYSTEM_ID,  "
     "DOCSADM.SECURITY.ACCESSRIGHTS,DOCSADM.SECURITY.THING,THING01.SYSTEM_ID,  THING01.DEFAULT_RIGHTS FROM "
     "DOCSADM.SECURITY,DOCSADM.GROUPS PERSONORGR00,  DOCSADM.PROFILE THING01 WHERE "
     "DOCSADM.SECURITY.PERSONORGROUP*=PERSONORGR00.SYSTEM_ID  AND DOCSADM.SECURITY.THING=THING01.SYSTEM_ID "
     "AND "
     "THING01.SYSTEM_ID=77"},
    {"group rights, Oracle", GroupRights(O, QStringLiteral("77")),
     "SELECT DOCSADM.SECURITY.PERSONORGROUP,PERSONORGR00.SYSTEM_ID,  "
     "DOCSADM.SECURITY.ACCESSRIGHTS,DOCSADM.SECURITY.THING,THING01.SYSTEM_ID,  THING01.DEFAULT_RIGHTS FROM "
     "DOCSADM.SECURITY,DOCSADM.GROUPS PERSONORGR00,  DOCSADM.PROFILE THING01 WHERE "
     "DOCSADM.SECURITY.PERSONORGROUP=PERSONORGR00.SYSTEM_ID(+)  AND DOCSADM.SECURITY.THING=THING01.SYSTEM_ID "
     "AND "
     "THING01.SYSTEM_ID=77"},
    {"group membership", GroupMembership(QStringLiteral("JSMITH"), QStringLiteral("31")),
     "SELECT DOCSADM.PEOPLEGROUPS.PEOPLE_SYSTEM_ID,PEOPLE_SYS00.USER_ID, "
     "DOCSADM.PEOPLEGROUPS.GROUPS_SYSTEM_ID,GROUPS_SYS01.SYSTEM_ID FROM DOCSADM.PEOPLEGROUPS,DOCSADM.PEOPLE "
     "PEOPLE_SYS00,DOCSADM.GROUPS GROUPS_SYS01 WHERE "
     "DOCSADM.PEOPLEGROUPS.PEOPLE_SYSTEM_ID=PEOPLE_SYS00.SYSTEM_ID AND "
     "PEOPLE_SYS00.USER_ID='JSMITH' AND DOCSADM.PEOPLEGROUPS.GROUPS_SYSTEM_ID= GROUPS_SYS01.SYSTEM_ID AND "
     "GROUPS_SYS01.SYSTEM_ID=31"},
    {"group membership, id with a quote", GroupMembership(QStringLiteral("A'B"), QStringLiteral("31")),
     nullptr},

    // Configuration.
    {"config value", ConfigValue(QStringLiteral("Batch_Location")),
     "SELECT DOCSADM.SI_CONFIG.VALUE,DOCSADM.SI_CONFIG.SETTING FROM DOCSADM.SI_CONFIG WHERE "
     "DOCSADM.SI_CONFIG.SETTING='Batch_Location'"},
    {"config value, key with a blank", ConfigValue(QStringLiteral("Batch Location")), nullptr},
    {"config update",
     ConfigUpdate(QStringLiteral("Batch_Location"), QStringLiteral("\\\\\\\\srv\\\\O'Neil's")),
     "UPDATE DOCSADM.SI_CONFIG SET VALUE='\\\\\\\\srv\\\\O''Neil''s' WHERE SETTING = 'Batch_Location'"},
    {"config update, key with a quote", ConfigUpdate(QStringLiteral("A'"), QStringLiteral("TRUE")), nullptr},
    {"config insert, SQL Server", ConfigInsert(S, QStringLiteral("Show_RotateOther"), QStringLiteral("TRUE")),
     "INSERT INTO DOCSADM.SI_CONFIG VALUES(0,null,'Show_RotateOther','TRUE')"},
    {"config insert, Oracle", ConfigInsert(O, QStringLiteral("Show_RotateOther"), QStringLiteral("it's")),
     "INSERT INTO DOCSADM.SI_CONFIG VALUES('Show_RotateOther','it''s')"},

    // Batch audit.
    {"audit, SQL Server",
     AuditInsert(S, QStringLiteral("Message = 'quoted' -- not a comment"), QStringLiteral("42"), 5,
                 QStringLiteral("O'BRIEN 1")),
     "INSERT INTO DOCSADM.SI_AUDIT (MESSAGE,USER_ID,ACTION,BATCH_ID,SYSTEM_ID, ACTIVITY_DATE, ACTIVITY_TIME) "
     "VALUES "
     "('Message = ''quoted'' -- not a comment',42,5,'O''BRIEN 1',0, GETDATE(), "
     "CONVERT(CHAR(8),GETDATE(),8))"},
    {"audit, Oracle, unknown user", AuditInsert(O, QStringLiteral("m"), QString(), 7, QStringLiteral("B1")),
     "INSERT INTO DOCSADM.SI_AUDIT (MESSAGE,USER_ID,ACTION,BATCH_ID, ACTIVITY_DATE) VALUES ('m',0,7,'B1', "
     "TO_DATE(TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS'), 'DD/MM/YYYY HH24:MI:SS'))"},

    // Batch table.
    {"get batch, SQL Server", BatchGet(S, QStringLiteral("BOB'S")),
     "SELECT DOCSADM.SI_BATCH.CREATEDTIME,DOCSADM.SI_BATCH.CREATED,DOCSADM.SI_BATCH.QA_COMPLETE, "
     "DOCSADM.SI_BATCH.QA_USER,QA_USER00.FULL_NAME,QA_USER00.USER_ID,DOCSADM.SI_BATCH.USERTO, "
     "USERTO01.FULL_NAME,USERTO01.USER_ID,DOCSADM.SI_BATCH.PAGES,DOCSADM.SI_BATCH.MESSAGE, "
     "DOCSADM.SI_BATCH.USERFROM,USERFROM02.FULL_NAME,USERFROM02.USER_ID,DOCSADM.SI_BATCH.INUSEBY, "
     "INUSEBY03.FULL_NAME,INUSEBY03.USER_ID,DOCSADM.SI_BATCH.NAME,DOCSADM.SI_BATCH.SYSTEM_ID "
     "FROM DOCSADM.SI_BATCH,DOCSADM.PEOPLE QA_USER00,DOCSADM.PEOPLE USERTO01,DOCSADM.PEOPLE USERFROM02, "
     "DOCSADM.PEOPLE INUSEBY03 WHERE DOCSADM.SI_BATCH.QA_USER*=QA_USER00.SYSTEM_ID AND "
     "DOCSADM.SI_BATCH.USERTO*=USERTO01.SYSTEM_ID AND DOCSADM.SI_BATCH.USERFROM*=USERFROM02.SYSTEM_ID "
     "AND DOCSADM.SI_BATCH.INUSEBY*=INUSEBY03.SYSTEM_ID AND DOCSADM.SI_BATCH.NAME='BOB''S'"},
    {"get batch, Oracle", BatchGet(O, QStringLiteral("B1")),
     "SELECT TO_CHAR(DOCSADM.SI_BATCH.CREATED, 'HH24:MI:SS'),TO_CHAR(DOCSADM.SI_BATCH.CREATED, "
     "'DD/MM/YYYY'),DOCSADM.SI_BATCH.QA_COMPLETE, "
     "DOCSADM.SI_BATCH.QA_USER,QA_USER00.FULL_NAME,QA_USER00.USER_ID,DOCSADM.SI_BATCH.USERTO, "
     "USERTO01.FULL_NAME,USERTO01.USER_ID,DOCSADM.SI_BATCH.PAGES,DOCSADM.SI_BATCH.MESSAGE, "
     "DOCSADM.SI_BATCH.USERFROM,USERFROM02.FULL_NAME,USERFROM02.USER_ID,DOCSADM.SI_BATCH.INUSEBY, "
     "INUSEBY03.FULL_NAME,INUSEBY03.USER_ID,DOCSADM.SI_BATCH.NAME "
     "FROM DOCSADM.SI_BATCH,DOCSADM.PEOPLE QA_USER00,DOCSADM.PEOPLE USERTO01,DOCSADM.PEOPLE USERFROM02, "
     "DOCSADM.PEOPLE INUSEBY03 WHERE DOCSADM.SI_BATCH.QA_USER=QA_USER00.SYSTEM_ID(+) AND "
     "DOCSADM.SI_BATCH.USERTO=USERTO01.SYSTEM_ID(+) AND DOCSADM.SI_BATCH.USERFROM=USERFROM02.SYSTEM_ID(+) "
     "AND DOCSADM.SI_BATCH.INUSEBY=INUSEBY03.SYSTEM_ID(+) AND DOCSADM.SI_BATCH.NAME='B1'"},
    // The insert makes a row only when the name is free; the holder's workstation goes
    // with a holder only.
    {"insert, SQL Server", BatchInsert(S, sampleRow()),
     "INSERT INTO DOCSADM.SI_BATCH (QA_COMPLETE,USERTO,QA_USER,PAGES, "
     "MESSAGE,USERFROM,INUSEBY,NAME,SYSTEM_ID,CREATED, CREATEDTIME,INUSEAT) SELECT 'N',12,13,7,'O''Brien''s "
     "pages -- check',14,15,'BOB''S BATCH',0,GETDATE(), CONVERT(CHAR(8),GETDATE(),8),'SCAN''2' WHERE NOT "
     "EXISTS (SELECT DOCSADM.SI_BATCH.NAME FROM DOCSADM.SI_BATCH WHERE DOCSADM.SI_BATCH.NAME='BOB''S "
     "BATCH')"},
    {"insert, Oracle, unknown users", BatchInsert(O, unknownUsersRow()),
     "INSERT INTO DOCSADM.SI_BATCH (QA_COMPLETE,USERTO,QA_USER,PAGES, MESSAGE,USERFROM,INUSEBY,NAME, "
     "CREATED,INUSEAT) SELECT 'N',0,0,0,'plain',14,0,'B1', TO_DATE(TO_CHAR(SYSDATE, 'DD/MM/YYYY "
     "HH24:MI:SS'), "
     "'DD/MM/YYYY HH24:MI:SS'),NULL FROM DUAL WHERE NOT EXISTS (SELECT DOCSADM.SI_BATCH.NAME FROM "
     "DOCSADM.SI_BATCH WHERE DOCSADM.SI_BATCH.NAME='B1')"},
    // Only the holder at its workstation writes or releases the row.
    {"update",
     BatchUpdate(sampleRow(), QStringLiteral("OLD'NAME"), {QStringLiteral("15"), QStringLiteral("SCAN'2")}),
     "UPDATE DOCSADM.SI_BATCH SET QA_COMPLETE='Y',USERTO=12,QA_USER=13,PAGES=7,MESSAGE='O''Brien''s pages -- "
     "check',USERFROM=14,INUSEBY=15,INUSEAT='SCAN''2',NAME='BOB''S BATCH' WHERE name = 'OLD''NAME' AND "
     "INUSEBY=15 AND INUSEAT='SCAN''2'"},
    {"update, unknown users and a free batch",
     BatchUpdate(unknownUsersRow(), QStringLiteral("B1"), {QStringLiteral("14"), QStringLiteral("WS1")}),
     "UPDATE DOCSADM.SI_BATCH SET QA_COMPLETE='Y',USERTO=0,QA_USER=0,PAGES=0,MESSAGE='plain',USERFROM=14,"
     "INUSEBY=0,INUSEAT=NULL,NAME='B1' WHERE name = 'B1' AND INUSEBY=14 AND INUSEAT='WS1'"},
    // Release and unlock change the hold only.
    {"release", BatchFree(QStringLiteral("BOB'S BATCH"), false, {QStringLiteral("15"), QStringLiteral("WS1")}),
     "UPDATE DOCSADM.SI_BATCH SET INUSEBY=0,INUSEAT=NULL WHERE name ='BOB''S BATCH' AND INUSEBY=15 AND "
     "INUSEAT='WS1'"},
    {"release whoever holds it", BatchFree(QStringLiteral("BOB'S BATCH"), false),
     "UPDATE DOCSADM.SI_BATCH SET INUSEBY=0,INUSEAT=NULL WHERE name ='BOB''S BATCH'"},
    {"unlock", BatchFree(QStringLiteral("BOB'S BATCH"), true),
     "UPDATE DOCSADM.SI_BATCH SET INUSEBY=0,INUSEAT=NULL WHERE name = 'BOB''S BATCH'"},
    {"lock", BatchLock({QStringLiteral("15"), QStringLiteral("WS1")}, QStringLiteral("BOB'S")),
     "UPDATE DOCSADM.SI_BATCH SET INUSEBY=15,INUSEAT='WS1' WHERE name = 'BOB''S' AND (INUSEBY=0 OR INUSEBY "
     "IS "
     "NULL)"},
    {"lock, unknown user", BatchLock({QString(), QStringLiteral("WS1")}, QStringLiteral("B1")),
     "UPDATE DOCSADM.SI_BATCH SET INUSEBY=0,INUSEAT='WS1' WHERE name = 'B1' AND (INUSEBY=0 OR INUSEBY IS "
     "NULL)"},
    {"take over a lock left here",
     BatchTakeOver({QStringLiteral("15"), QStringLiteral("WS1#9.8")}, QStringLiteral("BOB'S"),
                   QStringLiteral("WS1#7.6")),
     "UPDATE DOCSADM.SI_BATCH SET INUSEAT='WS1#9.8' WHERE name = 'BOB''S' AND INUSEBY=15 AND "
     "INUSEAT='WS1#7.6'"},
    {"delete", BatchDelete(QStringLiteral("BOB'S")), "DELETE FROM DOCSADM.SI_BATCH WHERE NAME = 'BOB''S'"},
    {"delete by its holder",
     BatchDeleteHeld(QStringLiteral("BOB'S"), {QStringLiteral("15"), QStringLiteral("W'1")}),
     "DELETE FROM DOCSADM.SI_BATCH WHERE NAME = 'BOB''S' AND INUSEBY=15 AND INUSEAT='W''1'"},
    {"name exists, SQL Server", BatchNameExists(S, QStringLiteral("B1")),
     "SELECT DOCSADM.SI_BATCH.NAME,DOCSADM.SI_BATCH.SYSTEM_ID FROM DOCSADM.SI_BATCH WHERE "
     "DOCSADM.SI_BATCH.NAME='B1'"},
    {"name exists, Oracle", BatchNameExists(O, QStringLiteral("B'1")),
     "SELECT DOCSADM.SI_BATCH.NAME FROM DOCSADM.SI_BATCH WHERE DOCSADM.SI_BATCH.NAME='B''1'"},
    {"free row", BatchFreeRow(QStringLiteral("B1")),
     "SELECT DOCSADM.SI_BATCH.INUSEBY,DOCSADM.SI_BATCH.NAME FROM DOCSADM.SI_BATCH WHERE "
     "(DOCSADM.SI_BATCH.INUSEBY=0 OR DOCSADM.SI_BATCH.INUSEBY IS NULL) AND DOCSADM.SI_BATCH.NAME='B1'"},
    {"held by", BatchHeldBy({QStringLiteral("15"), QStringLiteral("WS1")}, QStringLiteral("B1")),
     "SELECT DOCSADM.SI_BATCH.INUSEBY,DOCSADM.SI_BATCH.NAME FROM DOCSADM.SI_BATCH WHERE "
     "DOCSADM.SI_BATCH.INUSEBY=15 AND DOCSADM.SI_BATCH.INUSEAT='WS1' AND DOCSADM.SI_BATCH.NAME='B1'"},
    {"holder's workstation", BatchHolderWorkstation(QStringLiteral("B'1")),
     "SELECT DOCSADM.SI_BATCH.INUSEAT FROM DOCSADM.SI_BATCH WHERE DOCSADM.SI_BATCH.NAME='B''1'"},
    {"holder, SQL Server", BatchHolderOf(S, QStringLiteral("B'1")),
     "SELECT INUSEBY03.USER_ID,DOCSADM.SI_BATCH.INUSEAT,DOCSADM.SI_BATCH.INUSEBY FROM DOCSADM.SI_BATCH,"
     "DOCSADM.PEOPLE INUSEBY03 WHERE DOCSADM.SI_BATCH.INUSEBY*=INUSEBY03.SYSTEM_ID AND "
     "DOCSADM.SI_BATCH.NAME='B''1'"},
    {"holder, Oracle", BatchHolderOf(O, QStringLiteral("B1")),
     "SELECT INUSEBY03.USER_ID,DOCSADM.SI_BATCH.INUSEAT,DOCSADM.SI_BATCH.INUSEBY FROM DOCSADM.SI_BATCH,"
     "DOCSADM.PEOPLE INUSEBY03 WHERE DOCSADM.SI_BATCH.INUSEBY=INUSEBY03.SYSTEM_ID(+) AND "
     "DOCSADM.SI_BATCH.NAME='B1'"},
    // A statement narrowed to the chosen row of a doubled name; a missing row key narrows nothing.
    {"lock of a chosen row", OfBatchRow(BatchLock(BatchHolder{QStringLiteral("7"), QStringLiteral("WS")}, QStringLiteral("B1")), QStringLiteral("42")),
     "UPDATE DOCSADM.SI_BATCH SET INUSEBY=7,INUSEAT='WS' WHERE name = 'B1' AND (INUSEBY=0 OR INUSEBY IS NULL) "
     "AND DOCSADM.SI_BATCH.SYSTEM_ID=42"},
    {"delete of a chosen row", OfBatchRow(BatchDelete(QStringLiteral("B1")), QStringLiteral(" 42 ")),
     "DELETE FROM DOCSADM.SI_BATCH WHERE NAME = 'B1' AND DOCSADM.SI_BATCH.SYSTEM_ID=42"},
    {"no row key", OfBatchRow(BatchDelete(QStringLiteral("B1")), QString()),
     "DELETE FROM DOCSADM.SI_BATCH WHERE NAME = 'B1'"},
    {"row key 0", OfBatchRow(BatchDelete(QStringLiteral("B1")), QStringLiteral("0")),
     "DELETE FROM DOCSADM.SI_BATCH WHERE NAME = 'B1'"},
    {"row key that is no number", OfBatchRow(BatchDelete(QStringLiteral("B1")), QStringLiteral("1 OR 1=1")),
     "DELETE FROM DOCSADM.SI_BATCH WHERE NAME = 'B1'"},
    {"a refused statement stays refused", OfBatchRow(CurrentUserGroups(S, QStringLiteral("A;DROP")), QStringLiteral("42")),
     nullptr},
    {"doubled names", BatchDoubledNames(),
     "SELECT NAME, COUNT(*) FROM DOCSADM.SI_BATCH GROUP BY NAME HAVING COUNT(*) > 1"},
};

// The runs are named by position, as Library/DocsSqlStatements.Text/0 and so on. A row added in
// the middle of the table renumbers those after it, which matters to a filter that picks a run by
// number; adding at the end does not.
INSTANTIATE_TEST_SUITE_P(Library, DocsSqlStatements, testing::ValuesIn(kCases));

// Joins the two builders the way the list uses them: DefaultJoinClause makes the WHERE for a role,
// and BatchList puts it behind the columns and tables.
TEST(DocsSqlList, ColumnsAndDefaultClauses)
{
    // For the role All the four joins are outer ones, so a batch is listed even when its QA user,
    // profile user, scan user or holder is not in PEOPLE. The std::string is needed because two
    // character pointers cannot be added.
    EXPECT_EQ(BatchList(S, DefaultJoinClause(S, BatchRole::All)).sql.toStdString(),
              std::string(kListSqlServerHead) + " WHERE DOCSADM.SI_BATCH.QA_USER*=QA_USER00.SYSTEM_ID AND "
                                                "DOCSADM.SI_BATCH.USERTO*=USERTO01.SYSTEM_ID "
                                                "AND DOCSADM.SI_BATCH.USERFROM*=USERFROM02.SYSTEM_ID AND "
                                                "DOCSADM.SI_BATCH.INUSEBY*=INUSEBY03.SYSTEM_ID ");
    // For ScanAndProfile the QA, profile and scan users are joined with a plain "=", so a batch
    // lacking one of them in PEOPLE drops out of the list. Only the holder stays an outer join;
    // without that a batch nobody holds, with INUSEBY 0 or null, would vanish as well.
    EXPECT_EQ(
        BatchList(O, DefaultJoinClause(O, BatchRole::ScanAndProfile)).sql.toStdString(),
        std::string(
            "SELECT to_char(DOCSADM.SI_BATCH.CREATED, 'HH24:MI:SS'),  to_char(DOCSADM.SI_BATCH.CREATED, "
            "'DD/MM/YYYY'),DOCSADM.SI_BATCH.QA_COMPLETE,  "
            "DOCSADM.SI_BATCH.QA_USER,QA_USER00.FULL_NAME,QA_USER00.USER_ID,"
            "DOCSADM.SI_BATCH.USERTO,  USERTO01.FULL_NAME,USERTO01.USER_ID,DOCSADM.SI_BATCH.PAGES,"
            "DOCSADM.SI_BATCH.MESSAGE,  DOCSADM.SI_BATCH.USERFROM,USERFROM02.FULL_NAME,"
            "USERFROM02.USER_ID,DOCSADM.SI_BATCH.INUSEBY,  INUSEBY03.Full_Name , INUSEBY03.User_ID, "
            "DOCSADM.SI_BATCH.Name, DOCSADM.SI_BATCH.System_ID  FROM DOCSADM.SI_BATCH,DOCSADM.PEOPLE QA_USER00,DOCSADM.PEOPLE "
            "USERTO01,  DOCSADM.PEOPLE USERFROM02,DOCSADM.PEOPLE INUSEBY03 ") +
            " WHERE DOCSADM.SI_BATCH.QA_USER=QA_USER00.SYSTEM_ID AND "
            "DOCSADM.SI_BATCH.USERTO=USERTO01.SYSTEM_ID "
            "AND DOCSADM.SI_BATCH.USERFROM=USERFROM02.SYSTEM_ID AND "
            "DOCSADM.SI_BATCH.INUSEBY=INUSEBY03.SYSTEM_ID(+) ");
}

// The criteria texts of the batch list's filters, by role.
struct CriteriaCase
{
    const char* what;
    Dialect dialect;
    // The role limits the rows to those of the current user: Scan matches the QA or scan user,
    // Profile the profile user, ScanAndProfile any of the three, and All sets no limit. The
    // columns a role tests are joined with a plain "=", the others stay outer joins unless a
    // filter needs them.
    BatchRole role;
    BatchCriteria criteria;
    // An empty string is not a refusal. The role All without filters gives an accepted statement
    // with no text at all, not even the join clause.
    const char* expected; // nullptr: refused
};

// A second overload, chosen by the parameter type; it too has to stay in the namespace of its
// struct.
void PrintTo(const CriteriaCase& c, std::ostream* os)
{
    *os << c.what;
}

// A parameterized suite has one parameter type, so the criteria rows need a fixture of their own
// beside DocsSqlStatements.
class DocsSqlCriteria : public testing::TestWithParam<CriteriaCase>
{
};

TEST_P(DocsSqlCriteria, Text)
{
    const CriteriaCase& c = GetParam();
    // Here the builder runs inside the test, not while the table is filled. "ME" is the current
    // user in each row and turns up only in the texts of the roles that limit the list to that
    // user.
    const Statement s = ReturnCriteria(c.dialect, c.role, QStringLiteral("ME"), c.criteria);
    // As in the statement test, the return keeps the null pointer away from std::string.
    if (!c.expected) {
        EXPECT_FALSE(s.ok()) << s.sql.toStdString();
        return;
    }
    EXPECT_TRUE(s.ok()) << s.refused.toStdString();
    EXPECT_EQ(s.sql.toStdString(), std::string(c.expected));
}

// A filter on a person turns that person's outer join into a plain one. With the QA user "JS" and
// the role All, QA_USER*= becomes QA_USER= and "qa_user00.user_id = 'JS'" is added. QA and profile
// user together are combined with "or", while QA complete is added with "and". The user "%"
// becomes like '%', which with the plain join finds batches that have such a user. The name filter
// becomes a prefix, so O'B gives like 'O''B%'. The filters share one pair of brackets, which keeps
// their "or" from reaching past the role's limit.
const CriteriaCase kCriteria[] = {
    {"all, none", S, BatchRole::All, criteria("", "", "", "", "", ""), ""},
    {"all, name prefix with a quote", S, BatchRole::All, criteria("O'B", "", "", "", "", ""),
     " WHERE DOCSADM.SI_BATCH.QA_USER*=QA_USER00.SYSTEM_ID AND DOCSADM.SI_BATCH.USERTO*=USERTO01.SYSTEM_ID "
     "AND "
     "DOCSADM.SI_BATCH.USERFROM*=USERFROM02.SYSTEM_ID AND DOCSADM.SI_BATCH.INUSEBY*=INUSEBY03.SYSTEM_ID  and "
     "( "
     "docsadm.si_batch.name like 'O''B%' escape '!' )"},
    {"all, QA and profile user", O, BatchRole::All, criteria("", "", "JS", "JS", "", ""),
     " WHERE DOCSADM.SI_BATCH.QA_USER=QA_USER00.SYSTEM_ID AND DOCSADM.SI_BATCH.USERTO=USERTO01.SYSTEM_ID AND "
     "DOCSADM.SI_BATCH.USERFROM=USERFROM02.SYSTEM_ID(+) AND DOCSADM.SI_BATCH.INUSEBY=INUSEBY03.SYSTEM_ID(+)  "
     "and ( "
     "qa_user00.user_id = 'JS'  or  userto01.user_id = 'JS' )"},
    {"all, QA user and QA complete", S, BatchRole::All, criteria("", "", "JS", "", "", "N"),
     " WHERE DOCSADM.SI_BATCH.QA_USER=QA_USER00.SYSTEM_ID AND DOCSADM.SI_BATCH.USERTO*=USERTO01.SYSTEM_ID "
     "AND "
     "DOCSADM.SI_BATCH.USERFROM*=USERFROM02.SYSTEM_ID AND DOCSADM.SI_BATCH.INUSEBY*=INUSEBY03.SYSTEM_ID  and "
     "( "
     "qa_user00.user_id = 'JS'  and  docsadm.si_batch.qa_complete = 'N' )"},
    {"all, any profile user awaiting profiling", S, BatchRole::All, criteria("", "", "", "%", "", "Y"),
     " WHERE DOCSADM.SI_BATCH.QA_USER*=QA_USER00.SYSTEM_ID AND DOCSADM.SI_BATCH.USERTO=USERTO01.SYSTEM_ID "
     "AND "
     "DOCSADM.SI_BATCH.USERFROM*=USERFROM02.SYSTEM_ID AND DOCSADM.SI_BATCH.INUSEBY*=INUSEBY03.SYSTEM_ID  and "
     "( "
     "userto01.user_id like '%'  and  docsadm.si_batch.qa_complete = 'Y' )"},
    {"all, in use", S, BatchRole::All, criteria("", "", "", "", "7", ""),
     " WHERE DOCSADM.SI_BATCH.QA_USER*=QA_USER00.SYSTEM_ID AND DOCSADM.SI_BATCH.USERTO*=USERTO01.SYSTEM_ID "
     "AND "
     "DOCSADM.SI_BATCH.USERFROM*=USERFROM02.SYSTEM_ID AND DOCSADM.SI_BATCH.INUSEBY=INUSEBY03.SYSTEM_ID  and "
     "( "
     "docsadm.si_batch.inuseby = '7' )"},
    {"scan and profile, none", S, BatchRole::ScanAndProfile, criteria("", "", "", "", "", ""),
     " WHERE DOCSADM.SI_BATCH.QA_USER=QA_USER00.SYSTEM_ID AND DOCSADM.SI_BATCH.USERTO=USERTO01.SYSTEM_ID AND "
     "DOCSADM.SI_BATCH.USERFROM=USERFROM02.SYSTEM_ID AND DOCSADM.SI_BATCH.INUSEBY*=INUSEBY03.SYSTEM_ID  and  "
     "(qa_user00.user_id = 'ME' or userfrom02.user_id = 'ME' or userto01.user_id = 'ME')"},
    {"scan and profile, any QA or profile user", O, BatchRole::ScanAndProfile,
     criteria("", "", "%", "%", "", ""),
     " WHERE DOCSADM.SI_BATCH.QA_USER=QA_USER00.SYSTEM_ID AND DOCSADM.SI_BATCH.USERTO=USERTO01.SYSTEM_ID AND "
     "DOCSADM.SI_BATCH.USERFROM=USERFROM02.SYSTEM_ID AND DOCSADM.SI_BATCH.INUSEBY=INUSEBY03.SYSTEM_ID(+)  "
     "and  "
     "(qa_user00.user_id = 'ME' or userfrom02.user_id = 'ME' or userto01.user_id = 'ME') and ( "
     "qa_user00.user_id "
     "like '%'  or  userto01.user_id like '%' )"},
    {"scan, scanned by", S, BatchRole::Scan, criteria("", "AB", "", "", "", ""),
     " WHERE DOCSADM.SI_BATCH.QA_USER=QA_USER00.SYSTEM_ID AND DOCSADM.SI_BATCH.USERTO*=USERTO01.SYSTEM_ID "
     "AND "
     "DOCSADM.SI_BATCH.USERFROM=USERFROM02.SYSTEM_ID AND DOCSADM.SI_BATCH.INUSEBY*=INUSEBY03.SYSTEM_ID  and  "
     "(qa_user00.user_id = 'ME' or userfrom02.user_id = 'ME') and ( userfrom02.user_id = 'AB' )"},
    {"profile, in use", S, BatchRole::Profile, criteria("", "", "", "", "3", ""),
     " WHERE DOCSADM.SI_BATCH.QA_USER*=QA_USER00.SYSTEM_ID AND DOCSADM.SI_BATCH.USERTO=USERTO01.SYSTEM_ID "
     "AND "
     "DOCSADM.SI_BATCH.USERFROM*=USERFROM02.SYSTEM_ID AND DOCSADM.SI_BATCH.INUSEBY=INUSEBY03.SYSTEM_ID  and  "
     "userto01.user_id = 'ME' and ( docsadm.si_batch.inuseby = '3' )"},
    {"all, scan user with a quote", S, BatchRole::All, criteria("", "A'B", "", "", "", ""), nullptr},
    {"all, QA user with a blank", S, BatchRole::All, criteria("", "", "A B", "", "", "N"), nullptr},
};

// The prefix Library can be used again because the suite name differs; the runs are
// Library/DocsSqlCriteria.Text/0 and up.
INSTANTIATE_TEST_SUITE_P(Library, DocsSqlCriteria, testing::ValuesIn(kCriteria));

// Checks the small helpers directly, so that a wrong escape or number shows here by itself and not
// only inside a long statement.
TEST(DocsSqlValues, IdsTextsAndNumbers)
{
    // Beside letters and digits these punctuation marks are accepted: underscore, dot, hyphen, at
    // sign and dollar sign.
    EXPECT_TRUE(IsValidId(QStringLiteral("Az09_.-@$")));
    // An empty id is accepted, which is why the people lookup without a user is still built, with
    // user_id = ''.
    EXPECT_TRUE(IsValidId(QString()));
    // A login in another script is a login.
    EXPECT_TRUE(IsValidId(QString::fromUtf8("J\xc3\x96RG")));
    // Small accented letters pass like capitals, and an id may begin with one.
    EXPECT_TRUE(IsValidId(QString::fromUtf8("\xc3\xa9t\xc3\xa9")));
    // The last entry holds a no-break space, so blanks outside ASCII are refused too. Its literal
    // is split before the B because a hex escape takes in every hex digit that follows, and B
    // would be read as part of it. A percent sign is refused within an id; the "%" for any user is
    // a case of its own in the criteria. The streamed text names the entry that failed.
    for (const char* bad : {"A B", "A'B", "A\"B", "A%", "A;B", "A\tB", "A)", "A*", "A\xc2\xa0" "B"})
        EXPECT_FALSE(IsValidId(QString::fromUtf8(bad))) << bad;
    // Text doubles the quotes inside the value but does not add the enclosing ones; those belong
    // to the statement around it.
    EXPECT_EQ(Text(QStringLiteral("O'Brien's")), QStringLiteral("O''Brien''s"));
    // A name prefix is matched literally: the pattern characters are escaped, "[" only where
    // SQL Server reads it as a set.
    EXPECT_EQ(DocsSql::StartsWithClause(DocsSql::Dialect::SqlServer, QStringLiteral("A_%![O'")),
              QStringLiteral(" like 'A!_!%!!![O''%' escape '!' "));
    // The same prefix, but "[" stays bare. Oracle accepts the escape sign only before "%", "_" or
    // itself and reports an error for any other, so "![" must not appear here.
    EXPECT_EQ(DocsSql::StartsWithClause(DocsSql::Dialect::Oracle, QStringLiteral("A_%![O'")),
              QStringLiteral(" like 'A!_!%!![O''%' escape '!' "));
    // Only the ASCII letters are raised; the a-umlaut stays small. A plain toUpper() would change
    // it and fail this check.
    EXPECT_EQ(DocsSql::BatchNameCapitals(QString::fromUtf8("inv b\xc3\xa4r")), QString::fromUtf8("INV B\xc3\xa4R"));
    // Quotes that are already doubled are doubled again, from two to four. A value must therefore
    // go through Text exactly once on its way into a statement.
    EXPECT_EQ(Text(QStringLiteral("''")), QStringLiteral("''''"));
    EXPECT_EQ(Number(QStringLiteral("42")), QStringLiteral("42"));
    // Blanks around the number are dropped, so a row key of " 42 " narrows a statement just as
    // "42" does.
    EXPECT_EQ(Number(QStringLiteral(" 42 ")), QStringLiteral("42"));
    // A missing value gives 0 and not an empty text, which would leave a gap in the statement.
    // OfBatchRow adds no condition for a key of 0, so there a missing key leaves the statement as
    // it was.
    EXPECT_EQ(Number(QString()), QStringLiteral("0"));
    // Not rounded or cut to 4: a fraction counts as no number.
    EXPECT_EQ(Number(QStringLiteral("4.5")), QStringLiteral("0"));
    // Leading digits are not enough. The result is 0 and not 1, and nothing of the rest of the
    // text reaches the statement.
    EXPECT_EQ(Number(QStringLiteral("1 OR 1=1")), QStringLiteral("0"));
}

} // namespace docs_sql_test
