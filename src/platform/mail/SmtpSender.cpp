/*
 * Sends one message per call, each over a curl handle of its own that is released on every return
 * path. send() builds the MIME bytes and passes them with the envelope to sendBytes(), which
 * checks the addresses and the server before it connects. During the transfer curl pulls the bytes
 * through readBytes() and, if a handler is set, reports through reportProgress(). A failed
 * transfer leaves its reason in m_lastError and the server's reply code in m_lastReply, from which
 * callers can tell whether a retry makes sense.
 */
#include "platform/mail/SmtpSender.h"

#include "platform/mail/MailMessage.h"
#include "platform/net/CurlSession.h"

#include <QUrl>

#include <curl/curl.h>

#include <cstring>

namespace Mail {

namespace {

// Read position in the caller's bytes. They are not copied, so they must stay unchanged until the
// transfer ends.
struct Upload
{
    const QByteArray* bytes = nullptr;
    qsizetype offset = 0;
};

// Hands curl the next block. With 100000 bytes and a 65536-byte buffer it returns 65536, then
// 34464, then 0, which tells curl that the upload is complete.
size_t readBytes(char* buffer, size_t size, size_t count, void* userdata)
{
    auto* up = static_cast<Upload*>(userdata);
    const qsizetype left = up->bytes->size() - up->offset;
    const qsizetype n = std::min<qsizetype>(left, static_cast<qsizetype>(size * count));
    if (n > 0) std::memcpy(buffer, up->bytes->constData() + up->offset, static_cast<size_t>(n));
    up->offset += n;
    return static_cast<size_t>(n);
}

// Turns the handler's answer round: true becomes 0 (go on), false becomes 1, which makes curl stop
// with CURLE_ABORTED_BY_CALLBACK. The two unnamed counters are for downloads.
int reportProgress(void* userdata, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded)
{
    const auto* progress = static_cast<const SmtpSender::Progress*>(userdata);
    return (*progress)(static_cast<int64_t>(uploaded), static_cast<int64_t>(uploadTotal)) ? 0 : 1;
}

// Owns the handle and the recipient list together. curl keeps only a pointer to the list, so it
// must live until the transfer is over.
struct CurlHandle
{
    CURL* h = curl_easy_init();
    curl_slist* recipients = nullptr;
    ~CurlHandle()
    {
        curl_slist_free_all(recipients);
        if (h) curl_easy_cleanup(h);
    }
};

// Trims as isPlainAddress() does, so the address sent is the one checked. An empty sender becomes
// "<>", the SMTP form for a message without a return address.
QByteArray angle(const QString& address)
{
    return "<" + address.trimmed().toUtf8() + ">";
}

} // namespace

// 550 is permanent, 451 is not, and neither is 0, which stands for no reply.
bool IsPermanentRefusal(long reply)
{
    return reply >= 500 && reply <= 599;
}

SmtpSender::SmtpSender(SmtpSettings settings) : m_settings(std::move(settings)) {}

bool SmtpSender::send(const MailMessage& message)
{
    QByteArray bytes;
    QString error;
    if (!message.build(&bytes, &error)) {
        m_lastError = error;
        return false;
    }
    return sendBytes(message.envelopeSender(), message.envelopeRecipients(), bytes);
}

bool SmtpSender::sendBytes(const QString& sender, const QStringList& recipients, const QByteArray& bytes)
{
    m_lastError.clear();
    // Reset before the checks, so an address or server refused below leaves reply 0 and does not
    // count as a refusal by the server.
    m_lastReply = 0;
    // The envelope addresses become SMTP command lines: refuse anything that could end one.
    if (!sender.trimmed().isEmpty() && !isPlainAddress(sender)) {
        m_lastError = QStringLiteral("The sender address is not a valid e-mail address");
        return false;
    }
    if (recipients.isEmpty()) {
        m_lastError = QStringLiteral("The message has no recipient");
        return false;
    }
    // One bad address stops the whole send before any connection is made.
    for (const QString& r : recipients)
        if (!isPlainAddress(r)) {
            m_lastError = QStringLiteral("A recipient address is not a valid e-mail address");
            return false;
        }

    QUrl url;
    url.setScheme(QStringLiteral("smtp"));
    url.setHost(m_settings.host, QUrl::StrictMode);
    url.setPort(m_settings.port);
    if (m_settings.host.isEmpty() || !url.isValid() || m_settings.port <= 0 || m_settings.port > 65535) {
        // The host is shown only when it has no control characters, which keeps them out of the
        // error text.
        m_lastError = QStringLiteral("The SMTP server \"%1\" port %2 is not a valid server address")
                          .arg(isSafeHeaderText(m_settings.host) ? m_settings.host : QStringLiteral("?"))
                          .arg(m_settings.port);
        return false;
    }

    CurlSession::initLibrary();
    CurlHandle curl;
    if (!curl.h) {
        m_lastError = QStringLiteral("The mail library could not be started");
        return false;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray urlBytes = url.toEncoded();
    const QByteArray from = angle(sender);
    Upload upload{&bytes, 0};

    CURL* h = curl.h;
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_URL, urlBytes.constData());
    CurlSession::applyOptions(h, {"smtp", m_settings.tls == TlsPolicy::StartTlsRequired, m_settings.caFile,
                                  m_settings.connectTimeoutSeconds, m_settings.stallTimeoutSeconds});
    // An empty user means no login is attempted, even if a password is set.
    if (!m_settings.user.isEmpty()) CurlSession::setLogin(h, m_settings.user, m_settings.password);
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.constData());
    for (const QString& r : recipients)
        curl.recipients = curl_slist_append(curl.recipients, angle(r).constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, curl.recipients);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, readBytes);
    curl_easy_setopt(h, CURLOPT_READDATA, &upload);
    // With the size known in advance curl can announce it to the server, and the progress handler
    // gets a real total.
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(bytes.size()));
    if (m_progress) {
        // curl calls no progress function unless NOPROGRESS is switched off.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, reportProgress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &m_progress);
    }

    const CURLcode rc = curl_easy_perform(h);
    if (rc == CURLE_OK) return true;
    // A cancelled send returns before the reply is read, so m_lastReply stays 0 and
    // lastRefusedForGood() is false.
    if (rc == CURLE_ABORTED_BY_CALLBACK) {
        m_lastError = QStringLiteral("Sending was cancelled");
        return false;
    }
    m_lastError = CurlSession::errorText(rc, errorBuffer);
    // This is the last code received, not necessarily a refusal: a connection lost later can leave
    // a 2xx or 3xx here.
    long reply = 0;
    if (curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply) != CURLE_OK) reply = 0;
    m_lastReply = reply;
    // Adds the code only when curl's text lacks it: a text ending in "550" is left as it is.
    if (reply != 0 && !m_lastError.contains(QString::number(reply)))
        m_lastError += QStringLiteral(" (server reply %1)").arg(reply);
    m_lastError += QStringLiteral(" [%1:%2]").arg(m_settings.host).arg(m_settings.port);
    return false;
}

} // namespace Mail
