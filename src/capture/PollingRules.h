#pragma once
// Decisions of input-queue polling that need no window.

#include <QString>

#include <cstdint>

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
bool IsLoadableWorkFile(const QString& name);

// The cascaded job an empty queue switches to; empty for none ("(None)" or blank).
QString CascadeTarget(const QString& cascadedJobName);

// Why a queue run of the current job cannot start, as the operator is told; empty when it
// can. pollingEnabled: the job's EnableInputQueuePolling.
QString QueueRunRefusal(bool pollingEnabled, bool documentLoaded);
} // namespace PollingRules
