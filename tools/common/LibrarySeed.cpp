/*
 * Builds INSERT and SELECT statements and sends them one at a time over a single relay connection,
 * opened on first use and then kept. The adders go through run(), which judges the reply; those
 * that return an id then read it back with first(). Each failure leaves its reason in m_failure,
 * which a later success does not clear, so it means something only right after a call that failed.
 */
#include "common/LibrarySeed.h"

#include "audit/library/DocsGlobals.h"
#include "audit/library/Docs_Code.h"
#include "platform/net/RelayConnection.h"

namespace {
// Makes an SQL text literal by doubling inner quotes: O'Neil becomes 'O''Neil'. Texts put into a
// statement must pass through here, or a quote in them would end the literal early.
QString quoted(const QString& text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}
} // namespace

// True means only that a reply arrived; it may still be the library's refusal, which run() and
// first() find out from its text.
bool LibrarySeed::exchange(const QString& sql, QString* reply)
{
    const Docs_Code::RelaySettings settings = Docs_Code::ReadRelaySettings();
    QString error;
    if (!m_relay) m_relay = std::make_shared<RelayConnection>();
    // Tested on each request, so a connection found closed is opened again with the settings just
    // read.
    if (!m_relay->isOpen() &&
        !m_relay->open(settings.host, settings.port, settings.connectTimeoutMs, &error)) {
        m_failure = sql + QStringLiteral(": ") + error;
        return false;
    }
    if (m_relay->exchange(RelayProtocol::FrameRequest(Docs().TarvixLibraryName, sql), settings.replyTimeoutMs,
                          reply, &error))
        return true;
    m_failure = sql + QStringLiteral(": ") + error;
    return false;
}

bool LibrarySeed::run(const QString& sql)
{
    QString reply;
    if (!exchange(sql, &reply)) return false;
    RelayProtocol::QueryReply parsed;
    QString error;
    // An ERROR reply fails any statement; a query's reply must also parse. For an ERROR reply the
    // parse is skipped and error stays empty, so the reply itself becomes the reason.
    if (reply.startsWith(QLatin1String("ERROR")) ||
        (RelayProtocol::IsQuery(sql) && !RelayProtocol::ParseQueryReply(reply, &parsed, &error))) {
        m_failure = sql + QStringLiteral(": ") + (error.isEmpty() ? reply : error);
        return false;
    }
    return true;
}

// An empty result can also be a real empty value in the first row, in which case no failure is
// recorded.
QString LibrarySeed::first(const QString& sql)
{
    QString reply;
    if (!exchange(sql, &reply)) return QString();
    RelayProtocol::QueryReply parsed;
    QString error;
    if (!RelayProtocol::ParseQueryReply(reply, &parsed, &error)) {
        m_failure = sql + QStringLiteral(": ") + error;
        return QString();
    }
    if (parsed.rowCount < 1) {
        m_failure = sql + QStringLiteral(": no row");
        return QString();
    }
    return parsed.rows.value(0).value(0);
}

// The where clause must match the row just inserted. An id that is empty or not a number converts
// to 0 and counts as failure, although the row may already be stored.
int LibrarySeed::insertAndFind(const QString& insert, const QString& table, const QString& where)
{
    if (!run(insert)) return 0;
    // SELECT MAX: the library assigned the id; the newest row of these values is ours.
    const QString id =
        first(QStringLiteral("SELECT MAX(SYSTEM_ID) FROM DOCSADM.%1 WHERE %2").arg(table, where));
    const int n = id.toInt();
    if (n <= 0) m_failure = QStringLiteral("no SYSTEM_ID for the new row of %1 (%2)").arg(table, id);
    return n;
}

int LibrarySeed::addPerson(const QString& userId, const QString& fullName, bool disabled)
{
    // arg() with several texts fills all markers in one pass, so a name that contains %1 is not
    // taken for a marker.
    return insertAndFind(
        QStringLiteral("INSERT INTO DOCSADM.PEOPLE (USER_ID, FULL_NAME, DISABLED) VALUES (%1, %2, %3)")
            .arg(quoted(userId), quoted(fullName), quoted(disabled ? "Y" : "N")),
        QStringLiteral("PEOPLE"), QStringLiteral("USER_ID = ") + quoted(userId));
}

int LibrarySeed::addGroup(const QString& groupId)
{
    return insertAndFind(
        QStringLiteral("INSERT INTO DOCSADM.GROUPS (GROUP_ID) VALUES (%1)").arg(quoted(groupId)),
        QStringLiteral("GROUPS"), QStringLiteral("GROUP_ID = ") + quoted(groupId));
}

bool LibrarySeed::addMembership(int personSystemId, int groupSystemId)
{
    return run(QStringLiteral(
                   "INSERT INTO DOCSADM.PEOPLEGROUPS (PEOPLE_SYSTEM_ID, GROUPS_SYSTEM_ID) VALUES (%1, %2)")
                   .arg(personSystemId)
                   .arg(groupSystemId));
}

// The person is always inserted, while groups are looked up first and made only when missing.
// Nothing is undone on failure: if the second of three groups fails, 0 is returned but the person
// and the first membership remain.
int LibrarySeed::addUser(const QString& userId, const QString& fullName, const QStringList& groups,
                         bool disabled)
{
    const int person = addPerson(userId, fullName, disabled);
    if (person <= 0) return 0;
    for (const QString& group : groups) {
        int id = first(QStringLiteral("SELECT MAX(SYSTEM_ID) FROM DOCSADM.GROUPS WHERE GROUP_ID = ") +
                       quoted(group))
                     .toInt();
        if (id <= 0) id = addGroup(group);
        if (id <= 0 || !addMembership(person, id)) return 0;
    }
    return person;
}

int LibrarySeed::addProfile(int docNumber, int status, int defaultRights)
{
    return insertAndFind(
        QStringLiteral("INSERT INTO DOCSADM.PROFILE (DOCNUMBER, STATUS, DEFAULT_RIGHTS) VALUES (%1, %2, %3)")
            .arg(docNumber)
            .arg(status)
            .arg(defaultRights),
        QStringLiteral("PROFILE"), QStringLiteral("DOCNUMBER = %1").arg(docNumber));
}

// Takes SYSTEM_IDs as the adders return them, not document numbers or user ids. The rights are
// summed into one number, such as 16 + 8 + 4 = 28.
bool LibrarySeed::addSecurity(int profileSystemId, int personOrGroupSystemId, int accessRights)
{
    return run(QStringLiteral(
                   "INSERT INTO DOCSADM.SECURITY (THING, PERSONORGROUP, ACCESSRIGHTS) VALUES (%1, %2, %3)")
                   .arg(profileSystemId)
                   .arg(personOrGroupSystemId)
                   .arg(accessRights));
}

// A plain INSERT: it does not look for or change a row that the setting already has.
bool LibrarySeed::addConfig(const QString& setting, const QString& value)
{
    return run(QStringLiteral("INSERT INTO DOCSADM.SI_CONFIG (SETTING, VALUE) VALUES (%1, %2)")
                   .arg(quoted(setting), quoted(value)));
}
