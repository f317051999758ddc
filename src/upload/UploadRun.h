#pragma once
// The upload run: the rows of one delimited index file (column 1 the document's path)
// sent one at a time to the destination of the current upload type. A row leaves the
// index file once it has been handled; a failed row is copied to the "_error" file beside
// it, and every handled row gets a line in the upload log. The window that runs it (the
// Upload Admin dialog, shown or hidden) is the host.

#include <QString>

class UploadRunHost;

namespace Upload_Code {

// Runs the current upload type over the index file UploadState().UploadInputFile (and its
// "_2" file with the second ODBC pass). True when every row was handled without a failure
// and nothing halted or stopped the run.
bool lxStoreData(UploadRunHost& host);
// Reverses the line order of a text file once and writes its "_rev_lck" marker; true when
// done (a blank path is nothing to do).
bool lxReverseFile(const QString& path);

} // namespace Upload_Code
