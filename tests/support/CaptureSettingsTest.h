#pragma once
// A fixture for the capture procedures: the debug log on, a root settings object whose
// data folder (with its cache folder) lies in a fresh temporary folder, and a current
// job "Scan" holding the job keys a test gives.

#include "foundation/SettingsStore_Class.h"
#include "platform/ini/ProfileFile.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "support/LoggedTest.h"
#include "support/TempFolder.h"

#include <QDir>

#include <memory>

class CaptureSettingsTest : public LoggedTest
{
protected:
    void SetUp() override
    {
        LoggedTest::SetUp();
        useJob("");
    }
    void TearDown() override
    {
        InstallSettings(nullptr);
        root.reset();
        ProfileFile::DropCache();
        LoggedTest::TearDown();
    }
    // Loads the settings again with the job's keys ("Key=Value" lines joined by CR LF).
    void useJob(const QByteArray& jobKeys) { useSettings(QByteArray(), jobKeys); }
    // The same with extra [Settings] keys ("Key=Value" lines joined by CR LF). With
    // "Use Batch Scanning Interface=False" among them the current job is the personal job,
    // which gives built-in defaults: the job keys are then in the stored job "Scan".
    void useSettings(const QByteArray& settingsKeys, const QByteArray& jobKeys)
    {
        InstallSettings(nullptr);
        root.reset();
        ProfileFile::DropCache();
        QDir().mkpath(cacheFolder());
        tmp.write(QStringLiteral("Velmora.cfg"),
                  "[Settings]\r\nAppDataPath=\"" + data.path().toUtf8() +
                      "\"\r\nSettingNames=\"Scan\"\r\nLastSettingName=\"Scan\"\r\n" +
                      (settingsKeys.isEmpty() ? QByteArray() : settingsKeys + "\r\n") +
                      "\r\n[Settings_Scan]\r\n" + jobKeys + "\r\n");
        root = std::make_unique<VelmoraSettings_Class>();
        root->MainStore().setFileName(tmp.file(QStringLiteral("Velmora.cfg")));
        root->MainStore().setUseRegistry(m_registryFallback);
        ASSERT_TRUE(root->Load());
        ASSERT_NE(root->CurrentJob(), nullptr);
        InstallSettings(root.get());
    }
    QString cacheFolder() const { return data.file(QStringLiteral("Cache")); }
    // Names of the files in the cache folder.
    QStringList cacheFiles() const { return QDir(cacheFolder()).entryList(QDir::Files | QDir::Hidden); }

    TempFolder tmp;
    TempFolder data;
    std::unique_ptr<VelmoraSettings_Class> root;
    // The main store falls back to the registry for missing keys, as start-up sets it up
    // (and writes what it reads then); fixtures that need the real start-up store turn it on.
    bool m_registryFallback = false;
};
