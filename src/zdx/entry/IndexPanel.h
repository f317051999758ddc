#pragma once
// The index panel: the value boxes of the current ZDX's fields, one shown at a time, with
// the buttons of indexing, inside the main window's frame fraZDX. It sets up a ZDX for a
// document (SetupZDX, SelectZDX, Load_ZDX), shows fields (ShowField, ShowFieldCaption,
// hiding, collapsing), processes a field (ProcessField: the walk's decisions come from
// indexing/FieldWalk, the zone's place from indexing/ZoneLocation), starts the first field
// (Load_Timer_Timer) and imports the values that already exist for an input file
// (ImportExisitingZones).
//
// What it needs of the window that hosts it (the page in view, its outline, the timers,
// routing) comes through IndexPanelHost, which the main window implements.

#include "foundation/ImagePoint.h"
#include "foundation/ZoneRect.h"
#include "indexing/FieldValidation.h"
#include "indexing/FieldWalk.h"
#include "recognition/OCR_Code_ZonePipeline.h"

#include <QList>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>

class ImageControl;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
class ZDX_Class;
class ZDX_Field_Class;
class ZDX_TemplatePage_Class;
namespace ViewPositioning {
class ViewPort;
}

class IndexPanelHost
{
public:
    virtual ~IndexPanelHost() = default;
    [[nodiscard]] virtual bool panelDocumentLoaded() const = 0;
    // The working file and the page shown in the page view (1-based).
    virtual QString panelWorkingFile() const = 0;
    virtual int32_t panelViewedPage() const = 0;
    // Shows a page of the working document (without the page offset).
    virtual void panelJumpToPage(int32_t page) = 0;
    // The page in view: its size in pixels and its resolution (0 when unknown).
    virtual QSize panelPageSize() const = 0;
    virtual QPointF panelPageResolution() const = 0;
    // The zone outline on the page view (page pixels): shown, read (false when there is
    // none) and removed.
    virtual void panelShowOutline(const QRect& zone) = 0;
    [[nodiscard]] virtual bool panelOutline(QRect& zone) const = 0;
    virtual void panelClearOutline() = 0;
    // The off-screen image that searches and readers work in.
    virtual ImageControl& panelWorkImage() = 0;
    // The profiling timer and the profiling lock.
    [[nodiscard]] virtual bool panelProfileTimerActive() const = 0;
    virtual void panelStopProfileTimer() = 0;
    virtual void panelUnlockProcessing() = 0;
    // Starts profiling (Profile_Code.StartProfiling); false when it was refused.
    [[nodiscard]] virtual bool panelStartProfiling(bool force) = 0;
    // The page view's zoom and scroll position are kept and put back around a Submit.
    virtual void panelSaveView() = 0;
    virtual void panelRestoreView() = 0;
    // The window's side of Halt: the busy flag cleared, the OCR button and the Admin items
    // given back, the window focused.
    virtual void panelHalted() = 0;
    // The print window over the working document.
    virtual void panelPrint() = 0;
    // The database search window for field fieldIndex (0-based): true with the chosen
    // row's value in value, false when the operator cancelled.
    [[nodiscard]] virtual bool panelDatabaseSearch(int32_t fieldIndex, QString& value) = 0;
    // The window's items that the panel switches: the OCR button and the Routing item
    // (off while indexing), the print, delete and e-mail items by the ZDX and job.
    virtual void panelIndexingStarted() = 0;
    virtual void panelSetPrintEnabled(bool on) = 0;
    virtual void panelSetDeleteEnabled(bool on) = 0;
    virtual void panelSetRegistrationInfoEnabled(bool on) = 0;
    // The panel's height changed (twips): the page view takes the rest.
    virtual void panelHeightChanged(int32_t heightTwips) = 0;
    // The page view, zoomed and scrolled onto a field's zone (none: it stays as it is).
    virtual ViewPositioning::ViewPort* panelViewPort() { return nullptr; }
    // Lets the operator draw a rectangle on the page view (its end reads it: CmdDoOCR_Click).
    virtual void panelStartZoneDrawing() {}
    // A warning for the operator about the page being indexed (the status bar).
    virtual void panelShowWarning(const QString& text) { Q_UNUSED(text); }
};

