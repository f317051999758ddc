#pragma once
// The decisions of showing the working document and splitting it into documents, apart
// from the window: which pages the display's page lists keep, which pages form the
// first document, how the thumbnail border boxes are marked, which barcode searches run,
// the line of the barcode index file, and the page range of the first document that
// the trash can deletes. The main window gathers the inputs, calls these and carries
// the answer out.

#include <QList>
#include <QString>

#include <cstdint>

namespace Main_FormSplitRules {

// ---- Page lists before the split -----------------------------------------------------

struct ListInputs
{
    bool useBatchScanning = false;     // job
    bool open_only = false;            // the display shows the file unsplit
    bool mbKeepSeparator = false;      // a scan inserted pages: keep the separators
    bool ManualSeparatorPages = false; // the separator list was set by hand
    QString ActionName;                // the scan's action ("APPEND", "INSERT", ...)
};
enum class ListsBeforeSplit {
    ShiftSeparators, // move the separators at or after the insert start by the new pages
    Leave,           // both lists stay as they are
    EmptyBoth,       // empty the selected-page and the separator lists
};
ListsBeforeSplit PageListsBeforeSplit(const ListInputs& in);

// Whether the QA marks of a document kept in QA mode move with inserted pages: not for
// pages appended at the end.
[[nodiscard]] bool ShiftsQAMarks(const QString& ActionName);

// The pages inserted by a scan: the page count now less the page count before it.
int32_t InsertedPageCount(int32_t pageCount, int32_t mnOldPageCount);

// ---- The first document ------------------------------------------------------------------

struct SplitInputs
{
    int32_t pageCount = 0;
    int32_t firstSeparator = 0; // 0: no separator page
    bool useFixedPageCount = false;
    int32_t fixedPageCount = 0; // -1: split by barcodes
};
struct FirstDocument
{
    bool byBarcode = false; // the barcode search decides the pages
    int32_t last = 0;       // otherwise pages 1 to last are selected (none when last < 1)
};
FirstDocument FirstDocumentPages(const SplitInputs& in);

// ---- Border marks of the thumbnail boxes --------------------------------------------------

enum class BoxMark { ButtonFace, Yellow, Red };
struct MarkInputs
{
    bool useBatchScanning = false;
    bool useFixedPageCount = false;
    int32_t fixedPageCount = 0;
    QList<int32_t> separators; // ascending
    QList<int32_t> selected;   // the selected pages
};
// The mark of each box, given the page each box shows (the strip's visible boxes).
QList<BoxMark> BorderMarks(const MarkInputs& in, const QList<int32_t>& boxPages);

// ---- Barcode splitting ------------------------------------------------------------------

// Whether a barcode type names a barcode at all (it is not "NONE").
[[nodiscard]] bool IsBarcodeTypeSet(const QString& type);

struct BarcodeTypes
{
    QString BatchHeaderBarcodeType;
    QString BarcodeType;  // Doc (1)
    QString Barcode2Type; // Doc (2)
};
struct BarcodeSplitPlan
{
    bool searchDocuments = false;      // run the document search with the Doc (1) settings
    bool secondBarcode = false;        // ... and the Doc (2) settings
    bool doc2WithoutDoc1Shown = false; // show kDoc2WithoutDoc1Message
};
// After the batch-header search (headerFound: it ran and found the header).
BarcodeSplitPlan PlanBarcodeSplit(const BarcodeTypes& types, bool headerFound);
inline const QString kDoc2WithoutDoc1Message =
    QStringLiteral("Doc (1) barcode type must not be set to NONE if Doc (2) barcode type is not NONE!");

// ---- The barcode index file ---------------------------------------------------------------

inline const QString kBarcodeIndexFileName = QStringLiteral("barcode_indexes.csv");
// The one line of the file, without its line end: the value split at every occurrence of
// delimiter (matched without regard to case, consecutive delimiters giving empty fields),
// each part in double quotes with inner double quotes doubled, joined by ","; without a
// delimiter the whole value is the only field. An empty value split by a delimiter has no
// field at all (an empty line).
QString BarcodeIndexLine(const QString& value, const QString& delimiter);
// Writes the file anew with that line and CR LF; false (logged) when it failed.
[[nodiscard]] bool WriteBarcodeIndexFile(const QString& cacheFolder, const QString& value,
                                         const QString& delimiter);
// Deletes the file of an earlier barcode document, so that profiling does not take its
// values for this document's. False when the file is still there.
[[nodiscard]] bool DeleteBarcodeIndexFile(const QString& cacheFolder);
// Appends the whole text of the cache folder's barcode index file to csvPath (made, with
// its folder, when missing). True when there is no index file or it was appended; false
// when the append failed (the CSV file is then as it was).
[[nodiscard]] bool AppendBarcodeIndexFile(const QString& cacheFolder, const QString& csvPath);

// ---- The first document's page range (the trash can) -------------------------------------

struct TrashInputs
{
    bool useBatchScanning = false;
    bool useFixedPageCount = false;
    int32_t fixedPageCount = 0;
    int32_t pageCount = 0;
    QList<int32_t> separators; // ascending
    QList<int32_t> selected;   // the selected pages
};
// "first-last" without blanks: the pages the trash can deletes.
QString TrashWhichDocuments(const TrashInputs& in);

} // namespace Main_FormSplitRules
