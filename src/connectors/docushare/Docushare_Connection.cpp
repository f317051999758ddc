// The one DocuShare connection of the process: the server object of the last logon, kept
// while the entry points ask for the address and user it was made with, and made again when
// they ask for another one. Nothing logs off.

#include "connectors/docushare/Docushare_Code.h"

#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"

namespace Docushare_Code {

namespace {

struct ConnectionState
{
    std::shared_ptr<DocuShare::Server> server;
    std::unique_ptr<DocuShare::Store> store;
    // A logon for the configured address and user succeeded.
    bool connected = false;
    // The logon routine succeeded last.
    bool loggedOn = false;
    // The user the entry point configured when the session was made: "" when the client
    // asked the operator for one.
    QString configuredUser;
    // What the client said when it would not make its objects: "" when it is not installed.
    QString refusal;
};

ConnectionState& state()
{
    static ConnectionState s;
    return s;
}

void forgetLogon()
{
    Startup().DocuShareServerAddress.clear();
    Startup().DocuShareUserName.clear();
    state().loggedOn = false;
}

[[nodiscard]] bool logonByAddress(QString address, const QString& user, const QString& password)
{
    ConnectionState& s = state();
    s.server = DocuShare::NewServer(&s.refusal);
    if (!s.server) {
        forgetLogon();
        return false;
    }
    if (!address.endsWith(u'/')) address += u'/';
    s.server->setDocuShareAddress(address);
    s.server->setUsername(user);
    s.server->setPassword(password);
    const int32_t result = s.server->Logon();
    if (result == DocuShare::kOk) {
        Startup().DocuShareServerAddress = s.server->DocuShareAddress();
        Startup().DocuShareUserName = s.server->Username();
        s.loggedOn = true;
        return true;
    }
    if (result != DocuShare::kCancelled)
        MsgBox(QStringLiteral("Set Name and Address Logon failed with result: ") + QString::number(result));
    forgetLogon();
    return false;
}

[[nodiscard]] bool logonThroughServerList()
{
    ConnectionState& s = state();
    const auto fail = [&s](const QString& text) {
        if (!text.isEmpty()) MsgBox(text);
        s.loggedOn = false;
        return false;
    };
    s.store = DocuShare::NewStore(&s.refusal);
    if (!s.store) return fail(QString());
    int32_t result = s.store->Load();
    if (result != DocuShare::kOk)
        return fail(QStringLiteral("Store object load failed with result: ") + QString::number(result));
    result = s.store->DoSelectDialog(0, QStringLiteral("Select and Logon"),
                                     QStringLiteral("Select a server to logon to."), QString(), 0, 1);
    if (result == DocuShare::kCancelled) return fail(QString());
    if (result != DocuShare::kOk)
        return fail(QStringLiteral("Server select failed with result: ") + QString::number(result));
    s.store->Reset();
    while (s.store->NextPos() != 0) {
        std::shared_ptr<DocuShare::Server> server = s.store->NextItem();
        if (server && server->IsSelected() == 1) {
            s.server = server;
            s.loggedOn = true;
            return true;
        }
    }
    return fail(QStringLiteral("Selected server never found"));
}

} // namespace

DocuShare::Server* DocuShareServer()
{
    return state().server.get();
}

bool DocuShareLoggedOn()
{
    return state().loggedOn;
}

bool LogonDocuShareServer(const QString& address, const QString& user, const QString& password)
{
    if (!address.isEmpty()) return logonByAddress(address, user, password);
    return logonThroughServerList();
}

Connection CheckConnection(const QString& address, const QString& user, const QString& password)
{
    ConnectionState& s = state();
    s.refusal.clear();
    if (!s.connected) {
        s.server = DocuShare::NewServer(&s.refusal);
        if (!s.server) return s.refusal.isEmpty() ? Connection::NotInstalled : Connection::Refused;
    }
    // The session belongs to the address and the user it was made with: another address, or
    // another user of a logon by address, logs on again rather than working as someone else.
    const StartupGlobals& g = Startup();
    const bool sameAddress = address == g.DocuShareServerAddress;
    // The user compared is the one configured, not the one the server reports: a session the
    // operator typed a user into stays in use while the configuration names no user.
    const bool sameUser = address.isEmpty() || user == s.configuredUser;
    if (!sameAddress || !sameUser) {
        s.connected = false;
        s.loggedOn = false;
    }
    if (!s.connected) {
        if (!LogonDocuShareServer(address, user, password)) {
            s.connected = false;
            s.loggedOn = false;
            if (!s.refusal.isEmpty()) return Connection::Refused;
            return s.server ? Connection::LogonFailed : Connection::NotInstalled;
        }
        s.configuredUser = user;
    }
    s.connected = true;
    s.loggedOn = true;
    return Connection::Ready;
}

QString ConnectionRefusal()
{
    return state().refusal;
}

void ResetConnection()
{
    ConnectionState& s = state();
    s.server.reset();
    s.store.reset();
    s.connected = false;
    s.loggedOn = false;
    s.configuredUser.clear();
    s.refusal.clear();
    Startup().DocuShareServerAddress.clear();
    Startup().DocuShareUserName.clear();
}

} // namespace Docushare_Code
