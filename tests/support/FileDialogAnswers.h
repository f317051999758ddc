#pragma once
// Answers a file dialog in a test as an operator would: the folder of the files opened,
// then their names typed in (one name as it is, several each in quotes).

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace FileDialogAnswers {

// Chooses files (paths in one folder) in the dialog; it still has to be accepted.
inline void selectFiles(QFileDialog& dialog, const QStringList& files)
{
    if (files.isEmpty()) return;
    dialog.setDirectory(QFileInfo(files.front()).absolutePath());
    if (files.size() == 1) {
        dialog.selectFile(QFileInfo(files.front()).fileName());
        return;
    }
    QStringList quoted;
    for (const QString& f : files)
        quoted << u'"' + QFileInfo(f).fileName() + u'"';
    dialog.selectFile(quoted.join(u' '));
}

} // namespace FileDialogAnswers
