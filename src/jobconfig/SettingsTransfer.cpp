/*
 * Moves settings between the running configuration and a second settings file, item by item or as
 * a whole file. OpenFile comes first: it puts a store and six collections on the file, and
 * m_exportMode then decides which side is the source. ExportToFolder and ImportItems run
 * TransferSettings and end the progress with a verdict. Whole-file backup and restore copy the
 * files themselves; a restore tries out a staged copy and makes backups before it replaces the
 * file in use. The transfer steps share m_counter as their progress position.
 */
#include "jobconfig/SettingsTransfer.h"

#include "capture/ProgressReport.h"
#include "foundation/AppError.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/FastINI_Class.h"
#include "foundation/OutsideFileNames.h"
#include "foundation/SettingsStore_Class.h"
#include "foundation/SystemFolders_Class.h"
#include "foundation/Trap.h"
#include "platform/ini/ProfileFile.h"
#include "platform/system/FileSystem.h"
#include "settings/Barcode_Collection.h"
#include "settings/JobsSettings_Collection.h"
#include "settings/Report_Collection.h"
#include "settings/Routing_Collection.h"
#include "settings/Uploads_Collection.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Collection.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {
// The log names the procedures as the window's, where the operator's actions start.
const QString kSettingsTransferModule = QStringLiteral("ImportExport_Form");
const QString kSettingsTransferSettings = QStringLiteral("Settings");
// The presence of this key, whatever its value, marks a whole settings file.
const QString kSettingsTransferWorkstationKey = QStringLiteral("UseWorkstationSettings");
const QString kSettingsTransferJobButtons = QStringLiteral("Job Buttons");
// A fixed name, so each restore overwrites the backup of the one before; the way back after a
// failed load reads this copy.
const QString kSettingsTransferBackupName = QStringLiteral("Velmora_Backup.cfg");
// Two group names make one page label, so 28 names give 14 pages.
constexpr int32_t kSettingsTransferGroupNames = 28;
constexpr int32_t kSettingsTransferCloseDelay = 10;

// Takes the list by value and sorts that copy. Names that differ only in case count as equal, and
// their order among themselves is not fixed.
QStringList sortedNoCase(QStringList names)
{
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

// Runs fn on the collection of a group.
template <typename Fn>
void onGroup(int group, JobsSettings_Collection& jobs, ZDX_Collection& zdxs, Uploads_Collection& uploads,
             Routing_Collection& routes, Report_Collection& reports, Barcode_Collection& barcodes, Fn&& fn)
{
    // The collections are of different types, so fn must be a generic callable that compiles for
    // all six. An unknown group runs nothing, and the caller's result keeps its starting value.
    switch (group) {
    case SettingsTransfer::Jobs:
        fn(jobs);
        break;
    case SettingsTransfer::ZDXs:
        fn(zdxs);
        break;
    case SettingsTransfer::Uploads:
        fn(uploads);
        break;
    case SettingsTransfer::Routes:
        fn(routes);
        break;
    case SettingsTransfer::Reports:
        fn(reports);
        break;
    case SettingsTransfer::Barcodes:
        fn(barcodes);
        break;
    default:
        break;
    }
}

// A template image's name as stored in a ZDX: only a plain file name is used, so that a
// settings file from elsewhere never reads or writes outside the two folders.
[[nodiscard]] bool plainTemplateName(const QString& name)
{
    // Both kinds of slash are refused on every platform, because the name may have been stored on
    // another one. "logo.tif" can pass, while "sub/logo.tif" and ".." cannot.
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") &&
           !name.contains(u'/') && !name.contains(u'\\') && OutsideFileNames::CleanBaseName(name) == name;
}

// Returns the first problem found, or an empty text when the file is accepted. The cheap tests for
// existence and reading come first, so that the operator is told of those causes rather than of
// missing keys.
QString fileProblem(const QString& file, bool wholeFileOnly)
{
    const QFileInfo info(file);
    if (!info.isFile()) return QStringLiteral("the file does not exist");
    QFile probe(file);
    if (!probe.open(QIODevice::ReadOnly))
        return QStringLiteral("the file cannot be read: ") + probe.errorString();
    probe.close();
    const QStringList sections = ProfileFile::SectionNames(file);
    const QStringList damage = ProfileFile::Damage(file);
    if (!damage.isEmpty())
        return QStringLiteral("the file is damaged (") + damage.join(QStringLiteral("; ")) + u')';
    // The sentinel is the default for a missing key, which tells it apart from a key that is
    // present with an empty value.
    const bool whole = !ProfileFile::ReadString(file, kSettingsTransferSettings,
                                                kSettingsTransferWorkstationKey, MissingKeySentinel)
                            .startsWith(MissingKeySentinel);
    if (wholeFileOnly) {
        if (!whole)
            return QStringLiteral("the file is not a whole Velmora settings file ([Settings] has no "
                                  "\"UseWorkstationSettings\")");
        return QString();
    }
    // An import also takes a partial file without the workstation key, provided that its [INFO]
    // section names this program exactly; a restore has returned before this point.
    const bool exported = ProfileFile::ReadString(file, QStringLiteral("INFO"), QStringLiteral("Name"),
                                                  QString()) == QStringLiteral("Velmora");
    if (!whole && !exported) return QStringLiteral("the file is not a Velmora settings file");
    return QString();
}
} // namespace

