/*
 * Builds the SQL of the library requests for SQL Server or Oracle and sends it through the relay.
 * Builders pass outside values through Text (quotes doubled), Id (checked, may refuse) or Number
 * (unreadable becomes 0), and return a Statement that holds either SQL or a refusal. The refusal
 * travels inside the Statement, so a builder needs no error path and Send reports it. Nothing is
 * remembered between calls: who holds a batch is tested by the WHERE conditions of the statements
 * themselves.
 */
#include "audit/library/DocsSql.h"

#include "audit/library/Docs_Code.h"
#include "foundation/Debug_Code.h"
#include "foundation/StartupGlobals.h"
#include "platform/net/RelayConnection.h"

#include <cstring>

namespace DocsSql {

namespace {

// A constant, not a QString: the statements may be built during static initialisation.
constexpr QLatin1Char kSqlQuote('\'');

// The first refusal among the pieces, or none.
QString sqlFirstRefusal(std::initializer_list<const Piece*> pieces)
{
    // The order of the list decides which refusal the user sees when several pieces are bad.
    for (const Piece* p : pieces) {
        if (!p->refused.isEmpty()) return p->refused;
    }
    return QString();
}

// A refusal wins over the SQL. Builders can therefore join their text without testing each piece:
// a refused id leaves an empty gap in the SQL, but that SQL is dropped here and never reaches
// Send.
Statement sqlStatement(const QString& sql, const QString& refused = QString())
{
    if (!refused.isEmpty()) return Statement{QString(), refused};
    return Statement{sql, QString()};
}

[[nodiscard]] bool isSqlServer(Dialect dialect)
{
    return dialect == Dialect::SqlServer;
}

} // namespace

// Read anew at each call. The builders take the dialect as an argument, so all parts of one
// statement agree on it.
Dialect CurrentDialect()
{
    return Startup().DocsNotOracle ? Dialect::SqlServer : Dialect::Oracle;
}

// Makes a value fit between two single quotes: O'Brien becomes O''Brien. The enclosing quotes are
// not added, so the caller must write them on both sides.
QString Text(const QString& value)
{
    QString doubled = value;
    doubled.replace(kSqlQuote, QStringLiteral("''"));
    return doubled;
}

// An empty id passes, since the loop finds nothing to object to; ReturnCriteria depends on that
// for criteria left blank. Letters and digits are judged by Unicode, so accented letters pass too.
bool IsValidId(const QString& id)
{
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        if (c.isLetterOrNumber()) continue;
        // Both range tests must come before strchr. It also finds the terminating zero, so a null
        // character would pass without the second test, and the cast keeps only the low byte:
        // U+2027 would be looked up as 0x27, a single quote.
        if (u < 128 && u != 0 && std::strchr(IdExtraCharacters, static_cast<char>(u)) != nullptr) continue;
        return false;
    }
    return true;
}

// Unlike Text, which repairs any value, this one refuses. The text is left empty on refusal and
// the message goes along to the Statement.
Piece Id(const QString& id)
{
    if (IsValidId(id)) return Piece{id, QString()};
    // Both arguments go to one arg call, so a "%2" inside the bad id is shown as typed and not
    // replaced.
    return Piece{QString(), QStringLiteral("\"%1\" is not a library id (letters, digits and %2 only): the "
                                           "statement was not sent")
                                .arg(id, QLatin1String(IdExtraCharacters))};
}

// Changes a to z only, by taking 32 from the code: b (98) becomes B (66). Other letters stay as
// they are and the length never changes, which toUpper does not promise (it turns the German sharp
// s into SS).
QString BatchNameCapitals(const QString& name)
{
    QString capitals = name;
    for (QChar& c : capitals)
        if (c.unicode() >= u'a' && c.unicode() <= u'z') c = QChar(c.unicode() - (u'a' - u'A'));
    return capitals;
}

// The prefix is matched literally, with "!" as the escape character. "A_1%" gives like 'A!_1!%%'
// escape '!': the last "%" is the only wildcard. "!" itself is escaped too, or it would swallow
// the meaning of the character after it. An empty prefix matches any name that is not NULL.
QString StartsWithClause(Dialect dialect, const QString& prefix)
{
    // SQL Server reads "[" as the start of a set of characters; Oracle takes it as it is and
    // refuses an escape before it.
    QString pattern;
    // The quotes are doubled before the escaping; the loop copies them unchanged, so the two steps
    // do not disturb each other.
    for (const QChar c : Text(prefix)) {
        if (c == u'!' || c == u'%' || c == u'_' || (c == u'[' && isSqlServer(dialect))) pattern += u'!';
        pattern += c;
    }
    return QStringLiteral(" like '") + pattern + QStringLiteral("%' escape '!' ");
}

// The result is written without quotes, so it must be a plain number whatever comes in. " 007 "
// gives 7; an empty text, "12a" and a number beyond 64 bits all give 0. No refusal is raised, so a
// bad id quietly becomes a search for id 0.
QString Number(const QString& value)
{
    bool ok = false;
    const qlonglong n = value.trimmed().toLongLong(&ok);
    return ok ? QString::number(n) : QStringLiteral("0");
}

namespace {
// The statements built here hold no "||" and no "|" before a closing quote of their own:
// either comes from a value. (What no request may carry, ExecuteTarvixSQL refuses.)
QString carriedValueRefusal(const QString& sql)
{
    // The finished SQL is searched, not the single values, so one test covers whatever the builder
    // put in. A message of "ready|" shows up as ready|' once its closing quote is added, which the
    // second test catches.
    if (sql.contains(QLatin1String(RelayProtocol::Separator)))
        return QStringLiteral("a value holds \"%1\"").arg(QLatin1String(RelayProtocol::Separator));
    if (sql.contains(QLatin1String("|'"))) return QStringLiteral("a value ends with \"|\"");
    return QString();
}
} // namespace

