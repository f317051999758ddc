/*
 * Records debug messages in memory, shows them in an optional log window and appends them to an
 * optional file. Every message passes through LogMessage, which drops it unless debug mode is on
 * and its level is within the threshold. All functions share one state record without locking, and
 * LogMessage may run the event loop, so other code can log or close the window during a call.
 * Debug mode and the window factory have to be set before StartDebugWindow, which then sets the
 * level and the line limit.
 */
#include "foundation/Debug_Code.h"

#include "foundation/AppError.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/MsgBox.h"
#include "platform/system/FileSystem.h"
#include "platform/system/SystemInfo.h"
#include "platform/text/FormatText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QWidget>

namespace Debug_Code {
namespace {
// The raw window pointer is valid only while windowWidget is not null, so code calls liveWindow()
// before using it. The threshold starts at 0, which drops every message of a positive level until
// SetLogLevel runs.
struct DebugLogState
{
    bool debugMode = false;
    int32_t threshold = 0;
    int32_t lineLimit = 0;
    QString logFile;
    bool fileLogging = false;
    bool inFileAppend = false; // cuts the chain AppendToFile -> LogError -> AppendToFile
    int32_t errors = 0, severe = 0, warnings = 0;
    std::deque<LogLine> lines;
    LogWindow* window = nullptr;
    QPointer<QWidget> windowWidget; // tells when the window was closed and deleted
    QElapsedTimer sinceEvents;      // since the log last let pending window events run
};

DebugLogState& state()
{
    // Created on first use, so that code running during static initialization can already log.
    static DebugLogState s;
    return s;
}

std::function<LogWindow*()>& windowFactory()
{
    static std::function<LogWindow*()> factory;
    return factory;
}

// The log window while its widget lives, else null.
LogWindow* liveWindow()
{
    auto& s = state();
    // QPointer turns null when the widget is deleted, and the raw pointer is dropped with it
    // instead of being left dangling.
    if (s.window && !s.windowWidget) s.window = nullptr;
    return s.window;
}

const QString kDebugCodeModule = QStringLiteral("Debug_Code");

// The log lets pending window events run so that an operator sees each line come in the log
// window and can still use the program's windows (Close, Stop Debugging, a Cancel button)
// while a long task logs. A burst of lines needs no more than a few passes a second: running
// the event loop after every one of thousands of lines (repainting the log window's list each
// time) cost more than the work logged.
constexpr qint64 kEventsIntervalMs = 50;

void letWindowEventsRun()
{
    auto& s = state();
    if (!QCoreApplication::instance()) return;
    if (s.sinceEvents.isValid() && s.sinceEvents.elapsed() < kEventsIntervalMs) return;
    // Restarting the timer before the events run keeps a handler that logs at once from starting a
    // nested pass within the interval.
    s.sinceEvents.start();
    QCoreApplication::processEvents();
}

void trimToLimit()
{
    auto& s = state();
    // A limit of 0 keeps every line.
    if (s.lineLimit <= 0) return;
    while (static_cast<int32_t>(s.lines.size()) > s.lineLimit)
        s.lines.pop_front();
    if (liveWindow()) s.window->trimTo(s.lineLimit);
}

QString productVersion()
{
    return QStringLiteral("%1.%2.%3")
        .arg(VELMORA_VERSION_MAJOR)
        .arg(VELMORA_VERSION_MINOR)
        .arg(VELMORA_VERSION_PATCH);
}
} // namespace

bool IsDebugMode()
{
    return state().debugMode;
}
void setIsDebugMode(bool on)
{
    state().debugMode = on;
}
int32_t threshold()
{
    return state().threshold;
}
int32_t lineCountMax()
{
    return state().lineLimit;
}
bool fileLoggingOn()
{
    return state().fileLogging;
}
QString logFilePath()
{
    return state().logFile;
}
const std::deque<LogLine>& lines()
{
    return state().lines;
}
int32_t errorCount()
{
    return state().errors;
}
int32_t severeWarningCount()
{
    return state().severe;
}
int32_t warningCount()
{
    return state().warnings;
}

QString countersText()
{
    const auto& s = state();
    return QStringLiteral("%1, %2, %3").arg(s.errors).arg(s.severe).arg(s.warnings);
}

QString typeWordFor(int32_t level)
{
    switch (level) {
    case Error:
        return QStringLiteral("ERROR");
    case SevereWarning:
    case Warning:
        return QStringLiteral("WARN");
    default:
        return QStringLiteral("INFO");
    }
}

QString FileLine(int32_t level, const QString& text, const QDateTime& when)
{
    QString body = text;
    // Quotes are doubled and CR LF becomes a space, so that a message forms one quoted field on
    // one line: disk "C" is written as "disk ""C""".
    body.replace(u'"', QStringLiteral("\"\""));
    body.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return typeWordFor(level) + QStringLiteral(",#") +
           FormatText::formatDate(when, QStringLiteral("yyyy\\/MM\\/dd hh:mm:ss")) + QStringLiteral("#,\"") +
           body + u'"';
}

void LogMessage(const QString& text, int32_t level)
{
    auto& s = state();
    // Lower numbers are more serious: a threshold of 8 lets levels 1 to 8 through. Refused
    // messages are not counted either.
    if (!s.debugMode || level > s.threshold) return;

    LogLine line{level, typeWordFor(level), text, QDateTime::currentDateTime()};
    line.text.remove(QChar(0));
    if (level == Error)
        ++s.errors;
    else if (level == SevereWarning)
        ++s.severe;
    else if (level == Warning)
        ++s.warnings;
    s.lines.push_back(line);
    // Counter text is sent only for levels that can change a counter; for the others the window
    // gets an empty string.
    if (liveWindow()) s.window->appendLine(line, level <= Warning ? countersText() : QString());

    if (s.fileLogging && !s.inFileAppend) {
        s.inFileAppend = true;
        const bool written = Common_Functions::AppendToFile(s.logFile, FileLine(level, line.text, line.time));
        s.inFileAppend = false;
        if (!written) {
            // File logging goes off before the notice is logged, so the nested call skips the file
            // and the recursion ends after one step.
            s.fileLogging = false;
            LogMessage(
                QStringLiteral("Cannot write the debug log file \"%1\"; logging to the file is switched off.")
                    .arg(s.logFile),
                SevereWarning);
        }
    }

    trimToLimit();
    // This comes last because a handler run here may close the window, log more lines or reset the
    // state; nothing after it relies on them.
    letWindowEventsRun();
}

void LogError(const QString& module, const QString& procedure, const QString& text)
{
    QString message = module + u'.' + procedure + QStringLiteral(": ");
    // An empty text means the current error is described instead, so such a call belongs where
    // that error is still the current one.
    if (!text.isEmpty())
        message += text;
    else
        message += Err::current().description + QStringLiteral(": ") + QString::number(Err::current().number);
    LogMessage(message, Error);
}

int LoggedMsgBox(const QString& prompt, int buttons, const QString& title, const QString&, int32_t)
{
    // Logging comes before the box, so the prompt is already in the log while the operator has yet
    // to answer.
    LogMessage(prompt, Info);
    return MsgBox(prompt, buttons, title);
}

int LoggedErrorMsgBox(const QString& prompt, int buttons, const QString& title)
{
    LogMessage(prompt, Error);
    return MsgBox(prompt, buttons, title);
}

void SetLogLevel(int32_t levelIndex)
{
    levelIndex = std::clamp(levelIndex, 0, 4);
    // Indexes 0 to 4 become thresholds 1, 2, 4, 8 and 16, so each step up admits one more level.
    state().threshold = 1 << levelIndex;
    if (LogWindow* w = liveWindow()) w->checkLevelItem(levelIndex);
}

void SetLineCountMax(int32_t count)
{
    state().lineLimit = std::max(count, 0);
    if (LogWindow* w = liveWindow()) w->checkLineCacheItem(state().lineLimit);
    trimToLimit();
}

void SetDebugLogFile(const QString& path)
{
    auto& s = state();
    s.logFile = path;
    QFile file(FileSystem::toNative(path));
    // The second exists() accepts a file that vanished between the first test and the removal.
    if (file.exists() && !file.remove() && file.exists())
        return; // cannot empty it: file logging keeps its state
    // A trial append proves the path can be written, and the trial file is removed again; the
    // first logged message then creates the real one.
    if (Common_Functions::AppendToFile(path, QStringLiteral("Log")) && file.exists()) {
        if (file.remove()) {
            s.fileLogging = true;
            return;
        }
    }
    // Switched off before the error is logged, so that LogMessage does not try the file that has
    // just failed.
    s.fileLogging = false;
    LogError(kDebugCodeModule, QStringLiteral("SetDebugLogFile"),
             QStringLiteral("Cannot write the debug log file ") + path);
}

void StartDebugWindow()
{
    auto& s = state();
    if (!s.debugMode) return;
    // A window that is still open is reused; the factory runs only when none is alive.
    if (!liveWindow() && windowFactory()) {
        s.window = windowFactory()();
        s.windowWidget = s.window ? s.window->widget() : nullptr;
    }
    if (!s.window) return;
    // Threshold 8 and 200 lines replace whatever was set before. The level has to be set ahead of
    // the start message below, which a threshold of 0 could drop.
    SetLogLevel(3);
    SetLineCountMax(200);
    s.window->showCloseItem(s.fileLogging);
    s.window->setStatusPanels(
        QCoreApplication::applicationName() + QStringLiteral(" - ") + productVersion(), QString(),
        FormatText::formatDate(QDateTime::currentDateTime(), QStringLiteral("yyyy\\/MM\\/dd hh:mm:ss")),
        QStringLiteral("0,0,0"));
    s.window->widget()->show();
    LogMessage(QStringLiteral("Starting Debug Window for ") + QCoreApplication::applicationName() +
                   QStringLiteral(" - ") + productVersion(),
               Info);
}

void StopDebugging()
{
    auto& s = state();
    if (!s.debugMode) return;
    // From here on messages are refused, so nothing is sent to a window that is being taken down.
    // Lines and counters stay readable.
    s.debugMode = false;
    if (liveWindow()) {
        s.windowWidget->hide();
        // Deletion waits for the event loop because this call may come from one of the window's
        // own handlers. Clearing both pointers makes liveWindow() report none right away.
        s.windowWidget->deleteLater();
        s.window = nullptr;
        s.windowWidget = nullptr;
    }
}

void ShowDebugUserAndComputer()
{
    auto& s = state();
    if (s.debugMode && liveWindow())
        s.window->setUserPanel(SystemInfo::loggedOnUserName() + u'@' + SystemInfo::computerName());
}

void PositionDebugWindow()
{
    auto& s = state();
    if (s.debugMode && liveWindow()) s.window->PositionForm();
}

void setLogWindowFactory(std::function<LogWindow*()> factory)
{
    windowFactory() = std::move(factory);
}

LogWindow* window()
{
    return liveWindow();
}

void Reset()
{
    auto& s = state();
    // The widget is deleted immediately, unlike in StopDebugging, so this must not be called from
    // one of its own handlers. The window factory lives outside the state and survives the reset.
    delete s.windowWidget.data();
    s = DebugLogState{};
}
} // namespace Debug_Code
