#pragma once
// One e-mail built as MIME bytes ready for SMTP (GMime underneath): sender, reply-to, To, CC
// and BCC lists, a subject, a plain-text body and file attachments. The bytes carry a Date
// and a Message-ID, encode texts outside ASCII (RFC 2047 headers, RFC 2231 file names,
// quoted-printable or base64 bodies) and end every line with CR LF.
//
// BCC recipients are envelope recipients only: they never appear in the bytes.
//
// A value that would reach a header (a name, an address, the subject, a file name, a MIME
// type) is refused when it holds a line break or another control character, so that no
// value taken from settings or index data can add a header or an SMTP command.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace Mail {

struct Address
{
    QString name;    // display name, may be empty
    QString address; // local@domain; blanks around it are dropped
};

struct Attachment
{
    QString path;     // the file whose bytes are attached
    QString fileName; // the name the receiver sees; empty: the file's own name
    QString mimeType; // "type/subtype"; empty: guessed from the file's name and content
};

class MailMessage
{
public:
    void setFrom(const Address& from) { m_from = from; }
    void setReplyTo(const Address& replyTo) { m_replyTo = replyTo; }
    void addTo(const Address& a) { m_to.append(a); }
    void addCc(const Address& a) { m_cc.append(a); }
    void addBcc(const Address& a) { m_bcc.append(a); }
    void setSubject(const QString& subject) { m_subject = subject; }
    void setTextBody(const QString& body) { m_body = body; }
    void addAttachment(const Attachment& a) { m_attachments.append(a); }

    const Address& from() const { return m_from; }
    const QList<Address>& to() const { return m_to; }
    const QList<Address>& cc() const { return m_cc; }
    const QList<Address>& bcc() const { return m_bcc; }
    const QList<Attachment>& attachments() const { return m_attachments; }

    // The addresses the server is given (To, CC and BCC, blanks trimmed).
    QStringList envelopeRecipients() const;
    // The envelope sender: the From address (trimmed), empty when none is set.
    QString envelopeSender() const;

    // The message as MIME bytes with CR LF line ends. False with the reason in *error when a
    // value is refused (line break or control character, an address that is no address),
    // there is no recipient, or an attachment cannot be read.
    [[nodiscard]] bool build(QByteArray* out, QString* error = nullptr) const;

private:
    Address m_from;
    Address m_replyTo;
    QList<Address> m_to, m_cc, m_bcc;
    QString m_subject;
    QString m_body;
    QList<Attachment> m_attachments;
};

// True when the text can stand in a header: no control character (line breaks included).
[[nodiscard]] bool isSafeHeaderText(const QString& text);
// True when the text is one plain address (after trimming): no blanks, no control
// characters, no angle brackets, one "@" with text on both sides.
[[nodiscard]] bool isPlainAddress(const QString& text);

} // namespace Mail
