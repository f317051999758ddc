#pragma once
// What the WorkSite client stand-in (WorkSiteClient.cpp) and its store (WorkSiteStore.cpp)
// share: opening the store with its tables, where a checked-in file lies, and the switch
// that makes calls fail.

#include <QString>

#include <cstdint>

namespace Db {
class Connection;
}

namespace WorkSite::Internal {

// Opens the store of that folder (making its folder and tables when create).
[[nodiscard]] bool openStore(Db::Connection& db, const QString& folder, bool create, QString* error);

// The checked-in file of a document: "documents/<database>/<number>.<ending>".
QString storedFile(const QString& folder, const QString& database, int32_t number, const QString& ending);
QString documentsFolder(const QString& folder);

// True when this call of that name is to fail.
[[nodiscard]] bool callFails(const char* call);
void setFailingCall(const QString& call, int succeedFirst);

} // namespace WorkSite::Internal
