// libFuzzer target for the commands a second start sends through the instance channel
// while start-up waits: only a print request naming an existing file by its full path is
// accepted, and a refused command changes nothing.

#include "foundation/StartupGlobals.h"
#include "startup/Splash_Form.h"

#include <QApplication>
#include <QFileInfo>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Splash_Form* splash = new Splash_Form;
    Startup() = StartupGlobals{};
    const QString command = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const bool accepted = splash->LinkExecute(command);
    const StartupGlobals& s = Startup();
    if (!accepted) {
        if (s.PrintRequested || s.SplashWaitOver || !s.PrintRequestFile.isEmpty()) __builtin_trap();
        return 0;
    }
    const QFileInfo file(s.PrintRequestFile);
    if (!s.PrintRequested || !s.SplashWaitOver || !file.isAbsolute() || !file.isFile()) __builtin_trap();
    return 0;
}
