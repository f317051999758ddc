/*
 * Turns a server name into a service address and carries out one JSON call as a blocking HTTP
 * POST. Call judges the address first, then prepares TLS, sends, waits in an event loop of its
 * own, and last turns the answer into either a filled *reply or a reason in *error. It keeps
 * nothing between calls: the network manager, the loop and the timer live on the stack of the one
 * call.
 */
#include "platform/dms/meridio/MeridioTransport.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

namespace Meridio {

namespace {

// How long one call may take before it is given up.
constexpr int kCallTimeoutMs = 60000;

} // namespace

QString ServiceAddress(const QString& server, const char* path)
{
    QString host = server.trimmed();
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    if (!host.contains(QStringLiteral("://"))) host = QStringLiteral("https://") + host;
    return host + QLatin1String(path);
}

bool Call(const TransportSettings& settings, const QString& address, const QJsonObject& request,
          QJsonObject* reply, QString* error)
{
    const auto fail = [&](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty())
        return fail(QStringLiteral("The Meridio service address '") + address + QStringLiteral("' is not valid"));
    if (scheme == QLatin1String("http") && !settings.allowPlainHttp)
        return fail(QStringLiteral("The Meridio service address '") + address +
                    QStringLiteral("' is plain HTTP, which would send the log-on unprotected; use https, or allow "
                                   "plain HTTP in the settings"));
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return fail(QStringLiteral("The Meridio service address '") + address +
                    QStringLiteral("' is neither https nor http"));

    QNetworkRequest post(url);
    post.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (scheme == QLatin1String("https")) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        if (!settings.caFile.isEmpty()) {
            const QList<QSslCertificate> trusted = QSslCertificate::fromPath(settings.caFile);
            if (trusted.isEmpty())
                return fail(QStringLiteral("No certificate can be read from '") + settings.caFile +
                            QStringLiteral("'"));
            // This replaces the default list instead of adding to it, so with a caFile the
            // system's certificates no longer count.
            tls.setCaCertificates(trusted);
        }
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        post.setSslConfiguration(tls);
    }
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    QNetworkReply* answer = network.post(post, QJsonDocument(request).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    // An abort also makes the reply emit finished, so a timeout leaves the loop the same way as an
    // answer does.
    QObject::connect(&timeout, &QTimer::timeout, answer, &QNetworkReply::abort);
    QObject::connect(answer, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timeout.start(kCallTimeoutMs);
    // A reply that has already finished would not emit finished again, hence the test. Only user
    // input is held back while waiting; other events on this thread still run.
    if (!answer->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    const QByteArray body = answer->readAll();
    const QNetworkReply::NetworkError failure = answer->error();
    const QString failureText = answer->errorString();
    const int status = answer->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    delete answer;
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    // Status 0 means that no HTTP answer came. An HTTP error status goes on to the next test, so
    // that the service's own "error" text is preferred. A body that is not a JSON object lacks
    // "ok" and fails there with the status number.
    if (failure != QNetworkReply::NoError && status == 0)
        return fail(QStringLiteral("The Meridio service at '") + address + QStringLiteral("' cannot be reached: ") +
                    failureText);
    if (!object.value(QStringLiteral("ok")).toBool())
        return fail(object.value(QStringLiteral("error")).toString(QStringLiteral("The Meridio service failed (") +
                                                                   QString::number(status) + QStringLiteral(")")));
    if (reply) *reply = object;
    return true;
}

} // namespace Meridio
