#pragma once
#include <QString>

// The computer's name and the logged-on user's name ("" when unknown).
namespace Network_Code {
QString GetThisComputerName();
QString GetLoggedOnUserName();
} // namespace Network_Code
