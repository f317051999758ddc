#pragma once
// Settings for the benchmarks that drive the main window: a settings file in a temporary
// folder whose data folder (with its cache folder) lies beside it, and stand-alone mode
// with every message answered at once.

#include "BenchMustWork.h"
#include "foundation/MsgBox.h"
#include "foundation/SettingsStore_Class.h"
#include "foundation/StartupGlobals.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <memory>

namespace BenchSettings {
// Writes <folder>/Velmora.cfg with the data folder <folder>/data and a current job "Scan"
// holding jobKeys ("Key=Value" lines joined by CR LF), loads it and installs it as the
// program's settings. The caller keeps the returned object while the settings are in use.
inline std::unique_ptr<VelmoraSettings_Class> install(const QString& folder, const QByteArray& jobKeys = {})
{
    InstallSettings(nullptr);
    const QString data = folder + QStringLiteral("/data");
    QDir().mkpath(data + QStringLiteral("/Cache"));
    const QString cfg = folder + QStringLiteral("/Velmora.cfg");
    QFile file(cfg);
    file.open(QIODevice::WriteOnly);
    file.write("[Settings]\r\nAppDataPath=\"" + data.toUtf8() +
               "\"\r\nSettingNames=\"Scan\"\r\nLastSettingName=\"Scan\"\r\n\r\n[Settings_Scan]\r\n" +
               jobKeys + "\r\n\r\n");
    file.close();
    auto root = std::make_unique<VelmoraSettings_Class>();
    root->MainStore().setFileName(cfg);
    MustWork(root->Load(), "root->Load()");
    InstallSettings(root.get());
    return root;
}

// Stand-alone mode (no documents folder), and any message answered at once.
inline void standAlone()
{
    MsgBoxTesting::setMsgBoxHook([](const MsgBoxRequest&) { return MsgBoxResult::OK; });
    Startup() = StartupGlobals{};
    Startup().IsNoDocsMode = true;
}
} // namespace BenchSettings
