#include "output/Profile_Code_Placing.h"

#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "output/Profile_Code_Naming.h"
#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"
#include "platform/system/SystemInfo.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace Profile_Code {

namespace {
// Names taken by others between the check and the rename are passed over this often
// before the placing gives up.
constexpr int kPlaceAttempts = 20;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

void setReason(QString* reason, const QString& text)
{
    if (reason) *reason = text;
}

const QString kStagingPrefix = QStringLiteral(".~Velmora-pages-");
const QString kStagingRecordSuffix = QStringLiteral(".path");

// The name of a page folder: the computer (which may hold dashes), the process, a number.
const QRegularExpression& stagingName()
{
    static const QRegularExpression name(QStringLiteral("^\\.~Velmora-pages-(.*)-(\\d+)-(\\d+)$"));
    return name;
}

// The record of a page folder is named after the folder without its leading ".~".
QString recordOf(const QString& recordsFolder, const QString& stagingFolder)
{
    return FileSystem::BuildPath(recordsFolder,
                                 QFileInfo(stagingFolder).fileName().mid(2) + kStagingRecordSuffix);
}

// A hidden folder for the pages beside their final names, recorded before it is made; the
// folder (with what is in it) and its record go when this run ends, whatever its end.
class StagingFolder
{
public:
    explicit StagingFolder(const QString& folder)
    {
        const QString records = PageStagingRecordsFolder();
        const QString owner = kStagingPrefix + SystemInfo::computerName() + u'-' +
                              QString::number(SystemInfo::processId()) + u'-';
        static std::atomic<int> serial = 0;
        for (int attempt = 0; attempt < 1000; ++attempt) {
            const QString path = FileSystem::BuildPath(folder, owner + QString::number(++serial));
            // A folder of this name (an earlier process of this id) keeps its record.
            if (QFileInfo::exists(path)) continue;
            QString record;
            if (!records.isEmpty()) {
                record = recordOf(records, path);
                QString why;
                if (!QDir().mkpath(records) || !FileOps::writeWhole(record, path.toUtf8(), &why)) {
                    // The pages are written all the same; only a kill would leave the folder
                    // for the operator to remove.
                    Debug_Code::LogMessage(QStringLiteral("Cannot record the folder of pages ") + path +
                                               QStringLiteral(" in ") + records + QStringLiteral(": ") + why,
                                           Debug_Code::Warning);
                    record.clear();
                }
            }
            const int error = FileOps::makeFolder(path);
            if (error == 0) {
                m_path = path;
                m_record = record;
                return;
            }
            if (!record.isEmpty()) QFile::remove(record);
            if (error != EEXIST) {
                m_error = systemError(error);
                return;
            }
        }
        m_error = QStringLiteral("no free name for a folder in ") + QDir::toNativeSeparators(folder);
    }
    ~StagingFolder()
    {
        if (!m_path.isEmpty()) QDir(m_path).removeRecursively();
        if (!m_record.isEmpty() && !QFileInfo::exists(m_path)) QFile::remove(m_record);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    [[nodiscard]] bool isValid() const { return !m_path.isEmpty(); }
    QString errorString() const { return m_error; }
    QString filePath(const QString& name) const { return FileSystem::BuildPath(m_path, name); }

private:
    QString m_path, m_record, m_error;
};
} // namespace

bool PlaceNewFile(NamingContext& naming, const QString& source, QString& targetPath, PlaceMode mode,
                  QString* reason, const std::function<void(const QString& finalPath)>& placing)
{
    setReason(reason, QString());
    if (!FileSystem::FileExists(source)) {
        setReason(reason, QStringLiteral("the file ") + QDir::toNativeSeparators(source) +
                              QStringLiteral(" does not exist"));
        return false;
    }
    const QString folder = QFileInfo(targetPath).absolutePath();
    if (!QDir().mkpath(folder)) {
        setReason(reason, QStringLiteral("the folder ") + QDir::toNativeSeparators(folder) +
                              QStringLiteral(" cannot be made"));
        return false;
    }
    for (int attempt = 0; attempt < kPlaceAttempts; ++attempt) {
        const QString final =
            GetOutputFileName(naming, targetPath, naming.job.AutoCreateSubVersions(), kSubVersionLimit);
        if (final.isEmpty()) return false; // the operator cancelled (or was told why not)
        if (FileSystem::IsSameFile(source, final)) {
            targetPath = final;
            return true;
        }
        // Naming gives a name no file holds; only the operator's choice in its save dialog
        // names an existing file, which the operator has chosen to replace.
        const bool operatorReplaces = FileSystem::FileExists(final);
        int error = 0;
        if (mode == PlaceMode::Move) {
            if (placing) placing(final);
            error = operatorReplaces ? FileOps::renameOrCopy(source, final)
                                     : FileOps::renameNoReplace(source, final);
            if (error == 0) {
                // Across file systems the replacing rename copied: the source goes now.
                if (FileSystem::FileExists(source)) Common_Functions::DeleteFileIfExists(source);
                targetPath = final;
                return true;
            }
            if (error == EEXIST) continue;
            if (error != EXDEV && error != EPERM && error != EINVAL && error != ENOSYS) {
                setReason(reason, systemError(error));
                return false;
            }
        }
        // A copy (or a move to another file system): written in the target's folder as a
        // file that takes its name only when whole.
        const auto goingIn = [&] {
            if (placing) placing(final);
        };
        error = operatorReplaces ? FileOps::copyOver(source, final, goingIn)
                                 : FileOps::copyToNew(source, final, goingIn);
        if (error != 0) {
            if (error == EEXIST) continue;
            setReason(reason, systemError(error));
            return false;
        }
        if (mode == PlaceMode::Move) Common_Functions::DeleteFileIfExists(source);
        targetPath = final;
        return true;
    }
    setReason(reason, QStringLiteral("every free name for ") + QDir::toNativeSeparators(targetPath) +
                          QStringLiteral(" was taken while it was written"));
    return false;
}

bool WritePagesAside(const QStringList& finalPaths,
                     const std::function<bool(int page, const QString& path, QString* reason)>& writePage,
                     QString* failedPath, QString* reason, const std::function<void()>& goingIn)
{
    if (finalPaths.isEmpty()) return true;
    const QString folder = QFileInfo(finalPaths.first()).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (failedPath) *failedPath = finalPaths.first();
        setReason(reason, QStringLiteral("the folder ") + QDir::toNativeSeparators(folder) +
                              QStringLiteral(" cannot be made"));
        return false;
    }
    // The pages wait in a hidden folder of their own beside their final names (one file
    // system, so each goes in by a rename). It goes when this run ends, whatever its end.
    StagingFolder aside(folder);
    if (!aside.isValid()) {
        if (failedPath) *failedPath = finalPaths.first();
        setReason(reason, aside.errorString());
        return false;
    }
    QStringList written;
    for (int i = 0; i < finalPaths.size(); ++i) {
        const QString path = aside.filePath(QFileInfo(finalPaths[i]).fileName());
        QString why;
        if (!writePage(i + 1, path, &why)) {
            if (failedPath) *failedPath = finalPaths[i];
            setReason(reason, why);
            return false;
        }
        written << path;
    }
    // Every page is written: in they go, none over a file of its name. One that cannot go
    // in takes back those that went before it.
    if (goingIn) goingIn();
    for (int i = 0; i < finalPaths.size(); ++i) {
        const int error = FileOps::renameNoReplace(written[i], finalPaths[i]);
        if (error == 0) continue;
        for (int back = i - 1; back >= 0; --back)
            if (FileOps::renameNoReplace(finalPaths[back], written[back]) != 0)
                Common_Functions::DeleteFileIfExists(finalPaths[back]);
        if (failedPath) *failedPath = finalPaths[i];
        setReason(reason, error == EEXIST ? QStringLiteral("a file of that name exists already")
                                          : systemError(error));
        return false;
    }
    return true;
}