// A statement passes two tests before it is sent: the builder's refusal and the search for
// characters the relay cannot carry. Failing either is logged here under the caller's module and
// procedure. A failure of the request itself is only handed back through *error. On success *error
// is left untouched.
bool Send(const Statement& statement, TarvixResult& result, const QString& module, const QString& procedure,
          QString* error)
{
    const QString carried = statement.ok() ? carriedValueRefusal(statement.sql) : QString();
    if (!statement.ok() || !carried.isEmpty()) {
        // The carried text is filled only for a statement that is ok, so ok() alone tells which of
        // the two refusals this is.
        const QString why = statement.ok() ? QStringLiteral("The statement was not sent to the library: %1 that "
                                                            "the relay cannot bring back (%2)")
                                                 .arg(carried, statement.sql.simplified())
                                           : statement.refused;
        Debug_Code::LogError(module, procedure, why);
        if (error) *error = why;
        // The caller may pass a result that was used before; clearing it keeps old rows from being
        // taken for this answer, and the counts of -1 differ from those of an empty one.
        result.rows.clear();
        result.rowCount = -1;
        result.colCount = -1;
        return false;
    }
    // A local text is used so that a failure without a reason can still be given one before it
    // reaches the caller.
    QString why;
    if (Docs_Code::ExecuteTarvixSQL(statement.sql, result, &why)) return true;
    if (error) *error = why.isEmpty() ? QStringLiteral("The library did not answer") : why;
    return false;
}

// ---- Users and groups ----

namespace {
// Keeps a membership row even when its group is missing, with the group's columns NULL. SQL Server
// puts the star on the side whose rows are kept, Oracle puts (+) on the side that may be missing,
// so the marks stand on opposite sides. The text opens the WHERE clause; callers go on with AND.
QString sqlPeopleGroupsJoin(Dialect dialect)
{
    return isSqlServer(dialect)
               ? QStringLiteral("WHERE DOCSADM.PEOPLEGROUPS.GROUPS_SYSTEM_ID*=GROUPS_SYS00.SYSTEM_ID ")
               : QStringLiteral("WHERE DOCSADM.PEOPLEGROUPS.GROUPS_SYSTEM_ID=GROUPS_SYS00.SYSTEM_ID(+) ");
}
} // namespace

// Gives one row for each group the user belongs to. The user id is compared as given, with no
// change of case.
Statement CurrentUserGroups(Dialect dialect, const QString& userId)
{
    const Piece id = Id(userId);
    return sqlStatement(
        QStringLiteral("SELECT GROUPS_SYS00.GROUP_ID ") +
            QStringLiteral(
                "FROM DOCSADM.PEOPLEGROUPS,DOCSADM.GROUPS GROUPS_SYS00,DOCSADM.PEOPLE PEOPLE_SYS01 ") +
            sqlPeopleGroupsJoin(dialect) +
            QStringLiteral("AND DOCSADM.PEOPLEGROUPS.PEOPLE_SYSTEM_ID=PEOPLE_SYS01.SYSTEM_ID ") +
            QStringLiteral("AND PEOPLE_SYS01.USER_ID='") + id.text + kSqlQuote,
        id.refused);
}

// Lists the members of the three VELMORA groups, so a person in two of them comes back twice. The
// group table is joined strictly and PEOPLE loosely: a membership whose person is missing still
// gives a row, with NULL in the person's columns.
Statement GroupMembers(Dialect dialect)
{
    // Holds only the condition, without WHERE or AND, because it is placed after an AND below. The
    // brackets round the three group names are needed there: AND binds tighter than OR, so without
    // them this join would apply to VELMORA_ADMIN alone.
    const QString join =
        isSqlServer(dialect)
            ? QStringLiteral(" DOCSADM.PEOPLEGROUPS.PEOPLE_SYSTEM_ID*=DOCSADM.PEOPLE.SYSTEM_ID")
            : QStringLiteral(" DOCSADM.PEOPLEGROUPS.PEOPLE_SYSTEM_ID=DOCSADM.PEOPLE.SYSTEM_ID(+)");
    return sqlStatement(
        QStringLiteral("SELECT DOCSADM.PEOPLE.DISABLED,DOCSADM.PEOPLE.FULL_NAME, ") +
        QStringLiteral(" DOCSADM.PEOPLE.User_ID, DOCSADM.PEOPLE.SYSTEM_ID, DOCSADM.GROUPS.GROUP_ID ") +
        QStringLiteral(" FROM DOCSADM.PEOPLEGROUPS,DOCSADM.GROUPS, ") +
        QStringLiteral(
            " DOCSADM.PEOPLE Where DOCSADM.PEOPLEGROUPS.GROUPS_SYSTEM_ID = DOCSADM.GROUPS.System_ID ") +
        QStringLiteral(
            " AND (DOCSADM.GROUPS.GROUP_ID='VELMORA_SCAN' OR DOCSADM.GROUPS.GROUP_ID='VELMORA_PROFILE' ") +
        QStringLiteral(" OR DOCSADM.GROUPS.GROUP_ID='VELMORA_ADMIN') AND ") + join +
        QStringLiteral(" order by full_name"));
}

// The same joins as CurrentUserGroups with more columns. The person's own data is repeated for
// each group: a user in three groups gives three rows with the same name and DISABLED value.
Statement CurrentUserInfo(Dialect dialect, const QString& userId)
{
    const Piece id = Id(userId);
    return sqlStatement(
        QStringLiteral("SELECT DOCSADM.PEOPLEGROUPS.GROUPS_SYSTEM_ID,GROUPS_SYS00.GROUP_ID, ") +
            QStringLiteral("DOCSADM.PEOPLEGROUPS.PEOPLE_SYSTEM_ID,PEOPLE_SYS01.DISABLED, ") +
            QStringLiteral("PEOPLE_SYS01.Full_Name , PEOPLE_SYS01.User_ID ") +
            QStringLiteral("FROM DOCSADM.PEOPLEGROUPS,DOCSADM.GROUPS GROUPS_SYS00, ") +
            QStringLiteral("DOCSADM.PEOPLE PEOPLE_SYS01 ") + sqlPeopleGroupsJoin(dialect) +
            QStringLiteral("AND DOCSADM.PEOPLEGROUPS.PEOPLE_SYSTEM_ID=PEOPLE_SYS01.SYSTEM_ID ") +
            QStringLiteral("AND PEOPLE_SYS01.USER_ID='") + id.text + kSqlQuote,
        id.refused);
}

