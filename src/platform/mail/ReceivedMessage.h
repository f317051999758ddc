#pragma once
// A message as received from a mailbox, read from its MIME bytes (GMime underneath): the
// decoded subject, sender, date and first recipient, and every part that carries a file
// name as an attachment with its decoded bytes.
//
// Mail comes from outside: the reader refuses a message larger than kMaxBytes, with more
// than kMaxParts parts or nested deeper than kMaxDepth, before or while it reads it.
// Attachment names are given as the message states them (decoded, possibly holding path
// separators or control characters): whoever makes a file of one must clean it.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace Mail {

struct ReceivedAttachment
{
    QString fileName;
    QByteArray data;
};

struct ReceivedMessage
{
    QString subject;
    QString sender;         // "Name <address>" or "address"
    QDateTime date;         // invalid when the message has none that can be read
    QString firstRecipient; // the first To address: "Name <address>" or "address"
    QList<ReceivedAttachment> attachments;
};

constexpr qsizetype kMaxBytes = 64 * 1024 * 1024;
constexpr int kMaxParts = 1000;
constexpr int kMaxDepth = 20;

// Reads the message. False with the reason in *error when it is too large, too deeply
// nested, has too many parts, or is no message at all. With headersOnly the attachments
// are counted but their bytes not decoded (their data stays empty).
[[nodiscard]] bool readMessage(const QByteArray& bytes, ReceivedMessage* message, QString* error,
                               bool headersOnly = false);

} // namespace Mail
