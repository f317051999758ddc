#pragma once
// The "Routing Admin" window: the route list, the tabs of the route's settings and the
// routing monitor, which runs unattended routing over the route chosen (Run Routing, Stop
// Routing, the one-second countdown to each pass, the status line and processing history,
// the page and OCR text of the document in hand, today's logs, Clear Cache). The window
// implements the operations the routing engine reports through and is the engine's
// monitor (RoutingState().Monitor) while it exists.
//
// Only one process routes a route at a time: Run Routing takes the route's lock file in
// the routing folder (FileLocks::FolderLock), which any other copy of the program, on this
// computer or another sharing the folder, can see; it is held until Stop Routing or until
// the window closes, and the kernel drops it when the process ends, however it ends.
//
// The route-editing controls of the tabs come with the route editor; the window holds the
// ones the monitor reads (the route list and the log folders).

#include "routing/engine/RouteMonitorHost.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

class PageView;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QGridLayout;

namespace FileLocks {
class FolderLock;
}

class Route_Form : public QDialog, public RouteMonitorHost
{
    Q_OBJECT
public:
    // The window's load: fills the route list and selects the current route (the start
    // mode's route in the ROUTE start mode, where it then presses Run Routing once).
    explicit Route_Form(QWidget* parent = nullptr);
    ~Route_Form() override;

    // Mode 1: the route commands and Save hidden, the route list and the tab frames
    // disabled. Mode 2 (run only): as 1 with the route list enabled. 0: the route list
    // disabled. Any other mode: no restriction. Then shows the window modally.
    void ShowRestricted(int32_t mode);

    // The route list filled and the current route (or the start mode's) selected.
    void FillRouteList();
    // The route's settings into the controls.
    bool LoadRoute();
    // The controls into the current route, which is saved.
    void SaveRoutingName(const QString& name);
    // SaveRoutingName with the route list's text, then the window position ("Route").
    void SaveRouteAndPosition();

    // The monitor's buttons and timer.
    void cmdStartRouting_Click();
    void cmdStopRouting_Click();
    void Polling_Timer_Timer();
    void cmdViewAuditLog_Click();
    void cmdViewErrorLog_Click();
    void cmdClearImportCache_Click();
    void cmbRoutingName_Click();

    // ---- RouteMonitorHost ---------------------------------------------------------------
    bool IsVisible() const override;
    void SetStatusLabels(const QString& fileName, const QString& ruleMatch,
                         const QString& matchingRule) override;
    void SetRuleMatchLabel(const QString& text) override;
    void SetRouteCountLabel(const QString& text) override;
    QString JobStatus() const override;
    void UpdateJobStatus(const QString& text) override;
    void SetOCRText(const QString& text) override;
    void SetTimerEnabled(bool on) override;
    bool TimerEnabled() const override;
    void SetErrorButtonVisible() override;
    void SetFocusStopRoutingButton() override;
    void SetTabIndex(int32_t tab) override;
    void SetPicImageToPage(const QString& file, int32_t page) override;
    void StopRoutingProcess() override;
    void EnableButtons() override;
    int32_t IndexRowCount() const override;
    void LoadIndexControls() override;
    void UnloadIndexControls() override;
    void SetIndexLabel(int32_t field) override;
    void SetIndexLabelsVisible(int32_t field, bool label, bool retain, bool browse) override;
    void UncheckRetain(int32_t field) override;
    void SetupZone(int32_t field, int32_t widthTwips) override;
    void SetIndexVisible(int32_t field, bool visible, bool locked) override;
    void SetIndexList(int32_t field, const QStringList& entries) override;
    QStringList IndexList(int32_t field) const override;
    QString IndexText(int32_t field) const override;
    void SetIndexText(int32_t field, const QString& text) override;
    void DoEventsTimes(int32_t count) override;

    void done(int result) override;

    // The route's lock is held by this window.
    bool HoldsRouteLock() const;
    // The lock file of a route in the routing folder.
    static QString RouteLockFile(const QString& routeName);

    // ---- Controls (objectName = member name; arrays name_i) ------------------------------
    QGroupBox* fraJob = nullptr;
    QComboBox* cmbRoutingName = nullptr;
    QLineEdit* txtJobStatusValue = nullptr;
    QTabWidget* Route_SSTab = nullptr;
    QList<QGroupBox*> fraRouteOptions; // 0 to 6
    QLineEdit* txtAuditPath = nullptr;
    QLineEdit* txtErrorPath = nullptr;

    QLabel* lblFileName = nullptr;
    QLabel* lblRuleMatch = nullptr;
    QLabel* lblMatchingRule = nullptr;
    QLabel* lblRouteCount = nullptr;
    QLabel* lblStartDateTime = nullptr;
    PageView* picImage = nullptr;
    QPlainTextEdit* txtOCROutput = nullptr;

    QPushButton* cmdStartRouting = nullptr;
    QPushButton* cmdStopRouting = nullptr;
    QPushButton* cmdViewAuditLog = nullptr;
    QPushButton* cmdViewErrorLog = nullptr;
    QPushButton* cmdErrorWarning = nullptr;
    QPushButton* cmdClearImportCache = nullptr;
    QPushButton* cmdExplorer = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* CmdExit = nullptr;
    QTimer* Polling_Timer = nullptr;

    // The index rows of a ZDX route (element 0 made with the window).
    QList<QComboBox*> cmbIndex;
    QList<QLabel*> lblIndex;
    QList<QCheckBox*> ChkIndexRetain;
    QList<QPushButton*> cmdBrowseFolder;
    QList<QFrame*> fraCover;

private:
    void buildControls();
    void FormLoad();
    void addIndexRow(int32_t i);
    void clearHistoryLabels();
    void openTodaysLog(const QString& folder, const QString& logName, const QString& missingText);
    void releaseRouteLock();

    QGridLayout* m_indexGrid = nullptr;
    int32_t m_indexRows = 0; // rows loaded: element 0 and those LoadIndexControls added
    std::unique_ptr<FileLocks::FolderLock> m_routeLock;
    bool m_positionSaved = false;
};
