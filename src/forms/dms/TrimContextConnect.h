#pragma once
// How the TRIM Context windows connect when they load: the job's database through the
// connector's one connection, and a cached connection that the server has dropped since is
// made again once instead of failing the window's first call.

#include "connectors/trim_context/TRIM_Code.h"

#include <QString>

namespace TrimContextConnect {

// True when the connection to the database of that id is there and alive.
[[nodiscard]] inline bool ConnectAlive(const QString& databaseId)
{
    if (!TRIM_Code::ConnectToTRIMDatabase(databaseId, false)) return false;
    return TRIM_Code::WithReconnect(databaseId, [] { return TRIM_Code::TRIMIsConnected(); });
}

} // namespace TrimContextConnect