// An exact match on the user id; an unknown user gives no row, not an error.
Statement PeopleSystemId(const QString& userId)
{
    const Piece id = Id(userId);
    return sqlStatement(QStringLiteral("select system_id from docsadm.people where user_id = '") + id.text +
                            kSqlQuote,
                        id.refused);
}

// A full name may hold spaces and apostrophes, so it goes through Text and not Id. The database
// raises both sides to capitals, so one set of case rules applies to both. Two people with the
// same name give two rows.
Statement PeopleEmailAddress(const QString& fullName)
{
    return sqlStatement(QStringLiteral("Select DOCSADM.PEOPLE.FULL_NAME, DOCSADM.PEOPLE.EMAIL_ADDRESS ") +
                        QStringLiteral(" From DOCSADM.PEOPLE ") +
                        QStringLiteral(" Where upper(DOCSADM.PEOPLE.FULL_NAME) = upper('") + Text(fullName) +
                        QStringLiteral("')"));
}

// ---- Document rights ----

Statement ProfileSystemId(int32_t docNumber)
{
    // The number comes from an int32_t, so it can be joined in without quotes or a check.
    return sqlStatement(QStringLiteral("select system_id from docsadm.profile where docnumber = ") +
                        QString::number(docNumber));
}

// The joins are strict, so a row comes back only when the user has an entry of their own on the
// document; rights held through a group do not show here. A bad user id is refused, but a profile
// id that is not a number becomes 0.
Statement PersonRights(const QString& profileId, const QString& userId)
{
    const Piece id = Id(userId);
    return sqlStatement(
        QStringLiteral("SELECT DOCSADM.SECURITY.ACCESSRIGHTS,DOCSADM.SECURITY.THING, ") +
            QStringLiteral("THING00.SYSTEM_ID,THING00.DEFAULT_RIGHTS,DOCSADM.SECURITY.PERSONORGROUP, ") +
            QStringLiteral("PERSONORGR01.USER_ID FROM DOCSADM.SECURITY,DOCSADM.PROFILE THING00, ") +
            QStringLiteral("DOCSADM.PEOPLE PERSONORGR01 WHERE DOCSADM.SECURITY.THING=THING00.SYSTEM_ID ") +
            QStringLiteral("AND THING00.SYSTEM_ID=") + Number(profileId) +
            QStringLiteral(" AND DOCSADM.SECURITY.PERSONORGROUP=PERSONORGR01.SYSTEM_ID ") +
            QStringLiteral("AND PERSONORGR01.USER_ID='") + id.text + kSqlQuote,
        id.refused);
}

// Gives all the security entries of one document. PERSONORGROUP may hold a person, as PersonRights
// shows, and the outer join keeps such an entry with NULL in PERSONORGR00.SYSTEM_ID. That NULL
// tells it from a group's entry, so a strict join would change the meaning of the answer.
Statement GroupRights(Dialect dialect, const QString& profileId)
{
    const QString join =
        isSqlServer(dialect)
            ? QStringLiteral(
                  " DOCSADM.PROFILE THING01 WHERE DOCSADM.SECURITY.PERSONORGROUP*=PERSONORGR00.SYSTEM_ID ")
            : QStringLiteral(
                  " DOCSADM.PROFILE THING01 WHERE DOCSADM.SECURITY.PERSONORGROUP=PERSONORGR00.SYSTEM_ID(+) ");
    return sqlStatement(
        QStringLiteral("SELECT DOCSADM.SECURITY.PERSONORGROUP,PERSONORGR00.SYSTEM_ID, ") +
        QStringLiteral(" DOCSADM.SECURITY.ACCESSRIGHTS,DOCSADM.SECURITY.THING,THING01.SYSTEM_ID, ") +
        QStringLiteral(" THING01.DEFAULT_RIGHTS FROM DOCSADM.SECURITY,DOCSADM.GROUPS PERSONORGR00, ") + join +
        QStringLiteral(" AND DOCSADM.SECURITY.THING=THING01.SYSTEM_ID AND THING01.SYSTEM_ID=") +
        Number(profileId));
}

// A row comes back exactly when the user is in the group, so the test is whether there are rows.
// The group is given by its system number, not by its GROUP_ID name.
Statement GroupMembership(const QString& userId, const QString& groupId)
{
    const Piece id = Id(userId);
    return sqlStatement(
        QStringLiteral("SELECT DOCSADM.PEOPLEGROUPS.PEOPLE_SYSTEM_ID,PEOPLE_SYS00.USER_ID, ") +
            QStringLiteral("DOCSADM.PEOPLEGROUPS.GROUPS_SYSTEM_ID,GROUPS_SYS01.SYSTEM_ID ") +
            QStringLiteral(
                "FROM DOCSADM.PEOPLEGROUPS,DOCSADM.PEOPLE PEOPLE_SYS00,DOCSADM.GROUPS GROUPS_SYS01 ") +
            QStringLiteral("WHERE DOCSADM.PEOPLEGROUPS.PEOPLE_SYSTEM_ID=PEOPLE_SYS00.SYSTEM_ID ") +
            QStringLiteral("AND PEOPLE_SYS00.USER_ID='") + id.text +
            QStringLiteral("' AND DOCSADM.PEOPLEGROUPS.GROUPS_SYSTEM_ID= ") +
            QStringLiteral("GROUPS_SYS01.SYSTEM_ID AND GROUPS_SYS01.SYSTEM_ID=") + Number(groupId),
        id.refused);
}

// ---- Configuration ----

Statement ConfigValue(const QString& setting)
{
    // VALUE must stay the first column, because ConfigTable_Class reads the answer at position 0,
    // 0. A setting name that Id refuses makes that read fail, which is different from finding no
    // row.
    const Piece key = Id(setting);
    return sqlStatement(QStringLiteral("SELECT DOCSADM.SI_CONFIG.VALUE,DOCSADM.SI_CONFIG.SETTING ") +
                            QStringLiteral("FROM DOCSADM.SI_CONFIG WHERE DOCSADM.SI_CONFIG.SETTING='") +
                            key.text + kSqlQuote,
                        key.refused);
}

