/*
 * Sets up and describes transfers on an easy handle that the caller creates, owns and runs. The
 * order is initLibrary, curl_easy_init, then applyOptions and setLogin before the transfer, with
 * errorText for the code it returns.
 */
#include "platform/net/CurlSession.h"

#include <algorithm>
#include <mutex>

namespace CurlSession {

void initLibrary()
{
    static std::once_flag once;
    // A second thread arriving during the start waits here until it is done.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void applyOptions(CURL* handle, const Options& options)
{
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, options.protocol);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_USE_SSL,
                     options.tlsRequired ? long(CURLUSESSL_ALL) : long(CURLUSESSL_TRY));
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // curl copies the strings it is given.
    if (!options.caFile.isEmpty())
        curl_easy_setopt(handle, CURLOPT_CAINFO, options.caFile.toLocal8Bit().constData());
    // curl reads 0 as its own default wait, so 0 or less becomes 1 second.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, long(std::max(1, options.connectTimeoutSeconds)));
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // A time of 0 would switch the stall check off.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, long(std::max(1, options.stallTimeoutSeconds)));
}

void setLogin(CURL* handle, const QString& user, const QString& password)
{
    curl_easy_setopt(handle, CURLOPT_USERNAME, user.toUtf8().constData());
    curl_easy_setopt(handle, CURLOPT_PASSWORD, password.toUtf8().constData());
}

QString errorText(CURLcode rc, const char* errorBuffer)
{
    QString text = QString::fromUtf8(curl_easy_strerror(rc));
    // An empty buffer, or one repeating curl's general text, adds nothing.
    const QString detail = QString::fromUtf8(errorBuffer).trimmed();
    if (!detail.isEmpty() && detail != text) text += QStringLiteral(": ") + detail;
    return text;
}

} // namespace CurlSession
