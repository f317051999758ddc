// The routing monitor in the Routing Admin window: Run Routing and the one-second
// countdown to each pass (the timer driven by its timeout signal), Stop Routing, the log
// buttons, Clear Cache, and the route's lock that keeps a second routing copy out.
#include "platform/system/FileLocks.h"
#include "platform/system/Shell.h"
#include "recognition/OCR_Code_SecondEngine.h"
#include "routing/RouteTest.h"
#include "routing/admin/Route_Form.h"
#include "routing/engine/RoutingPass.h"
#include "settings/Route_Class.h"
#include "support/LockingChild.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class RouteFormTest : public RouteTest
{
protected:
    void SetUp() override
    {
        RouteTest::SetUp();
        previousShell = Shell::Testing::setHook([this](const Shell::Request& r) {
            opened << r.target;
            return true;
        });
    }
    void TearDown() override
    {
        Shell::Testing::setHook(previousShell);
        RouteTest::TearDown();
    }
    // One tick of the polling timer, as its timeout signal gives it.
    static void tick(Route_Form& form) { QMetaObject::invokeMethod(form.Polling_Timer, "timeout"); }
    // How many passes have started (each logs its start).
    static int passesStarted()
    {
        int n = 0;
        for (const auto& line : Debug_Code::lines())
            if (line.text == QStringLiteral("Starting Route Test")) ++n;
        return n;
    }
    static QString status(const Route_Form& form) { return form.txtJobStatusValue->text(); }
    static bool editingEnabled(const Route_Form& form)
    {
        return form.fraJob->isEnabled() && form.cmdSave->isEnabled() && form.CmdExit->isEnabled() &&
               form.cmdExplorer->isEnabled() && form.cmdClearImportCache->isEnabled() &&
               form.cmdViewAuditLog->isEnabled() && form.cmdViewErrorLog->isEnabled();
    }

    Shell::Hook previousShell;
    QStringList opened;
};

// PollingInterval 30: the countdown starts at 2, the pass starts at 0, and each later pass
// 30 ticks after the previous one ended.
TEST_F(RouteFormTest, RunRoutingCountsDownToThePass)
{
    useRoute("PollingInterval=30");
    Route_Form form;
    EXPECT_EQ(RoutingState().Monitor, &form);
    EXPECT_EQ(form.cmbRoutingName->currentText(), QStringLiteral("Test"));
    OCR_Code::SecondEngine().OmniPageUseCount = 5;
    form.cmdStartRouting->click();
    EXPECT_EQ(OCR_Code::SecondEngine().OmniPageUseCount, 0) << "the OmniPage objects are made anew";
    EXPECT_TRUE(QFileInfo(RequireUserSettings().RoutingFolder()).isDir());

    EXPECT_TRUE(RoutingState().RoutingActive);
    EXPECT_TRUE(form.Polling_Timer->isActive());
    EXPECT_EQ(form.Polling_Timer->interval(), 1000);
    EXPECT_EQ(status(form), QStringLiteral("Waiting..2 Secs"));
    EXPECT_EQ(form.Route_SSTab->currentIndex(), 2);
    EXPECT_EQ(form.lblRouteCount->text(), QStringLiteral("Routed: 0"));
    EXPECT_TRUE(form.lblStartDateTime->text().startsWith(QStringLiteral("Since: ")));
    EXPECT_FALSE(form.lblStartDateTime->text().endsWith(QStringLiteral("Since: ")));
    EXPECT_FALSE(form.fraJob->isEnabled());
    EXPECT_FALSE(form.cmdSave->isEnabled());
    EXPECT_FALSE(form.cmdViewAuditLog->isEnabled());
    EXPECT_FALSE(form.cmdErrorWarning->isVisible());
    EXPECT_TRUE(form.HoldsRouteLock());

    tick(form);
    EXPECT_EQ(status(form), QStringLiteral("Waiting..1 Secs"));
    EXPECT_EQ(passesStarted(), 0);
    tick(form);
    EXPECT_EQ(passesStarted(), 1);
    EXPECT_EQ(status(form), QStringLiteral("Waiting..30 Secs")) << "the pass ended and counts down again";
    EXPECT_TRUE(form.Polling_Timer->isActive());
    tick(form);
    EXPECT_EQ(status(form), QStringLiteral("Waiting..29 Secs"));
    EXPECT_EQ(passesStarted(), 1);

    form.cmdStopRouting->click();
    EXPECT_FALSE(RoutingState().RoutingActive);
    EXPECT_FALSE(form.Polling_Timer->isActive());
    EXPECT_EQ(status(form), QStringLiteral("Routing Stopped"));
    EXPECT_TRUE(editingEnabled(form));
    EXPECT_FALSE(form.HoldsRouteLock()) << "Stop Routing gives the route's lock back";
    tick(form);
    EXPECT_EQ(passesStarted(), 1) << "ticks do nothing once routing is stopped";
}