// Takes the calls when no progress display is set, so that the transfer steps can report without
// testing for one.
class SettingsTransfer::NoProgress : public ProgressReport
{
public:
    void ShowDialog(const QString&, bool, const QString&, bool, int32_t, bool, int32_t, bool) override {}
    void UpdateStatus(const QString&, int32_t) override {}
    void Complete(const QString&) override {}
};

// The position in the list is the group number, so the texts must follow the order of the group
// constants. A number outside the list gives an empty text.
QString SettingsTransfer::GroupName(int group)
{
    static const QStringList names{QStringLiteral("Jobs"),    QStringLiteral("ZDXs"),
                                   QStringLiteral("Uploads"), QStringLiteral("Routes"),
                                   QStringLiteral("Reports"), QStringLiteral("Barcodes")};
    return names.value(group);
}

// Compares exactly, with case, and gives -1 for a text that is no group name.
int SettingsTransfer::GroupOf(const QString& groupName)
{
    for (int g = 0; g < GroupCount; ++g)
        if (GroupName(g) == groupName) return g;
    return -1;
}

SettingsTransfer::SettingsTransfer(VelmoraSettings_Class& root, QObject* parent)
    : QObject(parent), m_root(root), m_noProgress(std::make_unique<NoProgress>())
{
}

SettingsTransfer::~SettingsTransfer()
{
    // Closing here keeps the order set in closeFile, whatever order the members are declared in.
    closeFile();
}

// The reference is to the display set by the owner, or else to the silent one made in the
// constructor.
ProgressReport& SettingsTransfer::progress()
{
    return m_progress ? *m_progress : *m_noProgress;
}

void SettingsTransfer::showProgress(const QString& caption, const QString& status, int32_t total)
{
    progress().ShowDialog(caption, m_root.UserSettings().AutoCloseImportExportProgress(), status, false, total,
                          false, kSettingsTransferCloseDelay, true);
}

// The collections were given a plain pointer to the store, so they are destroyed before it.
// Calling this with no file open does nothing.
void SettingsTransfer::closeFile()
{
    m_fileJobs.reset();
    m_fileZdxs.reset();
    m_fileUploads.reset();
    m_fileRoutes.reset();
    m_fileReports.reset();
    m_fileBarcodes.reset();
    m_fileStore.reset();
}

// An empty path means that no file is open.
QString SettingsTransfer::FilePath() const
{
    return m_fileStore ? m_fileStore->FileName() : QString();
}

// Replaces whatever file was open. False means that at least one group did not load; the file
// stays open all the same, with the groups that did.
bool SettingsTransfer::OpenFile(const QString& path, bool clearExisting)
{
    const QString proc = QStringLiteral("LoadFromFile");
    closeFile();
    m_fileStore = std::make_unique<SettingsStore_Class>();
    m_fileStore->setUseMachineSettings(true);
    m_fileStore->setUseRegistry(false);
    m_fileStore->setFileName(path);
    m_fileJobs = std::make_unique<JobsSettings_Collection>();
    m_fileZdxs = std::make_unique<ZDX_Collection>();
    m_fileUploads = std::make_unique<Uploads_Collection>();
    m_fileRoutes = std::make_unique<Routing_Collection>();
    m_fileReports = std::make_unique<Report_Collection>();
    m_fileBarcodes = std::make_unique<Barcode_Collection>();
    listenToCopies();
    // Only an export may start with empty collections. An import ignores clearExisting, since it
    // needs the file's items as its source.
    const bool keepEmpty = m_exportMode && clearExisting;
    bool ok = true;
    for (int g = 0; g < GroupCount; ++g) {
        onGroup(g, *m_fileJobs, *m_fileZdxs, *m_fileUploads, *m_fileRoutes, *m_fileReports, *m_fileBarcodes,
                [&](auto& collection) {
                    collection.setSettingsStore(m_fileStore.get());
                    if (keepEmpty) return;
                    // The load stands to the left of &&, so the remaining groups are still loaded
                    // after one has failed.
                    ok = TrapOr(kSettingsTransferModule, proc, false,
                                [&] { return collection.Load(false); }) &&
                         ok;
                });
    }
    return ok;
}

