/*
 * Keeps one relay reply for the whole program, built on first use.
 */
#include "startup/RelayReplyState.h"

RelayReplyState& RelayReply()
{
    static RelayReplyState state;
    return state;
}
