/*
 * Turns a message's addresses, subject, body and attachments into MIME bytes with GMime, and
 * supplies the envelope addresses that go with them. build() first checks the header text and
 * reads the attachments into memory, and only then creates GMime objects, so refused input leaves
 * nothing half built. The envelope is separate from the bytes: BCC recipients are checked in
 * build() but come out only through envelopeRecipients(). The envelope methods trim addresses and
 * check nothing themselves.
 */
#include "platform/mail/MailMessage.h"

#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QMimeDatabase>
#include <QRegularExpression>

#include <gmime/gmime.h>

#include <memory>
#include <mutex>

namespace Mail {

namespace {

// GMime has to be initialised before its first use; call_once does it a single time even when
// several threads build messages at once.
void initGMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// Owns one GObject reference.
template <typename T> struct GObjectRef
{
    T* p = nullptr;
    explicit GObjectRef(T* obj) : p(obj) {}
    ~GObjectRef()
    {
        if (p) g_object_unref(p);
    }
    // A copy would release the same reference twice.
    GObjectRef(const GObjectRef&) = delete;
    GObjectRef& operator=(const GObjectRef&) = delete;
};

[[nodiscard]] bool fail(QString* error, const QString& why)
{
    if (error) *error = why;
    return false;
}

// An empty name passes but an empty address does not, so build() skips this call for a blank
// sender or reply-to.
[[nodiscard]] bool checkAddress(const Address& a, const QString& role, QString* error)
{
    if (!isSafeHeaderText(a.name))
        return fail(error,
                    QStringLiteral("The %1 name contains a line break or control character").arg(role));
    // Control characters in the refused address become "?" so that they do not reach the error
    // text.
    if (!isPlainAddress(a.address))
        return fail(error, QStringLiteral("The %1 address \"%2\" is not a valid e-mail address")
                               .arg(role, QString(a.address).replace(
                                              QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f]")),
                                              QStringLiteral("?"))));
    return true;
}

// Expects an address that checkAddress() accepted. The UTF-8 forms are kept in locals because
// GMime gets bare pointers into them; an empty name goes in as null, which gives an address
// without a display name.
void addMailbox(GMimeMessage* msg, GMimeAddressType type, const Address& a)
{
    const QByteArray name = a.name.toUtf8();
    const QByteArray addr = a.address.trimmed().toUtf8();
    g_mime_message_add_mailbox(msg, type, name.isEmpty() ? nullptr : name.constData(), addr.constData());
}

// For "a@b" at is 1 and 2 is less than the size 3, so "b" is returned. An empty sender gives -1
// and falls back to the host name, then to "localhost".
QString messageIdDomain(const QString& from)
{
    const int at = from.lastIndexOf(QLatin1Char('@'));
    if (at >= 0 && at + 1 < from.size()) return from.mid(at + 1);
    const QString host = QHostInfo::localHostName();
    return host.isEmpty() ? QStringLiteral("localhost") : host;
}

} // namespace

// A line break inside a header value could begin a new header field. Besides the ASCII control
// characters, tab included, the Unicode breaks U+0085, U+2028 and U+2029 are refused. Empty text
// passes.
bool isSafeHeaderText(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || u == 0x2028 || u == 0x2029 || u == 0x85) return false;
    }
    return true;
}

// Outer blanks, even a trailing line break, are trimmed before the test, so callers must go on
// with the trimmed text.
bool isPlainAddress(const QString& text)
{
    const QString a = text.trimmed();
    if (a.isEmpty() || !isSafeHeaderText(a)) return false;
    for (const QChar c : a)
        if (c.isSpace() || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char(',') ||
            c == QLatin1Char(';') || c == QLatin1Char('"'))
            return false;
    // "a@b" passes with at 1 and size 3; "@b" fails because at is 0, and "a@" because at + 1
    // equals the size.
    const int at = a.lastIndexOf(QLatin1Char('@'));
    return at > 0 && at + 1 < a.size() && a.count(QLatin1Char('@')) == 1;
}

