#pragma once
// The start-up run of a routing road: a fresh workstation, the routing state reset before
// and after, and the modal windows the program shows answered by the test: the Routing
// Admin window by answerRouteWindow, any other by answerModal (their names recorded in
// modals).

#include "audit/Audit_Code_Database.h"
#include "routing/admin/Route_Form.h"
#include "routing/engine/RoutingGlobals.h"
#include "startup/StartUpTestSupport.h"

#include <QDateTime>
#include <QTest>

#include <functional>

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
    virtual int answerRouteWindow(Route_Form&) { return 0; }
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

private:
    ModalHook routeHook;
};
