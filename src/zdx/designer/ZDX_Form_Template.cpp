// ZDX_Form: the Template tab. The template image of a ZDX is kept in the template folder
// as the ZDX's name followed by ".tif", with one template page object (alignment settings,
// resolution) per page of the image.
#include "zdx/designer/ZDX_Form.h"

#include "capture/Image_Code_SystemTiff.h"
#include "forms/Dialog_Class.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/SettingsStore_Class.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PageView.h"
#include "platform/imaging/TiffFile.h"
#include "recognition/OCRGlobals.h"
#include "recognition/OCR_Code_RegoPoints.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_TemplatePages.h"
#include "zdx/designer/DefineZones_Form.h"
#include "zdx/designer/ZDXDesignerGlobals.h"
#include "zdx/model/ZDX_Code_Definition.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Passed as the module name to Trap, TrapAndGoOn, LogError and Err::raise, next to the name of the
// method where one is given.
const QString kTemplateModule = QStringLiteral("ZDX_Form");

// Dots per inch of one page, across and down. The values stay doubles so that comparing two images
// sees fractions; wholeNumber rounds them only where they are stored in a template page or handed
// to a conversion.
struct Resolution
{
    double x = 0, y = 0;
};
// The pages' resolutions in dots per inch; empty when the file cannot be read.
QList<Resolution> resolutionsOf(const QString& file)
{
    QList<TiffFile::PageInfo> infos;
    QList<Resolution> out;
    // A missing file and an unreadable one both give the empty list. The callers loop up to the
    // list's size, so for them it means there is nothing to compare or to store, and no error is
    // raised.
    if (!QFileInfo::exists(file) || !TiffFile::pageInfos(file, &infos)) return out;
    for (const TiffFile::PageInfo& info : infos) {
        // In TIFF, resolution unit 3 is dots per centimetre, so the value is multiplied by 2.54:
        // 118.11 per centimetre becomes 299.9994 dpi, which wholeNumber later stores as 300. With
        // other units the number is taken as it stands.
        const double perInch = info.resolutionUnit == 3 ? 2.54 : 1.0;
        out << Resolution{info.xResolution * perInch, info.yResolution * perInch};
    }
    return out;
}
// Whether the file is a TIFF whose every page the imaging layer reads within its limits;
// the reason when it is not.
[[nodiscard]] bool templateImageReadable(const QString& file, QString* reason)
{
    if (ImageFiles::kindOf(file) != ImageFiles::Kind::Tiff) {
        *reason = QFileInfo::exists(file) ? QStringLiteral("%1 is not a TIFF image").arg(file)
                                          : QStringLiteral("File not found: %1").arg(file);
        return false;
    }
    const int pages = ImageFiles::pageCount(file, reason);
    if (pages < 1) return false;
    // Each page is read, not only the first, because a file can open well and still hold a bad
    // page further on. Pages count from 1, and the first failure ends the loop with its page
    // number put before the reader's own text, as in "page 3: ...". The caller must pass a valid
    // reason pointer.
    for (int page = 1; page <= pages; ++page) {
        PixImage image;
        QString error;
        if (!ImageFiles::readPage(file, page, &image, nullptr, &error)) {
            *reason = QStringLiteral("page %1: %2").arg(page).arg(error);
            return false;
        }
    }
    return true;
}
QString dpiText(double value)
{
    // Up to ten significant digits and no trailing zeros: 300 is shown as "300" and 299.9994 as
    // "299.9994", so a small difference between two resolutions remains visible in the question
    // put to the operator.
    return QString::number(value, 'g', 10);
}
int32_t wholeNumber(double value)
{
    // Rounds to the nearest whole number. In the default rounding mode a half goes to the even
    // neighbour: 2.5 gives 2 and 3.5 gives 4.
    return int32_t(std::nearbyint(value));
}
} // namespace

