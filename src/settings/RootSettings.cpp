/*
 * Keeps one pointer to the root settings object and answers requests for the root, its user
 * settings and its current job from it. InstallSettings only stores the pointer and takes no
 * ownership, so it must be called with null before the root is destroyed.
 */
#include "settings/RootSettings.h"

#include "foundation/AppError.h"
#include "foundation/SettingsStore_Class.h"
#include "platform/system/FileSystem.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

namespace {
// Returns a reference to the pointer itself, which lets InstallSettings assign through it.
VelmoraSettings_Class*& installed()
{
    static VelmoraSettings_Class* root = nullptr;
    return root;
}
} // namespace

void InstallSettings(VelmoraSettings_Class* root)
{
    installed() = root;
}

VelmoraSettings_Class& RequireSettings()
{
    if (!installed())
        Err::raise(91, QStringLiteral("Globals"), QStringLiteral("The settings are not loaded"));
    return *installed();
}

VelmoraSettings_Class* SettingsIfLoaded()
{
    return installed();
}

UserSettings_Class& RequireUserSettings()
{
    return RequireSettings().UserSettings();
}

UserSettings_Class* UserSettingsIfLoaded()
{
    return installed() ? &installed()->UserSettings() : nullptr;
}

JobSettings_Class* CurrentJobIfLoaded()
{
    return installed() ? installed()->CurrentJob() : nullptr;
}

QString ApplicationDataPathOr(const SettingsStore_Class* store)
{
    // Asks with the IfLoaded form, so a missing root leads to the store's folder instead of error
    // 91.
    if (UserSettings_Class* user = UserSettingsIfLoaded()) return user->ApplicationDataPath();
    return store ? FileSystem::GetParentFolderName(store->FileName()) : QString();
}
