// libFuzzer target for the settings import: the input is a settings file chosen for import.
// It is checked as an import file and as a whole configuration; a file that is accepted has
// every item, job-button page and annotation default imported into a scratch configuration.
// The import must end (no count in the file makes items without end), and every item the
// file lists must then be in the configuration. One scratch configuration serves many
// inputs (see SettingsImportScratch).

#include "FuzzScratch.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Trap.h"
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
QString settingsImportFolder()
{
    static const QString folder = QStringLiteral("/dev/shm/velmora-fuzz-import-%1").arg(::getpid());
    return folder;
}

QString settingsImportScratch(const QString& name)
{
    QDir().mkpath(settingsImportFolder() + QStringLiteral("/data"));
    return settingsImportFolder() + u'/' + name;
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
// The names of a group of the configuration.
QStringList settingsImportNames(UserSettings_Class& user, int group)
{
    switch (group) {
    case SettingsTransfer::Jobs:
        return user.Jobs().names();
    case SettingsTransfer::ZDXs:
        return user.ZDXS().names();
    case SettingsTransfer::Uploads:
        return user.Uploads().names();
    case SettingsTransfer::Routes:
        return user.Routes().names();
    case SettingsTransfer::Reports:
        return user.Reports().names();
    case SettingsTransfer::Barcodes:
        return user.Barcodes().names();
    default:
        return {};
    }
}

// Takes an imported item out of the configuration again, with its sections; false when its
// removal was not written.
bool settingsImportRemove(UserSettings_Class& user, int group, const QString& name)
{
    switch (group) {
    case SettingsTransfer::Jobs:
        return user.Jobs().Remove(name, true);
    case SettingsTransfer::ZDXs:
        return user.ZDXS().Remove(name, true);
    case SettingsTransfer::Uploads:
        return user.Uploads().Remove(name, true);
    case SettingsTransfer::Routes:
        return user.Routes().Remove(name, true);
    case SettingsTransfer::Reports:
        return user.Reports().Remove(name, true);
    case SettingsTransfer::Barcodes:
        return user.Barcodes().Remove(name, true);
    default:
        return true;
    }
}

// The scratch configuration, loaded fresh. Loading it (every item of every collection with
// its defaults) costs about ten times the import itself, so one configuration serves input
// after input: each input's items are taken out again afterwards, and only an input that
// changed what cannot be taken out (an item the fresh configuration has, job-button pages,
// annotation defaults) makes the next input load a fresh one.
struct SettingsImportScratch
{
    std::unique_ptr<VelmoraSettings_Class> root;
    QStringList freshNames[SettingsTransfer::GroupCount];

    void reload()
    {
        InstallSettings(nullptr);
        root.reset();
        const QString settings = settingsImportScratch(QStringLiteral("Velmora.cfg"));
        const QByteArray fresh = "[Settings]\r\nAppDataPath=\"" +
                                 settingsImportScratch(QStringLiteral("data")).toUtf8() +
                                 "\"\r\nUseWorkstationSettings=True\r\n";
        if (!settingsImportWrite(settings, fresh)) __builtin_trap();
        ProfileFile::DropCache();
        root = std::make_unique<VelmoraSettings_Class>();
        root->MainStore().setUseRegistry(false);
        root->MainStore().setFileName(settings);
        if (!root->Load()) __builtin_trap(); // the scratch configuration always loads
        InstallSettings(root.get());
        for (int g = 0; g < SettingsTransfer::GroupCount; ++g) {
            freshNames[g] = settingsImportNames(root->UserSettings(), g);
            for (QString& name : freshNames[g])
                name = name.toLower();
        }
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Made before the scratch configuration, so removed after it is gone.
    static const FuzzScratch::RemovedAtExit cleanup({settingsImportFolder()});
    static SettingsImportScratch scratch;
    if (!scratch.root) scratch.reload();
    const QString input = settingsImportScratch(QStringLiteral("Import.cfg"));
    if (!settingsImportWrite(input,
                             QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))))
        return 0;
    VelmoraSettings_Class& root = *scratch.root;

    bool changedFresh = false;
    QStringList listed[SettingsTransfer::GroupCount];
    (void)SettingsTransfer::RestoreFileProblem(input);
    if (SettingsTransfer::ImportFileProblem(input).isEmpty()) {
        SettingsTransfer in(root);
        in.setExportMode(false);
        in.setPageChooser([](const QString&, const QString&, const QStringList& lines) {
            return std::optional<QList<int32_t>>(lines.isEmpty() ? QList<int32_t>{} : QList<int32_t>{0});
        });
        DropResult(in.OpenFile(input, false), "a file that cannot be opened still answers the reads below");
        for (int g = 0; g < SettingsTransfer::GroupCount; ++g)
            listed[g] = in.FileNames(g);
        SettingsTransfer::Choice all;
        all.entry = SettingsTransfer::AllItems;
        all.jobButtons = in.FileHasSection(QStringLiteral("Job Buttons"));
        all.annotations = in.FileHasSection(QStringLiteral("Annotations"));
        changedFresh = all.jobButtons || all.annotations;
        if (in.ImportItems(all))
            for (int g = 0; g < SettingsTransfer::GroupCount; ++g)
                for (const QString& name : listed[g])
                    if (!settingsImportHolds(root.UserSettings(), g, name))
                        __builtin_trap(); // an import that succeeded brought every listed item
    }

    // Back to the fresh configuration for the next input.
    for (int g = 0; g < SettingsTransfer::GroupCount && !changedFresh; ++g)
        for (const QString& raw : listed[g])
            changedFresh =
                changedFresh || scratch.freshNames[g].contains(Common_Functions::TrimBlanks(raw).toLower());
    if (!changedFresh) {
        for (int g = 0; g < SettingsTransfer::GroupCount; ++g)
            for (const QString& raw : listed[g])
                DropResult(settingsImportRemove(root.UserSettings(), g, Common_Functions::TrimBlanks(raw)),
                           "an item whose removal was not written stays, and the count below tells");
        // Something stayed that the names did not say.
        for (int g = 0; g < SettingsTransfer::GroupCount; ++g)
            changedFresh = changedFresh ||
                           settingsImportNames(root.UserSettings(), g).size() != scratch.freshNames[g].size();
    }
    if (changedFresh) scratch.reload();
    QFile::remove(input + QStringLiteral(".damaged"));
    return 0;
}