// Builds the controls and connects them; no values are filled in here. Widgets made without a
// parent get one when their layout is installed in the group box, and the box itself is returned
// for the caller to place. The option buttons are appended to a member list, so a second run on
// the same form would leave six entries where the other methods count on three.
QWidget* ZDX_Form::buildTemplateTab()
{
    auto* box = new QGroupBox(QStringLiteral("Template Settings"));
    box->setObjectName(QStringLiteral("Tab_Frame_0"));
    Tab_Frame[0] = box;
    auto* layout = new QVBoxLayout(box);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Template:")));
    TemplateName_TextBox = new QLineEdit;
    TemplateName_TextBox->setObjectName(QStringLiteral("TemplateName_TextBox"));
    TemplateName_TextBox->setReadOnly(true);
    row->addWidget(TemplateName_TextBox, 1);
    ChooseTemplate_Button = new QPushButton(QStringLiteral("..."));
    ChooseTemplate_Button->setObjectName(QStringLiteral("ChooseTemplate_Button"));
    Reset_Button = new QPushButton(QStringLiteral("Reset"));
    Reset_Button->setObjectName(QStringLiteral("Reset_Button"));
    row->addWidget(ChooseTemplate_Button);
    row->addWidget(Reset_Button);
    layout->addLayout(row);

    Alignment_Frame = new QGroupBox(QStringLiteral("Page Alignment"));
    Alignment_Frame->setObjectName(QStringLiteral("Alignment_Frame"));
    auto* grid = new QGridLayout(Alignment_Frame);
    grid->addWidget(new QLabel(QStringLiteral("Page:")), 0, 0);
    TemplatePageNumber_ComboBox = new QComboBox;
    TemplatePageNumber_ComboBox->setObjectName(QStringLiteral("TemplatePageNumber_ComboBox"));
    grid->addWidget(TemplatePageNumber_ComboBox, 0, 1);
    ImagePath_Label = new QLabel;
    ImagePath_Label->setObjectName(QStringLiteral("ImagePath_Label"));
    grid->addWidget(ImagePath_Label, 0, 2, 1, 3);
    // The group makes the three options exclusive even though it is no widget and shows nothing.
    // Its parent is the form, which therefore deletes it.
    auto* group = new QButtonGroup(this);
    const char* captions[] = {"None", "Page margins", "Registration points"};
    for (int i = 0; i < 3; ++i) {
        auto* option = new QRadioButton(QLatin1String(captions[i]));
        option->setObjectName(QStringLiteral("TemplateAlignment_OptionButton_%1").arg(i));
        // The button's id, its place in TemplateAlignment_OptionButton and the page's
        // TemplateAlignmentType are the same number: 0 none, 1 page margins, 2 registration
        // points. Changing the order of the captions would change the meaning of stored
        // definitions.
        group->addButton(option, i);
        grid->addWidget(option, 1 + i, 0, 1, 2);
        TemplateAlignment_OptionButton << option;
    }
    const auto decimalBox = [](const char* name, bool readOnly) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QLatin1String(name));
        edit->setReadOnly(readOnly);
        edit->setMaximumWidth(80);
        return edit;
    };
    // The two resolutions are read-only because ReadTemplateResolutions takes them from the image
    // file. SaveTemplatePage does not look at these boxes.
    HR_TextBox = decimalBox("HR_TextBox", true);
    VR_TextBox = decimalBox("VR_TextBox", true);
    LeftMargin_TextBox = decimalBox("LeftMargin_TextBox", false);
    TopMargin_TextBox = decimalBox("TopMargin_TextBox", false);
    MinimumPoints_TextBox = decimalBox("MinimumPoints_TextBox", false);
    // Admits digits only, but also an empty box. The empty text fails the number conversion in
    // SaveTemplatePage, which then keeps the stored minimum.
    MinimumPoints_TextBox->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), MinimumPoints_TextBox));
    UsePageMargins_CheckBox = new QCheckBox(QStringLiteral("Enabled"));
    UsePageMargins_CheckBox->setObjectName(QStringLiteral("UsePageMargins_CheckBox"));
    grid->addWidget(new QLabel(QStringLiteral("HR")), 1, 2);
    grid->addWidget(HR_TextBox, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("VR")), 1, 4);
    grid->addWidget(VR_TextBox, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("LM")), 2, 2);
    grid->addWidget(LeftMargin_TextBox, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("TM")), 2, 4);
    grid->addWidget(TopMargin_TextBox, 2, 5);
    grid->addWidget(UsePageMargins_CheckBox, 2, 6);
    GetMargins_Button = new QPushButton(QStringLiteral("Get &Margins"));
    GetMargins_Button->setObjectName(QStringLiteral("GetMargins_Button"));
    GetMargins_Button->setAutoDefault(false);
    grid->addWidget(GetMargins_Button, 2, 7, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("Minimum points")), 3, 2);
    grid->addWidget(MinimumPoints_TextBox, 3, 3);
    SaveAlignment_Button = new QPushButton(QStringLiteral("Save Alignment"));
    SaveAlignment_Button->setObjectName(QStringLiteral("SaveAlignment_Button"));
    grid->addWidget(SaveAlignment_Button, 4, 0, 1, 2);
    LoadDebug_Button = new QPushButton(QStringLiteral("&Load Debug"));
    LoadDebug_Button->setObjectName(QStringLiteral("LoadDebug_Button"));
    LoadDebug_Button->setAutoDefault(false);
    grid->addWidget(LoadDebug_Button, 4, 2, 1, 2);
    DefineTemplate_Button = new QPushButton(QStringLiteral("Define Template"));
    DefineTemplate_Button->setObjectName(QStringLiteral("DefineTemplate_Button"));
    DefineTemplate_Button->setAutoDefault(false);
    grid->addWidget(DefineTemplate_Button, 4, 7, Qt::AlignRight);
    ImageType_Label = new QLabel;
    ImageType_Label->setObjectName(QStringLiteral("ImageType_Label"));
    grid->addWidget(ImageType_Label, 4, 4, 1, 3);
    grid->setColumnStretch(7, 1);
    layout->addWidget(Alignment_Frame);
    Template_PageView = new PageView;
    Template_PageView->setObjectName(QStringLiteral("Template_PageView"));
    Template_PageView->setFitMode(PageView::FitMode::Width);
    layout->addWidget(Template_PageView, 1);
    // An auto-default button in a dialog can be pressed by the Enter key. Switching this off keeps
    // Enter in a text box from opening a file dialog or starting a reset.
    for (QPushButton* b : {ChooseTemplate_Button, Reset_Button, SaveAlignment_Button})
        b->setAutoDefault(false);

    // idClicked comes from the operator's clicks and not from setChecked(), which is why
    // LoadTemplatePage calls EnableDisableTemplateControls itself after checking an option.
    connect(group, &QButtonGroup::idClicked, this, [this] { EnableDisableTemplateControls(); });
    // This signal also fires when code changes the index. FillTemplatePageNumbers therefore blocks
    // it while it rebuilds the list.
    connect(TemplatePageNumber_ComboBox, &QComboBox::currentIndexChanged, this,
            [this] { TemplatePageNumber_ComboBox_Click(); });
    connect(ChooseTemplate_Button, &QPushButton::clicked, this, [this] { ChooseTemplate_Button_Click(); });
    connect(Reset_Button, &QPushButton::clicked, this, [this] { Reset_Button_Click(); });
    connect(LoadDebug_Button, &QPushButton::clicked, this, [this] { LoadDebug_Button_Click(); });
    connect(DefineTemplate_Button, &QPushButton::clicked, this, [this] { DefineTemplate_Button_Click(); });
    connect(SaveAlignment_Button, &QPushButton::clicked, this, [this] { SaveTemplatePage(); });
    connect(GetMargins_Button, &QPushButton::clicked, this, [this] { GetMargins_Button_Click(); });
    return box;
}

