// ZDX_Field_Form: the Test tab (the field's zone of the template or debug page read with the
// field's reader), the debug image, the field-area buttons of the Location frame and the
// ruler on the zone image.
#include "foundation/Common_Functions_Text.h"
#include "zdx/designer/ZDX_Field_Form.h"

#include "capture/Image_Code_SystemTiff.h"
#include "capture/Image_Code_TiffPages.h"
#include "forms/Dialog_Class.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/PageView.h"
#include "platform/imaging/TiffFile.h"
#include "recognition/BCR_Code.h"
#include "recognition/BarcodeGlobals.h"
#include "recognition/OCRGlobals.h"
#include "recognition/OCR_Code_ICR.h"
#include "recognition/OCR_Code_OMR.h"
#include "recognition/OCR_Code_SecondEngine.h"
#include "recognition/OCR_Code_ValidateZone.h"
#include "recognition/OCR_Code_ZonePipeline.h"
#include "recognition/OCR_Code_ZoneReader.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_TemplatePages.h"
#include "zdx/designer/DefineZones_Code.h"
#include "zdx/designer/DefineZones_Form.h"
#include "zdx/designer/FieldTestZone.h"
#include "zdx/designer/ZDXDesignerGlobals.h"
#include "zdx/designer/ZDX_Form.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Passed with a procedure name to each TrapAndGoOn call below, so that a trapped error can be
// traced to this form.
const QString kFieldFormTestModule = QStringLiteral("ZDX_Field_Form");
// 8175 x 1935 twips at 15 twips a pixel.
constexpr QSize kFieldFormTestZoneImageSize(545, 129);

// A zone image: at most its designed size, narrower when the window is, so that showing
// the two zone images never widens the editor past the screen.
void sizeFieldTestZoneView(PageView* view)
{
    // The minimum width is a quarter of the designed one (545 / 4 = 136 in whole pixels). Minimum
    // and maximum height are both 129, so the view can shrink sideways but never changes height.
    view->setMinimumSize(kFieldFormTestZoneImageSize.width() / 4, kFieldFormTestZoneImageSize.height());
    view->setMaximumSize(kFieldFormTestZoneImageSize);
}

// The view is made without a parent. The layout it is added to hands it to the Test tab, which
// then owns and deletes it.
PageView* fieldTestPageView(const QString& name)
{
    auto* view = new PageView;
    view->setObjectName(name);
    return view;
}

QLabel* fieldTestLabel(const QString& name, const QString& text = QString())
{
    auto* label = new QLabel(text);
    label->setObjectName(name);
    return label;
}

// A whole number from a box's text (0 when it holds none).
int32_t fieldTestNumber(const QString& text)
{
    return static_cast<int32_t>(text.trimmed().toDouble());
}

// Dots per inch across and down, kept as doubles because Load Debug compares them exactly, without
// rounding.
struct FieldTestResolution
{
    double x = 0;
    double y = 0;
};

// The resolution of each page of a TIFF in dots per inch.
QList<FieldTestResolution> fieldTestResolutions(const QString& file)
{
    QList<TiffFile::PageInfo> infos;
    QList<FieldTestResolution> out;
    // A file whose pages cannot be listed gives an empty list. Load Debug then sees 0 pages and
    // asks its page count question, unless the template has 0 pages too.
    if (!TiffFile::pageInfos(file, &infos)) return out;
    for (const TiffFile::PageInfo& info : infos) {
        // Unit 3 in a TIFF means dots per centimetre, so 118.11 becomes 118.11 * 2.54 = 299.9994
        // dpi. Values with another unit are taken as they are.
        const double perInch = info.resolutionUnit == 3 ? 2.54 : 1.0;
        out << FieldTestResolution{info.xResolution * perInch, info.yResolution * perInch};
    }
    return out;
}

// Up to ten significant digits without trailing zeros: 300 prints as "300" and 299.9994 in full,
// so two nearly equal resolutions still look different in the message.
QString fieldTestDpiText(double dpi)
{
    return QString::number(dpi, 'g', 10);
}
} // namespace

// ---- The tab -------------------------------------------------------------------------------

