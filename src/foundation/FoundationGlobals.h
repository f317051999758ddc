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

// The root settings object; raises an error (91, as an unset object would) when start-up
// has not made it, so a trapping caller logs the step and goes on.
VelmoraSettings_Class& RequireSettings();