// Once for each ZDX the window opens: a template image that cannot be read and values of
// the definition that no form can have are named to the operator. The window goes on with
// them (the page view stays empty; the values stay for the operator to correct).
void ZDX_Form::ReportUnusableDefinition()
{
    ZDX_Class* z = zdx();
    // Only the last name reported is remembered. Calling this twice for A gives one message, while
    // A, then B, then A again gives the message for A twice.
    if (!z || z->name() == m_reportedZDX) return;
    // Set before the checks, so a definition found to be in order is not examined again on the
    // next call either, and its image pages are not all read a second time.
    m_reportedZDX = z->name();
    QStringList parts;
    // A warning shown: what could not be looked at is logged.
    TrapAndGoOn(kTemplateModule, QStringLiteral("ReportUnusableDefinition"), [&] {
        const QString path = ZDXTemplateFullPath(*z);
        // A template file that does not exist is passed over here; only a file that is there but
        // cannot be read is reported.
        if (QString reason;
            !path.isEmpty() && QFileInfo::exists(path) && !templateImageReadable(path, &reason))
            parts << QStringLiteral("The template image ") + path + QStringLiteral(" cannot be read:\r\n") +
                         reason;
        // The second check is independent of the first, so one message can name both a bad image
        // and bad values. The parts are collected outside the trapped code: what was found before
        // a failure is still shown.
        const QStringList values = ZDX_Code::ImplausibleValues(*z);
        if (!values.isEmpty()) {
            const SettingsStore_Class* store = z->SettingsStore();
            parts << QStringLiteral("The ZDX \"") + z->name() + QStringLiteral("\" in ") +
                         (store ? store->FileName() : QString()) +
                         QStringLiteral(" holds values no form can have:\r\n") +
                         values.join(QStringLiteral("\r\n"));
        }
    });
    if (parts.isEmpty()) return;
    // Each part becomes a log entry of its own, while the operator gets them all in one box,
    // separated by a blank line.
    for (const QString& part : parts)
        Debug_Code::LogMessage(part, Debug_Code::Warning);
    MsgBox(parts.join(QStringLiteral("\r\n\r\n")), MsgBoxStyle::Exclamation);
}

// Follows the checked option only: type 1 opens the margin controls, type 2 the minimum points,
// and type 0 neither. It must run after every change of the option, whether by click or by
// LoadTemplatePage.
void ZDX_Form::EnableDisableTemplateControls()
{
    const bool margins = TemplateAlignment_OptionButton[1]->isChecked();
    const bool points = TemplateAlignment_OptionButton[2]->isChecked();
    for (QWidget* w :
         {static_cast<QWidget*>(LeftMargin_TextBox), static_cast<QWidget*>(TopMargin_TextBox),
          static_cast<QWidget*>(UsePageMargins_CheckBox), static_cast<QWidget*>(GetMargins_Button)})
        w->setEnabled(margins);
    MinimumPoints_TextBox->setEnabled(points);
}

