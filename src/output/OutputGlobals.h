#pragma once
// Shared state of profiling and output: the run record one profiling run passes between
// its steps, and the values that outlive a run (the output name and folder that the next
// output prompt proposes, the size of the last output, the run's abort flag).

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>

// The values one profiling run hands from step to step (kept by the run, passed by
// reference to the steps).
struct ProfileRunState
{
    bool AutoRun = false;               // every document of the file in a row, without prompts
    int32_t DocumentsDone = 0;          // documents output in this run so far
    bool ContinueRun = false;           // go on with the next document
    bool SelectedMode = false;          // the document is the selected pages
    int32_t FirstSeparator = 0;         // first separator page; 0 when none or ignored
    bool IncludeAfterSeparator = false; // selected pages after the first separator are output
    QList<int32_t> PageArray;           // entry p - 1 is p when page p belongs to the document
    int32_t PageCount = 0;              // pages written to the work file
    QString WorkFilePath;               // the profile work file in the cache folder
    QDateTime StartTime;                // when the run began
    QDateTime DocumentTime;             // when work on this document began
    // Output sub-folder below the output folder: empty, or one or more folder levels each
    // written with a leading "/" ("/B12/D34"). Set by naming.
    QString SubFolder;
    QString ZDXName;
    QString CacheOutputFolder; // where the output file is built before it is delivered
    QString JobWorkFolder;     // the job's folder in the work-flow folder
    bool DocumentClosed = false;
};

// The index panel's outcome of the document (IndexOutcome).
namespace IndexOutcomeCode {
enum : int32_t { None = 0, Submit = 1, Halt = 2, Delete = 3, Route = 4, Email = 5 };
}

struct OutputGlobals
{
    QString OutputFileName;     // file name of the output document, without folder
    QString OutputDirectory;    // the folder chosen in the output prompt
    int32_t OutputFileSize = 0; // bytes of the last output document
    bool ProfileAborted = false;
    int32_t IndexOutcome = IndexOutcomeCode::None; // set by the index panel
};

// The program's one record (user-interface thread).
OutputGlobals& Output();
