#pragma once
// The fixture of the job tests: a fresh settings file, fixed user-settings defaults (so
// saved sections compare as text) and the helpers that read sections back.

#include "foundation/SettingsStore_Class.h"
#include "platform/ini/ProfileFile.h"
#include "settings/JobSettings_Class.h"
#include "support/InstalledSettings.h"
#include "support/LoggedTest.h"
#include "support/TempFolder.h"
#include "support/Text.h"

#include <memory>

class Jobs : public LoggedTest
{
protected:
    // The user settings every job test runs with: fixed folders, so saved sections can be
    // compared as text.
    static constexpr const char* kDataFolder = "/data/velmora";
    // What every job section holds however its values stand: the keys written without
    // comparison with a default.
    static QByteArray alwaysStored()
    {
        return "UpdateAuditDatabase=True\r\nDefInputDirectory=\"/data/velmora/Input\"\r\n"
               "DefOutputDirectory=\"/data/velmora/Output\"\r\n";
    }
    static QByteArray pagesToScan() { return "PagesToScan=999\r\n"; }

    void SetUp() override
    {
        LoggedTest::SetUp();
        ProfileFile::DropCache();
        userSettings = std::make_unique<InstalledSettings>(q(kDataFolder), 999);
    }
    void TearDown() override
    {
        userSettings.reset();
        LoggedTest::TearDown();
    }

    QString path(const char* name = "Velmora.cfg") const { return tmp.file(q(name)); }
    QByteArray fileBytes(const char* name = "Velmora.cfg") const { return TempFolder::read(path(name)); }
    void writeFile(const QByteArray& bytes, const char* name = "Velmora.cfg") { tmp.write(q(name), bytes); }
    void open() { store.setFileName(path()); }
    // The text of one section of a file, from its header up to the next section.
    QByteArray section(const QByteArray& name, const char* file = "Velmora.cfg") const
    {
        const QByteArray bytes = fileBytes(file);
        const qsizetype at = bytes.indexOf("[" + name + "]\r\n");
        if (at < 0) return QByteArray();
        const qsizetype end = bytes.indexOf("\r\n[", at);
        return end < 0 ? bytes.mid(at) : bytes.mid(at, end + 2 - at);
    }
    // A job of the fixture's store, loaded.
    std::unique_ptr<JobSettings_Class> loaded(const char* name)
    {
        auto job = std::make_unique<JobSettings_Class>(q(name));
        job->setSettingsStore(&store);
        EXPECT_TRUE(job->Load());
        return job;
    }
    // The key stands in the cached section.
    bool cached(const char* section, const char* key)
    {
        return store.INIFile().SettingExists(q(section), q(key));
    }

    TempFolder tmp;
    SettingsStore_Class store;
    // The user settings the job defaults come from; reset, there are none.
    std::unique_ptr<InstalledSettings> userSettings;
};
