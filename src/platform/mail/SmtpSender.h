#pragma once
// Sends one message by SMTP (libcurl underneath).
//
// TLS: with StartTlsRequired the connection is refused unless the server offers STARTTLS;
// with StartTlsWhenOffered STARTTLS is used whenever the server offers it and the message
// goes in plain text only when it does not. Certificates are always checked (the system's
// trusted authorities, or caFile instead when it is set). The password is handed to curl
// only; it is never logged or put into an error text.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace Mail {

class MailMessage;

enum class TlsPolicy {
    StartTlsRequired,
    StartTlsWhenOffered,
};

struct SmtpSettings
{
    QString host;
    int port = 25;
    QString user; // empty: no authentication
    QString password;
    TlsPolicy tls = TlsPolicy::StartTlsRequired;
    QString caFile; // PEM file of trusted authorities; empty: the system's
    int connectTimeoutSeconds = 30;
    // The transfer is given up when less than one byte a second moves for this long.
    int stallTimeoutSeconds = 60;
};

// Whether an SMTP reply code refuses the message for good (5xx: a recipient, sender or
// message the server will not take, a login it will not accept): sending it again gets the
// same answer. A 4xx reply, a lost connection or no reply at all may pass at a later try.
[[nodiscard]] bool IsPermanentRefusal(long reply);

class SmtpSender
{
public:
    // Called while the message goes out with the bytes sent so far and the total; returning
    // false cancels the send.
    using Progress = std::function<bool(int64_t sent, int64_t total)>;

    explicit SmtpSender(SmtpSettings settings);

    void setProgressHandler(Progress progress) { m_progress = std::move(progress); }

    // Builds the message and sends it to its envelope recipients.
    [[nodiscard]] bool send(const MailMessage& message);
    // Sends prepared bytes (CR LF line ends) from the sender to the recipients.
    [[nodiscard]] bool sendBytes(const QString& sender, const QStringList& recipients,
                                 const QByteArray& bytes);

    // Why the last send failed (curl's description with the server's reply where there is
    // one); empty after a send that worked.
    QString lastError() const { return m_lastError; }
    // The last send failed on a refusal for good (IsPermanentRefusal of its last reply).
    [[nodiscard]] bool lastRefusedForGood() const
    {
        return !m_lastError.isEmpty() && IsPermanentRefusal(m_lastReply);
    }

private:
    SmtpSettings m_settings;
    Progress m_progress;
    QString m_lastError;
    long m_lastReply = 0; // the server's last reply code of the last send; 0: none (no connection)
};

} // namespace Mail
