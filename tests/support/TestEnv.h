#pragma once
#include <QString>

namespace TestEnv {
// The private folder of this test program (holds data/, config/, cache/, state/, runtime/, tmp/).
QString root();
} // namespace TestEnv
