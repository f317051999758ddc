/*
 * Picks one of two Shell calls by whether the path is a folder, and turns a failure into a log
 * line, a message box and false.
 */
#include "forms/OpenOnDesktop.h"

#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "platform/system/Shell.h"

#include <QFileInfo>
#include <QUrl>

namespace Form_Code {

bool OpenOnDesktop(const QString& path)
{
    QString error;
    const bool folder = QFileInfo(path).isDir();
    // A missing path is no folder, so it goes to openDocument.
    const bool opened = folder
                            ? Shell::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()), &error)
                            : Shell::openDocument(path, &error);
    if (opened) return true;
    Debug_Code::LogMessage(path + QStringLiteral(" could not be opened: ") + error, Debug_Code::Warning);
    MsgBox((folder ? QStringLiteral("The folder ") : QStringLiteral("The file ")) + path +
               QStringLiteral(" could not be opened: ") + error,
           MsgBoxStyle::Exclamation);
    return false;
}

} // namespace Form_Code
