#pragma once
// The process-wide flags of a profiling run that outlive one call: what input-queue
// polling hands the run, what the run hands the index panel and the next run, and the
// bookkeeping of the destinations. One record, used on the user-interface thread.

#include <QList>
#include <QString>

#include <cstdint>

struct ProfilingGlobals
{
    // ---- Between the run and input-queue polling
    bool MoreDocumentsPending = false; // polling: a further queued file waits
    bool QueueRunning = false;         // polling: the input queue is being worked
    bool QueueKeepPolling = false;     // polling: go on with the next queued file
    bool StopPolling = false;          // the run asks polling to stop
    QString CurrentWorkFile;           // polling: the queued file in the job's work folder

    // ---- The run
    QString EmailFileList;         // outputs of an automatic run, joined by ";"
    bool DocumentIndexed = false;  // the index panel holds this document's values
    bool DocumentOCRDone = false;  // the operator OCR'd this document
    bool OCRTextAtProfile = false; // OCR text was available when the document was profiled
    bool BatchHeaderFound = false; // the display found the batch-header barcode on page 1

    // ---- The destinations
    QString OutputFileList;     // the files the plain output folder wrote, each followed by ";"
    QString InsertTargetFolder; // folder of the last file chosen to append or prepend to
    int32_t SavedPageCount = 0;
    QString SavedRecordNumberText;
    QString SavedRecordNumber;
    QString SavedRecordUri;

    // ---- ZDX output (the index panel sets the first three, the ZDX destination the rest)
    QList<int32_t> ExceptionFieldIndexes; // 1-based fields that raised zone exceptions
    int32_t RouteReason = 0;              // 0 operator, 1 zone exception, 2 registration points
    QString ZDXOutputFileName;            // name of the combined index file when prompted or imported
    bool ZDXDocumentDone = false;         // the ZDX output of the document has finished
    QString UploadInputFile;              // the index file handed to the upload run
};

ProfilingGlobals& Profiling();
