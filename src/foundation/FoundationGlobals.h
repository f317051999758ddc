#pragma once
// The foundation's global state: the special-folder helper, set once by start-up.
// The root settings object is reached through settings/RootSettings.h.

class SystemFolders_Class;

struct FoundationGlobals
{
    SystemFolders_Class* SystemFolders = nullptr;
};

FoundationGlobals& Globals();
