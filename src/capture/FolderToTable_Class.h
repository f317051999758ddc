#pragma once
// The files waiting in a job's input folder as a table, with one summary row per job
// listed, for the outstanding-work report. The files are found with a folder walker.

#include "capture/FolderDiver_Class.h"
#include "platform/db/DbRecordset.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

class JobSettings_Class;

class FolderToTable_Class
{
public:
    FolderToTable_Class();

    // The queue table of the job's input folder (DefInputDirectory, walked to the job's
    // MaximumFolderImportDepth): one row per file to import, oldest first within each
    // folder, with the columns "File Name", "Folder Path", "Date Created", "Minutes
    // Queued" (whole minutes from its date to the start of the call) and "Size" (text).
    // A file is listed when its name does not match the job's FilesToDelete, matches
    // FilesToImport (case ignored) and is an image type, or the job treats unknown types
    // as one; every other file counts as ignored. Adds the job's row to SummaryTable,
    // which is emptied first when resetSummary (UnreadFolders too). A job without an input
    // folder gives an empty table. An input folder that is named but cannot be read (it is
    // not there, as when its share is down, or it cannot be listed) gives an empty table
    // too, a summary row with no counts and no size (nothing is known of it), and an entry
    // of UnreadFolders. A sub-folder within the depth that cannot be read (cannot be listed,
    // or a link to a folder that cannot be reached) is an entry of UnreadFolders too; the
    // job's row counts what could be read. The job is loaded when it is not.
    Db::Recordset CreateTable(JobSettings_Class& job, bool resetSummary);

    // A job's input folder, or a sub-folder of it, that CreateTable could not read, and why.
    struct UnreadFolder
    {
        QString jobName;
        QString folder;
        QString reason;
        bool subFolder = false;
    };
    // The input folders that could not be read since the summary was last emptied, in the
    // order of the calls.
    const QList<UnreadFolder>& UnreadFolders() const { return m_unreadFolders; }

    // The walker used; a new one is made with the object.
    std::shared_ptr<FolderDiver_Class> FolderDiver() const { return m_folderDiver; }
    void setFolderDiver(std::shared_ptr<FolderDiver_Class> diver) { m_folderDiver = std::move(diver); }
    // One row per job listed: "Job Name", "Files Queued", "Oldest File Date" and "Newest
    // File Date" (null when none was listed), "Total Size" (text), "Files Ignored". Null
    // until the first CreateTable.
    const Db::Recordset& SummaryTable() const { return m_summaryTable; }

private:
    void AddSummaryRow(const QString& jobName, int filesQueued, const QDateTime& oldest,
                       const QDateTime& newest, qint64 totalSize, qint64 ignored);
    void AddUnreadSummaryRow(const QString& jobName);
    void AppendSummaryRow(const QVariantList& values);

    std::shared_ptr<FolderDiver_Class> m_folderDiver;
    Db::Recordset m_summaryTable;
    QList<UnreadFolder> m_unreadFolders;
};