void ZDX_Field_Form::buildTestTab()
{
    // Built without a parent and handed to Rule_SSTab by the addTab call at the end. Until then
    // the tab is not part of the form.
    m_testTab = new QWidget;
    auto* tabLayout = new QVBoxLayout(m_testTab);
    auto* results = new QGridLayout;
    // The starting text only; enableTest rewrites the caption whenever another field, or the field
    // defaults, becomes current.
    TestCaption_Label =
        fieldTestLabel(QStringLiteral("TestCaption_Label"), QStringLiteral("Recognition Result"));
    Field_Value_TextBox = new QLineEdit;
    Field_Value_TextBox->setObjectName(QStringLiteral("Field_Value_TextBox"));
    Field_Value_TextBox->setReadOnly(true);
    Validated_Field_Value_ComboBox = new QComboBox;
    Validated_Field_Value_ComboBox->setObjectName(QStringLiteral("Validated_Field_Value_ComboBox"));
    Confidence_TextBox = new QLineEdit;
    Confidence_TextBox->setObjectName(QStringLiteral("Confidence_TextBox"));
    Confidence_TextBox->setReadOnly(true);
    Fill_TextBox = new QLineEdit;
    Fill_TextBox->setObjectName(QStringLiteral("Fill_TextBox"));
    Fill_TextBox->setReadOnly(true);
    results->addWidget(TestCaption_Label, 0, 0);
    results->addWidget(Field_Value_TextBox, 1, 0);
    results->addWidget(new QLabel(QStringLiteral("% Conf")), 0, 1);
    results->addWidget(Confidence_TextBox, 1, 1);
    results->addWidget(new QLabel(QStringLiteral("% Fill")), 0, 2);
    results->addWidget(Fill_TextBox, 1, 2);
    results->addWidget(new QLabel(QStringLiteral("After Validation by Processing Rules")), 2, 0);
    results->addWidget(Validated_Field_Value_ComboBox, 3, 0);
    results->setColumnStretch(0, 1);
    tabLayout->addLayout(results);

    auto* zones = new QGridLayout;
    picTMP_Original = fieldTestPageView(QStringLiteral("picTMP_Original"));
    picTMP = fieldTestPageView(QStringLiteral("picTMP"));
    picTmp_Enhanced = fieldTestPageView(QStringLiteral("picTmp_Enhanced"));
    // Hidden until a test fills them, the state clearTestResults returns them to. picTMP, in the
    // middle column, stays hidden even after a test: it only holds the image the reader worked on.
    for (PageView* view : {picTMP_Original, picTMP, picTmp_Enhanced}) {
        sizeFieldTestZoneView(view);
        view->hide();
    }
    zones->addWidget(new QLabel(QStringLiteral("Zone Before Enhancement")), 0, 0);
    zones->addWidget(picTMP_Original, 1, 0);
    zones->addWidget(picTMP, 1, 1);
    zones->addWidget(new QLabel(QStringLiteral("Zone After Enhancement")), 0, 2);
    zones->addWidget(picTmp_Enhanced, 1, 2);
    Dimensions_Label = fieldTestLabel(QStringLiteral("Dimensions_Label"));
    BCType_Label = fieldTestLabel(QStringLiteral("BCType_Label"));
    zones->addWidget(Dimensions_Label, 2, 0);
    zones->addWidget(BCType_Label, 2, 2);
    tabLayout->addLayout(zones);

    auto* imageRow = new QHBoxLayout;
    ImageCaption_Label =
        fieldTestLabel(QStringLiteral("ImageCaption_Label"), QStringLiteral("Template Image"));
    ImagePath_Label = fieldTestLabel(QStringLiteral("ImagePath_Label"));
    Load_Debug_Button = new QPushButton(QStringLiteral("&Load Debug"));
    Load_Debug_Button->setObjectName(QStringLiteral("Load_Debug_Button"));
    imageRow->addWidget(ImageCaption_Label);
    imageRow->addWidget(ImagePath_Label, 1);
    imageRow->addWidget(Load_Debug_Button);
    tabLayout->addLayout(imageRow);
    picImage = fieldTestPageView(QStringLiteral("picImage"));
    picImage->setFitMode(PageView::FitMode::Window);
    picImage->setMinimumHeight(200);
    // The stretch of 1 gives the page the spare height of the tab, while the results and zone
    // images above keep theirs.
    tabLayout->addWidget(picImage, 1);
    // Holds the part of the zone image last measured with the ruler; it is created once here and
    // overwritten by each measurement.
    picTMP1 = std::make_shared<PixImage>();

    // The field-area buttons: one pair on the Zone tab's Location frame, Define Zone again
    // beside the tabs.
    for (int i = 0; i < 2; ++i) {
        auto* button = new QPushButton(QStringLiteral("&Define Zone"));
        button->setObjectName(QStringLiteral("DefineFieldArea_Button_%1").arg(i));
        // In a dialog, Enter can press a button that is auto-default. With this off, finishing an
        // entry in a box does not open the zone designer; Reset and Load Debug are set the same
        // way for that reason.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this] { DefineFieldArea_Button_Click(); });
        DefineFieldArea_Button << button;
    }
    ResetFieldArea_Button = new QPushButton(QStringLiteral("&Reset"));
    ResetFieldArea_Button->setObjectName(QStringLiteral("ResetFieldArea_Button"));
    ResetFieldArea_Button->setAutoDefault(false);
    auto* areaButtons = new QHBoxLayout;
    areaButtons->addWidget(DefineFieldArea_Button[0]);
    areaButtons->addWidget(ResetFieldArea_Button);
    // The cast is valid only while Location_Frame has a QFormLayout, so the frame and its layout
    // must be built before this method runs. The same goes for Rule_SSTab, used on the next line.
    static_cast<QFormLayout*>(Location_Frame->layout())->addRow(areaButtons);
    Rule_SSTab->setCornerWidget(DefineFieldArea_Button[1], Qt::TopRightCorner);
    Load_Debug_Button->setAutoDefault(false);

    // The ruler on the zone image.
    mnuPopUp = new QMenu(this);
    mnuPopUp->setObjectName(QStringLiteral("mnuPopUp"));
    mnuPopUpRuler = mnuPopUp->addAction(QStringLiteral("Ruler"));
    mnuPopUpRuler->setObjectName(QStringLiteral("mnuPopUpRuler"));
    // The custom policy makes Qt emit customContextMenuRequested, which the handler below answers
    // with the ruler menu. Without an image there is nothing to measure and no menu opens.
    picTMP_Original->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(picTMP_Original, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (!picTMP_Original->hasImage()) return;
        picTMP_Original->cancelRubberBand();
        mnuPopUp->popup(picTMP_Original->mapToGlobal(at));
    });
    // Choosing Ruler turns dragging into measuring. The measuring handler does not clear
    // m_rulerMode, so further drags measure again without another trip to the menu.
    connect(mnuPopUpRuler, &QAction::triggered, this, [this] {
        picTMP_Original->viewport()->setCursor(Qt::CrossCursor);
        picTMP_Original->setRubberBandOnDrag(true);
        m_rulerMode = true;
    });
    connect(picTMP_Original, &PageView::rubberBandFinished, this, [this](const QRect& area) {
        TrapAndGoOn(kFieldFormTestModule, QStringLiteral("picTMP_Original_MouseUp"), [&] {
            // Bands finished outside ruler mode, and empty ones such as a plain click, are ignored
            // so that they do not overwrite the zone size in Dimensions_Label.
            if (!m_rulerMode || area.width() <= 0 || area.height() <= 0) return;
            *picTMP1 = picTMP_Original->rubberBandImage();
            Dimensions_Label->setText(
                QStringLiteral("Ruler: W = %1 pixels, H = %2 pixels").arg(area.width()).arg(area.height()));
            // Cancelled last, because the image under the band has to be copied while the band
            // still exists.
            picTMP_Original->cancelRubberBand();
        });
    });

    connect(Load_Debug_Button, &QPushButton::clicked, this, [this] { Load_Debug_Button_Click(); });
    connect(ResetFieldArea_Button, &QPushButton::clicked, this, [this] { ResetFieldArea_Button_Click(); });
    // The Test tab shows its page when chosen (the tab click's own rule sets the Test button).
    connect(Rule_SSTab, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab >= 0 && Rule_SSTab->widget(tab) == m_testTab) ShowTestImage();
    });
    Rule_SSTab->addTab(m_testTab, QStringLiteral("Test"));
}

