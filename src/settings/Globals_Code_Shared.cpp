/*
 * Helpers around the user's working files: checking and creating folders, keeping the undo file,
 * emptying the cache, and converting font sizes by a factor of four. The undo functions depend on
 * each other: UndoFileScope moves the present undo file aside, has CreateUndoFile write a new one
 * from the work file, and puts the earlier one back when it ends without keep(). File operations
 * that fail are mostly logged rather than raised.
 */
#include "settings/Globals_Code_Shared.h"

#include "foundation/Collection.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QFile>

#include <cmath>
#include <cstring>
#include <limits>

namespace Globals_Code {
namespace {
const QString kGlobalsCodeSharedModule = QStringLiteral("Globals_Code");
const QString kTitle = QStringLiteral("Velmora");

QString quoted(const QString& path)
{
    return QStringLiteral("\"") + path + QStringLiteral("\"");
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The user settings of the root settings object, or null (logged) before start-up made it.
UserSettings_Class* userSettings(const QString& procedure)
{
    if (UserSettings_Class* user = UserSettingsIfLoaded()) return user;
    Debug_Code::LogError(kGlobalsCodeSharedModule, procedure, QStringLiteral("The settings are not loaded"));
    return nullptr;
}

// value rounded to the nearest whole number, halves to the even neighbour; 0 (logged)
// when it does not fit.
int32_t roundHalfEven(double value, const QString& procedure)
{
    const double r = std::nearbyint(value); // the default rounding mode rounds halves to even
    // NaN compares false with both limits, so isfinite is what stops it. The cast below is
    // undefined for a value outside the range of int32_t.
    if (!std::isfinite(r) || r < std::numeric_limits<int32_t>::min() ||
        r > std::numeric_limits<int32_t>::max()) {
        Debug_Code::LogError(kGlobalsCodeSharedModule, procedure, QStringLiteral("Size out of range: %1").arg(value));
        return 0;
    }
    return static_cast<int32_t>(r);
}
} // namespace

// Returns true only when the folder exists at the end, whether it was there before or the user
// agreed to create it.
bool ValidateFolderPath(const QString& folder, const QString& description)
{
    const QString proc = QStringLiteral("ValidateFolderPath");
    if (FileSystem::FolderExists(folder)) return true;

    // Climbs to the nearest parent that exists: for D:\a\b\c with only D:\a present it tries
    // D:\a\b, then stops at D:\a. If none exists, as with a missing drive, creating is not
    // offered.
    QString parent = FileSystem::GetParentFolderName(folder);
    while (!parent.isEmpty() && !FileSystem::FolderExists(parent))
        parent = FileSystem::GetParentFolderName(parent);
    if (parent.isEmpty()) {
        MsgBox(QStringLiteral("Invalid ") + description + u' ' + quoted(folder), MsgBoxStyle::Exclamation,
               kTitle);
        return false;
    }

    const int answer =
        MsgBox(description + u' ' + quoted(folder) + QStringLiteral(" does not exist.\r\n\r\nCreate it?"),
               MsgBoxStyle::Question + MsgBoxStyle::YesNo);
    if (answer != MsgBoxResult::Yes) return false;

    Common_Functions::MakeDirectoryTree(folder, true);
    // The disk decides whether creating worked, so a folder made only in part still ends in the
    // error below.
    if (FileSystem::FolderExists(folder)) return true;
    Debug_Code::LogError(kGlobalsCodeSharedModule, proc,
                         QStringLiteral("Unable to create ") + description + u' ' + quoted(folder));
    MsgBox(QStringLiteral("Error: Unable to create ") + description + u' ' + quoted(folder),
           MsgBoxStyle::Critical, kTitle);
    return false;
}

// Makes the undo file a copy of the work file, temp file 0. Without a work file the old undo file
// is still deleted, so there is then nothing to undo to.
void CreateUndoFile()
{
    const QString proc = QStringLiteral("CreateUndoFile");
    UserSettings_Class* user = userSettings(proc);
    if (!user) return;
    const QString undo = user->UndoFilePath();
    const QString work = user->TempFilePath(0);

    // Deleted before the copy, so that a failed copy does not leave an older state behind as the
    // undo file.
    if (FileSystem::FileExists(undo)) {
        Common_Functions::DeleteFileIfExists(undo);
        if (FileSystem::FileExists(undo))
            Debug_Code::LogError(kGlobalsCodeSharedModule, proc, QStringLiteral("Cannot delete the undo file ") + undo);
    }
    if (FileSystem::FileExists(work)) {
        if (const int error = FileOps::copyOver(work, undo))
            Debug_Code::LogError(
                kGlobalsCodeSharedModule, proc,
                QStringLiteral("Cannot copy %1 to %2: %3").arg(work, undo, systemError(error)));
    }
}

// Scopes end in reverse order. If an outer one sets A aside and writes B, and an inner one sets B
// aside, dropping the inner one brings back B and dropping the outer one brings back A.
UndoFileScope::UndoFileScope()
{
    const QString proc = QStringLiteral("UndoFileScope");
    UserSettings_Class* user = userSettings(proc);
    if (!user) {
        m_kept = true; // nothing to put back
        return;
    }
    m_undo = user->UndoFilePath();
    if (FileSystem::FileExists(m_undo)) {
        // Scopes may nest (a command that runs another): each keeps its own earlier file.
        static int serial = 0;
        const QString aside = m_undo + QStringLiteral(".~before%1").arg(++serial);
        // QFile::rename does not overwrite, and the serial starts again at 1 in each run, so a
        // leftover file of the same name has to go first.
        QFile::remove(aside);
        if (QFile::rename(m_undo, aside))
            m_aside = aside;
        else
            Debug_Code::LogError(
                kGlobalsCodeSharedModule, proc,
                QStringLiteral("Cannot keep the undo file %1 aside; a cancel cannot put it back")
                    .arg(m_undo));
    }
    // Has to follow the rename, because CreateUndoFile deletes whatever is at the undo path.
    CreateUndoFile();
}

UndoFileScope::~UndoFileScope()
{
    if (m_kept) return;
    const QString proc = QStringLiteral("UndoFileScope");
    // The new undo file goes even when none was set aside, which restores the state of having no
    // undo file; it also clears the name for the rename below.
    QFile::remove(m_undo);
    if (m_aside.isEmpty()) return;
    if (!QFile::rename(m_aside, m_undo))
        Debug_Code::LogError(kGlobalsCodeSharedModule, proc,
                             QStringLiteral("Cannot put the undo file back from %1").arg(m_aside));
}

// Accepts the new undo file: the earlier one is discarded and the destructor then does nothing. A
// second call has no effect.
void UndoFileScope::keep()
{
    if (m_kept) return;
    m_kept = true;
    if (!m_aside.isEmpty()) QFile::remove(m_aside);
}

// Does nothing, and logs nothing, while the settings are not loaded.
void ClearCacheOutputFolder()
{
    UserSettings_Class* user = UserSettingsIfLoaded();
    if (!user) return;
    const QString folder = user->CacheOutputFolder();
    // "*" rather than "*.*": every file goes, also those without an extension.
    if (FileSystem::FolderExists(folder))
        Common_Functions::DeleteFilesQuietly(FileSystem::BuildPath(folder, QStringLiteral("*")));
}

// Looks the user up by the key of the entry, not by its value.
bool IsUserInList(const Collection& users, const QString& userId)
{
    return users.HasKey(userId);
}

// Stores a size in quarters: 10.5 becomes 42.
int32_t FudgeFontSize(double size)
{
    return roundHalfEven(size * 4, QStringLiteral("FudgeFontSize"));
}

// Gives whole sizes only, so fractions do not survive the round trip: 42 / 4 is 10.5, which rounds
// to the even 10, while 46 / 4 is 11.5 and gives 12.
int32_t UnfudgeFontSize(double size)
{
    return roundHalfEven(size / 4, QStringLiteral("UnfudgeFontSize"));
}

// keepNames holds bare file names without a path, compared without regard to case. A file that
// cannot be deleted is logged and the loop goes on.
void DeleteCacheFiles(const QStringList& keepNames)
{
    const QString cache = RequireUserSettings().CachePath();
    const QDir dir(cache);
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (keepNames.contains(file.fileName(), Qt::CaseInsensitive)) continue;
        if (!QFile::remove(file.absoluteFilePath()))
            Debug_Code::LogError(kGlobalsCodeSharedModule, QStringLiteral("DeleteCacheFiles"),
                                 QStringLiteral("Could not delete ") + file.absoluteFilePath());
    }
    // The output folder is emptied without regard to keepNames.
    ClearCacheOutputFolder();
}

void SaveDebugWindowPosition()
{
    // The position is saved only while the log window exists and is visible.
    if (Debug_Code::LogWindow* window = Debug_Code::window(); window && window->widget()->isVisible())
        window->SavePosition();
}
} // namespace Globals_Code
