/*
 * Talks to an FTP server through one reusable curl handle: entering a folder, listing, uploading,
 * downloading, renaming and deleting. Each operation fills a Request and passes it to perform,
 * which sets up the handle, runs the transfer, and leaves results in the Request and the failure
 * kind and text in the client. setFolder stores the folder that later URLs and commands are
 * relative to, so it comes before work in a folder other than the login one. Uploads and downloads
 * go to a temporary name first and get their real name once the content is complete. Since perform
 * clears the last error, code that runs a clean-up command saves the error beforehand.
 */
#include "platform/ftp/FtpClient.h"

#include "platform/net/CurlSession.h"
#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>

#include <curl/curl.h>

#include <cstring>
#include <unistd.h>

namespace Ftp {

namespace {

// Bounds the server reply that ends up in error texts.
constexpr qsizetype kMaxResponseChars = 512;
// Both ends together mark a name as temporary; newTemporaryName builds with them and
// isTemporaryName tests for them, so they have to change together.
const QByteArray kTempPrefix = QByteArrayLiteral(".~velmora-");
const QByteArray kTempSuffix = QByteArrayLiteral(".part");

// Works on the raw bytes, so a name that is not valid UTF-8 survives. Characters with a meaning in
// a URL are escaped and stay part of the name: "a b#1" becomes "a%20b%231".
QByteArray encodePart(const QByteArray& raw)
{
    return raw.toPercentEncoding();
}

} // namespace

// Twelve characters out of 36 give about 4.7e18 names, so two uploads into one folder practically
// do not meet. The bound 36 is the alphabet's length without its terminating zero and has to
// follow any change to it.
QByteArray FtpClient::newTemporaryName()
{
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = kTempPrefix;
    for (int i = 0; i < 12; ++i)
        name += kAlphabet[QRandomGenerator::system()->bounded(36)];
    return name + kTempSuffix;
}

namespace {

// For messages only: bytes that are not UTF-8 are replaced here, so the result must not be sent
// back as a name.
QString shown(const QByteArray& rawName)
{
    return QString::fromUtf8(rawName);
}

// Failures where no session came about.
[[nodiscard]] bool isConnectionCode(CURLcode rc)
{
    // These codes override the failure kind a request asked for, and nameTaken stops probing on
    // them. A timeout is not listed, so it keeps the request's own kind.
    switch (rc) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASS_REPLY:
    case CURLE_LOGIN_DENIED:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_GOT_NOTHING:
        return true;
    default:
        return false;
    }
}

} // namespace

// One curl transfer: what to do, then what came of it. The callbacks reach it by pointer while
// perform runs, so it has to stay in place until perform returns.
struct FtpClient::Request
{
    QByteArray url;
    bool nobody = false;
    QByteArray customRequest;
    QList<QByteArray> postQuote;
    QFile* source = nullptr; // upload
    int64_t sourceSize = 0;
    std::function<bool(const char*, size_t)> sink; // listing or fetch
    bool namesOnly = false;                         // a listing of names only (NLST)
    // The size known from a listing; 0 leaves the total to curl.
    int64_t expectedTotal = 0;
    bool progress = false;               // reported to the progress handler (transfers only)
    Failure failure = Failure::Transfer; // what a refusal by the server counts as
    // Results.
    CURLcode rc = CURLE_OK;
    long responseCode = 0;
    // Stays -1 when the server names no size, which callers must tell apart from an empty file's
    // 0.
    int64_t contentLength = -1;
    // Filled by callbacks that fail on this machine's side, where curl itself knows just that a
    // callback gave up.
    QString localError;
};

