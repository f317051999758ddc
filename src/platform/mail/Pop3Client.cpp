/*
 * Runs a POP3 session over one curl handle that is kept from call to call, because message numbers
 * hold only as long as the same connection lives. login() joins the UIDL and LIST answers into
 * m_messages; fetch() and remove() look an id up there and turn it back into a number for the
 * server. Each command goes through perform(), which fills a Request's buffers and clears
 * m_loggedIn when a transfer fails or curl had to open a new connection after login. From then on
 * fetch() and remove() refuse to work until login() has succeeded again.
 */
#include "platform/mail/Pop3Client.h"

#include "platform/net/CurlSession.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>

namespace Mail {

namespace {

// Bounded buffer that collect() fills. overflow lets perform() tell an oversized answer from other
// write errors, since curl reports both alike.
struct Sink
{
    QByteArray data;
    int64_t limit = 0;
    bool overflow = false;
};

// Write callback for both body and response lines. A block that would pass the limit is dropped
// whole, and returning 0 instead of n makes curl abort the transfer.
size_t collect(char* buffer, size_t size, size_t count, void* userdata)
{
    auto* sink = static_cast<Sink*>(userdata);
    const size_t n = size * count;
    if (sink->data.size() + int64_t(n) > sink->limit) {
        sink->overflow = true;
        return 0;
    }
    sink->data.append(buffer, qsizetype(n));
    return n;
}

// "n value" lines of a LIST or UIDL answer.
QList<QPair<int, QByteArray>> listLines(const QByteArray& text)
{
    QList<QPair<int, QByteArray>> lines;
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        const int blank = line.indexOf(' ');
        // Skips lines without a value, such as the lone "." that ends a listing. "3 1204" gives
        // (3, "1204"), while a status line like "+OK 2 messages" drops out below because "+OK" is
        // no number.
        if (blank <= 0) continue;
        bool ok = false;
        const int number = line.left(blank).toInt(&ok);
        if (!ok || number <= 0) continue;
        lines.append({number, line.mid(blank + 1).trimmed()});
    }
    return lines;
}

} // namespace

// One command and its answer. curl writes into body and responses during perform(), so the object
// has to stay in place until that call returns.
struct Pop3Client::Request
{
    QByteArray path = "/"; // "/" or "/<number>"
    QByteArray command;    // empty: curl's own (LIST or RETR)
    bool noBody = false;   // a one-line answer, read from the response lines
    int64_t limit = 1024 * 1024;
    Sink body;
    Sink responses;
};

// Nothing connects here: the handle is made by the first perform() whose server address is valid.
Pop3Client::Pop3Client(Pop3Settings settings) : m_settings(std::move(settings)) {}

Pop3Client::~Pop3Client()
{
    // Ending the handle closes the session with QUIT, which carries out the deletions.
    if (m_curl) curl_easy_cleanup(static_cast<CURL*>(m_curl));
}