// The name is checked by Id, while the value may be any text and is only quoted. An UPDATE that
// matches no row is not an SQL error, so the caller has to know beforehand that the row exists.
Statement ConfigUpdate(const QString& setting, const QString& value)
{
    const Piece key = Id(setting);
    return sqlStatement(QStringLiteral("UPDATE DOCSADM.SI_CONFIG SET VALUE='") + Text(value) +
                            QStringLiteral("' WHERE SETTING = '") + key.text + kSqlQuote,
                        key.refused);
}

// No column names are given, so the values must follow the table's own column order. The SQL
// Server form has two more values in front, 0 and null. Both heads end with an open quote, which
// the setting name continues.
Statement ConfigInsert(Dialect dialect, const QString& setting, const QString& value)
{
    const Piece key = Id(setting);
    const QString head = isSqlServer(dialect)
                             ? QStringLiteral("INSERT INTO DOCSADM.SI_CONFIG VALUES(0,null,'")
                             : QStringLiteral("INSERT INTO DOCSADM.SI_CONFIG VALUES('");
    return sqlStatement(head + key.text + QStringLiteral("','") + Text(value) + QStringLiteral("')"),
                        key.refused);
}

// ---- Batch audit ----

Statement AuditInsert(Dialect dialect, const QString& message, const QString& userSystemId, int16_t action,
                      const QString& batchId)
{
    // SQL Server gets the time in a column of its own: style 8 writes it as hh:mm:ss, which fills
    // the CHAR(8) exactly, as in 14:05:09.
    if (isSqlServer(dialect)) {
        return sqlStatement(
            QStringLiteral("INSERT INTO DOCSADM.SI_AUDIT (MESSAGE,USER_ID,ACTION,BATCH_ID,SYSTEM_ID, "
                           "ACTIVITY_DATE, ACTIVITY_TIME) VALUES ('") +
            Text(message) + QStringLiteral("',") + Number(userSystemId) + QStringLiteral(",") +
            QString::number(action) + QStringLiteral(",'") + Text(batchId) +
            QStringLiteral("',0, GETDATE(), CONVERT(CHAR(8),GETDATE(),8))"));
    }
    // An Oracle DATE holds the time as well, so one column is enough here. Both conversions name
    // their format, so the session's date setting has no effect.
    return sqlStatement(
        QStringLiteral(
            "INSERT INTO DOCSADM.SI_AUDIT (MESSAGE,USER_ID,ACTION,BATCH_ID, ACTIVITY_DATE) VALUES ('") +
        Text(message) + QStringLiteral("',") + Number(userSystemId) + QStringLiteral(",") +
        QString::number(action) + QStringLiteral(",'") + Text(batchId) +
        QStringLiteral("', TO_DATE(TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS'), 'DD/MM/YYYY HH24:MI:SS'))"));
}

// ---- Batch table ----

Statement BatchGet(Dialect dialect, const QString& name)
{
    // The answer is read by position, so the two dialects must keep the same order: counted from
    // 0, the time is 0, the date 1 and NAME 17. SQL Server adds SYSTEM_ID at the end, as 18, where
    // it moves nothing else.
    QString sql;
    if (isSqlServer(dialect)) {
        sql = QStringLiteral(
            "SELECT DOCSADM.SI_BATCH.CREATEDTIME,DOCSADM.SI_BATCH.CREATED,DOCSADM.SI_BATCH.QA_COMPLETE, ");
    } else {
        // Oracle keeps both in CREATED, so it is written out twice to fill the two places that SQL
        // Server takes from two columns.
        sql = QStringLiteral(
            "SELECT TO_CHAR(DOCSADM.SI_BATCH.CREATED, 'HH24:MI:SS'),TO_CHAR(DOCSADM.SI_BATCH.CREATED, "
            "'DD/MM/YYYY'),DOCSADM.SI_BATCH.QA_COMPLETE, ");
    }
    sql +=
        QStringLiteral(
            "DOCSADM.SI_BATCH.QA_USER,QA_USER00.FULL_NAME,QA_USER00.USER_ID,DOCSADM.SI_BATCH.USERTO, ") +
        QStringLiteral(
            "USERTO01.FULL_NAME,USERTO01.USER_ID,DOCSADM.SI_BATCH.PAGES,DOCSADM.SI_BATCH.MESSAGE, ") +
        QStringLiteral(
            "DOCSADM.SI_BATCH.USERFROM,USERFROM02.FULL_NAME,USERFROM02.USER_ID,DOCSADM.SI_BATCH.INUSEBY, ");
    if (isSqlServer(dialect)) {
        sql += QStringLiteral(
            "INUSEBY03.FULL_NAME,INUSEBY03.USER_ID,DOCSADM.SI_BATCH.NAME,DOCSADM.SI_BATCH.SYSTEM_ID ");
    } else {
        sql += QStringLiteral("INUSEBY03.FULL_NAME,INUSEBY03.USER_ID,DOCSADM.SI_BATCH.NAME ");
    }
    // PEOPLE is listed four times under different aliases because a batch refers to four users,
    // each with a name and id of their own.
    sql += QStringLiteral(
        "FROM DOCSADM.SI_BATCH,DOCSADM.PEOPLE QA_USER00,DOCSADM.PEOPLE USERTO01,DOCSADM.PEOPLE USERFROM02, ");
    // All four joins are outer ones. A freed batch has INUSEBY=0, and with a strict join it would
    // drop out of the answer when no person has that number.
    if (isSqlServer(dialect)) {
        sql +=
            QStringLiteral(
                "DOCSADM.PEOPLE INUSEBY03 WHERE DOCSADM.SI_BATCH.QA_USER*=QA_USER00.SYSTEM_ID AND ") +
            QStringLiteral("DOCSADM.SI_BATCH.USERTO*=USERTO01.SYSTEM_ID AND "
                           "DOCSADM.SI_BATCH.USERFROM*=USERFROM02.SYSTEM_ID ") +
            QStringLiteral("AND DOCSADM.SI_BATCH.INUSEBY*=INUSEBY03.SYSTEM_ID AND DOCSADM.SI_BATCH.NAME='");
    } else {
        sql +=
            QStringLiteral(
                "DOCSADM.PEOPLE INUSEBY03 WHERE DOCSADM.SI_BATCH.QA_USER=QA_USER00.SYSTEM_ID(+) AND ") +
            QStringLiteral("DOCSADM.SI_BATCH.USERTO=USERTO01.SYSTEM_ID(+) AND "
                           "DOCSADM.SI_BATCH.USERFROM=USERFROM02.SYSTEM_ID(+) ") +
            QStringLiteral("AND DOCSADM.SI_BATCH.INUSEBY=INUSEBY03.SYSTEM_ID(+) AND DOCSADM.SI_BATCH.NAME='");
    }
    return sqlStatement(sql + Text(name) + kSqlQuote);
}

