/*
 * Hands files, addresses and programs to the desktop, or to a hook when one is set. Both
 * openDocument and openUrl end in the local open function, while the two start functions launch
 * detached processes. Checks on the input come before the hook, so a hook sees only requests that
 * passed them, and its answer is returned as it is.
 */
#include "platform/system/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace {
Shell::Hook& hook()
{
    // One hook serves the whole process; as a function-local static it is built on first use,
    // whatever the order of static initialization elsewhere.
    static Shell::Hook h;
    return h;
}

void setError(QString* error, const QString& text)
{
    if (error) *error = text;
}

// The desktop's program for a local file's type, as the desktop's own tool names it:
// empty when the tool says none is set. True when the tool answered at all.
[[nodiscard]] bool desktopProgramFor(const QString& path, QString* program)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (tool.isEmpty()) return false;
    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    QProcess query;
    query.start(tool, {QStringLiteral("query"), QStringLiteral("default"), type});
    // waitForFinished also returns false when the tool never started. The process is killed and
    // briefly waited for, because destroying a running QProcess would block until it ends.
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit) {
        query.kill();
        query.waitForFinished(1000);
        return false;
    }
    *program = QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
    return true;
}

[[nodiscard]] bool open(const QUrl& url, QString* error)
{
    if (!url.isValid() || url.isEmpty()) {
        setError(error, QStringLiteral("Not a valid address: ") + url.toString());
        return false;
    }
    if (hook()) return hook()(Shell::Request{QStringLiteral("open"), url.toString(), {}});
    // The desktop's opener starts in the background and says nothing when no program is
    // set for the type: ask first, where the desktop can tell.
    if (url.isLocalFile()) {
        QString program;
        // Only a definite "none set" stops the opening. If the tool is missing, hangs or crashes,
        // the function returns false and the file still goes to openUrl.
        if (desktopProgramFor(url.toLocalFile(), &program) && program.isEmpty()) {
            setError(error, QStringLiteral("No program of the desktop is set to open ") +
                                QMimeDatabase().mimeTypeForFile(url.toLocalFile()).comment() +
                                QStringLiteral(" files"));
            return false;
        }
    }
    if (!QDesktopServices::openUrl(url)) {
        setError(error, QStringLiteral("The desktop could not open ") + url.toString());
        return false;
    }
    return true;
}
} // namespace

namespace Shell {

bool openDocument(const QString& path, QString* error)
{
    if (!QFileInfo(path).isFile()) {
        setError(error, QStringLiteral("No such file: ") + path);
        return false;
    }
    // The path is made absolute because a file URL has no working directory to resolve a relative
    // one against.
    return open(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()), error);
}

bool openUrl(const QUrl& url, QString* error)
{
    return open(url, error);
}

bool startOnScreenKeyboard(QString* error)
{
    static const char* const kKeyboards[] = {"onboard", "florence", "matchbox-keyboard", "squeekboard"};
    // The array order is the order of preference. The first program found decides the result: if
    // it fails to start, the later ones are not tried.
    for (const char* name : kKeyboards) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (program.isEmpty()) continue;
        if (hook()) return hook()(Request{QStringLiteral("start"), program, {}});
        if (QProcess::startDetached(program, {})) return true;
        setError(error, QStringLiteral("Could not start ") + program);
        return false;
    }
    // With no keyboard installed a hook is still asked, with an empty target, so the request can
    // be seen on such a machine too.
    if (hook()) return hook()(Request{QStringLiteral("start"), QString(), {}});
    setError(error, QStringLiteral("No on-screen keyboard is installed"));
    return false;
}

bool startCommand(const QString& commandLine, QString* error)
{
    QStringList parts = QProcess::splitCommand(commandLine);
    // A blank line gives no parts, and a quoted empty first word gives an empty program name; both
    // are refused.
    if (parts.isEmpty() || parts.front().isEmpty()) {
        setError(error, QStringLiteral("The command names no program: ") + commandLine);
        return false;
    }
    const QString program = parts.takeFirst();
    if (hook()) return hook()(Request{QStringLiteral("start"), program, parts});
    if (QProcess::startDetached(program, parts)) return true;
    setError(error, QStringLiteral("Could not start ") + program);
    return false;
}

namespace Testing {
Hook setHook(Hook h)
{
    // Puts the new hook in place and hands back the old one, so a caller can restore it
    // afterwards.
    return std::exchange(hook(), std::move(h));
}
} // namespace Testing
} // namespace Shell
