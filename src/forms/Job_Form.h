#pragma once
// The job window for an operator's action: the current job's name and the job list that
// makes another job current, the page the scan starts at and the number of pages to scan,
// a Scan button that starts the session through the scan call its caller hands in, and the
// import buttons of a job that imports a file ("Import") or works its input folder
// (" &Import"), each through its own call. Editing jobs is not part of this window.
//
// Pages to scan belong to the job: for a new document or an append, the box shows the
// count of the job the window shows, again whenever another job becomes current in it
// (the job list, or the job a SCAN or IMPORT start names).
//
// One window serves one action: the caller makes it, hands in the calls and shows it
// with ShowActionsForm or ShowRestricted. A program started in SCAN or IMPORT mode makes
// the job it named the current job when the window opens; in IMPORT mode the window runs
// the job's import at once and is shown only when that did not happen (an import that
// opened the input queue closed the window, whatever the queue brought).

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>

class JobSettings_Class;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class Job_Form : public QDialog
{
    Q_OBJECT
public:
    // Starts the scan session from a first page (0: append or a new document) for a number
    // of pages; true when the session ran.
    using ScanCall = std::function<bool(int32_t firstPage, int32_t pagesToScan)>;

    explicit Job_Form(QWidget* parent = nullptr);

    void setScanCall(ScanCall call) { m_scan = std::move(call); }
    // An import of the current job; true when it brought pages (a file) or started (the
    // input folder).
    using ImportCall = std::function<bool()>;
    void setImportFileCall(ImportCall call) { m_importFile = std::move(call); }
    void setImportFolderCall(ImportCall call) { m_importFolder = std::move(call); }
    void setJobName(const QString& name);

    // Shows the window modally for an action ("", "INSERT" or "REPLACE") with the boxes
    // filled; true when a scan ran from it.
    bool ShowActionsForm(const QString& actionName, int32_t startingPage, int32_t pagesToScan);
    // Shows the window modally for a new document (starting page 0). Restrictions 0 and 1
    // lock the job list; 2 (the operator's form) and any other leave it usable; this window
    // offers nothing else a restriction could lock. pagesToScan 0: the current job's own
    // count. True when a scan ran from it.
    bool ShowRestricted(int32_t restrictionType, int32_t pagesToScan);
    // The restriction of a window shown in full.
    static constexpr int32_t NoRestriction = -1;

    // The pages a scan of this job asks for: its PagesToScan (at least 1) when it feeds
    // from the document feeder (UseADF) or asks for several pages without one (UseNMFD),
    // else one page.
    static int32_t JobPagesToScan(JobSettings_Class& job);

    QString ActionName() const { return m_action; }
    // The boxes as numbers: 0 when a box does not hold a whole number.
    int32_t StartingPage() const;
    int32_t PagesToScan() const;

    // Scan: runs the scan call with the boxes; the window closes when the session ran.
    void Scan_Button_Click();
    // "Import" and " &Import": run their call; the window closes when it succeeded.
    void cmdImportFile_Click();
    void cmdImportDir_Click();
    // The job list: the chosen job becomes the current job and the window shows it.
    void lstSettings_Click();
    // "&Close": the window closes without an action. The main window closes it so when it
    // opens the input queue.
    void cmdExit_Click();

    QLabel* lblJobName = nullptr;
    QComboBox* lstSettings = nullptr;
    QLabel* lblStartingPage = nullptr;
    QLineEdit* StartingPage_TextBox = nullptr;
    QLabel* lblPagesToScan = nullptr;
    QLineEdit* PagesToScan_TextBox = nullptr;
    QPushButton* cmdImportFile = nullptr;
    QPushButton* cmdImportDir = nullptr;
    QPushButton* Scan_Button = nullptr;
    QPushButton* cmdExit = nullptr;

private:
    bool show(const QString& action, int32_t startingPage, int32_t pagesToScan);
    // The job a SCAN or IMPORT start named becomes the current job; true when it did.
    bool takeStartModeJob();
    // The job list filled with the jobs, the current one chosen.
    void fillJobList();
    // The window shows the current job: its name, its import buttons and, with countFromJob
    // and unless the action is an insert or a replace, its pages to scan.
    void showCurrentJob(bool countFromJob);
    // The job becomes the current job and the main window's caption names it.
    void makeCurrentJob(const QString& name);
    // The import buttons by the current job's import settings.
    void showImportButtons();
    // Runs an import call; true (the window done) when it succeeded.
    bool runImport(const ImportCall& call, const QString& procedure);

    ScanCall m_scan;
    ImportCall m_importFile;
    ImportCall m_importFolder;
    QString m_action;
    bool m_scanned = false;
    bool m_closed = false; // closed by "&Close" (or by the main window) since it was shown
};
