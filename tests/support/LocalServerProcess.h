#pragma once
// What the test servers (FTP, SMTP, POP3 and the stand-ins) do alike around the server
// process they run on 127.0.0.1: a free port, a self-signed certificate, waiting until the
// process listens, and stopping it.

#include <QProcess>
#include <QString>

namespace LocalServerProcess {

// A port on 127.0.0.1 where nothing listens (free when this returns).
int freePort();

// A self-signed certificate and its key, made with openssl for 127.0.0.1 (name and IP
// address), valid for two days. False with the reason in failure.
bool makeCertificate(const QString& certFile, const QString& keyFile, QString* failure);

// Waits until the started process accepts connections on port (up to kStateWaitMs). False
// when it ends before (failure: "<name> ended: " and its output, read from outputFile when the
// process writes there, else from the process) or never listens.
bool waitUntilListening(QProcess& process, int port, const QString& name, QString* failure,
                        const QString& outputFile = {});

// Ends the process if it runs: asked first, killed when it does not end within 5 seconds.
void stop(QProcess& process);

} // namespace LocalServerProcess
