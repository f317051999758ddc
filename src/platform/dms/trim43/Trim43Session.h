#pragma once
// What the TRIM 4.3 server stand-in (Trim43Api.cpp) and its store (Trim43Store.cpp) share:
// the open store (its database and folder), its tables, record rows read and written whole,
// password hashes, and the switch that makes calls fail.

#include "platform/db/DbConnection.h"
#include "platform/dms/trim43/Trim43Store.h"

#include <QString>

#include <cstdint>

namespace Trim43::Internal {

struct Session
{
    QString folder;
    Db::Connection db;

    QString documentsFolder() const;
};

// Opens the store of that folder (making its folder and tables when create).
[[nodiscard]] bool openSession(Session& session, const QString& folder, bool create, QString* error);

// A salted hash of a password, and whether a password matches one.
QString hashPassword(const QString& password);
[[nodiscard]] bool passwordMatches(const QString& password, const QString& stored);

// The record of that uri; false when there is none.
[[nodiscard]] bool readRecord(Session& session, int32_t uri, StoredRecord* out);
// Inserts a record (uri 0: it gets its uri and number) or updates one: its row, attributes
// and relations. False with the reason in *error.
[[nodiscard]] bool writeRecord(Session& session, StoredRecord& record, QString* error);
// Stores the file as the record's next revision with its notes; false with the reason.
[[nodiscard]] bool addRevision(Session& session, StoredRecord& record, const QString& file,
                               const QString& notes, QString* error);
// The uri of the record type of that name in the database; 0 when none.
int32_t recordTypeUri(Session& session, const QString& database, const QString& name);

// True when a call of that name is to fail now (counting the calls that still succeed).
[[nodiscard]] bool callFails(const char* call);

} // namespace Trim43::Internal
