// The Routing Admin window: its controls, its load, the route list, and the routing
// monitor (Run Routing, Stop Routing, the countdown, the logs, Clear Cache, the operations
// the engine reports through).
#include "routing/admin/Route_Form.h"
#include "routing/admin/Route_Form_Parts.h"

#include "forms/FormControls_Code.h"
#include "forms/OpenOnDesktop.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "output/OutputPaths.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PageView.h"
#include "platform/imaging/PixImage.h"
#include "platform/system/FileLocks.h"
#include "platform/system/FileSystem.h"
#include "recognition/OCR_Code_SecondEngine.h"
#include "routing/engine/RoutingGlobals.h"
#include "routing/engine/RoutingLogs.h"
#include "routing/engine/RoutingPass.h"
#include "routing/engine/RoutingPickup.h"
#include "settings/ItemNameRules.h"
#include "settings/RootSettings.h"
#include "settings/Route_Class.h"
#include "settings/Routing_Collection.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

using RouteFormParts::button;
using RouteFormParts::indexed;
using RouteFormParts::kModule;
using RouteFormParts::kPositionKey;
using RouteFormParts::label;

Route_Form::Route_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Route_Form"));
    buildControls();
    RoutingState().Monitor = this;
    FormLoad();
}

Route_Form::~Route_Form()
{
    if (RoutingState().RoutingActive) RoutingState().RoutingActive = false;
    if (RoutingState().Monitor == this) RoutingState().Monitor = nullptr;
    releaseRouteLock();
}

