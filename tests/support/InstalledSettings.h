#pragma once
// A root settings object installed for as long as this object lives, its user settings
// holding in memory the values the stored kinds take their defaults from (the data folder
// and the default page count), so tests of a kind see fixed folders without a settings file.

#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QString>

#include <cstdint>

class InstalledSettings
{
public:
    explicit InstalledSettings(const QString& dataFolder, int32_t pagesToScan = 999)
    {
        root.UserSettings().setApplicationDataPath(dataFolder);
        root.UserSettings().setPagesToScan_Default(pagesToScan);
        InstallSettings(&root);
    }
    ~InstalledSettings() { InstallSettings(nullptr); }
    InstalledSettings(const InstalledSettings&) = delete;
    InstalledSettings& operator=(const InstalledSettings&) = delete;

    VelmoraSettings_Class root;
};
