#pragma once
// The WorkSite 8 connector: the upload writer of the upload type "WorkSite8X" (each row's
// document checked in with a profile from the mapping rows and filed in a folder when one is
// given), the Upload Admin lists of the destination, and the folder browse of a ZDX field's
// browse button. Every call connects afresh and logs out when done.

#include "platform/dms/worksite/WorkSiteClient.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace WorkSite8X_Code {

// The upload writer: true when the row's document was checked in; false with the reason in
// UploadErrorText otherwise.
[[nodiscard]] bool UploadWorkSite();

QStringList GetWorkSiteFieldNames();
QStringList GetWorkSiteFieldTypes();

// The folder browse of the ZDX field fieldIndex: the client's browse window over the current
// ZDX's server; the id of the folder picked, nullopt when none was (or on failure, which the
// operator is told).
std::optional<QString> BrowseWorkSiteFolder(int32_t fieldIndex, QObject* parentWindow);

// A client with a session to a server, logged in with the user id and password when either
// is given, else trusted.
struct Connection
{
    std::unique_ptr<WorkSite::Client> client;
    WorkSite::Session* session = nullptr;
    // Logs every connected session out and clears the sessions.
    void close();
    ~Connection() { close(); }
};
// Connects; false when no session stands. A log-in the server refused leaves the session
// there and puts the client's reason in *loginError (the connection stands then too,
// without databases).
[[nodiscard]] bool Connect(Connection& connection, const QString& server, const QString& userId,
                           const QString& password, QString* error, QString* loginError);

// What the operator is told when no session to the server stands ("Failed to connect to the
// Worksite Server " + server; ShowConnectFailure shows it in a plain box), and when a client
// call of a browse or look-up fails ("Worksite Error: " + its description, error icon).
QString ConnectFailureText(const QString& server);
void ShowConnectFailure(const QString& server);
void ShowWorksiteError(const QString& description);

// The file that maps TIF and PDF documents to WorkSite document types ("nrt.ini"): on
// this platform in the program's common data folder.
QString NrtIniPath();

} // namespace WorkSite8X_Code
