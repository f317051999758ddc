#pragma once
// The library's SQL relay as the program uses it: one kept-open connection to the relay
// (host, port and time-outs from the registry, see RelaySettings), one request at a time,
// the reply parsed into a table of texts. Every statement against the library database
// goes through ExecuteTarvixSQL. Also the library look-ups of the document-management
// modes: the library name that prefixes every request, the database-type probe, and the
// questions put to the DM client (its current library, the logged-on user, whether the
// edited document may be changed).

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// The result of one request: rows[row][column] from 0, sized (rowCount + 1) x
// (colCount + 1) with the spare row and column empty; values exactly as received.
// rowCount -1: the request failed. colCount -1: a statement that returns no rows.
struct TarvixResult
{
    QList<QStringList> rows;
    int32_t rowCount = -1;
    int32_t colCount = -1;

    // The value at [row][column]; "" outside the table (a missing value reads as empty).
    QString value(int32_t row, int32_t column) const;
    // At least one row came back.
    [[nodiscard]] bool hasRows() const { return rowCount > 0; }
};

namespace Docs_Code {

// Where the relay is and how long to wait for it. Read from the registry key
// "Software\Hummingbird\Clusters" under HKEY_LOCAL_MACHINE: "Primary Server" (the host;
// no default: empty means not configured), "Relay Port" (default 2063), "Relay Connect
// Timeout" and "Relay Reply Timeout" (seconds; defaults 10 and 60).
struct RelaySettings
{
    QString host;
    quint16 port = 2063;
    int connectTimeoutMs = 10000;
    int replyTimeoutMs = 60000;
};
RelaySettings ReadRelaySettings();
// Points this workstation at a relay: its host ("Primary Server") and port ("Relay Port")
// in the registry. False with the reason when they cannot be written.
[[nodiscard]] bool WriteRelayServer(const QString& host, quint16 port, QString* error);
// Where ReadRelaySettings looks: the registry value of the relay's host and the file that
// holds it, for the messages of a workstation without one.
QString RelayServerSettingName();

// Connects the relay socket to host at the configured port. False (after "Unable to
// establish connection to the database!" for an unusable address) when it cannot.
[[nodiscard]] bool ConnectTarvixServer(const QString& host);

// Sends one statement (prefixed with the library name) and reads its reply; see the
// result's description above. A query is a request whose upper-cased text contains
// "SELECT" or "SP_NEXTKEY". False on any failure, with the reason in *errText (also
// logged): among them the relay's error reply to any statement, query or not, whose text
// is the reason; a relay
// that cannot be reached shows "Unable to establish SQL connection.  Please contact your
// system administrator.". For a statement that returns no rows, result.rowCount is left as
// the caller set it.
[[nodiscard]] bool ExecuteTarvixSQL(const QString& sql, TarvixResult& result, QString* errText = nullptr);

// While one lives (an operator's command), the relay's connection failures are told once:
// the first failed connect shows its message, later ones only log. Scopes nest.
class ConnectionMessageScope
{
public:
    ConnectionMessageScope();
    ~ConnectionMessageScope();
    ConnectionMessageScope(const ConnectionMessageScope&) = delete;
    ConnectionMessageScope& operator=(const ConnectionMessageScope&) = delete;
    // The operator was told within the outermost scope that the relay cannot be reached.
    [[nodiscard]] static bool told();
};

// Closes the relay socket (the main window's unload in EDIT mode); TarvixConnected False.
void CloseTarvixConnection();

// "SELECT %DATABASETYPE%": sets Startup().DocsNotOracle (True unless the first value is
// "ORACLE").
void ProbeDatabaseType();

// True when the edited document (Docs().DocsLibrary) may be changed: its status in
// docsadm.profile is not "0". Shows "Failed to get document status.  You do not have
// edit rights." (warning) when no status comes back.
[[nodiscard]] bool IsDocumentEditable(const QString& path);

// The DM client's current library name ("" when the client cannot tell).
QString GetDMCurrentLibrary();
// The id of the user logged on to the DM client's library, in upper case; "" on failure.
QString GetDMUserID();

// The document number in an edited document's path: the text from two characters after
// the first "-#" to the first "-V" after it (searched without regard to case), read as a whole
// number; 0 when that fails.
int32_t DocumentNumberFromPath(const QString& path);
// The version text of an edited document's path: from the version mark after the number to
// the next "-", folder separator or extension; "" when there is none.
QString DocumentVersionFromPath(const QString& path);

} // namespace Docs_Code

namespace Globals_Code {
// Finds the library name that prefixes every relay request (Docs().TarvixLibraryName):
// "tarvix.ini" in the user's application-data folder maps the DM client's library name to
// the relay's ([TARVIX] <library>=<relay name>). With editPath, also finds the edited
// document (Docs().DocsLibrary) by the number in its path. Shows "Unable to determine your
// current DOCS library" and ends the program when no name is found.
void GetDocsLibraryName(const QString& editPath);
} // namespace Globals_Code
