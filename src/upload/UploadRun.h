#pragma once
// The upload run: the rows of one delimited index file (column 1 the document's path)
// sent one at a time to the destination of the current upload type. A row leaves the
// index file once it has been handled; a failed row is copied to the "_error" file beside
// it, and every handled row gets a line in the upload log. The window that runs it (the
// Upload Admin dialog, shown or hidden) is the host.
//
// A row leaves the index file only after its outcome is written (the log line, and the
// "_error" line of a failed row), and the index file is replaced whole (a new file renamed
// over it), never cut short in place. While a row is in hand a journal beside the index
// file (<index path>_journal) records how far it got; a run that finds one finishes that
// row first: a row whose outcome was recorded gets its missing lines, leaves the index file
// and loses its document as it would have; a row still being sent when the run ended is
// sent again, unless the archive already holds its record, or the row's database commit had
// begun and the database shows the row arrived (ODBC_Code::ODBCRowArrived).
//
// Every record of the run (the journal, the log and "_error" lines, the rewritten index
// file) is on the disk before the run goes on: a row whose journal cannot be written is not
// sent, and a row whose outcome cannot be recorded stays in hand; the run then stops and
// says so ("Upload halted: ...") instead of "Upload completed". A row's document is deleted
// only through DocumentHandover: when the row arrived and, with an ODBC copy-to folder, the
// copy there holds the document.

#include <QString>

#include <functional>

class UploadRunHost;

namespace Upload_Code {

// Runs the current upload type over the index file UploadState().UploadInputFile (and its
// "_2" file with the second ODBC pass). True when every row was handled without a failure
// and nothing halted or stopped the run.
[[nodiscard]] bool lxStoreData(UploadRunHost& host);
// Reverses the line order of a text file once and writes its "_rev_lck" marker; true when
// done (a blank path is nothing to do).
[[nodiscard]] bool lxReverseFile(const QString& path);

// The document a successful row of that destination deletes: column1 resolved against the
// index file's folder, when the current job's DeleteAfterSave is on or the dialog is
// visible, the upload type neither keeps its documents nor runs a second pass, and the
// destination deletes (the document-management systems, and ODBC with a copy-to path).
// Empty when nothing is deleted, also when the document lies outside the upload roots. The
// run deletes it only once every output of the row is there (DocumentHandover).
QString DocumentToDelete(const QString& destination, const QString& column1, const QString& indexFile,
                         bool dialogVisible, const QString& copyToPath);

// Called at the run's recorded steps ("row sending", "row committing", "row sent", their
// "second row ..." forms, and "second row sent again"); tests end the process there, as a
// kill would.
using RunStepHook = std::function<void(const QString& step)>;
void SetRunStepHook(RunStepHook hook);

} // namespace Upload_Code
