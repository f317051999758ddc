#pragma once
// A private SMTP server for one test: aiosmtpd on 127.0.0.1 at a free port, storing every
// message it accepts in a Maildir under the test's temp folder; stopped when the object goes.
//
// The server refuses recipients whose address starts with "refused" (550, for good) and
// "busy" (451, for now), and a message to a recipient starting with "toolarge" at the end of
// its DATA (552), so tests can see refused recipients and messages; replies() lists what it
// answered. With Tls::StartTls it offers STARTTLS with a self-signed
// certificate made for 127.0.0.1 (caFile() is that certificate) and accepts no mail before
// STARTTLS.
//
// With requireLogin(user, password) before start() it offers AUTH (PLAIN and LOGIN; over
// plain text too, unless with STARTTLS), accepts no mail before a login, accepts that one
// login only and records every attempt (logins()).
//
// Stored messages are read back with Python's email package, an independent MIME reader:
//     SmtpTestServer smtp;
//     ASSERT_TRUE(smtp.start()) << smtp.failure().toStdString();
//     ... send to 127.0.0.1:smtp.port() ...
//     const QList<QJsonObject> got = smtp.messages();

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class SmtpTestServer
{
public:
    enum class Tls { None, StartTls };

    explicit SmtpTestServer(Tls tls = Tls::None);
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    // Before start(): the one login the server accepts, and then requires.
    void requireLogin(const QString& user, const QString& password);

    // Starts the server and waits until it accepts connections. False with failure().
    bool start();
    QString failure() const { return m_failure; }
    int port() const { return m_port; }
    // The server's certificate (PEM), to trust as the only authority.
    QString caFile() const;

    // The messages stored so far, oldest first, each as read by Python's email package:
    //   "headers": {lower-case name: [decoded values]}, "rcpt_to": [envelope recipients],
    //   "mail_from": envelope sender, "body": text of the first text/plain part,
    //   "attachments": [{"filename", "content_type", "data" (base64 of the bytes)}].
    QList<QJsonObject> messages() const;
    // The stored messages as the server wrote them, oldest first.
    QList<QByteArray> rawMessages() const;
    // Every recipient and message the server answered, oldest first: "RCPT <address> <code>"
    // and "DATA <recipients> <code>".
    QStringList replies() const;
    // How many times a recipient was offered to the server (each send of a message to it).
    int sendsTo(const QString& address) const;
    // The login attempts so far, oldest first: "<mechanism> <user> accepted" or "... refused".
    QStringList logins() const;

    // A port on 127.0.0.1 where nothing listens.
    static int deadPort();

private:
    Tls m_tls;
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_failure;
    QString m_loginUser;
    QString m_loginPassword;

    QString loginLog() const;
};