// The order is To, CC, BCC, and an address listed twice is returned twice.
QStringList MailMessage::envelopeRecipients() const
{
    QStringList r;
    for (const QList<Address>* list : {&m_to, &m_cc, &m_bcc})
        for (const Address& a : *list)
            r.append(a.address.trimmed());
    return r;
}

// Empty for a message without a sender; sendWithLocalMailer() then leaves out -f.
QString MailMessage::envelopeSender() const
{
    return m_from.address.trimmed();
}

// *out is cleared first and filled only at the end, so a failure leaves it empty. With a null out
// the message is still checked and built in full.
bool MailMessage::build(QByteArray* out, QString* error) const
{
    if (out) out->clear();
    if (!m_from.address.trimmed().isEmpty() && !checkAddress(m_from, QStringLiteral("sender"), error))
        return false;
    if (!m_replyTo.address.trimmed().isEmpty() && !checkAddress(m_replyTo, QStringLiteral("reply-to"), error))
        return false;
    if (m_to.isEmpty() && m_cc.isEmpty() && m_bcc.isEmpty())
        return fail(error, QStringLiteral("The message has no recipient"));
    for (const Address& a : m_to)
        if (!checkAddress(a, QStringLiteral("recipient"), error)) return false;
    for (const Address& a : m_cc)
        if (!checkAddress(a, QStringLiteral("CC recipient"), error)) return false;
    for (const Address& a : m_bcc)
        if (!checkAddress(a, QStringLiteral("BCC recipient"), error)) return false;
    if (!isSafeHeaderText(m_subject))
        return fail(error, QStringLiteral("The subject contains a line break or control character"));

    // Read the attachments first: a file that cannot be read stops the message.
    struct Part
    {
        QByteArray fileName, type, subtype, bytes;
    };
    std::vector<Part> parts;
    QMimeDatabase mimeDb;
    for (const Attachment& a : m_attachments) {
        const QString name = a.fileName.isEmpty() ? QFileInfo(a.path).fileName() : a.fileName;
        if (name.isEmpty() || !isSafeHeaderText(name))
            return fail(error, QStringLiteral(
                                   "The attachment name of \"%1\" is empty or contains a control character")
                                   .arg(QFileInfo(a.path).fileName()));
        QString mime = a.mimeType;
        if (mime.isEmpty()) mime = mimeDb.mimeTypeForFile(a.path).name();
        static const QRegularExpression mimeRx(
            QStringLiteral("^[A-Za-z0-9!#$&^_.+-]+/[A-Za-z0-9!#$&^_.+-]+$"));
        if (!mimeRx.match(mime).hasMatch())
            return fail(error, QStringLiteral("The attachment type of \"%1\" is not a MIME type").arg(name));
        QFile f(a.path);
        if (!f.open(QIODevice::ReadOnly))
            return fail(error,
                        QStringLiteral("Cannot read the attachment %1: %2").arg(a.path, f.errorString()));
        Part p;
        p.fileName = name.toUtf8();
        // The pattern above allows a slash only as the separator: "text/plain" splits at 4 into
        // "text" and "plain".
        const int slash = mime.indexOf(QLatin1Char('/'));
        p.type = mime.left(slash).toLatin1();
        p.subtype = mime.mid(slash + 1).toLatin1();
        p.bytes = f.readAll();
        // readAll() reports no error itself and may return part of the file, so this check keeps a
        // cut-off attachment from being sent.
        if (f.error() != QFileDevice::NoError)
            return fail(error,
                        QStringLiteral("Cannot read the attachment %1: %2").arg(a.path, f.errorString()));
        parts.push_back(std::move(p));
    }

    initGMime();
    GObjectRef<GMimeMessage> msg(g_mime_message_new(TRUE));
    if (!m_from.address.trimmed().isEmpty()) addMailbox(msg.p, GMIME_ADDRESS_TYPE_FROM, m_from);
    if (!m_replyTo.address.trimmed().isEmpty()) addMailbox(msg.p, GMIME_ADDRESS_TYPE_REPLY_TO, m_replyTo);
    for (const Address& a : m_to)
        addMailbox(msg.p, GMIME_ADDRESS_TYPE_TO, a);
    // BCC gets no such loop, since a header would show those recipients to everyone.
    for (const Address& a : m_cc)
        addMailbox(msg.p, GMIME_ADDRESS_TYPE_CC, a);
    g_mime_message_set_subject(msg.p, m_subject.toUtf8().constData(), "utf-8");

    GDateTime* now = g_date_time_new_now_local();
    g_mime_message_set_date(msg.p, now);
    g_date_time_unref(now);
    char* id =
        g_mime_utils_generate_message_id(messageIdDomain(m_from.address.trimmed()).toUtf8().constData());
    g_mime_message_set_message_id(msg.p, id);
    g_free(id);

    GObjectRef<GMimeTextPart> text(g_mime_text_part_new_with_subtype("plain"));
    g_mime_text_part_set_charset(text.p, "utf-8");
    g_mime_text_part_set_text(text.p, m_body.toUtf8().constData());
    // Must follow the setting of the text, because GMime scans the content to pick an encoding
    // that fits 7-bit transport.
    g_mime_part_set_content_encoding(
        GMIME_PART(text.p),
        g_mime_part_get_best_content_encoding(GMIME_PART(text.p), GMIME_ENCODING_CONSTRAINT_7BIT));

    // Stays empty without attachments, and the text is then the whole body. A parent takes its own
    // reference to what is added, so each GObjectRef here gives up only the one it holds.
    std::unique_ptr<GObjectRef<GMimeMultipart>> multipart;
    if (parts.empty()) {
        g_mime_message_set_mime_part(msg.p, GMIME_OBJECT(text.p));
    } else {
        multipart = std::make_unique<GObjectRef<GMimeMultipart>>(g_mime_multipart_new_with_subtype("mixed"));
        g_mime_multipart_add(multipart->p, GMIME_OBJECT(text.p));
        for (const Part& p : parts) {
            GObjectRef<GMimePart> part(g_mime_part_new_with_type(p.type.constData(), p.subtype.constData()));
            g_mime_part_set_filename(part.p, p.fileName.constData());
            GObjectRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(
                reinterpret_cast<const char*>(p.bytes.constData()), static_cast<size_t>(p.bytes.size())));
            GObjectRef<GMimeDataWrapper> content(
                g_mime_data_wrapper_new_with_stream(stream.p, GMIME_CONTENT_ENCODING_DEFAULT));
            g_mime_part_set_content(part.p, content.p);
            // Base64 carries arbitrary bytes as plain text lines, so the line-end conversion in
            // sendWithLocalMailer() cannot alter an attachment.
            g_mime_part_set_content_encoding(part.p, GMIME_CONTENT_ENCODING_BASE64);
            g_mime_multipart_add(multipart->p, GMIME_OBJECT(part.p));
        }
        g_mime_message_set_mime_part(msg.p, GMIME_OBJECT(multipart->p));
    }

    GMimeFormatOptions* options = g_mime_format_options_new();
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    GObjectRef<GMimeStream> mem(g_mime_stream_mem_new());
    const ssize_t written = g_mime_object_write_to_stream(GMIME_OBJECT(msg.p), options, mem.p);
    g_mime_format_options_free(options);
    if (written < 0) return fail(error, QStringLiteral("The message could not be written"));
    // The array belongs to the stream, so its bytes are copied out before mem is released.
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem.p));
    if (out)
        *out = QByteArray(reinterpret_cast<const char*>(bytes->data), static_cast<qsizetype>(bytes->len));
    return true;
}

} // namespace Mail
