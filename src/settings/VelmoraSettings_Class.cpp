/*
 * Holds the root settings of the program: it turns the command line into mode flags, decides which
 * settings file the user's settings live in, and hands out the current job and other selected
 * items. The constructor only builds the stores and parses the command line; Load must run before
 * the stored values count. Load reads the root's own settings from m_store first, because the flag
 * found there decides whether m_userSettings shares m_store or gets m_userStore. Save writes back
 * through the same stores. Several properties are pass-throughs to the current job, unless an
 * override key or batch mode takes precedence.
 */
#include "settings/VelmoraSettings_Class.h"

#include "foundation/AppError.h"
#include "foundation/Array_Code.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Common_Functions_Paths.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/FastINI_Class.h"
#include "foundation/Network_Code.h"
#include "foundation/SettingsStore_Class.h"
#include "foundation/SystemFolders_Class.h"
#include "foundation/Trap.h"
#include "platform/registry/Registry.h"
#include "platform/system/FileSystem.h"
#include "platform/text/FormatText.h"
#include "settings/Barcode_Collection.h"
#include "settings/JobSettings_Class.h"
#include "settings/JobsSettings_Collection.h"
#include "settings/Report_Class.h"
#include "settings/Report_Collection.h"
#include "settings/RootSettings.h"
#include "settings/Route_Class.h"
#include "settings/Routing_Collection.h"
#include "settings/Uploads_Collection.h"
#include "settings/UserSettings_Class.h"
#include "settings/ZDX_Collection.h"

#include <QCoreApplication>
#include <QDir>

namespace {
const QString kVelmoraSettingsClassModule = QStringLiteral("VelmoraSettings_Class");
// The base class, the UseWorkstationSettings switch and the override keys all use this one
// section, so they must keep the same name.
const QString kSettings = QStringLiteral("Settings");

// Sections that SaveDefaults writes back if the target already holds them. The list is built on
// the first call and shared afterwards.
const QStringList& defaultsSections()
{
    static const QStringList sections{
        QStringLiteral("JOB DEFAULTS"),       QStringLiteral("ZDX DEFAULTS"),
        QStringLiteral("ZDX FIELD DEFAULTS"), QStringLiteral("TEMPLATE PAGE DEFAULTS"),
        QStringLiteral("OMR GROUP DEFAULTS"), QStringLiteral("ZDX POINT DEFAULTS"),
        QStringLiteral("UPLOAD DEFAULTS"),    QStringLiteral("ROUTE RULE DEFAULTS"),
        QStringLiteral("ROUTE DEFAULTS")};
    return sections;
}

QString orUnknown(const QString& s)
{
    return s.isEmpty() ? QStringLiteral("Unknown") : s;
}

// Hands back a bare pointer that the caller must not delete. CurrentJob's callers test it for null
// before using it.
template <typename Collection> auto* itemOf(Collection& c, const QString& name)
{
    return c.Item(name).get();
}
} // namespace

// Must be a static function with its own static object: the constructor passes the result to the
// SettingsObject base before any member of this class exists.
const SettingsKind& VelmoraSettings_Class::Kind()
{
    static const SettingsKind kind(kVelmoraSettingsClassModule, QStringLiteral("main"), QString(), QString(), keyEntries());
    return kind;
}

// The store is created and attached before parsing, and nothing is read from it here. Until Load
// runs, the fields hold only these starting values and what the command line set.
VelmoraSettings_Class::VelmoraSettings_Class(const QString& commandLine, QObject* parent)
    : QObject(parent), SettingsObject(Kind(), kSettings)
{
    // Until Load says otherwise, UserFilepath therefore answers with the name of m_store's file.
    m_useMachineSettings = true;
    m_store = std::make_unique<SettingsStore_Class>();
    m_userSettings = std::make_unique<UserSettings_Class>();
    // Qt can give the program's folder only once an application object exists; without one the
    // path stays empty, and PluginsFolder and ICRClassifierPath are built on that empty path.
    m_applicationPath = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    m_username = orUnknown(Network_Code::GetLoggedOnUserName());
    m_computerName = orUnknown(Network_Code::GetThisComputerName());
    setSettingsStore(m_store.get());
    ParseCommandLine(commandLine);
}

