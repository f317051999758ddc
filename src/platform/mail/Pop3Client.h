#pragma once
// One POP3 session with a mailbox (libcurl underneath): list the messages with their
// unique ids and sizes, fetch a message or its headers, delete a message.
//
// TLS as in sending: with StartTlsRequired the session is refused unless the server offers
// STLS; with StartTlsWhenOffered STLS is used whenever offered and the session runs in
// plain text only when it is not. Certificates are always checked (caFile replaces the
// system's authorities). The password goes to curl only, never into an error text.
//
// Deletions take effect when the session ends (the destructor sends QUIT); a session that
// breaks off before that deletes nothing. A message is fetched and deleted by its unique
// id: before a deletion the server is asked which id the message number has now, so a
// message is never deleted in place of another.

#include "platform/mail/SmtpSender.h" // TlsPolicy

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

namespace Mail {

struct Pop3Settings
{
    QString host;
    int port = 110;
    QString user;
    QString password;
    TlsPolicy tls = TlsPolicy::StartTlsRequired;
    QString caFile; // PEM file of trusted authorities; empty: the system's
    int connectTimeoutSeconds = 30;
    // A transfer is given up when less than one byte a second moves for this long.
    int stallTimeoutSeconds = 30;
};

struct Pop3Entry
{
    int number = 0; // the message's number in this session (from 1)
    int64_t size = 0;
    QString uidl;
};

class Pop3Client
{
public:
    // Messages larger than this are not fetched.
    static constexpr int64_t kMaxMessageBytes = 64 * 1024 * 1024;
    // At most this many messages are listed.
    static constexpr int kMaxMessages = 100000;

    explicit Pop3Client(Pop3Settings settings);
    ~Pop3Client();
    Pop3Client(const Pop3Client&) = delete;
    Pop3Client& operator=(const Pop3Client&) = delete;

    // Logs in and lists the mailbox. False when the server cannot be reached, refuses the
    // login (loginRefused() tells) or the listing fails.
    [[nodiscard]] bool login();
    [[nodiscard]] bool loginRefused() const { return m_loginRefused; }
    // The messages as listed by login(), in the mailbox's order.
    const QList<Pop3Entry>& messages() const { return m_messages; }

    // The whole message (headers only with headersOnly). False when it is gone, larger
    // than kMaxMessageBytes, or the transfer breaks off.
    [[nodiscard]] bool fetch(const QString& uidl, QByteArray* bytes, bool headersOnly = false);
    // Marks the message for deletion (done when the session ends).
    [[nodiscard]] bool remove(const QString& uidl);

    QString lastError() const { return m_lastError; }

private:
    struct Request;
    [[nodiscard]] bool perform(Request& request);
    const Pop3Entry* entry(const QString& uidl);

    Pop3Settings m_settings;
    void* m_curl = nullptr;
    QList<Pop3Entry> m_messages;
    QString m_lastError;
    bool m_loginRefused = false;
    bool m_loggedIn = false;
};

} // namespace Mail
