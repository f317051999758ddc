#pragma once
// Decisions of input-queue polling that need no window.

#include "capture/InputQueue_Pickup.h"

#include <QString>

#include <cstdint>

class JobSettings_Class;

namespace PollingRules {
// What polling does when the pickup found nothing.
enum class EmptyQueueStep {
    Report, // "no more work" and the queue run ends (the job does not keep polling)
    Stop,   // the queue run ends quietly (a stop was asked for)
    Wait,   // the waiting window, then a new look
};
// keepPolling: the job's KeepPolling; stopAsked: StopPolling is set while the job
// profiles automatically, or the operator cancelled the choice of the next folder.
EmptyQueueStep AfterEmptyQueue(bool keepPolling, bool useAutoProfiling, bool stopPolling,
                               bool operatorCancelled);

// A work file ProcessFile loads: the extensions "tif", "pdf", "jpg", "bmp", "gif" and "png"
// in any case.
[[nodiscard]] bool IsLoadableWorkFile(const QString& name);

// The cascaded job an empty queue switches to; empty for none ("(None)" or blank).
QString CascadeTarget(const QString& cascadedJobName);

// What the pickup reads of a job: its folders, file lists and options. jobFolder: the
// job's folder in the work area; zdxIndexAsXml: the current ZDX writes its index files as
// XML (it decides the index files of a job whose index source is the ZDX).
InputQueueJob QueueJobFor(JobSettings_Class& job, const QString& jobFolder, bool zdxIndexAsXml);

// Whether a queue run fetches the files of the job's FTP server into its input folder: the
// job imports FTP files and names a server (not the editor's "<Enter_Servername>").
[[nodiscard]] bool FetchesFtpFiles(bool importFtpFiles, const QString& server);

// Why a queue run of the current job cannot start, as the operator is told; empty when it
// can. pollingEnabled: the job's EnableInputQueuePolling.
QString QueueRunRefusal(bool pollingEnabled, bool documentLoaded);
} // namespace PollingRules