// Qt drops the connections when a collection is destroyed, so each OpenFile has to make them again
// for its new collections.
void SettingsTransfer::listenToCopies()
{
    // In export the file collections are the targets (transferring), in import the
    // sources (copying); each item raises one of the two on them.
    const auto show = [this](const QString& word) {
        // The word is captured by value, because the returned handler outlives this call.
        return [this, word](QString& name) { showCopying(word, name); };
    };
    connect(m_fileJobs.get(), &JobsSettings_Collection::JobCopying, this, show(QStringLiteral("Job")));
    connect(m_fileJobs.get(), &JobsSettings_Collection::JobTransfering, this, show(QStringLiteral("Job")));
    connect(m_fileZdxs.get(), &ZDX_Collection::ZDXCopying, this, show(QStringLiteral("ZDX")));
    connect(m_fileZdxs.get(), &ZDX_Collection::ZDXTransfering, this, show(QStringLiteral("ZDX")));
    connect(m_fileRoutes.get(), &Routing_Collection::RouteCopying, this, show(QStringLiteral("Route")));
    connect(m_fileRoutes.get(), &Routing_Collection::RouteTransfering, this, show(QStringLiteral("Route")));
    connect(m_fileUploads.get(), &Uploads_Collection::UploadCopying, this, show(QStringLiteral("Upload")));
    connect(m_fileUploads.get(), &Uploads_Collection::UploadTransfering, this,
            show(QStringLiteral("Upload")));
}

// The position is sent before it is counted up, so the first item of a transfer reports 0 and the
// second 1.
void SettingsTransfer::showCopying(const QString& word, const QString& name)
{
    progress().UpdateStatus(QStringLiteral("Copying ") + word + QStringLiteral(" \"") + name + u'"',
                            m_counter);
    ++m_counter;
}

QStringList SettingsTransfer::FileNames(int group) const
{
    QStringList names;
    // The collections exist only together with the store, and the call below dereferences all six.
    if (!m_fileStore) return names;
    onGroup(group, *m_fileJobs, *m_fileZdxs, *m_fileUploads, *m_fileRoutes, *m_fileReports, *m_fileBarcodes,
            [&](auto& collection) { names = collection.names(); });
    return sortedNoCase(names);
}

// The counterpart of FileNames for the running configuration; it needs no open file.
QStringList SettingsTransfer::RunningNames(int group) const
{
    QStringList names;
    UserSettings_Class& user = m_root.UserSettings();
    onGroup(group, user.Jobs(), user.ZDXS(), user.Uploads(), user.Routes(), user.Reports(), user.Barcodes(),
            [&](auto& collection) { names = collection.names(); });
    return sortedNoCase(names);
}

bool SettingsTransfer::FileHasSection(const QString& section)
{
    return m_fileStore && m_fileStore->INIFile().Contains(section);
}

// Looks for the same key that RestoreFileProblem asks for, but only in the open store; the file's
// soundness is not tested here.
bool SettingsTransfer::FileOffersRestore()
{
    return m_fileStore &&
           m_fileStore->SettingExists(kSettingsTransferSettings, kSettingsTransferWorkstationKey);
}

QString SettingsTransfer::ImportFileProblem(const QString& file)
{
    return fileProblem(file, false);
}

QString SettingsTransfer::RestoreFileProblem(const QString& file)
{
    return fileProblem(file, true);
}

// The file in use is refused in both directions. Beyond that an export target is not examined,
// since it may not exist yet, while an import source must pass the import checks.
QString SettingsTransfer::FileSideProblem(const QString& file) const
{
    if (FileSystem::IsSameFile(file, m_root.MainStore().FileName()))
        return QStringLiteral("the file is the settings file in use");
    return m_exportMode ? QString() : ImportFileProblem(file);
}

// Copies the named items of one group in the direction set by m_exportMode. The result starts as
// false, so an unknown group counts as a failure.
bool SettingsTransfer::copyGroup(int group, const QStringList& names)
{
    UserSettings_Class& user = m_root.UserSettings();
    bool ok = false;
    // Generic because each pair of collections has its own type. Source and target merely change
    // places between the two halves of each conditional below.
    const auto copy = [&](auto& source, auto& target) { ok = source.CopyItemsTo(target, names, true); };
    switch (group) {
    case Jobs:
        m_exportMode ? copy(user.Jobs(), *m_fileJobs) : copy(*m_fileJobs, user.Jobs());
        break;
    case ZDXs:
        m_exportMode ? copy(user.ZDXS(), *m_fileZdxs) : copy(*m_fileZdxs, user.ZDXS());
        break;
    case Uploads:
        m_exportMode ? copy(user.Uploads(), *m_fileUploads) : copy(*m_fileUploads, user.Uploads());
        break;
    case Routes:
        m_exportMode ? copy(user.Routes(), *m_fileRoutes) : copy(*m_fileRoutes, user.Routes());
        break;
    case Reports:
        m_exportMode ? copy(user.Reports(), *m_fileReports) : copy(*m_fileReports, user.Reports());
        break;
    case Barcodes:
        m_exportMode ? copy(user.Barcodes(), *m_fileBarcodes) : copy(*m_fileBarcodes, user.Barcodes());
        break;
    default:
        break;
    }
    return ok;
}

