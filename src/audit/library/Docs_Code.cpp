#include "audit/library/Docs_Code.h"

#include "audit/library/DocsGlobals.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/INIFile_Class.h"
#include "foundation/MsgBox.h"
#include "foundation/Registry_Code.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "platform/dms/hummingbird/HummingbirdDm.h"
#include "platform/net/RelayConnection.h"
#include "platform/registry/Registry.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {
const QString kDocsCodeModule = QStringLiteral("Docs_Code");
const QString kDocsRelayKey = QStringLiteral("Software\\Hummingbird\\Clusters");

// The one connection to the relay for the whole run, ended with the application.
RelayConnection& relay()
{
    static QPointer<RelayConnection> connection;
    if (!connection) connection = new RelayConnection(QCoreApplication::instance());
    return *connection;
}

// A registry value as a whole number (stored as a number or as text); def when missing,
// not a number or not above 0.
int registryNumber(const QString& name, int def)
{
    const Registry::Value v = Registry::read(Registry::Root::LocalMachine, kDocsRelayKey, name);
    if (v.type == Registry::Type::DWord) return v.dword > 0 && v.dword < 0x7fffffff ? int(v.dword) : def;
    if (v.type == Registry::Type::String) {
        bool ok = false;
        const int n = v.text.trimmed().toInt(&ok);
        return ok && n > 0 ? n : def;
    }
    return def;
}

void emptyResult(TarvixResult& result)
{
    result.rows.clear();
    result.rowCount = -1;
    result.colCount = -1;
}

// The document the look-up falls back to when the library has none of the number: no
// number, no file, and every action fails.
class EmptyDocument final : public HummingbirdDm::Document
{
public:
    int32_t DocumentNumber() const override { return 0; }
    QString FilePath() const override { return QString(); }
    std::unique_ptr<HummingbirdDm::Version> CurrentVersion() override { return nullptr; }
    std::unique_ptr<HummingbirdDm::Version> NewVersion(const QString&, const QString&) override
    {
        return nullptr;
    }
    [[nodiscard]] bool Save() override { return false; }
    [[nodiscard]] bool Close() override { return false; }
    [[nodiscard]] bool ShowProfile() override { return false; }
};
} // namespace

QString TarvixResult::value(int32_t row, int32_t column) const
{
    if (row < 0 || column < 0 || row >= rows.size()) return QString();
    const QStringList& r = rows[row];
    return column < r.size() ? r[column] : QString();
}

