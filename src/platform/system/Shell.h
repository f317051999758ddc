#pragma once
// The desktop shell: opening a document with the program the desktop chooses for it,
// opening a web page in the default browser, and starting the on-screen keyboard.
// Tests install a hook that records each request and answers it instead of the desktop.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace Shell {
// Opens a local file with its default program. False when it could not be handed over,
// with the reason in *error.
[[nodiscard]] bool openDocument(const QString& path, QString* error = nullptr);
// Opens a web page in the default browser.
[[nodiscard]] bool openUrl(const QUrl& url, QString* error = nullptr);
// Starts the desktop's on-screen keyboard (the first one found of the known programs).
[[nodiscard]] bool startOnScreenKeyboard(QString* error = nullptr);
// Starts a command line as a program of its own and does not wait for it. The line is split
// once into the program and its arguments (blanks part them; double quotes keep blanks
// inside one, and three double quotes stand for one), and the program is started without a
// shell, so no character of the line means anything to a shell. False when the line names
// no program or the program could not be started, with the reason in *error.
[[nodiscard]] bool startCommand(const QString& commandLine, QString* error = nullptr);

// What a hook is asked: "open" with a file URL or web address, or "start" with a program
// (and, for a command line, its arguments).
struct Request
{
    QString verb;
    QString target;
    QStringList arguments;
};
using Hook = std::function<bool(const Request&)>;
namespace Testing {
// Installs a hook (an empty function removes it); returns the previous one.
Hook setHook(Hook hook);
} // namespace Testing
} // namespace Shell