// Opens the zone designer on the debug image if one has been loaded, otherwise on the template
// image. The designer's input is passed through the shared recognition and designer globals, so
// these have to be set before it is created.
void ZDX_Form::DefineTemplate_Button_Click()
{
    RecognitionGlobals& g = Recognition();
    const QString debug = ZDXDesigner().DebugImagePath;
    if (!debug.isEmpty()) {
        g.ZoneImagePath = debug;
        if (!QFileInfo::exists(debug)) {
            MsgBox(QStringLiteral("The debug file ") + debug + QStringLiteral(" can no longer be found!"),
                   MsgBoxStyle::Critical);
            return;
        }
    } else {
        ZDX_Class* z = zdx();
        if (!z) return;
        g.ZoneImagePath = QDir(RequireUserSettings().ZDXTemplatePath()).filePath(z->TemplatePath());
        // The name is tested as well as the file, because an empty name joined to the folder gives
        // the folder itself, which does exist. The path is built before the test since the message
        // quotes it.
        if (z->TemplatePath().isEmpty() || !QFileInfo::exists(g.ZoneImagePath)) {
            MsgBox(QStringLiteral("The template file ") + g.ZoneImagePath +
                       QStringLiteral(" can no longer be found!\r\nPlease browse to find the template file"),
                   MsgBoxStyle::Critical);
            return;
        }
    }
    // The combo box index starts at 0 and image pages at 1: the third entry, index 2, opens page
    // 3.
    g.ActiveZonePage = SelectedTemplatePageIndex() + 1;
    g.TemplateZoneMode = true;
    ZDXDesigner().TemplateObjectsMode = true;
    g.DefinedZones = QStringLiteral("0,0,0,0");
    {
        DefineZones_Form designer(this, this);
        designer.ShowForm(1);
    }
    g.TemplateZoneMode = false;
    ZDXDesigner().TemplateObjectsMode = false;
    QCoreApplication::processEvents();
}

void ZDX_Form::showAlignmentFrame()
{
    // The text box decides, so it must be filled or cleared before this is called. Cancelling a
    // file choice runs this too and leaves the frame as the current template requires.
    Alignment_Frame->setVisible(!TemplateName_TextBox->text().isEmpty());
}

int ZDX_Form::SelectedTemplatePageIndex() const
{
    // Gives -1 while the list is empty. Callers use the value as the index of the page object,
    // testing the pointer they get back, and add 1 where a page number of the image is needed.
    return TemplatePageNumber_ComboBox->currentIndex();
}

// Rebuilds the list from the ZDX's template page objects, not from the image file, so the objects
// must already match the image. It ends by showing the selected page and its values; with no pages
// it stops before that and leaves the view as it was.
void ZDX_Form::FillTemplatePageNumbers(bool keepSelection)
{
    ZDX_Class* z = zdx();
    // An empty list has index -1, which is raised to 0 so that the first page is chosen when there
    // was no selection to keep.
    const int remembered = keepSelection ? std::max(SelectedTemplatePageIndex(), 0) : 0;
    {
        const QSignalBlocker block(TemplatePageNumber_ComboBox);
        TemplatePageNumber_ComboBox->clear();
        const int pages = z ? int(z->TemplatePages().Count()) : 0;
        for (int i = 1; i <= pages; ++i)
            TemplatePageNumber_ComboBox->addItem(QString::number(i));
    }
    if (TemplatePageNumber_ComboBox->count() == 0) return;
    // The remembered page may be gone: with index 4 kept and a new template of 3 pages, min(4, 2)
    // selects index 2, the last page.
    TemplatePageNumber_ComboBox->setCurrentIndex(
        std::min(remembered, TemplatePageNumber_ComboBox->count() - 1));
    // Called directly because the signal cannot be relied on. Adding the first item to the empty
    // box already made index 0 current while signals were blocked, so setting index 0 again
    // changes nothing and emits nothing.
    TemplatePageNumber_ComboBox_Click();
}

void ZDX_Form::TemplatePageNumber_ComboBox_Click()
{
    if (TemplatePageNumber_ComboBox->count() == 0) return;
    // The selected page is stored as TemplatePageNumber: choosing one is a change, but
    // not the selection a load makes.
    if (mbLoadingZDX)
        mbLoadingZDX = false;
    else
        mbSettingsChanged = true;
    TrapAndGoOn(kTemplateModule, QStringLiteral("TemplatePageNumber_ComboBox_Click"), [&] {
        ImageControl page;
        // TemplateName_TextBox holds the full path, whereas the ZDX's TemplatePath holds the file
        // name alone. A page that cannot be loaded clears the view, so that the previous page's
        // image does not stand beside this page's values.
        if (page.load(TemplateName_TextBox->text(), SelectedTemplatePageIndex() + 1))
            Template_PageView->setImage(page.image());
        else
            Template_PageView->clear();
    });
    LoadTemplatePage();
}

// Copies the selected page object into the controls, replacing whatever was typed there. Edits
// that have not gone through SaveTemplatePage are lost when another page is selected.
void ZDX_Form::LoadTemplatePage()
{
    // Showing the page's alignment values.
    TrapAndGoOn(kTemplateModule, QStringLiteral("LoadTemplatePage"), [&] {
        ZDX_Class* z = zdx();
        const auto page = z ? z->TemplatePages().item_index(SelectedTemplatePageIndex()) : nullptr;
        if (!page) return;
        for (QRadioButton* option : TemplateAlignment_OptionButton)
            option->setEnabled(true);
        const int type = page->TemplateAlignmentType();
        // The type comes from the stored definition and is checked before it serves as an index
        // into the three buttons. Any other value leaves the options as they are.
        if (type >= 0 && type < 3) TemplateAlignment_OptionButton[type]->setChecked(true);
        EnableDisableTemplateControls();
        HR_TextBox->setText(QString::number(page->HorizontalResolution()));
        VR_TextBox->setText(QString::number(page->VerticalResolution()));
        LeftMargin_TextBox->setText(QString::number(page->LeftMargin()));
        TopMargin_TextBox->setText(QString::number(page->TopMargin()));
        UsePageMargins_CheckBox->setChecked(page->UsePageMargins());
        MinimumPoints_TextBox->setText(QString::number(page->MinimumPoints()));
    });
}

