#pragma once
// One FTP session (libcurl underneath): log in, choose the remote folder, list it, put,
// fetch and delete files, make a folder. Transfers are binary and passive; the server's
// address in a passive reply is ignored (the data connection goes to the server
// connected to).
//
// TLS: with TlsPolicy::Required the session is refused unless the server takes AUTH TLS
// (control and data connections encrypted); with TlsPolicy::WhenOffered AUTH TLS is used
// whenever the server takes it and the session stays plain only when it does not.
// Certificates are always checked (the system's trusted authorities, or caFile instead when
// it is set). The password is handed to curl only; it is never put into a URL, an error
// text or the log.
//
// Remote names are the server's bytes (RemoteEntry::rawName), sent as they are: blanks,
// brackets, "#", "%", a leading "-" and non-ASCII names all address their file. Names that
// would end a command line (CR, LF, NUL) or hold a "/" are refused.
//
// A put goes to a temporary name first and is renamed to its name when the server has
// all of it, so a broken put never leaves a partial file under the final name (on a server
// that refuses renames the file is then stored under its name directly). A put told how to
// name its versions (PutNaming) never replaces a file of the server: it takes a free name. A fetch is
// written beside its local name, checked against the listed size, and renamed into place
// without replacing any file, so a broken fetch leaves no local file at all.

#include "platform/ftp/FtpListing.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

namespace Ftp {

enum class TlsPolicy {
    Required,
    WhenOffered,
};

// How a connection is secured, as a job's settings give it.
struct Security
{
    TlsPolicy tls = TlsPolicy::Required;
    QString caFile; // PEM file of trusted authorities; empty: the system's
};

// How a put keeps an earlier file of its name on the server. Without versionName the put
// replaces it. With it, the server is asked (SIZE, else MLST, else NLST) whether the name is
// taken just before the put is renamed to it; the first free of the name and
// versionName(1) .. versionName(maxVersions) is taken, and a server that answers none of
// those questions gets nothing (the put fails: an earlier file is never replaced blind).
// naming, when set, is called with the name chosen before the rename, and the put is given
// up when it returns false (the caller records the name: a put taken up after its process
// ended finds it). takenUp is that recorded name: when the server holds it with the local
// file's size and no longer holds the temporary name, the rename was made before the
// process ended, and the put is not made again.
struct PutNaming
{
    std::function<QByteArray(int32_t version)> versionName;
    int32_t maxVersions = 999;
    std::function<bool(const QByteArray& name)> naming;
    QByteArray takenUp;
    QByteArray* storedAs = nullptr; // set to the name the file is under
};

struct FtpSettings
{
    QString host;
    int port = 21;
    QString user;
    QString password;
    TlsPolicy tls = TlsPolicy::Required;
    QString caFile; // PEM file of trusted authorities; empty: the system's
    int connectTimeoutSeconds = 30;
    // A transfer (or a wait for the server's reply) is given up when less than one byte a
    // second moves for this long; there is no limit on a transfer that keeps moving.
    int stallTimeoutSeconds = 60;
};

// What went wrong in the last call.
enum class Failure {
    None,
    Connection, // no session: server not reached, TLS refused or not trusted, login refused
    Folder,     // the remote folder cannot be entered
    Transfer,   // the server refused or broke off a transfer or command
    Local,      // a local file could not be read or written
    Cancelled,  // the progress handler asked to stop
    Name,       // a name that cannot be sent to the server
};

class FtpClient
{
public:
    // Called during a transfer with the bytes moved so far and the total (0 when not
    // known); returning false cancels the call.
    using Progress = std::function<bool(int64_t done, int64_t total)>;

    explicit FtpClient(FtpSettings settings);
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    void setProgressHandler(Progress progress) { m_progress = std::move(progress); }

    // Logs in; the session is kept for the calls that follow.
    [[nodiscard]] bool connect();
    // The remote folder of the calls that follow, checked by entering it. "/" and "\"
    // separate its parts; a leading separator starts at the server's root, otherwise it is
    // below the login folder; empty is the login folder.
    [[nodiscard]] bool setFolder(const QString& folder);
    // The entries of the remote folder (MLSD where the server has it, else LIST).
    [[nodiscard]] bool list(QList<RemoteEntry>* entries);
    // Stores the local file under remoteName in the remote folder, replacing a file of
    // that name. The put goes to temporaryName first when it is one of this class's
    // temporary names (a put taken up again after its process ended reuses the name it
    // recorded, so nothing of the first try stays behind), else to a fresh one.
    [[nodiscard]] bool upload(const QString& localPath, const QByteArray& remoteName,
                              const QByteArray& temporaryName = QByteArray(),
                              const PutNaming& naming = PutNaming());
    // Whether the remote folder holds an entry named rawName (SIZE, else MLST, else NLST).
    // False, with lastError, when the server answers none of them.
    [[nodiscard]] bool nameTaken(const QByteArray& rawName, bool* taken);
    // Fetches a listed file to localPath, which must not exist; when the entry gives a
    // size, a fetch of any other length fails, and so does one whose file the server holds
    // at another size once it is fetched (a file its sender is still writing).
    [[nodiscard]] bool download(const RemoteEntry& entry, const QString& localPath);
    [[nodiscard]] bool remove(const QByteArray& remoteName);
    // Renames a file of the remote folder (RNFR, RNTO). Refused when from is gone (another
    // client took it) and, on most servers, when to names a file already.
    [[nodiscard]] bool rename(const QByteArray& from, const QByteArray& to);
    [[nodiscard]] bool makeFolder(const QByteArray& remoteName);

    // Why the last call failed (curl's description, the server's reply where there is
    // one, and the server's address); empty after a call that worked.
    QString lastError() const { return m_lastError; }
    Failure lastFailure() const { return m_lastFailure; }
    // The server's last reply line (at most 512 characters).
    QString lastResponse() const { return m_lastResponse; }

    // Whether a name is one this class gives a put in progress.
    [[nodiscard]] static bool isTemporaryName(const QByteArray& rawName);
    // A fresh temporary name for a put.
    static QByteArray newTemporaryName();

    struct Request; // one call to the library (FtpClient.cpp)

private:
    [[nodiscard]] bool perform(Request& request);
    [[nodiscard]] bool fail(Failure failure, const QString& text);
    QByteArray folderUrl() const;
    QByteArray fileUrl(const QByteArray& rawName) const;
    [[nodiscard]] bool command(const QList<QByteArray>& commands, Failure failure);
    [[nodiscard]] bool remoteSize(const QByteArray& rawName, int64_t* size);
    [[nodiscard]] bool store(const QString& localPath, const QByteArray& remoteName);
    // The name a put with naming goes under: the first free of remoteName and its versions.
    [[nodiscard]] bool freeName(const QByteArray& remoteName, const PutNaming& naming, QByteArray* chosen);

    FtpSettings m_settings;
    QByteArray m_base;          // "ftp://host:port"
    QList<QByteArray> m_folder; // encoded path parts
    bool m_mlsdRefused = false; // the server does not know MLSD
    void* m_curl = nullptr;
    Progress m_progress;
    QString m_lastError;
    QString m_lastResponse;
    Failure m_lastFailure = Failure::None;
};

} // namespace Ftp