class IndexPanel : public QWidget
{
    Q_OBJECT
public:
    // frame: the window's fraZDX, whose caption and colour the panel sets; loadTimer and
    // submitTimer: the window's one-shot timers.
    IndexPanel(IndexPanelHost& host, QGroupBox& frame, QPushButton& collapse, QTimer& loadTimer,
               QTimer& submitTimer, QWidget* parent = nullptr);
    ~IndexPanel() override;

    // ---- Set-up ---------------------------------------------------------------------
    // The first step of profiling: true lets profiling go on; false stops it (the panel
    // is opened for the first pass, or the ZDX setting is broken).
    [[nodiscard]] bool SetupZDX(QString& selectedZDXName);
    void SelectZDX(const QString& zdxName, bool startFirstField);
    void Load_ZDX(const QString& zdxName);

    // ---- Display --------------------------------------------------------------------
    void ShowField(int32_t fieldIndex);
    void ShowFieldCaption(int32_t fieldIndex, const QString& message, const QString& groupName);
    void HideFieldControls(int32_t fieldIndex, bool alsoHide);
    void HideAllFieldControls();
    void cmdCollapse_Click();
    void Show_Button_Click();
    void ChangeZDX_Button_Click();
    // The panel's height in twips (expanded or collapsed).
    int32_t heightTwips() const { return m_heightTwips; }

    // ---- Field values ---------------------------------------------------------------
    QString FieldValue(int32_t i) const;
    void setFieldValue(int32_t i, const QString& v);
    QString PartnerFieldValue(int32_t i) const;
    void setPartnerFieldValue(int32_t i, const QString& v);

    // ---- Field processing -----------------------------------------------------------
    void ProcessField(int32_t fieldIndex);
    void MoveToNextFieldWithHitValue(int32_t startingFieldIndex, bool moveForwards);
    [[nodiscard]] bool IsSearchingForProblemZones() const
    {
        return SearchingForProblemZones && !m_problemSearchAtSubmit;
    }
    QString FindOMRGroupOfField(int32_t fieldIndex) const;
    void RegoInfo_MenuItem_Click();
    // The value of field fieldIndex taken from another field, the input file or a window
    // title, and cut as the field says (logic in indexing/ValueCompletion).
    void ExtractValueFromPreviousField(int32_t fieldIndex);
    // The OCR button, and the end of a rectangle drawn on the page view: the rectangle
    // read into the current field by the field's kind of recognition.
    void CmdDoOCR_Click();
    // Add Zone: switches the page view to drawing the current field's rectangle.
    void cmdAddZone_Click();
    // The image of a zone of a page written to imageFile (indexing/ZoneCapture); a failure
    // is logged and gives false.
    [[nodiscard]] bool CaptureZone(const QString& sourceFile, const QString& imageFile, int32_t pageNumber,
                                   const QString& left, const QString& top, const QString& right,
                                   const QString& bottom, const QString& outputFormat);
    // The browse button of field index: fills the field from its browse source.
    void cmdBrowseFolder_Click(int32_t index);

    // ---- Validation and navigation (IndexPanel_Validation.cpp) ------------------------
    // The field check: false with the message in FieldValidationMessage; may rewrite the
    // value (blank value, zero fill, change-list words).
    [[nodiscard]] bool IsFieldValueValid(ZDX_Field_Class& field, bool& spellingError);
    [[nodiscard]] bool IsFieldValueBlank(ZDX_Field_Class& field) const;
    [[nodiscard]] bool CanSkipField(ZDX_Field_Class& field) const;
    QList<int32_t> GetOMRGroupsEndingAtField(int32_t fieldIndex) const;
    int32_t CheckOMRGroupsEndingAtField(int32_t fieldIndex);
    int32_t ValidateOMRGroupHits(int32_t groupIndex, bool focusFirstMember);
    // The spelling dialog over the words the dictionary does not know: false on Cancel.
    [[nodiscard]] bool ProcessSpellingError(ZDX_Field_Class& field);
    void NextZone_Button_Click();
    void PreviousZone_Button_Click();
    [[nodiscard]] bool ProblemSearchAtSubmit() const { return m_problemSearchAtSubmit; }

