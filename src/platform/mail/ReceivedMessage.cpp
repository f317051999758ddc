/*
 * Turns raw MIME bytes into a ReceivedMessage in two stages: cheap checks on the bytes themselves,
 * then a GMime parse whose tree walk() searches for parts with file names. The early checks matter
 * because GMime builds the whole tree before walk() can count parts or depth. walk() carries its
 * totals and its error text in one Walk shared by the whole recursion, and appends straight to the
 * caller's attachment list. readMessage() empties that list again if the walk fails.
 */
#include "platform/mail/ReceivedMessage.h"

#include <gmime/gmime.h>

#include <mutex>

namespace Mail {

namespace {

// GMime must be initialised before its first use; call_once does this once per process, even when
// several threads read mail at the same time.
void initGMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// Holds one GObject reference and drops it at scope end; null is allowed. Meant for objects the
// caller owns, such as new streams and the parsed message. Pointers from GMime getters are
// borrowed and must not be wrapped, or they would be released twice.
template <typename T> struct Owned
{
    T* p = nullptr;
    explicit Owned(T* obj) : p(obj) {}
    ~Owned()
    {
        if (p) g_object_unref(p);
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
};

[[nodiscard]] bool fail(QString* error, const QString& why)
{
    if (error) *error = why;
    return false;
}

// Every nested part needs a Content-Type line of its own (or one multipart/digest above it
// for each nested message), so their number bounds how deep the reader below may go.
int contentTypeLines(const QByteArray& bytes)
{
    static const QByteArray name("content-type");
    int count = 0;
    qsizetype at = 0;
    while (at < bytes.size()) {
        // Compares the start of each line without regard to case. Body text beginning this way
        // counts too, so the result may be too high, which can refuse an odd message.
        if (bytes.size() - at >= name.size() &&
            qstrnicmp(bytes.constData() + at, name.constData(), name.size()) == 0)
            ++count;
        const qsizetype next = bytes.indexOf('\n', at);
        if (next < 0) break;
        at = next + 1;
    }
    return count;
}

QString fromUtf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Gives the address at index as decoded text, or an empty string when the list is null or too
// short. The list stays GMime's, but the text made from it must be freed with g_free.
QString addressText(InternetAddressList* list, int index)
{
    if (!list || index >= internet_address_list_length(list)) return QString();
    InternetAddress* address = internet_address_list_get_address(list, index);
    if (!address) return QString();
    char* text = internet_address_to_string(address, nullptr, FALSE);
    const QString result = fromUtf8(text);
    g_free(text);
    return result;
}

// parts and decoded are totals over the whole message, not per level.
struct Walk
{
    bool headersOnly = false;
    int parts = 0;
    qsizetype decoded = 0;
    QList<ReceivedAttachment>* out = nullptr;
    QString error;
};

[[nodiscard]] bool walk(GMimeObject* object, int depth, Walk& w)
{
    if (!object) return true;
    // Containers and unnamed parts count as well: the 1000th object passes, the 1001st fails.
    if (++w.parts > kMaxParts)
        return fail(&w.error, QStringLiteral("The message has more than %1 parts").arg(kMaxParts));
    // The top object has depth 0, so depth 20 is still read and 21 refused.
    if (depth > kMaxDepth)
        return fail(&w.error, QStringLiteral("The message is nested deeper than %1 levels").arg(kMaxDepth));
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        const int count = g_mime_multipart_get_count(multipart);
        for (int i = 0; i < count; ++i)
            if (!walk(g_mime_multipart_get_part(multipart, i), depth + 1, w)) return false;
        return true;
    }
    if (!GMIME_IS_PART(object)) return true; // an attached message is not looked into
    GMimePart* part = GMIME_PART(object);
    const char* name = g_mime_part_get_filename(part);
    // A part without a file name, such as the usual text body, is no attachment and is skipped.
    if (!name) return true;
    ReceivedAttachment attachment;
    attachment.fileName = QString::fromUtf8(name);
    if (!w.headersOnly) {
        GMimeDataWrapper* content = g_mime_part_get_content(part);
        if (content) {
            Owned<GMimeStream> mem(g_mime_stream_mem_new());
            // Writing through the data wrapper undoes the transfer encoding (base64 or
            // quoted-printable), so mem receives the file's real bytes.
            if (g_mime_data_wrapper_write_to_stream(content, mem.p) < 0)
                return fail(&w.error,
                            QStringLiteral("The attachment %1 cannot be decoded").arg(attachment.fileName));
            GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem.p));
            w.decoded += qsizetype(bytes->len);
            if (w.decoded > kMaxBytes)
                return fail(&w.error,
                            QStringLiteral("The attachments hold more than %1 bytes").arg(kMaxBytes));
            // Copied because the byte array belongs to mem, which is released at the end of this
            // block.
            attachment.data = QByteArray(reinterpret_cast<const char*>(bytes->data), qsizetype(bytes->len));
        }
    }
    w.out->append(std::move(attachment));
    return true;
}

} // namespace

// Clears *message first. When the walk fails, attachments is empty but subject, sender, recipient
// and date keep what was read, so callers should go by the return value.
bool readMessage(const QByteArray& bytes, ReceivedMessage* message, QString* error, bool headersOnly)
{
    *message = ReceivedMessage();
    if (bytes.size() > kMaxBytes)
        return fail(error, QStringLiteral("The message has %1 bytes, more than the %2 taken")
                               .arg(bytes.size())
                               .arg(kMaxBytes));
    // Has to come before the parser runs, since nesting is limited here only through the number of
    // parts.
    if (contentTypeLines(bytes) > kMaxParts)
        return fail(error, QStringLiteral("The message has more than %1 parts").arg(kMaxParts));
    initGMime();
    Owned<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(bytes.constData(), static_cast<size_t>(bytes.size())));
    Owned<GMimeParser> parser(g_mime_parser_new_with_stream(stream.p));
    Owned<GMimeMessage> parsed(g_mime_parser_construct_message(parser.p, nullptr));
    if (!parsed.p) return fail(error, QStringLiteral("The data is no mail message"));

    message->subject = fromUtf8(g_mime_message_get_subject(parsed.p));
    message->sender = addressText(g_mime_message_get_from(parsed.p), 0);
    message->firstRecipient = addressText(g_mime_message_get_to(parsed.p), 0);
    // Without a usable date the field stays invalid. The moment is kept but the sender's time zone
    // is not: the QDateTime is in local time.
    if (GDateTime* date = g_mime_message_get_date(parsed.p))
        message->date = QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date));

    Walk w;
    w.headersOnly = headersOnly;
    w.out = &message->attachments;
    if (!walk(g_mime_message_get_mime_part(parsed.p), 0, w)) {
        message->attachments.clear();
        return fail(error, w.error);
    }
    return true;
}

} // namespace Mail
