#pragma once
// A private POP3 server for one test: dovecot on 127.0.0.1 at a free port with one mailbox
// (a Maildir the test fills with addMessage), stopped when the object goes. With
// Tls::StartTls it offers STLS with a self-signed certificate made for 127.0.0.1
// (caFile() is that certificate); with Tls::None it offers no TLS at all.
//
//     Pop3TestServer pop3;
//     ASSERT_TRUE(pop3.start()) << pop3.failure().toStdString();
//     pop3.addMessage(bytes);
//     ... log in to 127.0.0.1:pop3.port() as pop3.user() / pop3.password() ...
//     EXPECT_EQ(pop3.messageCount(), 0);
//
// BrokenPop3Server is a stand-in that lists one large message and breaks the connection
// off half-way through sending it; commands() tells what the client asked for.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <tuple>

class Pop3TestServer
{
public:
    enum class Tls { None, StartTls };

    explicit Pop3TestServer(Tls tls = Tls::None);
    ~Pop3TestServer();
    Pop3TestServer(const Pop3TestServer&) = delete;
    Pop3TestServer& operator=(const Pop3TestServer&) = delete;

    bool start();
    QString failure() const { return m_failure; }
    int port() const { return m_port; }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QString user() const { return QStringLiteral("scanner"); }
    QString password() const { return QStringLiteral("pop-Secret-7"); }
    QString caFile() const;

    // Puts a message into the mailbox (as delivered mail, owned by the mail user).
    void addMessage(const QByteArray& bytes);
    // The messages in the mailbox now.
    int messageCount() const;

private:
    Tls m_tls;
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    int m_added = 0;
    QString m_failure;
};

class BrokenPop3Server
{
public:
    BrokenPop3Server();
    ~BrokenPop3Server();
    bool start();
    QString failure() const { return m_failure; }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    // The commands received, in order (PASS without its argument).
    QStringList commands() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_failure;
};

// A MIME message with a plain-text body and the given attachments (name, bytes, type),
// built independently of the program's own mail code.
QByteArray mimeMessageWithAttachments(const QString& subject, const QString& to,
                                      const QList<std::tuple<QString, QByteArray, QString>>& attachments);
