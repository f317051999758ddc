/*
 * Runs the panel in which an operator checks, keys and submits the index values of a document.
 * SelectZDX starts a document: it resets the state of the last one, has the boxes loaded, and
 * starts a short timer whose handler imports earlier values and processes the first field.
 * ProcessField then takes a field through locating, outlining and reading its zone, and lets the
 * FieldWalk rules choose a route or an automatic move. Boxes, control states, zones and ZDX fields
 * share one zero-based index, while exception lists hold one-based numbers. A document serial
 * tells a running step that its document has gone.
 */
#include "zdx/entry/IndexPanel.h"

#include "capture/CompanionFiles.h"
#include "capture/Image_Code_PagesAsSeen.h"
#include "capture/IndexFile_Class.h"
#include "capture/Pages_Code.h"
#include "connectors/objective/Objective70_Code.h"
#include "forms/ChooseFromList_Form.h"
#include "forms/Form_Code_Lists.h"
#include "forms/InputBox_Dialog.h"
#include "foundation/Common_Functions_Paths.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "indexing/IndexingGlobals.h"
#include "indexing/PanelSetup.h"
#include "indexing/ZoneImport.h"
#include "indexing/ZoneLocation.h"
#include "output/OutputGlobals.h"
#include "output/ProfileGlobals.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/system/FileSystem.h"
#include "recognition/BCR_Code.h"
#include "recognition/BarcodeGlobals.h"
#include "recognition/OCRGlobals.h"
#include "recognition/OCR_Code_RegoPoints.h"
#include "recognition/OCR_Code_ValidateZone.h"
#include "recognition/OCR_Code_ZoneReader.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Alignment.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Collection.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_OMRGroups.h"
#include "settings/ZDX_TemplatePages.h"
#include "zdx/model/ZDX_Code_IndexFiles.h"
#include "zdx/model/ZDX_Code_Lookups.h"
#include "zdx/model/ZDX_ZdxFields.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Errors from this panel are logged under Main_Form, so that is the name to look for in the log,
// not IndexPanel.
const QString kIndexPanelModule = QStringLiteral("Main_Form");

// Panel heights in twips, handed to the host as they stand; at 15 twips a pixel they come to about
// 79 and 27 pixels.
constexpr int32_t kIndexPanelExpanded = 1190;
constexpr int32_t kIndexPanelCollapsed = 410;

// Twips to pixels at the usual 15 twips a pixel.
int panelTwipsToPixels(int32_t twips)
{
    // Whole-number division drops the remainder: 7935 twips give 529 pixels, and 100 twips give 6.
    return twips / 15;
}

// Gives one colour declaration, such as "color: rgb(0, 0, 255);". It serves as the whole sheet of
// a label and, inside braces, as the body of the frame's title rule, so it must stay free of a
// selector.
QString panelRgbStyle(int r, int g, int b)
{
    return QStringLiteral("color: rgb(%1, %2, %3);").arg(r).arg(g).arg(b);
}

// Runs one step of showing a document or a field in the panel, logging its error under the
// procedure's name; the next step still runs. Nothing is written by these steps: the
// document is written by Submit, whose steps are checked.
template <typename Fn> void panelStep(const QString& procedure, Fn&& fn)
{
    TrapAndGoOn(kIndexPanelModule, procedure, std::forward<Fn>(fn));
}

// The panel's readers of where the page lies (its margins, its registration points) read
// the page as the operator sees it: what a black-out or a white-out covers is not there, as
// routing reads them. read gets the copy made when a page carries such a mark, else the
// file; when the copy cannot be made the reason is logged and nothing is read (false).
template <typename Read> bool readPositionsAsSeen(const QString& file, const QString& procedure, Read read)
{
    Image_Code::TiffAsSeen seen(file);
    QString why;
    if (!seen.make(&why)) {
        Debug_Code::LogError(kIndexPanelModule, procedure,
                             QStringLiteral("Where the page lies was not read: ") + why);
        return false;
    }
    // read runs while seen is still alive, so it should use the path at once and not keep it for
    // later.
    read(seen.path());
    return true;
}

// Collects what the ZoneLocation functions need from a field. A stored resize ratio of 0 is passed
// on as 1.0, so the zone arithmetic gets a neutral factor and not a zero one. The ratios must
// therefore be set on the field before this is called, as loadField does.
ZoneLocation::FieldZone panelFieldZoneOf(ZDX_Field_Class& f)
{
    ZoneLocation::FieldZone z;
    z.left = f.ZoneLeft();
    z.top = f.ZoneTop();
    z.right = f.ZoneRight();
    z.bottom = f.ZoneBottom();
    z.hrResize = f.ZoneHRResize() == 0 ? 1.0 : f.ZoneHRResize();
    z.vrResize = f.ZoneVRResize() == 0 ? 1.0 : f.ZoneVRResize();
    return z;
}

// Decides both whether loadField offers the browse button and where the panel stands after a
// DocuShare browse. It counts ReplaceDocushareFile, which browseShownByShowField does not test.
[[nodiscard]] bool panelAnyDocuShareFlag(ZDX_Field_Class& f)
{
    return f.BrowseDocushareFolder() || f.PrependDocushareFile() || f.AppendDocushareFile() ||
           f.ReplaceDocushareFile() || f.CreateDocushareFolder();
}

} // namespace

// The host, the frame, the collapse button and both timers are held by reference and stay the
// caller's, so they must outlive the panel. The widgets made here are children of the panel or of
// its field row and are deleted with them. Box 0 is added last because addFieldControls needs the
// field row, its layout and lblReUse.
IndexPanel::IndexPanel(IndexPanelHost& host, QGroupBox& frame, QPushButton& collapse, QTimer& loadTimer,
                       QTimer& submitTimer, QWidget* parent)
    : QWidget(parent), m_host(host), m_frame(frame), m_collapse(collapse), m_loadTimer(loadTimer),
      m_submitTimer(submitTimer)
{
    setObjectName(QStringLiteral("IndexPanel"));
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);

    m_fieldRow = new QWidget(this);
    auto* fieldLayout = new QHBoxLayout(m_fieldRow);
    fieldLayout->setContentsMargins(0, 0, 0, 0);
    ZoneTitle_Label = new QLabel(QStringLiteral("Index Field #1"), m_fieldRow);
    ZoneTitle_Label->setObjectName(QStringLiteral("ZoneTitle_Label_0"));
    ZoneTitle_Label->hide();
    fieldLayout->addWidget(ZoneTitle_Label);
    lblReUse = new QLabel(QStringLiteral("ReUse"), m_fieldRow);
    lblReUse->setObjectName(QStringLiteral("lblReUse"));
    fraCover = new QWidget(m_fieldRow);
    fraCover->setObjectName(QStringLiteral("fraCover_0"));
    fraCover->hide();
    // The sorted list is a child of the panel but is put in neither layout, so it takes no room in
    // the rows.
    lstSorted = new QListWidget(this);
    lstSorted->setObjectName(QStringLiteral("lstSorted"));
    lstSorted->setSortingEnabled(true);
    lstSorted->hide();
    rows->addWidget(m_fieldRow);

    auto* buttons = new QHBoxLayout;
    // b is a reference to the member pointer, so each call fills the member itself. An ampersand
    // in the caption makes the letter after it the Alt shortcut: "&Submit" answers to Alt+S.
    auto button = [this, buttons](QPushButton*& b, const char* name, const char* caption) {
        b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromUtf8(name));
        buttons->addWidget(b);
    };
    button(PreviousZone_Button, "PreviousZone_Button", "<");
    button(NextZone_Button, "NextZone_Button", ">");
    button(Submit_Button, "Submit_Button", "&Submit");
    button(Halt_Button, "Halt_Button", "&Halt");
    button(cmdRoute, "cmdRoute_0", "&Route");
    button(cmdDelete, "cmdDelete_8", "&Delete");
    button(cmdZDXEmail, "cmdZDXEmail", "&Email");
    button(cmdZDXPrint, "cmdZDXPrint", "&Print");
    button(Show_Button, "Show_Button", "Show");
    button(ChangeZDX_Button, "ChangeZDX_Button", "ZDX");
    button(cmdAddZone, "cmdAddZone", "+");
    button(CmdDoOCR, "CmdDoOCR", "OCR");
    ZDXType_Label = new QLabel(this);
    ZDXType_Label->setObjectName(QStringLiteral("ZDXType_Label"));
    buttons->addWidget(ZDXType_Label);
    buttons->addStretch(1);
    rows->addLayout(buttons);

    connectNavigation();
    connect(Show_Button, &QPushButton::clicked, this, [this] { Show_Button_Click(); });
    connect(ChangeZDX_Button, &QPushButton::clicked, this, [this] { ChangeZDX_Button_Click(); });
    connect(CmdDoOCR, &QPushButton::clicked, this, [this] { CmdDoOCR_Click(); });
    connect(cmdAddZone, &QPushButton::clicked, this, [this] { cmdAddZone_Click(); });
    // The collapse button and the load timer are not the panel's own. Naming this as the context
    // object ends the connection when the panel is destroyed, so neither can call into a deleted
    // panel.
    connect(&m_collapse, &QPushButton::clicked, this, [this] { cmdCollapse_Click(); });
    connect(&m_loadTimer, &QTimer::timeout, this, [this] { Load_Timer_Timer(); });
    connectOutcomes();
    addFieldControls(); // box 0 always exists
}

IndexPanel::~IndexPanel() = default;

// Asks the settings afresh on each call, because the current ZDX can change while the panel lives.
// The result is null when the settings are not loaded or no ZDX is current, so callers test it
// before use.
ZDX_Class* IndexPanel::zdx() const
{
    VelmoraSettings_Class* root = SettingsIfLoaded();
    return root ? root->CurrentZDX() : nullptr;
}

// Gives 0 without a ZDX, so a loop over the fields simply does not run.
int32_t IndexPanel::fieldCount() const
{
    ZDX_Class* z = zdx();
    return z ? z->Fields().Count() : 0;
}