namespace {

// What the curl callbacks get as userdata. It points into perform's own frame and is valid for
// that one transfer.
struct CallbackData
{
    FtpClient::Request* request = nullptr;
    const FtpClient::Progress* progress = nullptr;
    QByteArray* response = nullptr;
};

size_t readSource(char* buffer, size_t size, size_t count, void* userdata)
{
    auto* d = static_cast<CallbackData*>(userdata);
    QFile* file = d->request->source;
    const qint64 n = file->read(buffer, static_cast<qint64>(size * count));
    if (n < 0) {
        d->request->localError =
            QStringLiteral("Cannot read %1: %2").arg(file->fileName(), file->errorString());
        return CURL_READFUNC_ABORT;
    }
    // Zero at the end of the file tells curl that the upload is complete.
    return static_cast<size_t>(n);
}

size_t writeSink(char* data, size_t size, size_t count, void* userdata)
{
    auto* d = static_cast<CallbackData*>(userdata);
    const size_t n = size * count;
    // Any count other than n makes curl stop with a write error, which is how a sink ends a
    // transfer.
    return d->request->sink(data, n) ? n : 0;
}

// The server's replies on the control connection: the last line is kept.
size_t keepResponse(char* data, size_t size, size_t count, void* userdata)
{
    auto* d = static_cast<CallbackData*>(userdata);
    const size_t n = size * count;
    // The data carries no terminating zero, so its length is passed on; trimming takes off the
    // line end.
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(n)).trimmed();
    if (!line.isEmpty()) *d->response = line.left(kMaxResponseChars);
    return n;
}

// Called by curl during a transfer. The handler's false becomes 1, which makes curl abort, and
// perform then reports Cancelled.
int reportProgress(void* userdata, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal,
                   curl_off_t uploaded)
{
    auto* d = static_cast<CallbackData*>(userdata);
    const FtpClient::Request& r = *d->request;
    int64_t done = 0;
    int64_t total = 0;
    if (r.source) {
        done = uploaded;
        total = uploadTotal > 0 ? uploadTotal : r.sourceSize;
    } else {
        done = downloaded;
        // The listed size is preferred: with 1000 listed and 250 received the handler gets (250,
        // 1000). A total of 0 means the size is not known.
        total = r.expectedTotal > 0 ? r.expectedTotal : downloadTotal;
    }
    return (*d->progress)(done, total) ? 0 : 1;
}

} // namespace

// Contacts no server. A bad host or port leaves m_base empty, and perform turns that into a
// Connection failure, so a caller learns of it at the first request.
FtpClient::FtpClient(FtpSettings settings) : m_settings(std::move(settings))
{
    CurlSession::initLibrary();
    m_curl = curl_easy_init();
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setHost(m_settings.host, QUrl::StrictMode);
    url.setPort(m_settings.port);
    // These characters would end the host part of a URL or shift what follows it, so a host
    // holding one is refused instead of being escaped.
    const bool plainHost = std::none_of(m_settings.host.cbegin(), m_settings.host.cend(), [](QChar c) {
        return c.isSpace() || c.unicode() < 0x20 || QStringView(u"/\\@?#%").contains(c);
    });
    if (!m_settings.host.isEmpty() && plainHost && url.isValid() && m_settings.port > 0 &&
        m_settings.port <= 65535)
        m_base = url.toEncoded();
}

FtpClient::~FtpClient()
{
    // Also closes the connection kept open between requests; the handle is null when curl could
    // not start.
    if (m_curl) curl_easy_cleanup(static_cast<CURL*>(m_curl));
}

// Returns false in every case, so that callers can record a failure and leave in one statement.
bool FtpClient::fail(Failure failure, const QString& text)
{
    m_lastFailure = failure;
    m_lastError = text;
    return false;
}

// The parts were escaped by setFolder; escaping them again would turn "%" into "%25". The closing
// slash makes curl treat the last part as a folder to enter, not as a file to fetch.
QByteArray FtpClient::folderUrl() const
{
    QByteArray url = m_base + '/';
    for (const QByteArray& part : m_folder)
        url += part + '/';
    return url;
}

QByteArray FtpClient::fileUrl(const QByteArray& rawName) const
{
    return folderUrl() + encodePart(rawName);
}

