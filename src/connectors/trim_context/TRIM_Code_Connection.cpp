// The one TRIM Context connection of the process: found in the SDK's list of databases by
// its id, connected with a few retries, kept while later calls ask for the same id, and
// connected again when a call finds that the connection was lost.

#include "connectors/trim_context/TRIM_Code.h"

#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"

#include <QCoreApplication>
#include <QThread>

#include <memory>

namespace TRIM_Code {

namespace {

const QString kConnectionModule = QStringLiteral("TRIM_Code");
// The steps of one connect that may fail and be run again, counted over all steps.
constexpr int kConnectRetries = 3;
// The pause that lets the SDK settle after a connect and before a retry.
constexpr unsigned long kConnectPauseMs = 100;

std::shared_ptr<TrimContext::Database>& connection()
{
    static std::shared_ptr<TrimContext::Database> database;
    return database;
}

// What the SDK said when the last connect failed; empty after one that worked or found no
// database of the id in a list it could read.
QString& refusal()
{
    static QString text;
    return text;
}

void logConnection(const QString& text, int32_t level = Debug_Code::Info)
{
    Debug_Code::LogMessage(text, level);
}

void pauseForSdk()
{
    QCoreApplication::processEvents();
    QThread::msleep(kConnectPauseMs);
}

// Runs one step of the connect on the matched database; a failing step is logged and run
// again while retries are left. True when the step succeeded in the end.
[[nodiscard]] bool connectStep(const QString& id, int& retriesLeft, const std::function<bool()>& step)
{
    for (;;) {
        if (step()) return true;
        const QString reason = connection() ? connection()->lastError() : QString();
        Debug_Code::LogError(kConnectionModule, QStringLiteral("ConnectToTRIMDatabase"), reason);
        if (retriesLeft <= 0) return false;
        --retriesLeft;
        pauseForSdk();
        logConnection(QStringLiteral("Connection to TRIM database ") + id + QStringLiteral(" failed - retrying"),
                      Debug_Code::SevereWarning);
    }
}

} // namespace

TrimContext::Database* TRIMDatabase()
{
    return connection().get();
}

bool ConnectToTRIMDatabase(const QString& databaseId, bool forceReconnect)
{
    QString& connected = Startup().ConnectedTRIMDatabase;
    refusal().clear();
    // The cached answer needs the database object too: after a disconnect the id stays.
    if (!forceReconnect && connection() && connected.compare(databaseId, Qt::CaseInsensitive) == 0) {
        connected = databaseId;
        return true;
    }

    QString listError;
    const QList<std::shared_ptr<TrimContext::Database>> databases = TrimContext::DatabaseList(&listError);
    // A connection that did not end cleanly (logged) is replaced by the one made below.
    DropResult(DisconnectFromTRIM(), "the old connection is replaced below either way");
    // A list that cannot be read is no list without the database: the SDK's words are told.
    if (databases.isEmpty() && !listError.isEmpty()) {
        Debug_Code::LogError(kConnectionModule, QStringLiteral("ConnectToTRIMDatabase"), listError);
        connected.clear();
        refusal() = QStringLiteral("The TRIM databases could not be listed: ") + listError;
        MsgBox(refusal(), MsgBoxStyle::Critical);
        return false;
    }
    logConnection(QStringLiteral("Searching For TRIM Database ID = ") + databaseId);

    std::shared_ptr<TrimContext::Database> match;
    for (const std::shared_ptr<TrimContext::Database>& database : databases) {
        if (database && database->id().compare(databaseId, Qt::CaseInsensitive) == 0) {
            match = database;
            break;
        }
    }
    if (!match) {
        connected.clear();
        logConnection(QStringLiteral("TRIM Database ID = ") + databaseId + QStringLiteral(" could not be found!"));
        MsgBox(QStringLiteral("TRIM Database ") + databaseId + QStringLiteral(" could not be found!"),
               MsgBoxStyle::Critical);
        return false;
    }

    logConnection(QStringLiteral("Found TRIM Database ID = ") + databaseId);
    connection() = match;
    int retriesLeft = kConnectRetries;
    logConnection(QStringLiteral("Attempting connection to Database ..."));
    QString sdkSaid;
    // The verification below decides whether the database is connected.
    DropResult(connectStep(databaseId, retriesLeft, [&] {
        if (match->connect()) return true;
        sdkSaid = match->lastError();
        return false;
    }), "the verification below decides");
    pauseForSdk();
    logConnection(QStringLiteral("Verifying connection to Database ..."));
    // Not connected is an answer; a failing question (with its reason) is a step to retry.
    bool isConnected = false;
    DropResult(connectStep(databaseId, retriesLeft, [&] {
        isConnected = match->isConnected();
        if (!isConnected && !match->lastError().isEmpty()) sdkSaid = match->lastError();
        return isConnected || match->lastError().isEmpty();
    }), "isConnected carries the answer");
    if (isConnected) {
        logConnection(QStringLiteral("Connected to Database Okay"));
        connected = databaseId;
        return true;
    }
    logConnection(QStringLiteral("Failed to connect to Database"), Debug_Code::SevereWarning);
    connection().reset();
    connected.clear();
    refusal() = QStringLiteral("Could not connect to TRIM database ") + databaseId + QStringLiteral(": ") +
                (sdkSaid.isEmpty() ? QStringLiteral("the SDK did not connect") : sdkSaid);
    MsgBox(QStringLiteral("Could not connect to the database. Ending session now.") + QStringLiteral("\r\n") +
               refusal(),
           MsgBoxStyle::Critical);
    return false;
}

QString ConnectionRefusal()
{
    return refusal();
}

QString NotConnectedText()
{
    return refusal().isEmpty() ? QStringLiteral("Could not connect to TRIM Context, try starting TRIM Context first")
                               : refusal();
}

bool DisconnectFromTRIM()
{
    bool ok = true;
    if (TRIMIsConnected() && !connection()->disconnect()) {
        Debug_Code::LogError(kConnectionModule, QStringLiteral("DisconnectFromTRIM"), connection()->lastError());
        ok = false;
    }
    connection().reset();
    return ok;
}

bool TRIMIsConnected()
{
    TrimContext::Database* database = TRIMDatabase();
    if (!database) return false;
    if (database->isConnected()) return true;
    // Not connected, or the question failed: the failure is logged.
    if (!database->lastError().isEmpty() && database->lastError() != QLatin1String(TrimContext::kConnectionLost))
        Debug_Code::LogError(kConnectionModule, QStringLiteral("TRIMIsConnected"), database->lastError());
    return false;
}

QString ConnectedTRIMDatabaseId()
{
    return TRIMIsConnected() ? Startup().ConnectedTRIMDatabase : QString();
}

bool WithReconnect(const QString& databaseId, const std::function<bool()>& call)
{
    if (call()) return true;
    // Only a connection that is there and has been lost is made again; any other failure
    // is the call's own answer.
    TrimContext::Database* database = TRIMDatabase();
    if (!database || database->isConnected()) return false;
    logConnection(QStringLiteral("The connection to TRIM database ") + databaseId +
                      QStringLiteral(" was lost - connecting again"),
                  Debug_Code::SevereWarning);
    if (!ConnectToTRIMDatabase(databaseId, true)) return false;
    return call();
}

} // namespace TRIM_Code