VelmoraSettings_Class::~VelmoraSettings_Class()
{
    // A root that goes while still installed leaves the accessors reporting "not loaded".
    if (SettingsIfLoaded() == this) InstallSettings(nullptr);
    // The job holds a plain pointer to m_personalStore. Detaching it first means it cannot reach a
    // destroyed store, whichever of the two members goes first.
    if (m_personalJob) m_personalJob->setSettingsStore(nullptr);
}

// Supplies defaults that have to be computed at run time; other keys fall through to the base
// class. The key name depends on the index, so index 2 gives "Current_i40_2".
QVariant VelmoraSettings_Class::builtInDefault(int key, int index) const
{
    switch (key) {
    case Key_KodakINI_Path:
        return FileSystem::BuildPath(SystemFolders_Class().ProgramFilesCommonFiles(),
                                     QStringLiteral("KODAK/WinXP/kds_i30_i40/setup001.ini"));
    case Key_KodakKeyName:
        return QStringLiteral("Current_i40_") + QString::number(index);
    default:
        return SettingsObject::builtInDefault(key, index);
    }
}

// Reads the words left to right. A switch sets a mode, and a later word that is no switch becomes
// the argument of a mode already set. For "-SCAN Invoices", the first word sets ScanMode and the
// second lands in AutoStartScanModeJobType. NoDocsMode starts true and is cleared by EDIT, BATCH
// and NOBATCH. The result is true for any input that gets through.
bool VelmoraSettings_Class::ParseCommandLine(const QString& commandLine)
{
    ViewMode = DebugMode = ImportMode = EditMode = BatchMode = NoBatchMode = false;
    RouteMode = ScanMode = UploadMode = ButtonMode = false;
    NoDocsMode = true;

    const QStringList parts = Array_Code::SplitQuoted(commandLine.trimmed(), QStringLiteral(" "), true);
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        const QString word = part.toUpper();
        // Accepts a switch with or without its dash: a + 1 skips the first character, so "-SCAN"
        // and "SCAN" both match. The argument must therefore begin with the dash and be in upper
        // case, as word is.
        auto is = [&](const char* a) {
            return word == QLatin1StringView(a) || word == QLatin1StringView(a + 1);
        };
        // NODOCS needs no action because NoDocsMode is already true; it does not undo an earlier
        // EDIT or BATCH.
        if (word.isEmpty() || is("-NODOCS")) continue;
        if (is("-DEBUG") || word == QStringLiteral("-DEBUGFILE")) {
            DebugMode = true;
            Debug_Code::setIsDebugMode(true);
            if (word == QStringLiteral("-DEBUGFILE")) {
                // The program's folder is read-only once installed: the log goes to the
                // log folder of the data folders ("Debug", as UserSettings.DebugPath).
                const QString folder = FileSystem::BuildPath(CommonDataFolder(), QStringLiteral("Debug"));
                // The folder is made first so that the log file named on the next line has
                // somewhere to go.
                Common_Functions::MakeDirectoryTree(folder, false);
                Debug_Code::SetDebugLogFile(FileSystem::BuildPath(folder, QStringLiteral("Debug.log")));
            }
            Debug_Code::StartDebugWindow();
        } else if (is("-IMPORT")) {
            ImportMode = true;
        } else if (is("-SCAN")) {
            ScanMode = true;
        } else if (is("-ROUTE")) {
            RouteMode = true;
        } else if (is("-UPLOAD")) {
            UploadMode = true;
        } else if (word == QStringLiteral("BUTTON")) {
            ButtonMode = true;
        } else if (is("-VIEW")) {
            ViewMode = true;
        } else if (is("-EDIT")) {
            EditMode = true;
            NoDocsMode = false;
        } else if (is("-BATCH")) {
            BatchMode = true;
            NoDocsMode = false;
        } else if (is("-NOBATCH")) {
            NoBatchMode = true;
            NoDocsMode = false;
        } else if (ViewMode || i == 0) {
            // Reached by a plain word that comes first, or by one that follows a VIEW switch. A
            // file name alone on the command line thus starts view mode. Since ViewMode is tested
            // before the other modes, further plain words also land here and the last one wins.
            ViewMode = true;
            AutoStartViewModeFilename = part;
        } else if (ImportMode) {
            AutoStartImportModeJobType = part;
        } else if (ScanMode) {
            AutoStartScanModeJobType = part;
        } else if (RouteMode) {
            AutoStartRouteModeJobType = part;
        } else if (UploadMode) {
            AutoStartUploadModeJobType = part;
        } else if (ButtonMode) {
            int32_t n = 0;
            // The range test comes before the narrowing cast: 40000 would not fit in 16 bits, so
            // it is logged and AutoStartButtonModeNumber keeps its value.
            if (Common_Functions::WholeNumberValue(part, &n) && n >= INT16_MIN && n <= INT16_MAX)
                AutoStartButtonModeNumber = static_cast<int16_t>(n);
            else
                Debug_Code::LogMessage(
                    QStringLiteral("Ignoring the job button \"%1\": not a button number").arg(part),
                    Debug_Code::SevereWarning);
        } else if (EditMode) {
            // EditMode is tested last, so the word is taken as the document only when none of the
            // modes above is set.
            DocumentPath = part;
        }
    }
    return true;
}

