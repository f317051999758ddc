#pragma once
// What the Notes stand-in (Notes.cpp) and its store (DominoStore.cpp) share.

#include "platform/db/DbConnection.h"
#include "platform/dms/domino/DominoStore.h"

#include <QString>

namespace Notes::Internal {

struct StoreDb
{
    QString folder;
    Db::Connection db;
    QString attachmentsFolder() const;
};

[[nodiscard]] bool openSession(StoreDb& session, const QString& folder, bool create, QString* error);
[[nodiscard]] bool openCurrent(StoreDb& session, QString* error);
// The id of the database row of that server and file; 0 when none.
int databaseId(StoreDb& session, const QString& server, const QString& file);
[[nodiscard]] bool callFails(const char* call);
QString refusal(const char* call);

} // namespace Notes::Internal
