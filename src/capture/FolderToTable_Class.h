#pragma once
// The files waiting in a job's input folder as a table, with one summary row per job
// listed, for the outstanding-work report. The files are found with a folder walker.

#include "capture/FolderDiver_Class.h"
#include "platform/db/DbRecordset.h"

#include <QDateTime>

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
    // which is emptied first when resetSummary. An input folder that does not exist
    // gives an empty table. The job is loaded when it is not.
    Db::Recordset CreateTable(JobSettings_Class& job, bool resetSummary);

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

    std::shared_ptr<FolderDiver_Class> m_folderDiver;
    Db::Recordset m_summaryTable;
};
