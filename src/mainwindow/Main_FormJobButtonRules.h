#pragma once
// The decisions of the job-button panel that need no window: which job a button holds,
// its caption, paging, the button that takes the focus when a page comes back, the
// page and position of a button number given at start, the layout of the panel for a
// window size, and what running a job does first.

#include <QRect>
#include <QString>

#include <array>
#include <cstdint>

namespace Main_FormJobButtonRules {

inline constexpr int32_t kButtonsPerPage = 14;
inline constexpr int32_t kPages = 14;
inline constexpr int32_t kRows = 7;

// The light green of a button that holds a job.
inline constexpr int kNamedRed = 192, kNamedGreen = 255, kNamedBlue = 192;

// The global index of position slot (0..13) on job page (1..14).
int32_t GlobalButtonIndex(int32_t page, int32_t slot);
// The captions of page 0 come from page p's two group names (p = slot + 1).
int32_t FirstGroupIndex(int32_t page);
int32_t SecondGroupIndex(int32_t page);

// The number a button shows: 14 x (page - 1) + slot + 1 on a job page, slot + 1 on the
// menu page (page 0).
int32_t ButtonNumber(int32_t page, int32_t slot);
// " n.  text": a blank, the number, a point and two blanks, then the text.
QString ButtonCaption(int32_t number, const QString& text);
// The job of a caption: everything after the first ".  ", trimmed ("" when absent).
QString JobNameFromCaption(const QString& caption);
// The text of a menu-page button: the first group name, and " - " and the second when
// the second is not blank.
QString MenuButtonText(const QString& firstGroup, const QString& secondGroup);

// The lowest page: 0 with the menu page, else 1.
int32_t LowestPage(bool menuPage);
int32_t NextPage(int32_t page, bool menuPage);
int32_t PreviousPage(int32_t page, bool menuPage);

// The button that gets the focus after a page is shown, from the button last pressed
// (k, -1 or any value outside 0..13 for none) and which buttons are enabled. With
// moveToNext the focus goes on to the next button, or back to the start of the run of
// jobs that ends at k. *storedIndex receives the new value of the stored last-pressed
// index when it changes (untouched otherwise). -1 when no button is enabled.
int32_t FocusButton(int32_t k, const std::array<bool, kButtonsPerPage>& enabled, bool moveToNext,
                    int32_t* storedIndex);

// The page and position of button number n (1-based, as given after "BUTTON" at start);
// false for a number outside 1..196.
[[nodiscard]] bool PlaceOfButtonNumber(int32_t number, int32_t* page, int32_t* slot);

// ---- Layout ---------------------------------------------------------------------------

// The panel's design geometry, recorded once (pixels).
struct PanelDesign
{
    std::array<QRect, kButtonsPerPage> buttons; // design geometry of each button
    QSize closeSize;                            // size of the Close button
    int32_t verticalGap = 0;                    // g: between the rows
    int32_t horizontalGap = 0;                  // h: between the columns
    QPoint closePosition;                       // below button 13, right-aligned
    int32_t naturalHeight = 0;
    int32_t naturalWidth = 0;
};
// Records the gaps, the Close button's place and the natural size from the design
// rectangles of the buttons and the Close button's size (pixelsPerFrameMargin: the 16
// pixels of frame margin).
PanelDesign RecordDesign(const std::array<QRect, kButtonsPerPage>& buttons, QSize closeSize);

struct PanelLayout
{
    std::array<QRect, kButtonsPerPage> buttons;
    bool showLogo = false;
    bool showGroups = false;
    QPoint closePosition;
    int32_t verticalOffset = 0;
};
// Lays the panel out in a frame of frameHeight for a window of windowWidth: the frame
// keeps at least the natural height; the buttons are centred in their half of the window
// and moved down by half the spare height, which also makes room for the logo (when a
// picture is loaded) or else the group captions, never both.
PanelLayout LayOut(const PanelDesign& design, int32_t frameHeight, int32_t windowWidth, bool logoLoaded,
                   int32_t logoHeight, int32_t groupBoxHeight, int32_t windowMargin);

// ---- Running a job ----------------------------------------------------------------------

enum class JobAction {
    ScannerMissing, // scanning is on but the job has no scanner: an error
    Scan,           // a scan session of pages pages
    FileImport,
    FolderImport,
    Commit,
    None // no action set up: an error
};
struct JobActionInputs
{
    bool EnableScannerProcessing = false;
    QString Scanner;
    bool UseADF = false;
    bool UseNMFD = false;
    int32_t PagesToScan = 0;
    bool EnableImportFileProcessing = false;
    bool EnableInputQueuePolling = false;
    bool OutputCommitDocument = false;
    bool ScannerChanged = false; // the scanner was changed since its capabilities were read
};
struct JobActionChoice
{
    JobAction action = JobAction::None;
    int32_t pages = 0; // pages of a scan session
    // Without the feeder, a changed scanner has its capabilities read before the session.
    bool detectScannerFirst = false;
};
// The first enabled action of a job: scanning (one page without a feeder, else the job's
// page count, at least 1), file import, folder import, commit.
JobActionChoice ChooseJobAction(const JobActionInputs& job);

// With date-based names: true when the base number restarts at 1 (the stored base name
// is not empty, differs from today's and the pending action is not "DELETE").
[[nodiscard]] bool DateBaseRestartsNumber(const QString& storedBase, const QString& todayBase,
                                          const QString& actionName);

} // namespace Main_FormJobButtonRules