// The one place where a request reaches the network. It clears the last error first, so after
// success none is left, and after failure the kind and text describe this request alone.
bool FtpClient::perform(Request& r)
{
    m_lastError.clear();
    m_lastFailure = Failure::None;
    if (m_base.isEmpty())
        return fail(Failure::Connection,
                    QStringLiteral("The FTP server \"%1\" port %2 is not a valid server address")
                        .arg(m_settings.host)
                        .arg(m_settings.port));
    if (!m_curl) return fail(Failure::Connection, QStringLiteral("The FTP library could not be started"));

    CURL* h = static_cast<CURL*>(m_curl);
    // The reset drops every option, so all of them are set again below and nothing leaks from the
    // request before.
    curl_easy_reset(h); // keeps the open connection for reuse
    char errorBuffer[CURL_ERROR_SIZE] = {};
    QByteArray response;
    CallbackData data{&r, &m_progress, &response};
    curl_slist* postQuote = nullptr;
    // curl copies each string, so the list does not depend on r.postQuote afterwards.
    for (const QByteArray& c : r.postQuote)
        postQuote = curl_slist_append(postQuote, c.constData());

    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_URL, r.url.constData());
    CurlSession::applyOptions(h, {"ftp", m_settings.tls == TlsPolicy::Required, m_settings.caFile,
                                  m_settings.connectTimeoutSeconds, m_settings.stallTimeoutSeconds});
    CurlSession::setLogin(h, m_settings.user, m_settings.password);
    // Stops curl from folding "." and ".." out of the path, so the parts go to the server as
    // given.
    curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(h, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
    curl_easy_setopt(h, CURLOPT_FTP_USE_EPSV, 1L);
    // The data connection goes to the host of the control connection, whatever address the passive
    // reply names; servers behind address translation often name one that cannot be reached.
    curl_easy_setopt(h, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    // One CWD per path part, so the server's own way of writing a path does not matter: "a/b/" is
    // entered as a, then b.
    curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_MULTICWD));
    // A setting of 0 or less counts as one second.
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(std::max(1, m_settings.stallTimeoutSeconds)));
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, keepResponse);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &data);
    // Without a body, a folder URL just logs in and enters the folder, and a file URL asks for the
    // file's size.
    if (r.nobody) curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    if (!r.customRequest.isEmpty()) curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, r.customRequest.constData());
    if (r.namesOnly) curl_easy_setopt(h, CURLOPT_DIRLISTONLY, 1L);
    // These run after the folder has been entered, so the names in them need no path. A refused
    // command fails the whole request.
    if (postQuote) curl_easy_setopt(h, CURLOPT_POSTQUOTE, postQuote);
    if (r.source) {
        curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(h, CURLOPT_READFUNCTION, readSource);
        curl_easy_setopt(h, CURLOPT_READDATA, &data);
        curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(r.sourceSize));
    }
    // Without a sink, what curl writes (the size lines of a file it only looks at) is dropped.
    if (!r.sink) r.sink = [](const char*, size_t) { return true; };
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, writeSink);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &data);
    // Side questions such as a size check leave r.progress unset, so they do not disturb the
    // display of the transfer they belong to.
    if (m_progress && r.progress) {
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, reportProgress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &data);
    }

    r.rc = curl_easy_perform(h);
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &r.responseCode);
    curl_off_t length = -1;
    if (curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
        r.contentLength = length;
    // The option list must outlive the transfer only; the handle forgets it at the next reset.
    curl_easy_setopt(h, CURLOPT_POSTQUOTE, nullptr);
    // Freed after the handle has let go of it, on success and failure alike.
    curl_slist_free_all(postQuote);
    // A request without any reply leaves the earlier response standing.
    if (!response.isEmpty()) m_lastResponse = QString::fromUtf8(response);
    if (r.rc == CURLE_OK) return true;

    if (r.rc == CURLE_ABORTED_BY_CALLBACK)
        return fail(Failure::Cancelled, QStringLiteral("The transfer was cancelled"));
    // Comes before curl's text, which would say just that writing failed and not which file or
    // why.
    if (!r.localError.isEmpty()) return fail(Failure::Local, r.localError);

    QString text = CurlSession::errorText(r.rc, errorBuffer);
    // The finished text reads like "<curl's text> (server: 550 No such file) [host:21]".
    if (!response.isEmpty()) text += QStringLiteral(" (server: ") + QString::fromUtf8(response) + u')';
    text += QStringLiteral(" [%1:%2]").arg(m_settings.host).arg(m_settings.port);
    Failure failure = r.failure;
    // A lost or refused session outranks everything else, then a folder that cannot be entered;
    // what remains gets the kind the caller put into the request.
    if (isConnectionCode(r.rc))
        failure = Failure::Connection;
    else if (r.rc == CURLE_REMOTE_ACCESS_DENIED)
        failure = Failure::Folder; // a folder that cannot be entered
    return fail(failure, text);
}