QString VelmoraSettings_Class::ProductSubPath()
{
    return QStringLiteral("Pellinor/Velmora");
}

// A folder set in m_commonDataFolder wins over the system's common data folder.
QString VelmoraSettings_Class::CommonDataFolder() const
{
    if (!m_commonDataFolder.isEmpty()) return m_commonDataFolder;
    return FileSystem::BuildPath(SystemFolders_Class().CommonApplicationData(), ProductSubPath());
}

QString VelmoraSettings_Class::UserDataFolder() const
{
    return FileSystem::BuildPath(SystemFolders_Class().UserApplicationData(), ProductSubPath());
}

// Maps the folder of a settings file to the matching data folder by swapping the root and keeping
// the rest. With roots /home/u/.config and /var/lib, a file in /home/u/.config/Pellinor/Velmora
// gives /var/lib/Pellinor/Velmora. A file outside the settings root gives its own folder.
QString VelmoraSettings_Class::DataFolderOfSettingsFile(const QString& settingsFile)
{
    const QString folder = FileSystem::GetParentFolderName(settingsFile);
    const SystemFolders_Class system;
    const QString settingsRoot = QDir::cleanPath(system.UserApplicationData());
    const QString dataRoot = QDir::cleanPath(system.CommonApplicationData());
    // With a root missing, or both the same, there is nothing to swap, so the folder is returned
    // as it came.
    if (system.UserApplicationData().isEmpty() || system.CommonApplicationData().isEmpty() ||
        settingsRoot == dataRoot)
        return folder;
    const QString clean = QDir::cleanPath(folder);
    if (clean == settingsRoot) return dataRoot;
    // The added slash keeps a sibling such as /data/user2 from matching the root /data/user. The
    // slash stays at the start of the part that mid returns, so the join needs no separator.
    if (clean.startsWith(settingsRoot + u'/')) return dataRoot + clean.mid(settingsRoot.size());
    return folder;
}

QString VelmoraSettings_Class::UserFilepath() const
{
    // Reading the flag is read-only here: the field as loaded.
    if (!m_useMachineSettings) return FileSystem::BuildPath(UserDataFolder(), QStringLiteral("Velmora.cfg"));
    return m_store->FileName();
}

QString VelmoraSettings_Class::PluginsFolder() const
{
    return FileSystem::BuildPath(m_applicationPath, QStringLiteral("Plugins"));
}

QString VelmoraSettings_Class::ICRClassifierPath() const
{
    return FileSystem::BuildPath(m_applicationPath, QStringLiteral("ICR"));
}

// CurrentJob may create the personal job on the way, which is why this is not const. With no job,
// an empty name is joined to the workflow folder.
QString VelmoraSettings_Class::JobWorkFlowFolder()
{
    JobSettings_Class* job = CurrentJob();
    return FileSystem::BuildPath(m_userSettings->WorkFlowFolder(), job ? job->name() : QString());
}

// Only the extension comes from the argument; the base name is fixed. Two sources with the same
// extension therefore share one path within a job.
QString VelmoraSettings_Class::OriginalCopyPath(const QString& pathOrName)
{
    return Common_Functions::ChangeFileExtension(
        FileSystem::BuildPath(JobWorkFlowFolder(), QStringLiteral("~original")),
        FileSystem::GetExtensionName(pathOrName));
}