// The one list of reader boxes behind the Test button's rule, the enabling after a zone is defined
// and the clearing on reset. A box added here joins all three, but Test_Button_Click checks the
// field's own flags and needs its own change.
QList<QCheckBox*> ZDX_Field_Form::readerBoxes() const
{
    return {UseFieldAsBCRZone_CheckBox, UseFieldAsOCRZone_CheckBox, UseFieldAsOMRZone_CheckBox,
            UseFieldAsICRZone_CheckBox};
}

// Whether one of the four recognition boxes is checked.
bool ZDX_Field_Form::testReaderChecked()
{
    // Reads the boxes rather than the field, so a tick counts for the Test button before it has
    // been saved.
    const QList<QCheckBox*> boxes = readerBoxes();
    return std::any_of(boxes.begin(), boxes.end(), [](QCheckBox* box) { return box->isChecked(); });
}

// The Test button's rule, the buttons of the debug image and of the field area, and, when
// the editor moved to another field, the Test tab emptied and captioned for it.
void ZDX_Field_Form::enableTest()
{
    // An index of -1 stands for no field: either there is no admin form or the field defaults are
    // being edited.
    const int32_t index = m_admin ? m_admin->CurrentIndex() : -1;
    const bool reader = testReaderChecked();
    // Compares with the exact text "0", which ResetFieldArea_Button_Click writes. Right "400" with
    // bottom "0" is still not drawn; left and top are not asked, since a zone may start at 0.
    const bool zoneDrawn = ZDXFieldRight_TextBox->text().trimmed() != QStringLiteral("0") &&
                           ZDXFieldBottom_TextBox->text().trimmed() != QStringLiteral("0");
    // A test needs a reader, a real field rather than the defaults, and a drawn zone;
    // Test_Button_Click checks the reader and the zone again on the saved field.
    if (Test_Button) Test_Button->setEnabled(reader && index >= 0 && zoneDrawn);
    const bool objects = ZDXDesigner().TemplateObjectsMode;
    Load_Debug_Button->setEnabled(!objects && index >= 0);
    for (QPushButton* button : DefineFieldArea_Button)
        button->setEnabled(!objects);
    ResetFieldArea_Button->setEnabled(!objects);

    // Calls for the same field stop here, so the results of the last test stay visible while its
    // boxes are edited or its zone is reset.
    if (index == m_testFieldIndex) return;
    m_testFieldIndex = index;
    clearTestResults();
    if (index < 0) {
        TestCaption_Label->setText(QStringLiteral("Recognition Result for Field Defaults"));
    } else {
        ZDX_Field_Class* f = CurrentField();
        // Index 0 is shown as Field 1. A field that cannot be found leaves the brackets empty.
        TestCaption_Label->setText(QStringLiteral("Recognition Result for Field %1 (%2)")
                                       .arg(index + 1)
                                       .arg(f ? f->name() : QString()));
    }
}

// Runs when the editor moves to another field and at the start of each test, so values and zone
// images never mix two readings.
void ZDX_Field_Form::clearTestResults()
{
    Field_Value_TextBox->clear();
    Confidence_TextBox->clear();
    Fill_TextBox->clear();
    Validated_Field_Value_ComboBox->clear();
    for (PageView* view : {picTMP_Original, picTMP, picTmp_Enhanced}) {
        view->hide();
        view->clear();
        // Sets the size limits again after clearing, so that each test starts with views of the
        // designed size.
        sizeFieldTestZoneView(view);
    }
}

// Loads one page into picImage and remembers file and page for Test_Button_Click, which reads the
// same page from the file again. An empty file name simply empties the view.
void ZDX_Field_Form::showTestPage(const QString& file, int32_t pageNumber)
{
    // Remembered before the load, so they are set even when the load fails. A file name here does
    // not prove that a page is showing; callers must ask picImage->hasImage() as well.
    m_testImageFile = file;
    // Pages count from 1, so a page of 0, such as an empty page box gives, becomes page 1.
    m_testImagePage = std::max(pageNumber, 1);
    ImageControl page;
    if (!file.isEmpty() && page.load(file, m_testImagePage)) {
        picImage->setImage(page.image());
        return;
    }
    // Clears the previous page, so that a failed load cannot leave a page on view that does not
    // belong to the remembered file.
    picImage->clear();
    if (!file.isEmpty())
        Debug_Code::LogMessage(QStringLiteral("Page %1 of %2 cannot be shown: %3")
                                   .arg(m_testImagePage)
                                   .arg(file, page.lastError()),
                               Debug_Code::Warning);
}

