#include "startup/StartupWindows.h"

#include "foundation/StartupGlobals.h"

namespace StartupWindows {
void LoadSplash()
{
    Startup().SplashWaitOver = true;
}
void ShowSplash() {}
void HideSplash() {}
void HandOverChannel(Main_Form&) {}
void ShowStartupHints() {}
void Release() {}
} // namespace StartupWindows