    // ---- Keying (IndexPanel_Keying.cpp) ----------------------------------------------
    // keyAscii 0 drops the key; keyCode 0 likewise.
    void ZoneValue_ComboBox_KeyPress(int32_t index, int32_t& keyAscii);
    void ZoneValue_ComboBox_KeyDown(int32_t index, int32_t& keyCode, int32_t shift);
    void ZoneValue_ComboBox_KeyUp(int32_t index, int32_t keyCode, int32_t shift);
    void ZoneValue_ComboBox_Change(int32_t index);
    void ChkIndexRetain_Click(int32_t index);
    void AutoCompleteCombo(QComboBox& box, int32_t keyCode, int32_t shift);

    // ---- Outcomes (IndexPanelOutcomes.cpp) -------------------------------------------
    void Submit_Button_Click();
    void Submit_Timer_Timer();
    void cmdRoute_Click();
    void cmdDelete_Click();
    void RouteOrDelete(int32_t outcome, int32_t routeReason);
    void Halt_Button_Click();
    void cmdZDXEmail_Click();
    void cmdZDXPrint_Click();
    // The output form of field i's value (Remove_Output_Characters).
    QString Remove_Output_Characters(const QString& value, int32_t fieldIndex) const;

    // ---- First field and imported zones ---------------------------------------------
    void Load_Timer_Timer();
    void ImportExisitingZones(const QString& basePath);

    // ---- State read by the window and the tests -------------------------------------
    int32_t PanelFieldIndex() const { return m_panelFieldIndex; }
    FieldWalk::ProcessingGate& gate() { return m_gate; }
    [[nodiscard]] bool FieldProcessingActive() const { return m_fieldProcessingActive; }
    bool GroupHitsInvalid = false;
    bool SearchingForProblemZones = false;
    int32_t LastZDXDocushareBrowseIndex = -1;
    bool mbLastZDXWasDSBrowseButton = false;
    // The zone each field was last placed at (page pixels; all 0: not placed).
    ZoneRect scaledZone(int32_t i) const;
    QList<ImagePoint> FoundRegistrationPoints;

    // ---- Controls (objectNames as the names) ----------------------------------------
    QList<QComboBox*> ZoneValue_ComboBox;
    QList<QCheckBox*> ChkIndexRetain;
    QList<QPushButton*> cmdBrowseFolder;
    QLabel* ZoneTitle_Label = nullptr;
    QLabel* lblReUse = nullptr;
    QWidget* fraCover = nullptr;
    QLabel* ZDXType_Label = nullptr;
    QListWidget* lstSorted = nullptr;
    QPushButton* NextZone_Button = nullptr;
    QPushButton* PreviousZone_Button = nullptr;
    QPushButton* Submit_Button = nullptr;
    QPushButton* Halt_Button = nullptr;
    QPushButton* cmdRoute = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdZDXEmail = nullptr;
    QPushButton* cmdZDXPrint = nullptr;
    QPushButton* Show_Button = nullptr;
    QPushButton* ChangeZDX_Button = nullptr;
    QPushButton* cmdAddZone = nullptr;
    QPushButton* CmdDoOCR = nullptr;