// Logs in without entering a folder or moving data. The connection stays with the handle for the
// requests that follow.
bool FtpClient::connect()
{
    Request r;
    r.url = m_base + '/';
    r.nobody = true;
    r.failure = Failure::Connection;
    return perform(r);
}

// Replaces the current folder and enters it once to see that it exists. A path without a leading
// slash starts at the login folder, not at the folder set before; an empty one is the login folder
// itself. Backslashes count as slashes.
bool FtpClient::setFolder(const QString& folder)
{
    QString path = folder;
    path.replace(u'\\', u'/');
    const bool fromRoot = path.startsWith(u'/');
    QList<QByteArray> parts;
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        const QByteArray raw = part.toUtf8();
        // A line break would end the FTP command early and let the rest of the name pass as
        // another command; a zero byte would cut the name short.
        if (raw.contains('\r') || raw.contains('\n') || raw.contains('\0'))
            return fail(Failure::Name,
                        QStringLiteral("The remote folder name \"%1\" holds a line break").arg(folder));
        parts.append(encodePart(raw));
    }
    // In an FTP URL a plain leading slash still means the login folder; an escaped one means the
    // server's root. So "/in/a b" becomes "%2Fin" and "a%20b", and "/" alone becomes "%2F". The
    // prefix is added after escaping, or its own "%" would be escaped too.
    if (fromRoot) {
        if (parts.isEmpty())
            parts.append(QByteArrayLiteral("%2F"));
        else
            parts.first().prepend("%2F");
    }
    // Stored before the check, so the folder stays set even when entering it fails.
    m_folder = parts;
    Request r;
    r.url = folderUrl();
    r.nobody = true;
    r.failure = Failure::Folder;
    return perform(r);
}

// Asks for the machine-readable MLSD listing first and falls back to LIST, whose text has a parser
// of its own. *entries is written on success and left alone otherwise.
bool FtpClient::list(QList<RemoteEntry>* entries)
{
    QByteArray listing;
    // Returning true even when full lets the transfer run to its normal end. With a limit of 100
    // and 90 bytes held, a piece of 30 adds 11: the size stops at 101, one past the limit.
    auto collect = [&listing](const char* data, size_t n) {
        // More than the parser reads is not kept (the parser drops the cut line).
        if (listing.size() <= kMaxListingBytes)
            listing.append(
                data, std::min<qsizetype>(static_cast<qsizetype>(n), kMaxListingBytes + 1 - listing.size()));
        return true;
    };
    if (!m_mlsdRefused) {
        Request r;
        r.url = folderUrl();
        // Takes the place of the LIST command curl would send for a folder URL.
        r.customRequest = QByteArrayLiteral("MLSD");
        r.sink = collect;
        r.progress = true;
        if (perform(r)) {
            *entries = parseMlsd(listing);
            return true;
        }
        // 500, 501, 502, 504: the server does not know the command.
        const bool unknown = r.rc == CURLE_FTP_COULDNT_RETR_FILE && r.responseCode >= 500 &&
                             r.responseCode != 550 && r.responseCode != 530;
        // A missing folder (550), a login problem (530) or a broken connection would fail LIST as
        // well, so those go back to the caller as they are.
        if (!unknown) return false;
        // Remembered, so later listings by this client skip the refused attempt.
        m_mlsdRefused = true;
        // Both attempts append to the same buffer; what the first one left must not reach the LIST
        // parser.
        listing.clear();
    }
    Request r;
    r.url = folderUrl();
    r.sink = collect;
    r.progress = true;
    if (!perform(r)) return false;
    *entries = parseList(listing);
    return true;
}

