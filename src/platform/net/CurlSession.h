#pragma once
// The steps every libcurl session of this program takes alike: the library started once
// for the process, one protocol only, TLS with the peer's certificate and name always
// checked, the login handed to curl only, the time limits, and the error text of a failed
// transfer.

#include <QString>

#include <curl/curl.h>

namespace CurlSession {

// Starts the library once for the process; call before curl_easy_init.
void initLibrary();

struct Options
{
    const char* protocol = nullptr; // the one protocol the handle may speak ("smtp", "pop3", "ftp")
    // True: the session is refused without TLS; false: TLS whenever the server offers it.
    bool tlsRequired = true;
    QString caFile; // PEM file of trusted authorities; empty: the system's
    int connectTimeoutSeconds = 30;
    // A transfer is given up when less than one byte a second moves for this long.
    int stallTimeoutSeconds = 60;
};

// Sets the protocol, TLS, certificate checks and time limits on the handle (signals off).
void applyOptions(CURL* handle, const Options& options);

// Hands the login to curl; the password goes nowhere else.
void setLogin(CURL* handle, const QString& user, const QString& password);

// curl's description of rc, followed by the error buffer's detail where that adds something.
QString errorText(CURLcode rc, const char* errorBuffer);

} // namespace CurlSession
