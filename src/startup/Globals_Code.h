#pragma once
// The program's start routine and the procedures of start-up.

#include <QString>
#include <QStringList>

#include "foundation/StartupGlobals.h"    // EndProcess, ProcessEnded
#include "settings/Globals_Code_Shared.h" // DeleteCacheFiles, SaveDebugWindowPosition

namespace Globals_Code {
// The process entry: creates the application, runs the start-up sequence and then the
// event loop. Returns the process's exit code.
int Main(int argc, char** argv);

// The start-up sequence on a running application, from the parsed command line to the
// main window. True when the program goes on into its event loop; false when start-up
// ended the program (exitCode tells how). programFolder stands in for the folder of the
// program (where "Default.cfg" and "override.ini" lie) when it is not empty.
[[nodiscard]] bool StartUp(const QString& commandLine, int* exitCode,
                           const QString& programFolder = QString());

// Releases the main window, the splash window and the global objects (the end of the
// process, and between start-ups in tests).
void ReleaseGlobals();

void WaitForPreviousInstance();
// Tests shorten the wait for a previous instance (1000 ms a round, five rounds).
void setInstanceWaitForTests(int milliseconds);
void ReadOverrideIni();
void SeedSettingDefaults();
void InitialiseGlobals();
// True when every data folder exists and is writable; otherwise shows which are not.
[[nodiscard]] bool CreateApplicationFolders();
} // namespace Globals_Code