// Sends one command and waits for its answer. The handle remembers options between calls, so
// command, noBody and both buffers are set every time, even to their defaults; otherwise a NOBODY
// left by a NOOP would swallow the next message.
bool Pop3Client::perform(Request& request)
{
    m_lastError.clear();
    QUrl url;
    url.setScheme(QStringLiteral("pop3"));
    url.setHost(m_settings.host, QUrl::StrictMode);
    url.setPort(m_settings.port);
    if (m_settings.host.isEmpty() || !url.isValid() || m_settings.port <= 0 || m_settings.port > 65535) {
        // A host holding control characters is shown as "?", so they don't reach the error text.
        m_lastError = QStringLiteral("The POP3 server \"%1\" port %2 is not a valid server address")
                          .arg(m_settings.host.contains(QRegularExpression(QStringLiteral("[\\x00-\\x1f]")))
                                   ? QStringLiteral("?")
                                   : m_settings.host)
                          .arg(m_settings.port);
        return false;
    }
    CurlSession::initLibrary();
    // Reusing the handle lets curl reuse its open connection, and with it the session and its
    // message numbers.
    if (!m_curl) m_curl = curl_easy_init();
    CURL* h = static_cast<CURL*>(m_curl);
    if (!h) {
        m_lastError = QStringLiteral("The mail library could not be started");
        return false;
    }
    // The path selects the message: curl appends its number to the command, so "/7" with "UIDL"
    // sends "UIDL 7". With "/" and no command curl sends LIST, with "/7" and no command RETR 7.
    const QByteArray urlBytes = url.toEncoded() + request.path;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    request.body.limit = request.limit;
    request.responses.limit = 64 * 1024;

    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_URL, urlBytes.constData());
    CurlSession::applyOptions(h, {"pop3", m_settings.tls == TlsPolicy::StartTlsRequired, m_settings.caFile,
                                  m_settings.connectTimeoutSeconds, m_settings.stallTimeoutSeconds});
    CurlSession::setLogin(h, m_settings.user, m_settings.password);
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST,
                     request.command.isEmpty() ? nullptr : request.command.constData());
    curl_easy_setopt(h, CURLOPT_NOBODY, request.noBody ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &request.body);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, collect);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &request.responses);

    const CURLcode rc = curl_easy_perform(h);
    // The buffers above live only for this call.
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
    // The handle outlives the request, so the password is blanked after it; the next call sets the
    // login again through setLogin().
    curl_easy_setopt(h, CURLOPT_PASSWORD, "");

    long connects = 0;
    // Counts the connections opened for this transfer: 0 means the existing one was reused. Before
    // login a new connection is expected, so the check below applies only once m_loggedIn is set.
    curl_easy_getinfo(h, CURLINFO_NUM_CONNECTS, &connects);
    if (rc == CURLE_OK && m_loggedIn && connects > 0) {
        // The session ran on a new connection: message numbers may no longer be the ones listed.
        m_loggedIn = false;
        m_lastError = QStringLiteral("The connection to the POP3 server was lost [%1:%2]")
                          .arg(m_settings.host)
                          .arg(m_settings.port);
        return false;
    }
    if (rc == CURLE_OK) return true;
    // Any failed transfer ends the login, even when the server only refused a single command.
    m_loggedIn = false;
    if (rc == CURLE_LOGIN_DENIED) m_loginRefused = true;
    if (request.body.overflow) {
        m_lastError =
            QStringLiteral("The answer of the POP3 server is larger than %1 bytes").arg(request.limit);
    } else {
        m_lastError = CurlSession::errorText(rc, errorBuffer);
    }
    m_lastError += QStringLiteral(" [%1:%2]").arg(m_settings.host).arg(m_settings.port);
    return false;
}

// Lists the mailbox from scratch and may be called again. If either command fails, messages()
// stays empty.
bool Pop3Client::login()
{
    m_messages.clear();
    m_loginRefused = false;
    m_loggedIn = false;
    Request uidl;
    uidl.command = "UIDL";
    // Leaves room for kMaxMessages entries: a line of 6 digits, a blank, a 70-character id and CR
    // LF has 79 bytes, so 100000 of them take 7.9 million bytes.
    uidl.limit = 16 * 1024 * 1024;
    if (!perform(uidl)) return false;
    // Set before LIST on purpose: if curl reconnects for it, perform() fails, and sizes from one
    // session are never joined to ids from another.
    m_loggedIn = true;
    Request list;
    list.limit = 16 * 1024 * 1024;
    if (!perform(list)) return false;

    // Joins both answers by message number: LIST "2 1500" and UIDL "2 a7" give number 2, size
    // 1500, id "a7".
    QHash<int, int64_t> sizes;
    for (const auto& [number, value] : listLines(list.body.data))
        sizes.insert(number, value.toLongLong());
    for (const auto& [number, value] : listLines(uidl.body.data)) {
        // Further messages are left out without an error.
        if (m_messages.size() >= kMaxMessages) break;
        // A unique id is 1 to 70 printable characters.
        if (value.isEmpty() || value.size() > 70) continue;
        bool printable = true;
        for (const char c : value)
            printable = printable && c > 0x20 && c < 0x7f;
        if (!printable) continue;
        // A message absent from LIST gets size -1. It passes the size check in fetch(), where the
        // transfer limit still bounds it.
        m_messages.append({number, sizes.value(number, -1), QString::fromLatin1(value)});
    }
    return true;
}

