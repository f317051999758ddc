#pragma once
#include <QString>

namespace TestEnv {
// The private folder of the running test (holds data/, config/, cache/, state/, runtime/,
// tmp/ and cwd/, the working folder); every test gets a new one.
QString root();
// The test program's private folder, which holds every test's folder.
QString programRoot();
} // namespace TestEnv