// Appends one set of controls at the next free index. The three widget lists and m_controls must
// grow and shrink together, since index i means the same field in each of them. The browse
// button's handler captures i by value, so sets may be removed from the end but never from the
// middle.
void IndexPanel::addFieldControls()
{
    const int i = static_cast<int>(ZoneValue_ComboBox.size());
    auto* box = new QComboBox(m_fieldRow);
    box->setEditable(true);
    // Without this, pressing Enter in an editable box would add the typed text to its list.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setObjectName(QStringLiteral("ZoneValue_ComboBox_%1").arg(i));
    // The filter is what counts key strokes in the box and starts the field when the operator
    // moves into it.
    box->installEventFilter(this);
    auto* retain = new QCheckBox(m_fieldRow);
    retain->setObjectName(QStringLiteral("ChkIndexRetain_%1").arg(i));
    auto* browse = new QPushButton(QStringLiteral("."), m_fieldRow);
    browse->setObjectName(QStringLiteral("cmdBrowseFolder_%1").arg(i));
    connect(browse, &QPushButton::clicked, this, [this, i] { cmdBrowseFolder_Click(i); });
    auto* layout = static_cast<QHBoxLayout*>(m_fieldRow->layout());
    layout->addWidget(box, 1);
    layout->addWidget(browse);
    layout->addWidget(retain);
    // The one label is shared by every field. Adding it again takes it out of its old place and
    // puts it last, to the right of the newest set of controls.
    layout->addWidget(lblReUse);
    box->hide();
    retain->hide();
    browse->hide();
    ZoneValue_ComboBox << box;
    ChkIndexRetain << retain;
    cmdBrowseFolder << browse;
    m_controls << FieldControls{};
    connectKeying(i);
}

// Carries the wanted state in m_controls over to the widgets. visible says whether the field is to
// be offered at all, parked takes it off the screen for the moment: with both set the box is
// hidden, and clearing parked brings it back. Change m_controls and call this; a widget hidden
// directly would reappear at the next call. The index must be valid.
void IndexPanel::applyVisibility(int32_t i)
{
    const FieldControls& c = m_controls[i];
    ZoneValue_ComboBox[i]->setVisible(c.visible && !c.parked);
    ChkIndexRetain[i]->setVisible(c.retainVisible && !c.parked);
    cmdBrowseFolder[i]->setVisible(c.browseVisible && !c.parked);
    if (QLineEdit* edit = ZoneValue_ComboBox[i]->lineEdit()) edit->setReadOnly(c.locked);
}

// Reads the wanted state and not the widget, so a parked field still counts as visible. SelectZDX
// relies on this: it parks the fields first and then looks for the first visible one. An index out
// of range gives false.
bool IndexPanel::boxVisible(int32_t i) const
{
    return i >= 0 && i < m_controls.size() && m_controls[i].visible;
}

// An index without a zone gives a default rectangle, so callers need not check the range first.
ZoneRect IndexPanel::scaledZone(int32_t i) const
{
    return i >= 0 && i < m_scaled.size() ? m_scaled[i] : ZoneRect{};
}

// ---- Field values ----------------------------------------------------------------------

QString IndexPanel::FieldValue(int32_t i) const
{
    // An index out of range gives an empty string, which lets PartnerFieldValue pass on a partner
    // index without checking it. The value comes from the box, not from the ZDX field.
    if (i < 0 || i >= ZoneValue_ComboBox.size()) return QString();
    return ZoneValue_ComboBox[i]->currentText();
}

// Writes the value to the ZDX field and to the box, so that the two agree. Clearing the selection
// can blank the edit text, so the text has to be set after setCurrentIndex(-1). An index beyond
// the boxes is ignored; one beyond the fields changes just the box.
void IndexPanel::setFieldValue(int32_t i, const QString& v)
{
    if (i < 0 || i >= ZoneValue_ComboBox.size()) return;
    if (ZDX_Class* z = zdx(); z && i < z->Fields().Count()) z->Fields().item_index(i)->setFieldValue(v);
    QComboBox* box = ZoneValue_ComboBox[i];
    box->setCurrentIndex(-1);
    box->setEditText(v);
}

QString IndexPanel::PartnerFieldValue(int32_t i) const
{
    ZDX_Class* z = zdx();
    if (!z || i < 0 || i >= z->Fields().Count()) return QString();
    return FieldValue(z->Fields().item_index(i)->PartnerIndex());
}

void IndexPanel::setPartnerFieldValue(int32_t i, const QString& v)
{
    ZDX_Class* z = zdx();
    if (!z || i < 0 || i >= z->Fields().Count()) return;
    const int32_t p = z->Fields().item_index(i)->PartnerIndex();
    if (p < 0 || p >= z->Fields().Count()) return;
    setFieldValue(p, v);
    auto partner = z->Fields().item_index(p);
    // The partner has received its value from the other field, so it counts as done and an error
    // from its former value no longer applies.
    partner->setValidationError(false);
    partner->setIsProcessed(true);
}

// ---- Set-up ----------------------------------------------------------------------------

bool IndexPanel::SetupZDX(QString& selectedZDXName)
{
    // True means there is nothing to index here: no job, another integration type, a bypass, or a
    // document already indexed. False means that indexing has just begun in the panel or that the
    // job's ZDX setting is incomplete. The early returns leave selectedZDXName as the caller
    // passed it.
    JobSettings_Class* job = CurrentJobIfLoaded();
    if (!job) return true;
    if (job->IntegrationType().toUpper() != QLatin1String("ZDX")) return true;
    const QString name = job->ZDXName();
    // The bypass marks the document as indexed without opening the panel, so later calls find
    // nothing left to do for it.
    if (name == QLatin1String("_Bypass")) {
        Profiling().DocumentIndexed = true;
        return true;
    }
    if (name.isEmpty()) {
        MsgBox(QStringLiteral(
                   "This job type has a partially configured ZDX type setting! Please correct this problem"),
               MsgBoxStyle::Critical);
        return false;
    }
    bool result = true;
    // Guards against setting up the same document twice: once it is indexed the panel is left
    // alone and just the ZDX name is reported.
    if (!Profiling().DocumentIndexed) {
        m_host.panelIndexingStarted();
        Indexing().IndexPanelHeight = kIndexPanelExpanded;
        m_heightTwips = kIndexPanelExpanded;
        m_frame.setVisible(true);
        m_host.panelHeightChanged(m_heightTwips);
        RequireUserSettings().setLastZDXName(name);
        SelectZDX(name, true);
        ZDXType_Label->setText(name);
        result = false;
    }
    if (ZDX_Class* z = zdx()) selectedZDXName = z->name();
    return result;
}

// Order matters here: the state of the last document goes first, then the fields are loaded and
// parked, then the first visible one is shown, and its processing is left to the load timer. Most
// steps are trapped one by one, so a failed logon or load is logged and the following steps still
// run.
void IndexPanel::SelectZDX(const QString& zdxName, bool startFirstField)
{
    const QString proc = QStringLiteral("SelectZDX");
    IndexingGlobals& g = Indexing();
    g.FieldValidationMessage.clear();
    // Drops the requests counted for the previous document; otherwise ProcessField could take the
    // first field's request for a repeat and refuse it.
    m_gate.reset();
    m_currentGroupName.clear();
    g.ExceptionFieldIndexes.clear();
    g.ImportedExceptionFieldNumbers.clear();
    // A new document in the panel: an automatic submit still pending was the previous
    // document's.
    ++m_documentSerial;
    m_submitTimer.stop();
    // An empty name still clears the state above and stops a pending submit; it just loads
    // nothing.
    if (zdxName.isEmpty()) return;
    panelStep(proc, [&] {
        Debug_Code::LogMessage(QStringLiteral("Select ZDX"), 8);
        RequireUserSettings().setLastZDXName(zdxName);
    });
    StartupGlobals& s = Startup();
    panelStep(proc, [&] {
        ZDX_Class* z = zdx();
        if (!z) return;
        // Emptying the retained value is what makes a hidden reuse field appear on the first
        // document: loadField hides a field when it has a retained value or is not reused.
        // Clearing the flag here, ahead of Load_ZDX, means that hidden fields without reuse are
        // hidden from the first document on.
        if (z->ShowHiddenFieldsFirstDocumentOnly() && s.FirstDocumentOfBatch) {
            for (const auto& f : z->Fields())
                if (f->HideFieldFromOperator() && f->ZDXReusePreviousFieldValue())
                    f->setRetainedValue(QString());
            s.FirstDocumentOfBatch = false;
        }
        // Values carried over from the previous batch are emptied before loadField can put them
        // into the boxes.
        if (z->ClearReuseFieldsAtBatchStart() && s.FirstDocumentOfBatch) {
            for (const auto& f : z->Fields())
                if (f->ZDXReusePreviousFieldValue()) f->setRetainedValue(QString());
            s.FirstDocumentOfBatch = false;
        }
    });
    // A ZDX of integration type Objective 7.0 logs on now; a failure is only logged.
    panelStep(proc, [] { Objective70_Code::LogonForCurrentZdx(); });
    panelStep(proc, [&] { Load_ZDX(zdxName); });
    // Must follow Load_ZDX. While the fields load, this name is still that of the ZDX used before,
    // and loadField compares the two to decide whether retained values apply. Set earlier, it
    // would carry values over from a different ZDX.
    g.IndexPanelZDXName = zdxName;
    panelStep(proc, [&] {
        Submit_Button->setEnabled(true);
        HideAllFieldControls();
    });
    panelStep(proc, [&] {
        for (int32_t i = 0; i < fieldCount(); ++i) {
            if (boxVisible(i)) {
                ShowField(i);
                m_panelFieldIndex = i;
                break;
            }
        }
    });
    letEventsRun();
    // isVisibleTo asks whether the frame would show once its window does, so a document set up
    // before the window opens is started too. The first field is left to a single 25 ms shot so
    // that SelectZDX and its caller finish first.
    if (m_frame.isVisibleTo(m_frame.window()) && startFirstField && !GroupHitsInvalid) {
        m_loadTimer.setInterval(25);
        m_loadTimer.setSingleShot(true);
        m_loadTimer.start();
    }
}

