#pragma once
// Talking to an instance channel from a test: the sending end blocks while it waits for
// the answer, so it runs on a worker thread while this thread keeps the server's events
// going.

#include "platform/system/InstanceChannel.h"
#include "support/StateWait.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLocalSocket>
#include <QString>

#include <chrono>
#include <future>

namespace ChannelTestSupport {
template <typename F> auto whileServing(F&& work)
{
    auto done = std::async(std::launch::async, std::forward<F>(work));
    while (done.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return done.get();
}

inline InstanceClient::Result send(const QString& command, const QString& socketPath)
{
    return whileServing([=] { return InstanceClient::send(command, kStateWaitMs, socketPath); });
}

// Writes raw bytes and returns everything the server sends back until it closes.
inline QByteArray exchangeRaw(const QByteArray& bytes, const QString& socketPath)
{
    return whileServing([=] {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (!socket.waitForConnected(kStateWaitMs)) return QByteArray("<no connection>");
        socket.write(bytes);
        socket.waitForBytesWritten(kStateWaitMs);
        QByteArray reply;
        while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(kStateWaitMs))
            reply += socket.readAll();
        return reply + socket.readAll();
    });
}
} // namespace ChannelTestSupport