// Enters the current folder and then sends the commands in order over the same connection,
// stopping at the first one refused. The names in them are raw bytes, not escaped as in a URL, so
// callers check them with isAddressableName beforehand.
bool FtpClient::command(const QList<QByteArray>& commands, Failure failure)
{
    Request r;
    r.url = folderUrl();
    r.nobody = true;
    r.postQuote = commands;
    r.failure = failure;
    return perform(r);
}

// True means that the request went through, not that a size is known: *size is -1 when the server
// gave none.
bool FtpClient::remoteSize(const QByteArray& rawName, int64_t* size)
{
    Request r;
    r.url = fileUrl(rawName);
    r.nobody = true;
    if (!perform(r)) return false;
    *size = r.contentLength;
    return true;
}

// Sends the local file under exactly this name, with no temporary step; upload builds on it. The
// QFile lives here because the read callback uses it throughout perform.
bool FtpClient::store(const QString& localPath, const QByteArray& remoteName)
{
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(Failure::Local, QStringLiteral("Cannot read %1: %2").arg(localPath, file.errorString()));
    Request r;
    r.url = fileUrl(remoteName);
    r.source = &file;
    r.sourceSize = file.size();
    r.progress = true;
    if (!perform(r)) return false;
    // The server confirmed the transfer; its own count of the bytes is checked too where it
    // gives one.
    int64_t stored = -1;
    // A server that cannot tell the size does not fail the upload. Of 1000 bytes sent, a reported
    // 600 is a failure, while -1 or a refused question is accepted.
    if (remoteSize(remoteName, &stored) && stored >= 0 && stored != r.sourceSize)
        return fail(Failure::Transfer, QStringLiteral("The server holds %1 of the %2 bytes of %3")
                                           .arg(stored)
                                           .arg(r.sourceSize)
                                           .arg(localPath));
    // The size question may have failed and left its error behind, though the upload itself
    // succeeded.
    m_lastError.clear();
    m_lastFailure = Failure::None;
    return true;
}

// Asks in up to three ways, since servers differ in what they support. True means that *taken
// holds an answer; false means that it is not known, which callers must not read as free.
bool FtpClient::nameTaken(const QByteArray& rawName, bool* taken)
{
    if (!isAddressableName(rawName))
        return fail(Failure::Name,
                    QStringLiteral("\"%1\" cannot be sent to the server").arg(shown(rawName)));
    // SIZE: a size is a file of that name; 550 is none (curl's "file not found").
    {
        Request r;
        r.url = fileUrl(rawName);
        r.nobody = true;
        const bool answered = perform(r);
        // An answer without a size settles nothing, so the next question is asked.
        if (answered && r.contentLength >= 0) {
            *taken = true;
            return true;
        }
        if (!answered && r.rc == CURLE_REMOTE_FILE_NOT_FOUND) {
            *taken = false;
            return true;
        }
        // Without a connection the other two questions could not be answered either.
        if (!answered && m_lastFailure == Failure::Connection) return false;
    }
    // MLST: 250 is an entry of that name, 550 none; a server that does not know it says 5xx.
    {
        Request r;
        r.url = folderUrl();
        r.nobody = true;
        // Sent as a command in the entered folder, so the name goes without a path.
        r.postQuote = {"MLST " + rawName};
        if (perform(r)) {
            *taken = true;
            return true;
        }
        if (r.responseCode == 550) {
            *taken = false;
            return true;
        }
        if (m_lastFailure == Failure::Connection) return false;
    }
    // NLST of the folder: the names it lists (some servers give them with a path).
    QByteArray names;
    Request r;
    r.url = folderUrl();
    r.namesOnly = true;
    r.sink = [&names](const char* data, size_t n) {
        names.append(data, static_cast<qsizetype>(n));
        return true;
    };
    // The last way to ask: when it fails too, the name's state is unknown, and that is a failure
    // and not a "free".
    if (!perform(r))
        return fail(m_lastFailure == Failure::Connection ? Failure::Connection : Failure::Name,
                    QStringLiteral("The FTP server does not say whether it holds \"%1\" (it answers none of "
                                   "SIZE, MLST and NLST): %2")
                        .arg(shown(rawName), m_lastError));
    *taken = false;
    for (QByteArray line : names.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        // For "a.tif" both "a.tif" and "in/a.tif" match, but "ba.tif" does not, because the slash
        // is part of the comparison.
        if (line == rawName || line.endsWith('/' + rawName)) *taken = true;
    }
    return true;
}

