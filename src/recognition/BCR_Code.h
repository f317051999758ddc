#pragma once
// Barcode reading: the type names and their symbology masks, the cleaning and column masks
// of barcode texts, the preparation of a page for reading (down to 400 dpi, 1 bit, clean-up),
// the reading of a zone (DoBCR), and barcode document separation (GetBarcodeFromPage,
// FindDocumentWithBarcode). The values found go to the shared record Barcodes().
//
// Pages come from outside (scans, imported files), so they are read through the barcode
// control's helper process: a decoder that aborts or hangs on a page costs that page's
// reading only. Separation reads the pages of a file on all cores (BarcodeBatchReader)
// and decides on them in page order on the calling thread.

#include "platform/barcode/BarcodeReader.h"
#include "platform/imaging/PixImage.h"
#include "recognition/BarcodeGlobals.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class JobSettings_Class;
class ProgressReport;
class ZDX_Field_Class;

namespace BCR_Code {

// ---- Type names, texts and masks ------------------------------------------------------------

// The symbology mask of a type name as the settings store it ("CODE 39" 256, "UNKNOWN" 0 =
// every symbology; "NONE" and any unknown name 0). Exact, upper case.
int32_t BarcodeTypeCode(const QString& typeName);

// Characters outside blank..'~' become "$"; for Code 39 types a "+" followed by a letter
// stands for that letter in lower case ("AB+C+D" gives "ABcd").
QString CleanBarcodeText(const QString& text, const QString& typeName);

// The characters of value from column start to column end (1-based). A start below 1 or an
// end before start - 1 is a settings fault: raises error 5 (invalid procedure call).
QString MaskValue(const QString& value, int32_t start, int32_t end);

// The type name stored for the one the control reports: "EAN 128" is kept as "UCC128/EAN128".
QString StoredTypeName(const QString& controlTypeName);

// BarcodeRotation from the angle the control reports (degrees counter-clockwise): 71..109
// gives 270, 161..199 180, 251..289 90; 20..70, 110..160, 200..250 and 290..340 leave
// current; any other angle gives 0.
double RotationFromAngle(double angle, double current);

// "u_b_v_" + the time as "YYYYMMDD_HHMMSS": the name of a document without a barcode.
QString UnreadBarcodeName();

// What the operator is told about the pages of a separation search that no barcode reader
// could read (BarcodeGlobals::UnreadBarcodePages): the pages and why, and that a separator
// sheet among them started no document. "" when every page was read.
QString UnreadPagesMessage(const QList<BarcodeGlobals::UnreadPage>& pages);

// ---- Areas --------------------------------------------------------------------------------

// The four corner rectangles (inclusive left, top, right, bottom as QRect corners) of a page
// of width w and height h, in search order: top-right, top-left, bottom-right, bottom-left.
std::array<QRect, 4> GetCornerAreas(int w, int h);

// The areas a location code searches, in order ("A" whole page, "T"/"M"/"B" a third,
// "C" the corners; any other code none).
QList<QRect> LocationAreas(const QString& location, int w, int h);

// Reads the area (0, 0, 0, 0: the whole image); true when a barcode was found and the control
// reports no error. Errors are logged ("BCR_Code.AnalyseBarcode") and the read goes on.
[[nodiscard]] bool AnalyseBarcode(BarcodeReader& control, int left, int top, int width, int height,
                                  const QString& preProcessAction = QString());

// ---- Page preparation ---------------------------------------------------------------------

// Pages above 400 dpi are read at 400 dpi: each side by its own factor.
struct ScaleFactors
{
    double x = 1;
    double y = 1;
};
ScaleFactors DownScaleFactors(double xResolution, double yResolution);
// Scales the page by the factors (width by x, height by y) and sets its resolution to match.
[[nodiscard]] bool DownScale(PixImage& page, const ScaleFactors& factors);
// Makes a grey or colour page 1 bit deep for reading: thresholded at mid grey. Error
// diffusion would scatter the edges of slightly blurred bars into dots no reader decodes.
[[nodiscard]] bool ReduceTo1Bit(PixImage& page);

// ---- Zone reading -------------------------------------------------------------------------

// The barcode settings of a field (or of a job's zone) that zone reading uses.
struct ZoneBarcodeSettings
{
    QString ZoneBarcodeType = QStringLiteral("UNKNOWN");
    QString ReadBarcodeNumber = QStringLiteral("1");
    QString BarcodeStartsWith;
    int32_t BarcodeMinimumLength = 0;
    int32_t BarcodeMaximumLength = 0; // 0: no limit
    bool UseBarcodeMask = false;
    int32_t MaskStartColumn = 1;
    int32_t MaskEndColumn = 255;
    bool RotateAutoBCR = false;
    // Clean-up of the zone before reading.
    bool EnableZoneDespeckle = false;
    int32_t ZoneDespecklePixels = 1;
    bool EnableZoneDeskew = false;
    bool EnableZoneNegation = false;
    bool EnableZoneEnhancementThicker = false;
    bool EnableZoneEnhancementThinner = false;

