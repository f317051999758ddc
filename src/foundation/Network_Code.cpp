/*
 * Both functions pass straight through to SystemInfo and keep no copy of the answer.
 */
#include "foundation/Network_Code.h"

#include "platform/system/SystemInfo.h"

namespace Network_Code {
QString GetThisComputerName()
{
    return SystemInfo::computerName();
}
QString GetLoggedOnUserName()
{
    return SystemInfo::loggedOnUserName();
}
} // namespace Network_Code