// Writes the controls back to the selected page object and marks the settings changed, but only if
// a value really differs. It does not write to a file.
void ZDX_Form::SaveTemplatePage()
{
    const QString proc = QStringLiteral("SaveTemplatePage");
    // isHidden() asks whether the frame itself was hidden, as it is without a template.
    // isVisible() would also be false when only another tab is in front, and the values would then
    // not be saved.
    if (Alignment_Frame->isHidden()) return;
    ZDX_Class* z = zdx();
    const auto page = z ? z->TemplatePages().item_index(SelectedTemplatePageIndex()) : nullptr;
    if (!page) return;
    // Stays -1 if no option is checked, and that value would then be compared with the page's type
    // and stored like any other.
    int option = -1;
    for (int i = 0; i < TemplateAlignment_OptionButton.size(); ++i)
        if (TemplateAlignment_OptionButton[i]->isChecked()) option = i;
    bool leftOk = false, topOk = false, pointsOk = false;
    const double left = LeftMargin_TextBox->text().toDouble(&leftOk);
    const double top = TopMargin_TextBox->text().toDouble(&topOk);
    const double points = MinimumPoints_TextBox->text().toDouble(&pointsOk);
    // Typed values are rounded before they are compared, as they would be when stored. With a
    // stored left margin of 12, the text "12.4" rounds to 12 and counts as unchanged. A text that
    // is no number also counts as unchanged, so on its own it causes neither a save nor a log
    // entry.
    const bool same = option == page->TemplateAlignmentType() &&
                      (!leftOk || wholeNumber(left) == page->LeftMargin()) &&
                      (!topOk || wholeNumber(top) == page->TopMargin()) &&
                      UsePageMargins_CheckBox->isChecked() == page->UsePageMargins() &&
                      (!pointsOk || wholeNumber(points) == page->MinimumPoints());
    if (same) return;
    page->setTemplateAlignmentType(option);
    // A text that is not a number leaves its property as it was.
    const struct
    {
        bool ok;
        double value;
        QLineEdit* box;
        void (ZDX_TemplatePage_Class::*set)(const int32_t&, int32_t);
    } numbers[] = {{leftOk, left, LeftMargin_TextBox, &ZDX_TemplatePage_Class::setLeftMargin},
                   {topOk, top, TopMargin_TextBox, &ZDX_TemplatePage_Class::setTopMargin},
                   {pointsOk, points, MinimumPoints_TextBox, &ZDX_TemplatePage_Class::setMinimumPoints}};
    for (const auto& n : numbers) {
        if (n.ok)
            ((*page).*n.set)(wholeNumber(n.value), 0);
        else
            Debug_Code::LogError(kTemplateModule, proc, QStringLiteral("Not a number: ") + n.box->text());
    }
    page->setUsePageMargins(UsePageMargins_CheckBox->isChecked());
    mbSettingsChanged = true;
}

// The printed area of the selected template page, measured by OCR: its left and top edges
// become the page's margins at once. The ZDX is not marked changed.
void ZDX_Form::GetMargins_Button_Click()
{
    if (!Trap(kTemplateModule, QStringLiteral("GetMargins_Button_Click"), [&] {
            ZDX_Class* z = zdx();
            const auto page = z ? z->TemplatePages().item_index(SelectedTemplatePageIndex()) : nullptr;
            if (!page) return;
            ImageControl work;
            const ZoneRect margins = OCR_Code::FindPageMarginsUsingOCR(work, TemplateName_TextBox->text(),
                                                                       SelectedTemplatePageIndex() + 1);
            // The page object is set first and the boxes are filled from it. Both then agree, so a
            // later SaveTemplatePage sees no difference in the margins.
            page->setLeftMargin(margins.Left, 0);
            page->setTopMargin(margins.Top, 0);
            LeftMargin_TextBox->setText(QString::number(page->LeftMargin()));
            TopMargin_TextBox->setText(QString::number(page->TopMargin()));
        }))
        MsgBox(QStringLiteral("The margins of the template page could not be measured."),
               MsgBoxStyle::Exclamation);
}

// Copies the resolutions of the image file into the page objects by position. The template path
// and the page objects must be in place before the call: image pages without an object are
// skipped, and if resolutionsOf returns nothing the stored values stay. The result is false only
// when the trapped code failed.
bool ZDX_Form::ReadTemplateResolutions()
{
    return Trap(kTemplateModule, QStringLiteral("ReadTemplateResolutions"), [&] {
        ZDX_Class* z = zdx();
        if (!z || z->TemplatePath().isEmpty()) return;
        const QString file = QDir(RequireUserSettings().ZDXTemplatePath()).filePath(z->TemplatePath());
        const QList<Resolution> pages = resolutionsOf(file);
        for (int i = 0; i < pages.size(); ++i) {
            if (const auto page = z->TemplatePages().item_index(i)) {
                page->setHorizontalResolution(wholeNumber(pages[i].x));
                page->setVerticalResolution(wholeNumber(pages[i].y));
            }
        }
    });
}