// Fits the controls to the current ZDX and loads its fields. The work is done on zdx(); the name
// passed in serves just the error text. Most parts are trapped separately, so a field that fails
// does not keep the others from loading.
void IndexPanel::Load_ZDX(const QString& zdxName)
{
    ZDX_Class* z = zdx();
    if (!z) {
        Debug_Code::LogError(kIndexPanelModule, QStringLiteral("Load_ZDX"),
                             QStringLiteral("no ZDX named \"%1\"").arg(zdxName));
        return;
    }
    const ScreenPointer::Scope hourglass;
    const int32_t count = z->Fields().Count();
    // Scaling, alignment, OMR resizing and the mark for a zone beside the page are remembered per
    // field, so these lists start afresh with each document; old flags would stop the new page
    // from being aligned.
    m_scaled = QList<ZoneRect>(count);
    m_zoneAligned = QList<bool>(count, false);
    m_omrZoneAdjusted = QList<bool>(count, false);
    m_zoneOffPage = QList<bool>(count, false);
    // Page numbers start at 1, so 0 matches no page and the next field aligned by registration
    // points has them read.
    m_pointsPage = 0;
    while (ZoneValue_ComboBox.size() < count)
        addFieldControls();
    // Boxes left from a ZDX with more fields are just hidden here. Load_Timer_Timer deletes them
    // later.
    for (int32_t i = count; i < m_controls.size(); ++i) {
        m_controls[i] = FieldControls{};
        applyVisibility(i);
    }
    ZoneTitle_Label->hide();
    // Turns the window's width into twips and takes the same share of it as 7935 has of 11415. A
    // window 761 pixels wide is 11415 twips, so W is 7935; one twice as wide gives 15870.
    const int32_t W = static_cast<int32_t>(std::nearbyint(7935.0 * (window()->width() * 15) / 11415.0));
    const int32_t C = z->UseZDXEditLineLargeFont() ? 33 : 41;
    TrapQuietlyAndGoOn([&] { ShowFieldCaption(0, QString(), QString()); });
    bool usesPageOffset = false;
    // The lists of an XML preset beside the input file, read once for every field.
    QStringList presets;
    TrapQuietlyAndGoOn([&] {
        const QString opened = Startup().OpenedFilePath;
        if (opened.isEmpty()) return;
        const QString preset = Common_Functions::ChangeFileExtension(opened, QStringLiteral("xml"));
        if (!FileSystem::FileExists(preset)) return;
        // One name for each field, in field order and blank ones included, so that
        // presets.value(i) belongs to field i. Without a preset file value(i) gives an empty
        // string, and loadField falls back on the field's default.
        QStringList names;
        for (int32_t i = 0; i < count; ++i)
            names << z->Fields().item_index(i)->Name();
        presets = ZDX_Code::SearchXMLFile(preset, names);
    });
    for (int32_t i = 0; i < count; ++i)
        TrapQuietlyAndGoOn([&] { loadField(i, *z, W, C, presets.value(i), usesPageOffset); });
    TrapQuietlyAndGoOn([&] {
        for (int32_t p = 0; p < z->TemplatePages().Count(); ++p) {
            auto page = z->TemplatePages().item_index(p);
            if (!page) continue;
            // Offsets measured on the previous document's pages must not shift this one's zones,
            // so each page is marked as not yet aligned.
            page->setPageOffsetsApplied(false);
            page->PageOffsetX = 0;
            page->PageOffsetY = 0;
        }
    });
    // loadField sets usesPageOffset when a field supplies the offset. If none does, a value left
    // from earlier work is put back to 1.
    if (!usesPageOffset) Indexing().PageNumberOffset = 1;
    Indexing().BarcodeRotation = 0;
    TrapQuietlyAndGoOn([&] {
        if (m_host.panelDocumentLoaded() &&
            (z->PromptForZDXOutPutFileName() || z->UseImportFileNameAsZDXOutputFileName()))
            askBatchName(*z);
    });
    TrapQuietlyAndGoOn([&] {
        // An index of -1 stands for no browse in progress; ProcessField treats any value below 0
        // that way.
        if (JobSettings_Class* job = CurrentJobIfLoaded()) job->setLastDocuShareBrowseAction(-1);
        LastZDXDocushareBrowseIndex = -1;
    });
    TrapQuietlyAndGoOn([&] {
        JobSettings_Class* job = CurrentJobIfLoaded();
        // Print and delete can be switched off by the ZDX or by the job, and the host's own
        // commands follow. Email and route depend on the ZDX alone.
        const bool print = !(z->DisableZDXPrint() || (job && job->DisablePrint()));
        cmdZDXPrint->setEnabled(print);
        m_host.panelSetPrintEnabled(print);
        cmdZDXEmail->setEnabled(!z->DisableZDXEmail());
        const bool del = !(z->DisableZDXDelete() || (job && job->DisableDelete()));
        cmdDelete->setEnabled(del);
        m_host.panelSetDeleteEnabled(del);
        cmdRoute->setEnabled(!z->DisableZDXRoute());
    });
    Startup().ZDXLoaded = true;
    m_host.panelHeightChanged(m_heightTwips);
}

