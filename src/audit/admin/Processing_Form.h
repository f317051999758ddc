#pragma once
// The batch list window: the first window of the BATCH and NOBATCH modes. It lists the
// library's batches (DOCSADM.SI_BATCH through BatchTable_Class) by one of twelve filters
// and lets the library user create, open, view or QA, profile, mail, delete and unlock
// them. Closing it ends the program.
//
// The rules it applies (filters and their criteria, which commands a row allows, the
// refresh count-down, the e-mail link) are BatchListRules'; the main window is reached
// through BatchWindowHost.

#include "audit/library/BatchListRules.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QTableWidget;
class QTimer;

class Processing_Form : public QWidget
{
    Q_OBJECT
public:
    explicit Processing_Form(QWidget* parent = nullptr);
    ~Processing_Form() override;

    // The loaded batch list window, null when none.
    static Processing_Form* instance();

    // Re-runs the selected filter's query and refills the grid, the highlighted batch
    // highlighted again; vbCalledBySort: started by a header click.
    void RefreshBatchList(bool vbCalledBySort);
    // Locks the highlighted batch for the current user and opens it in the batch details
    // window in edit mode.
    void OpenCurrentBatch();
    // Re-reads the highlighted batch from the library and rewrites its row.
    void lxUpdateCurrentRow();

    // Minutes left until the next automatic refresh.
    int16_t mnMinutesToRefresh = 0;

    // ---- Controls ----
    QTableWidget* grdBatch = nullptr;
    QComboBox* cboType = nullptr;
    QComboBox* cboAdvQryUser = nullptr;
    QLineEdit* txtQryName = nullptr;
    QLabel* lblAvailable = nullptr;
    QLabel* lblStatus = nullptr;
    QTimer* timRefreshRate = nullptr;
    QPushButton* cmdEmail = nullptr;
    QPushButton* cmdCreate = nullptr;
    QPushButton* cmdOpen = nullptr;
    QPushButton* cmdView = nullptr;
    QPushButton* cmdProfile = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdUnlock = nullptr;
    QPushButton* cmdQuery = nullptr;
    QPushButton* cmdExit = nullptr;
    QMenuBar* menuBar = nullptr;
    QMenu* mnuAdmin = nullptr;
    QMenu* mnuReports = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuAdmin_RefreshRate = nullptr;
    QAction* mnuAdmin_Settings = nullptr;
    QAction* mnuReports_Audit = nullptr;
    QAction* mnuReports_Statistics = nullptr;
    QAction* mnuHelp_About = nullptr;
    QAction* mnuHelp_UserGuide = nullptr;

    // The grid shows no batch (the list is empty): every handler asks this.
    [[nodiscard]] bool ListIsEmpty() const;
    // The highlighted data row, -1 when none.
    int HighlightedRow() const;
    // The settings key of the window's place.
    static constexpr const char* PositionKey = "Processing";

    // The batch commands, as their buttons run them.
    void cmdCreate_Click();
    void cmdOpen_Click();
    void cmdView_Click();
    void cmdProfile_Click();
    void cmdEmail_Click();
    void cmdDelete_Click();
    void cmdUnlock_Click();
    void cmdQuery_Click();
    void cmdExit_Click();
    // One tick of the minute timer.
    void timRefreshRate_Timer();

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void buildControls();
    void buildMenus();
    void layoutControls();
    void setColumnWidthsFromSettings();
    void saveColumnWidths();
    // The batch details window and the main window close as their own closes close them,
    // giving back the batch they work on; false when one of them stays open.
    [[nodiscard]] bool closeBatchWindows();

    // The filter box.
    void cboType_Click();
    void fillUserBox(int32_t filter);
    QString chosenUserId() const;
    QString chosenUserName() const;
    BatchListRules::FilterInput shownInput() const;
    QString listCaption() const;

    // The grid.
    void emptyList();
    void addRow(const QString& line);
    void grdBatch_Click();
    void grdBatch_HeaderClick(int column);
    void grdBatch_DblClick();
    void applyButtonRules();
    BatchListRules::Role role() const;
    QString cell(int row, int column) const;
    // The row key (SYSTEM_ID) of a listed row, "" when the library gave none.
    QString rowSystemId(int row) const;
    // The batch of a listed row, chosen in the program-wide batch table by its row key so
    // that the command acts on that row; its name.
    QString chooseRow(int row);
    BatchListRules::RowCells rowCells(int row) const;
    QString myFullName() const;

    // The steps the batch commands share.
    [[nodiscard]] bool fetchBatchImage(const QString& batchName);
    QString batchImagePath(const QString& batchName) const;
    QString workFile() const;
    // LockBatch for the current user; when someone else holds the batch: the "Locked
    // Batch" warning naming the holder, the list refreshed and the window enabled.
    [[nodiscard]] bool lockOrWarn(const QString& batchName);
    // The refusal of a batch somebody else holds, naming the holder (or the workstation).
    QString lockedPrompt(const QString& batchName) const;
    // The one road by which a batch is taken for work on it: the lock first (lockOrWarn),
    // then what the holder works on is read as the library holds it now: the row (written
    // into the grid's row, its cells in *held) and the image into the work file. A row that
    // cannot be read or an image that cannot be fetched lets the batch go again, and the
    // operator is told. False when the command stops (the window is enabled again).
    [[nodiscard]] bool takeThenFetch(int row, const QString& batchName, BatchListRules::RowCells* held);
    // The batch table's record written into the grid's row.
    void showRecordInRow(int row);
    void finishCommand();

    void mnuAdmin_RefreshRate_Click();
    void mnuAdmin_Settings_Click();
    void mnuReports_Audit_Click();
    void mnuReports_Statistics_Click();
    void mnuHelp_About_Click();
    void mnuHelp_UserGuide_Click();

    // The criteria of the last query run.
    bool m_queryRun = false;
    int m_lastFilter = 0;
    int m_lastUserIndex = -1;
    QString m_lastName;
    // The user ids behind the user box's entries (item data indexes them).
    QStringList m_userIds;
    bool m_loaded = false;
    bool m_closing = false;
    bool m_timerStopped = false;

    static QPointer<Processing_Form> s_instance;
};