    static ZoneBarcodeSettings fromField(ZDX_Field_Class& field);
};

struct ZoneRead
{
    QString pageFile;
    int32_t pageNumber = 1;
    // 0 index panel, 1 designer's field test, 2 and 3 routing.
    int32_t mode = 0;
    // The zone in pixels of the page as stored (left, top, right, bottom inclusive); a null
    // rectangle reads the whole page.
    QRect zone;
    ZoneBarcodeSettings field;
    BarcodeReader::Options options; // the control's options (helper, time limit)
};

// Reads the zone's barcodes and returns the value taken (FoundBarcodeMaskValue), filling
// Barcodes(): FoundBarcodeValue, FoundBarcodeMaskValue, LastBarcodeType, BarcodeX/Y (page
// pixels of the page as stored) and, with RotateAutoBCR, BarcodeRotation. validationError
// (may be null) is set in mode 0: true when nothing was taken. A failure shows one message
// box and returns "".
QString DoBCR(const ZoneRead& read, bool* validationError = nullptr);

// ---- Separation ---------------------------------------------------------------------------

// One barcode kind of separation (Doc (1), Doc (2) or the batch header).
struct BarcodeKind
{
    QString type = QStringLiteral("NONE");
    QString location = QStringLiteral("A");
    QString startsWith;
    int32_t minimumLength = 0;
    int32_t maximumLength = 0; // 0: no limit
    bool useMask1 = false;
    int32_t mask1Start = 1;
    int32_t mask1End = 255;
    bool useMask2 = false;
    int32_t mask2Start = 1;
    int32_t mask2End = 255;
    int32_t fixedPageCount = 0; // 0 until another value, -1 each barcode, -2 sequential, N pages
};

struct SeparationSettings
{
    BarcodeKind doc1; // in batch-header mode: the batch header
    bool deskew = false;
    bool rotate = false; // BarcodeRotation from the first page's barcode
    bool reset = true;   // empty and fill the page lists
    bool batchHeaderMode = false;
    int32_t pageLimit = 0;     // 0 or below: all pages
    int32_t barcodeLimit = -1; // below 0: all barcodes of a page
    bool doc2Enabled = false;
    BarcodeKind doc2;
    BarcodeReader::Options readerOptions; // the control's options (helper, time limit)
};

// The document pass of a job: Doc (1) and, when Barcode2Type is not "NONE", Doc (2); angle
// detection from IERotateAutoBCR; no deskew; lists emptied and filled; all pages.
SeparationSettings DocumentSearchSettings(JobSettings_Class& job);
// The batch-header pass: the batch-header barcode in batch-header mode, no deskew, no angle.
SeparationSettings BatchHeaderSearchSettings(JobSettings_Class& job);

// How a job splits its batches into documents, as far as barcodes are concerned.
struct SplitMethod
{
    QString jobName;
    QString barcodeType; // the Doc (1) barcode type
    bool useBatchScanning = false;
    bool useFixedPageCount = false;
    int32_t fixedPageCount = 0;
};
SplitMethod SplitMethodOf(JobSettings_Class& job);
// Barcodes split documents only with batch scanning on, UseFixedPageCount on and
// FixedPageCount -1 ("Barcode" as the batch document detection method); the barcode type
// alone splits nothing, and any other count overrides it. For a job that names a barcode
// type of its own (neither "NONE" nor "UNKNOWN", the type of every job that never chose
// one) but splits otherwise: what it does instead and what would split at the barcodes,
// for the operator. Empty when the job splits by barcodes or names no type.
QString BarcodeTypeWithoutSeparation(const SplitMethod& job);

// What reading one page for separation gives.
struct PageRead
{
    QString loadError; // the page could not be loaded or prepared
    Barcode::Results results;
    QString readError;       // the control's error (every reader lost, or no hand-over)
    QStringList lostReaders; // readers lost on this page while others read it
    ScaleFactors scale;
    int width = 0; // the prepared page
    int height = 0;
};

// How pages are read for one separation pass: symbology mask and location of Doc (1).
struct PageReadRequest
{
    int32_t mask = 0;
    QString location = QStringLiteral("A");
    bool deskew = false;
    BarcodeReader::Options options;
};
PageReadRequest ReadRequestFor(const SeparationSettings& settings);

// Loads page (1-based) of file as the operator sees it (its black-outs burnt in), prepares
// it (400 dpi, 1 bit, optional deskew, clean-up) and reads the location's areas (corners
// until one yields a barcode). Safe on any thread.
PageRead ReadPageForSeparation(const QString& file, int32_t page, const PageReadRequest& request);

// The page's barcodes taken in order as Doc (1), Doc (2) or batch header. Fills the page-1
// values of Barcodes() and BarcodePairIncomplete; returns the value taken ("" none). taken
// (may be null) gets the index in read.results of the barcode taken, -1 for none.
QString GetBarcodeFromPage(const PageRead& read, int32_t page, const BarcodeKind& doc1,
                           const BarcodeKind& doc2, bool batchHeaderMode, bool doc2Enabled,
                           int32_t barcodeLimit, int* taken = nullptr);

// The pages separation decides on: page(i) for i from 1 waits for page i's reading and
// gives nullopt when the reading was cancelled.
class PageSource
{
public:
    virtual ~PageSource() = default;
    virtual int32_t pageCount() const = 0;
    virtual std::optional<PageRead> page(int32_t i) = 0;
};

// Delimits the first document of the pages: its pages go to Pages_Code::SelectedPages (with
// reset), their number to BarcodeDocumentPageCount, page 1's values to Barcodes(). True when
// a document was delimited. The fixed page count is that of doc1.
[[nodiscard]] bool FindDocumentWithBarcode(PageSource& pages, const SeparationSettings& settings);
// The same over the pages of a file, read on all cores (progress may be null; Cancel there
// ends the search with false). A failure shows one message box and returns false.
[[nodiscard]] bool FindDocumentWithBarcode(const QString& file, const SeparationSettings& settings,
                                           ProgressReport* progress = nullptr);

} // namespace BCR_Code