// PollingInterval 1: the countdown starts at 1 and the first tick starts the pass.
TEST_F(RouteFormTest, IntervalOneStartsThePassAtTheFirstTick)
{
    useRoute("PollingInterval=1");
    Route_Form form;
    form.cmdStartRouting->click();
    EXPECT_EQ(status(form), QStringLiteral("Waiting..1 Secs"));
    EXPECT_EQ(RoutingState().PollingCountdown, 1);
    tick(form);
    EXPECT_EQ(passesStarted(), 1);
    EXPECT_EQ(RoutingState().PollingCountdown, 1);
    tick(form);
    EXPECT_EQ(passesStarted(), 2);
}

// A polling interval below 1 second from an older settings file: Run Routing polls with the
// default 5 seconds and the debug log says why; no box waits.
TEST_F(RouteFormTest, IntervalBelowOneSecondPollsWithTheDefault)
{
    for (const char* stored : {"PollingInterval=0", "PollingInterval=-5"}) {
        SCOPED_TRACE(stored);
        useRoute(stored);
        const auto saidWhy = [] {
            int n = 0;
            for (const auto& line : Debug_Code::lines())
                if (line.text.contains(QStringLiteral("routing polls every 5 seconds"))) ++n;
            return n;
        };
        const int saidBefore = saidWhy(), passesBefore = passesStarted();
        Route_Form form;
        form.cmdStartRouting->click();
        EXPECT_TRUE(RoutingState().RoutingActive);
        EXPECT_TRUE(form.Polling_Timer->isActive());
        EXPECT_EQ(status(form), QStringLiteral("Waiting..2 Secs"));
        EXPECT_TRUE(boxes.requests().isEmpty());
        EXPECT_EQ(saidWhy(), saidBefore + 1);
        tick(form);
        tick(form);
        EXPECT_EQ(passesStarted(), passesBefore + 1);
        tick(form);
        EXPECT_EQ(status(form), QStringLiteral("Waiting..4 Secs")) << "the next pass counts down from 5";
        for (int i = 0; i < 4; ++i)
            tick(form);
        EXPECT_EQ(passesStarted(), passesBefore + 2);
        form.cmdStopRouting->click();
        EXPECT_TRUE(editingEnabled(form));
    }
}