namespace Docs_Code {

RelaySettings ReadRelaySettings()
{
    RelaySettings s;
    s.host = Registry_Code::GetRegistryValue(Registry::Root::LocalMachine, kDocsRelayKey,
                                             QStringLiteral("Primary Server"), QString());
    const int port = registryNumber(QStringLiteral("Relay Port"), s.port);
    if (port <= 65535) s.port = static_cast<quint16>(port);
    s.connectTimeoutMs =
        registryNumber(QStringLiteral("Relay Connect Timeout"), s.connectTimeoutMs / 1000) * 1000;
    s.replyTimeoutMs = registryNumber(QStringLiteral("Relay Reply Timeout"), s.replyTimeoutMs / 1000) * 1000;
    return s;
}

bool WriteRelayServer(const QString& host, quint16 port, QString* error)
{
    return Registry::writeString(Registry::Root::LocalMachine, kDocsRelayKey,
                                 QStringLiteral("Primary Server"), host, error) &&
           Registry::writeDWord(Registry::Root::LocalMachine, kDocsRelayKey, QStringLiteral("Relay Port"),
                                port, error);
}

QString RelayServerSettingName()
{
    return QStringLiteral("\"Primary Server\" under HKEY_LOCAL_MACHINE\\") + kDocsRelayKey +
           QStringLiteral(" in ") + Registry::storePath();
}

namespace {
int g_connectionScopes = 0;
bool g_connectionTold = false;

// A connection failure's message, shown unless the operator's command has shown one.
void tellConnectionFailure(const QString& text)
{
    if (g_connectionScopes > 0 && g_connectionTold) {
        Debug_Code::LogMessage(QStringLiteral("Not shown again: ") + text, Debug_Code::Warning);
        return;
    }
    if (g_connectionScopes > 0) g_connectionTold = true;
    MsgBox(text, MsgBoxStyle::Critical);
}
} // namespace

ConnectionMessageScope::ConnectionMessageScope()
{
    if (g_connectionScopes++ == 0) g_connectionTold = false;
}

ConnectionMessageScope::~ConnectionMessageScope()
{
    --g_connectionScopes;
}

bool ConnectionMessageScope::told()
{
    return g_connectionScopes > 0 && g_connectionTold;
}

bool ConnectTarvixServer(const QString& host)
{
    const RelaySettings settings = ReadRelaySettings();
    QString error;
    bool unusable = false;
    if (relay().open(host, settings.port, settings.connectTimeoutMs, &error, &unusable)) return true;
    Debug_Code::LogMessage(kDocsCodeModule + QStringLiteral(".ConnectTarvixServer: ") + error,
                           Debug_Code::Error);
    if (unusable) tellConnectionFailure(QStringLiteral("Unable to establish connection to the database!"));
    return false;
}

bool ExecuteTarvixSQL(const QString& sql, TarvixResult& result, QString* errText)
{
    DocsGlobals& docs = Docs();
    auto failed = [&](const QString& why) {
        emptyResult(result);
        if (errText) *errText = why;
        Debug_Code::LogMessage(kDocsCodeModule + QStringLiteral(".ExecuteTarvixSQL: ") + why +
                                   QStringLiteral(" (statement: ") + sql + u')',
                               Debug_Code::Error);
        return false;
    };
    // One request is one line, and its reply ends at the first terminator.
    if (const QString refusal = RelayProtocol::RequestRefusal(sql); !refusal.isEmpty())
        return failed(QStringLiteral("The statement was not sent: %1").arg(refusal));
    // The reply wait runs the event loop: a request started meanwhile (by a timer or a
    // window) must not share the reply of the one that waits.
    if (relay().isBusy())
        return failed(QStringLiteral(
            "A request to the SQL relay is still waiting for its reply; this one was not sent"));

    // A connection the relay closed since the last request is opened again.
    if (!docs.TarvixConnected || !relay().isOpen()) {
        docs.TarvixConnected = false;
        const QString host = Startup().TarvixServerAddress.isEmpty() ? ReadRelaySettings().host
                                                                     : Startup().TarvixServerAddress;
        if (!ConnectTarvixServer(host)) {
            tellConnectionFailure(QStringLiteral(
                "Unable to establish SQL connection.  Please contact your system administrator."));
            return failed(
                QStringLiteral("The SQL relay at %1 could not be reached").arg(relay().relayName()));
        }
        docs.TarvixConnected = true;
    }

    const QString request = docs.TarvixLibraryName + u':' + sql;
    const bool query = RelayProtocol::IsQuery(request);
    const RelaySettings settings = ReadRelaySettings();
    QString reply;
    QString error;
    if (!relay().exchange(RelayProtocol::FrameRequest(docs.TarvixLibraryName, sql), settings.replyTimeoutMs,
                          &reply, &error)) {
        // The connection is closed after a failed exchange: the next request reconnects.
        if (!relay().isOpen()) docs.TarvixConnected = false;
        return failed(error);
    }
    // The reply came whole, so the connection serves the next request; but the library
    // refused the statement, whatever kind it is: nothing it would have done is done.
    if (RelayProtocol::IsErrorReply(reply))
        return failed(QStringLiteral("The library refused the statement: ") + reply.trimmed());
    if (!query) {
        result.rows.clear();
        result.colCount = -1;
        return true;
    }
    RelayProtocol::QueryReply parsed;
    if (!RelayProtocol::ParseQueryReply(reply, &parsed, &error)) {
        // What follows a reply that did not parse may be the rest of it: never the next
        // request's answer.
        CloseTarvixConnection();
        return failed(error);
    }
    result.rows = std::move(parsed.rows);
    result.rowCount = parsed.rowCount;
    result.colCount = parsed.colCount;
    docs.TarvixConnected = true;
    return true;
}

void CloseTarvixConnection()
{
    relay().close();
    Docs().TarvixConnected = false;
}

void ProbeDatabaseType()
{
    TarvixResult result;
    DropResult(ExecuteTarvixSQL(QStringLiteral("SELECT %DATABASETYPE%"), result),
               "a failed probe is logged and leaves no row: the library is taken as not Oracle");
    Startup().DocsNotOracle = result.rowCount < 1 || result.value(0, 0) != QLatin1String("ORACLE");
}

bool IsDocumentEditable(const QString& path)
{
    Q_UNUSED(path) // the decision is the edited document's, found at start-up
    const int32_t number = Docs().DocsLibrary ? Docs().DocsLibrary->DocumentNumber() : 0;
    TarvixResult result;
    DropResult(ExecuteTarvixSQL(QStringLiteral("select status from docsadm.profile where docnumber = ") +
                                    QString::number(number),
                                result),
               "a failed read is logged and leaves no row: the document is then not editable, as said below");
    if (result.rowCount >= 1) return result.value(0, 0) != QLatin1String("0");
    MsgBox(QStringLiteral("Failed to get document status.  You do not have edit rights."),
           MsgBoxStyle::Exclamation);
    return false;
}

QString GetDMCurrentLibrary()
{
    QString error;
    const std::unique_ptr<HummingbirdDm::Application> app = HummingbirdDm::CreateApplication(&error);
    if (!app) {
        Debug_Code::LogMessage(kDocsCodeModule + QStringLiteral(".GetDMCurrentLibrary: ") + error,
                               Debug_Code::Warning);
        return QString();
    }
    const std::unique_ptr<HummingbirdDm::Library> library = app->CurrentLibrary();
    return library ? library->Name() : QString();
}

QString GetDMUserID()
{
    QString error;
    const std::unique_ptr<HummingbirdDm::Application> app = HummingbirdDm::CreateApplication(&error);
    if (!app) {
        Debug_Code::LogMessage(kDocsCodeModule + QStringLiteral(".GetDMUserID: ") + error,
                               Debug_Code::Warning);
        return QString();
    }
    return app->UserId().toUpper();
}

namespace {
// Where the document number of an edited document's path starts ("-#" + 2) and where its
// version mark ("-V", without regard to case) stands; -1 for either that is missing. The
// version mark is the one after the number: a "-v" in a folder name before it
// ("/tmp/x-vault/") does not end the number.
std::pair<qsizetype, qsizetype> editPathMarks(const QString& path)
{
    const qsizetype hash = path.indexOf(QLatin1String("-#"));
    if (hash < 0) return {-1, -1};
    return {hash + 2, path.indexOf(QLatin1String("-V"), hash + 2, Qt::CaseInsensitive)};
}
} // namespace

int32_t DocumentNumberFromPath(const QString& path)
{
    const auto [start, version] = editPathMarks(path);
    if (start < 0 || version < 0) return 0;
    const QString digits = path.mid(start, version - start).trimmed();
    if (digits.isEmpty()) return 0;
    for (const QChar c : digits)
        if (c < u'0' || c > u'9') return 0;
    bool ok = false;
    const int32_t number = digits.toInt(&ok);
    return ok ? number : 0;
}

QString DocumentVersionFromPath(const QString& path)
{
    const auto [start, version] = editPathMarks(path);
    if (start < 0 || version < 0) return QString();
    // The version ends at the next "-"; a path whose folder names the document too, or a file
    // name with nothing after the version, ends it at the folder's end or at the extension.
    qsizetype end = version + 2;
    while (end < path.size() && path[end] != u'-' && path[end] != u'/' && path[end] != u'\\' &&
           path[end] != u'.')
        ++end;
    return path.mid(version + 2, end - (version + 2));
}

} // namespace Docs_Code