// Replaces the template image in two stages. First the chosen file is copied or converted, checked
// and matched in resolution inside a temporary folder; leaving at any point there keeps both the
// ZDX and the template folder's image as they were. Then the result is copied to the template
// folder and the ZDX's path, page objects and controls are brought into line with it.
void ZDX_Form::ChooseTemplate_Button_Click()
{
    const QString proc = QStringLiteral("ChooseTemplate_Button_Click");
    ZDX_Class* z = zdx();
    if (!z) return;
    UserSettings_Class& user = RequireUserSettings();
    const QString templateFolder = user.ZDXTemplatePath();
    // An empty path stands for no template yet. It skips the question about replacing, and later
    // gives an empty list of existing resolutions, so nothing is compared.
    const QString current =
        z->TemplatePath().isEmpty() ? QString() : QDir(templateFolder).filePath(z->TemplatePath());
    if (!current.isEmpty()) {
        if (!QFileInfo::exists(current)) {
            MsgBox(QStringLiteral("The template file ") + current +
                       QStringLiteral(" can no longer be found!\r\n") +
                       QStringLiteral("Please browse to find the template file"),
                   MsgBoxStyle::Exclamation);
        } else if (MsgBox(QStringLiteral(
                              "The template file already exists, do you want to replace the file with a "
                              "different image?"),
                          MsgBoxStyle::YesNo | MsgBoxStyle::Question) != MsgBoxResult::Yes) {
            return;
        }
    }
    Dialog_Class dialog;
    dialog.AddDocumentImageTypes();
    dialog.setDefaultFilter(1);
    dialog.setDefaultExtension(QStringLiteral(".tif"));
    dialog.setTitle(QStringLiteral("Browse and select the ZDX Master Form"));
    dialog.setInitialPath(templateFolder);
    if (!dialog.OpenFile(this, OpenFileFlags::FileMustExist | OpenFileFlags::PathMustExist) ||
        dialog.FilePath().isEmpty()) {
        showAlignmentFrame();
        return;
    }
    const QString chosen = dialog.FilePath();

    const ScreenPointer::Scope hourglass;
    // The chosen file is never changed: the work is done on a copy in a folder of our own.
    QTemporaryDir work(QDir(user.CachePath()).filePath(QStringLiteral("template-XXXXXX")));
    const QString working = work.filePath(z->name() + QStringLiteral(".tif"));
    bool ready = false;
    // Only the suffix "tif", in upper or lower case, takes the plain copy. "scan.TIF" is copied,
    // while "scan.tiff" goes through the conversion like a PDF or another image type.
    if (QFileInfo(chosen).suffix().toLower() != u"tif") {
        ImageControl control;
        JobSettings_Class* job = RequireSettings().CurrentJob();
        ready = work.isValid() &&
                Image_Code::ConvertToTif(chosen, working, job ? job->PDFImportResolution() : 200, control);
        if (!ready) {
            MsgBox(QStringLiteral(
                       "Failed to convert the template image to TIF format! Please try a TIF file instead."),
                   MsgBoxStyle::Critical);
            return;
        }
    } else {
        ready = work.isValid() && QFile::copy(chosen, working);
        if (!ready) {
            MsgBox(QStringLiteral("Error copying file to ") + working, MsgBoxStyle::Critical);
            return;
        }
    }
    // A file that is no readable image changes nothing: the template and its pages stay.
    if (QString reason; !templateImageReadable(working, &reason)) {
        MsgBox(QStringLiteral("The file ") + chosen +
                   QStringLiteral(" cannot be used as the template image:\r\n") +
                   reason.replace(working, chosen) + QStringLiteral("\r\nThe template has not been changed."),
               MsgBoxStyle::Critical);
        showAlignmentFrame();
        return;
    }
    QCoreApplication::processEvents();
    const int pages = TiffFile::pageCount(working);
    // Only a smaller page count needs consent, because the surplus page objects and their
    // alignment settings are deleted further down. More pages just add new objects.
    if (pages < z->TemplatePages().Count() &&
        MsgBox(QStringLiteral(
                   "The selected template has less pages than the previous template.  Continuing will "
                   "remove the extra page settings.  Continue?"),
               MsgBoxStyle::YesNo | MsgBoxStyle::Question) != MsgBoxResult::Yes) {
        showAlignmentFrame();
        return;
    }
    if (z->TemplatePages().Count() > 0) {
        // Pages beyond the existing template's last page have nothing to compare with.
        const QList<Resolution> existing = resolutionsOf(current);
        for (int i = 0; i < pages && i < existing.size(); ++i) {
            // Read again on each pass because a conversion on an earlier pass has rewritten the
            // whole working file. Take two template pages at 200x200 and a new image at 300x300:
            // page 1 asks and converts, and if page 2 then reads 200x200 it passes without a
            // second question.
            const QList<Resolution> now = resolutionsOf(working);
            if (i >= now.size()) break;
            if (now[i].x == existing[i].x && now[i].y == existing[i].y) continue;
            const int answer = MsgBox(
                QStringLiteral("The new template image cannot be loaded as is. It's resolution (") +
                    dpiText(now[i].x) + u'x' + dpiText(now[i].y) +
                    QStringLiteral(" dpi) is different to the template image resolution!\r\n") +
                    QStringLiteral(
                        "Do you want to convert the new template image resolution to match the existing "
                        "template image (i.e. ") +
                    dpiText(existing[i].x) + u'x' + dpiText(existing[i].y) + QStringLiteral(" dpi)"),
                MsgBoxStyle::YesNo | MsgBoxStyle::Question);
            if (answer != MsgBoxResult::Yes) return;
            ImageControl control;
            // The conversion reads the working file, so it writes to a second file, which is
            // copied over the first only after it has succeeded.
            const QString converted = work.filePath(QStringLiteral("converted.tif"));
            if (!Image_Code::ConvertTIFFtoVelmoraTIFF(working, converted, control, wholeNumber(existing[i].x),
                                                      wholeNumber(existing[i].y)) ||
                !Common_Functions::CopyFileOver(converted, working)) {
                MsgBox(QStringLiteral(
                           "Failed to convert the template image to TIF format! Please try a TIF file "
                           "instead."),
                       MsgBoxStyle::Critical);
                return;
            }
        }
    }
    // Named after the ZDX and not after the chosen file, so each new choice overwrites the image
    // stored earlier under that name.
    const QString destination = QDir(templateFolder).filePath(z->name() + QStringLiteral(".tif"));
    QDir().mkpath(templateFolder);
    if (!Common_Functions::CopyFileOver(working, destination)) {
        MsgBox(QStringLiteral("Error copying file to ") + destination, MsgBoxStyle::Critical);
        return;
    }
    MsgBox(QStringLiteral("The file has been copied to ") + destination, MsgBoxStyle::Information);
    // A template that could not be taken into the ZDX is told of.
    if (!Trap(kTemplateModule, proc, [&] {
            // Only the file name goes into the ZDX, and the folder comes from the user settings.
            // The path is set first because ReadTemplateResolutions finds the file through it; the
            // text box follows because the frame and the page view depend on it.
            z->setTemplatePath(QFileInfo(destination).fileName());
            TemplateName_TextBox->setText(destination);
            Reset_Button->setEnabled(true);
            ZDX_TempPage_Collection& pageObjects = z->TemplatePages();
            // A refused addition has to raise an error, as the count would not grow and the loop
            // would not end.
            while (pageObjects.Count() < pages)
                if (!pageObjects.AddNew(-1, -1))
                    Err::raise(Err::RefusedOperation, kTemplateModule,
                               QStringLiteral("A template page could not be added"));
            // Removes from the end so that the remaining pages keep their index and with it their
            // settings: going from 5 pages to 3 deletes index 4, then index 3.
            while (pageObjects.Count() > pages)
                pageObjects.Delete(pageObjects.Count() - 1);
            ImagePath_Label->setText(destination);
            if (!ReadTemplateResolutions())
                Err::raise(Err::RefusedOperation, kTemplateModule,
                           QStringLiteral("The resolutions of the template pages could not be read"));
            showAlignmentFrame();
            // Comes last, when the page objects, their resolutions and the path are all in place,
            // since it displays them. The page selected before stays selected if the new template
            // still has it.
            FillTemplatePageNumbers(true);
        }))
        MsgBox(
            QStringLiteral("The template ") + destination +
                QStringLiteral(" could not be taken into the ZDX completely; check its pages before saving."),
            MsgBoxStyle::Exclamation);
}