// A log button while routing waits stops routing, then opens today's log with the
// desktop's viewer; a log not written yet gets its warning. Errors Logged opens the error
// log too.
TEST_F(RouteFormTest, LogButtonsStopRoutingAndOpenTodaysLog)
{
    useRoute("PollingInterval=30");
    const QString auditLog = audit.write(today() + QStringLiteral("/audit.log"), "line\r\n");
    Route_Form form;
    form.cmdStartRouting->click();
    ASSERT_TRUE(RoutingState().RoutingActive);
    form.cmdViewAuditLog_Click(); // disabled while routing: the button's click, as the Part has it
    EXPECT_FALSE(RoutingState().RoutingActive);
    EXPECT_EQ(status(form), QStringLiteral("Routing Stopped"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QUrl(opened.first()).toLocalFile(), auditLog);
    EXPECT_TRUE(boxes.requests().isEmpty());

    const struct
    {
        QPushButton* button;
        const char* warning;
    } missing[] = {{form.cmdViewErrorLog, "Error.log has not been created yet"},
                   {form.cmdErrorWarning, "Error.log has not been created yet"}};
    for (const auto& m : missing) {
        MsgBoxRecorder answered;
        m.button->click();
        EXPECT_EQ(answered.prompts(), QStringList{QString::fromUtf8(m.warning)});
    }
    QFile::remove(auditLog);
    MsgBoxRecorder answered;
    form.cmdViewAuditLog->click();
    EXPECT_EQ(answered.prompts(),
              QStringList{QStringLiteral("Audit.log has not been created yet, please enable logging")});
    EXPECT_EQ(opened.size(), 1);
}

// A desktop that opens nothing: Audit Log, Error Log, Errors Logged (today's logs) and
// Explorer (the logging folder) each say what could not be opened and why.
TEST_F(RouteFormTest, LogButtonsAndExplorerSayWhenTheDesktopCannotOpen)
{
    useRoute("");
    const QString auditLog = audit.write(today() + QStringLiteral("/audit.log"), "line\r\n");
    const QString errorLog = errors.write(today() + QStringLiteral("/error.log"), "line\r\n");
    Shell::Testing::setHook([this](const Shell::Request& r) {
        opened << r.target;
        return false;
    });
    Route_Form form;
    form.cmdErrorWarning->show();
    const struct
    {
        QPushButton* button;
        QString said;
    } cases[] = {
        {form.cmdViewAuditLog, QStringLiteral("The file ") + auditLog},
        {form.cmdViewErrorLog, QStringLiteral("The file ") + errorLog},
        {form.cmdErrorWarning, QStringLiteral("The file ") + errorLog},
        {form.cmdExplorer, QStringLiteral("The folder ") + audit.path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        MsgBoxRecorder answered;
        c.button->click();
        ASSERT_EQ(answered.prompts().size(), 1) << answered.prompts().join(u'|').toStdString();
        EXPECT_TRUE(answered.prompts()[0].startsWith(c.said + QStringLiteral(" could not be opened: ")))
            << answered.prompts()[0].toStdString();
    }
    EXPECT_EQ(opened.size(), 4);
}

// Clear Cache empties the route's work folder after Yes (its lock files too), keeps it
// after No, and creates a missing one.
TEST_F(RouteFormTest, ClearCacheEmptiesTheRouteWorkFolderAfterYes)
{
    useRoute("");
    Route_Form form;
    const QString work = RequireUserSettings().RoutFlowFolder() + QStringLiteral("/Test");
    ASSERT_FALSE(QFileInfo::exists(work));
    boxes.queueAnswer(MsgBoxResult::Yes);
    form.cmdClearImportCache->click();
    EXPECT_TRUE(QFileInfo(work).isDir()) << "a missing work folder is created";

    QDir().mkpath(work + QStringLiteral("/lock"));
    for (const char* name : {"/a.tif", "/b.tif.bad", "/lock/enhanced.lck", "/lock/importdirname.txt"}) {
        QFile f(work + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    boxes.queueAnswer(MsgBoxResult::No);
    form.cmdClearImportCache->click();
    EXPECT_EQ(QDir(work).entryList(QDir::Files).size(), 2) << "No keeps the work folder";
    boxes.queueAnswer(MsgBoxResult::Yes);
    form.cmdClearImportCache->click();
    EXPECT_TRUE(QDir(work).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(work + QStringLiteral("/lock")).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(boxes.prompts().count(QStringLiteral("Are you sure you want to clear the import cache?")), 3);
}

// A second process routing the route holds its lock: Run Routing refuses with the
// message and starts nothing. Once that process has been killed its stale lock is taken
// over. The lock is released when the window closes.
TEST_F(RouteFormTest, AnotherProcessRoutingTheRouteKeepsRunRoutingOut)
{
    useRoute("PollingInterval=30");
    Route_Form form;
    const QString lockFile = Route_Form::RouteLockFile(QStringLiteral("Test"));
    QDir().mkpath(QFileInfo(lockFile).absolutePath());
    LockingChild other(lockFile);
    ASSERT_TRUE(other.locked());

    form.cmdStartRouting->click();
    EXPECT_EQ(boxes.prompts(),
              QStringList{QStringLiteral("Please stop the ") + QCoreApplication::applicationName() +
                          QStringLiteral(" Routing service, before running this program from the Run Routing "
                                         "button!")});
    EXPECT_FALSE(RoutingState().RoutingActive);
    EXPECT_FALSE(form.Polling_Timer->isActive());
    EXPECT_TRUE(editingEnabled(form)) << "nothing else changes";
    EXPECT_FALSE(form.HoldsRouteLock());

    other.kill();
    form.cmdStartRouting->click();
    EXPECT_TRUE(RoutingState().RoutingActive);
    EXPECT_TRUE(form.HoldsRouteLock());
    EXPECT_EQ(boxes.prompts().size(), 1);

    form.CmdExit->setEnabled(true);
    form.CmdExit->click();
    EXPECT_FALSE(form.HoldsRouteLock()) << "closing the window gives the lock back";
    EXPECT_FALSE(RoutingState().RoutingActive);
    FileLocks::FolderLock probe(lockFile);
    EXPECT_EQ(probe.tryLock(), FileLocks::FolderLock::State::Held);
}

} // namespace

namespace {

// The routing window is "loaded" for the engine (TIFF conversion writes its failures into
// the routing logs then) while it exists and is on screen.
TEST_F(RouteFormTest, TheWindowIsLoadedForTheEngineWhileItIsShown)
{
    RoutingState().Monitor = nullptr;
    EXPECT_FALSE(Routing_Code::IsRouteFormLoaded());
    {
        Route_Form form;
        EXPECT_FALSE(Routing_Code::IsRouteFormLoaded()) << "not on screen yet";
        form.show();
        EXPECT_TRUE(Routing_Code::IsRouteFormLoaded());
        form.hide();
        EXPECT_FALSE(Routing_Code::IsRouteFormLoaded());
    }
    EXPECT_EQ(RoutingState().Monitor, nullptr);
    EXPECT_FALSE(Routing_Code::IsRouteFormLoaded());
}

} // namespace
