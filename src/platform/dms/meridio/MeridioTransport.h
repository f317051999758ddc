#pragma once
// How the Meridio module reaches the web services: one POST of a JSON request to a
// service address, answered by a JSON object.
//
// The requests carry user names, passwords and sessions, so the transport speaks HTTPS and
// checks the server's certificate (against the certificates of caFile when one is given,
// else the system's). A plain "http" address is refused before anything is sent unless
// allowPlainHttp says the configuration asked for it explicitly.

#include <QJsonObject>
#include <QString>

namespace Meridio {

struct TransportSettings
{
    bool allowPlainHttp = false;
    // PEM file of the certificates trusted for the server; "" for the system's.
    QString caFile;
};

// A service address: the server name followed by path, over https unless the server name
// itself starts with a scheme ("http://host" stays plain and is then up to the transport).
QString ServiceAddress(const QString& server, const char* path);

// Sends request to address and fills *reply with the answer. False (reason in *error, which
// never holds the request) when the address is refused, the connection or the certificate
// check fails, or the service answers with "ok" false.
[[nodiscard]] bool Call(const TransportSettings& settings, const QString& address, const QJsonObject& request,
                        QJsonObject* reply, QString* error);

} // namespace Meridio
