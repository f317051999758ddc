#pragma once
// What the ODMA stand-in (Odma.cpp) and its store (OdmaStore.cpp) share: the open store, its
// systems and documents read and written, and the switch that makes calls fail.

#include "platform/db/DbConnection.h"
#include "platform/dms/odma/OdmaStore.h"

#include <QString>

#include <optional>

namespace Odma::Internal {

struct System
{
    QString id;
    QString name;
    SystemOptions options;
};

struct Session
{
    QString folder;
    Db::Connection db;

    QString documentsFolder() const;
    QString checkoutFolder() const;
};

// Opens the store of that folder (making its folders and tables when create).
[[nodiscard]] bool openSession(Session& session, const QString& folder, bool create, QString* error);
// Opens the workstation's store (the registry's); false when none is configured.
[[nodiscard]] bool openCurrent(Session& session, QString* error);

std::optional<System> readSystem(Session& session, const QString& id);
// The systems; *read (when given) false when they could not be read.
QList<System> readSystems(Session& session, bool* read = nullptr);
// The document an ODMA id (or a plain key of the system) names.
std::optional<StoredDocument> readDocument(Session& session, const QString& docId, const QString& system = {});
// The documents of a system; *read (when given) false when they could not be read.
QList<StoredDocument> readDocuments(Session& session, const QString& system, bool* read = nullptr);
// A new document without a version; its number.
int32_t insertDocument(Session& session, const QString& system, const QString& name, const QString& format,
                       QString* error);
// Removes the document when it has no version; false when the store refused the delete
// (the empty document then stays).
[[nodiscard]] bool dropIfNeverSaved(Session& session, int32_t number);
[[nodiscard]] bool renameDocument(Session& session, int32_t number, const QString& name, QString* error);
// Stores the file as the document's next version.
[[nodiscard]] bool addVersion(Session& session, const StoredDocument& document, const QString& file,
                              QString* error);
// The id of a document of a system.
QString documentId(const System& system, int32_t number);
QString documentKey(const System& system, int32_t number);

[[nodiscard]] bool callFails(const char* call);

} // namespace Odma::Internal