// Does the item-by-item transfer for both directions. Without an open file it stops at once;
// otherwise a failed step makes the result false but the later steps still run. It leaves the
// closing message to its callers.
bool SettingsTransfer::TransferSettings(const Choice& choice)
{
    const QString proc = QStringLiteral("TransferSettings");
    m_counter = 0;
    if (!m_fileStore) {
        Debug_Code::LogError(kSettingsTransferModule, proc, QStringLiteral("No settings file is open"));
        return false;
    }
    // A copy, because "all items" fills in the name lists of the source side. The choices for job
    // buttons, annotations and templates stay as the caller set them.
    Choice chosen = choice;
    if (chosen.entry == AllItems)
        for (int g = 0; g < GroupCount; ++g)
            chosen.names[size_t(g)] = m_exportMode ? RunningNames(g) : FileNames(g);

    // One step per item and one each for job buttons and annotations: three jobs, one ZDX and the
    // annotations make 5. Template images are not counted.
    int32_t total = 0;
    for (const QStringList& names : chosen.names)
        total += int32_t(names.size());
    if (chosen.jobButtons) ++total;
    if (chosen.annotations) ++total;
    showProgress(m_exportMode ? QStringLiteral("Exporting Settings...")
                              : QStringLiteral("Importing Settings..."),
                 QString(), total);

    bool result = true;
    // The ZDXs must be copied before their images, because TransferImages looks the names up in
    // the running configuration, where an import has only just put them.
    for (const int group : {int(Jobs), int(ZDXs), int(Routes), int(Uploads), int(Reports), int(Barcodes)}) {
        const QStringList& names = chosen.names[size_t(group)];
        // The call stands before "&& result", so an earlier failure does not keep this group from
        // being copied.
        if (!names.isEmpty())
            result = TrapOr(kSettingsTransferModule, proc, false, [&] { return copyGroup(group, names); }) &&
                     result;
        if (group != ZDXs) continue;
        // A template image that did not come across fails the transfer (each is logged).
        if (chosen.templates)
            result = TransferImages(names) && result;
        else
            Debug_Code::LogMessage(QStringLiteral("Not transferring images"), Debug_Code::Info);
    }
    if (m_exportMode) {
        result =
            TrapOr(kSettingsTransferModule, proc, false, [&] { return exportJobButtons(chosen); }) && result;
        result =
            TrapOr(kSettingsTransferModule, proc, false, [&] { return exportAnnotationsAndInfo(chosen); }) &&
            result;
    } else {
        result =
            TrapOr(kSettingsTransferModule, proc, false, [&] { return importJobButtons(chosen); }) && result;
        result =
            TrapOr(kSettingsTransferModule, proc, false, [&] { return importAnnotations(chosen); }) && result;
    }
    return result;
}

// Exports to the open file and ends the progress with a message on each path. A whole
// configuration goes to BackupWholeFile; any other choice is checked, if asked started afresh, and
// then transferred item by item.
bool SettingsTransfer::ExportToFolder(const Choice& choice, bool clearExisting)
{
    const QString proc = QStringLiteral("ExportToFolder");
    if (choice.entry == WholeConfiguration) return BackupWholeFile(choice.templates);
    // Kept as a copy, because OpenFile closes the old store and FilePath would then no longer give
    // this path.
    const QString path = FilePath();
    // This test has to come before the deletion below, so that the settings file in use is not
    // deleted as an export target.
    if (const QString problem = FileSideProblem(path); !problem.isEmpty()) {
        showProgress(QStringLiteral("Exporting Settings..."), QString(), 1);
        progress().Complete(QStringLiteral("Export Failed: ") + problem);
        Debug_Code::LogError(kSettingsTransferModule, proc, problem + QStringLiteral(" - ") + path);
        return false;
    }
    try {
        if (clearExisting) {
            // The operator chose to start the file afresh: the store reads it again empty.
            Common_Functions::DeleteFileIfExists(path);
            // Needed after the deletion: the old collections still hold the items read from the
            // deleted file, and the new ones start empty.
            if (!OpenFile(path, true)) {
                const QString text = QStringLiteral("Export Failed: the export file could not be started afresh");
                showProgress(QStringLiteral("Exporting Settings..."), QString(), 1);
                progress().Complete(text);
                Debug_Code::LogError(kSettingsTransferModule, proc, text + QStringLiteral(" - ") + path);
                return false;
            }
        }
        // Tested on the folder, since the export file itself may not exist at this point.
        const bool writable =
            SystemFolders_Class().HasWritePermissions(FileSystem::GetParentFolderName(path));
        if (writable && TransferSettings(choice)) {
            progress().Complete(QStringLiteral("Export Successful"));
            return true;
        }
        // TransferSettings opens the progress itself, but it was not called here, so the message
        // below needs a progress of its own.
        if (!writable)
            showProgress(QStringLiteral("Exporting Settings..."), QString(), 1);
        const QString text =
            // Writable, yet not all went: an item or a template image not copied (each named
            // in the log).
            writable ? QStringLiteral("Export Failed: not everything could be exported (the log names what)")
                     : QStringLiteral("Export Failed: User does not have Write permissions to this location");
        progress().Complete(text);
        Debug_Code::LogError(kSettingsTransferModule, proc, text + QStringLiteral(" - ") + path);
        return false;
    } catch (const std::exception& e) {
        // The program's own errors carry their text in description(); other exceptions give only
        // what(), read as UTF-8.
        const QString description = dynamic_cast<const AppError*>(&e)
                                        ? static_cast<const AppError&>(e).description()
                                        : QString::fromUtf8(e.what());
        progress().Complete(QStringLiteral("Export Failed: ") + description);
        Debug_Code::LogError(kSettingsTransferModule, proc, description);
        return false;
    }
}

