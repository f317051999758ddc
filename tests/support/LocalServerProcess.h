#pragma once
// What the test servers (FTP, SMTP, POP3 and the stand-ins) do alike around the server
// process they run on 127.0.0.1: a free port, a self-signed certificate, starting it on a
// port of its own, and stopping it.

#include <QProcess>
#include <QString>

#include <functional>

namespace LocalServerProcess {

// A port on 127.0.0.1 where nothing listens (free when this returns).
int freePort();

// A self-signed certificate and its key, made with openssl for 127.0.0.1 (name and IP
// address), valid for two days. False with the reason in failure.
bool makeCertificate(const QString& certFile, const QString& keyFile, QString* failure);

// Starts a server process on a free port and waits until it listens there. start(port)
// starts the process for that port. Another program may take the port between its choice
// and the server's bind: when it does (the listener on the port is not the process, or the
// process ends saying the address is in use), the process is stopped and started again on
// a new port, up to three times. port holds the port it listens on. False when the process
// ends before it listens (failure: "<name> ended: " and its output, read from outputFile when
// the process writes there, else from the process) or does not listen within kStateWaitMs.
bool startOnFreePort(QProcess& process, int* port, const std::function<void(int port)>& start,
                     const QString& name, QString* failure, const QString& outputFile = {});

// Ends the process if it runs: asked first, killed when it does not end within 5 seconds.
void stop(QProcess& process);

} // namespace LocalServerProcess