// Rereads the switch only while AutoLoad is on; otherwise it returns the field. Batch, edit and
// view starts force it to false without consulting the store.
bool VelmoraSettings_Class::UseMachineSettings()
{
    if (AutoLoad()) {
        if (BatchMode || EditMode || ViewMode)
            m_useMachineSettings = false;
        else
            m_useMachineSettings =
                m_store->BooleanSetting(kSettings, QStringLiteral("UseWorkstationSettings"), true, false);
    }
    return m_useMachineSettings;
}

// The field changes at once, but the store is written only while AutoSave is on.
void VelmoraSettings_Class::setUseMachineSettings(bool on)
{
    m_useMachineSettings = on;
    if (AutoSave()) m_store->SaveBooleanSetting(kSettings, QStringLiteral("UseWorkstationSettings"), on);
}

// The presence of the key is what locks, not its value: an override stored as false still locks
// the setting, to off. When the key is absent, *value is left as it was.
bool VelmoraSettings_Class::overrideLocked(const QString& key, bool* value)
{
    if (!m_store->SettingExists(kSettings, key)) return false;
    *value = m_store->BooleanSetting(kSettings, key, false, false);
    return true;
}

// The lock is refreshed only while AutoLoad is on and is remembered after that. When locked, the
// override's value hides the job's own; with no job the answer is false.
bool VelmoraSettings_Class::AddAuditStamp()
{
    if (AutoLoad())
        LockAddAuditStamp = overrideLocked(QStringLiteral("AddAuditStampOverride"), &m_addAuditStamp);
    if (LockAddAuditStamp) return m_addAuditStamp;
    JobSettings_Class* job = CurrentJob();
    return job ? job->AddAuditStamp() : false;
}

// Raises an error while the override is set, so callers need to check LockAddAuditStamp first, as
// SaveLoadAll does. With no current job the new value is dropped.
void VelmoraSettings_Class::setAddAuditStamp(bool on)
{
    if (LockAddAuditStamp)
        Err::raise(Err::RefusedOperation, QStringLiteral("AddAuditStamp"),
                   QStringLiteral("Cannot update AddAuditStamp - override is set"));
    if (JobSettings_Class* job = CurrentJob()) job->setAddAuditStamp(on);
}

// Follows the same order as AddAuditStamp: override first, then the current job, then false.
bool VelmoraSettings_Class::ForceQA()
{
    if (AutoLoad()) LockForceQA = overrideLocked(QStringLiteral("ForceQAOverride"), &m_forceQA);
    if (LockForceQA) return m_forceQA;
    JobSettings_Class* job = CurrentJob();
    return job ? job->ForceQA() : false;
}

void VelmoraSettings_Class::setForceQA(bool on)
{
    if (LockForceQA)
        Err::raise(Err::RefusedOperation, QStringLiteral("ForceQA"),
                   QStringLiteral("Cannot update ForceQA - override is set"));
    if (JobSettings_Class* job = CurrentJob()) job->setForceQA(on);
}

// In batch mode the name belongs to the user settings, otherwise to the current job. The setter
// chooses in the same way, so a value written is read back from the same place as long as the mode
// and job stay the same.
QString VelmoraSettings_Class::ProfileAppName()
{
    if (BatchMode) return m_userSettings->ProfileAppName();
    JobSettings_Class* job = CurrentJob();
    return job ? job->ProfileAppName() : QString();
}

void VelmoraSettings_Class::setProfileAppName(const QString& name)
{
    if (BatchMode)
        m_userSettings->setProfileAppName(name);
    else if (JobSettings_Class* job = CurrentJob())
        job->setProfileAppName(name);
}

// Creates the job on first use and returns that same object afterwards, so changes made to it last
// as long as this root does. The store has to be attached before Load, which reads from it. This
// object keeps ownership of both.
JobSettings_Class* VelmoraSettings_Class::LoadPersonalJob()
{
    if (!m_personalJob) {
        m_personalStore = std::make_unique<SettingsStore_Class>();
        m_personalStore->setDefaultOnlyMode(true);
        m_personalJob = std::make_unique<JobSettings_Class>(QStringLiteral("Personal_Job"));
        m_personalJob->setSettingsStore(m_personalStore.get());
        DropResult(m_personalJob->Load(),
                   "a store of built-in defaults answers every read; the load logs any failure");
    }
    return m_personalJob.get();
}

