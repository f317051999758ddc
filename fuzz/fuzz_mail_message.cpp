// libFuzzer target for the mail reader: the input is a message from a mailbox (outside
// data). Reading never crashes; what it gives stays within the reader's limits, and the
// headers-only reading of a message finds the same attachment names.

#include "platform/mail/ReceivedMessage.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Mail::ReceivedMessage full;
    QString error;
    if (!Mail::readMessage(bytes, &full, &error)) {
        if (error.isEmpty() || !full.attachments.isEmpty()) __builtin_trap();
        return 0;
    }
    if (full.attachments.size() > Mail::kMaxParts) __builtin_trap();
    qsizetype decoded = 0;
    for (const Mail::ReceivedAttachment& a : full.attachments)
        decoded += a.data.size();
    if (decoded > Mail::kMaxBytes) __builtin_trap();
    Mail::ReceivedMessage headers;
    if (!Mail::readMessage(bytes, &headers, &error, true)) __builtin_trap();
    if (headers.attachments.size() != full.attachments.size()) __builtin_trap();
    for (qsizetype i = 0; i < full.attachments.size(); ++i)
        if (headers.attachments[i].fileName != full.attachments[i].fileName) __builtin_trap();
    return 0;
}