void Route_Form::buildControls()
{
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" - Routing Admin"));
    auto* outer = new QVBoxLayout(this);

    fraJob = new QGroupBox(QStringLiteral("Select/Modify Route Type"), this);
    fraJob->setObjectName(QStringLiteral("fraJob"));
    auto* job = new QGridLayout(fraJob);
    job->addWidget(new QLabel(QStringLiteral("Route Type:"), fraJob), 0, 0);
    cmbRoutingName = new QComboBox(fraJob);
    cmbRoutingName->setObjectName(QStringLiteral("cmbRoutingName"));
    job->addWidget(cmbRoutingName, 0, 1);
    New_Button = button(fraJob, QStringLiteral("New_Button"), QStringLiteral("New"));
    Copy_Button = button(fraJob, QStringLiteral("Copy_Button"), QStringLiteral("Copy"));
    Delete_Button = button(fraJob, QStringLiteral("Delete_Button"), QStringLiteral("Delete"));
    Delete_Button->setToolTip(QStringLiteral("Delete the selected Routing Type"));
    job->addWidget(New_Button, 0, 2);
    job->addWidget(Copy_Button, 0, 3);
    job->addWidget(Delete_Button, 0, 4);
    job->addWidget(new QLabel(QStringLiteral("Job Status:"), fraJob), 1, 0);
    txtJobStatusValue = new QLineEdit(fraJob);
    txtJobStatusValue->setObjectName(QStringLiteral("txtJobStatusValue"));
    txtJobStatusValue->setReadOnly(true);
    job->addWidget(txtJobStatusValue, 1, 1, 1, 4);
    outer->addWidget(fraJob);

    Route_SSTab = new QTabWidget(this);
    Route_SSTab->setObjectName(QStringLiteral("Route_SSTab"));
    const QStringList tabs{QStringLiteral("Import"),     QStringLiteral("Enhancement"),
                           QStringLiteral("Processing"), QStringLiteral("Rules"),
                           QStringLiteral("Logging"),    QStringLiteral("Faxing"),
                           QStringLiteral("ZDX")};
    const QStringList frames{QStringLiteral("Inbound Import Settings"),
                             QStringLiteral("Enhancement"),
                             QStringLiteral("Inbound And Outbound Processing Settings"),
                             QStringLiteral("Inbound Rules Settings"),
                             QStringLiteral("Inbound And Outbound Audit Settings"),
                             QStringLiteral("Outbound Fax Settings"),
                             QStringLiteral("ZDX Template")};
    for (int i = 0; i < tabs.size(); ++i) {
        auto* frame = new QGroupBox(frames[i]);
        frame->setObjectName(indexed("fraRouteOptions", i));
        fraRouteOptions << frame;
        Route_SSTab->addTab(frame, tabs[i]);
    }
    outer->addWidget(Route_SSTab);

    buildImportTab(fraRouteOptions[0]);
    buildEnhancementTab(fraRouteOptions[1]);
    buildProcessingTab(fraRouteOptions[2]);
    buildRulesTab(fraRouteOptions[3]);
    buildLoggingTab(fraRouteOptions[4]);
    buildFaxingTab(fraRouteOptions[5]);

    // ZDX tab: the index rows, element 0 made here.
    m_indexGrid = new QGridLayout(fraRouteOptions[6]);
    addIndexRow(0);
    m_indexRows = 1;

    auto* buttons = new QHBoxLayout;
    cmdStartRouting = button(this, QStringLiteral("cmdStartRouting"), QStringLiteral("&Run Routing"));
    cmdStartRouting->setToolTip(
        QStringLiteral("Run routing in a window, rather than running it as a service"));
    cmdStopRouting = button(this, QStringLiteral("cmdStopRouting"), QStringLiteral("&Stop Routing"));
    cmdViewAuditLog = button(this, QStringLiteral("cmdViewAuditLog"), QStringLiteral("Audit Log"));
    cmdViewErrorLog = button(this, QStringLiteral("cmdViewErrorLog"), QStringLiteral("Error Log"));
    cmdErrorWarning = button(this, QStringLiteral("cmdErrorWarning"), QStringLiteral("Errors Logged"));
    cmdClearImportCache = button(this, QStringLiteral("cmdClearImportCache"), QStringLiteral("Clear Cache"));
    cmdExplorer = button(this, QStringLiteral("cmdExplorer"), QStringLiteral("&Explorer"));
    cmdSave = button(this, QStringLiteral("cmdSave"), QStringLiteral("Save"));
    CmdExit = button(this, QStringLiteral("CmdExit"), QStringLiteral("&Close"));
    for (QPushButton* b : {cmdStartRouting, cmdStopRouting, cmdViewAuditLog, cmdViewErrorLog, cmdErrorWarning,
                           cmdClearImportCache, cmdExplorer, cmdSave, CmdExit}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    cmdErrorWarning->hide();

    Polling_Timer = new QTimer(this);
    Polling_Timer->setObjectName(QStringLiteral("Polling_Timer"));
    Polling_Timer->setInterval(1000);

    connect(cmdStartRouting, &QPushButton::clicked, this, [this] { cmdStartRouting_Click(); });
    connect(cmdStopRouting, &QPushButton::clicked, this, [this] { cmdStopRouting_Click(); });
    connect(cmdViewAuditLog, &QPushButton::clicked, this, [this] { cmdViewAuditLog_Click(); });
    connect(cmdViewErrorLog, &QPushButton::clicked, this, [this] { cmdViewErrorLog_Click(); });
    connect(cmdErrorWarning, &QPushButton::clicked, this, [this] { cmdErrorWarning_Click(); });
    connect(cmdClearImportCache, &QPushButton::clicked, this, [this] { cmdClearImportCache_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { CmdExit_Click(); });
    connect(New_Button, &QPushButton::clicked, this, [this] { AddRoute(QString()); });
    connect(Copy_Button, &QPushButton::clicked, this, [this] { AddRoute(cmbRoutingName->currentText()); });
    connect(Delete_Button, &QPushButton::clicked, this, [this] { Delete_Button_Click(); });
    connect(cmdExplorer, &QPushButton::clicked, this, [this] { cmdExplorer_Click(); });
    connect(Polling_Timer, &QTimer::timeout, this, [this] { Polling_Timer_Timer(); });
    connect(cmbRoutingName, &QComboBox::activated, this, [this] { cmbRoutingName_Click(); });
    connectRouteControls();
    connectRuleControls();
}

QWidget* Route_Form::buildHistoryPanel(QWidget* parent)
{
    auto* panel = new QWidget(parent);
    auto* processing = new QGridLayout(panel);
    processing->setContentsMargins(0, 0, 0, 0);
    lblFileName = label(panel, QStringLiteral("lblFileName"), QString());
    lblRuleMatch = label(panel, QStringLiteral("lblRuleMatch"), QStringLiteral("Matched by Rule:"));
    lblMatchingRule = label(panel, QStringLiteral("lblMatchingRule"), QStringLiteral("_Default"));
    lblRouteCount = label(panel, QStringLiteral("lblRouteCount"), QStringLiteral("Routed: 0"));
    lblStartDateTime = label(panel, QStringLiteral("lblStartDateTime"), QStringLiteral("Since:"));
    processing->addWidget(lblFileName, 0, 0, 1, 2);
    processing->addWidget(lblRuleMatch, 1, 0);
    processing->addWidget(lblMatchingRule, 1, 1);
    processing->addWidget(lblRouteCount, 2, 0);
    processing->addWidget(lblStartDateTime, 2, 1);
    picImage = new PageView(panel);
    picImage->setObjectName(QStringLiteral("picImage"));
    picImage->setFitMode(PageView::FitMode::Window);
    processing->addWidget(picImage, 3, 0);
    txtOCROutput = new QPlainTextEdit(panel);
    txtOCROutput->setObjectName(QStringLiteral("txtOCROutput"));
    processing->addWidget(txtOCROutput, 3, 1);
    return panel;
}

void Route_Form::addIndexRow(int32_t i)
{
    QWidget* z = fraRouteOptions[6];
    auto* name = label(z, indexed("lblIndex", i), QString());
    auto* combo = new QComboBox(z);
    combo->setObjectName(indexed("cmbIndex", i));
    combo->setEditable(true);
    auto* retain = new QCheckBox(QStringLiteral("Retain"), z);
    retain->setObjectName(indexed("ChkIndexRetain", i));
    auto* browse = button(z, indexed("cmdBrowseFolder", i), QStringLiteral("..."));
    auto* cover = new QFrame(z);
    cover->setObjectName(indexed("fraCover", i));
    cover->hide();
    m_indexGrid->addWidget(name, i, 0);
    m_indexGrid->addWidget(combo, i, 1);
    m_indexGrid->addWidget(retain, i, 2);
    m_indexGrid->addWidget(browse, i, 3);
    lblIndex << name;
    cmbIndex << combo;
    ChkIndexRetain << retain;
    cmdBrowseFolder << browse;
    fraCover << cover;
}

// ---- Load, restriction, route list --------------------------------------------------------

void Route_Form::FormLoad()
{
    const QString proc = QStringLiteral("Form_Load");
    bool startMode = false;
    {
        const ScreenPointer::Scope busy;
        RestoreForm();
        FillRouteList();
        fraJob->setEnabled(true);
        clearHistoryLabels();
        Route_SSTab->setTabVisible(6, false);
        TrapAndGoOn(kModule, proc, [&] { startMode = RequireSettings().RouteMode; });
    }
    // The ROUTE start mode routes at once; Run Routing switches the mode off.
    if (startMode) cmdStartRouting_Click();
}

void Route_Form::FillRouteList()
{
    const QString proc = QStringLiteral("FillRouteList");
    QString name;
    TrapAndGoOn(kModule, proc, [&] {
        VelmoraSettings_Class& root = RequireSettings();
        UserSettings_Class& user = root.UserSettings();
        const QSignalBlocker quiet(cmbRoutingName);
        cmbRoutingName->clear();
        for (const QString& route : user.Routes().names())
            if (!route.isEmpty()) cmbRoutingName->addItem(route);
        name = root.RouteMode ? root.AutoStartRouteModeJobType : user.LastRoutingName();
    });
    // Route names have no blanks around them (a name typed on the command line may).
    name = name.trimmed();
    if (name.isEmpty()) name = QStringLiteral("_Default");
    int found = cmbRoutingName->findText(name, Qt::MatchFixedString);
    if (found < 0) {
        MsgBox(QStringLiteral("The supplied route name no longer exists, using default instead!"),
               MsgBoxStyle::Critical);
        found = cmbRoutingName->findText(QStringLiteral("_Default"), Qt::MatchFixedString);
    }
    {
        const QSignalBlocker quiet(cmbRoutingName);
        cmbRoutingName->setCurrentIndex(found);
    }
    cmbRoutingName_Click();
}

void Route_Form::cmbRoutingName_Click()
{
    const QString proc = QStringLiteral("cmbRoutingName_Click");
    const QString name = cmbRoutingName->currentText();
    if (name.isEmpty()) return;
    EnableRuleButtons(false);
    TrapAndGoOn(kModule, proc, [&] { RequireUserSettings().setLastRoutingName(name); });
    // A route not read in full is said: a Save would store what the controls show over it.
    if (!LoadRoute())
        MsgBox(QStringLiteral("The settings of route ") + name +
                   QStringLiteral(" could not be read in full; check them before you save them."),
               MsgBoxStyle::Exclamation);
    // The user settings without their named collections: the routes are saved by the route.
    // Only the route chosen last; one the settings file did not take is logged.
    if (!TrapOr(kModule, proc, false, [&] { return RequireUserSettings().Save(); }))
        Debug_Code::LogError(kModule, proc,
                             QStringLiteral("The route chosen last (") + name +
                                 QStringLiteral(") was not stored in the settings file"));
    EnableRuleButtons(true);
}

// ---- The route's lock ---------------------------------------------------------------------

QString Route_Form::RouteLockFile(const QString& routeName)
{
    return FileSystem::BuildPath(RequireUserSettings().RoutingFolder(),
                                 OutputPaths::CleanComponent(routeName) + QStringLiteral(".routing.lck"));
}

bool Route_Form::HoldsRouteLock() const
{
    return m_routeLock && m_routeLock->isLocked();
}

void Route_Form::releaseRouteLock()
{
    if (m_routeLock) m_routeLock->unlock();
    m_routeLock.reset();
}

// ---- The monitor ----------------------------------------------------------------------------

void Route_Form::clearHistoryLabels()
{
    lblFileName->clear();
    lblRuleMatch->clear();
    lblMatchingRule->clear();
}

void Route_Form::cmdStartRouting_Click()
{
    const QString proc = QStringLiteral("cmdStartRouting_Click");
    // The ROUTE start mode runs the route as stored and asks nothing: a Folder route keeps
    // its rules then. Pressed by the operator, the Save button's question comes first, and
    // Cancel starts nothing.
    bool unattended = false;
    TrapAndGoOn(kModule, proc, [&] { unattended = RequireSettings().RouteMode; });
    if (!unattended && !ConfirmFolderRuleCleanup()) return;
    const QScopedValueRollback keepRules(m_keepFolderRules, unattended);
    fraJob->setCursor(Qt::WaitCursor);

    const QString routeName = cmbRoutingName->currentText();
    // A route named before names were held to what routing's files can hold (an older
    // settings file) cannot be routed: its lock and claim folder cannot be made. Say so,
    // rather than that another process holds the route.
    if (const QString tooLong =
            ItemNameRules::TooLongReason(routeName, RouteFormParts::kRouteFileNameExtraBytes);
        !tooLong.isEmpty()) {
        fraJob->unsetCursor();
        Debug_Code::LoggedMsgBox(QStringLiteral("Route name ") + routeName + u' ' + tooLong +
                                     QStringLiteral(", so it cannot be routed; copy it under a shorter name"),
                                 MsgBoxStyle::Critical);
        return;
    }
    // Another process routing this route holds its lock.
    bool refused = false;
    // A lock that cannot be made (its folder neither) is refused below: nothing routes then.
    TrapAndGoOn(kModule, proc, [&] {
        const QString file = RouteLockFile(routeName);
        if (!QDir().mkpath(QFileInfo(file).absolutePath()))
            Debug_Code::LogError(kModule, proc, QStringLiteral("Cannot create the folder of ") + file);
        if (HoldsRouteLock() && m_routeLock->path() == file) return;
        releaseRouteLock();
        auto lock = std::make_unique<FileLocks::FolderLock>(file);
        const FileLocks::FolderLock::State state = lock->tryLock();
        if (state == FileLocks::FolderLock::State::Held) {
            m_routeLock = std::move(lock);
            return;
        }
        Debug_Code::LogMessage(
            QStringLiteral("Routing of %1 not started: %2").arg(routeName, lock->lastError()),
            Debug_Code::Warning);
        refused = true;
    });
    if (refused || !HoldsRouteLock()) {
        fraJob->unsetCursor();
        Debug_Code::LoggedMsgBox(
            QStringLiteral("Please stop the ") + QApplication::applicationName() +
                QStringLiteral(" Routing service, before running this program from the Run "
                               "Routing button!"),
            MsgBoxStyle::Critical);
        return;
    }

    // The window's route is stored first: a route the operator edited and that was not stored
    // does not run (the edits stay on screen). Started unattended, the route runs as it was
    // read; a save that failed is in the log.
    bool saved = false;
    {
        // Started unattended, the save says what it finds in the log only (a missing source
        // folder: the pass says it too, once, and goes on looking for it).
        std::optional<UnattendedMessagesScope> quiet;
        if (unattended) quiet.emplace();
        saved = SaveRouteAndPosition();
    }
    if (!saved && !unattended) {
        fraJob->unsetCursor();
        releaseRouteLock();
        return;
    }

    Route_SSTab->setCurrentIndex(2);
    TrapAndGoOn(kModule, proc, [&] { RequireSettings().RouteMode = false; });
    for (QPushButton* b :
         {cmdViewAuditLog, cmdViewErrorLog, cmdClearImportCache, cmdExplorer, cmdSave, CmdExit})
        b->setEnabled(false);
    cmdErrorWarning->hide();
    FillRouteList();

    clearHistoryLabels();
    picImage->clear();
    picImage->show();
    txtOCROutput->setPlainText(QString());
    txtOCROutput->setReadOnly(true);
    fraJob->setEnabled(false);

    // The routing work folder: one that cannot be made fails each document's step that needs
    // it, with the reason; here it is logged.
    TrapAndGoOn(kModule, proc, [&] {
        if (!QDir().mkpath(RequireUserSettings().RoutingFolder()))
            Debug_Code::LogError(kModule, proc,
                                 QStringLiteral("Cannot create the routing folder ") +
                                     RequireUserSettings().RoutingFolder());
    });
    Routing_Code::NoteRuleOutputFormats();

    int32_t interval = 0;
    Route_Class* route = nullptr;
    TrapAndGoOn(kModule, proc, [&] {
        route = RequireSettings().CurrentRoute();
        if (route) interval = route->PollingInterval();
    });
    // An interval below 1 second (an older settings file) would never count down to a
    // pass: this run polls with the default instead (the route is left as stored), and the
    // log says why.
    if (route && interval < RouteFormParts::kMinPollingInterval) {
        Debug_Code::LogMessage(
            QStringLiteral("Route %1: the polling interval %2 is not from %3 to %4 seconds; "
                           "routing polls every %5 seconds")
                .arg(routeName)
                .arg(interval)
                .arg(RouteFormParts::kMinPollingInterval)
                .arg(RouteFormParts::kMaxPollingInterval)
                .arg(RouteFormParts::kDefaultPollingInterval),
            Debug_Code::SevereWarning);
        interval = RouteFormParts::kDefaultPollingInterval;
    }
    m_pollingInterval = interval;
    RoutingGlobals& state = RoutingState();
    if (interval <= 0 || state.RoutingActive) {
        // Nothing runs: the lock goes back at once; Stop Routing restores the controls.
        if (!state.RoutingActive) releaseRouteLock();
        return;
    }

    state.RoutedCount = 0;
    state.UnmovableFaxRequests.clear();
    lblRouteCount->setText(QStringLiteral("Routed: 0"));
    lblStartDateTime->setText(QStringLiteral("Since: ") +
                              QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    state.PollingCountdown = qMin(2, interval);
    state.RoutingActive = true;
    // The OmniPage objects are made anew at the first OCR of this run.
    OCR_Code::SecondEngine().OmniPageUseCount = 0;

    Polling_Timer->start();
    UpdateJobStatus(Routing_Code::WaitingStatus(state.PollingCountdown));
    cmdStopRouting->setFocus();
}

void Route_Form::Polling_Timer_Timer()
{
    RoutingGlobals& state = RoutingState();
    if (!state.RoutingActive) return;
    // A pass sets the countdown from the route's interval; one below 1 second counts down
    // from the interval this run took instead.
    if (state.PollingCountdown < 1) state.PollingCountdown = m_pollingInterval;
    --state.PollingCountdown;
    fraJob->setCursor(Qt::WaitCursor);
    if (state.PollingCountdown != 0) {
        UpdateJobStatus(Routing_Code::WaitingStatus(state.PollingCountdown));
        return;
    }
    SetRouteCountLabel(QStringLiteral("Routed: ") + QString::number(state.RoutedCount));
    Routing_Code::RunRouting();
}

void Route_Form::cmdStopRouting_Click()
{
    RoutingState().RoutingActive = false;
    Polling_Timer->stop();
    UpdateJobStatus(QStringLiteral("Routing Stopped"));
    clearHistoryLabels();
    picImage->hide();
    txtOCROutput->hide();
    fraJob->unsetCursor();
    ScreenPointer::set(ScreenPointer::Default);
    fraJob->setEnabled(true);
    Route_SSTab->setEnabled(true);
    for (QPushButton* b :
         {cmdViewAuditLog, cmdViewErrorLog, cmdClearImportCache, cmdExplorer, cmdSave, CmdExit})
        b->setEnabled(true);
    TrapAndGoOn(kModule, QStringLiteral("cmdStopRouting_Click"), [] { Routing_Code::ResetFolderScan(); });
    releaseRouteLock();
    cmdStartRouting->setFocus();
}

void Route_Form::openTodaysLog(const QString& folder, const QString& logName, const QString& missingText)
{
    if (Polling_Timer->isActive()) cmdStopRouting_Click();
    const QString file = FileSystem::BuildPath(Routing_Code::TodaysFolder(folder), logName);
    if (QFileInfo(file).isFile()) {
        DropResult(Form_Code::OpenOnDesktop(file), "OpenOnDesktop tells the operator itself");
    } else {
        MsgBox(missingText, MsgBoxStyle::Exclamation);
    }
}

void Route_Form::cmdViewAuditLog_Click()
{
    openTodaysLog(txtAuditPath->text(), QStringLiteral("audit.log"),
                  QStringLiteral("Audit.log has not been created yet, please enable logging"));
}

void Route_Form::cmdViewErrorLog_Click()
{
    openTodaysLog(txtErrorPath->text(), QStringLiteral("error.log"),
                  QStringLiteral("Error.log has not been created yet"));
}

void Route_Form::cmdErrorWarning_Click()
{
    // Routing goes on while the operator looks: the held documents and their reasons (their
    // error folder may hold no log yet), then the day's error log where there is one.
    const QList<Routing_Code::HeldDocument> held = Routing_Code::HeldDocuments();
    const QString file =
        FileSystem::BuildPath(Routing_Code::TodaysFolder(txtErrorPath->text()), QStringLiteral("error.log"));
    const bool logThere = QFileInfo(file).isFile();
    if (!held.isEmpty()) {
        QString text = QStringLiteral("%1 failed document%2 held in %3 until the error folder can take %4:")
                           .arg(held.size())
                           .arg(held.size() == 1 ? QString() : QStringLiteral("s"))
                           .arg(Routing_Code::HeldDocumentsFolder())
                           .arg(held.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"));
        for (const Routing_Code::HeldDocument& d : held)
            text += QStringLiteral("\n") + FileSystem::GetFileName(d.path) + QStringLiteral(": ") +
                    (d.text.isEmpty() && d.target.isEmpty() ? QStringLiteral("(its reason was not kept)")
                                                            : (d.lineName + d.text + d.target).simplified());
        text +=
            QStringLiteral("\nCorrect the Error Directory on the Logging tab; the next pass moves %1 there.")
                .arg(held.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"));
        MsgBox(text, MsgBoxStyle::Exclamation);
    }
    if (logThere)
        DropResult(Form_Code::OpenOnDesktop(file), "OpenOnDesktop tells the operator itself");
    else if (held.isEmpty())
        MsgBox(QStringLiteral("Error.log has not been created yet"), MsgBoxStyle::Exclamation);
}

void Route_Form::cmdClearImportCache_Click()
{
    const QString proc = QStringLiteral("cmdClearImportCache_Click");
    if (MsgBox(QStringLiteral("Are you sure you want to clear the import cache?"), MsgBoxStyle::YesNo) !=
        MsgBoxResult::Yes)
        return;
    const ScreenPointer::Scope busy;
    const QString name = cmbRoutingName->currentText();
    // The work folder of that route; a name that is not one clean folder name could reach
    // outside the routing work area, and nothing is deleted for it.
    if (name.isEmpty() || OutputPaths::CleanComponent(name) != name) {
        Debug_Code::LogError(
            kModule, proc,
            QStringLiteral("The route name \"%1\" is no folder name; nothing was cleared").arg(name));
        return;
    }
    QString folder;
    TrapAndGoOn(kModule, proc,
                [&] { folder = FileSystem::BuildPath(RequireUserSettings().RoutFlowFolder(), name); });
    if (folder.isEmpty()) return;
    // A cache the operator asked to clear and that was not cleared is said, with what stayed.
    QStringList kept;
    if (!Trap(kModule, proc, [&] {
            if (!QDir().mkpath(folder)) throw AppError(0, kModule, QStringLiteral("Cannot create ") + folder);
        }))
        kept << folder;
    TrapAndGoOn(kModule, proc, [&] {
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
            if (!QFile::remove(file.filePath())) {
                Debug_Code::LogError(kModule, proc, QStringLiteral("Cannot delete ") + file.filePath());
                kept << file.filePath();
            }
    });
    for (const QString& lockFile :
         {QStringLiteral("lock/enhanced.lck"), QStringLiteral("lock/importdirname.txt")})
        TrapAndGoOn(kModule, proc, [&] {
            const QString path = QDir(folder).filePath(lockFile);
            if (QFileInfo::exists(path) && !QFile::remove(path)) {
                Debug_Code::LogError(kModule, proc, QStringLiteral("Cannot delete ") + path);
                kept << path;
            }
        });
    if (!kept.isEmpty())
        MsgBox(QStringLiteral("The import cache was not cleared in full; these stay:\n") + kept.join(u'\n'),
               MsgBoxStyle::Exclamation);
}

// ---- What the engine sets and reads -------------------------------------------------------

bool Route_Form::IsVisible() const
{
    return isVisible();
}

void Route_Form::SetStatusLabels(const QString& fileName, const QString& ruleMatch,
                                 const QString& matchingRule)
{
    lblFileName->setText(fileName);
    lblRuleMatch->setText(ruleMatch);
    lblMatchingRule->setText(matchingRule);
    QCoreApplication::processEvents();
}

void Route_Form::SetRuleMatchLabel(const QString& text)
{
    lblRuleMatch->setText(text);
    QCoreApplication::processEvents();
}

void Route_Form::SetRouteCountLabel(const QString& text)
{
    lblRouteCount->setText(text);
}

QString Route_Form::JobStatus() const
{
    return txtJobStatusValue->text();
}

void Route_Form::UpdateJobStatus(const QString& text)
{
    // A message longer than the box shows its start (what happened, to which document);
    // the whole of it is in the tip.
    txtJobStatusValue->setText(text);
    txtJobStatusValue->setCursorPosition(0);
    txtJobStatusValue->setToolTip(text);
}

void Route_Form::SetOCRText(const QString& text)
{
    txtOCROutput->show();
    txtOCROutput->setPlainText(text);
    QCoreApplication::processEvents();
}

void Route_Form::SetTimerEnabled(bool on)
{
    if (on)
        Polling_Timer->start();
    else
        Polling_Timer->stop();
}

bool Route_Form::TimerEnabled() const
{
    return Polling_Timer->isActive();
}

void Route_Form::SetErrorButtonVisible()
{
    cmdErrorWarning->show();
}

void Route_Form::SetFocusStopRoutingButton()
{
    cmdStopRouting->setFocus();
}

void Route_Form::SetTabIndex(int32_t tab)
{
    Route_SSTab->setCurrentIndex(tab);
}

void Route_Form::SetPicImageToPage(const QString& file, int32_t page)
{
    PixImage image;
    QString error;
    if (ImageFiles::readPage(file, page, &image, nullptr, &error))
        picImage->setImage(std::move(image));
    else
        Debug_Code::LogMessage(
            QStringLiteral("Routing: page %1 of %2 cannot be shown: %3").arg(page).arg(file, error),
            Debug_Code::Warning);
}

void Route_Form::StopRoutingProcess()
{
    cmdStopRouting_Click();
    EnableButtons();
}

void Route_Form::EnableButtons()
{
    for (QPushButton* b : {cmdViewAuditLog, cmdViewErrorLog, cmdExplorer, cmdSave, CmdExit})
        b->setEnabled(true);
}

int32_t Route_Form::IndexRowCount() const
{
    return m_indexRows;
}

void Route_Form::LoadIndexControls()
{
    if (m_indexRows >= cmbIndex.size()) addIndexRow(m_indexRows);
    ++m_indexRows;
}

void Route_Form::UnloadIndexControls()
{
    if (m_indexRows <= 1) return;
    --m_indexRows;
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblIndex.takeLast(), cmbIndex.takeLast(), ChkIndexRetain.takeLast(),
                                         cmdBrowseFolder.takeLast(), fraCover.takeLast()})
        delete w;
}

namespace {
// Field i of the current ZDX, or null.
ZDX_Fields_Collection::FieldPtr currentZdxField(int32_t field)
{
    ZDX_Class* zdx = RequireSettings().CurrentZDX();
    return zdx ? zdx->Fields().item_index(field) : nullptr;
}
constexpr int32_t kTwipsPerPixel = 15;
constexpr int32_t kCharacterTwips = 120; // one character of an index box
} // namespace

void Route_Form::SetIndexLabel(int32_t field)
{
    if (field < 0 || field >= m_indexRows) return;
    TrapAndGoOn(kModule, QStringLiteral("SetIndexLabel"), [&] {
        if (const auto f = currentZdxField(field)) lblIndex[field]->setText(f->Name());
    });
}

void Route_Form::SetIndexLabelsVisible(int32_t field, bool label, bool retain, bool browse)
{
    if (field < 0 || field >= m_indexRows) return;
    lblIndex[field]->setVisible(label);
    ChkIndexRetain[field]->setVisible(retain);
    cmdBrowseFolder[field]->setVisible(browse);
}

void Route_Form::UncheckRetain(int32_t field)
{
    if (field >= 0 && field < m_indexRows) ChkIndexRetain[field]->setChecked(true);
}

void Route_Form::SetupZone(int32_t field, int32_t widthTwips)
{
    if (field < 0 || field >= m_indexRows) return;
    TrapAndGoOn(kModule, QStringLiteral("SetupZone"), [&] {
        const auto f = currentZdxField(field);
        int32_t width = widthTwips;
        if (f && f->MaxLength() > 0) width = kCharacterTwips * (f->MaxLength() + 1) + 360;
        cmbIndex[field]->setFixedWidth(width / kTwipsPerPixel);
        fraCover[field]->setGeometry(cmbIndex[field]->x() + (width - 260) / kTwipsPerPixel,
                                     cmbIndex[field]->y(), 260 / kTwipsPerPixel, cmbIndex[field]->height());
        fraCover[field]->setVisible(cmbIndex[field]->count() == 1 && f && !f->AcceptNonListEntry());
        QPalette palette = lblIndex[field]->palette();
        palette.setColor(QPalette::WindowText, f && f->IsMandatory() ? QColor(255, 0, 0) : QColor(0, 0, 0));
        lblIndex[field]->setPalette(palette);
    });
}

void Route_Form::SetIndexVisible(int32_t field, bool visible, bool locked)
{
    if (field < 0 || field >= m_indexRows) return;
    cmbIndex[field]->setVisible(visible);
    cmbIndex[field]->setEnabled(!locked);
}

void Route_Form::SetIndexList(int32_t field, const QStringList& entries)
{
    if (field < 0 || field >= m_indexRows) return;
    cmbIndex[field]->clear();
    cmbIndex[field]->addItems(entries);
}

QStringList Route_Form::IndexList(int32_t field) const
{
    QStringList out;
    if (field < 0 || field >= m_indexRows) return out;
    for (int i = 0; i < cmbIndex[field]->count(); ++i)
        out << cmbIndex[field]->itemText(i);
    return out;
}

QString Route_Form::IndexText(int32_t field) const
{
    return field >= 0 && field < m_indexRows ? cmbIndex[field]->currentText() : QString();
}

void Route_Form::SetIndexText(int32_t field, const QString& text)
{
    if (field >= 0 && field < m_indexRows) cmbIndex[field]->setEditText(text);
}

void Route_Form::DoEventsTimes(int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        QCoreApplication::processEvents();
}
