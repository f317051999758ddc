/*
 * Walks a folder tree and hands out its files one folder at a time. Refresh gathers the folder
 * list up front, parents before their sub-folders, while the files of a folder are read only when
 * the walk reaches it. A 1-based index marks the current folder, and the head of m_files is the
 * current file, so moving on means removing that head. PopNextFile joins the two levels by
 * crossing into later folders once the files run out.
 */
#include "capture/FolderDiver_Class.h"

#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "platform/system/FileSystem.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {
const QString kFolderDiverClassModule = QStringLiteral("FolderDiver_Class");

// Counts the root without its final separators: "/in/" and "/in" both give 3, so what follows in a
// longer path starts with a separator.
int rootLength(const QString& root)
{
    QString r = root;
    while (!r.isEmpty() && FileSystem::isSeparator(r.back()))
        r.chop(1);
    return int(r.size());
}
} // namespace

void FolderDiver_Class::Refresh()
{
    // 0 stands before the first folder; the NextFolder call below makes it 1 and loads that
    // folder's files.
    m_folderIndex = 0;
    m_folders.clear();
    m_walkedFolders.clear();
    m_files.clear();
    m_unreadFolders.clear();
    AddFolder(m_rootFolder, 0);
    NextFolder();
}

void FolderDiver_Class::AddFolder(const QString& folder, int32_t depth)
{
    // Each real folder once: a link back up the tree would otherwise be walked for ever.
    const QString real = QFileInfo(folder).canonicalFilePath();
    // A folder that cannot be resolved has no real path to compare, yet it is still listed;
    // loadFiles then logs it as gone.
    if (!real.isEmpty()) {
        if (m_walkedFolders.contains(real)) return;
        m_walkedFolders.insert(real);
    }
    m_folders.append(folder);
    // The root has depth 0, so a limit of 0 lists the root alone, 1 adds its direct sub-folders
    // and -1 sets no limit.
    if (depth >= m_maxDepth && m_maxDepth != -1) return;
    respell(folder); // its sub-folders too
    // Links whose folder cannot be reached are listed too (System), to be told, not passed over.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Dirs | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const bool brokenLink = entry.isSymLink() && !entry.exists();
        if (!entry.isDir() && !brokenLink) continue; // a pipe or device is no folder
        const QString path = FileSystem::BuildPath(folder, entry.fileName());
        const QString reason = UnreadableReason(path);
        if (reason.isEmpty()) {
            AddFolder(path, depth + 1);
            continue;
        }
        m_unreadFolders.append({path, reason});
        Debug_Code::LogMessage(kFolderDiverClassModule + QStringLiteral(": the folder ") + path +
                                   QStringLiteral(" cannot be read: ") + reason,
                               Debug_Code::Warning);
    }
}

void FolderDiver_Class::respell(const QString& folder)
{
    if (!m_respellNames) return;
    QList<ForeignNames::Respelled> respelled;
    QList<ForeignNames::Unspelled> unspelled;
    if (!ForeignNames::Respell(folder, &respelled, &unspelled, nullptr)) return; // told by the listing
    for (const ForeignNames::Respelled& r : respelled)
        Debug_Code::LogMessage(kFolderDiverClassModule + QStringLiteral(": renamed ") +
                                   FileSystem::BuildPath(folder, r.shown) + QStringLiteral(" to ") + r.path +
                                   QStringLiteral(": its name is not UTF-8"),
                               Debug_Code::Warning);
    for (ForeignNames::Unspelled& u : unspelled) {
        // Set before the duplicate test, so that entries are compared in the form in which they
        // are stored.
        u.shown = FileSystem::BuildPath(folder, u.shown); // told by the walk's owner, once
        if (!m_unspelled.contains(u)) m_unspelled.append(u);
    }
}

QString FolderDiver_Class::UnreadableReason(const QString& folder)
{
    const QFileInfo info(FileSystem::toNative(folder));
    if (!info.exists()) return QStringLiteral("it does not exist or cannot be reached");
    if (!info.isDir()) return QStringLiteral("it is not a folder");
    if (!info.isReadable() || !info.isExecutable()) return QStringLiteral("its files may not be listed");
    return QString();
}

