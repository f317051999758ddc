#pragma once
// The foundation's global state: the root settings object and the special-folder
// helper, set once by start-up and read by every subsystem.

class VelmoraSettings_Class;
class SystemFolders_Class;

struct FoundationGlobals
{
    VelmoraSettings_Class* Settings = nullptr;
    SystemFolders_Class* SystemFolders = nullptr;
};

FoundationGlobals& Globals();