// Tries the name itself as version 0, then the versions 1 to maxVersions: with a maximum of 3 that
// makes four names. Needs naming.versionName to be set once the first name is taken.
bool FtpClient::freeName(const QByteArray& remoteName, const PutNaming& naming, QByteArray* chosen)
{
    for (int32_t version = 0; version <= naming.maxVersions; ++version) {
        const QByteArray name = version == 0 ? remoteName : naming.versionName(version);
        // A version name that cannot be sent is passed over, not treated as an error.
        if (!isAddressableName(name)) continue;
        bool taken = true;
        // Not knowing ends the search: going on as if the name were free could replace an earlier
        // file.
        if (!nameTaken(name, &taken)) return false;
        if (taken) continue;
        *chosen = name;
        return true;
    }
    return fail(Failure::Name, QStringLiteral("\"%1\" and its %2 version names are all taken on the FTP server")
                                   .arg(shown(remoteName))
                                   .arg(naming.maxVersions));
}

// Stores the file under a temporary name, settles the final name, then renames, so a reader of the
// folder does not meet a half-written file under the final name. If the server refuses the rename,
// the file is sent again directly under the final name. naming.storedAs is set on success.
bool FtpClient::upload(const QString& localPath, const QByteArray& remoteName,
                       const QByteArray& temporaryName, const PutNaming& naming)
{
    if (!isAddressableName(remoteName))
        return fail(
            Failure::Name,
            QStringLiteral("\"%1\" cannot be used as a name on the FTP server").arg(shown(remoteName)));
    // A caller that passes the same temporary name again lets a repeated put write over its own
    // earlier part; an unsuitable name is replaced by a new one.
    const QByteArray temp = isTemporaryName(temporaryName) && isAddressableName(temporaryName)
                                ? temporaryName
                                : newTemporaryName();
    // The presence of versionName decides whether earlier files stay. Without it the file goes to
    // remoteName with no check of what is there.
    const bool keepEarlier = bool(naming.versionName);
    // A put taken up after its process ended: renamed already when the name it chose holds
    // the file and the temporary name is gone.
    if (keepEarlier && isAddressableName(naming.takenUp)) {
        int64_t size = -1;
        // Starts as true, so a question that gets no answer counts as "still there" and the file
        // is sent again. With 1000 bytes locally, 1000 under the chosen name and no temporary file
        // left, nothing is sent.
        bool tempThere = true;
        if (remoteSize(naming.takenUp, &size) && size == QFileInfo(localPath).size() &&
            nameTaken(temp, &tempThere) && !tempThere) {
            if (naming.storedAs) *naming.storedAs = naming.takenUp;
            m_lastError.clear();
            m_lastFailure = Failure::None;
            return true;
        }
    }
    if (!store(localPath, temp)) {
        // Saved because the DELE below goes through perform, which clears both.
        const Failure failure = m_lastFailure;
        const QString error = m_lastError;
        if (failure != Failure::Local && failure != Failure::Connection && failure != Failure::Folder)
            // What arrived of it; the put fails either way, and a part left behind keeps
            // its temporary name, which no reader takes for the file.
            static_cast<void>(command({"DELE " + temp}, Failure::Transfer));
        return fail(failure, error);
    }
    // The name it goes under: its own, or with naming the first free of it and its versions.
    QByteArray finalName = remoteName;
    // The text is taken by value on purpose: callers pass m_lastError, which the DELE inside
    // clears before it is used.
    const auto dropTemp = [&](Failure failure, QString error) {
        // The put fails either way; a copy left behind keeps its temporary name.
        static_cast<void>(command({"DELE " + temp}, Failure::Transfer));
        return fail(failure, error);
    };
    if (keepEarlier) {
        if (!freeName(remoteName, naming, &finalName)) return dropTemp(m_lastFailure, m_lastError);
        // Called before the rename, so the chosen name is on record if the process ends in
        // between; a later put can hand it back as takenUp.
        if (naming.naming && !naming.naming(finalName))
            return dropTemp(Failure::Local,
                            QStringLiteral("The name \"%1\" chosen on the FTP server could not be recorded")
                                .arg(shown(finalName)));
    }
    // Both commands travel in one request, because RNTO has to follow its RNFR directly on the
    // same connection.
    if (command({"RNFR " + temp, "RNTO " + finalName}, Failure::Transfer)) {
        if (naming.storedAs) *naming.storedAs = finalName;
        return true;
    }
    // The server keeps the whole file under the temporary name but does not rename it:
    // store it under its name directly (a name still free, when an earlier file must stay).
    const QString renameError = m_lastError;
    bool taken = false;
    // The name was free before the rename, but that may have changed since; "taken" and "cannot
    // tell" both give up here, as store would write over what is there.
    if (keepEarlier && (!nameTaken(finalName, &taken) || taken))
        return dropTemp(Failure::Transfer,
                        QStringLiteral("%1 was not renamed to \"%2\" on the FTP server (%3), and that name "
                                       "is no longer known to be free")
                            .arg(localPath, shown(finalName), renameError));
    const bool stored = store(localPath, finalName);
    // Saved before the DELE, which resets the client's error whether or not the store worked.
    const Failure failure = m_lastFailure;
    const QString error = m_lastError;
    // The file is under its name now (or the put fails); a copy left under the temporary
    // name is no second delivery of it.
    static_cast<void>(command({"DELE " + temp}, Failure::Transfer));
    if (!stored)
        return fail(failure, error + QStringLiteral(" (after the rename failed: ") + renameError + u')');
    if (naming.storedAs) *naming.storedAs = finalName;
    // A failed DELE of the temporary copy must not show as an error of a put that succeeded.
    m_lastError.clear();
    m_lastFailure = Failure::None;
    return true;
}

