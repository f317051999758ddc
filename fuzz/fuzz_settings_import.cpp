// libFuzzer target for the settings import: the input is a settings file chosen for import.
// It is checked as an import file and as a whole configuration; a file that is accepted has
// every item, job-button page and annotation default imported into a scratch configuration.
// The import must end (no count in the file makes items without end), and every item the
// file lists must then be in the configuration.

#include "jobconfig/SettingsTransfer.h"
#include "platform/ini/ProfileFile.h"
#include "settings/Barcode_Collection.h"
#include "settings/JobsSettings_Collection.h"
#include "settings/Report_Collection.h"
#include "settings/RootSettings.h"
#include "settings/Routing_Collection.h"
#include "settings/Uploads_Collection.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Collection.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unistd.h>

namespace {
QString settingsImportScratch(const QString& name)
{
    static const QString folder = QStringLiteral("/dev/shm/velmora-fuzz-import-%1").arg(::getpid());
    QDir().mkpath(folder + QStringLiteral("/data"));
    return folder + u'/' + name;
}

bool settingsImportWrite(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(bytes) == bytes.size();
}

bool settingsImportHolds(UserSettings_Class& user, int group, const QString& name)
{
    switch (group) {
    case SettingsTransfer::Jobs:
        return user.Jobs().Contains(name);
    case SettingsTransfer::ZDXs:
        return user.ZDXS().Contains(name);
    case SettingsTransfer::Uploads:
        return user.Uploads().Contains(name);
    case SettingsTransfer::Routes:
        return user.Routes().Contains(name);
    case SettingsTransfer::Reports:
        return user.Reports().Contains(name);
    case SettingsTransfer::Barcodes:
        return user.Barcodes().Contains(name);
    default:
        return false;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString settings = settingsImportScratch(QStringLiteral("Velmora.cfg"));
    const QString input = settingsImportScratch(QStringLiteral("Import.cfg"));
    const QByteArray fresh = "[Settings]\r\nAppDataPath=\"" +
                             settingsImportScratch(QStringLiteral("data")).toUtf8() +
                             "\"\r\nUseWorkstationSettings=True\r\n";
    if (!settingsImportWrite(settings, fresh) ||
        !settingsImportWrite(input,
                             QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))))
        return 0;
    ProfileFile::DropCache();

    auto root = std::make_unique<VelmoraSettings_Class>();
    root->MainStore().setUseRegistry(false);
    root->MainStore().setFileName(settings);
    if (!root->Load()) __builtin_trap(); // the scratch configuration always loads
    InstallSettings(root.get());

    (void)SettingsTransfer::RestoreFileProblem(input);
    if (SettingsTransfer::ImportFileProblem(input).isEmpty()) {
        SettingsTransfer in(*root);
        in.setExportMode(false);
        in.setPageChooser([](const QString&, const QString&, const QStringList& lines) {
            return std::optional<QList<int32_t>>(lines.isEmpty() ? QList<int32_t>{} : QList<int32_t>{0});
        });
        in.OpenFile(input, false);
        QStringList listed[SettingsTransfer::GroupCount];
        for (int g = 0; g < SettingsTransfer::GroupCount; ++g)
            listed[g] = in.FileNames(g);
        SettingsTransfer::Choice all;
        all.entry = SettingsTransfer::AllItems;
        all.jobButtons = in.FileHasSection(QStringLiteral("Job Buttons"));
        all.annotations = in.FileHasSection(QStringLiteral("Annotations"));
        if (in.ImportItems(all))
            for (int g = 0; g < SettingsTransfer::GroupCount; ++g)
                for (const QString& name : listed[g])
                    if (!settingsImportHolds(root->UserSettings(), g, name))
                        __builtin_trap(); // an import that succeeded brought every listed item
    }

    InstallSettings(nullptr);
    root.reset();
    QFile::remove(input + QStringLiteral(".damaged"));
    return 0;
}