// The caller must have opened the file with m_exportMode off, since TransferSettings takes its
// direction from there. The closing message follows its result, so one failed step is enough for
// "Import Failed".
bool SettingsTransfer::ImportItems(const Choice& choice)
{
    const bool ok = TransferSettings(choice);
    progress().Complete(ok ? QStringLiteral("Import Successful") : QStringLiteral("Import Failed"));
    return ok;
}

// Returns true when pages are not wanted, the choice is cancelled or no page is chosen: leaving
// them out is the operator's decision and must not fail the export.
bool SettingsTransfer::exportJobButtons(const Choice& choice)
{
    UserSettings_Class& user = m_root.UserSettings();
    if (!choice.jobButtons) {
        Debug_Code::LogMessage(choice.entry == AllItems ? QStringLiteral("Not exporting Job Button Pages")
                                                        : QStringLiteral("Not exporting job buttons"),
                               Debug_Code::Info);
        return true;
    }
    if (choice.entry == AllItems) {
        const QString text = QStringLiteral("Exporting All Job Button Pages");
        Debug_Code::LogMessage(text, Debug_Code::Info);
        progress().UpdateStatus(text, m_counter);
        ++m_counter;
        // The empty list stands for all pages.
        return user.ExportJobButtonPagesTo(*m_fileStore, {}, m_buttonsPerPage, false);
    }
    const QString text = QStringLiteral("Exporting Selected Job Button Pages");
    Debug_Code::LogMessage(text, Debug_Code::Info);
    progress().UpdateStatus(text, m_counter);
    ++m_counter;
    // Without a page chooser the result is the same as a cancelled choice.
    const std::optional<QList<int32_t>> chosen =
        m_pageChooser ? m_pageChooser(QStringLiteral("Export Job Button Pages"),
                                      QStringLiteral("Select Job Button Pages to Export"),
                                      JobButtonPageLabels(user.JobButtonGroupNames(false)))
                      : std::nullopt;
    if (!chosen) {
        Debug_Code::LogMessage(
            QStringLiteral("Not exporting job buttons, user cancelled ChooseFromList_Form"),
            Debug_Code::Info);
        return true;
    }
    // An empty choice must stop here, because the export call takes an empty list as all pages.
    if (chosen->isEmpty()) {
        Debug_Code::LogMessage(
            QStringLiteral("Not exporting job buttons, user chose no pages in ChooseFromList_Form"),
            Debug_Code::Info);
        return true;
    }
    // The chooser returns positions from 0 while pages count from 1, so positions 0 and 2 become
    // pages 1 and 3.
    QList<int32_t> pages;
    for (const int32_t position : *chosen)
        pages << position + 1;
    return user.ExportJobButtonPagesTo(*m_fileStore, pages, m_buttonsPerPage, false);
}

bool SettingsTransfer::exportAnnotationsAndInfo(const Choice& choice)
{
    bool ok = true;
    if (choice.annotations) {
        progress().UpdateStatus(QStringLiteral("Exporting Annotations"), m_counter);
        ++m_counter;
        ok = m_root.UserSettings().ExportAnnotationsTo(*m_fileStore);
    } else {
        Debug_Code::LogMessage(QStringLiteral("Not exporting annotations"), Debug_Code::Info);
    }
    // Defaults and info are written to the file whether or not annotations were chosen, and also
    // after the annotations have failed.
    ok = m_root.SaveDefaults(m_fileStore->INIFile()) && ok;
    ok = m_root.SaveInfo(m_fileStore->INIFile()) && ok;
    return ok;
}

