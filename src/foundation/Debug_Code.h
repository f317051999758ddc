#pragma once
// The debug log: the program's only diagnostic channel. Lines are kept while debug
// mode is on and their level does not exceed the threshold; the log window shows
// them and "-DEBUGFILE" appends each one to "Debug.log".

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>

class QWidget;

namespace Debug_Code {

enum Level : int32_t { Error = 1, SevereWarning = 2, Warning = 4, Info = 8, Detail = 16 };

struct LogLine
{
    int32_t level = 0;
    QString typeWord;
    QString text;
    QDateTime time;
};

// What the log reaches of its window. The window lives with the other windows; start-up
// installs a factory for it, so this module never depends on a window.
class LogWindow
{
public:
    virtual ~LogWindow() = default;
    virtual QWidget* widget() = 0;
    virtual void appendLine(const LogLine& line, const QString& counters) = 0;
    virtual void trimTo(int32_t limit) = 0;
    virtual void checkLevelItem(int32_t index) = 0;
    virtual void checkLineCacheItem(int32_t limit) = 0;
    virtual void showCloseItem(bool on) = 0;
    virtual void setStatusPanels(const QString& product, const QString& user, const QString& started,
                                 const QString& counters) = 0;
    virtual void setUserPanel(const QString& text) = 0;
    virtual void PositionForm() = 0;
    virtual void SavePosition() = 0;
};
// Makes the log window when StartDebugWindow needs one; without a factory the log keeps
// its lines and file but shows no window.
void setLogWindowFactory(std::function<LogWindow*()> factory);

// Module state, readable by the log window and by tests.
[[nodiscard]] bool IsDebugMode();
void setIsDebugMode(bool on);
int32_t threshold();
int32_t lineCountMax();
[[nodiscard]] bool fileLoggingOn();
QString logFilePath();
const std::deque<LogLine>& lines();
// The three counters: ERROR lines, level-2 WARN lines, level-4 WARN lines.
int32_t errorCount();
int32_t severeWarningCount();
int32_t warningCount();
// The counters panel text: errors, ", ", severe warnings, ", ", warnings.
QString countersText();

QString typeWordFor(int32_t level);
// One "Debug.log" line for a message logged at the given time.
QString FileLine(int32_t level, const QString& text, const QDateTime& when);

void LogMessage(const QString& text, int32_t level);
// Logs at ERROR: module "." procedure ": " text, or, for an empty text, the current
// error's description ": " number.
void LogError(const QString& module, const QString& procedure, const QString& text = QString());

// Logs the prompt at level 8 and shows the message box.
int LoggedMsgBox(const QString& prompt, int buttons = 0, const QString& title = QString(),
                 const QString& helpFile = QString(), int32_t helpContext = 0);
// Logs the prompt at level 1 and shows the message box.
int LoggedErrorMsgBox(const QString& prompt, int buttons = 0, const QString& title = QString());

void SetLogLevel(int32_t levelIndex);
void SetLineCountMax(int32_t count);
void SetDebugLogFile(const QString& path);
void StartDebugWindow();
void StopDebugging();
void ShowDebugUserAndComputer();
// In debug mode, the log window takes its saved place and size.
void PositionDebugWindow();
// The log window while it is open, else null.
LogWindow* window();

// Back to the state at process start (debug mode off, no window, no file); for tests.
void Reset();
} // namespace Debug_Code
