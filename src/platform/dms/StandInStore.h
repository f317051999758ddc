#pragma once
// What the stand-ins of the document-management clients share: each keeps its store in a
// folder holding one SQLite file, opened (and on creation made, with its schema) here, and
// turns remote names into folder and file names only after one check.

#include <QList>
#include <QString>

#include <span>
#include <utility>

namespace Db {
class Connection;
}

namespace StandInStore {

// Opens the SQLite file fileName of the store folder into db. With create the folder is made
// and every statement of schema run (they create only what is missing); without it a store
// whose file is missing is refused, and so is a file that is not a whole database (cut short,
// junk behind its header). what names the store in the reason ("The TRIM store").
[[nodiscard]] bool Open(Db::Connection& db, const QString& folder, const QString& fileName, bool create,
                        std::span<const char* const> schema, const QString& what, QString* error);

// A name that may become part of a folder or file name: 1 to 64 letters, digits, "_" or "-".
[[nodiscard]] bool IsPlainName(const QString& name);

// A salted hash of a password ("salt$hash"), and whether a password matches one: the stores
// keep users' passwords only this way, never in clear.
QString HashPassword(const QString& password);
[[nodiscard]] bool PasswordMatches(const QString& password, const QString& stored);

// The switch by which tests make a stand-in's calls fail, as a server that refuses them: the
// calls of one name fail after the first succeedFirst of them have worked, every one from
// then on, or (onlyOnce) just that one, after which that rule is off again. More than one
// rule may be on at once (a call and the call that would clean up after it).
class FailingCall
{
public:
    // Replaces every rule by this one ("" switches all off).
    void set(const QString& name, int succeedFirst = 0, bool onlyOnce = false);
    // Adds a rule beside those already on.
    void add(const QString& name, int succeedFirst = 0, bool onlyOnce = false);
    // The written form tests give: "Name:n" fails the n-th call of that name only, "Name"
    // every one, "" none; rules joined by "," are all on ("Save:2,Delete").
    void setFromText(const QString& call);
    void clear() { m_rules.clear(); }
    // The first rule's name, empty when none is on.
    QString name() const { return m_rules.isEmpty() ? QString() : m_rules.first().name; }
    // True when this call of that name is to fail, by this switch or by AnyStandIn's. Every
    // call asked about is counted in CallsMade.
    [[nodiscard]] bool fails(const char* call);

private:
    struct Rule
    {
        QString name;
        int succeedFirst = 0;
        bool onlyOnce = false;
    };
    [[nodiscard]] bool matches(const char* call);

    QList<Rule> m_rules;
};

// For tests that refuse each call of a road in turn, whatever stand-in it reaches: the calls
// the stand-ins were asked to make since ResetCallsMade (each name with how often, in the
// order first made), and one switch that fails a call of its name in every stand-in.
QList<std::pair<QString, int>> CallsMade();
void ResetCallsMade();
FailingCall& AnyStandIn();

} // namespace StandInStore
