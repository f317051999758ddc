#pragma once
// The one way to the root settings object (the program's global Settings) and to what it
// hands out: the user settings and the current job. Start-up installs the root it made and
// removes it when it releases it; tests install theirs the same way.
//
// Until a root is installed every accessor reports it the same way: the Require form
// raises error 91, as an unset object would, so a trapping caller logs the step and goes
// on; the IfLoaded forms give null for callers that pass over the work instead.

#include <QString>

class JobSettings_Class;
class SettingsStore_Class;
class UserSettings_Class;
class VelmoraSettings_Class;

// Makes root the object every accessor answers with; null removes it.
void InstallSettings(VelmoraSettings_Class* root);

// The installed root; raises error 91 when there is none.
VelmoraSettings_Class& RequireSettings();
// The installed root, or null.
VelmoraSettings_Class* SettingsIfLoaded();
// The installed root's user settings; raises error 91 when there is no root.
UserSettings_Class& RequireUserSettings();
// The installed root's user settings, or null.
UserSettings_Class* UserSettingsIfLoaded();
// The installed root's current job, or null when there is no root or no current job.
JobSettings_Class* CurrentJobIfLoaded();

// The user's data folder, where the stored kinds' folders default: the installed root's
// ApplicationDataPath, or with no root installed the folder that holds the store's file
// (empty without a store).
QString ApplicationDataPathOr(const SettingsStore_Class* store);