    // Whether value box i is visible (navigation passes over an invisible one), apart
    // from being parked out of sight while another field is shown.
    [[nodiscard]] bool boxVisible(int32_t i) const;

Q_SIGNALS:
    // A field's processing reached its finish (the panel stands on it).
    void fieldProcessed(int32_t fieldIndex);

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct FieldControls
    {
        bool visible = false;       // the box's own visibility
        bool retainVisible = false; // the retain box's
        bool browseVisible = false; // the browse button's
        bool parked = true;         // out of sight below the panel
        bool locked = false;
    };
    ZDX_Class* zdx() const;
    int32_t fieldCount() const;
    void addFieldControls();
    void applyVisibility(int32_t i);
    void focusBox(int32_t i);
    // The DocuShare browse of field i (IndexPanel_DocuShareBrowse.cpp).
    void browseDocuShare(int32_t i);
    [[nodiscard]] bool browseShownByShowField(ZDX_Field_Class& f) const;
    FieldWalk::Field walkField(int32_t i);
    FieldWalk::Document walkDocument();
    // preset: the field's list from an XML preset beside the input file ("" for none).
    void loadField(int32_t i, ZDX_Class& z, int32_t W, int32_t C, const QString& preset,
                   bool& usesPageOffset);
    void askBatchName(ZDX_Class& z);
    // The operator's answers for the barcodes a field takes that were not read.
    void barcodePrompts(int32_t i, ZDX_Field_Class& f);
    // The phases of ProcessField after its start.
    void locateZone(int32_t i, ZDX_Field_Class& f, ZoneRect& r);
    void outlineZone(int32_t i, ZDX_Field_Class& f, const ZoneRect& r);
    // The page's alignment from the registration points just found on it; a page whose
    // points disagree is a registration-point exception and the operator is told.
    void alignByPoints(ZDX_TemplatePage_Class& page, int32_t pageNumber, double resX, double resY);
    // The page view zoomed and scrolled onto the zone (or the ZDX's default position).
    void positionView(int32_t i, ZDX_Field_Class& f, const ZoneRect& r, bool outlined);
    void readZone(int32_t i, ZDX_Field_Class& f, const ZoneRect& r);
    // Around the read: the barcode value the field is bound to (true when one was set),
    // and the completion of the value afterwards (each step trapped on its own).
    [[nodiscard]] bool barcodeValue(int32_t i, ZDX_Field_Class& f);
    void completeValue(int32_t i, ZDX_Field_Class& f);
    // Reads the rectangle with the reader of recognition type (1 barcode, 2 OCR, 3 ICR,
    // 4 OMR); "" for another type.
    QString readRect(int32_t i, ZDX_Field_Class& f, const ZoneRect& r, int32_t type, bool discover,
                     bool* questionable);
    void presentDiscover(int32_t i, ZDX_Field_Class& f, const ZoneRect& r, const QString& text,
                         const QRect* box);
    void automaticMove(int32_t i, const FieldWalk::Move& m, ZDX_Field_Class& f);
    void letEventsRun();
    // Validation and navigation.
    FieldValidation::Field validationField(ZDX_Field_Class& f) const;
    FieldValidation::IgnoreSource ignoreSourceOf(ZDX_Field_Class& f) const;
    void focusAndProcess(int32_t i);
    // Keying: the key events of box i (true: the event is used up) and the signals of
    // the field's controls.
    [[nodiscard]] bool keyingEvent(int32_t i, QEvent* event);
    void connectKeying(int32_t i);
    void connectNavigation();

    // Outcomes: the buttons and the submit timer wired, every field checked (false at the
    // first failure, which the panel stands on), the OMR groups checked, and the panel
    // moved on to the next document after output.
    void connectOutcomes();
    [[nodiscard]] bool checkFieldsForOutcome();
    [[nodiscard]] bool checkOMRGroupsForOutcome();
    void nextDocumentAfterOutput();
    // The operator is told the document was not written (it stays in the panel), with why.
    void tellNotSubmitted(const QString& why);
    // The operator is told the sequence numbers were not advanced after a document.
    void tellSequencesNotAdvanced();

    IndexPanelHost& m_host;
    QGroupBox& m_frame;
    QPushButton& m_collapse;
    QTimer& m_loadTimer;
    QTimer& m_submitTimer;
    QWidget* m_fieldRow = nullptr;
    QList<FieldControls> m_controls;
    QList<ZoneRect> m_scaled;
    QList<bool> m_zoneAligned, m_omrZoneAdjusted;
    FieldWalk::ProcessingGate m_gate;
    bool m_fieldProcessingActive = false;
    // Counts the documents the panel was set up for (SelectZDX): a step that outlives its
    // document (an automatic move whose Next Zone submitted it) sees the change and stops.
    quint32 m_documentSerial = 0;
    int32_t m_panelFieldIndex = 0;
    QString m_currentGroupName;
    QString m_lastPositionedGroupName;
    bool m_problemSearchAtSubmit = false;
    int32_t m_heightTwips = 1190;
    // How the template page of the field in hand lies on the page in view, when it was
    // aligned by points or margins (the readers carry the omit zones through it).
    OCR_Code::PageAlignment m_pageAlignment;
    ZoneRect m_pageMargins;
    // The alignment by the registration points found on page m_pointsPage (0: none yet).
    OCR_Code::PageAlignment m_pointsAlignment;
    int32_t m_pointsPage = 0;
    // Fields whose zone, as placed, lies wholly beside the page.
    QList<bool> m_zoneOffPage;
};