namespace {
// The INUSEAT value of a row: the holder's workstation, NULL for a row nobody holds.
QString inUseAt(const BatchRow& row)
{
    // Number is applied first, so an empty or unreadable holder counts as nobody, just as it is
    // written to INUSEBY. The two columns thus agree: holder 12 at PC7 gives 'PC7', holder ""
    // gives NULL without quotes.
    if (Number(row.InUseBy) == QLatin1String("0")) return QStringLiteral("NULL");
    return kSqlQuote + Text(row.InUseAt) + kSqlQuote;
}
} // namespace

// Inserts through a SELECT that gives no row when the name is already taken, so the test and the
// insert are one statement. A duplicate name is therefore not an SQL error: the statement succeeds
// and adds nothing.
Statement BatchInsert(Dialect dialect, const BatchRow& row)
{
    QString sql = QStringLiteral("INSERT INTO DOCSADM.SI_BATCH (QA_COMPLETE,USERTO,QA_USER,PAGES, ");
    sql += isSqlServer(dialect)
               ? QStringLiteral(
                     "MESSAGE,USERFROM,INUSEBY,NAME,SYSTEM_ID,CREATED, CREATEDTIME,INUSEAT) SELECT 'N',")
               : QStringLiteral("MESSAGE,USERFROM,INUSEBY,NAME, CREATED,INUSEAT) SELECT 'N',");
    // These values must stand in the order of the column list above: ProfileUser goes to USERTO,
    // QAUser to QA_USER and ScanUser to USERFROM. QA_COMPLETE is always 'N' for a new batch.
    sql += Number(row.ProfileUser) + QStringLiteral(",") + Number(row.QAUser) + QStringLiteral(",") +
           Number(row.Pages) + QStringLiteral(",'") + Text(row.Message) + QStringLiteral("',") +
           Number(row.ScanUser) + QStringLiteral(",") + Number(row.InUseBy) + QStringLiteral(",'") +
           Text(row.Name);
    sql += isSqlServer(dialect)
               ? QStringLiteral("',0,GETDATE(), CONVERT(CHAR(8),GETDATE(),8),")
               : QStringLiteral(
                     "', TO_DATE(TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS'), 'DD/MM/YYYY HH24:MI:SS'),");
    sql += inUseAt(row);
    // Oracle wants a table in a SELECT, and DUAL has exactly one row; SQL Server selects constants
    // without one.
    if (!isSqlServer(dialect)) sql += QStringLiteral(" FROM DUAL");
    sql += QStringLiteral(" WHERE NOT EXISTS (SELECT DOCSADM.SI_BATCH.NAME FROM DOCSADM.SI_BATCH WHERE "
                          "DOCSADM.SI_BATCH.NAME='") +
           Text(row.Name) + QStringLiteral("')");
    return sqlStatement(sql);
}

namespace {
// "UPDATE DOCSADM.SI_BATCH SET ..." up to and including INUSEBY's value.
QString sqlBatchSetHead(const BatchRow& row)
{
    // The text stops right after "INUSEBY=", so the caller must append the holder's number next.
    return QStringLiteral("UPDATE DOCSADM.SI_BATCH SET QA_COMPLETE='") + Text(row.QAComplete) +
           QStringLiteral("',USERTO=") + Number(row.ProfileUser) + QStringLiteral(",QA_USER=") +
           Number(row.QAUser) + QStringLiteral(",PAGES=") + Number(row.Pages) + QStringLiteral(",MESSAGE='") +
           Text(row.Message) + QStringLiteral("',USERFROM=") + Number(row.ScanUser) +
           QStringLiteral(",INUSEBY=");
}

// " AND INUSEBY=id AND INUSEAT='workstation'": the row's holder is holder.
QString sqlHeldBy(const BatchHolder& holder)
{
    // A lock belongs to a user at a workstation, so the same user at another machine does not
    // match. The text starts with AND and can only follow an existing WHERE condition. A free row
    // has INUSEAT NULL, which equals no text, so it never matches either.
    return QStringLiteral(" AND INUSEBY=") + Number(holder.id) + QStringLiteral(" AND INUSEAT='") +
           Text(holder.workstation) + kSqlQuote;
}
} // namespace

// The key is the name the row has now and row.Name the one it gets, so a rename and the other
// changes are one step. In the same way holder is who must hold the row now, while row.InUseBy is
// who holds it afterwards. If the lock has been lost, no row matches and nothing is overwritten.
Statement BatchUpdate(const BatchRow& row, const QString& key, const BatchHolder& holder)
{
    return sqlStatement(sqlBatchSetHead(row) + Number(row.InUseBy) + QStringLiteral(",INUSEAT=") +
                        inUseAt(row) + QStringLiteral(",NAME='") + Text(row.Name) +
                        QStringLiteral("' WHERE name = '") + Text(key) + kSqlQuote + sqlHeldBy(holder));
}

// With an empty holder id the batch is freed whoever holds it; otherwise only that holder's lock
// is released. Both columns are cleared together, so no workstation name is left on a free row.
// The flag changes only a blank in the text.
Statement BatchFree(const QString& name, bool unlockForm, const BatchHolder& holder)
{
    return sqlStatement(QStringLiteral("UPDATE DOCSADM.SI_BATCH SET INUSEBY=0,INUSEAT=NULL") +
                        (unlockForm ? QStringLiteral(" WHERE name = '") : QStringLiteral(" WHERE name ='")) +
                        Text(name) + kSqlQuote + (holder.id.isEmpty() ? QString() : sqlHeldBy(holder)));
}

