#pragma once
// What is under way with the working file, recorded beside it so that a start after a
// crash knows what the file's pages are and where else they already are.
//
// A delivery: before a document of the working file goes out, the record names the pages
// that leave the working file once it is delivered (and what the file was before they
// leave), then the files it goes in as, just before they get their final names, and
// finally that it was delivered. The pages leave the working file after that, and only
// then does the record go. A start that finds the record finishes what the crash cut
// short: the pages of a delivered document are taken out of the working file (they are
// never offered back, so never delivered twice), and the files of a delivery that did not
// go in whole are removed (the pages are offered back, nothing is half there).
//
// An import: before the pages of imported files go into the working file, the record
// names those files and the page counts of the working file before and after; the files
// are deleted (the job's "Delete File After Importing") once the pages are in, and then
// the record goes. A start that finds the pages in the working file knows that the files
// are still to be removed: recovering the pages removes them, refusing the pages keeps them.
//
// Each record is one small file beside the working file, replaced in whole.

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace WorkingFileJournal {

// The record files beside the working file (which the cache clean-up at a start keeps).
QString DeliveryRecordPath(const QString& workingFile);
QString ImportRecordPath(const QString& workingFile);
QStringList RecordFileNames(const QString& workingFile);

struct Delivery
{
    int32_t pagesBefore = 0;     // pages of the working file before the document's leave
    int64_t sizeBefore = -1;     // its size then
    QList<int32_t> removedPages; // the pages that leave (empty: the whole file)
    QString outputName;          // the document's name, for the operator
    QStringList details;         // what the delivery needs to be finished ("Output=" ...)
    bool delivered = false;      // the destination has the document
};

// The record of a document of the working file that is about to go out (replaces an
// earlier record): its pages, its name. The files it goes in as and its delivery are added
// to it later (AddDeliveryDetails, MarkDelivered). False with *error when it could not be
// written: the document must not go out then.
[[nodiscard]] bool BeginDelivery(const QString& workingFile, const Delivery& delivery, QString* error);
// The files the document goes in as (details lines), just before they get their names.
[[nodiscard]] bool AddDeliveryDetails(const QString& workingFile, const QStringList& details, QString* error);
// The destination has the document.
[[nodiscard]] bool MarkDelivered(const QString& workingFile, QString* error);
[[nodiscard]] bool ReadDelivery(const QString& workingFile, Delivery* delivery);
void ClearDelivery(const QString& workingFile);

// A list of page numbers as the records write it ("3,4,7"), and read back: false when an
// entry is not a number (it reads as 0).
QString PageListText(const QList<int32_t>& pages);
[[nodiscard]] bool PageListFromText(const QString& text, QList<int32_t>* pages);

// What the working file is now compared with a recorded delivery.
enum class PagesState {
    Missing,   // there is no working file
    AllThere,  // as before the delivery: its pages are still in it
    Gone,      // the document's pages have left it already
    Different, // neither: the file is not the one the record speaks of
};
PagesState StateOf(const QString& workingFile, const Delivery& delivery);
// Takes the delivered document's pages out of the working file (the whole file goes when
// the document was all of it). False with *error when the file could not be changed.
[[nodiscard]] bool RemoveDeliveredPages(const QString& workingFile, const Delivery& delivery, QString* error);

struct PendingImport
{
    QStringList sources; // the imported files, to be deleted once the pages are in
    int32_t pagesBefore = 0;
    int32_t pagesAfter = 0;
    int32_t firstPage = 1; // where the imported pages are in the working file
};

[[nodiscard]] bool RecordImport(const QString& workingFile, const PendingImport& import, QString* error);
[[nodiscard]] bool ReadImport(const QString& workingFile, PendingImport* import);
void ClearImport(const QString& workingFile);
// The recorded import's pages are in the working file (its page count is the one after
// the import) and at least one of its files is still there.
[[nodiscard]] bool ImportLanded(const QString& workingFile, const PendingImport& import);
// Takes the recorded import's pages out of the working file again (their files stay the
// one copy). False with *error when the file could not be changed.
[[nodiscard]] bool RemoveImportedPages(const QString& workingFile, const PendingImport& import,
                                       QString* error);

} // namespace WorkingFileJournal
