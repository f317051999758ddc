/*
 * Serves the two Meridio services over a local HTTP listener, one request for each connection.
 * accept gives every socket a buffer, readFrom gathers bytes until a whole request is there, and
 * answer logs it, applies the failure switch and hands it to documentService or recordsService.
 * Those two turn the JSON arguments into Store calls and the results back into JSON. Both ask the
 * store for the session's user first, except for the two log-on operations, so a caller has to log
 * on before anything else.
 */
#include "platform/dms/meridio/MeridioWebServices.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

namespace Meridio {

namespace {

// The reason travels in "error", which Call in the transport hands to its caller as the failure
// text.
QJsonObject refused(const QString& reason)
{
    return QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), reason}};
}

// "ok" is inserted last, so it is true whatever the results hold.
QJsonObject done(QJsonObject results = {})
{
    results.insert(QStringLiteral("ok"), true);
    return results;
}

QJsonArray itemsOf(const QList<ListItem>& items)
{
    QJsonArray array;
    for (const ListItem& item : items)
        array.append(QJsonObject{{QStringLiteral("id"), item.id}, {QStringLiteral("name"), item.name}});
    return array;
}

// A value that is no array gives an empty list. An element that is no string still gives an empty
// text, so the list keeps its length and its positions.
QStringList textsOf(const QJsonValue& value)
{
    QStringList texts;
    for (const QJsonValue& v : value.toArray())
        texts.append(v.toString());
    return texts;
}

} // namespace

WebServices::WebServices() = default;

WebServices::~WebServices()
{
    for (auto it = m_buffers.begin(); it != m_buffers.end(); ++it)
        it.key()->deleteLater();
}

bool WebServices::start(const QString& storeFolder, const QString& certificateFile, const QString& keyFile,
                        QString* error, quint16 port)
{
    // The store is opened before any server exists, so when this fails nothing listens and port()
    // stays 0.
    if (!m_store.open(storeFolder, true, error)) return false;
    if (!certificateFile.isEmpty()) {
        QFile keyIn(keyFile);
        const QList<QSslCertificate> chain = QSslCertificate::fromPath(certificateFile);
        if (chain.isEmpty() || !keyIn.open(QIODevice::ReadOnly)) {
            if (error) *error = QStringLiteral("The server's certificate or key cannot be read");
            return false;
        }
        QByteArray keyPem = keyIn.readAll();
        // The PEM text does not tell QSslKey its algorithm, so the key is read as an elliptic
        // curve key first and as RSA when that gives a null key. A key of another kind is refused.
        QSslKey key(keyPem, QSsl::Ec);
        if (key.isNull()) key = QSslKey(keyPem, QSsl::Rsa);
        if (key.isNull()) {
            if (error) *error = QStringLiteral("The server's key cannot be read");
            return false;
        }
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificateChain(chain);
        tls.setPrivateKey(key);
        // This concerns only the client's side: callers are not asked for a certificate of their
        // own. Their check of this server's certificate is unaffected.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        auto server = std::make_unique<QSslServer>();
        server->setSslConfiguration(tls);
        m_server = std::move(server);
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    // With TLS a connection joins the pending queue only after its handshake, and this signal
    // tells of that moment; newConnection can come before there is a socket to take.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &WebServices::accept);
    if (!m_server->listen(QHostAddress::LocalHost, port)) {
        if (error) *error = m_server->errorString();
        return false;
    }
    return true;
}

quint16 WebServices::port() const
{
    // A server whose listen failed also reports 0, so 0 means "not listening" in both cases.
    return m_server ? m_server->serverPort() : 0;
}

QString WebServices::serverName() const
{
    return QStringLiteral("127.0.0.1:") + QString::number(port());
}

void WebServices::accept()
{
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
        // Bytes that arrived before readyRead was connected may not be announced again; without
        // this read, such a request could wait forever.
        if (socket->bytesAvailable() > 0) readFrom(socket);
    }
}

void WebServices::readFrom(QTcpSocket* socket)
{
    // A request may come in several pieces, so each call adds to the socket's buffer and returns
    // until the header and the whole body are there.
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) return;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    qsizetype length = 0;
    // 15 is the length of "content-length:". From "Content-Length: 42\r" this leaves " 42\r",
    // trimmed to 42. Without the header the length stays 0 and the body counts as empty.
    for (const QByteArray& line : lines)
        if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
    // The 4 is the blank line "\r\n\r\n". With headerEnd 100 and length 42 the request is complete
    // at 146 bytes.
    if (buffer.size() < headerEnd + 4 + length) return;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    const QString path = QString::fromLatin1(requestLine.value(1));
    const QJsonObject request = QJsonDocument::fromJson(buffer.mid(headerEnd + 4, length)).object();
    buffer.clear();

    QJsonObject reply;
    int status = 200;
    if (requestLine.value(0) != "POST") {
        status = 405;
        reply = refused(QStringLiteral("Only POST is answered"));
    } else {
        reply = answer(path, request);
        // The status is set after answer has run, so a request to an unknown path is logged too. A
        // refusal by one of the two services keeps status 200 and shows only as "ok" false.
        if (path != QLatin1String(kDocumentServicePath) && path != QLatin1String(kRecordsServicePath)) status = 404;
    }
    const QByteArray body = QJsonDocument(reply).toJson(QJsonDocument::Compact);
    QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error") +
                          "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                          "\r\nConnection: close\r\n\r\n" + body;
    socket->write(response);
    // What is still unwritten is sent before the socket closes. Its disconnected signal removes
    // the map entry that buffer refers to, so buffer must not be used from here on.
    socket->disconnectFromHost();
}

