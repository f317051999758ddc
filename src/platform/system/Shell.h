#pragma once
// The desktop shell: opening a document with the program the desktop chooses for it,
// opening a web page in the default browser, and starting the on-screen keyboard.
// Tests install a hook that records each request and answers it instead of the desktop.

#include <QString>
#include <QUrl>

#include <functional>

namespace Shell {
// Opens a local file with its default program. False when it could not be handed over,
// with the reason in *error.
bool openDocument(const QString& path, QString* error = nullptr);
// Opens a web page in the default browser.
bool openUrl(const QUrl& url, QString* error = nullptr);
// Starts the desktop's on-screen keyboard (the first one found of the known programs).
bool startOnScreenKeyboard(QString* error = nullptr);

// What a hook is asked: "open" with a file URL or web address, or "start" with a program.
struct Request
{
    QString verb;
    QString target;
};
using Hook = std::function<bool(const Request&)>;
namespace Testing {
// Installs a hook (an empty function removes it); returns the previous one.
Hook setHook(Hook hook);
} // namespace Testing
} // namespace Shell
