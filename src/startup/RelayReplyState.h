#pragma once
// The reply of the library's SQL relay as it arrives on the start-up window's socket: the
// text gathered so far and whether its terminator has come. The relay client empties
// both before each request and waits for TarvixReplyComplete.

#include <QString>

struct RelayReplyState
{
    QString TarvixReply;
    bool TarvixReplyComplete = false;
};

RelayReplyState& RelayReply();
