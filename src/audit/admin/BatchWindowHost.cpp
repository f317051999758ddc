/*
 * Stores one unowned host pointer that SetHost replaces and Host returns.
 */
#include "audit/admin/BatchWindowHost.h"

namespace {
BatchWindowHost* g_host = nullptr;
}

namespace BatchWindows {
BatchWindowHost* Host()
{
    return g_host;
}

void SetHost(BatchWindowHost* host)
{
    g_host = host;
}
} // namespace BatchWindows
