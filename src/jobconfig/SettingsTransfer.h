#pragma once
// Moving configuration between the running settings and a settings file of the
// operator's choice: export and import of chosen jobs, ZDX definitions, uploads, routes,
// report and barcode definitions, job-button pages, annotation defaults and ZDX template
// images; the backup of the whole settings file; and the replacement of the whole
// configuration by a settings file. The import and export window (ImportExport_Form)
// shows the choices and drives this; all the work is done here, without a window.
//
// The file side is a settings store of its own (FileStore) with the six collections read
// from it. In export the running configuration is the source and the file the target; in
// import the other way round.
//
// A whole-configuration replacement never writes over the settings file in place: the
// chosen file is first copied beside the settings file and loaded there as the program's
// next start would load it; only a file that is sound, is a settings file of this program
// and loads is renamed over the settings file, after three backups of the old one. A file
// that fails any check is refused with its reason and nothing changes.

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class Barcode_Collection;
class JobsSettings_Collection;
class ProgressReport;
class Report_Collection;
class Routing_Collection;
class SettingsStore_Class;
class Uploads_Collection;
class VelmoraSettings_Class;
class ZDX_Collection;

class SettingsTransfer : public QObject
{
    Q_OBJECT
public:
    // The item groups in the order the trees show them.
    enum Group : int { Jobs, ZDXs, Uploads, Routes, Reports, Barcodes };
    static constexpr int GroupCount = 6;
    // "Jobs", "ZDXs", "Uploads", "Routes", "Reports", "Barcodes".
    static QString GroupName(int group);
    // The group of a group name (exact spelling), or -1.
    static int GroupOf(const QString& groupName);

    // The kind-list entries.
    enum Entry : int { AllItems = 0, SelectedItems = 1, WholeConfiguration = 2 };

    explicit SettingsTransfer(VelmoraSettings_Class& root, QObject* parent = nullptr);
    ~SettingsTransfer() override;

    VelmoraSettings_Class& root() { return m_root; }
    [[nodiscard]] bool ExportMode() const { return m_exportMode; }
    void setExportMode(bool on) { m_exportMode = on; }

    // Opens the file side on path (the export file, or the import file) and reads its six
    // collections; with clearExisting (export only) they stay empty, as the file is to be
    // deleted before the export. False when a step failed (logged; the others still ran).
    [[nodiscard]] bool OpenFile(const QString& path, bool clearExisting);
    [[nodiscard]] bool FileIsOpen() const { return m_fileStore != nullptr; }
    QString FilePath() const;
    SettingsStore_Class* FileStore() { return m_fileStore.get(); }
    // The names of a group on the file side and in the running configuration, sorted
    // without regard to case.
    QStringList FileNames(int group) const;
    QStringList RunningNames(int group) const;
    // The file side holds the section (names compared without regard to case).
    [[nodiscard]] bool FileHasSection(const QString& section);
    // The file side is a whole settings file ([Settings] holds "UseWorkstationSettings"),
    // so the whole configuration can be replaced by it.
    [[nodiscard]] bool FileOffersRestore();

    // Why a file cannot be imported from, or "" when it can: it must be readable, sound
    // (no damaged lines) and a settings file of this program (an export file, with
    // [INFO] "Name", or a whole settings file, with [Settings] "UseWorkstationSettings").
    static QString ImportFileProblem(const QString& file);
    // The same for replacing the whole configuration: only a whole settings file will do.
    static QString RestoreFileProblem(const QString& file);
    // Why the file cannot be the file side of this mode, or "": the settings file in use
    // is never an export file (clearing it would delete the settings) nor an import file;
    // in import, ImportFileProblem.
    QString FileSideProblem(const QString& file) const;

    // What to transfer.
    struct Choice
    {
        int entry = AllItems;
        std::array<QStringList, GroupCount> names; // by Group
        bool annotations = false;
        bool jobButtons = false;
        bool templates = false;
    };
    // Offers the job-button page lines and returns the chosen line positions (from 0),
    // or nothing when the operator cancelled.
    using PageChooser = std::function<std::optional<QList<int32_t>>(
        const QString& caption, const QString& prompt, const QStringList& lines)>;
    void setPageChooser(PageChooser chooser) { m_pageChooser = std::move(chooser); }
    // The progress window the transfer shows (none: no progress is shown).
    void setProgress(ProgressReport* progress) { m_progress = progress; }
    // Buttons on one job-button page of the main window.
    void setButtonsPerPage(int32_t count) { m_buttonsPerPage = count; }