// Detaches the template from the ZDX after two confirmations and clears the zone of each field, as
// zone positions refer to the image. The image in the template folder and the ZDX's page objects
// are not removed here.
void ZDX_Form::Reset_Button_Click()
{
    if (MsgBox(QStringLiteral("Are you sure you want to reset the template filename?"),
               MsgBoxStyle::YesNo | MsgBoxStyle::Question) != MsgBoxResult::Yes)
        return;
    if (MsgBox(QStringLiteral("Are you sure you really sure?"), MsgBoxStyle::YesNo | MsgBoxStyle::Question) !=
        MsgBoxResult::Yes)
        return;
    if (!Trap(kTemplateModule, QStringLiteral("Reset_Button_Click"), [&] {
            ZDX_Class* z = zdx();
            if (!z) return;
            z->setTemplatePath(QString());
            for (const auto& field : z->Fields()) {
                field->setUseZoneAsImage(false);
                field->setZoneCoordinates(true);
                field->setZoneLeft(0);
                field->setZoneTop(0);
                field->setZoneRight(0);
                field->setZoneBottom(0);
                // Page numbers count from 1, so the cleared value is 1 while the coordinates go to
                // 0.
                field->setZonePageNumber(1);
                field->setZonePageLeftMargin(0);
                field->setZonePageTopMargin(0);
                field->setZDXRowsInZone(0);
            }
            TemplateName_TextBox->clear();
            Template_PageView->clear();
            ChooseTemplate_Button->setEnabled(true);
            // Nothing is left to reset; ChooseTemplate_Button_Click enables the button again once
            // a new template is set.
            Reset_Button->setEnabled(false);
            Alignment_Frame->setVisible(false);
        }))
        MsgBox(QStringLiteral("The template could not be reset completely."), MsgBoxStyle::Exclamation);
}

