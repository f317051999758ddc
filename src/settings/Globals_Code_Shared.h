#pragma once
// Procedures of Globals_Code that many subsystems share: checking a configured folder,
// the undo copy of the working file, emptying the cache output folder, the user test
// of library rights and the annotation font-size scaling.

#include <QString>
#include <QStringList>
#include <cstdint>

class Collection;

namespace Globals_Code {

// True when folder exists now. A missing folder whose parents lead to an existing
// folder is offered for creation ("<description> "<folder>" does not exist. Create
// it?"); a folder with no existing parent at all (a drive or share that is not there)
// gets the "Invalid ..." warning and no offer. Refusing the offer or a failed creation
// gives false. Failures are logged ("Globals_Code", "ValidateFolderPath").
[[nodiscard]] bool ValidateFolderPath(const QString& folder, const QString& description);

// Replaces the undo file (UserSettings_Class::UndoFilePath) with a copy of the working
// file (TempFilePath(0)). Without a working file the old undo file is only deleted.
// Failures are logged ("Globals_Code", "CreateUndoFile").
void CreateUndoFile();

// The undo file of a page command that the operator may still cancel: made as
// CreateUndoFile makes it, while the undo file it replaces waits beside it. keep() once the
// command changed the document; a command that ends without it (cancelled, refused, failed)
// puts the earlier undo file back, so that Undo All still returns to the state before the
// last command that did change the pages. Failures are logged ("Globals_Code",
// "UndoFileScope").
class UndoFileScope
{
public:
    UndoFileScope();
    ~UndoFileScope();
    UndoFileScope(const UndoFileScope&) = delete;
    UndoFileScope& operator=(const UndoFileScope&) = delete;
    void keep();

private:
    QString m_undo;  // the undo file
    QString m_aside; // the earlier undo file while the command runs; empty when there was none
    bool m_kept = false;
};

// Deletes every file in the cache output folder when it exists; sub-folders stay and
// files that cannot be deleted are skipped silently.
void ClearCacheOutputFolder();

// True when users holds an item under the key userId (keys compared without regard
// to case). An empty id is never in the list.
[[nodiscard]] bool IsUserInList(const Collection& users, const QString& userId);

// Annotation font sizes are stored as four times the point size: size x 4 and size / 4,
// each rounded to the nearest whole number with halves going to the even neighbour
// (2.625 gives 10, 10 gives 2). A result outside the int32_t range or not a number
// gives 0 (logged).
int32_t FudgeFontSize(double size);
int32_t UnfudgeFontSize(double size);

// Deletes every file directly in the cache folder but the keep names (compared without
// regard to case), then empties the cache output folder.
void DeleteCacheFiles(const QStringList& keepNames);
// Stores the log window's place when it is loaded.
void SaveDebugWindowPosition();

} // namespace Globals_Code
