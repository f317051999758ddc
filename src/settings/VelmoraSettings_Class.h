#pragma once
// The root of all settings: the start modes parsed from the command line, the
// program's folders, the main settings store, the user settings, the current items and
// the root's own keys in [Settings].

#include "settings/SettingsObject.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class FastINI_Class;
class JobSettings_Class;
class SettingsStore_Class;
class UserSettings_Class;
class ZDX_Class;
class Upload_Class;
class Route_Class;
class Report_Class;
class Barcode_Class;

// The root's keys; all in [Settings], no defaults section, always written.
#define VELMORA_ROOT_KEYS(X)                                                                                 \
    X(Long, ScreenCount, "ScreenCount", 1, KeyOptions().inSection("Settings"))                               \
    X(String, KodakINI_Path, "KodakINI_Path", "", KeyOptions().inSection("Settings"))                        \
    X(String, KodakKeyName, "KodakKeyName", "", KeyOptions().inSection("Settings").indexed(2))               \
    X(String, MeridioDLL_Path, "MeridioDLL_Path", "", KeyOptions().inSection("Settings"))                    \
    X(Long, MeridioLookupLeft, "MeridioLookupLeft", -1, KeyOptions().inSection("Settings"))                  \
    X(Long, MeridioLookupTop, "MeridioLookupTop", -1, KeyOptions().inSection("Settings"))                    \
    X(Long, MeridioLookupRight, "MeridioLookupRight", -1, KeyOptions().inSection("Settings"))                \
    X(Long, MeridioLookupBottom, "MeridioLookupBottom", -1, KeyOptions().inSection("Settings"))              \
    X(Long, MeridioBrowseLeft, "MeridioBrowseLeft", -1, KeyOptions().inSection("Settings"))                  \
    X(Long, MeridioBrowseTop, "MeridioBrowseTop", -1, KeyOptions().inSection("Settings"))                    \
    X(Long, MeridioBrowseRight, "MeridioBrowseRight", -1, KeyOptions().inSection("Settings"))                \
    X(Long, MeridioBrowseBottom, "MeridioBrowseBottom", -1, KeyOptions().inSection("Settings"))

class VelmoraSettings_Class : public QObject, public SettingsObject
{
    Q_OBJECT
    VELMORA_SETTINGS_KEYS(VelmoraSettings_Class, VELMORA_ROOT_KEYS)

public:
    static const SettingsKind& Kind();
    // Parses the command line (the whole text, arguments separated by blanks, double
    // quotes grouping a part that holds blanks).
    explicit VelmoraSettings_Class(const QString& commandLine = QString(), QObject* parent = nullptr);
    ~VelmoraSettings_Class() override;

    // Start modes, set only by ParseCommandLine.
    bool NoDocsMode = true;
    bool DebugMode = false;
    bool RouteMode = false, ScanMode = false, UploadMode = false, ButtonMode = false, ImportMode = false,
         ViewMode = false;
    bool EditMode = false, BatchMode = false, NoBatchMode = false;
    QString AutoStartImportModeJobType, AutoStartScanModeJobType, AutoStartRouteModeJobType,
        AutoStartUploadModeJobType;
    int16_t AutoStartButtonModeNumber = 0;
    QString AutoStartViewModeFilename;
    QString DocumentPath;

    // True always (the switches it does not know are left alone): its callers need not look.
    bool ParseCommandLine(const QString& commandLine);

    // Folders.
    const QString& ApplicationPath() const { return m_applicationPath; }
    void setApplicationPath(const QString& path) { m_applicationPath = path; }
    QString CommonDataFolder() const;
    void setCommonDataFolder(const QString& path) { m_commonDataFolder = path; }
    static QString ProductSubPath();
    // The user's own settings folder (XDG config home), which holds settings files only.
    QString UserDataFolder() const;
    // Where the data folders of a settings file live: beside it, except that a file in
    // the user's settings folder keeps its data under the same sub-path of the data home
    // (the common application-data folder), so that every mode has one set of data folders.
    static QString DataFolderOfSettingsFile(const QString& settingsFile);
    QString UserFilepath() const;
    QString PluginsFolder() const;
    QString ICRClassifierPath() const;
    QString JobWorkFlowFolder();
    QString OriginalCopyPath(const QString& pathOrName);

    const QString& Username() const { return m_username; }
    const QString& ComputerName() const { return m_computerName; }

    SettingsStore_Class& MainStore() { return *m_store; }
    // The store that holds the user settings: the main store while the workstation's
    // settings are in use, else the user's own file. Usable before Load, which decides
    // the same way.
    SettingsStore_Class& UserSettingsStore();
    UserSettings_Class& UserSettings() { return *m_userSettings; }

    // Which settings file holds the user settings: the workstation's (the main file) or
    // the user's own. In BATCH, EDIT and VIEW modes always the user's own.
    [[nodiscard]] bool UseMachineSettings();
    void setUseMachineSettings(bool on);
    [[nodiscard]] bool UseUserSettings() { return !UseMachineSettings(); }
    void setUseUserSettings(bool on) { setUseMachineSettings(!on); }

    // Job-level values the root answers for, locked by an override key in [Settings].
    [[nodiscard]] bool AddAuditStamp();
    void setAddAuditStamp(bool on);
    [[nodiscard]] bool ForceQA();
    void setForceQA(bool on);
    bool LockAddAuditStamp = false;
    bool LockForceQA = false;
    QString ProfileAppName();
    void setProfileAppName(const QString& name);

    // The current items of the user settings' collections (null when missing).
    JobSettings_Class* CurrentJob();
    ZDX_Class* CurrentZDX();
    Upload_Class* CurrentUpload();
    Route_Class* CurrentRoute();
    Report_Class* CurrentReport();
    Barcode_Class* CurrentBarcode();
    // The personal job: every read gives its built-in default and nothing is written.
    JobSettings_Class* LoadPersonalJob();

    [[nodiscard]] bool UpgradingFromVersion3();
    [[nodiscard]] static bool isRunningInDebugger() { return false; }

    [[nodiscard]] bool Load() override;
    [[nodiscard]] bool Save(bool saveAll);
    // Saved through the settings-object interface, the root saves as Save(False) does.
    [[nodiscard]] bool Save() override { return Save(false); }
    [[nodiscard]] bool SaveDefaults(FastINI_Class& target);
    [[nodiscard]] bool SaveInfo(FastINI_Class& target);

Q_SIGNALS:
    void StartingUpgrade(const QString& version);
    void FinishedUpgrade();

protected:
    QVariant builtInDefault(int key, int index) const override;

private:
    [[nodiscard]] bool SaveLoadAll(bool save);
    [[nodiscard]] bool overrideLocked(const QString& key, bool* value);

    std::unique_ptr<SettingsStore_Class> m_store;
    std::unique_ptr<SettingsStore_Class> m_userStore; // when the user settings have a file of their own
    std::unique_ptr<UserSettings_Class> m_userSettings;
    std::unique_ptr<SettingsStore_Class> m_personalStore;
    std::unique_ptr<JobSettings_Class> m_personalJob;
    QString m_applicationPath;
    QString m_commonDataFolder;
    QString m_username;
    QString m_computerName;
    bool m_useMachineSettings = true;
    bool m_addAuditStamp = false;
    bool m_forceQA = false;
};
