#pragma once
// The main window: page view, thumbnails, toolbar, status bar, job-button panel and
// index panel, and the working document it shows, whose record is the member doc.

#include "audit/admin/BatchWindowHost.h"
#include "capture/Image_Code_WorkFiles.h"
#include "forms/Form_Code_MouseWheel.h"
#include "foundation/CurrentDocumentState.h"
#include "foundation/ScreenPointer.h"
#include "mainwindow/Main_FormDocumentRules.h"
#include "mainwindow/Main_FormJobButtonRules.h"
#include "platform/annotate/AnnotationModel.h"
#include "platform/imaging/ImageControl.h"
#include "zdx/entry/IndexPanel.h"

#include <QDateTime>
#include <QImage>
#include <QMainWindow>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QTransform>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

struct HeldBatchWrite;
namespace Profile_Code {
struct CleanUpPlan;
}

class Main_FormMenus;
struct Main_FormAnnotationMenus;
class AnnotationView;
class Layers_Form;
class ReportCriteria_Form;
class Viewer_2;
class QToolBar;
class Progress_Dialog;
class SpellingDict_Class;
class InputQueue_Pickup;
class JobSettings_Class;
class Job_Form;
class PageView;
class QAction;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QStatusBar;
class QTimer;
class TwainControl;
struct ProfileRunState;
namespace WorkingFileJournal {
struct Delivery;
}
namespace HummingbirdDm {
class Application;
class Profile;
} // namespace HummingbirdDm
namespace BCR_Code {
struct SeparationSettings;
}

class Main_Form : public QMainWindow, public MouseWheelTarget, private IndexPanelHost, public BatchWindowHost
{
    Q_OBJECT
public:
    // Builds the window and runs its load steps.
    explicit Main_Form(QWidget* parent = nullptr);
    ~Main_Form() override;

    // The loaded main window, or null when none is loaded.
    static Main_Form* instance();

    // ---- The working document -------------------------------------------------------
    // True while a document is shown (thumbnail box 0 is visible).
    [[nodiscard]] bool isDocumentLoaded() const;
    void gxLoadImageFile(const QString& VcFilename, const QString& vcBatchName = QString(),
                         int32_t vnStartPage = 1, bool secure_menus = false, bool open_only = false);
    [[nodiscard]] bool ReloadImage();
    void gxClearForm(bool vbClose, bool KeepSeparators);
    // gxClearForm for a command that reloads the same document after changing it: the
    // document still came from where it came from (scanner, file or folder import), so
    // closing it later asks what its pages deserve.
    void clearForReload(bool KeepSeparators);
    // Closes the working document after its questions; false when the operator cancelled.
    [[nodiscard]] bool CloseDocument();
    // The session ends (SIGTERM, SIGHUP): the window closes without asking anything.
    // Scanned or imported pages not yet output stay in the working file for the recovery
    // at the next start; everything else goes as at a normal close, and the program ends.
    void EndSession();
    // Whether closing now would be re-entrant: a command of the window is running or a
    // modal window is open. The session's end waits for that.
    [[nodiscard]] bool isBusyForEndSession() const;
    // Whether the working document holds scanned or imported pages not yet output.
    [[nodiscard]] bool holdsUnprofiledPages() const;
    // Opens files for viewing: an empty image_path shows the file dialog; otherwise one
    // path or several joined by ";" (Main_Form_Open.cpp).
    void OpenImage(const QString& image_path);
    // The message with everything known about the page shown.
    void ShowPageProperties();

    // ---- Spelling dictionaries (Main_Form_SpellingDictionary.cpp) --------------------
    // The dictionary whose loading or saving the window shows in a progress window while
    // the dictionary cache works on it; null between.
    QPointer<SpellingDict_Class> SpellingDictionaryEvents;
    void setSpellingDictionaryEvents(SpellingDict_Class* dictionary);

    // ---- Display and splitting (Main_Form_Display.cpp) ------------------------------
    // Shows the working file from a page (the strip, the page view, the status panels)
    // and, unless open_only, splits it into documents.
    void DisplayDocument(const QString& file, int32_t startPage, bool open_only);
    // All five thumbnail border boxes get the button face colour.
    void RemoveGreenBorderFromThumbnails();
    // Rebuilds the separator list of the working document from the pages' white share,
    // unless the list is the user's, kept once, or the job splits by page count.
    void lxFindSeparators();
    // The thumbnail popup's separator commands, on the page of box mnPopupThumb.
    void mnuMakeSeparator_Click();
    void mnuClearSeparator_Click();
    // Insert a separator sheet before the page in view, or append one after the last page.
    void mnuInsertSeparator_Click();
    void mnuAppendSeparator_Click();
    // The page range of the first document, "first-last": what the trash can deletes.
    QString Trash_Which_Documents() const;

    // ---- Thumbnail strip and navigation (Main_Form_Thumbnails.cpp) -------------------
    // Builds the five boxes of the strip from a first page.
    void DisplayThumbnails(const QString& file, int32_t startPage);
    // The page a box shows, or 0 when it shows none.
    int32_t thumbnailPage(int index) const;
    // The mark of a thumbnail's border box: selected for the next document (yellow),
    // first separator (red), QA'd (green), or none (the button face colour).
    enum class ThumbMark { ButtonFace, Yellow, Red, Green };
    void setThumbMark(int index, ThumbMark mark);
    ThumbMark thumbMark(int index) const;
    // Brings the page of a box into the page view (the click of a thumbnail).
    void picThumb_Click(int index);
    // Makes a page the page in view, scrolling the strip when needed.
    void JumpToPage(int32_t page_number, bool use_offset);
    // Sizes each thumbnail to its page's shape inside its place in the strip and keeps
    // the page-number frame on the viewed page's number.
    void ResizeThumbnailControls();
    // Puts the page-number frame around the page number of a box.
    void PositionPageNumberBorder(int index);
    // The thumbnail popup's selection items: 0 "Select All", 1 "Select To This Page",
    // 2 "Unselect All".
    void mnuSelect_Click(int index);
    // The strip's scroll bar moved: the strip is built again from its value.
    void vscThumb_Change();
    // Box (1-based) on which the thumbnail popup was opened.
    int16_t mnPopupThumb = 0;
    // The program itself is writing the page-number box or changing an annotation.
    bool mbInternalChange = false;

    // ---- Zoom (Main_Form_Zoom.cpp) ---------------------------------------------------
    void ZoomIn();
    void ZoomOut();
    // The zoom submenu: 0 to 4 fixed percentages, 5 "Other", 7 "Fit To Width", 8 "Fit To Window".
    void mnuZoomPercentage_Click(int index);
    // The current zoom in percent as text ("" until first known); the base of the next step.
    QString zoomPercent() const { return mcZoomPercent; }