// Fetches into a temporary file, checks it, and renames it as the last step, so localPath does not
// appear with partial content. From the temporary file's creation on, each failure path removes
// it.
bool FtpClient::download(const RemoteEntry& entry, const QString& localPath)
{
    if (!isAddressableName(entry.rawName))
        return fail(Failure::Name,
                    QStringLiteral("The remote name \"%1\" cannot be sent to the server").arg(entry.name));
    // exists() follows links and says no for one whose target is missing; the second test catches
    // that case.
    if (QFileInfo(localPath).exists() || QFileInfo(localPath).isSymLink())
        return fail(Failure::Local, QStringLiteral("%1 exists already").arg(localPath));
    int error = 0;
    // Recorded while it exists: a run killed during the download leaves no part file for good.
    FileOps::TemporaryRecord record;
    // Placed in the target's own folder, so that the final rename stays within one file system.
    const QString temp = FileOps::createUnique(FileSystem::GetParentFolderName(localPath), QStringLiteral(".~ftp-"),
                                               QStringLiteral(".part"), &error, &record);
    if (temp.isEmpty())
        return fail(Failure::Local, QStringLiteral("Cannot write in the folder of %1: %2")
                                        .arg(localPath, QString::fromLocal8Bit(std::strerror(error))));
    QFile out(temp);
    // Error texts are composed before this is called, since closing the file may reset its error
    // string.
    auto dropTemp = [&] {
        out.close();
        QFile::remove(temp);
    };
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const QString text = QStringLiteral("Cannot write %1: %2").arg(temp, out.errorString());
        dropTemp();
        return fail(Failure::Local, text);
    }
    int64_t received = 0;
    Request r;
    r.url = fileUrl(entry.rawName);
    // A negative size means that the listing gave none; 0 then leaves the progress total to curl.
    r.expectedTotal = entry.size > 0 ? entry.size : 0;
    r.progress = true;
    r.sink = [&](const char* data, size_t n) {
        // A short write, as on a full disk, stops the transfer; the text set here is what perform
        // reports, as a Local failure.
        if (out.write(data, static_cast<qint64>(n)) != static_cast<qint64>(n)) {
            r.localError = QStringLiteral("Cannot write %1: %2").arg(temp, out.errorString());
            return false;
        }
        received += static_cast<int64_t>(n);
        return true;
    };
    if (!perform(r)) {
        dropTemp();
        return false;
    }
    // The data has to be on the disk before the rename; otherwise a power loss could leave the
    // final name on an incomplete file.
    if (!out.flush() || ::fsync(out.handle()) != 0) {
        const QString text = QStringLiteral("Cannot write %1: %2").arg(temp, out.errorString());
        dropTemp();
        return fail(Failure::Local, text);
    }
    out.close();
    // With 1000 bytes listed and 800 received the file is dropped; without a listed size this
    // check is skipped.
    if (entry.size >= 0 && received != entry.size) {
        dropTemp();
        return fail(Failure::Transfer,
                    QStringLiteral("The transfer of %1 broke off: %2 of its %3 bytes arrived")
                        .arg(entry.name)
                        .arg(received)
                        .arg(entry.size));
    }
    // The server's file now: one still being written has grown meanwhile.
    int64_t now = -1;
    // As in store, a server that gives no size does not fail the transfer. With 1000 bytes
    // received and 1500 there now, the copy is dropped.
    if (remoteSize(entry.rawName, &now) && now >= 0 && now != received) {
        dropTemp();
        return fail(Failure::Transfer, QStringLiteral("%1 changed on the server while it was fetched (%2 bytes "
                                                      "arrived, it now has %3); it is still being written")
                                           .arg(entry.name)
                                           .arg(received)
                                           .arg(now));
    }
    // Reached once the bytes are on disk and the size checks have passed; this is where localPath
    // comes into being.
    if (const int rc = FileOps::renameNoReplace(temp, localPath); rc != 0) {
        dropTemp();
        return fail(Failure::Local, QStringLiteral("Cannot rename %1 to %2: %3")
                                        .arg(temp, localPath, QString::fromLocal8Bit(std::strerror(rc))));
    }
    return true;
}