QString PageStagingRecordsFolder()
{
    UserSettings_Class* user = UserSettingsIfLoaded();
    return user ? FileSystem::BuildPath(user->CachePath(), QStringLiteral("Staging")) : QString();
}

int SweepPageStaging(const QString& recordsFolder)
{
    const auto log = [](const QString& text, int32_t level) { Debug_Code::LogMessage(text, level); };
    const QString computer = SystemInfo::computerName();
    int swept = 0;
    const QFileInfoList records =
        QDir(recordsFolder).entryInfoList({u'*' + kStagingRecordSuffix}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& record : records) {
        QFile file(record.absoluteFilePath());
        const QString folder =
            file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
        file.close();
        // Only a folder of the name this program gives, named by its own record, is ours.
        const QRegularExpressionMatch name = stagingName().match(QFileInfo(folder).fileName());
        if (!name.hasMatch() || !QFileInfo(folder).isAbsolute() ||
            recordOf(recordsFolder, folder) != record.absoluteFilePath()) {
            log(QStringLiteral("The record ") + record.absoluteFilePath() +
                    QStringLiteral(" names no folder of unfinished pages: it is left as it is"),
                Debug_Code::Warning);
            continue;
        }
        const qint64 pid = name.captured(2).toLongLong();
        if (name.captured(1) != computer) {
            log(QStringLiteral("The folder of unfinished pages ") + folder +
                    QStringLiteral(" was made on the computer ") + name.captured(1) +
                    QStringLiteral(": it is left as it is"),
                Debug_Code::Info);
            continue;
        }
        if (pid != SystemInfo::processId() && SystemInfo::processRuns(pid)) {
            log(QStringLiteral("The folder of unfinished pages ") + folder +
                    QStringLiteral(" belongs to process %1, which runs: it is left as it is").arg(pid),
                Debug_Code::Detail);
            continue;
        }
        const QFileInfo staging(folder);
        if (staging.exists() && (!staging.isDir() || staging.isSymLink())) {
            log(QStringLiteral("The record ") + record.absoluteFilePath() + QStringLiteral(" names ") +
                    folder + QStringLiteral(", which is not a folder: it is left as it is"),
                Debug_Code::Warning);
            continue;
        }
        if (staging.exists()) {
            // The pages a killed run wrote aside: the document they came from waits in the
            // working file. Anything else in the folder was not put there by the run.
            const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                                     QDir::System | QDir::NoDotAndDotDot);
            const bool onlyPages = std::all_of(entries.begin(), entries.end(), [](const QFileInfo& entry) {
                return entry.isFile() && !entry.isSymLink();
            });
            if (!onlyPages) {
                log(QStringLiteral("The folder of unfinished pages ") + folder +
                        QStringLiteral(" left by process %1 holds more than its pages: it is kept").arg(pid),
                    Debug_Code::SevereWarning);
                continue;
            }
            bool removed = true;
            for (const QFileInfo& page : entries)
                removed = QFile::remove(page.absoluteFilePath()) && removed;
            removed = removed && QDir().rmdir(folder);
            if (!removed) {
                log(QStringLiteral("The folder of unfinished pages ") + folder +
                        QStringLiteral(" left by process %1 could not be removed").arg(pid),
                    Debug_Code::Warning);
                continue;
            }
            log(QStringLiteral("Removed the folder of unfinished pages ") + folder +
                    QStringLiteral(" (%1 page files) left by process %2").arg(entries.size()).arg(pid),
                Debug_Code::Info);
            ++swept;
        }
        QFile::remove(record.absoluteFilePath());
    }
    return swept;
}

} // namespace Profile_Code