// Prepares one field for a new document. Several sources can supply its value and a later one
// replaces an earlier one: the hidden preset, the list or default, a barcode, the retained value,
// then a global variable. usesPageOffset is only ever set to true here, so one such field is
// enough for the caller.
void IndexPanel::loadField(int32_t i, ZDX_Class& z, int32_t W, int32_t C, const QString& preset,
                           bool& usesPageOffset)
{
    auto f = z.Fields().item_index(i);
    FieldControls& c = m_controls[i];
    QComboBox* box = ZoneValue_ComboBox[i];
    // A field without a name or with a maximum length of 0 is an unused slot. It is taken off the
    // panel and made optional, so that no value can be demanded where the operator has no box to
    // key it in.
    if (f->Name().isEmpty() || f->MaxLength() == 0) {
        c = FieldControls{};
        applyVisibility(i);
        f->setIsMandatory(false);
        return;
    }
    // Fields are loaded parked and stay off the screen until ShowField brings one up.
    c.parked = true;
    c.visible = true;
    c.locked = false;
    c.retainVisible = true;
    c.browseVisible = panelAnyDocuShareFlag(*f) || f->BrowseExplorerFolder() ||
                      (f->ZDXRebuildODBCLookupList() == 5 && f->ZDXEnableODBCLookup());
    if (f->TRIMBrowseButtonType() >= 1 || f->MeridioBrowseType() >= 1 ||
        f->ObjectiveBrowseButtonType() >= 1 || f->WorkSite8XBrowseButtonType() >= 1 ||
        f->QAS_BrowseType() >= 1 || f->UseBrowseDialogDirectoryName())
        c.browseVisible = true;
    c.locked = f->DisableDataEntry();
    if (f->UseFieldAsPageNumberOffset()) usesPageOffset = true;
    // Reuse switches on Retain, which the retained-value step further down tests.
    if (f->ZDXReusePreviousFieldValue()) {
        f->setRetain(true);
        ChkIndexRetain[i]->setChecked(true);
    }
    // A hidden field's preset: kept when its list is loaded below.
    QString hiddenPreset;
    bool hiddenPresetSet = false;
    // A hidden field stays visible while the first document's flag is set, and also when it is to
    // be reused but has no retained value yet, because the operator must then key the value to be
    // carried on.
    if (f->HideFieldFromOperator() && !Startup().FirstDocumentOfBatch &&
        (!f->RetainedValue().isEmpty() || !f->ZDXReusePreviousFieldValue())) {
        box->setEnabled(true);
        c.visible = false;
        hiddenPreset = PanelSetup::FirstDefault(f->Default());
        hiddenPresetSet = true;
        setFieldValue(i, hiddenPreset);
        c.retainVisible = false;
        c.browseVisible = false;
    }
    // Resize ratios against the page in view.
    int32_t& activePage = Recognition().ActiveZonePage;
    // activePage is a reference, so the shared page number itself moves from 0 to 1. Pages count
    // from 1 but TemplatePages from 0, hence the minus one below: page 1 is item 0.
    if (activePage == 0) activePage = 1;
    const QPointF res = m_host.panelPageResolution();
    auto page = z.TemplatePages().item_index(activePage - 1);
    // The ratios have to be stored before ScaledZone is called, because panelFieldZoneOf reads
    // them back from the field. A missing template page is passed on as resolution 0.
    f->setZoneHRResize(ZoneLocation::ResizeRatio(page ? page->HorizontalResolution() : 0, res.x()));
    f->setZoneVRResize(ZoneLocation::ResizeRatio(page ? page->VerticalResolution() : 0, res.y()));
    m_scaled[i] = ZoneLocation::ScaledZone(panelFieldZoneOf(*f));
    f->setIsProcessed(false);
    f->setValidationError(false);
    f->setSpellChecked(false);
    GroupHitsInvalid = false;
    // No page has number 0, so the first field located makes the host jump to its page.
    Indexing().LoadedZonePage = 0;

    // The list text: an XML preset beside the input file, else the default.
    QString list = preset.isEmpty() ? f->Default() : preset;
    // Lists from the field's ODBC lookup: mode 2 queries once and keeps the list in Default,
    // mode 3 queries at every set-up. A failed query keeps the text it had.
    if (f->ZDXEnableODBCLookup()) {
        const int32_t mode = f->ZDXRebuildODBCLookupList();
        // Once the mode 2 query has run, Default holds its result, and that list is used even when
        // an XML preset was found.
        if (mode == 2 && f->ZDXODBCLookupWasRebuilt()) {
            list = f->Default();
        } else if (mode == 2 || mode == 3) {
            ZDX_ZdxFields source(z);
            ZDX_Code::RunODBCQuery(source, i, list, ZDX_Code::ODBCStatement{}, false);
        }
    }
    // Written back so that mode 2 finds the queried list in Default when the next document is
    // loaded.
    f->setDefault(list);
    if (!list.isEmpty()) {
        const PanelSetup::ValueList parts = PanelSetup::SplitListText(list, f->SortList());
        if (parts.isValue) {
            setFieldValue(i, parts.value);
        } else {
            box->clear();
            box->clearEditText();
            box->addItems(parts.entries);
            // Adding items to an empty box makes Qt select the first of them. Without this line
            // the first list entry would look like the field's value.
            box->setCurrentIndex(-1);
            // Filling the list wiped the preset that was set above for a hidden field, so it is
            // put in again.
            if (hiddenPresetSet) setFieldValue(i, hiddenPreset);
        }
        box->setMinimumWidth(
            panelTwipsToPixels(PanelSetup::ValueBoxWidth(W, C, f->MaxLength(), true, parts.parts)));
    } else {
        box->clear();
        box->clearEditText();
        box->setMinimumWidth(panelTwipsToPixels(PanelSetup::ValueBoxWidth(W, C, f->MaxLength(), false, 0)));
    }
    // Comes after the list is filled, since a barcode value is looked up among the box's items.
    barcodePrompts(i, *f);
    // Retained values of the same ZDX as before.
    if (Indexing().IndexPanelZDXName == z.name() && f->Retain()) {
        const QString retained = f->RetainedValue();
        // The match is exact and minds upper and lower case. A retained value found in the list is
        // selected there; another one, such as text keyed freely, is put in as it is.
        const int found = box->findText(retained, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (found >= 0)
            box->setCurrentIndex(found);
        else
            setFieldValue(i, retained);
        // Read back from the box, so the increment works on whichever of the two ways above
        // supplied the value. A step of 0 or an empty value leaves the box alone.
        const QString value = FieldValue(i);
        if (f->ZDXReusePreviousFieldValue() && f->ZDXIncrementPreviousValueBy() != 0 && !value.isEmpty())
            setFieldValue(i, PanelSetup::IncrementRetained(value, f->ZDXIncrementPreviousValueBy()));
    }
    const int32_t global = f->GlobalVariableNumber();
    // Numbers start at 1, and 0 or less means no global variable. The number is used directly as
    // the list index, so entry 0 is not reachable: with three entries, 1 and 2 fetch a value and 3
    // gives an empty one.
    if (global >= 1) {
        const QStringList& vars = Indexing().GlobalFieldVariables;
        setFieldValue(i, global < vars.size() ? vars[global] : QString());
    }
    f->setBatchSequenceUpdated(false);
    applyVisibility(i);
}

// Offers the barcodes found for the document to the fields that use them, and may ask the operator
// when one was not read. A field with a barcode zone of its own is left out.
void IndexPanel::barcodePrompts(int32_t i, ZDX_Field_Class& f)
{
    if (f.UseZoneAsBCRZone()) return;
    JobSettings_Class* job = CurrentJobIfLoaded();
    if (!job) return;
    BarcodeGlobals& b = Barcodes();
    QComboBox& box = *ZoneValue_ComboBox[i];
    // Prompts are limited to input source 0, the source for which ImportExisitingZones looks for
    // no index file.
    const bool mayAsk = job->InputSource() == 0;
    // Asks for a barcode that was not read: once, or (repeat) until an answer is given.
    auto ask = [this](const QString& title, bool repeat) {
        QString answer;
        // Asks at least once. With repeat set an empty answer brings the prompt back, and the
        // check for the program's end keeps a cancelled prompt from looping for ever while the
        // application closes.
        do {
            answer = InputBox(this, QStringLiteral("Please enter the barcode value:"), title, QString());
        } while (repeat && answer.isEmpty() && !Startup().ProcessEndRequested);
        return answer;
    };
    auto select = [&box](const QString& first, const QString& second) {
        DropResult(Form_Code::SelectComboItem(box, first, second, second.isEmpty() ? 0 : -1, TextCompare),
                   "a value that is no item leaves the box as the rule for its default says");
    };
    // One row for each way a field can use a barcode. found and mask point into the shared barcode
    // values, so writing through them changes what other code sees. secondKind rows repeat the
    // prompt until it is answered and also pass the masked part when the box item is chosen.
    struct Kind
    {
        bool use;
        bool secondKind;
        QString* found;
        QString title;
        int32_t start, end;
        QString* mask;
    };
    const QString batchTitle = QStringLiteral("Batch (1) value was not read from this page!");
    const QString doc1Title = QStringLiteral("Doc (1) value was not read from this page!");
    const QString doc2Title = QStringLiteral("Doc (2) value was not read from this page!");
    const Kind kinds[] = {
        {f.UseBatchHeaderBarcode(), false, &b.FoundBatchHeaderBarcodeValue, batchTitle,
         job->BatchHeaderBarcodeMaskStartingColumn(), job->BatchHeaderBarcodeMaskEndingColumn(),
         &b.FoundBatchHeaderBarcodeMaskValue},
        {f.UseBatchHeaderBarcode2(), true, &b.FoundBatchHeaderBarcodeValue, batchTitle,
         job->BatchHeaderBarcodeMaskStartingColumn2(), job->BatchHeaderBarcodeMaskEndingColumn2(),
         &b.FoundBatchHeaderBarcodeMask2Value},
        {f.UseBarcode(), false, &b.FoundBarcodeValue, doc1Title, job->BarcodeMaskStartingColumn(),
         job->BarcodeMaskEndingColumn(), &b.FoundBarcodeMaskValue},
        {f.UseBarcode2(), true, &b.FoundBarcodeValue, doc1Title, job->BarcodeMaskStartingColumn2(),
         job->BarcodeMaskEndingColumn2(), &b.FoundBarcodeMask2Value},
        {f.UseDoc2Barcode(), false, &b.FoundBarcode2Value, doc2Title, job->Barcode2MaskStartingColumn(),
         job->Barcode2MaskEndingColumn(), &b.FoundBarcode2MaskValue},
        {f.UseDoc2Barcode2(), true, &b.FoundBarcode2Value, doc2Title, job->Barcode2MaskStartingColumn2(),
         job->Barcode2MaskEndingColumn2(), &b.FoundBarcode2Mask2Value},
    };
    // Rows are worked in table order. A field with more than one of the flags set has each value
    // offered to its box in turn, the Doc (2) values last.
    for (const Kind& k : kinds) {
        if (!k.use) continue;
        if (k.found->isEmpty() && mayAsk)
            *k.mask = PanelSetup::MaskColumns(ask(k.title, k.secondKind), k.start, k.end);
        select(*k.found, k.secondKind ? *k.mask : QString());
    }
}

// Settles the batch name that goes into the output names. With the prompt switched on the operator
// is asked; otherwise the name already in ZDXOutputFileName is recorded as the last one used.
void IndexPanel::askBatchName(ZDX_Class& z)
{
    IndexingGlobals& g = Indexing();
    if (z.PromptForZDXOutPutFileName()) {
        // The loop is skipped while a name is already set, so the documents that follow do not
        // bring the prompt up again until the name is cleared.
        while (g.ZDXOutputFileName.isEmpty()) {
            // The frame is hidden while a name is wanted and comes back once a valid one is given.
            m_frame.hide();
            const QString last = z.LastZDXOutPutFileName();
            const QString prompt = (last.isEmpty() ? QStringLiteral("Enter") : QStringLiteral("Change")) +
                                   QStringLiteral(" the next batch name");
            const QString answer = InputBox(this, prompt, QString(), last);
            // The name becomes part of output names: one clean path component.
            const QString cleaned = PanelSetup::CleanBatchName(answer);
            if (!cleaned.isEmpty()) {
                g.ZDXOutputFileName = cleaned;
                m_frame.show();
                // AutoSave is on just for the one setter and goes off again straight after it.
                z.setAutoSave(true);
                z.setLastZDXOutPutFileName(cleaned);
                z.setAutoSave(false);
            } else {
                MsgBox(QStringLiteral("Please enter a valid batch name!"), MsgBoxStyle::Exclamation);
                // A cancelled prompt gives an empty answer too: the operator is asked again,
                // as for a blank name, unless the window is closing.
                if (Startup().ProcessEndRequested) break;
            }
        }
    } else {
        m_frame.show();
        z.setAutoSave(true);
        z.setLastZDXOutPutFileName(g.ZDXOutputFileName);
        z.setAutoSave(false);
    }
}

// ---- Display ---------------------------------------------------------------------------

bool IndexPanel::browseShownByShowField(ZDX_Field_Class& f) const
{
    return f.TRIMBrowseButtonType() > 0 || f.MeridioBrowseType() > 0 ||
           (f.ZDXRebuildODBCLookupList() == 5 && f.ZDXEnableODBCLookup()) || f.QAS_BrowseType() >= 1 ||
           f.BrowseDocushareFolder() || f.PrependDocushareFile() || f.AppendDocushareFile() ||
           f.CreateDocushareFolder();
}

// Brings one field onto the screen. It sets visible as well as clearing parked, so it also brings
// back a field that loadField hid; test boxVisible first where that is not wanted, as SelectZDX
// does. The font has its own step, so a failure there does not keep the field hidden.
void IndexPanel::ShowField(int32_t fieldIndex)
{
    const QString proc = QStringLiteral("ShowField");
    ZDX_Class* z = zdx();
    if (!z || fieldIndex < 0 || fieldIndex >= fieldCount() || fieldIndex >= m_controls.size()) return;
    auto f = z->Fields().item_index(fieldIndex);
    panelStep(proc, [&] {
        QFont font = ZoneValue_ComboBox[fieldIndex]->font();
        font.setPointSize(z->fontSize());
        ZoneValue_ComboBox[fieldIndex]->setFont(font);
    });
    panelStep(proc, [&] {
        FieldControls& c = m_controls[fieldIndex];
        c.parked = false;
        c.visible = true;
        if (browseShownByShowField(*f)) c.browseVisible = true;
        c.retainVisible = true;
        applyVisibility(fieldIndex);
        lblReUse->show();
    });
}

// Shows the field's name in the frame's title and its state by colour: red with a message, blue
// for a mandatory field, black otherwise. A message outranks the mandatory colour and takes the
// place of the tooltip text.
void IndexPanel::ShowFieldCaption(int32_t fieldIndex, const QString& message, const QString& groupName)
{
    ZDX_Class* z = zdx();
    if (!z || fieldIndex < 0 || fieldIndex >= fieldCount()) return;
    auto f = z->Fields().item_index(fieldIndex);
    const bool mandatory = f->IsMandatory();
    // A style sheet set anew restyles the whole panel, so it is set only when it changes
    // (most fields of a form share one caption colour).
    const auto restyle = [](QWidget& w, const QString& sheet) {
        if (w.styleSheet() != sheet) w.setStyleSheet(sheet);
    };
    restyle(*ZoneTitle_Label, mandatory ? panelRgbStyle(0, 0, 255) : panelRgbStyle(0, 0, 0));
    const bool error = !message.isEmpty();
    // The property records the same choice as the style sheet, as a number with red in the lowest
    // byte: 255 goes with the red title and 16711680, which is 255 times 65536, with the blue one.
    m_frame.setProperty("foreColour", error ? 255 : (mandatory ? 16711680 : 0));
    // The rule names the object fraZDX and its title part, so widgets inside the frame keep their
    // colours. The frame must carry that object name for the colour to show.
    restyle(m_frame, QStringLiteral("QGroupBox#fraZDX::title { %1 }")
                         .arg(error ? panelRgbStyle(255, 0, 0)
                                    : (mandatory ? panelRgbStyle(0, 0, 255) : panelRgbStyle(0, 0, 0))));
    // For field "Invoice" in group "G1" with the message "Not numeric", the title is six blanks,
    // "G1 - Invoice", six more blanks and "(Not numeric)". Without a group the name follows the
    // first six blanks directly.
    const QString blanks(6, u' ');
    QString part = f->Name() + blanks;
    if (error)
        part += u'(' + message + u')';
    else if (!f->TooltipMessage().isEmpty())
        part += u'(' + f->TooltipMessage() + u')';
    const QString prefix = groupName.isEmpty() ? blanks : blanks + groupName + QStringLiteral(" - ");
    m_frame.setTitle(prefix + part);
    // The cover shows when the operator has nothing to choose: fewer than two list entries and no
    // value accepted from outside the list.
    if (fieldIndex < ZoneValue_ComboBox.size())
        fraCover->setVisible(ZoneValue_ComboBox[fieldIndex]->count() < 2 && !f->AcceptNonListEntry());
}

// With alsoHide false the field is just parked and boxVisible still returns true, so it can be
// shown again later. With true it stops counting as visible, which also changes what the FieldWalk
// rules are told about it. The title, cover and reuse label are shared and go in both cases.
void IndexPanel::HideFieldControls(int32_t fieldIndex, bool alsoHide)
{
    if (fieldIndex < 0 || fieldIndex >= m_controls.size()) return;
    ZoneTitle_Label->hide();
    fraCover->hide();
    lblReUse->hide();
    FieldControls& c = m_controls[fieldIndex];
    c.parked = true;
    if (alsoHide) c.visible = false;
    applyVisibility(fieldIndex);
}

void IndexPanel::HideAllFieldControls()
{
    for (int32_t i = 0; i < fieldCount() && i < m_controls.size(); ++i)
        HideFieldControls(i, false);
}

void IndexPanel::cmdCollapse_Click()
{
    // The button's caption is the record of the state: "&Minimise" means the panel is open now.
    // Changing the caption elsewhere would make the next click go the wrong way. Reopening uses
    // the height stored when the ZDX was set up.
    if (m_collapse.text() != QLatin1String("&Minimise")) {
        m_heightTwips = Indexing().IndexPanelHeight;
        m_collapse.setText(QStringLiteral("&Minimise"));
        m_fieldRow->show();
    } else {
        m_heightTwips = kIndexPanelCollapsed;
        m_collapse.setText(QStringLiteral("&Maximise"));
        m_fieldRow->hide();
    }
    m_host.panelHeightChanged(m_heightTwips);
}

// Brings the fields hidden from the operator into view and starts again at field 0. Unnamed slots
// are passed over.
void IndexPanel::Show_Button_Click()
{
    ZDX_Class* z = zdx();
    if (!z) return;
    for (int32_t i = 0; i < fieldCount() && i < m_controls.size(); ++i) {
        auto f = z->Fields().item_index(i);
        if (f->Name().isEmpty() || !f->HideFieldFromOperator()) continue;
        ZoneTitle_Label->hide();
        FieldControls& c = m_controls[i];
        c.visible = true;
        if (browseShownByShowField(*f)) c.browseVisible = true;
        c.retainVisible = true;
        applyVisibility(i);
    }
    // focusBox counts a request at the gate, so the gate is reset between it and ProcessField;
    // without the reset the call would be refused as a repeat.
    TrapQuietlyAndGoOn([&] {
        focusBox(0);
        m_gate.reset();
        ProcessField(0);
    });
    // With the flag set, loadField does not hide these fields on the next document, unless
    // SelectZDX has cleared it by then.
    Startup().FirstDocumentOfBatch = true;
}

// Lets the operator pick another ZDX for the document in hand, then opens the panel in the same
// way as SetupZDX. Cancelling or choosing nothing leaves the present ZDX in place.
void IndexPanel::ChangeZDX_Button_Click()
{
    ChooseFromList_Form chooser(this);
    const bool chosen =
        chooser.ShowDialog(QStringLiteral("Choose a different ZDX"), QStringLiteral("Select ZDX"),
                           RequireUserSettings().ZDXS().names(), QStringList(), QList<int32_t>(), false,
                           QStringLiteral("Available ZDX's"));
    if (!chosen || chooser.UserCancelled()) {
        Debug_Code::LogMessage(
            QStringLiteral("Not changing ZDX at this time, user cancelled from ChooseFromList_Form"), 8);
        return;
    }
    const QString name = chooser.SelectedValue();
    if (name.isEmpty()) return;
    m_host.panelIndexingStarted();
    Indexing().IndexPanelHeight = kIndexPanelExpanded;
    m_heightTwips = kIndexPanelExpanded;
    m_frame.show();
    m_host.panelHeightChanged(m_heightTwips);
    RequireUserSettings().setLastZDXName(name);
    // SetupZDX takes the name from the job, so storing it there keeps the chosen ZDX for the
    // documents that follow.
    if (JobSettings_Class* job = CurrentJobIfLoaded()) job->setZDXName(name);
    SelectZDX(name, true);
    ZDXType_Label->setText(name);
}

// ---- Field processing ------------------------------------------------------------------

QString IndexPanel::FindOMRGroupOfField(int32_t fieldIndex) const
{
    ZDX_Class* z = zdx();
    // OMR groups refer to fields by one-based number, so index 0 is looked up as field 1.
    return z ? z->OMRGroups().NameOfFirstGroupToReferenceField(fieldIndex + 1) : QString();
}

// Takes a snapshot of one field for the FieldWalk rules, which work on plain values and do not
// touch the panel. Take a new one after each change, since an old copy does not follow the value
// or the error flag. There must be a current ZDX and the index must be valid; neither is tested
// here.
FieldWalk::Field IndexPanel::walkField(int32_t i)
{
    auto f = zdx()->Fields().item_index(i);
    FieldWalk::Field w;
    w.number = i + 1;
    w.hideFromOperator = f->HideFieldFromOperator();
    w.boxVisible = boxVisible(i);
    w.canSkip = CanSkipField(*f);
    w.ignoreBasedOnField = f->IgnoreBasedOnField();
    w.ignoreWhenFieldIsBlank = f->IgnoreWhenFieldIsBlank();
    w.autoMove = f->AutoMoveToNextField();
    w.autoSubmit = f->AutoSubmitDocument();
    w.isProcessed = f->isProcessed();
    w.validationError = f->ValidationError();
    w.omr = f->UseZoneAsOMRZone();
    w.value = FieldValue(i);
    w.blankValue = f->BlankValue();
    w.missValue = f->MissValue();
    return w;
}

// The counterpart of walkField for the state that belongs to the whole document. It too needs a
// current ZDX and has to be taken again once something has changed, such as a button being enabled
// or an exception being set.
FieldWalk::Document IndexPanel::walkDocument()
{
    ZDX_Class* z = zdx();
    JobSettings_Class* job = CurrentJobIfLoaded();
    FieldWalk::Document d;
    d.firstDocumentOfBatch = Startup().FirstDocumentOfBatch;
    d.groupHitsInvalid = GroupHitsInvalid;
    d.hasRegoException = z->HasRegoException();
    d.autoRouteOnPointFailure = z->AutoRouteOnPointFailure();
    d.autoRerouteExceptions = z->AutoRerouteExceptions();
    d.autoRerouteExceptionsOnSubmit = z->AutoRerouteExceptionsOnSubmit();
    d.dataExceptionJobType = z->DefaultRerouteDataExceptionJobType();
    d.regoExceptionJobType = z->DefaultRerouteRegoExceptionJobType();
    d.importZoneExceptions = job && job->ImportZoneExceptions();
    d.searchingForProblemZones = IsSearchingForProblemZones();
    d.panelFieldIndex = m_panelFieldIndex;
    d.submitEnabled = Submit_Button->isEnabled();
    d.nextZoneEnabled = NextZone_Button->isEnabled();
    return d;
}

void IndexPanel::focusBox(int32_t i)
{
    if (i < 0 || i >= ZoneValue_ComboBox.size()) return;
    // The focus the panel gives is one more request for the field (never a second run):
    // the box's focus event that follows, now or once the window is active, is not one.
    DropResult(m_gate.request(), "only the count of requests matters here: the focus event is no run");
    ZoneValue_ComboBox[i]->setFocus(Qt::OtherFocusReason);
}

// Watches the field boxes for three things: key strokes are counted, keys go to keyingEvent, which
// can swallow them, and a move into a box by the operator starts that field. Focus events are
// always passed on.
bool IndexPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        // A watched object that is not a combo box casts to null, which is not in the list, so i
        // becomes -1 and the event is left alone.
        const int i = static_cast<int>(ZoneValue_ComboBox.indexOf(qobject_cast<QComboBox*>(watched)));
        // Every key the operator strikes in a field counts towards the document's audit row.
        if (i >= 0 && event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
            ++Startup().IndexActionCounter;
        if (i >= 0 && keyingEvent(i, event)) return true;
    }
    if (event->type() == QEvent::FocusIn) {
        const int i = static_cast<int>(ZoneValue_ComboBox.indexOf(static_cast<QComboBox*>(watched)));
        if (i >= 0) {
            // Only the operator's move into a box asks for the field: by the mouse, Tab or
            // a shortcut. Focus the program gives, or that comes back with the window, is
            // counted where it is given.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // The zero-length timer runs ProcessField after the focus event has been dealt with.
            // Called directly, it would move the focus and run further events in the middle of
            // this one.
            if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
                reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
                QTimer::singleShot(0, this, [this, i] { ProcessField(i); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Lets the window repaint and react in the middle of a step. IndexingBusy makes ProcessField
// return at its guard meanwhile, so a click on another box cannot start a second field. The former
// value is put back, not false, so that a call made while the flag was already set leaves it set.
void IndexPanel::letEventsRun()
{
    bool& busy = Startup().IndexingBusy;
    const bool before = busy;
    busy = true;
    QCoreApplication::processEvents();
    busy = before;
}

// Takes one field through the numbered steps below. It can be entered again from within: a move to
// the next zone may process later fields, or even submit the document, before it returns. Three
// things keep runs apart: IndexingBusy while events are let through, the gate for repeated
// requests, and m_fieldProcessingActive for a run under way.
void IndexPanel::ProcessField(int32_t fieldIndex)
{
    const QString proc = QStringLiteral("ProcessField");
    ZDX_Class* z = zdx();
    if (!z) return;
    const int32_t count = fieldCount();
    // 1. Guards.
    if (fieldIndex < 0 || fieldIndex >= count || fieldIndex >= m_controls.size() || Startup().IndexingBusy)
        return;
    if (!m_frame.isVisibleTo(m_frame.window())) return;
    IndexingGlobals& g = Indexing();
    // Both lists hold one entry for each field. When the number of fields differs, what was
    // remembered belongs to another set of fields and is dropped.
    if (g.LastODBCLookupKey.size() != count) g.LastODBCLookupKey = QStringList(count, QString());
    if (g.LastODBCValidatedValue.size() != count) g.LastODBCValidatedValue = QStringList(count, QString());
    if (!m_gate.request()) return;
    auto f = z->Fields().item_index(fieldIndex);
    const ScreenPointer::Scope hourglass;

    // 2. Hidden fields pass through.
    if (mbLastZDXWasDSBrowseButton) {
        // After a DocuShare browse the hidden-field rule is skipped once, so that the panel can
        // come back to the field.
        mbLastZDXWasDSBrowseButton = false;
    } else if (f->HideFieldFromOperator()) {
        // Done ahead of the test below, because walkField copies the field's present value and
        // must see the one just taken over.
        panelStep(proc, [&] { ExtractValueFromPreviousField(fieldIndex); });
        if (FieldWalk::PassThroughHidden(walkField(fieldIndex))) {
            if (f->IgnoreBasedOnField() >= 1) setFieldValue(fieldIndex, f->BlankValue());
            NextZone_Button_Click();
            return;
        }
    }
    // 3. The field's start.
    if (m_fieldProcessingActive) return;
    // Has to be false again before another field can start. The steps below run through panelStep
    // for the most part, so an error in them is logged and the line that clears the flag is still
    // reached.
    m_fieldProcessingActive = true;
    g.OCRFieldIndex = fieldIndex;
    OCR_Code::ZoneReading().OCRFieldIndex = fieldIndex;
    panelStep(proc, [&] { HideAllFieldControls(); });
    panelStep(proc, [&] { m_currentGroupName = FindOMRGroupOfField(fieldIndex); });
    panelStep(proc, [&] {
        // Below 0 is the usual case, with no browse to come back from: the field asked for is
        // shown and becomes the panel's field.
        const int32_t k = LastZDXDocushareBrowseIndex;
        if (k < 0) {
            if (boxVisible(fieldIndex)) ShowField(fieldIndex);
            m_panelFieldIndex = fieldIndex;
            return;
        }
        // Back from a DocuShare browse: the panel stands on the browsed field, or on the
        // one after it when the browsed field has no DocuShare option.
        int32_t step = 1;
        if (g.DocuShareBrowseUsed) {
            g.DocuShareBrowseUsed = false;
            step = 0;
        } else {
            TrapQuietlyAndGoOn([&] { step = panelAnyDocuShareFlag(*z->Fields().item_index(k)) ? 0 : 1; });
        }
        // Keeps the step inside the list: with five fields and the last one browsed, 4 + 1 is
        // brought back to 4.
        const int32_t target = std::min(k + step, count - 1);
        LastZDXDocushareBrowseIndex = -1;
        m_panelFieldIndex = target;
        if (boxVisible(fieldIndex)) {
            ShowField(target);
            ShowFieldCaption(target, QString(), QString());
            focusBox(target);
        }
    });
    panelStep(proc, [&] {
        // A field that is already dealt with may be taken off the panel here. Otherwise it gets
        // its caption, and a hidden field that has not been passed through is shown so that the
        // operator can settle it.
        if (FieldWalk::HideWhileProcessed(walkField(fieldIndex), walkDocument())) {
            HideFieldControls(fieldIndex, true);
        } else {
            ShowFieldCaption(fieldIndex, g.FieldValidationMessage, m_currentGroupName);
            if (f->HideFieldFromOperator()) ShowField(fieldIndex);
        }
    });
    panelStep(proc, [&] {
        // The OCR button is offered just for a field whose zone is read in one of these four ways.
        CmdDoOCR->setEnabled(f->UseZoneAsOCRZone() || f->UseZoneAsOMRZone() || f->UseZoneAsICRZone() ||
                             f->UseZoneAsBCRZone());
        JobSettings_Class* job = CurrentJobIfLoaded();
        const bool change = job && job->AllowChangeOfZDX();
        ChangeZDX_Button->setVisible(change);
        ZDXType_Label->setVisible(change);
    });
    // 4. and 5. The zone: located, outlined and shown.
    ZoneRect zone;
    // zone is filled here and handed on to the outlining and reading steps. If locating fails,
    // they still run with whatever it held by then.
    panelStep(proc, [&] { locateZone(fieldIndex, *f, zone); });
    panelStep(proc, [&] { outlineZone(fieldIndex, *f, zone); });
    letEventsRun();
    // 6. The ignore rule, else 7. to 9. reading the zone.
    if (FieldWalk::IgnoreRuleApplies(walkField(fieldIndex))) {
        // The value is blanked just when the rule names another field; if the field is ignored for
        // another reason, it keeps what it has.
        if (f->IgnoreBasedOnField() >= 1) setFieldValue(fieldIndex, f->BlankValue());
        f->setValidationError(false);
        f->setSpellChecked(true);
    } else {
        bool fromBarcode = false;
        // A value supplied by a barcode spares reading the zone. completeValue follows in both
        // cases.
        panelStep(proc, [&] { fromBarcode = barcodeValue(fieldIndex, *f); });
        if (!fromBarcode) panelStep(proc, [&] { readZone(fieldIndex, *f, zone); });
        completeValue(fieldIndex, *f);
    }
    // 10. Finish.
    panelStep(proc, [&] {
        // The text is deselected once the box has the focus, so the operator's first key adds to
        // the value and does not replace it.
        if (boxVisible(fieldIndex)) focusBox(fieldIndex);
        if (QLineEdit* edit = ZoneValue_ComboBox[fieldIndex]->lineEdit()) edit->deselect();
    });
    // Set as late as this on purpose. locateZone takes the outline on the screen as belonging to
    // CurrentFieldIndex, so until this field's own outline is up the index must still point to the
    // previous field.
    g.CurrentFieldIndex = fieldIndex;
    // Cleared before the signal, the routing and the moves, since these may start the next field,
    // which would otherwise be turned away.
    m_fieldProcessingActive = false;
    Q_EMIT fieldProcessed(fieldIndex);

    // 11. Routing on exceptions.
    const FieldWalk::Route route = FieldWalk::RouteOnExceptions(walkField(fieldIndex), walkDocument());
    switch (route) {
    case FieldWalk::Route::RegoPoint:
    case FieldWalk::Route::Zone:
    case FieldWalk::Route::Group: {
        // A route ends the work on this document here: the host is unlocked first, and the return
        // skips the automatic moves.
        m_host.panelUnlockProcessing();
        const char* text = route == FieldWalk::Route::RegoPoint ? "Routing due to a rego point exception"
                           : route == FieldWalk::Route::Zone    ? "Routing due to a zone exception"
                                                                : "Routing due to a group zone exception";
        Debug_Code::LogMessage(QString::fromLatin1(text), 8);
        RouteOrDelete(IndexOutcomeCode::Route, FieldWalk::RouteReason(route));
        return;
    }
    case FieldWalk::Route::AtSubmit:
        // The exception is kept for the submit. The field's one-based number is noted and its
        // error cleared, so the walk can go on to the remaining fields.
        g.ExceptionFieldIndexes << fieldIndex + 1;
        f->setValidationError(false);
        break;
    case FieldWalk::Route::None:
        break;
    }
    // 12. Automatic moves.
    panelStep(proc, [&] {
        // Both snapshots are taken anew here, because the routing step may just have cleared the
        // field's error.
        automaticMove(fieldIndex, FieldWalk::AutomaticMove(walkField(fieldIndex), walkDocument()), *f);
    });
}

// Carries out what the FieldWalk rules decided. The flags come first, so that Next Zone already
// finds the exception noted and the field marked as processed.
void IndexPanel::automaticMove(int32_t i, const FieldWalk::Move& m, ZDX_Field_Class& f)
{
    if (m.addException) Indexing().ExceptionFieldIndexes << i + 1;
    if (m.markProcessed) f.setIsProcessed(true);
    if (m.stopProfileTimer) m_host.panelStopProfileTimer();
    // SelectZDX raises the serial for each document, so a copy taken before the move shows
    // afterwards whether the same document is still in the panel.
    const quint32 document = m_documentSerial;
    if (m.callNextZone) NextZone_Button_Click();
    // Next Zone submits at the end of its walk and sets the panel up for the next document:
    // the automatic submit belonged to the document that went, not to the one now in hand.
    if (document != m_documentSerial) return;
    // Submitting is left to a single shot after 100 ms, so the present call ends first. SelectZDX
    // stops the timer if another document is set up in the meantime.
    if (m.startSubmitTimer) {
        m_submitTimer.setSingleShot(true);
        m_submitTimer.setInterval(100);
        m_submitTimer.start();
    }
}

// Works out where the field's zone lies on the page and leaves it both in r and in m_scaled[i],
// from which the field's next visit starts. Flags for each field keep steps that would shift or
// resize the zone again from being repeated. The field's own template coordinates stay as they
// are.
void IndexPanel::locateZone(int32_t i, ZDX_Field_Class& f, ZoneRect& r)
{
    ZDX_Class& z = *zdx();
    IndexingGlobals& g = Indexing();
    const QPointF resolution = m_host.panelPageResolution();
    double resX = resolution.x(), resY = resolution.y();
    // An unknown resolution is taken as 200 both ways; if one direction is known, the other copies
    // it, so (0, 300) becomes (300, 300). This also keeps the division below from having a zero
    // divisor.
    if (resX == 0 && resY == 0) resX = resY = 200;
    if (resX == 0) resX = resY;
    if (resY == 0) resY = resX;
    // 1. The outline the operator may have moved becomes the last field's zone.
    QRect outline;
    // CurrentFieldIndex still names the field processed before this one, and the outline on the
    // screen is that field's.
    if (m_host.panelOutline(outline) && g.CurrentFieldIndex >= 0 && g.CurrentFieldIndex < m_scaled.size()) {
        const double k = resY / resX;
        ZoneRect& last = m_scaled[g.CurrentFieldIndex];
        const ZoneRect before = last;
        last.Left = Common_Functions::RoundHalfEven(outline.left() * k);
        last.Top = Common_Functions::RoundHalfEven(outline.top() * k);
        // QRect's right and bottom are the last pixel inside, while a zone's are one past it.
        // outlineZone takes 1 off and this adds it back: at equal resolutions a right edge of 50
        // is shown as 49 and read as 50, so an outline nobody moved compares equal to the zone
        // before.
        last.Right = Common_Functions::RoundHalfEven((outline.right() + 1) * k);
        last.Bottom = Common_Functions::RoundHalfEven((outline.bottom() + 1) * k);
        // An outline the operator moved is where the field's zone is now, on the page.
        if (!(last == before) && g.CurrentFieldIndex < m_zoneOffPage.size())
            m_zoneOffPage[g.CurrentFieldIndex] = false;
    }
    // 2. The field's page.
    int32_t& activePage = Recognition().ActiveZonePage;
    // A reference again: this sets the page for the recognition code too. A page number below 1
    // counts as page 1.
    activePage = std::max(1, f.ZonePageNumber());
    auto page = z.TemplatePages().item_index(activePage - 1);
    if (activePage != g.LoadedZonePage) {
        m_host.panelJumpToPage(activePage);
        g.LoadedZonePage = activePage;
        // Coming to another page clears its mark, so that the registration points are read from
        // the page now in view.
        if (page && page->TemplateAlignmentType() == ZDX_TemplatePage_Class::AlignRegistrationPoints &&
            page->UseRegistrationPoints())
            page->setPageOffsetsApplied(false);
    }
    const QSize size = m_host.panelPageSize();
    const int32_t W = size.width(), H = size.height();
    const ZoneLocation::FieldZone zone = panelFieldZoneOf(f);
    // Starts empty, so that a field on a page without alignment does not take over the result of
    // the field before.
    m_pageAlignment = OCR_Code::PageAlignment{};
    // 3. The stored rectangle.
    r = ZoneLocation::StoredRect(m_scaled[i], zone);
    // 4. Alignment.
    if (!m_zoneAligned[i] && page) {
        // For margins and points the zone is moved once in a document. m_zoneAligned then keeps
        // later visits out of this switch, so a place the operator has given the zone is not
        // overruled.
        switch (page->TemplateAlignmentType()) {
        case ZDX_TemplatePage_Class::AlignNone:
            r = ZoneLocation::AlignNone(r, m_scaled[i], zone, page->HorizontalResolution(),
                                        page->VerticalResolution(), resX, resY);
            page->setPageOffsetsApplied(true);
            break;
        case ZDX_TemplatePage_Class::AlignPageMargins:
            if (!page->UsePageMargins()) break;
            m_zoneAligned[i] = true;
            // The margins are read for the first field that needs them; the offsets stay with the
            // page, and its later fields use them. If the page could not be read as seen, margins
            // is still a default rectangle when the offsets are worked out.
            if (!page->PageOffsetsApplied()) {
                ZoneRect margins;
                readPositionsAsSeen(m_host.panelWorkingFile(), QStringLiteral("FindPageMarginsUsingOCR"),
                                    [&](const QString& pages) {
                                        margins = OCR_Code::FindPageMarginsUsingOCR(m_host.panelWorkImage(),
                                                                                    pages, activePage);
                                    });
                ZoneLocation::OffsetsFromMargins(margins, zone, page->PageOffsetX, page->PageOffsetY);
                m_pageMargins = margins;
            }
            {
                ZoneLocation::MarginAlignment m;
                m.pageOffsetX = page->PageOffsetX;
                m.pageOffsetY = page->PageOffsetY;
                m.leftMargin = page->LeftMargin();
                m.topMargin = page->TopMargin();
                m.templateHR = page->HorizontalResolution();
                m.templateVR = page->VerticalResolution();
                r = ZoneLocation::AlignByMargins(r, zone, m, resX, resY);
                m_pageAlignment = OCR_Code::AlignmentFromMargins(*page, m_pageMargins, resX, resY);
            }
            page->setPageOffsetsApplied(true);
            break;
        case ZDX_TemplatePage_Class::AlignRegistrationPoints:
            if (!page->UseRegistrationPoints()) break;
            m_host.panelSetRegistrationInfoEnabled(true);
            m_zoneAligned[i] = true;
            // The points are read again when the page is not marked as aligned or when the last
            // ones read belong to another page.
            if (!page->PageOffsetsApplied() || m_pointsPage != activePage) {
                // Emptied before reading, so that a failed read leaves no points and not those of
                // the page before.
                FoundRegistrationPoints.clear();
                readPositionsAsSeen(m_host.panelWorkingFile(), QStringLiteral("FindRegistrationPoints"),
                                    [&](const QString& pages) {
                                        FoundRegistrationPoints = OCR_Code::FindRegistrationPoints(
                                            m_host.panelWorkImage(), z, pages, activePage);
                                    });
                alignByPoints(*page, activePage, resX, resY);
            }
            // Every zone of the page goes through the one alignment the points agree on; the
            // zone's corners are mapped, so a turned or scaled page keeps the zone on its box.
            // Without an alignment the zone stays at its template place.
            r = m_pointsAlignment.aligned
                    ? m_pointsAlignment.mapZone(ZoneRect{zone.left, zone.right, zone.top, zone.bottom})
                    : ZoneLocation::AlignByPoints(ImagePoint{}, zone);
            page->setPageOffsetsApplied(true);
            break;
        default:
            break;
        }
    }
    // Needed outside the switch because m_pageAlignment was emptied above and a zone aligned on an
    // earlier visit skips the switch. The page number is compared so that another page's alignment
    // is not used.
    if (page && page->TemplateAlignmentType() == ZDX_TemplatePage_Class::AlignRegistrationPoints &&
        page->UseRegistrationPoints() && m_pointsPage == activePage)
        m_pageAlignment = m_pointsAlignment;
    // 5. OMR zones resized around their centre.
    if (f.UseZoneAsOMRZone() && !m_omrZoneAdjusted[i]) {
        // The adjusted size comes from the form's defaults when the field asks for them, else from
        // the field itself. The flag limits this to one run, since later visits begin with the
        // zone already resized.
        ZDX_Field_Class& source = f.UseFormLevelOMRZoneDefaults() ? z.FieldDefaults() : f;
        r = ZoneLocation::ResizeOMR(r, source.ZoneOMRAdjustedWidth(), source.ZoneOMRAdjustedHeight());
        m_omrZoneAdjusted[i] = true;
    }
    // 6. Kept on the page. A zone wholly beside the page (a page cut short, a zone pushed
    // off) is shown at the page's edge but never read there.
    // The zone kept for the field's next visit is the clamped one: the field stays beside
    // the page until the operator moves its outline.
    if (i >= 0 && i < m_zoneOffPage.size())
        m_zoneOffPage[i] = m_zoneOffPage[i] || ZoneLocation::BesidePage(r, W, H);
    r = ZoneLocation::Clamp(r, W, H);
    // 7. Whole-page zones, 8. corner zones.
    if ((f.BarcodeLocatedAnywhere() && f.UseZoneAsBCRZone()) || (f.SearchZoneSize() == 2 && f.UseDiscover()))
        r = ZoneLocation::WholePage(W, H);
    // Comes down to this: the field is placed relative to a corner, or it uses Discover with a
    // search size of 1. It follows the whole-page step, so a field to which both apply has its
    // corner zone worked out from the whole page.
    const bool corner = (f.SearchZoneSize() == 1 && (f.ZoneLocatedRelativeToCorner() || f.UseDiscover())) ||
                        (f.SearchZoneSize() != 1 && f.ZoneLocatedRelativeToCorner());
    if (corner) r = ZoneLocation::CornerZone(r, resX, resY, W, H);
    // Stored after all the steps, so the next visit starts from the zone as it was shown.
    m_scaled[i] = r;
}

// Works out the one alignment that the fields of this page share. The page number is noted even
// when the points give no alignment, so the next field of the page does not read them again. On a
// disagreement the ZDX's exception flag is set, which walkDocument hands to the routing rules, and
// the operator is warned.
void IndexPanel::alignByPoints(ZDX_TemplatePage_Class& page, int32_t pageNumber, double resX, double resY)
{
    m_pointsAlignment = OCR_Code::AlignmentFromPoints(page, FoundRegistrationPoints, resX, resY);
    m_pointsPage = pageNumber;
    if (!m_pointsAlignment.pointsDisagree()) return;
    // The marks disagree: the page cannot be trusted to be where its points say. It counts
    // as a registration-point exception, and every field read on it is flagged.
    if (ZDX_Class* z = zdx()) z->setHasRegoException(true);
    const QString text =
        QStringLiteral("The registration points of page %1 do not agree (%2 of the %3 found agree): "
                       "check every field of the page.")
            .arg(pageNumber)
            .arg(m_pointsAlignment.pointsAgreeing)
            .arg(m_pointsAlignment.pointsFound);
    Debug_Code::LogMessage(text, Debug_Code::Warning);
    m_host.panelShowWarning(text);
}

void IndexPanel::outlineZone(int32_t i, ZDX_Field_Class& f, const ZoneRect& r)
{
    // Right and Bottom lie one past the last pixel, so equal edges mean an empty zone, for which
    // any outline left from the previous field is cleared.
    const bool hasZone = r.Right > r.Left && r.Bottom > r.Top;
    const bool outlined = hasZone && !f.HideZoneFromOperator() && !zdx()->HideZDXZonesDuringProcessing() &&
                          !(f.UseDiscover() && !f.ShowSearchBorder());
    if (outlined)
        m_host.panelShowOutline(QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)));
    else
        m_host.panelClearOutline();
    positionView(i, f, r, outlined);
}

void IndexPanel::MoveToNextFieldWithHitValue(int32_t startingFieldIndex, bool moveForwards)
{
    // Moving the panel to a field: a failure is logged and the panel stays where it is.
    TrapAndGoOn(kIndexPanelModule, QStringLiteral("MoveToNextFieldWithHitValue"), [&] {
        ZDX_Class* z = zdx();
        if (!z) return;
        QList<FieldWalk::WalkEntry> entries;
        for (int32_t k = 0; k < fieldCount(); ++k) {
            auto f = z->Fields().item_index(k);
            // The second value says whether the field holds something other than its blank value,
            // which is what counts as a hit here.
            entries << FieldWalk::WalkEntry{f->isProcessed(), FieldValue(k) != f->BlankValue()};
        }
        const int32_t target = FieldWalk::HitValueTarget(entries, startingFieldIndex, moveForwards);
        if (target < 0) return;
        // The first reset drops the request that focusBox counted, or ProcessField would be
        // refused. The second leaves the gate open for the operator's next move.
        if (boxVisible(target)) focusBox(target);
        m_gate.reset();
        ProcessField(target);
        m_gate.reset();
    });
}

void IndexPanel::RegoInfo_MenuItem_Click()
{
    ZDX_Class* z = zdx();
    // Without a ZDX the text is empty and the message box still opens. The points shown are the
    // ones found by the last search.
    const QString info =
        z ? OCR_Code::GetRegistrationPointInfo(*z, FoundRegistrationPoints, Recognition().ActiveZonePage)
          : QString();
    MsgBox(info, MsgBoxStyle::OKOnly, QStringLiteral("Registration Information"));
}

// ---- First field and imported zones -------------------------------------------------------

void IndexPanel::Load_Timer_Timer()
{
    // Does the start of a document that SelectZDX put off: surplus boxes go, earlier values are
    // imported, the page count is checked, and the first visible field is processed.
    m_loadTimer.stop();
    // A failure here must leave a usable panel: it is logged and the panel waits.
    TrapAndGoOn(kIndexPanelModule, QStringLiteral("Load_Timer_Timer"), [&] {
        // Ends without starting the timer again when no document is loaded or the profile timer is
        // running.
        if (!m_host.panelDocumentLoaded() || m_host.panelProfileTimerActive()) return;
        Debug_Code::LogMessage(QStringLiteral("Load T-Event Initiated"), 8);
        ZDX_Class* z = zdx();
        if (!z) return;
        {
            bool& busy = Startup().IndexingBusy;
            busy = true;
            const int32_t count = fieldCount();
            // Takes sets off the end until there is one for each field, but keeps box 0: five
            // boxes for three fields lose two, and with no fields one is left. The four lists are
            // shortened together so that their indexes go on matching. IndexingBusy is set because
            // removing a box can move the focus.
            while (ZoneValue_ComboBox.size() - 1 > count - 1 && ZoneValue_ComboBox.size() > 1) {
                delete ChkIndexRetain.takeLast();
                delete cmdBrowseFolder.takeLast();
                delete ZoneValue_ComboBox.takeLast();
                m_controls.removeLast();
            }
            busy = false;
        }
        JobSettings_Class* job = CurrentJobIfLoaded();
        // The path has no extension yet; ImportExisitingZones adds one for each companion file.
        // Folder "Flow", job "Job1" and input "scan7" give scan7 inside Job1 inside Flow.
        const QString base = FileSystem::BuildPath(
            FileSystem::BuildPath(RequireUserSettings().WorkFlowFolder(), job ? job->name() : QString()),
            Startup().InputFileBaseName);
        // Comes before the first field is processed, so that the field already has its imported
        // value and error mark.
        ImportExisitingZones(base);
        if (z->Fields().Count() == 0) {
            MsgBox(QStringLiteral(
                       "The ZDX type doesn ot have any zones defined in it. Please fix this problem!"),
                   MsgBoxStyle::Critical);
            return;
        }
        int32_t first = -1;
        for (int32_t k = 0; k < fieldCount(); ++k)
            if (boxVisible(k)) {
                first = k;
                break;
            }
        // With every field hidden there is none to start from, and the panel waits.
        if (first < 0) return;
        // A document with more pages than the template: the operator is told before the
        // first field is read, so that it does not go out unnoticed as one record. The
        // document is what the run outputs: in a batch whose selection is not the whole
        // file (a fixed page count, a document picked), the selected pages; else the whole
        // working file.
        const int32_t filePages = ImageFiles::pageCount(m_host.panelWorkingFile());
        const int32_t selected = int32_t(Pages_Code::SelectedPages().Count());
        // A ten-page file with two pages selected counts as 2 under batch scanning and as 10 in
        // another job.
        const int32_t documentPages =
            job && job->UseBatchScanning() && selected != filePages ? selected : filePages;
        const QString pages = PanelSetup::PageCountWarning(documentPages, z->TemplatePages().Count(),
                                                           Indexing().IndexPanelZDXName);
        if (!pages.isEmpty()) {
            Debug_Code::LogMessage(pages, 4);
            MsgBox(pages, MsgBoxStyle::Exclamation);
        }
        ShowFieldCaption(first, QString(), FindOMRGroupOfField(first));
        const quint32 document = m_documentSerial;
        ProcessField(first);
        letEventsRun();
        // The document may have been ended meanwhile (the field's own move walked on and
        // submitted it) and the panel set up for the next one, whose first field is started
        // by its own timer: this start is over.
        if (document != m_documentSerial) return;
        auto f = z->Fields().item_index(first);
        const FieldWalk::Move m = FieldWalk::FirstFieldMove(walkField(first), walkDocument());
        automaticMove(first, m, *f);
        // The serial is compared once more because automaticMove may itself have ended the
        // document through Next Zone.
        if (m.startSubmitTimer && document == m_documentSerial) Output().ProfileAborted = false;
    });
}

void IndexPanel::ImportExisitingZones(const QString& basePath)
{
    const QString proc = QStringLiteral("ImportExisitingZones");
    // Both marks are reset ahead of the early returns below, so a search for problem zones does
    // not carry over to a document that imports nothing.
    m_problemSearchAtSubmit = false;
    SearchingForProblemZones = false;
    // Values put into the panel from an earlier index file, for the operator to check: a
    // failure is logged and the panel is worked without them.
    TrapAndGoOn(kIndexPanelModule, proc, [&] {
        JobSettings_Class* job = CurrentJobIfLoaded();
        ZDX_Class* z = zdx();
        if (!job || !z) return;
        const int32_t source = job->InputSource();
        // Source 0 brings no index file with it, so its fields keep the values loadField gave
        // them.
        if (source == 0) return;
        IndexFile_Class reader;
        reader.setFileType(IndexFile_Class::SourceToIndexFileType(source, z->OutputZDXAsXML()));
        // Source 1 is the double key import, whose reader is told the number of fields before it
        // is given the file.
        if (source == 1) reader.setZoneCount(z->Fields().Count());
        const QString path =
            CompanionFiles::OfBase(basePath, IndexFile_Class::IndexExtension(reader.FileType()));
        if (path.isEmpty() || !FileSystem::FileExists(path)) {
            MsgBox(source == 1 ? QStringLiteral("Missing Double Key Verification import file!")
                               : QStringLiteral("Missing Index Import file!"),
                   MsgBoxStyle::Critical);
            return;
        }
        // A damaged index file is logged by its reader; the panel is worked without it.
        if (!reader.setFilePath(path)) {
            Debug_Code::LogError(
                kIndexPanelModule, proc,
                QStringLiteral("the index file %1 cannot be read; nothing was imported").arg(path));
            return;
        }
        IndexingGlobals& g = Indexing();
        if (job->ImportZoneExceptions()) {
            const QString exceptions =
                CompanionFiles::OfBase(basePath, CompanionFiles::ZoneExceptionsExtension);
            // Emptied first, so that with no exceptions file the previous document's numbers mark
            // nothing. Such a missing file is no error: the search for problem zones is just not
            // started.
            g.ImportedExceptionFieldNumbers.clear();
            if (FileSystem::FileExists(exceptions)) {
                QString error;
                if (ZoneImport::ReadZoneExceptions(exceptions, g.ImportedExceptionFieldNumbers, &error))
                    SearchingForProblemZones = true;
                else
                    Debug_Code::LogError(kIndexPanelModule, proc, error);
            }
        }
        for (int32_t k = 0; k < z->Fields().Count(); ++k) {
            auto f = z->Fields().item_index(k);
            const QString pos = f->PositionInFile(source);
            // A field without a position for this source is passed over and keeps the value it was
            // loaded with.
            if (!pos.isEmpty()) setFieldValue(k, reader.Item(pos));
            // With exceptions imported, the listed fields are marked and the others have their
            // mark removed. The file counts from 1, so number 3 marks the field with index 2. With
            // an empty list the marks stay as they are.
            if (job->ImportZoneExceptions() && !g.ImportedExceptionFieldNumbers.isEmpty())
                f->setValidationError(g.ImportedExceptionFieldNumbers.contains(f->Index() + 1));
        }
    });
}
