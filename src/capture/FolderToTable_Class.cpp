/*
 * Lists the files waiting in one job's input folder as a table and adds one row about that job to
 * a summary that grows from call to call. CreateTable loads the job if needed, checks that the
 * folder can be read, then drives the folder walker held by the object, filtering and totalling as
 * it appends rows. Counted and unreadable jobs both end in AppendSummaryRow, so they share one set
 * of columns.
 */
#include "capture/FolderToTable_Class.h"

#include "capture/Image_Code_Files.h"
#include "foundation/Common_Functions_Text.h"
#include "platform/system/FileSystem.h"
#include "settings/JobSettings_Class.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace {
QString sizeText(qint64 bytes)
{
    // The size formatter takes 32 bits; larger sizes are shown at its largest.
    const qint64 max = std::numeric_limits<int32_t>::max();
    // The clamp comes before the cast, which could not hold a larger value: 3,000,000,000 bytes
    // are shown as 2,147,483,647.
    return Common_Functions::FormatFileSize(int32_t(std::clamp<qint64>(bytes, 0, max)), 0,
                                            QStringLiteral("#,##0 "), QStringLiteral("#,##0.0 "));
}

} // namespace

FolderToTable_Class::FolderToTable_Class() : m_folderDiver(std::make_shared<FolderDiver_Class>()) {}

// Each of the three ways out adds exactly one summary row: the two early returns give the job's
// name alone, the normal end gives its counts.
Db::Recordset FolderToTable_Class::CreateTable(JobSettings_Class& job, bool resetSummary)
{
    // The clock is read once, so the minutes in all rows run to the same moment however long the
    // walk takes.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime noDate(QDate(1900, 1, 1), QTime(0, 0));
    // The start values lie outside the usual range of file dates, so the first listed file
    // replaces both.
    QDateTime newest = noDate;
    QDateTime oldest = now.addYears(10);
    qint64 totalSize = 0;
    qint64 ignored = 0;
    if (resetSummary) {
        m_summaryTable = Db::Recordset();
        m_unreadFolders.clear();
    }

    Db::Recordset table(
        {QStringLiteral("File Name"), QStringLiteral("Folder Path"), QStringLiteral("Date Created"),
         QStringLiteral("Minutes Queued"), QStringLiteral("Size")},
        {QMetaType::fromType<QString>(), QMetaType::fromType<QString>(), QMetaType::fromType<QDateTime>(),
         QMetaType::fromType<qint64>(), QMetaType::fromType<QString>()});
    // A job that cannot be read names no folder to count: it is listed as unread.
    if (!job.isLoaded() && !job.Load()) {
        m_unreadFolders.append({job.name(), QString(), QStringLiteral("the job's settings cannot be read")});
        AddUnreadSummaryRow(job.name());
        return table;
    }

    const QString inputFolder = job.DefInputDirectory();
    if (!inputFolder.isEmpty()) {
        // A folder that cannot be read holds an unknown number of files, not none.
        const QString reason = FolderDiver_Class::UnreadableReason(inputFolder);
        if (!reason.isEmpty()) {
            m_unreadFolders.append({job.name(), inputFolder, reason});
            AddUnreadSummaryRow(job.name());
            return table;
        }
        // The walker must not be null here. Its root and depth are overwritten for each job and
        // Refresh rebuilds the walk from them, so both have to be set before that call, and a
        // place reached in an earlier walk is lost.
        FolderDiver_Class& diver = *m_folderDiver;
        diver.setRootFolder(inputFolder);
        diver.setMaxDepth(job.MaximumFolderImportDepth());
        diver.Refresh();
        // A sub-folder that cannot be read holds an unknown number of files too: said so.
        for (const FolderDiver_Class::UnreadFolder& f : diver.UnreadFolders())
            m_unreadFolders.append({job.name(), f.folder, f.reason, true});
        const QString toDelete = job.FilesToDelete();
        const QString toImport = job.FilesToImport();
        const int32_t unsupportedAs = job.TreatUnsupportedFilesAs();
        for (;;) {
            diver.SkipMissingFiles(); // a file taken by another program since its folder was read
            if (!diver.EndOfFiles()) {
                const QString path = diver.CurrentFile();
                int32_t type = Image_Code::UnknownFile;
                // A match with FilesToDelete wins over one with FilesToImport. A file refused by
                // name keeps UnknownFile and never reaches the job's rule for unsupported types;
                // that rule lists a file only if it gives something other than -1.
                if (!Common_Functions::FileNameMatchesWildcard(path, toDelete, true) &&
                    Common_Functions::FileNameMatchesWildcard(path, toImport, true)) {
                    type = Image_Code::GetImageFileType(path);
                    if (type == Image_Code::UnknownFile) type = unsupportedAs;
                }
                if (type != Image_Code::UnknownFile) {
                    const QDateTime created = diver.CurrentFileCreated();
                    const qint64 size = QFileInfo(path).size();
                    // The division drops the remainder: a file dated 150 seconds before the call
                    // shows 2 minutes.
                    table.appendRow({FileSystem::GetFileName(path), FileSystem::GetParentFolderName(path),
                                     created, qint64(created.secsTo(now) / 60), sizeText(size)});
                    newest = std::max(newest, created);
                    oldest = std::min(oldest, created);
                    totalSize += size;
                } else {
                    ++ignored;
                }
            }
            // Drops the row just handled or, when the folder has none left, goes on to the next
            // folder with a file. It stops early only at a file, so EndOfFiles after it means the
            // whole walk is over; testing before it would end the walk at an empty root folder.
            diver.PopNextFile();
            if (diver.EndOfFiles()) break;
        }
    }

    // When no file moved newest past its start value, null dates are passed on, so that the start
    // values do not appear in the summary as file dates.
    if (newest > noDate)
        AddSummaryRow(job.name(), table.rowCount(), oldest, newest, totalSize, ignored);
    else
        AddSummaryRow(job.name(), table.rowCount(), QDateTime(), QDateTime(), totalSize, ignored);
    return table;
}

void FolderToTable_Class::AddUnreadSummaryRow(const QString& jobName)
{
    // Null cells mean "not known", unlike the zeros of a job whose folder was read and held
    // nothing.
    AppendSummaryRow({jobName, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
}

void FolderToTable_Class::AddSummaryRow(const QString& jobName, int filesQueued, const QDateTime& oldest,
                                        const QDateTime& newest, qint64 totalSize, qint64 ignored)
{
    AppendSummaryRow({jobName, qint64(filesQueued), oldest.isValid() ? QVariant(oldest) : QVariant(),
                      newest.isValid() ? QVariant(newest) : QVariant(), sizeText(totalSize), ignored});
}

void FolderToTable_Class::AppendSummaryRow(const QVariantList& values)
{
    // The table is made with its first row, both at the first call and after a reset has made it
    // null. The values must come in the order of these columns.
    if (m_summaryTable.isNull())
        m_summaryTable =
            Db::Recordset({QStringLiteral("Job Name"), QStringLiteral("Files Queued"),
                           QStringLiteral("Oldest File Date"), QStringLiteral("Newest File Date"),
                           QStringLiteral("Total Size"), QStringLiteral("Files Ignored")},
                          {QMetaType::fromType<QString>(), QMetaType::fromType<qint64>(),
                           QMetaType::fromType<QDateTime>(), QMetaType::fromType<QDateTime>(),
                           QMetaType::fromType<QString>(), QMetaType::fromType<qint64>()});
    m_summaryTable.appendRow(values);
}
