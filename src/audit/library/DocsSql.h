#pragma once
// How values enter a statement against the library database, and the statement texts of
// the library tables. Every statement that the batch, user, rights, configuration and
// audit tables send is built here, by a pure function (dialect and values in, text out),
// and every value goes in through one of three routes:
//   - Text: between single quotes, every embedded quote doubled (both SQL Server and
//     Oracle read '' as one quote), so a name such as O'Brien is stored as typed;
//   - Id (a library user id or a setting key): only the characters of IdCharacters; an id
//     with any other character is refused: the statement carries the refusal instead of a
//     text and Send logs it and answers as for a failed request (no rows);
//   - Number: a whole number as digits, anything else (an empty text, an unknown user's
//     missing system id) as 0, never quoted.
// Besides the values, the texts are the relay peer's: same fixed pieces, blanks and order.

#include <QString>

#include <cstdint>

struct TarvixResult;

namespace DocsSql {

enum class Dialect { SqlServer, Oracle };
// The dialect of the library database (Startup().DocsNotOracle).
Dialect CurrentDialect();

// The characters a library id (user id, setting key) may hold besides letters and digits
// (of any script: a library login such as JÖRG is one). A DM library user id is a login
// name: letters, digits and these separators; a blank, a quote, a percent sign or any other
// character is not part of one.
inline constexpr char IdExtraCharacters[] = "_.-@$";

// A batch name in capitals as the batch details window types it: the letters a to z as A to
// Z, every other character as it is (a name stored as "BäR" is looked up as "BäR").
QString BatchNameCapitals(const QString& name);

// The LIKE pattern (without its quotes) that matches the values starting with prefix taken
// literally ("_", "%" and the dialect's other pattern characters stand for themselves), and
// the ESCAPE clause it needs: " like '<pattern>' escape '!'".
QString StartsWithClause(Dialect dialect, const QString& prefix);

// A value ready to be embedded, or the reason it cannot be.
struct Piece
{
    QString text;
    QString refused; // empty when the value may be embedded
};

// The value with every single quote doubled, for embedding between the statement's quotes.
QString Text(const QString& value);
// The id as it stands when every character is allowed (an empty id is allowed: it
// matches no row), otherwise a refusal naming the id.
Piece Id(const QString& id);
[[nodiscard]] bool IsValidId(const QString& id);
// The whole number the value holds (blanks around it allowed), else "0".
QString Number(const QString& value);

// One statement: its text, or the reason it is not sent.
struct Statement
{
    QString sql;
    QString refused;
    [[nodiscard]] bool ok() const { return refused.isEmpty(); }
};

// Sends the statement through the relay (Docs_Code::ExecuteTarvixSQL). A refused statement
// is not sent: the refusal is logged under module and procedure, the result reads as a
// failed request (counts -1, no rows) and the answer is false. So is a statement holding a
// value the relay could not bring back (RelayProtocol::ValueRefusal: "||", a value ending
// in "|", the terminator, a line break): stored, it would break every list that reads it.
// *error (when given) gets the reason of any failure: the refusal, or the relay's.
[[nodiscard]] bool Send(const Statement& statement, TarvixResult& result, const QString& module,
                        const QString& procedure, QString* error = nullptr);

// ---- Users and groups ----
// The current user's groups (the user table's creation).
Statement CurrentUserGroups(Dialect dialect, const QString& userId);
// The enabled and disabled members of the admin, scan and profile groups (Refresh).
Statement GroupMembers(Dialect dialect);
// The current user with each of the user's groups (LoadCurrentUserInfo).
Statement CurrentUserInfo(Dialect dialect, const QString& userId);
// A user's PEOPLE.SYSTEM_ID by user id.
Statement PeopleSystemId(const QString& userId);
// A person's full name and e-mail address by full name, compared without regard to case
// (the batch list's e-mail link).
Statement PeopleEmailAddress(const QString& fullName);

// ---- Document rights ----
Statement ProfileSystemId(int32_t docNumber);
Statement PersonRights(const QString& profileId, const QString& userId);
Statement GroupRights(Dialect dialect, const QString& profileId);
Statement GroupMembership(const QString& userId, const QString& groupId);

// ---- Configuration ----
Statement ConfigValue(const QString& setting);
Statement ConfigUpdate(const QString& setting, const QString& value);
Statement ConfigInsert(Dialect dialect, const QString& setting, const QString& value);

// ---- Batch audit ----
Statement AuditInsert(Dialect dialect, const QString& message, const QString& userSystemId, int16_t action,
                      const QString& batchId);

// ---- Batch table ----
// The columns of one batch row written by Create, Update, ReleaseBatch and UnlockBatch;
// the four user fields are PEOPLE system ids.
// A lock names the holder (INUSEBY, a PEOPLE system id) and the holder's workstation
// (INUSEAT): one login shared by two capture stations holds a batch at one of them only.
struct BatchRow
{
    QString QAComplete, ProfileUser, QAUser, Pages, Message, ScanUser, InUseBy, Name;
    QString InUseAt; // the holder's workstation; written only with a holder
};
// Who holds a batch: a user's system id at a workstation.
struct BatchHolder
{
    QString id, workstation;
};
Statement BatchGet(Dialect dialect, const QString& name);
// Inserts the row only when no row of its name exists, in one statement: of two
// workstations that chose the same free name, one row is made.
Statement BatchInsert(Dialect dialect, const BatchRow& row);
// The full write of Update: the row of key gets every column of row, only while holder
// holds it (a writer whose batch was taken from it writes nothing).
Statement BatchUpdate(const BatchRow& row, const QString& key, const BatchHolder& holder);
// The write of ReleaseBatch and UnlockBatch: the hold only (INUSEBY 0, INUSEAT NULL), so
// what was written to the row meanwhile stays (the two differ in one blank of the WHERE
// piece); with a holder only while that holder holds the row (an administrator's unlock
// gives none).
Statement BatchFree(const QString& name, bool unlockForm, const BatchHolder& holder = {});
// Takes the lock of a free row (INUSEBY 0, or NULL as an older program leaves it on
// Oracle) for locker; a row held by anybody is not changed, so of two workstations only
// one can win.
Statement BatchLock(const BatchHolder& locker, const QString& name);
// Takes over the lock that locker's user left at formerTag (a copy of the program at this
// computer that no longer runs): the row changes only while it still names that holder.
Statement BatchTakeOver(const BatchHolder& locker, const QString& name, const QString& formerTag);
Statement BatchDelete(const QString& name);
// Deletes the row of that name only while holder holds it.
Statement BatchDeleteHeld(const QString& name, const BatchHolder& holder);
Statement BatchNameExists(Dialect dialect, const QString& name);
// A row of that name that nobody holds (INUSEBY 0 or NULL).
Statement BatchFreeRow(const QString& name);
// A row of that name that holder holds.
Statement BatchHeldBy(const BatchHolder& holder, const QString& name);
// No row, only whether the batch table has the column (the request fails when not).
Statement BatchColumnProbe(const QString& column);
// The holder's workstation of the row of that name.
Statement BatchHolderWorkstation(const QString& name);
// The holder of the row of that name: the holder's user id (through PEOPLE), INUSEAT and
// INUSEBY, in that order.
Statement BatchHolderOf(Dialect dialect, const QString& name);
// A statement of the batch table (one whose text ends with its WHERE conditions) narrowed to
// the row of that SYSTEM_ID; unchanged for an empty id or 0 (a row key the library did not
// give). In a library whose names were doubled before its unique key, one row of the name.
Statement OfBatchRow(const Statement& statement, const QString& systemId);
// The names held by more than one row, each with its count (a library without the unique
// key on NAME).
Statement BatchDoubledNames();

// The batch list: who may see which batches.
enum class BatchRole { All, ScanAndProfile, Scan, Profile };
// A join clause from four letters (I inner, O outer) in the order QA, profile, scan, lock,
// with a blank before and after it.
QString JoinClause(Dialect dialect, const char* code);
// The role's clause when no criteria are given.
QString DefaultJoinClause(Dialect dialect, BatchRole role);
// The WHERE text of a filtered list (empty arguments are not given); its refusal when a
// user id is not an id.
struct BatchCriteria
{
    QString name, scanUser, qaUser, profileUser, inUse, qaComplete;
};
Statement ReturnCriteria(Dialect dialect, BatchRole role, const QString& currentUserId,
                         const BatchCriteria& criteria);
// The list statement: the column list followed by whereText.
Statement BatchList(Dialect dialect, const QString& whereText);

} // namespace DocsSql
