// libFuzzer target for the parse of the SQL relay's query replies, which read what the relay
// sends. Input: the reply bytes as they arrive on the socket.

#include "platform/net/RelayConnection.h"
#include "platform/text/TextCodec.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype end = RelayProtocol::ReplyEnd(bytes);
    if (end >= 0 && (end < 8 || bytes.mid(end - 8, 8) != RelayProtocol::Terminator)) __builtin_trap();
    const QString text = TextCodec::decode(bytes);
    RelayProtocol::QueryReply reply;
    QString error;
    if (RelayProtocol::ParseQueryReply(text, &reply, &error)) {
        // A table of (rows + 1) x (columns + 1), every value a piece of the reply.
        if (reply.rowCount < 0 || reply.colCount < 0 || !error.isEmpty()) __builtin_trap();
        if (reply.rows.size() != reply.rowCount + 1) __builtin_trap();
        for (const QStringList& row : reply.rows) {
            if (row.size() != reply.colCount + 1) __builtin_trap();
            for (const QString& value : row)
                if (value.contains(QLatin1String("||")) || !text.contains(value)) __builtin_trap();
        }
        if (!reply.rows.last().join(QString()).isEmpty()) __builtin_trap();
    } else {
        // Nothing half-parsed is left.
        if (reply.rowCount != -1 || reply.colCount != -1 || !reply.rows.isEmpty() || error.isEmpty())
            __builtin_trap();
    }
    (void)RelayProtocol::IsQuery(text);
    return 0;
}