// Returns the first match, or null with m_lastError set. The pointer goes into m_messages and
// holds until the next login() clears the list.
const Pop3Entry* Pop3Client::entry(const QString& uidl)
{
    for (const Pop3Entry& e : m_messages)
        if (e.uidl == uidl) return &e;
    m_lastError = QStringLiteral("The mailbox holds no message with the id %1").arg(uidl);
    return nullptr;
}

bool Pop3Client::fetch(const QString& uidl, QByteArray* bytes, bool headersOnly)
{
    // Emptied first and filled only after the NOOP succeeded, so a failed fetch never leaves part
    // of a message behind.
    bytes->clear();
    if (!m_loggedIn) {
        m_lastError = QStringLiteral("Not logged in to the POP3 server");
        return false;
    }
    const Pop3Entry* e = entry(uidl);
    if (!e) return false;
    if (!headersOnly && e->size > kMaxMessageBytes) {
        m_lastError = QStringLiteral("The message %1 has %2 bytes, more than the %3 taken")
                          .arg(uidl)
                          .arg(e->size)
                          .arg(kMaxMessageBytes);
        return false;
    }
    Request request;
    if (headersOnly) {
        // TOP with 0 body lines yields the headers alone. The number is in the command itself, so
        // the path stays "/" and curl appends nothing.
        request.command = "TOP " + QByteArray::number(e->number) + " 0";
        request.limit = 1024 * 1024;
    } else {
        request.path = "/" + QByteArray::number(e->number);
        // The listed size may be slightly off, hence 64 KiB of slack above the largest size
        // accepted.
        request.limit = kMaxMessageBytes + 64 * 1024;
    }
    if (!perform(request)) return false;
    // A server that closes the connection in the middle of a message ends the transfer
    // without its end mark, which curl takes for the end. Only a session still open
    // afterwards shows that the message came whole.
    Request noop;
    // curl could reconnect and get a good answer to the NOOP, but perform() counts the new
    // connection and still reports failure.
    noop.command = "NOOP";
    noop.noBody = true;
    if (!perform(noop)) {
        m_lastError =
            QStringLiteral("The POP3 server closed the connection during the transfer of message %1 [%2:%3]")
                .arg(uidl, m_settings.host)
                .arg(m_settings.port);
        return false;
    }
    *bytes = std::move(request.body.data);
    return true;
}

// Asks for the id behind the number, then sends DELE. The entry stays in m_messages afterwards.
bool Pop3Client::remove(const QString& uidl)
{
    if (!m_loggedIn) {
        m_lastError = QStringLiteral("Not logged in to the POP3 server");
        return false;
    }
    const Pop3Entry* e = entry(uidl);
    if (!e) return false;
    const QByteArray number = QByteArray::number(e->number);
    // Which message has this number now? ("+OK <number> <uidl>")
    Request check;
    check.path = "/" + number;
    check.command = "UIDL";
    check.noBody = true;
    if (!perform(check)) return false;
    QByteArray answer;
    // The last "+OK" line counts as the answer.
    for (const QByteArray& line : check.responses.data.split('\n'))
        if (line.startsWith("+OK")) answer = line.trimmed();
    const QList<QByteArray> parts = answer.simplified().split(' ');
    // For message 4 with id "a7" only "+OK 4 a7" passes. A mismatch returns false but leaves the
    // session usable for other messages.
    if (parts.size() < 3 || parts.at(1) != number || parts.at(2) != uidl.toLatin1()) {
        m_lastError =
            QStringLiteral("The message %1 is no longer message %2 on the server; it was not deleted")
                .arg(uidl, QString::fromLatin1(number));
        return false;
    }
    Request dele;
    dele.path = "/" + number;
    dele.command = "DELE";
    dele.noBody = true;
    return perform(dele);
}

} // namespace Mail