QJsonObject WebServices::answer(const QString& path, const QJsonObject& request)
{
    const QString operation = request.value(QStringLiteral("operation")).toString();
    // Logged before the failure switch and the routing, so refused calls appear in requests() as
    // well.
    m_requests.append(path + QLatin1Char(' ') + operation);
    if (m_failing.fails(operation.toUtf8().constData()))
        return refused(QStringLiteral("The server refused ") + operation);
    if (path == QLatin1String(kDocumentServicePath)) return documentService(operation, request);
    if (path == QLatin1String(kRecordsServicePath)) return recordsService(operation, request);
    return refused(QStringLiteral("No service at ") + path);
}

QJsonObject WebServices::documentService(const QString& operation, const QJsonObject& r)
{
    const auto text = [&](const char* name) { return r.value(QLatin1String(name)).toString(); };
    // A missing argument or one that is no number reads as 0, and a missing text as "".
    const auto number = [&](const char* name) { return r.value(QLatin1String(name)).toInt(); };
    // The log-on operations come before the session check because they are what creates a session.
    // The last argument of logOn tells the store which of the two was asked for.
    if (operation == QLatin1String("LogOn") || operation == QLatin1String("UnifiedLogOn")) {
        const QString session =
            m_store.logOn(text("user"), text("password"), operation == QLatin1String("LogOn"));
        if (session.isEmpty()) return refused(QStringLiteral("Log-on refused for ") + text("user"));
        return done({{QStringLiteral("session"), session}});
    }
    const QString user = m_store.sessionUser(text("session"));
    if (user.isEmpty()) return refused(QStringLiteral("No such session"));
    if (operation == QLatin1String("LogOff")) {
        if (!m_store.logOff(text("session"))) return refused(QStringLiteral("The session could not be ended"));
        return done();
    }
    if (operation == QLatin1String("DefaultFolder"))
        return done({{QStringLiteral("folderId"), m_store.defaultFolder(user)}});
    if (operation == QLatin1String("FileInFolder")) {
        if (!m_store.fileInFolder(number("documentId"), number("folderId")))
            return refused(QStringLiteral("No folder ") + QString::number(number("folderId")));
        return done();
    }
    if (operation == QLatin1String("RemoveDocument")) {
        if (!m_store.removeDocument(number("documentId")))
            return refused(QStringLiteral("No document ") + QString::number(number("documentId")));
        return done();
    }
    if (operation == QLatin1String("Categories"))
        return done({{QStringLiteral("items"), itemsOf(m_store.list(QStringLiteral("categories")))}});
    if (operation == QLatin1String("Keywords"))
        return done({{QStringLiteral("items"), itemsOf(m_store.list(QStringLiteral("keywords")))}});
    if (operation == QLatin1String("AddDocument")) {
        // Author, comment and category each come with a "Set" flag, which keeps "sent but empty"
        // apart from "not sent".
        StoredDocument d;
        d.title = text("title");
        d.author = text("author");
        d.authorSet = r.value(QStringLiteral("authorSet")).toBool();
        d.comment = text("comment");
        d.commentSet = r.value(QStringLiteral("commentSet")).toBool();
        d.categoryId = number("categoryId");
        d.categorySet = r.value(QStringLiteral("categorySet")).toBool();
        for (const QJsonValue& v : r.value(QStringLiteral("keywordIds")).toArray())
            d.keywordIds.append(v.toInt());
        const QStringList names = textsOf(r.value(QStringLiteral("propertyNames")));
        const QStringList kinds = textsOf(r.value(QStringLiteral("propertyKinds")));
        const QStringList values = textsOf(r.value(QStringLiteral("propertyValues")));
        // The three lists are parallel: entry i of each makes up property i. The loop below
        // indexes all of them by the size of names, so a shorter list would be read past its end.
        if (names.size() != kinds.size() || names.size() != values.size())
            return refused(QStringLiteral("The property lists differ in length"));
        for (int i = 0; i < names.size(); ++i)
            d.properties.append({names[i], kinds[i], values[i]});
        // Taken from the session, not from the request, so a caller cannot name someone else as
        // the one who added the document.
        d.addedBy = user;
        int32_t id = 0;
        QString reason;
        if (!m_store.addDocument(d, text("file"), &id, &reason)) return refused(reason);
        return done({{QStringLiteral("documentId"), id}});
    }
    return refused(QStringLiteral("Unknown operation ") + operation);
}

QJsonObject WebServices::recordsService(const QString& operation, const QJsonObject& r)
{
    // The session is checked before the operation name, so an unknown operation without a session
    // is answered with "No such session".
    if (m_store.sessionUser(r.value(QStringLiteral("session")).toString()).isEmpty())
        return refused(QStringLiteral("No such session"));
    if (operation == QLatin1String("DeclareRecord")) {
        const int32_t container = r.value(QStringLiteral("containerId")).toInt();
        if (!m_store.declareRecord(r.value(QStringLiteral("documentId")).toInt(), container))
            return refused(QStringLiteral("No record container ") + QString::number(container));
        return done();
    }
    if (operation == QLatin1String("Containers"))
        return done({{QStringLiteral("items"), itemsOf(m_store.list(QStringLiteral("containers")))}});
    return refused(QStringLiteral("Unknown operation ") + operation);
}

} // namespace Meridio