// Mirrors exportJobButtons: skipping, cancelling or choosing no page counts as success, and two
// empty page lists stand for all pages.
bool SettingsTransfer::importJobButtons(const Choice& choice)
{
    UserSettings_Class& user = m_root.UserSettings();
    if (!choice.jobButtons) {
        Debug_Code::LogMessage(QStringLiteral("Not importing job buttons"), Debug_Code::Info);
        return true;
    }
    if (choice.entry == AllItems) {
        const QString text = QStringLiteral("Importing all Job Button pages");
        Debug_Code::LogMessage(text, Debug_Code::Info);
        progress().UpdateStatus(text, 1);
        ++m_counter;
        return user.ImportJobButtonPagesFrom(*m_fileStore, {}, {}, m_buttonsPerPage, true);
    }
    progress().UpdateStatus(QStringLiteral("Importing Job Buttons"), 1);
    ++m_counter;
    // The labels come from the group names in the file, not from the running configuration, so
    // that the operator sees the pages about to come in.
    QStringList groupNames;
    for (int32_t i = 0; i < kSettingsTransferGroupNames; ++i)
        groupNames << m_fileStore->StringSetting(kSettingsTransferJobButtons,
                                                 QStringLiteral("JobButtonGroupName") + QString::number(i),
                                                 QString(), true, false);
    const std::optional<QList<int32_t>> chosen =
        m_pageChooser ? m_pageChooser(QStringLiteral("Import Job Button Pages"),
                                      QStringLiteral("Select Job Button Pages to Import"),
                                      JobButtonPageLabels(groupNames))
                      : std::nullopt;
    if (!chosen) {
        Debug_Code::LogMessage(
            QStringLiteral("Not importing job buttons, user cancelled ChooseFromList_Form"),
            Debug_Code::Info);
        return true;
    }
    // Must return here, as empty page lists would import all pages.
    if (chosen->isEmpty()) {
        Debug_Code::LogMessage(
            QStringLiteral("Not importing job buttons, user chose no pages in ChooseFromList_Form"),
            Debug_Code::Info);
        return true;
    }
    QList<int32_t> pages;
    for (const int32_t position : *chosen)
        pages << position + 1;
    // The same list goes in for both page arguments, so no page is asked to change its number.
    return user.ImportJobButtonPagesFrom(*m_fileStore, pages, pages, m_buttonsPerPage, true);
}

// An import without annotations is a success, so that leaving them out does not turn the whole
// transfer into a failure.
bool SettingsTransfer::importAnnotations(const Choice& choice)
{
    if (!choice.annotations) {
        Debug_Code::LogMessage(QStringLiteral("Not importing Annotations"), Debug_Code::Info);
        return true;
    }
    Debug_Code::LogMessage(QStringLiteral("Importing Annotations"), Debug_Code::Info);
    progress().UpdateStatus(QStringLiteral("Importing Annotations"), 1);
    ++m_counter;
    return m_root.UserSettings().ImportAnnotationsFrom(*m_fileStore);
}

// Copies the template images of the named ZDXs between the template folder and the folder of the
// open file. In both directions the image names are read from the running ZDXs, so an import must
// have copied the ZDXs first.
bool SettingsTransfer::TransferImages(const QStringList& zdxNames)
{
    const QString proc = QStringLiteral("TransferImages");
    return TrapOr(kSettingsTransferModule, proc, false, [&] {
        UserSettings_Class& user = m_root.UserSettings();
        const QString templates = user.ZDXTemplatePath();
        const QString otherFolder = FileSystem::GetParentFolderName(FilePath());
        for (const QString& name : zdxNames) {
            const auto zdx = user.ZDXS().Item(name);
            // A name that the running configuration does not hold is passed over.
            if (!zdx) continue;
            // A failed load is logged but does not end the loop; the template name is then read
            // from the ZDX as it stands.
            if (!zdx->isLoaded() && !zdx->Load())
                Debug_Code::LogError(kSettingsTransferModule, proc,
                                     QStringLiteral("Failed to load ZDX ") + name);
            const QString image = zdx->TemplatePath();
            if (image.isEmpty()) continue;
            // The name becomes part of both paths below, so a name with a folder in it is logged
            // and left out.
            if (!plainTemplateName(image)) {
                Debug_Code::LogError(kSettingsTransferModule, proc,
                                     QStringLiteral("Template image name of ZDX ") + name +
                                         QStringLiteral(" is not a plain file name, not copied: ") + image);
                continue;
            }
            // Exporting "logo.tif" reads it from the template folder and writes it beside the
            // export file; importing swaps the two.
            const QString from = FileSystem::BuildPath(m_exportMode ? templates : otherFolder, image);
            const QString to = FileSystem::BuildPath(m_exportMode ? otherFolder : templates, image);
            // An image that is absent at the source is skipped. A copy that fails raises an error,
            // which ends the loop, so the images after it are not tried.
            if (FileSystem::FileExists(from)) {
                // On an import the template folder may not exist yet; on an export the target is
                // the folder of the open file.
                if (!m_exportMode) QDir().mkpath(templates);
                if (!Common_Functions::CopyFileOver(from, to))
                    Err::raise(Err::RefusedOperation, kSettingsTransferModule,
                               QStringLiteral("Could not copy ") + from + QStringLiteral(" to ") + to);
            }
            // Lets the window repaint between copies. Other waiting events, such as the operator's
            // clicks, can run here too.
            QCoreApplication::processEvents();
        }
        return true;
    });
}

