#pragma once
// The start routine's hold on its windows and on the instance channel: the splash
// window while start-up runs, the start-up hints after it, and the hand-over of the
// channel to the main window once that shows.

class Main_Form;

namespace StartupWindows {
// Loads the splash window (its timer ends the start-up wait) and opens the channel
// through which a print request reaches it.
void LoadSplash();
void ShowSplash();
void HideSplash();
// From now on a second start is answered by the main window.
void HandOverChannel(Main_Form& main);
// The start-up hints; their " &Import Folder" runs the main window's folder import of the
// current job once they are closed.
void ShowStartupHints(Main_Form* main);
// Closes the windows and the channel.
void Release();
// Whether the splash window is showing.
[[nodiscard]] bool SplashShown();
// Tests shorten the start-up wait (the splash window's timer).
void setSplashWaitForTests(int milliseconds);
} // namespace StartupWindows