// The batch scanning interface works on the job last selected by name; without that interface the
// personal job stands in, and it is never null.
JobSettings_Class* VelmoraSettings_Class::CurrentJob()
{
    if (m_userSettings->UseBatchScanningInterface())
        return itemOf(m_userSettings->Jobs(), m_userSettings->LastSettingName());
    return LoadPersonalJob();
}

// Looks up the last selected name in the user's collection, with no fallback object of its own.
// The four methods below work the same way.
ZDX_Class* VelmoraSettings_Class::CurrentZDX()
{
    return itemOf(m_userSettings->ZDXS(), m_userSettings->LastZDXName());
}
Upload_Class* VelmoraSettings_Class::CurrentUpload()
{
    return itemOf(m_userSettings->Uploads(), m_userSettings->LastUploadName());
}
Route_Class* VelmoraSettings_Class::CurrentRoute()
{
    return itemOf(m_userSettings->Routes(), m_userSettings->LastRoutingName());
}
Report_Class* VelmoraSettings_Class::CurrentReport()
{
    return itemOf(m_userSettings->Reports(), m_userSettings->LastReportName());
}
Barcode_Class* VelmoraSettings_Class::CurrentBarcode()
{
    return itemOf(m_userSettings->Barcodes(), m_userSettings->LastBarcodeName());
}

// An error while looking in the registry counts as "not upgrading" and does not stop the caller.
bool VelmoraSettings_Class::UpgradingFromVersion3()
{
    return TrapOr(kVelmoraSettingsClassModule, QStringLiteral("UpgradingFromVersion3"), false, [&] {
        return Registry::keyExists(Registry::Root::LocalMachine,
                                   QStringLiteral("Software\\Pellinor\\Velmora\\3.0"));
    });
}

// One routine serves both directions. The scope turns on AutoLoad or AutoSave, so passing a
// getter's result to its setter either reads the store into the field or writes the field to the
// store. Success needs both the properties and the base class's table to go through.
bool VelmoraSettings_Class::SaveLoadAll(bool save)
{
    const AutoModeScope mode(*this, !save, save);
    bool ok = Trap(kVelmoraSettingsClassModule, QStringLiteral("SaveLoadAll"), [&] {
        const BulkSaveScope bulk(m_store->INIFile());
        // An override key locks AddAuditStamp: its value is read, never written back.
        const bool stamp = AddAuditStamp();
        if (!LockAddAuditStamp) setAddAuditStamp(stamp);
        // BATCH, EDIT and VIEW starts run on the user's own file whatever the workstation's
        // switch says: they neither read it nor write their choice over it.
        if (!(save && (BatchMode || EditMode || ViewMode))) setUseMachineSettings(UseMachineSettings());
    });
    // The table keys, then [Settings] written whole when saving; they run whatever became
    // of the properties above.
    return SettingsObject::SaveLoadAll(save, nullptr, nullptr) && ok;
}

// Finds the store for the user settings even before Load has attached one, by reading the
// workstation switch straight from m_store and leaving the field alone. Do not keep the reference
// across a Load, which can replace m_userStore.
SettingsStore_Class& VelmoraSettings_Class::UserSettingsStore()
{
    if (m_userSettings->SettingsStore()) return *m_userSettings->SettingsStore();
    const bool machine =
        !(BatchMode || EditMode || ViewMode) &&
        m_store->BooleanSetting(kSettings, QStringLiteral("UseWorkstationSettings"), true, false);
    if (machine) return *m_store;
    const QString file = FileSystem::BuildPath(UserDataFolder(), QStringLiteral("Velmora.cfg"));
    // An existing store is reused while it still names the same file; it is rebuilt only when the
    // user's folder has changed.
    if (!m_userStore || m_userStore->FileName() != file) {
        m_userStore = std::make_unique<SettingsStore_Class>();
        m_userStore->setUseUserSettings(true);
        m_userStore->setUseRegistry(m_store->UseRegistry());
        m_userStore->setFileName(file);
    }
    return *m_userStore;
}