// Copies the settings file in use byte for byte over the open file, without using the file's
// collections. The images are tried even when that copy failed, and success needs both.
bool SettingsTransfer::BackupWholeFile(bool templates)
{
    showProgress(QStringLiteral("Exporting Settings..."), QStringLiteral("Exporting all settings"), 2);
    const bool copied = Common_Functions::CopyFileOver(m_root.MainStore().FileName(), FilePath());
    bool images = true; // each template image not copied is logged
    if (templates) {
        progress().UpdateStatus(QStringLiteral("Exporting Images"), 1);
        images = TransferImages(m_root.UserSettings().ZDXS().names());
    } else {
        Debug_Code::LogMessage(QStringLiteral("Not exporting images"), Debug_Code::Info);
    }
    if (!copied)
        Debug_Code::LogError(kSettingsTransferModule, QStringLiteral("ExportToFolder"),
                             QStringLiteral("Could not copy the settings file to ") + FilePath());
    // A failed settings copy is reported ahead of missing images, as the graver of the two.
    progress().Complete(!copied  ? QStringLiteral("Export Failed")
                        : !images ? QStringLiteral("Export Failed: not every template image was copied")
                                  : QStringLiteral("Export Successful"));
    return copied && images;
}

// Replaces the running configuration with the open file in three stages. Until the third stage the
// settings file and the loaded settings stay as they are, so a refusal leaves the program working
// as before. The outcome tells whether the file was replaced, why not, which backups exist and
// whether images are missing.
SettingsTransfer::RestoreOutcome SettingsTransfer::RestoreWholeConfiguration(bool templates)
{
    const QString proc = QStringLiteral("ImportSettings");
    RestoreOutcome outcome;
    const QString importFile = FilePath();
    const QString mainFile = m_root.MainStore().FileName();
    const QString mainFolder = FileSystem::GetParentFolderName(mainFile);
    // Fills in the reason, logs it and hands back the outcome, in which replaced is still false.
    // Backups made before the refusal stay listed in it.
    const auto refuse = [&](const QString& reason) {
        outcome.reason = reason;
        Debug_Code::LogError(kSettingsTransferModule, proc,
                             QStringLiteral("Not restored from ") + importFile + QStringLiteral(": ") +
                                 reason);
        return outcome;
    };

    // 1. The chosen file must be a sound, whole settings file that loads as it is.
    if (FileSystem::IsSameFile(importFile, mainFile))
        return refuse(QStringLiteral("the file is the settings file in use"));
    if (const QString problem = RestoreFileProblem(importFile); !problem.isEmpty()) return refuse(problem);
    // Lies in the same folder as the settings file, so that the later move does not cross to
    // another drive.
    const QString staged = mainFile + QStringLiteral(".~tmp");
    // Clears away a copy that an interrupted restore may have left.
    Common_Functions::DeleteFileIfExists(staged);
    if (!Common_Functions::CopyFileOver(importFile, staged))
        return refuse(QStringLiteral("the file could not be copied beside the settings file"));
    bool loads = false;
    {
        // A separate configuration tries the staged copy, so the running one is untouched if it
        // does not load. The block ends its life before the staged file is tested again, moved or
        // deleted.
        VelmoraSettings_Class check;
        check.MainStore().setUseRegistry(false);
        check.MainStore().setFileName(staged);
        loads = TrapOr(kSettingsTransferModule, proc, false, [&] { return check.Load(); });
    }
    // The copy is tested for damage as well as loaded, because the earlier check looked at the
    // original file and not at this copy.
    if (!loads || !ProfileFile::Damage(staged).isEmpty()) {
        Common_Functions::DeleteFileIfExists(staged);
        return refuse(QStringLiteral("the settings in the file do not load (the debug log names the step)"));
    }

    // 2. Three copies of the settings file as it is.
    showProgress(QStringLiteral("Importing Settings..."), QStringLiteral("Backing up current settings"), 3);
    const QDateTime now = QDateTime::currentDateTime();
    const QString backupFolder = m_root.UserSettings().BackupPath();
    QDir().mkpath(backupFolder);
    // The two stamped names keep a copy from each restore, one beside the settings file and one in
    // the backup folder. The fixed name holds the latest state for the way back below.
    const QStringList backups{
        FileSystem::BuildPath(mainFolder, StampedPrefixName(FileSystem::GetFileName(mainFile), now)),
        FileSystem::BuildPath(mainFolder, kSettingsTransferBackupName),
        FileSystem::BuildPath(backupFolder, StampedSuffixName(QStringLiteral("Velmora.cfg"), now))};
    for (const QString& backup : backups) {
        // One failed backup stops the restore while the settings file is still untouched; the
        // staged copy is removed first.
        if (!Common_Functions::CopyFileOver(mainFile, backup)) {
            Common_Functions::DeleteFileIfExists(staged);
            progress().Complete(QStringLiteral("Import Failed"));
            return refuse(QStringLiteral("the settings file could not be backed up to ") + backup);
        }
        // Entered only after the copy succeeded, so the list names files that were really written.
        outcome.backups << backup;
    }

    // 3. The checked copy takes the settings file's place in one step, and is loaded.
    progress().UpdateStatus(QStringLiteral("Importing all settings"), 1);
    // The loaded items are dropped first, so that the load below starts from empty collections and
    // does not mix old items with restored ones.
    UserSettings_Class& user = m_root.UserSettings();
    user.Jobs().Clear();
    user.ZDXS().Clear();
    user.Uploads().Clear();
    user.Routes().Clear();
    user.Reports().Clear();
    user.Barcodes().Clear();
    QString why;
    if (!Common_Functions::MoveFileOver(staged, mainFile, &why)) {
        // The old settings file is still the one in use here, so only the staged copy has to go.
        Common_Functions::DeleteFileIfExists(staged);
        outcome.reason = QStringLiteral("the settings file could not be replaced: ") + why;
    } else {
        outcome.replaced = true;
    }
    // Runs whether or not the file was replaced: the collections were cleared above, so after a
    // failed move the old settings must be read in again.
    m_root.MainStore().setUseRegistry(false);
    m_root.MainStore().setFileName(mainFile);
    bool loaded = TrapOr(kSettingsTransferModule, proc, false, [&] { return m_root.Load(); });
    if (!loaded && outcome.replaced) {
        // Loaded once already as a copy; should it fail here all the same, the old
        // settings come back.
        const QString backup = FileSystem::BuildPath(mainFolder, kSettingsTransferBackupName);
        if (Common_Functions::CopyFileOver(backup, mainFile)) {
            m_root.MainStore().setFileName(mainFile);
            loaded = TrapOr(kSettingsTransferModule, proc, false, [&] { return m_root.Load(); });
        }
        // Taking this back also skips the images and leads to the "Import Failed" message below.
        outcome.replaced = false;
        outcome.reason =
            QStringLiteral("the restored settings did not load; the previous settings were put back");
    }
    if (!outcome.replaced) Debug_Code::LogError(kSettingsTransferModule, proc, outcome.reason);

    // The images come after the load, because their names are read from the restored ZDXs.
    if (templates && outcome.replaced) {
        progress().UpdateStatus(QStringLiteral("Importing Images"), 2);
        // The settings are in; a template image that did not come is logged and said.
        outcome.imagesMissing = !TransferImages(m_root.UserSettings().ZDXS().names());
    } else {
        Debug_Code::LogMessage(QStringLiteral("Not importing images"), Debug_Code::Info);
    }
    // Missing images do not make the restore a failure; they only change the closing message and
    // set imagesMissing.
    progress().Complete(!(outcome.replaced && loaded) ? QStringLiteral("Import Failed")
                        : outcome.imagesMissing
                            ? QStringLiteral("Import Finished: not every template image came in (see the log)")
                            : QStringLiteral("Import Successful"));
    return outcome;
}

