#pragma once
// The Meridio web services as the module reaches them: the document service at
// "/dmws/meridiodmws.asmx" and the records service at "/rmws/meridiormws.asmx" of one
// server, answering from a Store (MeridioStore.h).
//
// A small HTTP server on 127.0.0.1: over TLS with a certificate and key given (the way the
// module must reach it), or plain when none is given (only for showing that the module
// refuses plain addresses unless told otherwise). Each request is a POST whose JSON body
// names the "operation" and its arguments; the answer is a JSON object with "ok" and either
// the results or "error". The server runs on the thread that made it, so a caller on the
// same thread reaches it while it waits for the answer in an event loop.

#include "platform/dms/StandInStore.h"
#include "platform/dms/meridio/MeridioStore.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QTcpServer;
class QTcpSocket;

namespace Meridio {

inline constexpr char kDocumentServicePath[] = "/dmws/meridiodmws.asmx";
inline constexpr char kRecordsServicePath[] = "/rmws/meridiormws.asmx";

class WebServices : public QObject
{
    Q_OBJECT
public:
    WebServices();
    ~WebServices() override;

    // Starts listening on 127.0.0.1:port (0: any free port) over the store of storeFolder
    // (made when missing). With certificateFile and keyFile (PEM) it speaks TLS, without them
    // plain HTTP.
    [[nodiscard]] bool start(const QString& storeFolder, const QString& certificateFile,
                             const QString& keyFile, QString* error = nullptr, quint16 port = 0);
    quint16 port() const;
    // "127.0.0.1:<port>": the server name the settings give.
    QString serverName() const;
    Store& store() { return m_store; }
    // Calls by operation name fail as a refusing server's would.
    StandInStore::FailingCall& failing() { return m_failing; }
    // Each request answered, as "<path> <operation>", in order.
    const QStringList& requests() const { return m_requests; }

private:
    void accept();
    void readFrom(QTcpSocket* socket);
    QJsonObject answer(const QString& path, const QJsonObject& request);
    QJsonObject documentService(const QString& operation, const QJsonObject& request);
    QJsonObject recordsService(const QString& operation, const QJsonObject& request);

    std::unique_ptr<QTcpServer> m_server;
    Store m_store;
    StandInStore::FailingCall m_failing;
    QStringList m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

} // namespace Meridio
