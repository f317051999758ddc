#pragma once
// The values field processing fills in around a zone read, as plain functions of the
// field's settings and what the panel knows: the barcode value a field is bound to, today's
// date and the current time, the items of a lookup list and the retained value among them,
// the value taken from another field, the input file or a window title (extraction), and
// the sub-folder a browse below the output folder gives. The index panel (src/zdx/entry)
// carries the results into its value boxes.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace ValueCompletion {

// ---- Barcode-derived values ----------------------------------------------------------

struct BarcodeBinding
{
    bool useBarcode = false;             // UseBarcode
    bool useBarcode2 = false;            // UseBarcode2
    bool useDoc2Barcode = false;         // UseDoc2Barcode
    bool useDoc2Barcode2 = false;        // UseDoc2Barcode2
    bool useBatchHeaderBarcode = false;  // UseBatchHeaderBarcode
    bool useBatchHeaderBarcode2 = false; // UseBatchHeaderBarcode2
};
// The masked barcode values of the document in hand, in the order of the flags above.
struct FoundBarcodeValues
{
    QString doc1, doc1Mask2, doc2, doc2Mask2, batch, batchMask2;
};
// The value of the first flag set (it may be empty); false when the field takes none.
[[nodiscard]] bool BarcodeDerivedValue(const BarcodeBinding& binding, const FoundBarcodeValues& found,
                                       QString* value);

// ---- Dates and times -------------------------------------------------------------------

// now formatted by a date mask of the field formats (dd/mm/yyyy, d-mmm-yy, yyyymmdd, ...),
// read in lower case: d dd ddd dddd days, m mm mmm mmmm months (minutes right after an
// hour code), y yy yyyy years, h hh hours, n nn minutes, s ss seconds; every other
// character stands for itself. Month and day names are English.
QString FormatWithDateMask(const QString& mask, const QDateTime& now);
// The time as "HH:MM" (24-hour).
QString CurrentTimeText(const QTime& now);
// The number format that asks for the current time.
[[nodiscard]] inline bool IsTimeFormat(const QString& format)
{
    return format == QLatin1String("99:99");
}

// ---- Lookup lists ------------------------------------------------------------------------

// The items of a lookup list: the result's rows, empty ones left out; a row of several
// columns stays one item with its columns joined by "||", and a ";" inside a value stays
// in its row.
QStringList LookupListItems(const QStringList& rows);
// The first item whose trimmed upper-case text equals the trimmed upper-case retained
// value; -1 when there is none or the retained value is empty.
int RetainedItemIndex(const QStringList& items, const QString& retained);

// ---- Extraction ----------------------------------------------------------------------------

// The sources of PreviousValueField below 1.
enum ExtractionSource : int32_t {
    SourceNone = 0,
    SourceFileBaseName = -1,
    SourceRelativePath = -2,
    SourceFullPath = -3,
    SourceStringExtraction = -4,
    SourceWindowTitle = -5,
};

struct ExtractionSettings
{
    int32_t previousValueField = 0; // PreviousValueField
    QString splitDelimiter;         // SplitDelimiter
    int32_t extractItem = 0;        // ExtractItem
    QString windowTitle;            // ZDXWindowTitle, "%" as wildcard
    bool fillZeros = false;         // FillZeros
    int32_t maskStartColumn = 0;    // MaskStartColumn1
    int32_t maskEndColumn = 0;      // MaskEndColumn1
    QString keepLeftOf;             // KeepLeftOf
    QString keepRightOf;            // KeepRightOf
};

struct ExtractionContext
{
    QStringList fieldValues; // the panel's values, by index
    QString inputFileName;   // InputFileName
    QString inputFileBaseName;
    QString inputSubFolder; // below the job's input folder, "" at the top
    QString openedFilePath; // OpenedFilePath
    QString defInputDirectory;
    // The title of the first top-level window matching a like-pattern ("*" wildcard), or "".
    std::function<QString(const QString& pattern)> findWindowTitle;
};

struct ExtractionResult
{
    QString value;
    bool clearValidationError = false;
    // The field's corrections are applied to the value (false when there is no source).
    bool validate = false;
    // The operation ended early: value holds what was set before, error says why.
    bool failed = false;
    QString error;
};

// ExtractValueFromPreviousField for a field whose value is currentValue.
ExtractionResult ExtractValue(const ExtractionSettings& s, const QString& currentValue,
                              const ExtractionContext& c);

// Item n (1-based) of text split at delimiter; "" when there are fewer parts.
QString ItemOf(const QString& text, const QString& delimiter, int32_t n);
// The text before the n-th occurrence of delimiter (the whole text when it occurs fewer
// times); n < 1 counts as 1.
QString TextBeforeOccurrence(const QString& text, const QString& delimiter, int32_t n);
// The text after the last occurrence of delimiter (the whole text when there is none).
QString TextAfterLast(const QString& text, const QString& delimiter);

// ---- Folder browse -----------------------------------------------------------------------

// The value of a folder chosen by the browse button: the part of chosen below outputFolder,
// compared by whole path components as the file system compares names (letter case
// counts), separators as written ("/" here). "" for a folder outside the output folder (or the output folder
// itself). False, with the output naming rule's message in reason, when the part below would not stay a clean
// sub-folder of the output folder (".." levels, a link leading out).
[[nodiscard]] bool BrowsedSubFolder(const QString& outputFolder, const QString& chosen, QString* value,
                                    QString* reason);

} // namespace ValueCompletion