// The test for a free row and the taking of it are one UPDATE, so when two workstations try
// together only one finds the row free. Both 0 and NULL count as free. The brackets keep the OR
// from reaching past the name: without them any row with a NULL holder would be locked as well.
Statement BatchLock(const BatchHolder& locker, const QString& name)
{
    return sqlStatement(QStringLiteral("UPDATE DOCSADM.SI_BATCH SET INUSEBY=") + Number(locker.id) +
                        QStringLiteral(",INUSEAT='") + Text(locker.workstation) +
                        QStringLiteral("' WHERE name = '") + Text(name) +
                        QStringLiteral("' AND (INUSEBY=0 OR INUSEBY IS NULL)"));
}

// Moves a user's own lock to another workstation name without freeing it in between. With user 12,
// former tag PC7 and new workstation PC9, only a row held by 12 at PC7 changes to PC9; a lock of
// another user is left alone.
Statement BatchTakeOver(const BatchHolder& locker, const QString& name, const QString& formerTag)
{
    return sqlStatement(QStringLiteral("UPDATE DOCSADM.SI_BATCH SET INUSEAT='") + Text(locker.workstation) +
                        QStringLiteral("' WHERE name = '") + Text(name) + kSqlQuote +
                        sqlHeldBy(BatchHolder{locker.id, formerTag}));
}

// Deletes by name alone, whether or not someone holds the batch.
Statement BatchDelete(const QString& name)
{
    return sqlStatement(QStringLiteral("DELETE FROM DOCSADM.SI_BATCH WHERE NAME = '") + Text(name) +
                        kSqlQuote);
}

// Deletes only while the given holder has the lock; when the lock has gone to someone else, no row
// matches and the batch stays.
Statement BatchDeleteHeld(const QString& name, const BatchHolder& holder)
{
    return sqlStatement(QStringLiteral("DELETE FROM DOCSADM.SI_BATCH WHERE NAME = '") + Text(name) +
                        kSqlQuote + sqlHeldBy(holder));
}

// Whether any row comes back is the answer; the holder plays no part.
Statement BatchNameExists(Dialect dialect, const QString& name)
{
    return sqlStatement(
        (isSqlServer(dialect) ? QStringLiteral("SELECT DOCSADM.SI_BATCH.NAME,DOCSADM.SI_BATCH.SYSTEM_ID ")
                              : QStringLiteral("SELECT DOCSADM.SI_BATCH.NAME ")) +
        QStringLiteral("FROM DOCSADM.SI_BATCH WHERE DOCSADM.SI_BATCH.NAME='") + Text(name) + kSqlQuote);
}

// A row comes back only when the batch exists and is free. An empty answer does not tell a missing
// batch from a held one; BatchNameExists can.
Statement BatchFreeRow(const QString& name)
{
    return sqlStatement(
        QStringLiteral("SELECT DOCSADM.SI_BATCH.INUSEBY,DOCSADM.SI_BATCH.NAME FROM DOCSADM.SI_BATCH ") +
        QStringLiteral("WHERE (DOCSADM.SI_BATCH.INUSEBY=0 OR DOCSADM.SI_BATCH.INUSEBY IS NULL) AND "
                       "DOCSADM.SI_BATCH.NAME='") +
        Text(name) + kSqlQuote);
}

// The reading counterpart of the condition in sqlHeldBy: user and workstation must both match.
Statement BatchHeldBy(const BatchHolder& holder, const QString& name)
{
    return sqlStatement(
        QStringLiteral("SELECT DOCSADM.SI_BATCH.INUSEBY,DOCSADM.SI_BATCH.NAME FROM DOCSADM.SI_BATCH ") +
        QStringLiteral("WHERE DOCSADM.SI_BATCH.INUSEBY=") + Number(holder.id) +
        QStringLiteral(" AND DOCSADM.SI_BATCH.INUSEAT='") + Text(holder.workstation) +
        QStringLiteral("' AND DOCSADM.SI_BATCH.NAME='") + Text(name) + kSqlQuote);
}

// A free batch gives a row with NULL, a missing batch gives no row, so the two can be told apart.
Statement BatchHolderWorkstation(const QString& name)
{
    return sqlStatement(QStringLiteral("SELECT DOCSADM.SI_BATCH.INUSEAT FROM DOCSADM.SI_BATCH WHERE "
                                       "DOCSADM.SI_BATCH.NAME='") +
                        Text(name) + kSqlQuote);
}

// Tests whether the table has the column. 1=0 keeps rows from being returned, but the database
// must still resolve the name, so an unknown column makes the request fail. A column name cannot
// be put in quotes as a value, which is why it goes through Id.
Statement BatchColumnProbe(const QString& column)
{
    const Piece id = Id(column);
    return sqlStatement(QStringLiteral("SELECT DOCSADM.SI_BATCH.") + id.text +
                            QStringLiteral(" FROM DOCSADM.SI_BATCH WHERE 1=0"),
                        id.refused);
}

// The outer join keeps a free batch in the answer with a NULL user id. An empty answer then means
// only that there is no batch of that name.
Statement BatchHolderOf(Dialect dialect, const QString& name)
{
    const QString join = isSqlServer(dialect)
                             ? QStringLiteral("WHERE DOCSADM.SI_BATCH.INUSEBY*=INUSEBY03.SYSTEM_ID ")
                             : QStringLiteral("WHERE DOCSADM.SI_BATCH.INUSEBY=INUSEBY03.SYSTEM_ID(+) ");
    return sqlStatement(
        QStringLiteral("SELECT INUSEBY03.USER_ID,DOCSADM.SI_BATCH.INUSEAT,DOCSADM.SI_BATCH.INUSEBY ") +
        QStringLiteral("FROM DOCSADM.SI_BATCH,DOCSADM.PEOPLE INUSEBY03 ") + join +
        QStringLiteral("AND DOCSADM.SI_BATCH.NAME='") + Text(name) + kSqlQuote);
}

// Narrows a statement on batches to one row, for names that occur more than once. It only adds
// text at the end, so the statement must finish inside a WHERE clause: a delete of batch A with id
// 42 ends in NAME = 'A' AND DOCSADM.SI_BATCH.SYSTEM_ID=42. A refused statement passes through with
// its reason, and an id that is 0 or unreadable adds nothing.
Statement OfBatchRow(const Statement& statement, const QString& systemId)
{
    const QString id = Number(systemId);
    if (!statement.ok() || id == QLatin1String("0")) return statement;
    return sqlStatement(statement.sql + QStringLiteral(" AND DOCSADM.SI_BATCH.SYSTEM_ID=") + id);
}