void FolderDiver_Class::loadFiles()
{
    m_files.clear();
    m_unspelled.clear();
    const QString folder = CurrentFolder();
    // Renaming comes before the listing, or the paths stored below could carry names that no
    // longer exist.
    respell(folder);
    if (!FileSystem::FolderExists(folder)) {
        Debug_Code::LogMessage(kFolderDiverClassModule + QStringLiteral(".NextFolder: the folder ") + folder +
                                   QStringLiteral(" no longer exists"),
                               Debug_Code::Warning);
        return;
    }
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        const QString path = FileSystem::BuildPath(folder, name);
        if (!FileSystem::FileExists(path)) continue; // gone since the folder was listed
        m_files.append(FileRow{path, Common_Functions::GetFileCreationDate(path)});
    }
    // Oldest first; files with equal dates keep the name order of the listing because the sort is
    // stable.
    std::stable_sort(m_files.begin(), m_files.end(),
                     [](const FileRow& a, const FileRow& b) { return a.created < b.created; });
}

bool FolderDiver_Class::NextFolder()
{
    ++m_folderIndex;
    if (!EndOfFolders())
        loadFiles();
    else
        m_files.clear();
    return !EndOfFolders();
}

bool FolderDiver_Class::EndOfFiles() const
{
    return m_files.isEmpty();
}

bool FolderDiver_Class::EndOfFolders() const
{
    return m_folderIndex > m_folders.size();
}

QString FolderDiver_Class::CurrentFile() const
{
    return m_files.isEmpty() ? QString() : m_files.front().filename;
}

QDateTime FolderDiver_Class::CurrentFileCreated() const
{
    return m_files.isEmpty() ? QDateTime() : m_files.front().created;
}

// Stops at the first file still present; one missing further back is dropped only when it reaches
// the head.
void FolderDiver_Class::SkipMissingFiles()
{
    while (!m_files.isEmpty() && !FileSystem::FileExists(m_files.front().filename))
        m_files.removeFirst();
}

bool FolderDiver_Class::NextFile()
{
    if (!m_files.isEmpty()) {
        m_files.removeFirst();
        SkipMissingFiles();
    }
    return !EndOfFiles();
}

// With folders of 2, 0 and 1 files, the second call drops the last file of the first folder,
// passes the empty one and stops at the file of the third. False means that no folder is left.
bool FolderDiver_Class::PopNextFile()
{
    const bool more = NextFile();
    if (!EndOfFiles()) return more;
    while (EndOfFiles() && !EndOfFolders())
        NextFolder();
    return !EndOfFolders();
}

QString FolderDiver_Class::CurrentFolder() const
{
    if (m_folderIndex < 1 || m_folderIndex > m_folders.size()) return QString();
    return m_folders.at(m_folderIndex - 1);
}

QString FolderDiver_Class::PathDifference() const
{
    if (EndOfFolders()) return QString();
    const QString rest = CurrentFolder().mid(rootLength(m_rootFolder));
    // The root itself, given with a final separator.
    if (std::all_of(rest.begin(), rest.end(), FileSystem::isSeparator)) return QString();
    return rest;
}

// An index out of range goes to the first folder, not to the nearest end: 9 of 3 folders gives 1.
void FolderDiver_Class::setFolderIndex(int32_t index)
{
    m_folderIndex = (index < 1 || index > m_folders.size()) ? 1 : index;
    if (!EndOfFolders())
        loadFiles();
    else
        m_files.clear();
}

bool FolderDiver_Class::SetLastFolder(const QString& folder)
{
    if (!FileSystem::FolderExists(folder)) return false;
    // An exact match wins; only without one is case ignored, again searching from the end.
    qsizetype found = m_folders.lastIndexOf(folder);
    for (qsizetype i = m_folders.size() - 1; found < 0 && i >= 0; --i)
        if (m_folders.at(i).compare(folder, Qt::CaseInsensitive) == 0) found = i;
    if (found < 0) return false;
    m_folders.removeAt(found);
    // The folder moves to the front and the others keep their order: A, B, C with B becomes B, A,
    // C, so the walk resumes at B and still visits A.
    m_folders.prepend(folder);
    m_folderIndex = 1;
    loadFiles();
    return true;
}
