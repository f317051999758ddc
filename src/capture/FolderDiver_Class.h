#pragma once
// A folder walker: walks a folder tree one folder at a time (depth first, a folder before
// its sub-folders) and, within each folder, one file at a time from the oldest to the
// newest ("created": Common_Functions::GetFileCreationDate). Taking a file removes it from
// the walker's table, so the walker is also the queue of files still to be handled. A
// folder can be moved to the front so that a walk resumes where an earlier one stopped.
//
// A folder's files are read when the walk enters it; files that arrive later are seen
// after the next Refresh. Every file of a folder is listed, hidden ones too; what to take
// is the caller's choice. A folder reached twice (through a symbolic link, or a link that
// leads back up the tree) is walked once, under the first path that reached it.

#include "platform/system/ForeignNames.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>

class FolderDiver_Class
{
public:
    QString RootFolder() const { return m_rootFolder; }
    void setRootFolder(const QString& folder) { m_rootFolder = folder; }
    // Levels below the root that are walked: 0 the root alone, 1 with its sub-folders,
    // and so on; -1 (the initial value) every level; any other negative value the root alone.
    int32_t MaxDepth() const { return m_maxDepth; }
    void setMaxDepth(int32_t depth) { m_maxDepth = depth; }

    // Rebuilds the walk from RootFolder and stands on its first folder.
    void Refresh();
    // Adds the folder and, within MaxDepth, its sub-folders (in name order) to the walk.
    void AddFolder(const QString& folder, int32_t depth);

    // Steps of the walk. What they return only says whether the walk goes on (as
    // EndOfFolders and EndOfFiles do); a caller that walks by those may pass it over.
    // Moves to the next folder and reads its files; true while a folder remains.
    bool NextFolder();
    // Drops the current file's row and moves to the next file that still exists; true
    // while a file remains in the folder. The file itself is never touched.
    bool NextFile();
    // NextFile, going on through the following folders until one with a file is reached;
    // true while folders remain.
    bool PopNextFile();
    // Drops the rows of files that no longer exist, up to the first one that does.
    void SkipMissingFiles();
    // Moves a folder of the walk to the front and stands on it; the other folders keep
    // their order behind it. False, and the walk unchanged, when the folder does not
    // exist or is not part of the walk. The path is compared exactly, or, when no folder
    // of the walk has that exact path, without regard to case.
    [[nodiscard]] bool SetLastFolder(const QString& folder);

    // The current folder's path; empty outside the walk.
    QString CurrentFolder() const;
    // The current file's full path and "created" date; empty and null past the end.
    QString CurrentFile() const;
    QDateTime CurrentFileCreated() const;
    [[nodiscard]] bool EndOfFolders() const;
    [[nodiscard]] bool EndOfFiles() const;
    // The current folder's path without RootFolder: empty for the root and past the end,
    // "/A/B" for the folder B inside A inside the root.
    QString PathDifference() const;
    const QStringList& FolderCollection() const { return m_folders; }

    // A sub-folder the walk reached but could not enter (it cannot be listed, or it is a link
    // to a folder that cannot be reached, as a share that is down), and why. Its files are
    // unknown, not none.
    struct UnreadFolder
    {
        QString folder;
        QString reason;
    };
    // The sub-folders of the last Refresh that could not be entered, in the walk's order.
    const QList<UnreadFolder>& UnreadFolders() const { return m_unreadFolders; }
    // Why a folder cannot be listed ("it does not exist or cannot be reached", "it is not a
    // folder", "its files may not be listed"); empty when it can.
    static QString UnreadableReason(const QString& folder);
    // 1-based; 0 before the first NextFolder. A value outside 1 to the count becomes 1;
    // the files of that folder are then read.
    int32_t FolderIndex() const { return m_folderIndex; }
    void setFolderIndex(int32_t index);

    // With it on (off at first), a walk that takes files gives each file or folder whose name
    // is not UTF-8 a name the program can spell before it lists a folder (ForeignNames),
    // logging the old name and the new; without it such a file could not be taken, moved or
    // named. A walk that only looks leaves the names as they are.
    void setRespellsNames(bool on) { m_respellNames = on; }
    // The files of the current folder whose names are not UTF-8 and could not be changed
    // (shown with their folder), with the reason; empty when none or the option is off.
    const QList<ForeignNames::Unspelled>& UnspelledFiles() const { return m_unspelled; }

private:
    struct FileRow
    {
        QString filename;
        QDateTime created;
    };
    void loadFiles();
    void respell(const QString& folder);

    QString m_rootFolder;
    int32_t m_maxDepth = -1;
    QStringList m_folders;
    QSet<QString> m_walkedFolders; // the real (canonical) paths of m_folders
    int32_t m_folderIndex = 0;
    QList<FileRow> m_files;
    QList<UnreadFolder> m_unreadFolders;
    bool m_respellNames = false;
    QList<ForeignNames::Unspelled> m_unspelled;
};