// Finds the names for which a statement by name alone would touch several rows; the second column
// is the number of rows.
Statement BatchDoubledNames()
{
    return sqlStatement(
        QStringLiteral("SELECT NAME, COUNT(*) FROM DOCSADM.SI_BATCH GROUP BY NAME HAVING COUNT(*) > 1"));
}

// ---- The batch list ----

QString JoinClause(Dialect dialect, const char* code)
{
    // Letter i of the code belongs to row i of this table, so the order here fixes the meaning of
    // the join codes below. The code must have at least four letters, as no length is checked.
    static const char* const columns[4][2] = {{"QA_USER", "QA_USER00"},
                                              {"USERTO", "USERTO01"},
                                              {"USERFROM", "USERFROM02"},
                                              {"INUSEBY", "INUSEBY03"}};
    QStringList conditions;
    for (int i = 0; i < 4; ++i) {
        const QString column = QStringLiteral("DOCSADM.SI_BATCH.") + QLatin1String(columns[i][0]);
        const QString key = QLatin1String(columns[i][1]) + QStringLiteral(".SYSTEM_ID");
        // "I" drops a batch whose user has no PEOPLE row; any other letter keeps it with NULL in
        // that user's columns. For "IOOO" on Oracle the first condition is a plain
        // QA_USER=QA_USER00.SYSTEM_ID and the other three end in (+).
        if (code[i] == 'I') {
            conditions << column + QStringLiteral("=") + key;
        } else if (isSqlServer(dialect)) {
            conditions << column + QStringLiteral("*=") + key;
        } else {
            conditions << column + QStringLiteral("=") + key + QStringLiteral("(+)");
        }
    }
    return QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")) + QStringLiteral(" ");
}

namespace {
// Join codes by situation (rows) and role (columns: all, scan and profile, scan, profile).
enum SqlCriteriaSituation {
    // The values count from 0 and pick the row of kSqlJoinCodes, so the order of both must change
    // together.
    NoCriteria,
    ByName,
    ByScanUser,
    ByQAWithProfile,
    ByQAOnly,
    ByProfileUser,
    ByInUse,
    ByQAComplete
};
// The letters stand for QA user, profile user, scan user and in-use user, in that order.
// ByScanUser with the Profile role gives "OIIO": the batch must have a known profile user and scan
// user, while the QA user and the holder may be missing.
const char* const kSqlJoinCodes[8][4] = {
    {"OOOO", "IIIO", "IOIO", "OIOO"}, // no criteria
    {"OOOO", "IIIO", "IOIO", "OIOO"}, // batch name
    {"OOIO", "IIIO", "IOIO", "OIIO"}, // scan user
    {"IIOO", "IIIO", "IIIO", "IIOO"}, // QA user, a profile user also given
    {"IOOO", "IIIO", "IOIO", "IIOO"}, // QA user, no profile user
    {"OIOO", "IIIO", "IIIO", "OIOO"}, // profile user
    {"OOOI", "IIII", "IOII", "OIOI"}, // in-use value
    {"OOOO", "IIIO", "IOIO", "OIOO"}, // QA complete
};
// The switch fixes the columns by name, so they do not depend on how BatchRole is numbered. A
// value outside the enum gets the column for all batches.
int sqlRoleColumn(BatchRole role)
{
    switch (role) {
    case BatchRole::All:
        return 0;
    case BatchRole::ScanAndProfile:
        return 1;
    case BatchRole::Scan:
        return 2;
    case BatchRole::Profile:
        return 3;
    }
    return 0;
}
// A user criterion: the id, or "%" for any user.
Piece sqlUserCriterion(const QString& user)
{
    // "%" is let through without the id check. An empty criterion goes on to Id, which accepts it,
    // so one left blank raises no refusal.
    if (user == QStringLiteral("%")) return Piece{user, QString()};
    return Id(user);
}
} // namespace

QString DefaultJoinClause(Dialect dialect, BatchRole role)
{
    return JoinClause(dialect, kSqlJoinCodes[NoCriteria][sqlRoleColumn(role)]);
}