// Joins the names in pairs, one pair to a page. "A", "B", "", "D", "", "" give "Page 1: A/B",
// "Page 2: D" and "Page 3". A label's position is its page number less one, which is why the
// callers add 1 to a chosen position.
QStringList SettingsTransfer::JobButtonPageLabels(const QStringList& groupNames)
{
    QStringList lines;
    for (qsizetype d = 1; 2 * d - 2 < groupNames.size(); ++d) {
        const QString first = groupNames.value(2 * d - 2);
        // With an odd number of names the last page has no second one; value() then gives an empty
        // text instead of reading past the end.
        const QString second = groupNames.value(2 * d - 1);
        QString line = QStringLiteral("Page ") + QString::number(d);
        if (!first.isEmpty() && !second.isEmpty())
            line += QStringLiteral(": ") + first + u'/' + second;
        else if (!first.isEmpty() || !second.isEmpty())
            line += QStringLiteral(": ") + (first.isEmpty() ? second : first);
        lines << line;
    }
    return lines;
}

// Makes the typed name end in ".cfg": "backup" and "backup.txt" both become "backup.cfg", and
// "backup.CFG" stays as typed. When no base name is left after trimming, the main settings file's
// name is used.
QString SettingsTransfer::ExportFileName(const QString& typed, const QString& mainFileName)
{
    QString name = typed.trimmed();
    if (FileSystem::GetBaseName(name).isEmpty()) name = mainFileName;
    const QString extension = FileSystem::GetExtensionName(name);
    if (extension.compare(QStringLiteral("cfg"), Qt::CaseInsensitive) == 0) return name;
    // The extension has no dot of its own, so one more character goes: for "txt" that is 3 + 1 =
    // 4.
    if (!extension.isEmpty()) name.chop(extension.size() + 1);
    return name + QStringLiteral(".cfg");
}

// With the stamp in front, from year down to second, sorting by name also sorts by time.
QString SettingsTransfer::StampedPrefixName(const QString& fileName, const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyyMMdd_HHmmss_")) + fileName;
}

// Puts the stamp between base name and extension, so the file keeps its type; a name without an
// extension gets no trailing dot.
QString SettingsTransfer::StampedSuffixName(const QString& fileName, const QDateTime& when)
{
    const QString extension = FileSystem::GetExtensionName(fileName);
    const QString base = FileSystem::GetBaseName(fileName);
    return base + when.toString(QStringLiteral("_yyyyMMdd_HHmmss")) +
           (extension.isEmpty() ? QString() : u'.' + extension);
}
