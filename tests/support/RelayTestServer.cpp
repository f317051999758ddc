#include "support/RelayTestServer.h"

#include "audit/library/Docs_Code.h"
#include "platform/registry/Registry.h"
#include "support/LocalServerProcess.h"
#include "support/PostgresServer.h"
#include "support/StateWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

namespace {
const QString kRelayServerKey = QStringLiteral("Software\\Hummingbird\\Clusters");

bool writeRegistry(const QString& name, uint32_t value, QString* failure)
{
    return Registry::writeDWord(Registry::Root::LocalMachine, kRelayServerKey, name, value, failure);
}
} // namespace

std::string relayLibraryName(const RelayLibrary& library)
{
    return std::string(library.dialect == RelayDialect::SqlServer ? "SqlServer" : "Oracle") + "On" +
           (library.backend == RelayBackend::Sqlite ? "Sqlite" : "Postgres");
}

void PrintTo(const RelayLibrary& library, std::ostream* os)
{
    *os << relayLibraryName(library);
}

std::vector<RelayLibrary> mainRelayLibraries()
{
    return {{RelayDialect::SqlServer, RelayBackend::Sqlite}, {RelayDialect::Oracle, RelayBackend::Postgres}};
}

std::vector<RelayLibrary> allRelayLibraries()
{
    return {{RelayDialect::SqlServer, RelayBackend::Sqlite},
            {RelayDialect::Oracle, RelayBackend::Sqlite},
            {RelayDialect::SqlServer, RelayBackend::Postgres},
            {RelayDialect::Oracle, RelayBackend::Postgres}};
}

RelayTestServer::RelayTestServer(RelayLibrary library) : m_library(library) {}

RelayTestServer::~RelayTestServer()
{
    stop();
}

QString RelayTestServer::program()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("velmora-relay-server"));
}

QString RelayTestServer::log() const
{
    return QString::fromUtf8(TempFolder::read(m_folder.file(QStringLiteral("relay.log"))));
}

bool RelayTestServer::start()
{
    QStringList args{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--dialect"),
                     m_library.dialect == RelayDialect::Oracle ? QStringLiteral("oracle")
                                                               : QStringLiteral("sqlserver")};
    if (m_library.backend == RelayBackend::Postgres) {
        PostgresServer* pg = PostgresServer::instance();
        if (!pg) {
            m_skipReason = PostgresServer::failureReason();
            return false;
        }
        QString error;
        if (!m_shareDatabase && !pg->resetDatabase(&error)) {
            m_failure = QStringLiteral("the PostgreSQL database could not be emptied: ") + error;
            return false;
        }
        args << QStringLiteral("--pg-host") << pg->host() << QStringLiteral("--pg-port")
             << QString::number(pg->port()) << QStringLiteral("--pg-dbname") << pg->database()
             << QStringLiteral("--pg-user") << pg->user() << QStringLiteral("--pg-password")
             << pg->password();
    } else {
        m_sqliteFile = m_folder.file(QStringLiteral("library.db"));
        args << QStringLiteral("--sqlite") << m_sqliteFile;
    }

    // Its error output goes to a file, so a full pipe can never stop it; its standard
    // output says where it listens and acknowledges the controls.
    m_process.setStandardErrorFile(m_folder.file(QStringLiteral("relay.log")));
    m_process.start(program(), args);
    if (!m_process.waitForStarted()) {
        m_failure = program() + QStringLiteral(" did not start: ") + m_process.errorString();
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    QByteArray out;
    while (!out.contains('\n') && clock.elapsed() < kStateWaitMs) {
        if (!m_process.waitForReadyRead(500) && m_process.state() == QProcess::NotRunning) break;
        out += m_process.readAllStandardOutput();
    }
    const QByteArray line = out.left(out.indexOf('\n')).trimmed();
    if (!line.startsWith("listening on ")) {
        m_failure = QStringLiteral("the relay did not listen: ") + QString::fromUtf8(out) + log();
        stop();
        return false;
    }
    m_port = line.mid(13).toInt();

    QString error;
    if (!pointAt(m_port, &error)) {
        m_failure = QStringLiteral("the relay settings could not be written: ") + error;
        stop();
        return false;
    }
    return true;
}

bool RelayTestServer::pointAt(int port, QString* error)
{
    return Docs_Code::WriteRelayServer(QStringLiteral("127.0.0.1"), quint16(port), error) &&
           writeRegistry(QStringLiteral("Relay Connect Timeout"), 5, error) &&
           writeRegistry(QStringLiteral("Relay Reply Timeout"), 30, error);
}

void RelayTestServer::setReplyTimeoutSeconds(int seconds)
{
    writeRegistry(QStringLiteral("Relay Reply Timeout"), uint32_t(seconds), nullptr);
}

void RelayTestServer::stop()
{
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.closeWriteChannel();
    LocalServerProcess::stop(m_process);
}

bool RelayTestServer::control(const QByteArray& command)
{
    if (m_process.state() != QProcess::Running) return false;
    m_process.write(command + '\n');
    m_process.waitForBytesWritten(5000);
    // The relay acknowledges each control on its standard output before it reads on.
    const QByteArray expected = "control " + command;
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    while (!out.contains(expected) && clock.elapsed() < kStateWaitMs) {
        if (!m_process.waitForReadyRead(500) && m_process.state() != QProcess::Running) return false;
        out += m_process.readAllStandardOutput();
    }
    return out.contains(expected);
}

bool RelayTestServer::hang()
{
    return control("hang");
}

bool RelayTestServer::resume()
{
    return control("resume");
}

bool RelayTestServer::cutNextReply()
{
    return control("cut");
}

bool RelayTestServer::cutReplyTo(const QByteArray& firstWord)
{
    return control("cut " + firstWord);
}