// Returns not a whole request but the WHERE text for BatchList: first the joins, then the role's
// own limit, then the criteria. For the role All with no criterion the text is empty and holds no
// join; DefaultJoinClause has the join for that case.
Statement ReturnCriteria(Dialect dialect, BatchRole role, const QString& currentUserId,
                         const BatchCriteria& criteria)
{
    const Piece scan = sqlUserCriterion(criteria.scanUser);
    const Piece qa = sqlUserCriterion(criteria.qaUser);
    const Piece profile = sqlUserCriterion(criteria.profileUser);
    const Piece me = Id(currentUserId);
    // The current user's id is written into the text only for roles other than All, so only then
    // may a bad one refuse the request. For All the scan piece fills the place a second time,
    // which changes nothing.
    const QString refused = sqlFirstRefusal({&scan, &qa, &profile, role == BatchRole::All ? &scan : &me});
    if (!refused.isEmpty()) return sqlStatement(QString(), refused);

    // The join clause follows the first criterion given.
    int situation = -1;
    if (!criteria.name.isEmpty()) {
        situation = ByName;
    } else if (!criteria.scanUser.isEmpty()) {
        situation = ByScanUser;
    } else if (!criteria.qaUser.isEmpty()) {
        situation = criteria.profileUser.isEmpty() ? ByQAOnly : ByQAWithProfile;
    } else if (!criteria.profileUser.isEmpty()) {
        situation = ByProfileUser;
    } else if (!criteria.inUse.isEmpty()) {
        situation = ByInUse;
    } else if (!criteria.qaComplete.isEmpty()) {
        situation = ByQAComplete;
    }
    // With no criterion the situation stays -1, which must not be used as an index; the join is
    // then left empty for the role part below to fill.
    QString join =
        situation < 0 ? QString() : JoinClause(dialect, kSqlJoinCodes[situation][sqlRoleColumn(role)]);

    QString text;
    // Criteria added here are alternatives: a batch matching either the name or the QA user is
    // listed. The first one gets no "or" in front.
    auto add = [&text](const QString& condition) {
        if (!text.isEmpty()) text += QStringLiteral(" or ");
        text += condition;
    };
    if (!criteria.name.isEmpty()) {
        add(QStringLiteral(" docsadm.si_batch.name") + StartsWithClause(dialect, criteria.name));
    }
    if (!criteria.scanUser.isEmpty())
        add(QStringLiteral(" userfrom02.user_id = '") + scan.text + QStringLiteral("' "));
    if (!criteria.qaUser.isEmpty()) {
        // A "like" with "%" matches any user id that is not NULL, so this asks for batches that
        // have a QA user at all.
        add(qa.text == QStringLiteral("%")
                ? QStringLiteral(" qa_user00.user_id like '") + QStringLiteral("%") + QStringLiteral("' ")
                : QStringLiteral(" qa_user00.user_id = '") + qa.text + QStringLiteral("' "));
    }
    if (!criteria.profileUser.isEmpty()) {
        add(profile.text == QStringLiteral("%")
                ? QStringLiteral(" userto01.user_id like '") + QStringLiteral("%") + QStringLiteral("' ")
                : QStringLiteral(" userto01.user_id = '") + profile.text + QStringLiteral("' "));
    }
    if (!criteria.inUse.isEmpty()) {
        add(QStringLiteral(" docsadm.si_batch.inuseby = '") + Text(criteria.inUse) + QStringLiteral("' "));
    }
    if (!criteria.qaComplete.isEmpty()) {
        if (!text.isEmpty()) text += QStringLiteral(" and ");
        text += QStringLiteral(" docsadm.si_batch.qa_complete = '") + Text(criteria.qaComplete) +
                QStringLiteral("' ");
    }
    // The brackets hold the alternatives together. Without them the second one would stand beside
    // the whole WHERE clause, free of the joins and of the role's limit, and batches of other
    // users would appear.
    if (!text.isEmpty()) text = QStringLiteral(" and (") + text + QStringLiteral(")");

    if (role != BatchRole::All) {
        // The role's limit tests the joined user tables and starts with "and", so a join clause
        // must come before it even when no criterion was given.
        if (join.isEmpty()) join = DefaultJoinClause(dialect, role);
        join += QStringLiteral(" and ");
        const QString id = me.text;
        switch (role) {
        case BatchRole::ScanAndProfile:
            // One of the three parts in the batch is enough for this role. The brackets are needed
            // for the same reason as those round the criteria.
            join += QStringLiteral(" (qa_user00.user_id = '") + id +
                    QStringLiteral("' or userfrom02.user_id = '") + id +
                    QStringLiteral("' or userto01.user_id = '") + id + QStringLiteral("')");
            break;
        case BatchRole::Scan:
            join += QStringLiteral(" (qa_user00.user_id = '") + id +
                    QStringLiteral("' or userfrom02.user_id = '") + id + QStringLiteral("')");
            break;
        case BatchRole::Profile:
        // All cannot arrive here because of the test outside the switch; its label only completes
        // the list of roles.
        case BatchRole::All:
            join += QStringLiteral(" userto01.user_id = '") + id + kSqlQuote;
            break;
        }
    }
    // The criteria start with " and (", which needs a WHERE in front. That holds, because whatever
    // criterion adds text also sets a situation and so a join. For Scan, user ANN and name A1 the
    // order is: the joins of "IOIO", then ANN as QA or scan user, then the name like 'A1%'.
    return sqlStatement(join + text);
}

// The WHERE text is added as it is, so it must bring the joins and use the aliases named here. It
// comes as a plain string without a refusal: a Statement from ReturnCriteria has to be tested with
// ok() before its SQL is passed on.
Statement BatchList(Dialect dialect, const QString& whereText)
{
    QString sql;
    if (isSqlServer(dialect)) {
        // Style 108 writes hh:mm:ss and 103 dd/mm/yyyy, the same forms as the Oracle masks, so the
        // list shows one format on both databases.
        sql = QStringLiteral("SELECT convert(varchar(15), DOCSADM.SI_BATCH.CREATEDTIME, 108), ") +
              QStringLiteral(
                  " convert(varchar(10), DOCSADM.SI_BATCH.CREATED, 103),DOCSADM.SI_BATCH.QA_COMPLETE, ");
    } else {
        sql =
            QStringLiteral("SELECT to_char(DOCSADM.SI_BATCH.CREATED, 'HH24:MI:SS'), ") +
            QStringLiteral(" to_char(DOCSADM.SI_BATCH.CREATED, 'DD/MM/YYYY'),DOCSADM.SI_BATCH.QA_COMPLETE, ");
    }
    // From here on both dialects share the text. The columns stand in the same places as in
    // BatchGet, with NAME at 17 counted from 0.
    sql +=
        QStringLiteral(
            " DOCSADM.SI_BATCH.QA_USER,QA_USER00.FULL_NAME,QA_USER00.USER_ID,DOCSADM.SI_BATCH.USERTO, ") +
        QStringLiteral(
            " USERTO01.FULL_NAME,USERTO01.USER_ID,DOCSADM.SI_BATCH.PAGES,DOCSADM.SI_BATCH.MESSAGE, ") +
        QStringLiteral(
            " DOCSADM.SI_BATCH.USERFROM,USERFROM02.FULL_NAME,USERFROM02.USER_ID,DOCSADM.SI_BATCH.INUSEBY, ");
    // The row key on both databases: a command acts on the row chosen in the list.
    sql += QStringLiteral(" INUSEBY03.Full_Name , INUSEBY03.User_ID, DOCSADM.SI_BATCH.Name, "
                          "DOCSADM.SI_BATCH.System_ID ");
    sql += QStringLiteral(" FROM DOCSADM.SI_BATCH,DOCSADM.PEOPLE QA_USER00,DOCSADM.PEOPLE USERTO01, ") +
           QStringLiteral(" DOCSADM.PEOPLE USERFROM02,DOCSADM.PEOPLE INUSEBY03 ");
    return sqlStatement(sql + whereText);
}

} // namespace DocsSql