// The order matters: the root's own values come first because UserFilepath depends on
// m_useMachineSettings, then the user settings get their store, and only then are they loaded.
bool VelmoraSettings_Class::Load()
{
    const bool ok = SaveLoadAll(false);
    if (UserFilepath() != m_store->FileName()) {
        // The user's settings folder holds nothing else, so nothing else makes it.
        QDir().mkpath(FileSystem::GetParentFolderName(UserFilepath()));
        m_userStore = std::make_unique<SettingsStore_Class>();
        m_userStore->setUseUserSettings(!m_useMachineSettings);
        m_userStore->setUseRegistry(m_store->UseRegistry());
        m_userStore->setFileName(UserFilepath());
        m_userSettings->setSettingsStore(m_userStore.get());
    } else {
        m_userSettings->setSettingsStore(m_store.get());
    }
    // The user settings already have a store at this point, even though they are not loaded.
    if (!ok) return false;

    const bool result = m_userSettings->Load();
    const QString version = m_userSettings->SettingsVersion();
    // Compares only the part before the first dot, as text: "3.0.12" gives "3" and starts the
    // upgrade, while "30.1" gives "30" and does not.
    if (version.section(u'.', 0, 0) == QStringLiteral("3")) {
        QString shown = version;
        // QString::replace changes the string in place, so it works on the copy. A version without
        // "3.0.0" in it is shown unchanged.
        Q_EMIT StartingUpgrade(shown.replace(QStringLiteral("3.0.0"), QStringLiteral("3.0.X")));
        // Runs between the two signals so that listeners can show progress. FinishedUpgrade
        // follows even when this returns false.
        const bool completed = m_userSettings->CompleteLoad();
        Q_EMIT FinishedUpgrade();
        // The upgraded settings are in use either way; a file that could not take them keeps
        // the older form, which the next start upgrades again.
        if (!Save(true))
            Debug_Code::LogError(kVelmoraSettingsClassModule, QStringLiteral("Load"),
                                 QStringLiteral("The upgraded settings could not be saved to ") +
                                     m_store->FileName() +
                                     QStringLiteral("; they are upgraded again at the next start"));
        return result && completed;
    }
    return result;
}

// Each call stands to the left of "&& ok", so an earlier failure never skips a later step but
// still makes the result false. With saveAll false the user settings are left out.
bool VelmoraSettings_Class::Save(bool saveAll)
{
    bool ok = SaveDefaults(m_store->INIFile());
    ok = SaveInfo(m_store->INIFile()) && ok;
    if (saveAll) ok = m_userSettings->Save(true) && ok;
    ok = SaveLoadAll(true) && ok;
    return ok;
}

// Writes only the sections the target already holds, so a missing one is not added. An error ends
// the loop, and the result is then false.
bool VelmoraSettings_Class::SaveDefaults(FastINI_Class& target)
{
    return TrapOr(kVelmoraSettingsClassModule, QStringLiteral("SaveDefaults"), false, [&] {
        for (const QString& section : defaultsSections())
            if (target.Contains(section)) target.SaveSection(section);
        return true;
    });
}

// Stamps the file with the program version and with who saved it, where and when. The values are
// replaced at every Save.
bool VelmoraSettings_Class::SaveInfo(FastINI_Class& target)
{
    return TrapOr(kVelmoraSettingsClassModule, QStringLiteral("SaveInfo"), false, [&] {
        const BulkSaveScope bulk(target);
        const QString info = QStringLiteral("INFO");
        target.SaveSetting(info, QStringLiteral("Name"), QStringLiteral("Velmora"));
        target.SaveSetting(info, QStringLiteral("Version"),
                           QStringLiteral("%1.%2.%3")
                               .arg(VELMORA_VERSION_MAJOR)
                               .arg(VELMORA_VERSION_MINOR)
                               .arg(VELMORA_VERSION_PATCH));
        target.SaveSetting(info, QStringLiteral("User"), m_username);
        target.SaveSetting(info, QStringLiteral("Computer"), m_computerName);
        target.SaveSetting(
            info, QStringLiteral("Date"),
            FormatText::formatDate(QDateTime::currentDateTime(), QStringLiteral("yyyy\\/MM\\/dd hh:mm:ss")));
        // Comes last so that the section is written with all the values set above.
        target.SaveSection(info);
        return true;
    });
}