void ZDX_Field_Form::ShowTestImage()
{
    VelmoraSettings_Class* root = SettingsIfLoaded();
    ZDX_Class* z = root ? root->CurrentZDX() : nullptr;
    if (!z) return;
    // A loaded debug image takes the place of the template until its path is cleared. The same
    // choice is made when zones are drawn.
    const QString debug = ZDXDesigner().DebugImagePath;
    const QString file = !debug.isEmpty() ? debug : ZDXTemplateFullPath(*z);
    // Returns before showTestPage, so the page on view and the remembered file stay as they were.
    if (!file.isEmpty() && !QFileInfo::exists(file)) {
        MsgBox(QStringLiteral("Unable to display image, missing file ") + file, MsgBoxStyle::Critical);
        return;
    }
    // The page comes from the box, not the saved field, so an unsaved page number is already
    // followed.
    showTestPage(file, fieldTestNumber(ZDXFieldPageNumber_TextBox->text()));
    ImagePath_Label->setText(file.isEmpty() ? QString() : QFileInfo(file).fileName());
    ImageCaption_Label->setText(debug.isEmpty() ? QStringLiteral("Template Image")
                                                : QStringLiteral("Debug Image"));
    Rule_SSTab->setFocus();
}

// ---- Test ----------------------------------------------------------------------------------

