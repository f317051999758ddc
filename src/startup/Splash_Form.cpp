/*
 * Shows the product name and version while start-up runs, and ends the start-up wait in one of two
 * ways. Either the timer started by the constructor runs out, or a print request arrives through
 * the instance server and LinkExecute accepts it. Both ways set SplashWaitOver in Startup(), and
 * whichever comes first wins: once it is set, LinkExecute refuses further requests. An accepted
 * request leaves its file name in Startup() for the start routine; a refused one goes through
 * refuse, which only logs it.
 */
#include "startup/Splash_Form.h"

#include "foundation/Debug_Code.h"
#include "foundation/StartupGlobals.h"
#include "platform/system/InstanceChannel.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

Splash_Form::Splash_Form(QWidget* parent) : QWidget(parent, Qt::SplashScreen)
{
    setObjectName(QStringLiteral("Splash_Form"));
    setFixedSize(420, 240);

    lblProduct = new QLabel(QApplication::applicationName(), this);
    lblProduct->setObjectName(QStringLiteral("lblProduct"));
    lblProduct->setAlignment(Qt::AlignCenter);
    QFont big = lblProduct->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    lblProduct->setFont(big);
    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(lblProduct);
    layout->addWidget(lblVersion);
    layout->addStretch();

    tmrSplash = new QTimer(this);
    tmrSplash->setObjectName(QStringLiteral("tmrSplash"));
    connect(tmrSplash, &QTimer::timeout, this, &Splash_Form::tmrSplash_Timer);

    // Load.
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" - Starting"));
    // Centres the window on the free area of the screen. With a free area of 1920 x 1040 at the
    // origin the centres are (959, 519) and (209, 119), so the window goes to (750, 400). Without
    // a primary screen the place is left to the system.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    lblVersion->setText(QStringLiteral("%1.%2").arg(VELMORA_VERSION_MAJOR).arg(VELMORA_VERSION_MINOR));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(104, 102, 103));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    // The wait counts from construction, not from show(), and runs out only while events are
    // processed.
    tmrSplash->start(WaitIntervalMs);
}

Splash_Form::~Splash_Form() = default;

void Splash_Form::tmrSplash_Timer()
{
    // A QTimer repeats until it is stopped, so the stop makes this a single tick.
    Startup().SplashWaitOver = true;
    tmrSplash->stop();
}

// Returns false in every case, so that a check in LinkExecute can log and leave in one statement.
bool Splash_Form::refuse(const QString& why, const QString& command)
{
    Debug_Code::LogMessage(QStringLiteral("Splash_Form: request refused, ") + why + QStringLiteral(": ") +
                               command,
                           Debug_Code::Warning);
    return false;
}

bool Splash_Form::LinkExecute(const QString& command)
{
    // For [print("/tmp/a.pdf")] the verb is found at 0, the opening quote at 7 and the closing one
    // at 18, so the name is the 10 characters from 8 on.
    const qsizetype verb = command.indexOf(QLatin1String("[PRINT("), 0, Qt::CaseInsensitive);
    if (verb < 0) return refuse(QStringLiteral("not a print request"), command);
    // The file name is the first double-quoted text of the print command itself.
    const qsizetype open = command.indexOf(u'"', verb);
    if (open < 0) return refuse(QStringLiteral("the print request names no file in double quotes"), command);
    const qsizetype close = command.indexOf(u'"', open + 1);
    if (close < 0)
        return refuse(QStringLiteral("the file name of the print request has no closing quote"), command);
    const QString file = command.mid(open + 1, close - open - 1);
    const QFileInfo info(file);
    // A relative name would be read against this program's folder, not the sender's.
    if (!file.isEmpty() && info.isRelative())
        return refuse(QStringLiteral("the file to print is not named by its full path"), command);
    if (!info.isFile()) {
        // An empty name passes the relative-path check above so that it gets its own reason here.
        // The order counts: a folder also exists, so isDir() is asked before exists().
        const QString why = file.isEmpty()  ? QStringLiteral("the print request names no file")
                            : info.isDir()  ? QStringLiteral("the print request names a folder")
                            : info.exists() ? QStringLiteral("the print request names no regular file")
                                            : QStringLiteral("the file to print does not exist");
        return refuse(why, command);
    }
    StartupGlobals& g = Startup();
    // Once the wait is over start-up has chosen its road; a late request would undo it.
    if (g.SplashWaitOver) return refuse(QStringLiteral("start-up is no longer waiting"), command);
    if (g.PrintRequested)
        return refuse(QStringLiteral("a print request for ") + g.PrintRequestFile +
                          QStringLiteral(" is already waiting"),
                      command);

    // Nothing in Startup() is written before this point, which is what lets a refused command
    // leave the state as it was.
    g.PrintRequestFile = file;
    g.PrintRequested = true;
    g.SplashWaitOver = true;
    tmrSplash->stop();
    hide();
    return true;
}

void Splash_Form::ServeRequests(InstanceServer& server)
{
    // The server can outlive this window, so the handler holds a QPointer: once the window is
    // deleted it is null and the command is answered with false.
    server.setHandler([self = QPointer<Splash_Form>(this)](const QString& command) {
        return self && self->LinkExecute(command);
    });
    connect(&server, &InstanceServer::notice, this,
            [](const QString& text) { Debug_Code::LogMessage(text, Debug_Code::Warning); });
}
