#pragma once
// The page work of a profiling run that needs no window: which pages of the working
// document form the document, the work file those pages are copied into, the output
// file built from it in the cache output folder, and which pages leave the working
// document once the document was delivered.
//
// Files are written under a temporary name beside their target and renamed over it
// only when complete, so a failure never leaves a partial file under the final name.

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class Collection;

namespace Profile_Code {

// Entry p - 1 is p when page p of a pageCount-page document belongs to the document,
// else 0: every selected page that lies before firstSeparator (or any selected page
// with includeAfter, or when firstSeparator is 0). Selected pages outside 1..pageCount
// are left out.
QList<int32_t> BuildSelectedPageArray(const Collection& selected, int32_t pageCount, bool includeAfter,
                                      int32_t firstSeparator);

// The page numbers of a page array (its non-zero entries), ascending.
QList<int32_t> PagesOfArray(const QList<int32_t>& pageArray);

// Which pages of the working document a profiling run or a page capture takes.
enum class PageChoice {
    Selected,                 // the selected pages (not every page is selected)
    EverySelectedNoSeparator, // every page is selected and there is no separator page
    AllPages,                 // the whole file: a job without batch scanning, or every page
                              // selected with a separator page among them
};
// The choice for a job with or without batch scanning, with selectedCount of pageCount
// pages selected and separatorCount separator pages.
PageChoice ChoosePages(bool batchScanning, int32_t selectedCount, int32_t pageCount, int32_t separatorCount);

// Copies the pages (in this order) of workingFile into workFile as they are stored,
// each given the program's software tag (305) and, when it has no date yet, tag 306
// with now. workFile is replaced only by the complete file. beforePage (when given) is
// called before each page with its position from 1 and its page number; false from it
// abandons the file (the result is then false with *error empty). False with *error.
using BeforePage = std::function<bool(int32_t position, int32_t page)>;
[[nodiscard]] bool WriteWorkFile(const QString& workingFile, const QList<int32_t>& pages,
                                 const QString& workFile, const QDateTime& now, QString* error,
                                 const BeforePage& beforePage = BeforePage());

// What an output file type means for the file written.
enum class OutputKind { Tiff, Pdf, SearchablePdf, Unavailable };
// "TIF"/"TIFF" (any case) give a TIFF; "PDF" an image-only PDF, or a searchable one when a
// text layer is asked (createText on); the text formats (RTF, TXT, XLS) are not written by
// this program.
OutputKind OutputKindOf(const QString& profileFileType, bool createText);

// name with its extension replaced by extension (without the point; lower-cased as the
// job writes it in file names, "TIF" gives "tif").
QString WithExtension(const QString& name, const QString& extension);

// Writes the document into cacheOutputFolder: the work file as fileName, its black-outs
// burnt into its pages (Image_Code::TiffAsSeen), converted into an image-only PDF named with
// the "pdf" extension when toPdf (the TIFF is then removed).
// *outputName is the name of the file left there, *size its bytes. False with *error;
// nothing is then left under the final names.
[[nodiscard]] bool BuildOutputFile(const QString& workFile, const QString& cacheOutputFolder,
                                   const QString& fileName, bool toPdf, QString* outputName, int64_t* size,
                                   QString* error);
// The same with the conversion into a PDF given (none: the TIFF stays): it writes the
// PDF from the TIFF, false with *error when it could not.
using PdfConverter = std::function<bool(const QString& tiff, const QString& pdf, QString* error)>;
[[nodiscard]] bool BuildOutputFile(const QString& workFile, const QString& cacheOutputFolder,
                                   const QString& fileName, const PdfConverter& convert, QString* outputName,
                                   int64_t* size, QString* error);

// The pages that leave the working document after its document was delivered.
struct CleanUpPlan
{
    QList<int32_t> takenSeparators; // separators that ended the document (ascending)
    QList<int32_t> removedPages;    // every page that goes, descending, each once
    QList<int32_t> separatorsAfter; // the remaining separators, renumbered, ascending
    QList<int32_t> selectedAfter;   // 1 .. first remaining separator - 1 (empty: none left)
    int32_t pagesLeft = 0;          // pages of the working document afterwards
};
// The document's pages (pageArray) go, with the separator ending it: the first
// separator, and a second one right behind it (a sheet scanned on both sides). Every
// remaining separator moves down by the number of removed pages below it.
CleanUpPlan PlanCleanUp(const QList<int32_t>& pageArray, const QList<int32_t>& separators, int32_t pageCount);

// Removes the pages from the working file; the file is replaced only by the complete
// shorter file. Removing every page deletes the file. False with *error (file as it was).
[[nodiscard]] bool RemovePages(const QString& workingFile, const QList<int32_t>& removedPages,
                               QString* error);

} // namespace Profile_Code