void ZDX_Field_Form::Test_Button_Click()
{
    // The test reads zone, page and reader from the field object, not from the boxes, so the edits
    // must be saved first. A failed save ends the test.
    if (!SaveIndex()) return;
    if (Rule_SSTab->currentWidget() != m_testTab) {
        // Changing the tab runs ShowTestImage through the currentChanged connection. Pending
        // events are then handled, so that the page can be painted before a possibly slow read
        // begins.
        Rule_SSTab->setCurrentWidget(m_testTab);
        QCoreApplication::processEvents();
    } else if (!picImage->hasImage()) {
        ShowTestImage();
    }
    // Done before the checks below, so a test that is refused does not leave the previous results
    // on view.
    clearTestResults();
    VelmoraSettings_Class* root = SettingsIfLoaded();
    ZDX_Class* z = root ? root->CurrentZDX() : nullptr;
    ZDX_Field_Class* f = CurrentField();
    if (!z || !f || !m_admin) return;
    const int info = MsgBoxStyle::Information;
    // The template must be set and present even when a debug image is read, because the zone's
    // edges are in template resolution.
    const QString templateFile = ZDXTemplateFullPath(*z);
    if (templateFile.isEmpty()) {
        MsgBox(QStringLiteral("There is no template defined yet! Please choose your template first"), info);
        return;
    }
    if (!QFileInfo::exists(templateFile)) {
        MsgBox(QStringLiteral("Missing template file! Please re-choose your template first"), info);
        return;
    }
    // Asks the saved field this time, not the check boxes that enabled the button.
    if (!f->UseZoneAsBCRZone() && !f->UseZoneAsOCRZone() && !f->UseZoneAsOMRZone() &&
        !f->UseZoneAsICRZone()) {
        MsgBox(QStringLiteral("This field has not been defined as either a BCR, ICR, OCR or OMR"), info);
        return;
    }
    const FieldTestZone::PlacingRules rules = FieldTestZone::PlacingRulesOf(*z, *f);
    // The edges as saved. After a reset all four are 0, and right 0 <= left 0 marks the zone as
    // undrawn in the next check.
    const FieldTestZone::Edges drawn{f->ZoneLeft(), f->ZoneTop(), f->ZoneRight(), f->ZoneBottom()};
    // A zone never drawn has nothing to read (a whole-page field needs none).
    if (!rules.wholePage && (drawn.right <= drawn.left || drawn.bottom <= drawn.top)) {
        MsgBox(QStringLiteral("Pleasd define a zone location first"), info);
        return;
    }
    // (Showing the tab said so when its image is missing.)
    if (!picImage->hasImage() || m_testImageFile.isEmpty()) return;
    const int32_t page = std::max(f->ZonePageNumber(), 1);
    const PixImage& shown = picImage->image();
    int32_t hr = FieldTestZone::TemplateHorizontalResolution(*z, page);
    // The message does not end the test: the resolution of the page on view is used instead,
    // rounded to a whole number, so 299.9994 counts as 300.
    if (hr < 1) {
        MsgBox(QStringLiteral("Template X resolution must be > 0!"), MsgBoxStyle::Critical);
        hr = Common_Functions::RoundHalfEven(shown.xResolution());
    }
    int32_t vr = FieldTestZone::TemplateVerticalResolution(*z, page);
    if (vr == 0) {
        MsgBox(QStringLiteral("Template Y resolution must be > 0!"), MsgBoxStyle::Critical);
        vr = Common_Functions::RoundHalfEven(shown.yResolution());
    }
    // Size and resolution are those of the page on view, which may be a debug image of another
    // size than the template.
    const FieldTestZone::PageGeometry geometry{shown.width(), shown.height(), shown.xResolution(),
                                               shown.yResolution()};
    // Applies the placing rules to the drawn edges. The result is still in hr by vr units, so each
    // use below passes hr and vr along or scales with them.
    const FieldTestZone::Edges zone = FieldTestZone::PlaceZone(drawn, geometry, rules);
    // Copies of file and page, so that the zone image and the recognition below work from the same
    // page throughout.
    const QString file = m_testImageFile;
    const int32_t filePage = m_testImagePage;

    // Shows the hourglass until the method returns, by whichever path.
    ScreenPointer::Scope hourglass;
    ImageControl original;
    // Only cuts the zone for display. It has a trap of its own, and a return inside it leaves just
    // the lambda, so recognition still runs when the cut fails.
    TrapAndGoOn(kFieldFormTestModule, QStringLiteral("Test_Button_Click"), [&] {
        if (!original.load(file, filePage)) return;
        // Must come before CropRectangle, which needs the page's resolution to turn the zone into
        // pixels of this file.
        DropResult(Image_Code::NormaliseResolution(original),
                   "true always: it only fills a missing resolution");
        const QRect cut =
            FieldTestZone::CropRectangle(zone, hr, vr, original.xResolution(), original.yResolution());
        if (!original.crop(cut)) return;
        picTMP_Original->setImage(original.image());
        picTMP_Original->show();
        // Taken after the crop, when original is the zone itself, so these are the zone's pixels
        // and not the page's.
        Dimensions_Label->setText(QStringLiteral("Zone: W = %1 pixels, H = %2 pixels")
                                      .arg(original.width())
                                      .arg(original.height()));
    });
    // Emptied here because only the barcode branch sets it; otherwise an earlier barcode type
    // would stay beside an OCR or OMR result.
    BCType_Label->clear();

    const int32_t index = m_admin->CurrentIndex();
    const int mode = OCR_Code::DesignerTestMode;
    // The readers work on this image, and the fill percentage is later measured on it; enhanced
    // receives the version shown as the zone after enhancement.
    ImageControl work;
    ImageControl enhanced;
    QString value;
    // Replaced only by ICR and by OCR with engine 0. Barcode, OMR and the other OCR engines keep
    // "n/a".
    QString confidence = QStringLiteral("n/a");
    // True only for OCR with engine 0. It decides whether the word table is prepared, how the
    // value is split and what the validated list offers.
    const bool discover = f->UseZoneAsOCRZone() && f->OCREngine() == 0 && f->UseDiscover();
    // The first matching branch wins, in the order barcode, ICR, OCR with another engine, OCR with
    // engine 0, OMR, so a field with several flags is read once. After a trapped error the code
    // below shows whatever was obtained.
    TrapAndGoOn(kFieldFormTestModule, QStringLiteral("Test_Button_Click"), [&] {
        if (f->UseZoneAsBCRZone()) {
            BCR_Code::ZoneRead read;
            read.pageFile = file;
            read.pageNumber = filePage;
            read.mode = mode;
            // The barcode reader takes the zone in the page's own pixels.
            const double sx = hr > 0 ? geometry.xResolution / hr : 1.0;
            // With hr and vr at 200 and a page of 300 dpi the factor is 1.5, so a left edge of 100
            // becomes 150. A resolution of 0 or less gives 1.0 and avoids a division by zero.
            const double sy = vr > 0 ? geometry.yResolution / vr : 1.0;
            // QRect built from two points counts both corners as inside: edges 150 and 450 give a
            // width of 301.
            read.zone = QRect(QPoint(Common_Functions::RoundHalfEven(zone.left * sx),
                                     Common_Functions::RoundHalfEven(zone.top * sy)),
                              QPoint(Common_Functions::RoundHalfEven(zone.right * sx),
                                     Common_Functions::RoundHalfEven(zone.bottom * sy)));
            read.field = BCR_Code::ZoneBarcodeSettings::fromField(*f);
            value = BCR_Code::DoBCR(read);
            // Read after DoBCR, since LastBarcodeType describes the most recent barcode read.
            BCType_Label->setText(QStringLiteral("Barcode Type = ") + Barcodes().LastBarcodeType);
            // The zone as the barcode reader sees it: 1 bit.
            work.assignImage(original.image());
            if (work.hasImage() && work.bitsPerPixel() > 1)
                DropResult(work.convertTo1Bit(0),
                           "the zone is only shown; one not made 1 bit is shown as it is");
            // There is no separate enhancement for barcodes here, so the second view shows the
            // same image the fill is measured on.
            enhanced.assignImage(work.image());
        } else if (f->UseZoneAsICRZone()) {
            value = OCR_Code::DoICR(work, *z, index, mode, file, filePage, zone.left, zone.top, zone.right,
                                    zone.bottom, hr, vr, &enhanced);
            // The confidence is not returned by DoICR but left in the shared ICR reading, so it
            // must be fetched before anything else reads a zone.
            confidence = QString::number(OCR_Code::ICRReading().ICRConfidence);
        } else if (f->UseZoneAsOCRZone() && f->OCREngine() != 0) {
            ImageControl scratch;
            value = OCR_Code::DoOCR_OP(work, &scratch, *z, index, mode, file, filePage, zone.left, zone.top,
                                       zone.right, zone.bottom, hr, vr, f->OCREngine(), &enhanced);
        } else if (f->UseZoneAsOCRZone()) {
            // Emptied before the read so that words of an earlier test cannot turn up in the list
            // below.
            if (discover) OCRWordTable().clearAndSize(1000);
            value = OCR_Code::DoOCR_Internal(work, *z, index, mode, file, filePage, zone.left, zone.top,
                                             zone.right, zone.bottom, hr, vr, &enhanced, f->UseDiscover());
            if (discover) {
                // A discover result can hold two parts joined by "||": "Total||125.00" leaves
                // "125.00". With one part, or more than two, the value is kept whole.
                const QStringList parts = value.trimmed().split(QStringLiteral("||"));
                if (parts.size() == 2) value = parts[1];
            }
            // As with ICR, the confidence is picked up from shared state right after the read.
            confidence = QString::number(Recognition().WordConfidence);
        } else if (f->UseZoneAsOMRZone()) {
            value = OCR_Code::DoOMR(work, *z, index, mode, file, filePage, zone.left, zone.top, zone.right,
                                    zone.bottom, hr, vr, &enhanced);
        }
    });
    Field_Value_TextBox->setText(value);
    Confidence_TextBox->setText(confidence);
    // Kept in the hidden picTMP; the operator sees only the zone before and after enhancement.
    if (work.hasImage()) picTMP->setImage(work.image());
    picTMP->hide();
    if (enhanced.hasImage()) picTmp_Enhanced->setImage(enhanced.image());
    picTmp_Enhanced->show();
    // Measured on the image the reader worked on, not on the enhanced one.
    Fill_TextBox->setText(FieldTestZone::FillPercentText(work.image()));

    // The ordinary case: the list gets one entry, the value after the field's validation rules,
    // and it is selected.
    if (!discover || !f->DisplayOCRWordList()) {
        Validated_Field_Value_ComboBox->addItem(OCR_Code::ValidateZone(*f, value));
        Validated_Field_Value_ComboBox->setCurrentIndex(0);
        return;
    }
    const OCRWordTableRecord& words = OCRWordTable();
    // Entries start at 1 and OCRWordCount is one past the last one used: a count of 4 lists
    // entries 1, 2 and 3. The second condition keeps the loop inside the table.
    for (int32_t i = 1; i < words.OCRWordCount && i <= words.upperBound(); ++i) {
        const QString word = words.OCRWordText[i].trimmed();
        if (!word.isEmpty()) Validated_Field_Value_ComboBox->addItem(word);
    }
    // Selects the first word equal to the value, ignoring case. Without a match the first word
    // stays selected, because Qt selects the first item put into an empty combo box.
    for (int i = 0; i < Validated_Field_Value_ComboBox->count(); ++i)
        if (Validated_Field_Value_ComboBox->itemText(i).compare(value, Qt::CaseInsensitive) == 0) {
            Validated_Field_Value_ComboBox->setCurrentIndex(i);
            break;
        }
}

