#pragma once
// Puts people, groups, memberships, document profiles and security entries into the
// library through the relay, as another of the library's writers would (its own relay
// connection to the relay of the registry's settings, requests prefixed with
// Docs().TarvixLibraryName, so a running relay is needed: the tests' RelayTestServer, or the
// one a demonstration runs for the DM store tool). Being another writer it
// can store what the program itself refuses to send, as rows written by older programs or
// other tools hold it. The library assigns each new row's SYSTEM_ID; the adders return it,
// or 0 with the reason in failure().
//
//     LibrarySeed seed;
//     const int alice = seed.addPerson("ALICE", "Alice Archer");
//     const int scan = seed.addGroup("VELMORA_SCAN");
//     ASSERT_TRUE(seed.addMembership(alice, scan)) << seed.failure().toStdString();
//     const int doc = seed.addProfile(12345, 1);
//     ASSERT_TRUE(seed.addSecurity(doc, alice, 16 + 8 + 4));

#include <QString>
#include <QStringList>

#include <memory>

class RelayConnection;

class LibrarySeed
{
public:
    // A person (PEOPLE): user id as given, "Y" in DISABLED when disabled, else "N".
    int addPerson(const QString& userId, const QString& fullName, bool disabled = false);
    // A group (GROUPS).
    int addGroup(const QString& groupId);
    bool addMembership(int personSystemId, int groupSystemId);
    // A person with memberships of groups named by GROUP_ID (each made when missing).
    int addUser(const QString& userId, const QString& fullName, const QStringList& groups,
                bool disabled = false);
    // A document profile (PROFILE) of that document number and status.
    int addProfile(int docNumber, int status, int defaultRights = 0);
    // A security entry (SECURITY) of a profile for a person or a group.
    bool addSecurity(int profileSystemId, int personOrGroupSystemId, int accessRights);
    // A setting of SI_CONFIG, in the dialect's shape.
    bool addConfig(const QString& setting, const QString& value);

    // Runs one statement through the relay; false with failure() when the request fails.
    bool run(const QString& sql);
    // The first value of a query's first row; "" (and failure()) when there is none.
    QString first(const QString& sql);

    QString failure() const { return m_failure; }

private:
    int insertAndFind(const QString& insert, const QString& table, const QString& where);
    // The reply to one request on the seed's own connection (opened when needed).
    bool exchange(const QString& sql, QString* reply);

    QString m_failure;
    std::shared_ptr<RelayConnection> m_relay;
};
