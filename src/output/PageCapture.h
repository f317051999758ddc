#pragma once
// Copying pages of the working document into a TIFF file of their own, for the operator's
// debug images and the sample images of ZDX templates: the selected pages (or all of them,
// by the same rule profiling follows), each written again with the job's compression and
// output resolution and the system's tags 305 and 306. The working file does not change.
//
// The file is written under a temporary name beside the chosen file and renamed over it
// only when complete, so the chosen file is replaced without being deleted first: a
// capture that wrote nothing leaves it as it was.

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class JobSettings_Class;

namespace PageCapture {

struct [[nodiscard]] Result
{
    QList<int32_t> pages;        // the pages taken, ascending
    int32_t pagesWritten = 0;    // of those, the pages now in the file
    bool allPagesOutput = false; // the capture covered the whole document
};

// Told about a page that could not be written, with the reason; the others still go.
using PageFailed = std::function<void(int32_t page, const QString& error)>;

// Writes the pages of workingFile that job takes (Pages_Code's selected and separator
// pages) as target. When every page is selected and there is no separator page the
// separator list is emptied. Each page gets the job's compression (its uncompressed
// colour and lossless settings) and the current job's output density, tag 306 with now
// (a date the page has is kept) and tag 305. False with *error when no page was written
// or the file could not be put in place (target then as it was).
[[nodiscard]] bool CaptureSelectedPages(const QString& workingFile, const QString& target,
                                        JobSettings_Class& job, const QDateTime& now,
                                        const PageFailed& pageFailed, Result* result, QString* error);

} // namespace PageCapture