    // ---- The page view's mouse (Main_Form_PageMouse.cpp) -----------------------------
    // Pointer events of picImage, positions in image pixels.
    void picImage_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPointF pos);
    void picImage_MouseMove(Qt::MouseButtons button, Qt::KeyboardModifiers shift, QPointF pos);
    void picImage_MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPointF pos);
    void picImage_DblClick();
    void picImage_KeyUp(int key, Qt::KeyboardModifiers shift);
    // The "Copy" submenu: 0 full page, 1 displayed area, 2 selected area (armed for the
    // next band).
    void mnuCopyItems_Click(int index);
    void mnuRuler_Click();
    // A wheel turn over the window: keyState MouseWheelTarget bits, rotation 120 a notch
    // (above 0 away from the user), x and y the pointer in screen pixels.
    void MouseWheel(int keyState, int rotation, int x, int y) override;
    // Lets every one-shot key act again (the key-up of the page view and thumbnails).
    void ClearOneShotKeyFlags();
    // One-shot key flags of the window's key handler: set by the key-down that ran its
    // command, so that a held key does not repeat it.
    std::array<bool, 8> mbOneShotKeys{};
    // Pointer state: a band is dragged or armed, and what the next finished band does.
    bool mbRubberBanding = false;
    bool mbCropPending = false;        // armed by "Crop Border" of page editing
    bool mbEraseBorderPending = false; // armed by "Erase Border" of page editing
    bool mbEraseAreaPending = false;   // armed by "Erase Area" of page editing
    bool mbCopyAreaPending = false;    // "Selected Area To Clipboard"
    bool mbUsingRuler = false;         // "Ruler"
    bool mbSelectArea = false;         // the band selects annotations

    // ---- Saving (Main_Form_Save.cpp) -------------------------------------------------
    // Writes edits of the page in view back into the working file when there are any;
    // false when that failed (the edits and mbChanged are kept, the file is unchanged).
    [[nodiscard]] bool SaveAnyChanges();
    // SaveAnyChanges for a command that reads the working file next: when the write-back
    // fails the operator is told that what the command was to do (notDone, "another page
    // was not shown") did not happen and that the page keeps its changes; false then, and
    // the caller stops.
    [[nodiscard]] bool SaveAnyChangesOrTell(const QString& notDone);
    // A file the document may not be written to (the working file, or anything in the cache
    // folders, which closing empties): says "You may not save using this file name" and
    // gives true.
    [[nodiscard]] bool RefuseSaveTarget(const QString& path);
    // Writes the page in view back into the working file in place of its page; the
    // working file is replaced only by a complete new one. False when that failed.
    [[nodiscard]] bool SaveChanges();
    // Saves the working document to a file the operator chooses (TIFF or image-only
    // PDF), or as the image of the named batch. Callers read DocumentSaved and
    // mbCloseSaveSucceeded: both stay clear unless every page was written.
    void SaveImage(bool saveAs);
    void NonEditModeSaveImage(bool saveAs);
    // EDIT mode's save: the working document goes back into the library document it was
    // opened from, as a new version (Save As, or the library's EditSaveNewVersion) or over
    // its current one. Success closes the window (or tells the closing code so); failure
    // says so and leaves the window and the document as they were.
    void EditModeSaveImage(bool saveAs);
    // Writes the whole working document into file with the job's compression and output
    // density; false (file untouched) when any page failed.
    [[nodiscard]] bool SaveCurrentImage(const QString& file);
    void mnuSaveImage_Click();
    void mnuSaveImageAs_Click();

    // ---- Opening and the recent files (Main_Form_Open.cpp) ---------------------------
    // "&Open": the file dialog (the job-button panel makes way for it).
    void mnuOpenImage_Click();
    // "&Close".
    void mnuClose_Click();
    // Rebuilds the recent-file items of the File menu.
    void RefreshRecentFilesMenu(bool visible, bool enabled);
    void RecentFile_MenuItem_Click(int index);

    // ---- Commands (Main_Form_Commands.cpp) -------------------------------------------
    // The main toolbar's click, by button key ("NextPage", "Save", "Tools", ...).
    void tbrToolbar_ButtonClick(const QString& key);
    // A key press of the main window (Main_Form_Keys.cpp); true when the key was taken.
    // A held key's repeats do not run the one-shot keys' commands.
    [[nodiscard]] bool Form_KeyDown(int keyCode, Qt::KeyboardModifiers shift, bool autoRepeat = false);
    // Admin menu: 0 "&Separator Page", 1 "&Jobs", 2 "&ZDX ", 3 "&Upload", 4 "&Routing".
    void Admin_MenuItem_Click(int index);
    // Asks for the module user's or the administrator's password; true when one was proved.
    [[nodiscard]] bool EnterMultiPasswords(const QString& adminLabel, const QString& adminPassword,
                                           const QString& userLabel, const QString& userPassword,
                                           bool adminOnly);
    // 0 "&Options", 1 "&Audit Reporting".
    void Options_MenuItem_Click(int index);
    // 0 "Run &Jobs", 1 "Run &Upload", 2 "Run &Routing".
    void mnuRun_Click(int index);
    void mnuAbout_Click();
    void mnuShortcutKeys_Click();
    void mnuDisplayOSK_Click();
    // 0 "&User Guide" .. 4 "User Guide &Customised".
    void mnuUserGuide_Click(int index);
    // 0 "Website Downloads", 1 "Website FAQ's".
    void mnuHelpWebsite_Click(int index);
    // 0 "&Export...", 1 "&Import...".
    void ExportImport_MenuItem_Click(int index);
    // "Create &Debug Image" and "Create ZDX &Template Image": CaptureSelectedImage with
    // "Debug" and "Template".
    void CopyToDebug_MenuItem_Click();
    void CopyToTemplate_MenuItem_Click();
    // Writes the selected pages (every page when the job does not select pages per
    // document) with the job's compression and output resolution into a TIFF file that the
    // operator names, in the kind's folder; the working document does not change
    // (Main_Form_Capture.cpp).
    void CaptureSelectedImage(const QString& kind);
    // "&Audit Reporting" once a password was proved: the report criteria window, shown
    // beside the main window (Main_Form_AuditReporting.cpp).
    void ShowAuditReporting();
    // The report criteria window while it is open (null when it is closed).
    ReportCriteria_Form* reportWindow() const;
    // The page popup's "Send Page To 2nd Viewer" (index 0) and the thumbnail popup's "Send
    // Thumbnail To 2nd Viewer": the page is written into the hand-over file and the second
    // viewer is opened afresh on it (Main_Form_SecondViewer.cpp).
    void mnuSendPageTo2ndViewer_Click(int index);
    void mnuSendThumbnailToSecondViewer_Click();
    // The second viewer while it is open (null when it is closed).
    Viewer_2* secondViewer() const;
    void mnuFile_Exit_Click();
    // "&Select Scanner": the source-selection window; the chosen scanner becomes current.
    void mnuSelectScanner_Click();
    // "&Mark as QA'd" (menu and the "QA" button).
    void mnuMarkAsQAd_Click();
    // The "Email" button: with the batch-scanning interface profiles the document and mails
    // it as the job's output; with the simple interface offers the saved document in the
    // e-mail window for the operator to address, as the working pages show it now.
    void SendDocument();
    // The copy of the working document that the simple interface's e-mail attaches, named
    // as the document (a PDF for a PDF, else the program's TIFF with its marks); false
    // with *error.
    [[nodiscard]] bool writeMailCopy(const QString& document, QString* copy, QString* error);
    // The OCR button: pending page changes saved, then the OCR window of the job's engine
    // on the working file.
    void OCRDocument();
    // "&Print", "Print &Barcode", "Print Set&up"; the page popup's "Print", the thumbnail
    // popup's "Print All"; the print window of the "Print" button.
    void mnuPrinter_Click(int index);
    void mnuPrintImage_Click();
    void mnuPrintThumball_Click();
    // Shows the print window, with a range option selected first (-1: as it opens); true
    // when it printed. False is the operator's cancel or a failure the window has told, so
    // a menu may drop it.
    bool ShowPrintDialog(int rangeOption = -1);
    // A command whose part of the program is not built yet: the one message naming it
    // (NotAvailableText) and a log line. Every such command of the window's menus,
    // buttons and keys comes here.
    void CommandNotAvailable(const QString& command);
    void CommandNotAvailable(const QAction* item);
    static QString NotAvailableText(const QString& command);
    // The name the operator knows an item by: a menu item's caption without its access
    // key, a toolbar button's tool tip without the key in brackets.
    static QString CommandName(const QAction* item);
    // The user guide of a "&User Guide" item, as a file name in the program's folder.
    static QString UserGuideFileName(int index, bool noDocsMode);
    // The web pages of "Website Downloads" and "Website FAQ's".
    static QString HelpWebsiteAddress(int index);
    // Keys of the page view, the thumbnails, the page-number box and of the window itself go
    // to Form_KeyDown.
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

    // ---- Job-button panel (Main_Form_JobButtons.cpp) ---------------------------------
    // The number of job buttons on a page.
    int32_t JobButtonCount() const { return Main_FormJobButtonRules::kButtonsPerPage; }
    // A press of button index: on the menu page it opens that button's page; on a job
    // page it makes the button's job the current job and runs it.
    void Job_Button_Click(int index);
    // Fills and shows the page UserSettings_Class::JobButtonPage names.
    void ShowJobButtonPage();
    // Records the panel's design geometry (once, while the window loads).
    void LayoutJobButtons();
    // Lays the panel out for the window's size (nothing while minimised or hidden).
    void JobButton_Frame_Resize();
    // Makes the window large enough for the whole job-button panel, within the screen.
    void growToShowJobButtons();
    // Puts the focus on the right button after a page is shown.
    void SelectNextJobButton();
    void Next_Job_Page_Button_Click();
    void Prev_Job_Page_Button_Click();
    void Close_Button_Click();
    // Assign mode, where an administrator puts jobs on the buttons of a page and names
    // its two groups: the Assign/Save button asks for the passwords, then enters the
    // mode or leaves it saving; Close (as "&Cancel") leaves it without saving.
    void AssignButtons_Button_Click();
    void ToggleAssignJobButtons(bool save);
    // Shows the job chooser of a button (loading it when needed) set to the job of the
    // button's global index pageOffset + button, in place of the button.
    void ShowAssignJobCombo(int button, int32_t pageOffset);
    // Centres the chooser of a button over it, 20 pixels narrower.
    void PositionAssignJobCombo(int button);
    void AvailableJobs_ComboBox_Click(int index);
    [[nodiscard]] bool isAssigningJobButtons() const { return m_assignJobButtons; }
    // The one-shot timer's handler: with no document loaded, the New Document command.
    void JobButton_Timer_Timer();
    // The Scan submenu: 0 "&New Document ", 1 New Document (F2), 2 Append, 3 Insert,
    // 4 Replace. Item 1 shows the job-button panel (or presses the button the "BUTTON"
    // start named); the others start the scan session (Main_Form_ScanSession.cpp).
    void mnuScan_Click(int index);
    // With adminOnly: true when the admin label and password are both set; otherwise
    // when the user label and password are both set.
    [[nodiscard]] static bool TestIfUsingPasswords(const QString& adminLabel, const QString& adminPassword,
                                                   const QString& userLabel, const QString& userPassword,
                                                   bool adminOnly);
    // Runs the current job's first enabled action; false when it could not start (the
    // reason was shown).
    [[nodiscard]] bool StartJob(const QString& jobName);
    // The current job's input and output folders are usable.
    [[nodiscard]] bool ValidJobFolders();
    // What the last job run started: the job, its action and the pages of a scan session.
    struct JobRunRecord
    {
        QString job;
        Main_FormJobButtonRules::JobAction action = Main_FormJobButtonRules::JobAction::None;
        int32_t pages = 0;
        bool detectScannerFirst = false; // the scanner's capabilities are read first
        int32_t runs = 0;                // job runs started since the window was made
    };
    const JobRunRecord& lastJobRun() const { return m_lastJobRun; }
    // The button pressed last on the shown page (-1: none since the page was shown).
    int32_t lastPressedJobButton() const { return m_lastPressedJobButton; }
    // Controls of the panel besides the buttons.
    std::array<QLineEdit*, 2> JobGroup_TextBox{};
    QPushButton* AssignButtons_Button = nullptr;
    QPushButton* Close_Button = nullptr;
    QPushButton* Prev_Job_Page_Button = nullptr;
    QPushButton* Next_Job_Page_Button = nullptr;
    QLabel* Job_Page_Number_Label = nullptr;
    QFrame* Logo_Frame = nullptr;
    QLabel* Logo_Image = nullptr;
    // The job choosers of assign mode; element 0 always exists, the others while needed.
    QList<QComboBox*> AvailableJobs_ComboBox;

    // ---- Scanner (Main_Form_Scanner.cpp) ---------------------------------------------
    // The scanning component of the window, made on first use over the scanner backend
    // the factory gives (SANE unless a test or a demo installed another).
    TwainControl& twnTwain();
    // Backend of the scanning components made from now on; an empty factory means SANE.
    static void setScanBackendFactory(std::function<std::shared_ptr<class ScanBackend>()> factory);

    // ---- Scan session (Main_Form_ScanSession.cpp) ------------------------------------
    // A job scan session into the working document; firstPage 0 appends or starts a new
    // document. True when the session ran to its end (also after an acquisition failure
    // that ended it); false when it was refused or cancelled before acquisition.
    [[nodiscard]] bool StartScanning(int32_t firstPage, int32_t pagesToScan);
    // A session through the scanner's own settings dialog, without the job's settings.
    [[nodiscard]] bool LaunchVendorTWAINUI();
    // "Append Pages (After last page)", "Insert Pages (Before current page)", "Replace Pages".
    void mnuAppendSelection_Click();
    // Removes the barcode index file of an earlier document; one that stays is logged and
    // told (unless a queue runs), and the queue stops.
    void dropEarlierBarcodeIndex();
    // After a trapped scan command: when it did not complete, the operator is told (the
    // trap has logged the error).
    void tellScanFailed(bool completed);
    void mnuInsertSelected_Click();
    void mnuReplaceSelected_Click();
    // The job's output prompt before a capture; false when the operator cancelled.
    [[nodiscard]] bool PromptForJobOutputSettings();

    // ---- Per-page scan handler (Main_Form_PostScan.cpp) ------------------------------
    // The scanner's per-page event, and the session's finishing call (with
    // ImportThroughPostScan set): takes in the delivered page and, after the last page of
    // the batch, stores the batch into the working document.
    void twnTwain_PostScan();
    // A page without a resolution gets the job's last known resolution in both directions.
    void ResetZeroResolution(ImageControl& control);
    // The job's page split on the page in picTMP (nothing when the job does not split):
    // part 2 leaves the part stored first in picTMP and puts the other aside in the
    // cache; part 1 brings the part put aside back into picTMP. With reverseOrder the
    // lower (or right) part is stored first.
    void SplitImage(int32_t pagePart, bool reverseOrder);
    // The capture-time clean-up chain on one scanned page (pageNumber: its number in the
    // scan). With imagePath the cleaned page is appended to that TIFF (or becomes it);
    // without, the page comes from and goes back to cache file 2 (picTMP's part when the
    // job splits). Stored: the page was written; Dropped: a duplicate separator page left
    // out; Failed: it could not be written (logged).
    enum class EnhancementResult { Stored, Dropped, Failed };
    EnhancementResult ApplyImageEnhancement(const QString& imagePath, int32_t pageNumber);

    // ---- Page editing: shared state ------------------------------------------------------
    bool mbPageEditRunning = false;        // a page-editing command is running
    bool mbLastEditWasNegative = false;    // the last single-page edit was Negative
    bool mbLastEditWasScaleToGrey = false; // the last single-page action was Scale To Grey
    bool mbAwaitingArea = false;           // the next dragged rectangle completes an area edit

    // ---- Page editing: range commands, range rotation, reverse (Main_Form_PageEditRange.cpp)
    // Refreshes the Save commands after a change.
    void EnableSaveControls();
    // The range commands of the thumbnail popup and the toolbar. Each asks the page range
    // ("Current", "1st Doc", "All Docs"), makes the undo file and rebuilds the working
    // file: pages in range are changed, the others carried over as they are. The working
    // file is replaced only by a complete result; Cancel in the progress window or a page
    // that cannot be read or written leaves the document as it was.
    void mnuDeskewAll_Click();
    void mnuDespeckleAll_Click();
    void mnuDespeckleRoughAll_Click();
    void mnuEraseBorderAll_Click();
    void mnuCropBorderAll_Click();
    void mnuInvertAll_Click();
    void mnuMirrorAll_Click();
    void mnuResizeAll_Click();
    // The Image menu's "&Cleanup All Pages" items: the thumbnail popup's of the same caption.
    void mnuDeskewAll1_Click();
    void mnuDespeckleFineAll1_Click();
    void mnuDespeckleRoughAll1_Click();
    void mnuEraseBorderAll1_Click();
    void mnuCropBorderAll1_Click();
    // Resizes the image in control by a resize answer: a paper size (A0-A7, Legal, Letter;
    // landscape pages swap its sides) at the page's resolution, or a percentage. Empty,
    // "0" and anything else leave it as it is.
    void ResizeImage(const QString& value, ImageControl& control);
    // "Rotate All Pages": 0 "-90", 1 "+90", 2 "180", 3 "BCR" (the barcode document by the
    // barcode's angle), 4 "Other"; any other index does nothing.
    void RotateDocument_MenuItem_Click(int index);
    // Turns the pages of a range by angle (anticlockwise degrees; 0 asks the angle), or in
    // barcode mode pages 1..BarcodeDocumentPageCount by BarcodeRotation without a question.
    void RotateDocument(double angle, bool barcodeMode);
    // Reverses the order of the first document's pages or of all pages.
    void mnuReversePages_Click();
    // The pages of the current barcode document were already turned by the barcode angle.
    bool mbBarcodeRotationDone = false;

    // ---- Page editing: single page, page rotation, undo (Main_Form_PageEditPage.cpp) ----
    // The page popup's edits of the page in view: each changes the page view's image (and
    // the selected thumbnail), marks the page changed and can be undone once.
    void mnuDeskew_Click();
    void mnuDespeckle_Click();
    void mnuDespeckleRough_Click();
    // "Remove Border": asks how, then removes the page's border (Undo and Undo All).
    void mnuCropBorder_Click();
    // "Negative": toggles its check mark and negates the page.
    void mnuInvert_Click();
    void mnuMirror_Click();
    // "Resize": asks the percentage or paper size and resizes the page (ResizeImage).
    void mnuResize_Click();
    // "Edit" > "Crop Border", "Erase Border", "Erase Area": armed for the next band dragged
    // on the page view (refused while the annotation tools or the index panel are open).
    void mnuCrop_Click();
    void mnuEraseBorder_Click();
    void mnuEraseArea_Click();
    // Toggles the page view's scale-to-grey display (the page's pixels are not changed).
    void mnuScaleToGrey_Click();
    // The "Rotate" items: 0 "-90", 1 "+90", 2 "180", 3 "Other"; the working file is written
    // back and copied to the undo file first.
    void mnuRotate_Click(int index);
    // Turns the page in view by angle degrees (positive anticlockwise); 0 asks the angle
    // with the "Rotate" dialog.
    [[nodiscard]] bool RotatePage(double angle); // false: the angle was not given or the page not turned
    // Undo the last single-page edit.
    void mnuUndo_Click();
    // Restores the undo copy as the working document (the pages before the last
    // page-changing command, or before a scan).
    void mnuUndoAll_Click();

    // ---- Annotation palette and tool defaults (Main_Form_AnnotationPalette.cpp) -------
    // The palette's buttons by key: "Select", "Highlight", "Freehand", "Line", "Rectangle",
    // "Text", "Sticky", "RubberStamp", "Picture", "Brand", "Layers".
    static const QStringList& PaletteButtonKeys();
    QAction* paletteButton(const QString& key) const;
    // Chooses a tool by its button key (the palette's click, and other code choosing a
    // tool). reselect: a thumbnail click choosing the last tool again.
    void tbrToolbar1_ButtonClick(const QString& key, bool reselect = false);
    // Applies the current tool's stored settings to the annotation control and marks the
    // stored choices in the attribute menus. ApplyToolDefaults does the same.
    void gxSetDefaults();
    void ApplyToolDefaults() { gxSetDefaults(); }
    // Right click on the palette: the attribute menu of the enabled tool button under the
    // pointer (global position).
    void tbrToolbar1_MouseUp(Qt::MouseButton button, const QPoint& globalPos);
    void DisableAndUnpressToolbarButtons(bool force);
    void EnterAnnotationMode();
    // "Show Tool Palette" (Annotate menu) and the page popup's "Paste Annotation".
    void mnuShowTool_Click();
    void mnuPasteAnnotation_Click();
    // The main toolbar's "Tools" pressed (opens the palette) or released (closes it).
    void toolsButtonPressed();
    void toolsButtonReleased();
    // Jobs with EnableMarkupToolsDuringProfiling: the palette opens after a reload.
    void OpenMarkupToolsForProfiling();
    QString mcCurrentTool;
    QString mcLastButtonKey;
    bool mbAwaitingSelect = false;
    bool mbShowBatchAnnotationWarning = false;
    // The palette is open: its "Select" button is enabled.
    [[nodiscard]] bool paletteOpen() const;
    // The page view's pointer: 1 arrow, 2 cross, 35 the drawing pointer.
    void setPagePointer(int32_t pointer);

    // ---- Annotation attribute menus (Main_Form_AnnotationMenus.cpp) ---------------------
    // Menu index to control value; any other index gives 0.
    static int32_t FillStyleCode(int index);    // 5513, 5509, 5507
    static int32_t BackStyleCode(int index);    // 2, 1, 3
    static int32_t LinePenStyleCode(int index); // 5000..5004
    // Checks item index of items (only it), sets the tool's default attribute, chooses the
    // tool by its button key; returns value.
    int32_t SetToolAttribute(const QList<QAction*>& items, int index, int32_t tool, int attribute,
                             int32_t value, const QString& buttonKey);
    std::unique_ptr<Main_FormAnnotationMenus> annotationMenus;
    // Sets one default attribute of a tool on the annotation control (5 pen width, 16 back
    // style, 26 pen style, 27 fill style).
    void setToolDefaultAttribute(int32_t tool, int attribute, int32_t value);
    // The option items: a pen size stores the index, a width or style its value.
    void HighlighLineWidth_MenuItem_Click(int index);
    void HighlightStyle_MenuItem_Click(int index);
    void mnuFreehandPenSize_Click(int index);
    void mnuFreehandPenFillStyle_Click(int index);
    void mnuLinePenSize_Click(int index);
    void mnuLinePenStyle_Click(int index);
    void mnuLineFillStyle_Click(int index);
    void mnuRectanglePenSize_Click(int index);
    void mnuRectangleBackStyle_Click(int index);
    void mnuTextPenSize_Click(int index);
    void mnuStickyPenSize_Click(int index);
    void mnuRubberStampPenSize_Click(int index);
    void mnuRubberStampBackStyle_Click(int index);

    // ---- Rubber stamps and presets (Main_Form_RubberStamps.cpp) -------------------------
    void SetFormattedAnnotationStamp(const QString& text, bool pressButton);
    void RefreshRecentStampMenu();
    void ClearAllRecentStampTexts();
    void ClearSelectedRecentStampText();
    void mnuRubberStampTextNew_Click();
    void mnuRubberStampTextClearSelected_Click();
    void mnuRubberStampTextClearAll_Click();
    void mnuRubberStampTextRecent_Click(int index);
    void mnuRubberStampCustomised_Click(int index);
    void mnuRectangleCustomised_Click(int index);

    // ---- Annotation control events (Main_Form_AnnotationEvents.cpp) --------------------
    void notNotate_AnnotateEvent(int code, int32_t itemId);
    void pageAnnotationAdded();
    // A click on a greyed palette button: how the palette is opened.
    void tellHowToOpenPalette();
    void notNotate_ToolMenuSelect(int32_t tool, int entry, int unused, int attribute, int value);
    void notNotate_ItemChanged(int32_t layerId, int32_t itemId, int attribute);
    // "Using Line" (the Rotate submenu's item 4): arms the line tool; the line drawn next
    // turns the page by its angle.
    void mnuRotateUsingLine_Click();
    // The line drawn for "Using Line" turns the page.
    void finishRotateLine();
    // The "Annotate" panel's icon, shown while the current layer holds items.
    void setAnnotateIcon(bool shown);
    bool mbAwaitingRotateLine = false;
    bool mbSuppressEvents = false;
    bool mbAnnotationsPending = false;
    bool mbLoadingAnnotations = false;

    // ---- Annotation layers, branding, printing (Main_Form_AnnotationLayers.cpp) -----------
    int32_t GetNewLayer();
    int32_t GetTopOrNewLayer(AnnotationModel& control);
    void ClearWorkingAnnotations();
    // The palette's "Brand" button. A burn that failed leaves the marks as marks and is
    // logged; with tellFailure the operator is told as well (a caller that brands several
    // layers tells once, itself).
    void BrandCurrentLayer(bool tellFailure = true);
    // False (the operator told) when the job burns annotations in and a page's could not be.
    [[nodiscard]] bool BrandAndCloseAnnotationTools();
    // Whether page p of the working document holds annotations (the page in view as shown).
    [[nodiscard]] bool pageCarriesAnnotations(int32_t page);
    // Burns every layer of the page in view into it and deletes the layers; false when some
    // annotation stayed unburnt.
    [[nodiscard]] bool brandEveryLayer();
    void notPrint_AnnotateEvent(int code);
    void notPrint_LayersLoaded();
    // The layers window: shown (made on first show) or hidden, whether it is visible, its
    // list rebuilt (Layers_Form.RefreshLayerList; nothing while it is not loaded), unloaded.
    void setLayersWindowShown(bool shown);
    [[nodiscard]] bool layersWindowVisible() const;
    void refreshLayersList(bool keepFocus);
    void unloadLayersWindow();
    QPointer<Layers_Form> m_layersWindow;
    QPointer<ReportCriteria_Form> m_reportWindow;
    QPointer<Viewer_2> m_secondViewer;
    // Writes page into the hand-over file and opens the second viewer afresh on it (an
    // open one is closed first); says so when the file could not be written.
    void showSecondViewer(const PixImage& page);
    // Takes the current layer out of editing (tool off, the layer inactive and not
    // editable), as closing the palette does.
    void takeLayerOutOfEditing();
    // The annotations of a page of the working file saved with it (its annotation tag),
    // and the page view's annotations written into the tags of the page being saved.
    void loadPageAnnotations(const ImageFiles::PageTags& tags);
    void storePageAnnotations(ImageFiles::PageTags& tags) const;
    // The annotations of the page now in the page view (its tags) into the page view.
    void showPageAnnotationsOfView();
    // An edit of the page in view that Undo takes back begins: the page view keeps its
    // undo copy of the page from now on, and the page view's annotations as they are now
    // go with it (the edit sets m_undoGeometry when it moves them). Undo gives back the
    // page and these marks, never the marks of an older edit, together with the marks
    // placed after the edit, moved back as the edit is undone. Every edit of the page in
    // view that Undo takes back goes through here.
    void beginUndoableEdit();
    void restoreAnnotationsForUndo();
    std::optional<AnnotationModel> m_undoAnnotations;
    // How the edit Undo takes back moved the page's marks (none: they stayed).
    QTransform m_undoGeometry;
    // A thumbnail (reduced from a page of pageSize pixels) with the visible annotations
    // of the page's tags drawn on it.
    static QImage withPageAnnotations(const QImage& reduced, const ImageFiles::PageTags& tags,
                                      QSize pageSize);
    // The print annotation control for a page of the working file: with displayed, the
    // page in view gives the page view's annotations as shown; any other page its saved
    // annotations (all layers, or with displayed the layers the page view shows).
    AnnotationModel printAnnotations(int32_t page, bool displayed);
    // Whether an item of the current layer touches the rectangle (image pixels): one of
    // its points lies inside, or the box of a segment between two points overlaps it.
    [[nodiscard]] bool AnnotationIntersectsRect(int32_t annotationId, int top, int left, int bottom,
                                                int right) const;
    // Selects the items of the current layer that the band touches.
    void selectAnnotationsInBand(const QRect& band);
    // A part of the page in view (its top-left at origin) with the page view's visible
    // annotations burnt in at the part's own depth.
    PixImage withViewAnnotationsBurnt(const PixImage& part, QPoint origin);
    // The full name of the library user that names new layers in the library modes.
    QString libraryUserFullName() const;
    // The clock that names new layers (tests set a fixed one); empty: the system clock.
    std::function<QDateTime()> layerClock;
    // The annotation that outlines the current index zone (0 = none): a rectangle on the
    // current layer (a new one when there is none) that the operator may move. It is no
    // annotation of the page: it is neither saved with the page, printed nor copied.
    int32_t CurrentZoneAnnotationID = 0;
    void showZoneOutline(const QRect& zone);
    // The outline's rectangle (image pixels, as the band gives it); false without one.
    [[nodiscard]] bool zoneOutline(QRect& zone) const;
    void removeZoneOutline();
    // The page view's annotations that belong to the page (the zone outline left out).
    AnnotationModel pageAnnotationsOfView() const;
    bool mbPrintAsDisplayed = false;
    bool mbPrintAllAnnotations = false;

    // ---- Page editing: deletion, blank pages, moving (Main_Form_PageDelete.cpp) ------
    // Deletes the blank pages of the working document by the job's thresholds, reloads it
    // and sets BlankPagesDeleted.
    void mnuDeleteBlankPages_Click();
    // "&Delete Pages" of the Image menu (and the Delete key): the range question proposing
    // the page in view.
    void mnuDeletePages_Click();
    // "Delete Pages" of the thumbnail popup: proposing the page of the popup's box.
    void mnuDeleteSelection_Click();
    // Makes the undo file, asks the range to delete with the Select Pages dialog (proposing
    // startPage..endPage of pageCount) and deletes it unless the operator cancelled.
    void DeletePages(int32_t startPage, int32_t endPage, int32_t pageCount);
    // Deletes pages first..last of the working document after the separator warning,
    // renumbers the page lists and reloads the document. The working file is replaced
    // only by the complete shorter file; a document left without pages is cleared.
    // endsQueueRun: the deletion ends an input-queue run (the operator's deletions do;
    // profiling's removal of a batch header page does not).
    void Delete_Pressed(int32_t first, int32_t last, bool endsQueueRun = true);
    // The selected pages and the separator pages after one page was deleted.
    void RemovePageFromPageList(int32_t page);
    void AdjustPageListAfterDelete(int32_t page);
    // "Move Pages" of the thumbnail popup: the Move Pages dialog.
    void mnuMoveSelected_Click();
    // Moves count pages from start to target (checked by the dialog), copying every page
    // as it is, and reloads the document; false (file unchanged) when it could not.
    [[nodiscard]] bool MovePages(int32_t start, int32_t count, int32_t target);

    // ---- Profiling (Main_Form_Profile.cpp) -------------------------------------------
    // The Profile menu item, its thumbnail-menu twin, the "Profile" button and F4: one
    // profiling run under the processing lock. True when no further queued document waits
    // (what the polling timer asks; the run tells its own failures, so a menu may drop it).
    bool StartProfiling(bool forced);
    // The run: the checks, then document after document (one, or every document of the
    // working file in an automatic run) copied, named, written and delivered, each
    // document's pages leaving the working document only after it was delivered.
    void ProfileDocument(bool forced);
    // Forced QA before profiling; false refuses the run.
    [[nodiscard]] bool CheckForceQA();
    // The question about selected pages after the first separator; false cancels.
    [[nodiscard]] bool CheckPagesAfterSeparator(int32_t& firstSeparator, bool& includeAfter);
    // The checks before each document; true lets the next document be profiled.
    [[nodiscard]] bool CheckNoSelectedImages(bool autoRun, int32_t documentsDone);
    // Copies the document's pages into the run's work file.
    [[nodiscard]] bool PreparePages(bool selectedMode, bool allPages, ProfileRunState& run);
    // Names, writes and delivers the prepared document, then removes its pages.
    [[nodiscard]] bool ProcessNoDocsDocument(ProfileRunState& run);
    // The document-management modes' profiling (Main_Form_ProfileDocs.cpp): the prepared
    // document is filed into the DM library through a profile the operator fills in, its
    // pages leave the working document and the batch row follows. True when the document
    // was filed and the batch brought up to date.
    [[nodiscard]] bool ProcessDocsDocument(ProfileRunState& run);
    // The profile step: false when the operator did not complete the profile; done tells
    // whether the library document was made.
    [[nodiscard]] bool ProfileDocsDocument(const QString& preparedFile, bool& done,
                                           HummingbirdDm::Application* application,
                                           std::unique_ptr<HummingbirdDm::Profile>& profile);
    // The batch clean-up after the profile step: the profiled pages go, the batch audit row
    // is written, and the batch is updated or deleted when no pages remain.
    [[nodiscard]] bool CleanupDocsProfile(bool done, const QString& workFile, bool& selectedMode,
                                          const QList<int32_t>& pageArray, HummingbirdDm::Profile* profile);
    // Removes the delivered document's pages (and the separator that ended it) from the
    // working document and shows the next document; closes the document when none is left.
    // False when the pages could not be removed (the run stops; the output stays delivered).
    [[nodiscard]] bool CleanUpSeparatorPages(ProfileRunState& run);
    // CloseDocument after every page of the document was delivered; a close that did not
    // complete is logged under proc.
    void closeDeliveredDocument(const QString& proc);
    // The pages that leave the working document (pageCount pages) after the run's document;
    // *wholeFile when the document is all that is left of it (the document then closes).
    Profile_Code::CleanUpPlan cleanUpPlan(const ProfileRunState& run, int32_t pageCount,
                                          bool* wholeFile) const;
    // The record beside the working file of the document about to go out as outputName
    // (WorkingFileJournal). False, after telling the operator, when it could not be written.
    [[nodiscard]] bool beginDeliveryRecord(const ProfileRunState& run, const QString& outputName);
    // The loose ends after a document: image base number, documents counted, the run's
    // continuation.
    void TidyUpNoDocs(ProfileRunState& run, const QString& outputName, const QString& delivered);

    // ---- Index panel (Main_Form_IndexPanel.cpp): the entry points other code calls ----
    // The first step of profiling: false stops the run (the document waits in the panel).
    [[nodiscard]] bool SetupZDX(QString& selectedZDXName);
    void SelectZDX(const QString& zdxName, bool startFirstField);
    void ProcessField(int32_t fieldIndex);
    QString FieldValue(int32_t i) const;
    // The output form of field i's value (its characters to remove, replacement, format).
    QString Remove_Output_Characters(const QString& value, int32_t fieldIndex) const;
    void setFieldValue(int32_t i, const QString& v);
    QString PartnerFieldValue(int32_t i) const;
    void setPartnerFieldValue(int32_t i, const QString& v);
    void ImportExisitingZones(const QString& basePath);
    void RegoInfo_MenuItem_Click();
    IndexPanel* indexPanel = nullptr;

    // ---- File import (Main_Form_Import.cpp) ------------------------------------------
    // The job's import-file action: the job's output prompt, a new capture, then the
    // import window over the working document. True when pages were imported.
    [[nodiscard]] bool FileImport();
    // "&Import Image" of the File menu: the import window over the working document.
    void mnuImport_Click();

    // ---- Input-queue polling (Main_Form_Polling.cpp) ---------------------------------
    // The job action "import folder": its checks, then the queue run. True when a document
    // is loaded afterwards.
    [[nodiscard]] bool FolderImport();
    // The job window's " &Import" for the current job, which the start-up hints' "Import
    // Folder" presses too: the job's folders checked, the run's document count reset, then
    // the folder import. True when a document is loaded afterwards.
    [[nodiscard]] bool StartFolderImport();
    // "Open Queue": closes an open job window and starts a queue run over the current
    // job's input folder; a job that does not poll, a loaded document or an input folder
    // that is missing (and not created when offered) is refused with a message.
    void mnuOpenQueue_Click();
    // Ctrl+O: "Open Queue" when it is enabled (its item is never shown, so the key belongs
    // to the window); otherwise the reason it cannot run.
    void OpenQueue_Key();
    // The polling loop: takes the next queued file as the working document (and arms
    // profiling for a job that starts it by itself), or reports the empty queue, or waits
    // in the waiting window and looks again until Stop. Returns at once with a document
    // loaded; asked for inside a profiling run it runs once that run has ended.
    void DoPolling();
    // The next work file in the job folder (empty when there is none); sets the fields of
    // the current input file.
    QString GetWork();
    // Moves the working file into the Deleted folder (a name of its own there) and writes
    // its Deleted_Work row: pages the operator discards are kept there, never deleted
    // outright. False, with the reason, when they could not be kept (the file then stays).
    [[nodiscard]] static bool KeepDiscardedPages(const QString& imageDate, QString* kept, QString* reason);
    // The job's folder in the WorkFlow folder, where its queued work files wait.
    static QString QueueJobFolder();
    // The pickup journal's line for a document that is part of the queued file (the pages
    // it takes out of it and what the file was before), and reading it back; false when
    // the details name no such part.
    static QStringList QueuedPartLines(const WorkingFileJournal::Delivery& record);
    [[nodiscard]] static bool QueuedPartOf(const QStringList& details, WorkingFileJournal::Delivery* part);
    // A delivery the pickup journal records from before the program ended: finished (the
    // audit row, the work file's removal) when its files are all in, else forgotten, so
    // that the work file is profiled again.
    void FinishRecordedDelivery();
    // Called at the named steps of profiling ("GoingIn": the files the document goes in as
    // are recorded, none has its final name yet; "Delivered": the document is delivered, its
    // pages not yet out of the working file) and import ("ImportedPagesIn": the pages are in
    // the working file, the imported files not yet deleted); tests end the process there.
    using StepHook = std::function<void(const QString& step)>;
    static void SetStepHook(StepHook hook);
    static void atProfileStep(const QString& step);
    // How far a recorded delivery got, by its details lines ("Output=", "Audit.",
    // "BaseNumber="): Complete when every output file is in (its audit row is then written
    // when missing and the job's base number moved on past it, as the tidy-up would);
    // NotMade when none was recorded or a part is missing: the parts that are there are
    // removed (each logged), so that nothing of the document is half there.
    enum class RecordedOutputs { NotMade, Complete };
    static RecordedOutputs SettleRecordedOutputs(const QStringList& details, bool markedDelivered,
                                                 QStringList* outputs = nullptr,
                                                 QStringList* removed = nullptr);
    // The details lines of a delivery going in as files under target.
    static QStringList DeliveryDetails(const QString& target, const QStringList& files, int32_t baseNumber,
                                       const QStringList& auditLines);
    // Loads a work file of the job folder as the working document.
    [[nodiscard]] bool ProcessFile(const QString& fileName);
    // Mail and FTP files into the input folder; true when something may have been fetched.
    [[nodiscard]] bool DownloadFromOtherSources();
    // Profile_Timer: profiles the loaded queued document.
    void Profile_Timer_Timer();
    // The next pickup starts a fresh walk of the input folder.
    void StopFolderWalk();
    // The queue's pickup, made at its first use and kept for the window's life.
    InputQueue_Pickup& queuePickup();

    // ---- Menus and pointers ---------------------------------------------------------
    void lxSetMenus(const QString& token);
    void SetMousePointerToHourglass();
    void SetMousePointerToCross(int32_t pointer);
    // The page's own pointer following the program's: the hourglass while the window is
    // shown, the cross again once the hourglass goes. Given to the busy-pointer scopes
    // of the main window's work.
    ScreenPointer::Follower pagePointer();
    void ResizeControls();
    // A command sent through the instance channel once the window runs: always refused.
    [[nodiscard]] bool Form_LinkExecute(const QString& command);

    int32_t XP_HeightOffset() const { return m_xpHeightOffset; }
    int32_t DefaultHeight() const { return 8430 + m_xpHeightOffset; } // twips
    static constexpr int32_t kMinimumWidth = 11415;                   // twips

    // The panels of the status bar, in their order; the objectName of each is
    // "staStatus_" and its key (Name, Count, Zoom, Source, Annotate).
    enum class StatusPanel { Name, Count, Zoom, Source, Annotate };
    static constexpr int StatusPanelCount = 5;
    QString statusPanelText(StatusPanel panel) const;
    void setStatusPanelText(StatusPanel panel, const QString& text);

    // ---- Controls ---------------------------------------------------------------------
    Main_FormMenus* menus = nullptr; // menu bar, context menus and the main toolbar
    QGroupBox* fraView = nullptr;
    PageView* picImage = nullptr;
    ImageControl picImageControl; // the page shown in picImage
    QGroupBox* fraThumb = nullptr;
    QGroupBox* fraCoverup = nullptr;
    std::array<PageView*, 5> picThumb{};
    std::array<QFrame*, 5> picThumbBorder{};
    std::array<QLabel*, 5> lblPageNum{};
    QFrame* PageNumberBorder_Shape = nullptr;
    QScrollBar* vscThumb = nullptr;
    ImageControl picTMP, picTmp1, picPrintAnnot; // off-screen images
    // The annotation control of the page view, and those of picTMP and of printing.
    AnnotationView* notNotate = nullptr;
    AnnotationModel notTMP, notPrint;
    // The annotation palette (bottom left).
    QToolBar* tbrToolbar1 = nullptr;
    QStatusBar* staStatus = nullptr;
    QGroupBox* fraZDX = nullptr;
    QPushButton* cmdCollapse = nullptr;
    QGroupBox* JobButtons_Frame = nullptr;
    std::array<QPushButton*, 14> Job_Button{};
    QTimer* JobButton_Timer = nullptr;
    QTimer* Load_Timer = nullptr;
    QTimer* Submit_Timer = nullptr;
    QTimer* Profile_Timer = nullptr;

    // ---- The working document ---------------------------------------------------------
    CurrentDocumentState doc;

    // ---- Window state -----------------------------------------------------------------
    bool mbDontPrompt = false;
    // EDIT mode: the edited library document's number and version ("123.2").
    QString mcDocName;
    bool mbClosingDown = false;
    bool mbSaveOnClose = false;
    bool mbCloseSaveSucceeded = false;
    bool mbEndingSession = false; // EndSession: close without questions
    int16_t IsProcessingLocked = 0;
    bool mbZoomMode = true;
    int32_t mnTrashCanStartPage = 0;
    int32_t mnTrashCanPageCount = 0;
    QString PreviousOpenFolder;
    QString PreviousSaveFolder;
    bool mbThumbMenuAllowed = true;
    bool mbResizing = false;
    bool mbFontFudged = false, mbStickyFontFudged = false, mbTextFontFudged = false,
         mbRubberStampFontFudged = false;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // ---- The batch windows' host (Main_Form_BatchHost.cpp) ----
    CurrentDocumentState& BatchDocument() override;
    void UnloadMainWindow() override;
    void LoadBatchImage(const QString& file, const QString& batchName) override;
    void DisplayBatchDocument(const QString& file, int32_t startPage) override;
    void ClearMainWindow() override;
    [[nodiscard]] bool MainWindowShowsPages() const override;
    void ShowMainWindow(bool crossPointer) override;
    void HideMainWindow() override;
    [[nodiscard]] bool MainWindowVisible() const override;
    void SetMainWindowEnabled(bool enabled) override;
    void SetMainWindowMinimized(bool minimized) override;
    [[nodiscard]] bool SaveImageForBatch() override;
    void ImportImages() override;
    [[nodiscard]] bool ShowJobActions(const QString& action, int32_t startingPage,
                                      int32_t pagesToScan) override;
    TwainControl& BatchTwain() override;
    void EnableFirstScanMenu() override;
    void SetSourceStatus(const QString& text) override;
    void SetDistributeMenuVisible(bool visible) override;
    // What a new load of the window would start with: the record of how the document was
    // opened from the batch windows goes when the window is unloaded in the batch modes.
    void resetBatchRecord();
    // The batch after the working document of a batch changed, written as its holder
    // (BatchTable_Class::WriteHeld): the row with its pages (the last word of the "Count"
    // panel), the date and time, in use by the current user, with its batch audit row; then
    // the image, a copy of imageSource. The batch list's row is read again.
    HeldBatchWrite storeHeldBatch(const QString& batch, const QString& imageSource);
    // Pages put into the working file from the batch details window (an import, a
    // separator sheet): the file is loaded under that window's batch name, shown when its
    // "View After Acquire" is checked and nothing was counted before, and the two windows
    // share their "Source" and "Count" texts; Save and View are enabled there.
    void loadForBatchWindow(const QString& working);
    // The batch windows follow this window down to the task bar and back (maximised is
    // passed on as normal).
    void followCompanionWindows();

    // ---- IndexPanelHost ----
    [[nodiscard]] bool panelDocumentLoaded() const override;
    QString panelWorkingFile() const override;
    int32_t panelViewedPage() const override;
    void panelJumpToPage(int32_t page) override;
    QSize panelPageSize() const override;
    QPointF panelPageResolution() const override;
    void panelShowOutline(const QRect& zone) override;
    [[nodiscard]] bool panelOutline(QRect& zone) const override;
    void panelClearOutline() override;
    ImageControl& panelWorkImage() override;
    [[nodiscard]] bool panelProfileTimerActive() const override;
    void panelStopProfileTimer() override;
    void panelUnlockProcessing() override;
    void panelIndexingStarted() override;
    void panelSetPrintEnabled(bool on) override;
    void panelSetDeleteEnabled(bool on) override;
    ViewPositioning::ViewPort* panelViewPort() override; // Main_Form_PanelViewPort.cpp
    void panelStartZoneDrawing() override;
    void panelShowWarning(const QString& text) override;
    void connectZoneDrawing();
    void panelSetRegistrationInfoEnabled(bool on) override;
    void panelHeightChanged(int32_t heightTwips) override;
    [[nodiscard]] bool panelStartProfiling(bool force) override;
    void panelSaveView() override;
    void panelRestoreView() override;
    void panelHalted() override;
    void panelPrint() override;
    [[nodiscard]] bool panelDatabaseSearch(int32_t fieldIndex, QString& value) override;
    void buildIndexPanel();
    // The page view's zoom and scroll position kept around a Submit.
    double m_submitZoom = 0;
    QPoint m_submitScroll;

    void buildControls();
    // Hands the dictionary cache the event member and the field spell check the cache.
    void connectSpellingDictionaries();
    void disconnectSpellingDictionaries();
    QPointer<Progress_Dialog> m_dictionaryProgress;
    void Form_Load();
    void Form_Activate();
    void Form_Deactivate();
    // What the close questions read besides the document.
    Main_FormDocumentRules::CloseInputs closeInputs() const;
    // The close questions; true keeps the window open.
    [[nodiscard]] bool Form_QueryUnload();
    // The document in view came from the batch list (View/QA, Profile, Open), not from the
    // batch details window.
    [[nodiscard]] bool openedFromBatchList() const;
    // The close of EndSession: the working file stays when it holds unprofiled pages.
    void endSessionUnload();
    void Form_Unload();
    // ---- Private: display and splitting ----
    void connectSeparatorCommands();
    // The page lists before the split, and the QA marks, for a file of pages pages.
    void keepOrEmptyPageLists(int32_t pages, bool open_only);
    // Finds the first document; true when a barcode search found one.
    [[nodiscard]] bool splitDocument(int32_t pages);
    [[nodiscard]] bool splitByBarcodes(int32_t pages);
    void markThumbnailBorders();
    // The three selection items of the thumbnail popup.
    void showSelectItems(bool on);
    // Insert (or append) the default separator sheet into the working file and reload.
    void addSeparatorSheet(bool append);
    bool mbBarcodeRotated = false; // the pages were just turned by the barcode's angle
    // Whether the split of the document in view was worked out on the pages as they are seen
    // now. A black-out written to a page since (drawn, moved, resized or removed) makes it
    // Changed; none when the document in view was not split.
    enum class SplitMarks { None, Current, Changed };
    SplitMarks m_splitMarks = SplitMarks::None;
    // Splits the document in view again, as its display does, when it is Changed.
    void splitAgainIfMarksChanged();
    // A job that names a barcode type but splits otherwise: logged at every split, and the
    // operator told once a job (not during a queue run, which nobody attends).
    void tellBarcodeTypeWithoutSeparation();
    QSet<QString> m_barcodeNoticeTold; // jobs, upper case
    // White shares of the pages of the last separator search, by page fingerprint: pages
    // a page command only moved are not decoded again by the search after it.
    QHash<QByteArray, double> m_separatorShares;
    // ---- Private: thumbnail strip and navigation ----
    // Makes page the page in view (loading it unless the page view already holds it)
    // and marks its box when one shows it.
    void showPage(int32_t page);
    // Builds the five boxes of the strip into the grid of fraThumb, and connects the
    // strip's controls and the page-number box once all of them exist.
    void buildThumbnailBoxes(QGridLayout* grid);
    void connectThumbnailStrip();
    // Decodes a page of file into box i (reduced, in the page's shape); false when the
    // page cannot be read.
    [[nodiscard]] bool loadThumbnail(int index, const QString& file, int32_t page);
    // Writes a page that cannot be decoded anew in its place; false when that failed.
    [[nodiscard]] bool repairPage(const QString& file, int32_t page);
    // Loads doc.mnViewedPage of file into the page view unless it already shows it.
    void loadViewedPage(const QString& file);
    // The box showing page, or -1.
    int boxOfPage(int32_t page) const;
    void setPageButtons(int32_t viewedPage, int32_t pages);
    void writePageNumber(int32_t page);
    void picThumb_MouseDown(int index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void picThumb_DblClick(int index);
    // Ctrl held while the pointer moves a box with the left button drags the box's page.
    void picThumb_MouseMove(int index, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                            QPointF pos);
    void txtPageNum_Change();
    void restoreLastValidPageNumber();
    bool mbLoadingThumbnails = false;
    bool mbScrollLocked = false;
    bool mbCtrlClick = false;
    bool mbShiftClick = false;
    QString mcLastValidPageNumber;
    int m_pressedThumb = -1;
    std::array<QWidget*, 5> m_thumbCells{};
    std::array<int32_t, 5> m_thumbPages{};
    std::array<QSize, 5> m_thumbShapes{};
    // Pages of the file the strip was last built from (counting reads every page's
    // directory, so the page buttons do not count again on each change of the box).
    int32_t m_stripPageCount = 0;
    // ---- Private: annotations ----
    // Builds the annotation palette, its attribute menus and the stamp menus and connects
    // them, the Tools button and the annotation control's events (palette side).
    void buildAnnotationPalette();
    void connectAnnotationMenus();
    // "Picture": the chosen picture file placed on the current layer.
    void insertPicture();
    // The three patterns of the attribute menus.
    void penSizeItemClick(const QList<QAction*>& items, int index, int32_t tool, int sizeKey,
                          const QString& buttonKey);
    void valueItemClick(const QList<QAction*>& items, int index, int32_t tool, int attribute, int32_t value,
                        int storeKey, const QString& buttonKey);
    void colourItemClick(int32_t tool, int kind, int storeKey, const QString& buttonKey);
    void fontItemClick(int32_t tool, const std::array<int, 6>& keys, const QString& buttonKey);
    // A preset's stored back style given to the tool (when it is 1, 2 or 3); then the tool
    // chosen.
    void applyPresetBackStyle(int32_t tool, int32_t backStyle, const QString& buttonKey);
    // Connects the layers side: the layers window, branding, printing.
    void connectAnnotationLayers();
    // ---- Private: zoom ----
    // Connects the zoom items, the copy items, the ruler and the page view's pointer
    // events; called once while the controls are built.
    void connectZoomAndMouse();
    // Zoomable sizing with both scroll bars, then the zoom factor (1 = 100 %).
    void setZoomFactor(double factor);
    // The zoom items 0 to 5, 7 and 8 lose their check mark; then item checked gets it
    // (none for -1).
    void checkZoomItem(int checked);
    // mcZoomPercent from the page view's zoom, shown in the "Zoom" panel.
    void zoomPercentFromView();
    void showZoomPercent(double percent);
    // A step of the zoom by the factor (in above 1, out below).
    void zoomStep(bool in);
    // The "Undo" menu item and toolbar button, and "Undo All".
    void setUndoEnabled(bool on);
    void setUndoAllEnabled(bool on);
    QString mcZoomPercent;
    // ---- Private: saving and opening ----
    // Connects the File menu's open, save, close and recent-file items.
    void connectFileCommands();
    // Writes every page of the working file into staging (with tags 305 and 306 when
    // withTags); false with the reason when any page failed.
    [[nodiscard]] bool buildStagingFile(const QString& staging, bool withTags, QString* error);
    // The staging file as the chosen file: a TIFF, or an image-only PDF.
    [[nodiscard]] bool writeSavedDocument(const QString& staging, const QString& path, bool asPdf,
                                          QString* error);
    // The close questions of the document before another replaces it; false when the
    // operator cancelled.
    [[nodiscard]] bool closeBeforeOpen();
    // The question of closing a batch taken from the input folder: keep, release or
    // delete it; false when the operator cancelled (or the batch could not be kept).
    [[nodiscard]] bool closeFolderImportBatch(const QString& imageDate);
    // Moves the working file that the operator chose to discard into the Deleted folder
    // (a name of its own there) and writes its Deleted_Work row; false, after telling the
    // operator, when it could not be kept there (the working file then stays).
    [[nodiscard]] bool keepDiscardedDocument(const QString& imageDate);
    bool mbSavingBatch = false;
    // ---- Private: commands ----
    void connectCommands();
    // A one-shot key's key-down: true when its command runs now (the flag is then set);
    // a set flag is only cleared.
    [[nodiscard]] static bool takeOneShotKey(bool& flag);
    // F10's flag: cleared only by F10's next key-down, not by a key-up.
    bool mbF10KeyDown = false;
    int32_t m_quadrant = 0; // the quadrant F10 showed last
    // ---- Private: job-button panel ----
    // Makes the panel's controls besides the buttons and gives the buttons their design
    // geometry (called while the controls are built), and connects them.
    void buildJobButtonControls();
    void connectJobButtons();
    // The job's scan session of up to pages pages, after reading the scanner's
    // capabilities again when detectScannerFirst; the other call points of a job's
    // actions come with their parts of the program.
    void startScanSession(int32_t pages, bool detectScannerFirst);
    void runFileImport();
    void runFolderImport();
    [[nodiscard]] bool runCommit(JobSettings_Class& job);
    Main_FormJobButtonRules::PanelDesign m_jobButtonDesign;
    int32_t m_lastPressedJobButton = -1;
    bool m_assignJobButtons = false;
    JobRunRecord m_lastJobRun;
    // ---- Private: scanner ----
    TwainControl* m_twain = nullptr;
    // ---- Private: scan session ----
    // Connects the Scan menu's items and the thumbnail menu's append, insert and replace.
    void connectScanSession();
    // The Scan menu's "&New Document ".
    void scanNewDocument();
    // The job window for an operator's scan action ("", "INSERT" or "REPLACE") from a
    // page, or for a new document; ActionName holds the action while it is open.
    // True when a scan or an import ran from it (the operator's choice in the window; a
    // scan or import tells its own failures), so a menu may drop it.
    bool showJobWindow(const QString& action, int32_t startingPage, int32_t pagesToScan, bool newDocument);
    // The page of the thumbnail whose popup menu was opened, else of the first thumbnail.
    int32_t popupOrFirstThumbnailPage() const;
    // Insert and Replace through the scanner's own dialog: the page range is asked first.
    void chooseRangeAndScan(const QString& action);
    // Puts the backs of a manual-duplex session between the fronts (fronts pages from
    // firstFront, then the backs last sheet first). With unequal counts the document goes
    // back to its pages before the session; false then.
    [[nodiscard]] bool interleaveManualDuplex(int32_t firstFront, int32_t fronts, int32_t backs);
    // Takes the count pages from first that the session added out of the working file
    // and restores the document as it was before the session.
    void restorePreScanPages(int32_t first, int32_t count);
    // ---- Private: per-page scan handler ----
    // One call of the handler: page is the delivered page (none for a finishing call),
    // pending the transfers the control reported with it, batchEnded when the control
    // has ended the batch.
    void postScanCall(const PixImage* page, int32_t pending, bool batchEnded);
    // What the scanning component reports, handled one at a time in arrival order: a page
    // that arrives while the handler lets the window run (or while it starts the next
    // batch) waits for its turn. batchEnded: the control ended the batch.
    struct PostScanEvent
    {
        PixImage page;
        int32_t pending = 0;
        bool batchEnded = false;
    };
    void postScanArrived(PostScanEvent event);
    QList<PostScanEvent> m_postScanQueue;
    bool m_postScanRunning = false;
    void postScanIntake(const PixImage& page);
    void showHighSpeedQAPage(const QString& sessionFile);
    // The storing stage; false when there is no working file afterwards.
    [[nodiscard]] bool postScanStore();
    // Stores page j of the session file; false when it did not reach the working file.
    [[nodiscard]] bool postScanStorePage(const QString& sessionFile, int32_t j);
    void postScanRemoveRest();
    void postScanRestart();
    void postScanEndSteps();
    // Removes a page number from the QA marks; the QA commands go off once none is left.
    void postScanUnmarkQA(int32_t page);
    bool m_postScanPagesTaken = false;    // pages taken in since the last storing
    bool m_postScanWriteBackTold = false; // this session's pages wait for a write-back (told once)
    int32_t m_postScanSplitExtra = 0;     // further parts of split pages stored in this pass
    // ---- Private: page editing, range commands ----
    // What a range command asks and does (Main_Form_PageEditRange.cpp).
    struct RangeCommand;
    enum class RangeCommandResult { Done, NotRun, Cancelled, Failed };
    void connectPageEditRangeCommands();
    // The common steps of a range command; the working file is replaced only on Done.
    RangeCommandResult runRangeCommand(const RangeCommand& command);
    // The value questions; false when the operator cancelled.
    [[nodiscard]] bool askEraseBorderPixels(int32_t* pixels);
    [[nodiscard]] bool askRemoveBorderMode(int32_t* mode);
    // The toolbar's range and rotation buttons ("Deskew", ..., "Rotate180"): true when key
    // is one of them (its command has run).
    [[nodiscard]] bool runPageEditRangeButton(const QString& key);
    // In QA mode a range command from the toolbar forgets the pages' QA marks first.
    void resetQAMarksForRangeCommand();
    // Cancel pressed in the progress window of the running range command.
    bool m_rangeEditCancelled = false;
    // ---- Private: page editing, single page and undo ----
    void connectPageEditPage();
    // Runs op on a copy of the page in view and, when it worked, makes the copy the page
    // (one step of undo) and shows it in the view and the selected thumbnail; false when
    // it failed (logged under proc; the page, Undo and the flags are left as they were). A
    // progress caption shows the progress window around the change.
    // geometry, when given, gives the transform of the page's positions from its size before
    // and after the edit: the page's annotations move with the pixels.
    [[nodiscard]] bool
    editPageInView(const QString& proc, const QString& progressCaption,
                   const std::function<bool(PixImage&)>& op,
                   const std::function<QTransform(QSize before, QSize after)>& geometry = {});
    // After a single-page edit: the last-edit flags cleared, Undo on, Undo All on or off
    // by undoAllToo, the page and document marked changed, the Save commands refreshed.
    void finishPageEdit(bool undoAllToo);
    // Shows the page view's image in the page view and in the selected thumbnail.
    void showEditedPage();
    // The area edits a band on the page completes.
    enum class AreaEditKind { Crop, EraseBorder, EraseArea };
    // Arms an area edit for the next band unless the annotation tools or the index panel
    // refuse it.
    void armAreaEdit(AreaEditKind which);
    // Carries out the armed area edit on a finished band and writes the page back.
    void completeAreaEdit(AreaEditKind which, const QRect& band);
    // ---- Private: page editing, deletion and moving ----
    void connectPageDeleteCommands();
    // The range question of Delete Blank Pages: false when cancelled, else the limit and
    // the single page of the range.
    [[nodiscard]] bool askBlankPageRange(int32_t pageCount, int32_t* limit, int32_t* single);
    // The pages of the working file from last to first that the blank test finds blank
    // within the range, stepping the progress window.
    QList<int> findBlankPages(const QString& file, int32_t pageCount, int32_t limit, int32_t single);
    // ---- Private: profiling ----
    void connectProfileCommands();
    // The run's closing steps: menus back, pointer, busy flag.
    void endProfiling(bool succeeded);
    // The window side of the audit stamps (progress window, Undo menus).
    class AuditStampWindow;
    // ---- Private: file import ----
    void connectImportCommands();
    // Shows the import window (insert allowed while a document is loaded); true when
    // pages were imported, cancelled when no file was chosen.
    [[nodiscard]] bool showImportWindow(bool* cancelled);
    // Puts the pages of file (converted into cache file 1) into the working document
    // before page insertBefore (0: after the last page) and loads it. chosen: the files the
    // operator chose, combined into file when there are several. False, with the reason
    // shown, when nothing was imported; the working document is then as it was.
    // *cutShort: a single file ends before its picture does (only what it holds came in).
    [[nodiscard]] bool importIntoDocument(const QString& file, const QStringList& chosen,
                                          int32_t insertBefore, bool combined, bool* cutShort = nullptr);
    // The job's blank-page pass after an import, when its clean-up covers file import.
    void deleteBlankPagesAfterImport();
    // ---- Private: input-queue polling ----
    void connectPolling();
    // The DoPolling asked for inside a profiling run, run from a fresh event once the run
    // has ended, so that the wait between polls never holds a run's call chain.
    void resumePolling();
    // The documents-processed message of a job that shows it when the queue ends.
    void reportQueueDocumentCount();
    std::unique_ptr<InputQueue_Pickup> m_queuePickup;
    // The file that the files chosen together in File > Open were combined into, while it
    // is the opened document's file.
    std::unique_ptr<Image_Code::WorkFile> m_openCombination;
    // Opening a TIFF from another program: page 1 (onePageFile, copied into the working
    // file) is shown as soon as it is converted, while the other pages convert behind it.
    // The count panel says how many pages are coming; the menus, the toolbar and the
    // window's commands wait (busy) until the whole document is in. False when page 1
    // could not be shown.
    [[nodiscard]] bool showFirstPageWhileConverting(const QString& onePageFile, int pageCount);
    ImageControl m_queueImage; // the pickup's off-screen image
    QTimer* m_pollingResume = nullptr;
    bool m_pollingLoop = false;
    // Set while a profiling run goes on: polling asked for by its tidy-up waits for its end.
    bool m_profilingRun = false;
    // The run stopped at a document that waits for the operator (its check, its index
    // entry), not at one it could not deliver.
    bool m_profileAwaitsOperator = false;
    // The job window while it is open (Open Queue closes it).
    QPointer<Job_Form> m_jobWindow;
    // Why a queue run cannot start now (shown to the operator); false when it can.
    [[nodiscard]] bool queueRunRefused();
    // Whether the queue works by itself now: a queue run of a job that starts profiling
    // each file as it comes (AutoStartJob).
    [[nodiscard]] bool queueRunsUnattended() const;
    // A queued document the unattended run could not deliver: what is left of it goes to
    // the queue's Errors folder with its line (reasons: the texts of the boxes not shown),
    // the document is closed and the queue goes on with its next file.
    void setAsideQueuedDocument(const QStringList& reasons);
    // The queued file of the document in the window made to hold what the working file
    // holds (pages delivered from it are out of it); false when it could not be written.
    [[nodiscard]] bool syncQueuedWorkFile();
    // ---- Private: barcode separation ----
    // One search of the working file (batch header or documents), with its progress window.
    [[nodiscard]] bool findBarcodeDocument(const BCR_Code::SeparationSettings& settings);
    // Names the pages of the last search that no barcode reader could read (logged always;
    // shown once for the same pages of a file, and not in an unattended queue).
    void tellUnreadBarcodePages();
    QString m_unreadBarcodePagesTold;
    // ---- Private: the page view's mouse ----
    // What a finished band does (mouse up).
    void finishBand(const QRect& band);
    void zoomToBand(const QRect& band);
    void copyBandToClipboard(const QRect& band);
    void measureBand(const QRect& band);
    // Menu and toolbar pieces the life cycle sets directly.
    void setPrintItemsEnabled(bool on);
    void setPageButtonsEnabled(bool on);
    void setPageNumberText(const QString& text);
    void saveWindowPosition();

    int32_t m_xpHeightOffset = 0;
    std::array<QLabel*, StatusPanelCount> m_statusPanels{};
    std::array<ThumbMark, 5> m_thumbMarks{};
    // The page view as the index panel positions it (made on first use).
    ViewPositioning::ViewPort* m_panelViewPort = nullptr;
};