// ---- Load Debug ----------------------------------------------------------------------------

void ZDX_Field_Form::Load_Debug_Button_Click()
{
    VelmoraSettings_Class* root = SettingsIfLoaded();
    ZDX_Class* z = root ? root->CurrentZDX() : nullptr;
    if (!z) return;
    UserSettings_Class& user = RequireUserSettings();
    JobSettings_Class* job = root->CurrentJob();
    // The debug folder is named after the current job; without a job it is the debug path itself.
    const QString folder = QDir(user.DebugPath()).filePath(job ? job->name() : QString());
    // The folder is only where the dialog starts, so failing to create it is passed over quietly
    // and the operator can still browse elsewhere.
    TrapQuietlyAndGoOn([&] { Common_Functions::MakeDirectoryTree(folder, false); });

    Dialog_Class dialog;
    dialog.AddDocumentImageTypes();
    dialog.setDefaultFilter(1);
    dialog.setDefaultExtension(QStringLiteral(".tif"));
    dialog.setTitle(QStringLiteral("Browse and select the Debug Image"));
    dialog.setInitialPath(folder);
    // Cancelling changes nothing: the page on view and the debug image in use stay.
    if (!dialog.OpenFile(this, OpenFileFlags::FileMustExist | OpenFileFlags::PathMustExist) ||
        dialog.FilePath().isEmpty())
        return;
    QString path = dialog.FilePath();
    ScreenPointer::Scope hourglass;

    // Other documents are read as a TIFF made in the cache folder; the chosen file stays as it is.
    bool ours = false;
    // Only the suffix "tif" in either case is taken directly; "scan.tiff" and other types go
    // through the conversion.
    if (QFileInfo(path).suffix().compare(QStringLiteral("tif"), Qt::CaseInsensitive) != 0) {
        const QString name =
            z->TemplatePath().isEmpty() ? z->name() + QStringLiteral(".tif") : z->TemplatePath();
        const QString converted = QDir(user.CachePath()).filePath(name);
        // The cache folder may not exist yet, and the conversion writes into it.
        QDir().mkpath(user.CachePath());
        ImageControl control;
        // Uses the job's PDF import resolution, or 200 when there is no current job.
        if (!Image_Code::ConvertToTif(path, converted, job ? job->PDFImportResolution() : 200, control)) {
            MsgBox(QStringLiteral(
                       "Failed to convert the template image to TIF format! Please try a TIF file instead."),
                   MsgBoxStyle::Critical);
            return;
        }
        path = converted;
        // Marks the TIFF as one made here, which the resolution step below may overwrite in place.
        ours = true;
    }
    if (!QFileInfo::exists(path)) {
        MsgBox(QStringLiteral("Unable to display image, missing file ") + path, MsgBoxStyle::Critical);
        return;
    }
    const int templatePages = z->TemplatePages().Count();
    const QList<FieldTestResolution> debugPages = fieldTestResolutions(path);
    // A different page count is allowed if the operator agrees. Any answer but Yes leaves the
    // debug image in use unchanged.
    if (debugPages.size() != templatePages &&
        MsgBox(QStringLiteral("The number of pages in the debug image does not match the number of pages (") +
                   QString::number(templatePages) + QStringLiteral(") in the template.") +
                   QStringLiteral("\r\n") +
                   QStringLiteral("Do you still want to load this image for debug purposes?"),
               MsgBoxStyle::YesNo | MsgBoxStyle::Question) != MsgBoxResult::Yes)
        return;

    // Each page is compared with the template page the field lies on.
    const int32_t zonePage = std::max(fieldTestNumber(ZDXFieldPageNumber_TextBox->text()), 1);
    const QString templateFile = ZDXTemplateFullPath(*z);
    // Puts the template page into picImage to learn its resolution. The view shows the template
    // from here until the debug page replaces it at the end.
    showTestPage(templateFile, zonePage);
    const FieldTestResolution templateDpi{picImage->image().xResolution(), picImage->image().yResolution()};
    for (const FieldTestResolution& debugDpi : debugPages) {
        // Pages that match in both directions are skipped, and so is every page when the template
        // could not be loaded. The comparison is exact, so 299.9994 against 300 counts as
        // different.
        if (!picImage->hasImage() || (debugDpi.x == templateDpi.x && debugDpi.y == templateDpi.y)) continue;
        // Asked once at most: No leaves the method, and Yes converts the whole file and ends the
        // loop.
        if (MsgBox(
                QStringLiteral("The debug image cannot be loaded. It's resolution (") +
                    fieldTestDpiText(debugDpi.x) +
                    QStringLiteral(" dpi) is different to the template image resolution!") +
                    QStringLiteral("\r\n") +
                    QStringLiteral("Do you want to convert the debug image resolution to match the template "
                                   "image (i.e. ") +
                    fieldTestDpiText(templateDpi.x) + QStringLiteral(" dpi)"),
                MsgBoxStyle::YesNo | MsgBoxStyle::Question) != MsgBoxResult::Yes)
            return;
        // Every page is brought to the template's resolution at once. A TIFF made here is
        // replaced; a sample of the operator's own is converted into a copy beside the
        // debug images and the copy used.
        const int32_t x = Common_Functions::RoundHalfEven(templateDpi.x);
        const int32_t y = Common_Functions::RoundHalfEven(templateDpi.y);
        // For "scan.tif" and a 300 by 300 template the copy is "scan 300x300 dpi.tif" in the debug
        // folder.
        const QString target = ours ? path
                                    : QDir(folder).filePath(QFileInfo(path).completeBaseName() +
                                                            QStringLiteral(" %1x%2 dpi.tif").arg(x).arg(y));
        // The conversion writes to a neighbour with "~" before its name, because the target can be
        // the very file being read when the TIFF was made here. It is copied over the target only
        // once complete.
        const QString written =
            QDir(QFileInfo(target).path()).filePath(QStringLiteral("~") + QFileInfo(target).fileName());
        ImageControl control;
        const bool converted = Image_Code::ConvertTIFFtoVelmoraTIFF(path, written, control, x, y) &&
                               Common_Functions::CopyFileOver(written, target);
        // Removed after success and failure alike, so no half-written file stays behind.
        QFile::remove(written);
        if (!converted) {
            MsgBox(QStringLiteral(
                       "Failed to convert the template image to TIF format! Please try a TIF file instead."),
                   MsgBoxStyle::Critical);
            // Forgets the template page shown for comparison, then lets ShowTestImage bring back
            // the earlier debug image or the template. DebugImagePath has not been changed yet, so
            // the earlier choice still stands.
            showTestPage(QString(), 1);
            ShowTestImage();
            return;
        }
        path = target;
        break;
    }

    TrapAndGoOn(kFieldFormTestModule, QStringLiteral("Load_Debug_Button_Click"), [&] {
        showTestPage(path, zonePage);
        ImagePath_Label->setText(QFileInfo(path).fileName());
        ImageCaption_Label->setText(QStringLiteral("Debug Image"));
        // Set only here, after the checks and conversions, so a cancelled or failed load keeps the
        // former debug image. From now on ShowTestImage and the zone designer use this path.
        ZDXDesigner().DebugImagePath = path;
    });
}

