/*
 * Keeps the splash window and the instance channel in one shared record and moves the channel from
 * one window to the next. LoadSplash creates both and lets the splash answer requests;
 * HandOverChannel gives the answering to the main window and deletes the splash; Release ends what
 * is left. Showing, hiding or releasing without a splash does nothing.
 */
#include "startup/StartupWindows.h"

#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "mainwindow/Main_Form.h"
#include "platform/system/InstanceChannel.h"
#include "startup/Splash_Form.h"
#include "startup/StartupHints_Form.h"

#include <QPointer>
#include <QTimer>

#include <memory>

namespace StartupWindows {
namespace {
// The server is owned here. The splash is only watched, so its pointer turns null when the window
// is deleted, and deleting it again is harmless.
struct Held
{
    std::unique_ptr<InstanceServer> server;
    QPointer<Splash_Form> splash;
    int waitMs = Splash_Form::WaitIntervalMs;
};

Held& held()
{
    static Held h;
    return h;
}
} // namespace

void setSplashWaitForTests(int milliseconds)
{
    held().waitMs = milliseconds;
}

void LoadSplash()
{
    Held& h = held();
    delete h.splash.data();
    h.splash = new Splash_Form;
    // The splash constructor has already started its timer with the standard interval, so a
    // different wait needs a restart.
    if (h.waitMs != Splash_Form::WaitIntervalMs) {
        h.splash->tmrSplash->stop();
        h.splash->tmrSplash->setInterval(h.waitMs);
        h.splash->tmrSplash->start();
    }
    // A server from an earlier call is kept, and still listening it is not opened again; only its
    // handler moves to the new splash.
    if (!h.server) h.server = std::make_unique<InstanceServer>();
    h.splash->ServeRequests(*h.server);
    // Without the channel a second start cannot hand its request over; this copy runs on.
    if (!h.server->isListening() && !h.server->listen())
        Debug_Code::LogError(QStringLiteral("Globals_Code"), QStringLiteral("Main"),
                             QStringLiteral("The channel for requests from a second start could not be opened"));
}

void ShowSplash()
{
    if (held().splash) held().splash->show();
}

void HideSplash()
{
    if (held().splash) held().splash->hide();
}

bool SplashShown()
{
    return held().splash && held().splash->isVisible();
}

void HandOverChannel(Main_Form& main)
{
    Held& h = held();
    if (!h.server) return;
    QPointer<Main_Form> window(&main);
    // The new handler is set before the splash is deleted, so the channel does not pass through a
    // stage where its handler points to a deleted window.
    h.server->setHandler(
        [window](const QString& command) { return window && window->Form_LinkExecute(command); });
    delete h.splash.data();
}

void ShowStartupHints(Main_Form* main)
{
    // The inner block destroys the dialog before the import starts; the choice is copied out
    // first.
    bool importFolder = false;
    {
        StartupHints_Form hints;
        ShowModal(hints);
        importFolder = hints.ImportFolderChosen();
    }
    if (importFolder && main)
        DropResult(main->StartFolderImport(), "false means no document was loaded; the import tells its failures");
}

void Release()
{
    Held& h = held();
    delete h.splash.data();
    if (h.server) h.server->close();
    h.server.reset();
}
} // namespace StartupWindows
