// The one Objective 7.0 connection of the process and the error text of the last operation.
//
// The connection is kept while server, port and user stay the same, compared exactly. The
// password is never part of the key and never logged: a salted digest of the password that
// logged on is kept instead, so that a changed password logs on again.

#include "connectors/objective/Objective70_Code.h"

#include "connectors/common/UploadGlobals.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace Objective70_Code {

namespace {

struct ConnectionState
{
    QByteArray passwordDigest; // of the password that logged on
    QString loginUser;         // typed into the login dialog the last time it was shown
    QString loginPassword;
    QString defaultOwnerId;
    QString defaultFolderId;
    QString errorText;
    LoginDialog loginDialog;
    Objective::Library* library = nullptr; // while connected
};

ConnectionState& connState()
{
    static ConnectionState s;
    return s;
}

QByteArray digestOf(const QString& password)
{
    static const QByteArray salt = [] {
        QByteArray bytes(16, '\0');
        for (char& b : bytes)
            b = char(QRandomGenerator::global()->bounded(256));
        return bytes;
    }();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt);
    hash.addData(password.toUtf8());
    return hash.result();
}

QString keyOf(const QString& server, const QString& port, const QString& user)
{
    return server + u';' + port + u';' + user;
}

void connLog(const QString& text)
{
    Debug_Code::LogMessage(text, Debug_Code::Info);
}

void forgetConnection()
{
    Startup().ObjectiveConnectionKey.clear();
    connState().passwordDigest.clear();
    connState().library = nullptr;
}

// The library's message of its last failed call, read as the library returns it.
QString connMessage(Objective::Library* library)
{
    if (!library) return QString();
    QString message;
    library->ObjPBGetErrorMsg(&message, 255);
    return message;
}

// Whether the kept log-on still stands on the server: one that the server has since ended
// (restarted, timed out) opens no object, and every call on it would fail.
[[nodiscard]] bool logOnStands(const ConnectionState& s)
{
    const QString probe = s.defaultFolderId.isEmpty() ? QStringLiteral("fA0") : s.defaultFolderId;
    const Objective::Handle handle = s.library->ObjPBGetObjectHdl(probe);
    if (handle == 0) return false;
    s.library->ObjPBFreeObjectHdl(handle);
    return true;
}

} // namespace

bool ConnectObjective70(const QString& server, const QString& port, QString& user, QString& password)
{
    ConnectionState& s = connState();
    QString& key = Startup().ObjectiveConnectionKey;
    if (!key.isEmpty()) {
        QString candidateUser = user;
        QString candidatePassword = password;
        if (candidateUser.isEmpty()) {
            candidateUser = s.loginUser;
            candidatePassword = s.loginPassword;
        }
        const bool same = keyOf(server, port, candidateUser) == key &&
                          digestOf(candidatePassword) == s.passwordDigest && s.library;
        if (same && logOnStands(s)) {
            s.errorText.clear();
            return true;
        }
        if (same) {
            connLog(QStringLiteral("The log-on to Objective Server ") + key +
                    QStringLiteral(" no longer stands (") + connMessage(s.library) +
                    QStringLiteral("), reconnecting ..."));
            forgetConnection();
            // Logged on again as before, without asking again who logs on.
            user = candidateUser;
            password = candidatePassword;
        } else {
            connLog(QStringLiteral("Current Objective Server ") + keyOf(server, port, candidateUser) +
                    QStringLiteral(" <> Last Objective Server ") + key +
                    QStringLiteral(" , reconnecting ..."));
        }
    } else {
        connLog(QStringLiteral("Last Objective Server not set"));
    }
    if (server.isEmpty()) {
        s.errorText = QStringLiteral("Objective Server has not been specified!");
        return false;
    }
    if (port.isEmpty()) {
        s.errorText = QStringLiteral("Objective Port Number has not been specified!");
        return false;
    }
    int32_t portNumber = 0;
    if (!Common_Functions::WholeNumberValue(port.trimmed(), &portNumber)) {
        s.errorText = QStringLiteral("Objective Port Number is not a whole number: ") + port;
        return false;
    }
    if (user.isEmpty() && password.isEmpty()) {
        QString typedUser;
        QString typedPassword;
        bool given = false;
        {
            ScreenPointer::Scope pointer(ScreenPointer::Default);
            given = s.loginDialog && s.loginDialog(&typedUser, &typedPassword);
        }
        if (!given) {
            s.errorText = QStringLiteral("Objective Login/Password were not specified");
            return false;
        }
        s.loginUser = typedUser;
        s.loginPassword = typedPassword;
        user = typedUser;
        password = typedPassword;
    }
    Objective::Library* library = Objective::LoadLibrary(Objective::Version::V70);
    if (!library) {
        s.errorText = QStringLiteral("Missing Objective objpb.dll!");
        forgetConnection();
        return false;
    }
    QString ownerId;
    QString folderId;
    const int32_t status = library->ObjPBConnectObjective(user, password, server, portNumber, QString(), QString(),
                                                          QString(), &ownerId, 32, &folderId, 32);
    if (status != 0) {
        s.errorText = QStringLiteral("Login error: ") + connMessage(library);
        forgetConnection();
        return false;
    }
    s.defaultOwnerId = Common_Functions::TrimNullTerminated(ownerId, false);
    s.defaultFolderId = Common_Functions::TrimNullTerminated(folderId, false);
    s.errorText.clear();
    s.library = library;
    key = keyOf(server, port, user);
    s.passwordDigest = digestOf(password);
    return true;
}

void DisconnectObjective70()
{
    if (Objective::Library* library = connState().library) library->ObjPBDisconnectObjective();
    forgetConnection();
}

bool IsConnected()
{
    return !Startup().ObjectiveConnectionKey.isEmpty() && connState().library;
}

QString ObjectiveErrorText()
{
    return connState().errorText;
}

void SetObjectiveErrorText(const QString& context)
{
    Objective::Library* library = connState().library;
    if (!library) library = Objective::LoadLibrary(Objective::Version::V70);
    connState().errorText = context + QStringLiteral(": ") + connMessage(library);
}

void RecordObjectiveErrorText(const QString& text)
{
    connState().errorText = text;
}

QString ObjectiveDefaultOwnerId()
{
    return connState().defaultOwnerId;
}

QString ObjectiveDefaultFolderId()
{
    return connState().defaultFolderId;
}

Objective::Library* Library()
{
    return IsConnected() ? connState().library : nullptr;
}

void SetLoginDialog(LoginDialog dialog)
{
    connState().loginDialog = std::move(dialog);
}

} // namespace Objective70_Code