// Works in the current folder; the check comes first because the name is put into the command line
// as it is.
bool FtpClient::remove(const QByteArray& remoteName)
{
    if (!isAddressableName(remoteName))
        return fail(Failure::Name,
                    QStringLiteral("\"%1\" cannot be sent to the server").arg(shown(remoteName)));
    return command({"DELE " + remoteName}, Failure::Transfer);
}

// Both names are in the current folder. Unlike upload, it does not ask whether the new name is
// taken.
bool FtpClient::rename(const QByteArray& from, const QByteArray& to)
{
    if (!isAddressableName(from) || !isAddressableName(to))
        return fail(Failure::Name, QStringLiteral("\"%1\" cannot be renamed to \"%2\" on the server")
                                       .arg(shown(from), shown(to)));
    return command({"RNFR " + from, "RNTO " + to}, Failure::Transfer);
}

// Creates one level inside the current folder and does not enter it; that takes a setFolder.
bool FtpClient::makeFolder(const QByteArray& remoteName)
{
    if (!isAddressableName(remoteName))
        return fail(Failure::Name,
                    QStringLiteral("\"%1\" cannot be used as a folder name").arg(shown(remoteName)));
    return command({"MKD " + remoteName}, Failure::Transfer);
}

// Looks at the two ends alone, so whatever stands between them does not matter.
bool FtpClient::isTemporaryName(const QByteArray& rawName)
{
    return rawName.startsWith(kTempPrefix) && rawName.endsWith(kTempSuffix);
}

} // namespace Ftp