namespace Globals_Code {

void GetDocsLibraryName(const QString& editPath)
{
    DocsGlobals& docs = Docs();
    if (!editPath.isEmpty()) {
        const int32_t number = Docs_Code::DocumentNumberFromPath(editPath);
        std::unique_ptr<HummingbirdDm::Document> document;
        QString error;
        if (!TrapQuietly([&] {
                if (const std::unique_ptr<HummingbirdDm::Application> app = HummingbirdDm::CreateApplication())
                    if (const std::unique_ptr<HummingbirdDm::Library> library = app->CurrentLibrary())
                        document = library->DocumentByNumber(number, &error);
            }) &&
            error.isEmpty())
            error = Err::current().description;
        // A document the library would not give is never edited as an empty one: its edits
        // would have no version to go to.
        if (!document && !error.isEmpty()) {
            const QString text = QStringLiteral("The edited document %1 could not be opened from your DOCS library: ")
                                     .arg(number) +
                                 error;
            Debug_Code::LogMessage(QStringLiteral("Globals_Code.GetDocsLibraryName: ") + text, Debug_Code::Error);
            MsgBox(text, MsgBoxStyle::Critical);
            EndProcess(0);
            return;
        }
        if (!document) {
            Debug_Code::LogMessage(
                QStringLiteral("Globals_Code.GetDocsLibraryName: the library has no document %1").arg(number),
                Debug_Code::Warning);
            document = std::make_unique<EmptyDocument>();
        }
        docs.DocsLibrary = std::move(document);
    }

    TrapQuietlyAndGoOn([&] {
        UserSettings_Class* user = UserSettingsIfLoaded();
        const QString folder = user ? user->ApplicationDataPath() : QString();
        const QString iniPath =
            folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("tarvix.ini"));
        if (!iniPath.isEmpty() && QFileInfo(iniPath).isFile()) {
            INIFile_Class ini;
            ini.setFilePath(iniPath);
            const QString library = Common_Functions::TruncateAtInvalidChar(Docs_Code::GetDMCurrentLibrary());
            const QString alias = ini.GetSetting(QStringLiteral("TARVIX"), library, QString());
            docs.TarvixLibraryName = alias.isEmpty() ? library : alias;
        } else {
            docs.TarvixLibraryName = Docs_Code::GetDMCurrentLibrary();
        }
    });

    if (docs.TarvixLibraryName.isEmpty()) {
        MsgBox(QStringLiteral("Unable to determine your current DOCS library"), MsgBoxStyle::Critical);
        EndProcess(0);
    }
}

} // namespace Globals_Code