// Shows a sample image in place of the template and makes it the one DefineTemplate_Button_Click
// opens. The sample must have as many pages as the ZDX has page objects, and its resolutions are
// matched to the template's first, because zones are measured on the image. The ZDX itself is not
// altered.
void ZDX_Form::LoadDebug_Button_Click()
{
    ZDX_Class* z = zdx();
    if (!z) return;
    UserSettings_Class& user = RequireUserSettings();
    JobSettings_Class* job = RequireSettings().CurrentJob();
    // Debug images are looked up in a folder per job; without a job the name is empty and the
    // debug folder itself is used. It is created if missing, as converted samples are also written
    // there.
    const QString folder = QDir(user.DebugPath()).filePath(job ? job->name() : QString());
    QDir().mkpath(folder);
    Dialog_Class dialog;
    dialog.AddFileType(QStringLiteral("TIFF Images"), QStringLiteral("*.TIF"), true);
    dialog.setDefaultExtension(QStringLiteral(".tif"));
    dialog.setTitle(QStringLiteral("Browse and select the Debug Image"));
    dialog.setInitialPath(folder);
    if (!dialog.OpenFile(this, OpenFileFlags::FileMustExist | OpenFileFlags::PathMustExist) ||
        dialog.FilePath().isEmpty())
        return;
    QString path = dialog.FilePath();
    if (!QFileInfo::exists(path)) {
        MsgBox(QStringLiteral("Unable to display image, missing file ") + path, MsgBoxStyle::Critical);
        return;
    }
    const int pages = TiffFile::pageCount(path);
    if (pages != z->TemplatePages().Count()) {
        MsgBox(QStringLiteral("The number of pages in the debug image does not match the number of pages (") +
                   QString::number(pages) +
                   QStringLiteral(") in the template.\r\nPlease load the correct debug image!"),
               MsgBoxStyle::Critical);
        return;
    }
    const QList<Resolution> templatePages = resolutionsOf(TemplateName_TextBox->text());
    for (int i = 0; i < pages && i < templatePages.size(); ++i) {
        // The path can point to a converted file after an earlier pass, so the resolutions are
        // read again for each page.
        const QList<Resolution> debug = resolutionsOf(path);
        if (i >= debug.size()) break;
        if (debug[i].x == templatePages[i].x && debug[i].y == templatePages[i].y) continue;
        if (MsgBox(QStringLiteral("The debug image cannot be loaded as is. It's resolution (") +
                       dpiText(debug[i].x) + u'x' + dpiText(debug[i].y) +
                       QStringLiteral(" dpi) is different to the template image resolution!\r\n") +
                       QStringLiteral(
                           "Do you want to convert the debug image resolution to match the template image "
                           "(i.e. ") +
                       dpiText(templatePages[i].x) + u'x' + dpiText(templatePages[i].y) +
                       QStringLiteral(" dpi)"),
                   MsgBoxStyle::YesNo | MsgBoxStyle::Question) != MsgBoxResult::Yes)
            return;
        // The converted sample goes beside the debug images; the file chosen stays as it was.
        const QString converted = QDir(folder).filePath(QFileInfo(path).completeBaseName() +
                                                        QStringLiteral(" %1x%2 dpi.tif")
                                                            .arg(wholeNumber(templatePages[i].x))
                                                            .arg(wholeNumber(templatePages[i].y)));
        ImageControl control;
        if (!Image_Code::ConvertTIFFtoVelmoraTIFF(path, converted, control, wholeNumber(templatePages[i].x),
                                                  wholeNumber(templatePages[i].y))) {
            MsgBox(QStringLiteral("Unable to display image, missing file ") + converted,
                   MsgBoxStyle::Critical);
            return;
        }
        // From here on the converted file is the debug image: the remaining pages are compared in
        // it, and it is the one displayed and remembered.
        path = converted;
    }
    // Showing the debug image.
    TrapAndGoOn(kTemplateModule, QStringLiteral("LoadDebug_Button_Click"), [&] {
        // Opens the page on which the current field has its zone. Without a current field, or with
        // a stored page number below 1, page 1 is shown.
        const auto field = m_currentIndex >= 0 ? z->Fields().item_index(m_currentIndex) : nullptr;
        ImageControl page;
        if (page.load(path, field ? std::max(field->ZonePageNumber(), 1) : 1))
            Template_PageView->setImage(page.image());
        ImagePath_Label->setText(path);
        ImageType_Label->setText(QStringLiteral("Debug Image"));
        // From now on DefineTemplate_Button_Click prefers this path to the template.
        // TemplateName_TextBox keeps the template's path, so choosing a page number brings the
        // template image back into the view.
        ZDXDesigner().DebugImagePath = path;
    });
}