// ---- Field area ----------------------------------------------------------------------------

void ZDX_Field_Form::DefineFieldArea_Button_Click()
{
    VelmoraSettings_Class* root = SettingsIfLoaded();
    ZDX_Class* z = root ? root->CurrentZDX() : nullptr;
    if (!z) return;
    const QString proc = QStringLiteral("DefineFieldArea_Button_Click");
    if (z->TemplatePath().isEmpty()) {
        MsgBox(QStringLiteral("Please use the Template tab to choose the template first!"),
               MsgBoxStyle::Exclamation);
        return;
    }
    // These shared values carry the work to and from the designer: image path, page and zone text
    // go in, and page and zone text are read back after it closes.
    RecognitionGlobals& g = Recognition();
    UserSettings_Class& user = RequireUserSettings();
    const QString templateFile = ZDXTemplateFullPath(*z);
    if (QFileInfo::exists(templateFile)) {
        const QString debug = ZDXDesigner().DebugImagePath;
        // Zones are drawn on the debug image when one is loaded, so the operator sees the page
        // that will be tested.
        g.ZoneImagePath = debug.isEmpty() ? templateFile : debug;
    } else {
        MsgBox(QStringLiteral("The template file ") + templateFile +
                   QStringLiteral(" can no longer be found!") + QStringLiteral("\r\n") +
                   QStringLiteral("Please browse to find the template file"),
               MsgBoxStyle::OKOnly);
        Dialog_Class dialog;
        dialog.AddFileType(QStringLiteral("TIFF Images"), QStringLiteral("*.TIF"), true);
        dialog.setDefaultExtension(QStringLiteral(".tif"));
        dialog.setTitle(QStringLiteral("Browse and select the ZDX Master Form"));
        dialog.setInitialPath(user.ZDXTemplatePath());
        // Without a template there is nothing to draw on.
        if (!dialog.OpenFile(this, OpenFileFlags::FileMustExist | OpenFileFlags::PathMustExist) ||
            dialog.FilePath().isEmpty())
            return;
        // The chosen file is kept in the template folder under the ZDX's own name, whatever it was
        // called before.
        const QString target = QDir(user.ZDXTemplatePath()).filePath(z->name() + QStringLiteral(".tif"));
        // Both paths are cleaned and put in upper case first, so different separators or letter
        // case do not cause a file to be copied onto itself.
        if (!QDir::cleanPath(dialog.FilePath()).toUpper().startsWith(QDir::cleanPath(target).toUpper())) {
            QDir().mkpath(user.ZDXTemplatePath());
            if (!Common_Functions::CopyFileOver(dialog.FilePath(), target)) {
                MsgBox(QStringLiteral("Error copying file to ") + target, MsgBoxStyle::Critical);
                // Returns before the image path and the template name are set, so a failed copy
                // leaves both as they were.
                return;
            }
            MsgBox(QStringLiteral("The file has been copied to ") + target, MsgBoxStyle::Information);
        }
        g.ZoneImagePath = target;
        // Only the admin form's text box receives the new path; the ZDX object is not changed
        // here.
        if (m_admin && m_admin->TemplateName_TextBox) m_admin->TemplateName_TextBox->setText(target);
    }

    TrapAndGoOn(kFieldFormTestModule, proc, [&] {
        g.ActiveZonePage = fieldTestNumber(ZDXFieldPageNumber_TextBox->text());
        // The format is left, top, right, bottom and the two resolutions, split by commas and
        // closed by a colon, as in "100,200,400,260,300,300:". The order matters to whatever reads
        // the text.
        g.DefinedZones = ZDXFieldLeft_TextBox->text() + u',' + ZDXFieldTop_TextBox->text() + u',' +
                         ZDXFieldRight_TextBox->text() + u',' + ZDXFieldBottom_TextBox->text() + u',' +
                         ZDXFieldHR_TextBox->text() + u',' + ZDXFieldVR_TextBox->text() + u':';
    });
    TrapAndGoOn(kFieldFormTestModule, proc, [&] {
        // Set before the designer is constructed, so that the mode is already in force while it
        // builds itself.
        g.TemplateZoneMode = true;
        DefineZones_Form designer(m_admin, this);
        designer.ShowForm(2);
    });
    // Cleared outside the trap, so the mode also ends when the designer fails. Left on, it would
    // spill over into later uses of the shared globals.
    g.TemplateZoneMode = false;
    QCoreApplication::processEvents();
    ScreenPointer::Scope hourglass;

    TrapAndGoOn(kFieldFormTestModule, proc, [&] {
        FieldTestZone::Edges zone;
        // Reads the designer's zone text back. The edges go into the boxes only; the field object
        // gets them when the editor is saved.
        if (FieldTestZone::ZoneFromDesigner(g.DefinedZones, &zone)) {
            ZDXFieldLeft_TextBox->setText(QString::number(zone.left));
            ZDXFieldTop_TextBox->setText(QString::number(zone.top));
            ZDXFieldRight_TextBox->setText(QString::number(zone.right));
            ZDXFieldBottom_TextBox->setText(QString::number(zone.bottom));
            // A reset disables the reader boxes, so a newly drawn zone has to enable them again.
            // Their ticks are not touched.
            for (QCheckBox* box : readerBoxes())
                box->setEnabled(true);
            // The page comes back from the shared value, because the zone may have been drawn on
            // another page than the one the designer opened with.
            ZDXFieldPageNumber_TextBox->setText(QString::number(g.ActiveZonePage));
        } else {
            // No usable zone came back, so the field is treated as having none, and its reader
            // ticks go as well.
            ResetFieldArea_Button_Click();
        }
    });
    TrapAndGoOn(kFieldFormTestModule, proc, [&] {
        const QString debug = ZDXDesigner().DebugImagePath;
        // Comes after the page box has been updated, so the Test tab shows the page the zone now
        // lies on.
        showTestPage(debug.isEmpty() ? g.ZoneImagePath : debug,
                     fieldTestNumber(ZDXFieldPageNumber_TextBox->text()));
    });
    enableTest();
}

void ZDX_Field_Form::ResetFieldArea_Button_Click()
{
    // Page 1 and four zeros mean no zone. enableTest looks for exactly the text "0" in the right
    // and bottom boxes, so the two must change together.
    ZDXFieldPageNumber_TextBox->setText(QStringLiteral("1"));
    for (QLineEdit* box :
         {ZDXFieldLeft_TextBox, ZDXFieldTop_TextBox, ZDXFieldRight_TextBox, ZDXFieldBottom_TextBox})
        box->setText(QStringLiteral("0"));
    for (QCheckBox* box : readerBoxes()) {
        // Unticked as well as disabled, since a reader without a zone has nothing to read. The
        // boxes come back when Define Zone returns a zone.
        box->setChecked(false);
        box->setEnabled(false);
    }
    // Runs last because it reads the boxes just changed; with no reader ticked and no zone drawn,
    // the Test button goes off.
    enableTest();
}