    // Copies the chosen items (every item with AllItems), pages, annotations and (with
    // templates) ZDX template images from the source side to the target side; every step
    // runs even when an earlier one failed. True when all succeeded. The progress window
    // is shown, and left for the caller to complete.
    [[nodiscard]] bool TransferSettings(const Choice& choice);
    // The export of the action button: the whole-file backup for WholeConfiguration, else
    // (after deleting the export file when clearExisting) the transfer into the file,
    // when the folder may be written. The progress completes with "Export Successful" or
    // the reason of the failure.
    [[nodiscard]] bool ExportToFolder(const Choice& choice, bool clearExisting);
    // The import of chosen items (AllItems, SelectedItems): the transfer, completed with
    // "Import Successful" or "Import Failed".
    [[nodiscard]] bool ImportItems(const Choice& choice);
    // Copies the template image of each named ZDX of the running configuration: export
    // from the templates folder into the export folder, import from the import file's
    // folder into the templates folder. A template name that is not a plain file name is
    // skipped (logged); so is a missing source.
    [[nodiscard]] bool TransferImages(const QStringList& zdxNames);

    // Copies the whole settings file to the export file (and with templates every ZDX's
    // template image). True when the copy succeeded.
    [[nodiscard]] bool BackupWholeFile(bool templates);

    struct [[nodiscard]] RestoreOutcome
    {
        bool replaced = false;
        QString reason;      // why the file was refused or the replacement failed
        QStringList backups; // the copies of the old settings file
        // Replaced, but not every ZDX template image came in (each one missing is logged).
        bool imagesMissing = false;
    };
    // Replaces the whole configuration by the import file, as described above; then, with
    // templates, brings in every ZDX's template image.
    RestoreOutcome RestoreWholeConfiguration(bool templates);

    // One line a job-button page from the 28 group names: "Page 2: A/B", "Page 3: C",
    // "Page 4".
    static QStringList JobButtonPageLabels(const QStringList& groupNames);
    // The export file name of what the operator typed: trimmed; no base name gives the
    // settings file's name; the extension is always "cfg".
    static QString ExportFileName(const QString& typed, const QString& mainFileName);
    // The settings file's name with a time stamp: "YYYYMMDD_hhnnss_" before the name (own
    // folder) and "_yyyymmdd_hhnnss" after the base name (backup folder).
    static QString StampedPrefixName(const QString& fileName, const QDateTime& when);
    static QString StampedSuffixName(const QString& fileName, const QDateTime& when);

    // The counter the progress window shows while items are copied.
    int32_t ProgressCounter() const { return m_counter; }

private:
    class NoProgress;
    ProgressReport& progress();
    // The progress window with its caption, first status and step count (closing by the
    // user's choice after the transfer's delay).
    void showProgress(const QString& caption, const QString& status, int32_t total);
    void closeFile();
    void listenToCopies();
    void showCopying(const QString& word, const QString& name);
    [[nodiscard]] bool copyGroup(int group, const QStringList& names);
    [[nodiscard]] bool exportJobButtons(const Choice& choice);
    [[nodiscard]] bool exportAnnotationsAndInfo(const Choice& choice);
    [[nodiscard]] bool importJobButtons(const Choice& choice);
    [[nodiscard]] bool importAnnotations(const Choice& choice);

    VelmoraSettings_Class& m_root;
    bool m_exportMode = true;
    std::unique_ptr<SettingsStore_Class> m_fileStore;
    std::unique_ptr<JobsSettings_Collection> m_fileJobs;
    std::unique_ptr<ZDX_Collection> m_fileZdxs;
    std::unique_ptr<Uploads_Collection> m_fileUploads;
    std::unique_ptr<Routing_Collection> m_fileRoutes;
    std::unique_ptr<Report_Collection> m_fileReports;
    std::unique_ptr<Barcode_Collection> m_fileBarcodes;
    PageChooser m_pageChooser;
    ProgressReport* m_progress = nullptr;
    std::unique_ptr<ProgressReport> m_noProgress;
    int32_t m_buttonsPerPage = 14;
    int32_t m_counter = 0;
};
