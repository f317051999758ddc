#pragma once
// The start-up run of a routing road: a fresh workstation, the routing state reset before
// and after, and the modal windows the program shows answered by the test: the Routing
// Admin window by answerRouteWindow, any other by answerModal (their names recorded in
// modals).

#include "audit/Audit_Code_Database.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "routing/admin/Route_Form.h"
#include "routing/engine/RoutingGlobals.h"
#include "routing/engine/RoutingPickup.h"
#include "startup/StartUpTestSupport.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <string>

#include <gtest/gtest.h>

// The two roads routing starts by: the operator's Run Routing in the Route window (opened
// from the main window's Run menu), and the unattended "-ROUTE Desk" start.
enum class RoutingRoad { RunRoutingButton, RouteStart };
inline std::string routingRoadSuffix(RoutingRoad road)
{
    return road == RoutingRoad::RouteStart ? "_RouteStart" : "_RunRouting";
}

class RoutingStartUpTest : public StartUpRunTest<>
{
protected:
    void SetUp() override
    {
        removeDataFolders();
        StartUpRunTest::SetUp();
        RoutingState() = RoutingGlobals{};
        routeHook = MsgBoxTesting::setModalHook([this](QWidget& window) {
            modals << window.objectName();
            if (auto* route = qobject_cast<Route_Form*>(&window)) return answerRouteWindow(*route);
            return answerModal(window);
        });
    }
    void TearDown() override
    {
        Audit_Code::DropWriterConnection();
        MsgBoxTesting::setModalHook(routeHook);
        StartUpRunTest::TearDown();
        RoutingState() = RoutingGlobals{};
    }
    // Runs whileUp, if set, while the Route window is up.
    virtual int answerRouteWindow(Route_Form& route)
    {
        if (whileUp) whileUp(route);
        return 0;
    }
    // Lets the window route until done() holds or a few minutes have gone.
    static bool routeUntil(const std::function<bool()>& done)
    {
        const QDateTime giveUp = QDateTime::currentDateTime().addSecs(120);
        while (!done()) {
            if (QDateTime::currentDateTime() > giveUp) return false;
            QTest::qWait(50);
        }
        return true;
    }
    virtual int answerModal(QWidget&) { return 0; }

    // Starts the program on the road (the route "Desk"); answerRouteWindow runs while the
    // Route window is up.
    void startRouting(RoutingRoad road)
    {
        int exitCode = -1;
        if (road == RoutingRoad::RouteStart) {
            ASSERT_TRUE(Globals_Code::StartUp(QStringLiteral("-ROUTE Desk"), &exitCode, program.path()));
            return;
        }
        ASSERT_TRUE(Globals_Code::StartUp(QString(), &exitCode, program.path()));
        ASSERT_NE(Main_Form::instance(), nullptr);
        QAction* item = Main_Form::instance()->menus->mnuRun[2];
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        EXPECT_EQ(modals.count(QStringLiteral("Route_Form")), 1);
    }
    // What the Route window showed when a "-ROUTE Desk" run settled, or gave up.
    struct SettledRun
    {
        bool settled = false;
        QString count;  // "Routed: n"
        QString status; // the job status line
    };
    // Starts "-ROUTE Desk" and routes until the inbox and the work folder hold no file, the
    // window says Waiting.. and finished(window) holds.
    void routeDeskUntilSettled(const QString& inbox, const std::function<bool(Route_Form&)>& finished,
                               SettledRun& run)
    {
        whileUp = [&](Route_Form& w) {
            run.settled = routeUntil([&] {
                return filesIn(inbox).isEmpty() && filesIn(Routing_Code::RouteWorkFolder()).isEmpty() &&
                       w.txtJobStatusValue->text().startsWith(QStringLiteral("Waiting..")) && finished(w);
            });
            run.count = w.lblRouteCount->text();
            run.status = w.txtJobStatusValue->text();
        };
        int exitCode = -1;
        const bool started = Globals_Code::StartUp(QStringLiteral("-ROUTE Desk"), &exitCode, program.path());
        whileUp = nullptr; // it holds this call's arguments
        ASSERT_TRUE(started);
    }

    // In answerRouteWindow: on the button road the operator presses Run Routing, and at the
    // end Stop Routing and Exit; "-ROUTE" routes by itself and ends when the test returns.
    static void pressRunRouting(Route_Form& w, RoutingRoad road)
    {
        if (road != RoutingRoad::RunRoutingButton) return;
        w.show();
        w.cmdStartRouting->click();
    }
    static void stopRouting(Route_Form& w, RoutingRoad road)
    {
        if (road != RoutingRoad::RunRoutingButton) return;
        w.cmdStopRouting->click();
        w.CmdExit->click();
    }
    // The lines of today's error.log of a folder route's error folder.
    static QStringList todaysErrorLines(const QString& errorFolder)
    {
        return QString::fromUtf8(TempFolder::read(errorFolder + u'/' +
                                                  QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                                                  QStringLiteral("/error.log")))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    // A path as a settings file quotes it.
    static QByteArray quotedPath(const QString& path) { return "\"" + path.toUtf8() + "\""; }
    // The names of the files in a folder, by name.
    static QStringList filesIn(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }

    std::function<void(Route_Form&)> whileUp;

private:
    ModalHook routeHook;
};
