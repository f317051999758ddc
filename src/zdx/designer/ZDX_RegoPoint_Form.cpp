/*
 * Edits one registration point of a template page and tries it out on an image. SetupForm names
 * the page and the point, and ShowDialog then loads the point into the controls and shows the area
 * to be searched. Refresh, Test and OK all start with SavePoint, because the cropping and
 * recognition calls are given the point and not the boxes; values saved for a refresh or test
 * therefore stay in the point even if the window is then cancelled. Test puts the position it
 * found into the X and Y boxes, and the next SavePoint stores it.
 */
#include "zdx/designer/ZDX_RegoPoint_Form.h"

#include "forms/FormControls_Code.h"
#include "forms/SettingsControlBinding.h"
#include "foundation/AppError.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/PageView.h"
#include "recognition/OCR_Code_RegoPoints.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_RegistrationPoints.h"
#include "settings/ZDX_TemplatePages.h"
#include "zdx/designer/ZDXDesignerGlobals.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
const QString kRegoPointFormModule = QStringLiteral("ZDX_RegoPoint_Form");

QLineEdit* regoDigitsBox(const QString& name)
{
    auto* box = new QLineEdit;
    box->setObjectName(name);
    // The pattern also accepts an empty box, which regoNumber fills in on saving. A validator
    // limits what is typed, not what setText puts in, and the box, as its parent, deletes it.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
    return box;
}

QCheckBox* regoCheck(const QString& caption, const QString& name)
{
    auto* box = new QCheckBox(caption);
    box->setObjectName(name);
    return box;
}

// A box's whole number; an empty box first takes its default text.
int32_t regoNumber(QLineEdit* box, const char* emptyText)
{
    // The default is written to the box too, so the user sees the value that is stored. A number
    // too large for an int reads as 0, because toInt gives 0 when it fails.
    if (box->text().trimmed().isEmpty()) box->setText(QLatin1String(emptyText));
    return box->text().trimmed().toInt();
}
} // namespace

ZDX_RegoPoint_Form::ZDX_RegoPoint_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ZDX_RegoPoint_Form"));
    setWindowTitle(QStringLiteral("Registration Point Settings"));
    auto* layout = new QVBoxLayout(this);

    auto* box = new QGroupBox(QStringLiteral("Zone"));
    auto* boxGrid = new QGridLayout(box);
    ZoneLeft_TextBox = regoDigitsBox(QStringLiteral("ZoneLeft_TextBox"));
    ZoneTop_TextBox = regoDigitsBox(QStringLiteral("ZoneTop_TextBox"));
    ZoneRight_TextBox = regoDigitsBox(QStringLiteral("ZoneRight_TextBox"));
    ZoneBottom_TextBox = regoDigitsBox(QStringLiteral("ZoneBottom_TextBox"));
    SearchAreaPercentage_TextBox = regoDigitsBox(QStringLiteral("SearchAreaPercentage_TextBox"));
    // Stands until loadControls writes the point's own percentage over it, as it does with the 100
    // for the match below.
    SearchAreaPercentage_TextBox->setText(QStringLiteral("150"));
    PointEnabled_CheckBox = regoCheck(QStringLiteral("Enabled"), QStringLiteral("PointEnabled_CheckBox"));
    SearchText_TextBox = new QLineEdit;
    SearchText_TextBox->setObjectName(QStringLiteral("SearchText_TextBox"));
    MatchPercentage_TextBox = regoDigitsBox(QStringLiteral("MatchPercentage_TextBox"));
    MatchPercentage_TextBox->setText(QStringLiteral("100"));
    const QList<QPair<const char*, QWidget*>> zoneRows = {
        {"Left", ZoneLeft_TextBox},
        {"Top", ZoneTop_TextBox},
        {"Right", ZoneRight_TextBox},
        {"Bottom", ZoneBottom_TextBox},
        {"Zone Search Area %", SearchAreaPercentage_TextBox},
        {"Search Text", SearchText_TextBox},
        {"% Match Required", MatchPercentage_TextBox}};
    for (int i = 0; i < zoneRows.size(); ++i) {
        boxGrid->addWidget(new QLabel(QLatin1String(zoneRows[i].first)), i, 0);
        boxGrid->addWidget(zoneRows[i].second, i, 1);
    }
    boxGrid->addWidget(PointEnabled_CheckBox, int(zoneRows.size()), 1);
    layout->addWidget(box);

    auto* enhance = new QGroupBox(QStringLiteral("Zone Enhancement Settings"));
    auto* enhanceGrid = new QGridLayout(enhance);
    ThickenLines_CheckBox =
        regoCheck(QStringLiteral("Thicken Lines"), QStringLiteral("ThickenLines_CheckBox"));
    ThinLines_CheckBox = regoCheck(QStringLiteral("Thin Lines"), QStringLiteral("ThinLines_CheckBox"));
    Despeckle_CheckBox =
        regoCheck(QStringLiteral("Despeckle (Pixels)"), QStringLiteral("Despeckle_CheckBox"));
    Negate_CheckBox = regoCheck(QStringLiteral("Negate / Invert"), QStringLiteral("Negate_CheckBox"));
    Deskew_CheckBox = regoCheck(QStringLiteral("Deskew"), QStringLiteral("Deskew_CheckBox"));
    DespecklePixels_TextBox = regoDigitsBox(QStringLiteral("DespecklePixels_TextBox"));
    ResizeHorizontally_TextBox = regoDigitsBox(QStringLiteral("ResizeHorizontally_TextBox"));
    ResizeVertically_TextBox = regoDigitsBox(QStringLiteral("ResizeVertically_TextBox"));
    enhanceGrid->addWidget(ThickenLines_CheckBox, 0, 0);
    enhanceGrid->addWidget(ThinLines_CheckBox, 0, 1);
    enhanceGrid->addWidget(Negate_CheckBox, 0, 2);
    enhanceGrid->addWidget(Deskew_CheckBox, 0, 3);
    enhanceGrid->addWidget(Despeckle_CheckBox, 1, 0);
    enhanceGrid->addWidget(DespecklePixels_TextBox, 1, 1);
    enhanceGrid->addWidget(new QLabel(QStringLiteral("Resize Horizontally %")), 2, 0);
    enhanceGrid->addWidget(ResizeHorizontally_TextBox, 2, 1);
    enhanceGrid->addWidget(new QLabel(QStringLiteral("Resize Vertically %")), 2, 2);
    enhanceGrid->addWidget(ResizeVertically_TextBox, 2, 3);
    enhanceGrid->addWidget(new QLabel(QStringLiteral("Convert colours (R,G,B)")), 3, 0);
    const char* colourCaptions[] = {"Start", "End", "To"};
    // Index 0 is the start of the colour range, 1 its end and 2 the replacement; loadControls and
    // SavePoint use the same order. The boxes fill grid rows 4 to 6, under the heading in row 3.
    for (int i = 0; i < 3; ++i) {
        enhanceGrid->addWidget(new QLabel(QLatin1String(colourCaptions[i])), 4 + i, 0);
        Colour_Red_Textbox << regoDigitsBox(QStringLiteral("Colour_Red_Textbox_%1").arg(i));
        Colour_Green_Textbox << regoDigitsBox(QStringLiteral("Colour_Green_Textbox_%1").arg(i));
        Colour_Blue_Textbox << regoDigitsBox(QStringLiteral("Colour_Blue_Textbox_%1").arg(i));
        enhanceGrid->addWidget(Colour_Red_Textbox[i], 4 + i, 1);
        enhanceGrid->addWidget(Colour_Green_Textbox[i], 4 + i, 2);
        enhanceGrid->addWidget(Colour_Blue_Textbox[i], 4 + i, 3);
    }
    layout->addWidget(enhance);

    auto* test = new QGroupBox(QStringLiteral("Test Point Results"));
    auto* testGrid = new QGridLayout(test);
    Before_ImagXpress = new PageView;
    Before_ImagXpress->setObjectName(QStringLiteral("Before_ImagXpress"));
    After_ImagXpress = new PageView;
    After_ImagXpress->setObjectName(QStringLiteral("After_ImagXpress"));
    for (PageView* view : {Before_ImagXpress, After_ImagXpress}) {
        view->setMinimumSize(200, 100);
        view->setFitMode(PageView::FitMode::Window);
    }
    testGrid->addWidget(new QLabel(QStringLiteral("Point Before Image Enhancement")), 0, 0);
    testGrid->addWidget(new QLabel(QStringLiteral("Point After Image Enhancement")), 0, 1);
    testGrid->addWidget(Before_ImagXpress, 1, 0);
    testGrid->addWidget(After_ImagXpress, 1, 1);
    FoundText_TextBox = new QLineEdit;
    FoundText_TextBox->setObjectName(QStringLiteral("FoundText_TextBox"));
    FoundText_TextBox->setReadOnly(true);
    Conf_Textbox = new QLineEdit;
    Conf_Textbox->setObjectName(QStringLiteral("Conf_Textbox"));
    Conf_Textbox->setReadOnly(true);
    // Unlike the zone boxes, X and Y have no validator, so a minus sign can be typed; SavePoint
    // decides whether the text is a whole number.
    X_TextBox = new QLineEdit;
    X_TextBox->setObjectName(QStringLiteral("X_TextBox"));
    Y_TextBox = new QLineEdit;
    Y_TextBox->setObjectName(QStringLiteral("Y_TextBox"));
    auto* results = new QHBoxLayout;
    for (const auto& [caption, control] :
         QList<QPair<const char*, QLineEdit*>>{{"Found Text", FoundText_TextBox},
                                               {"Conf %", Conf_Textbox},
                                               {"X", X_TextBox},
                                               {"Y", Y_TextBox}}) {
        results->addWidget(new QLabel(QLatin1String(caption)));
        results->addWidget(control);
    }
    testGrid->addLayout(results, 2, 0, 1, 2);
    layout->addWidget(test);

    auto* buttons = new QHBoxLayout;
    Test_Button = new QPushButton(QStringLiteral("&Test"));
    Test_Button->setObjectName(QStringLiteral("Test_Button"));
    Refresh_Button = new QPushButton(QStringLiteral("&Refresh"));
    Refresh_Button->setObjectName(QStringLiteral("Refresh_Button"));
    OK_Button = new QPushButton(QStringLiteral("&OK"));
    OK_Button->setObjectName(QStringLiteral("OK_Button"));
    Cancel_Button = new QPushButton(QStringLiteral("&Cancel"));
    Cancel_Button->setObjectName(QStringLiteral("Cancel_Button"));
    for (QPushButton* b : {Test_Button, Refresh_Button, OK_Button, Cancel_Button}) {
        // Keeps the dialog from pressing a button of its own choice on Enter; eventFilter decides
        // what Enter does in the boxes it watches.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    connect(Test_Button, &QPushButton::clicked, this, [this] { Test_Button_Click(); });
    connect(Refresh_Button, &QPushButton::clicked, this, [this] { Refresh_Button_Click(); });
    connect(OK_Button, &QPushButton::clicked, this, [this] {
        // A point not taken was told of: the window stays open on it.
        if (!SavePoint()) return;
        TrapQuietlyAndGoOn([&] { FormControls_Code::SaveFormPosition(*this, objectName()); });
        accept();
    });
    connect(Cancel_Button, &QPushButton::clicked, this, [this] {
        TrapQuietlyAndGoOn([&] { FormControls_Code::SaveFormPosition(*this, objectName()); });
        reject();
    });
    // Enter presses Refresh in the box and search-area boxes and Test in the search text.
    for (QLineEdit* b : {ZoneLeft_TextBox, ZoneTop_TextBox, ZoneRight_TextBox, ZoneBottom_TextBox,
                         SearchAreaPercentage_TextBox, SearchText_TextBox})
        b->installEventFilter(this);
}

ZDX_RegoPoint_Form::~ZDX_RegoPoint_Form() = default;

// Sees key presses before the watched boxes do. Return and the keypad's Enter are both handled,
// and returning true ends the event here, so that neither the box nor the dialog acts on it again.
// Everything else goes to the base class.
bool ZDX_RegoPoint_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == SearchText_TextBox)
                Test_Button->click();
            else
                Refresh_Button->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Stores its arguments and no more; the controls are filled in ShowDialog. The page number counts
// from 1, as templateResolution takes 1 off it for the collection index.
void ZDX_RegoPoint_Form::SetupForm(int32_t pageNumber, const std::shared_ptr<ZDX_Point_Class>& point)
{
    m_page = pageNumber;
    m_point = point;
}

// Without a point it returns at once and no window appears. The steps before the modal loop are
// trapped one by one, so a failed position or title does not stop the values from loading.
void ZDX_RegoPoint_Form::ShowDialog()
{
    if (!m_point) return;
    TrapQuietlyAndGoOn([&] { FormControls_Code::PositionFormFromSettings(*this, objectName(), false); });
    // Index() counts from 0, so the first point is titled Registration Point 1.
    TrapQuietlyAndGoOn(
        [&] { setWindowTitle(QStringLiteral("Registration Point %1").arg(m_point->Index() + 1)); });
    TrapQuietlyAndGoOn([&] { loadControls(); });
    TrapQuietlyAndGoOn([&] { showSearchArea(); });
    ShowModal(*this);
}

// Copies the point into the boxes, with SavePoint as its counterpart: an editable setting added to
// one has to be added to the other, or its edits are lost or a wrong value is written back. The
// found text is shown here but not saved, and the confidence box is left for Test to fill.
void ZDX_RegoPoint_Form::loadControls()
{
    ZDX_Point_Class& p = *m_point;
    ZoneLeft_TextBox->setText(QString::number(p.Left()));
    ZoneTop_TextBox->setText(QString::number(p.Top()));
    ZoneRight_TextBox->setText(QString::number(p.Right()));
    ZoneBottom_TextBox->setText(QString::number(p.bottom()));
    SearchAreaPercentage_TextBox->setText(QString::number(p.SearchAreaPercent()));
    PointEnabled_CheckBox->setChecked(p.PointEnabled());
    SearchText_TextBox->setText(p.SearchText());
    MatchPercentage_TextBox->setText(QString::number(p.MatchPercentageRequired()));
    FoundText_TextBox->setText(p.FoundText());
    X_TextBox->setText(QString::number(p.posX()));
    Y_TextBox->setText(QString::number(p.posY()));
    ThickenLines_CheckBox->setChecked(p.ThickenLines());
    ThinLines_CheckBox->setChecked(p.ThinLines());
    Despeckle_CheckBox->setChecked(p.Despeckle());
    DespecklePixels_TextBox->setText(QString::number(p.DespecklePixels()));
    Deskew_CheckBox->setChecked(p.Deskew());
    Negate_CheckBox->setChecked(p.Negate());
    ResizeHorizontally_TextBox->setText(QString::number(p.ResizeHorizontally()));
    ResizeVertically_TextBox->setText(QString::number(p.ResizeVertically()));
    const int32_t red[] = {p.ColourRedStart(), p.ColourRedEnd(), p.ColourRedReplace()};
    const int32_t green[] = {p.ColourGreenStart(), p.ColourGreenEnd(), p.ColourGreenReplace()};
    const int32_t blue[] = {p.ColourBlueStart(), p.ColourBlueEnd(), p.ColourBlueReplace()};
    for (int i = 0; i < 3; ++i) {
        Colour_Red_Textbox[i]->setText(QString::number(red[i]));
        Colour_Green_Textbox[i]->setText(QString::number(green[i]));
        Colour_Blue_Textbox[i]->setText(QString::number(blue[i]));
    }
}

// Writes the editable controls to the point and returns false if a text is refused or a value
// cannot be taken. With no point there is nothing to save, and true lets the caller carry on.
bool ZDX_RegoPoint_Form::SavePoint()
{
    if (!m_point) return true;
    // A text the settings file cannot hold is refused before anything is taken.
    if (SettingsBinding::RefuseUnstorableBox(this)) return false;
    ZDX_Point_Class& p = *m_point;
    // Caps a colour part at 255 and corrects the box as well: 300 is stored and shown as 255, 255
    // stays, and a blank becomes 0.
    const auto colour = [](QLineEdit* box) {
        int32_t v = regoNumber(box, "0");
        if (v >= 256) {
            box->setText(QStringLiteral("255"));
            v = 255;
        }
        return v;
    };
    // An error left from earlier work could otherwise be given as the reason below.
    Err::clear();
    const bool taken = Trap(kRegoPointFormModule, QStringLiteral("SavePoint"), [&] {
        // The setters run in this order with no undo, so those before a failing one have already
        // changed the point.
        p.setLeft(regoNumber(ZoneLeft_TextBox, "0"));
        p.setTop(regoNumber(ZoneTop_TextBox, "0"));
        p.setRight(regoNumber(ZoneRight_TextBox, "0"));
        p.setbottom(regoNumber(ZoneBottom_TextBox, "0"));
        // A blank here becomes 100, the lowest percentage Test_Button_Click accepts, and not the
        // 150 set in the constructor.
        p.setSearchAreaPercent(regoNumber(SearchAreaPercentage_TextBox, "100"));
        p.setPointEnabled(PointEnabled_CheckBox->isChecked());
        p.setSearchText(SearchText_TextBox->text());
        p.setMatchPercentageRequired(regoNumber(MatchPercentage_TextBox, "100"));
        // An X or Y box that is not a whole number leaves the stored anchor as it is.
        bool ok = false;
        const int32_t x = X_TextBox->text().trimmed().toInt(&ok);
        if (ok) p.setposX(x);
        // toInt sets ok afresh at each call, so a bad X does not keep a good Y from being stored:
        // with X blank and Y 40, just posY changes.
        const int32_t y = Y_TextBox->text().trimmed().toInt(&ok);
        if (ok) p.setposY(y);
        p.setThickenLines(ThickenLines_CheckBox->isChecked());
        p.setThinLines(ThinLines_CheckBox->isChecked());
        p.setDespeckle(Despeckle_CheckBox->isChecked());
        p.setDespecklePixels(regoNumber(DespecklePixels_TextBox, "1"));
        p.setDeskew(Deskew_CheckBox->isChecked());
        p.setNegate(Negate_CheckBox->isChecked());
        p.setResizeHorizontally(regoNumber(ResizeHorizontally_TextBox, "0"));
        p.setResizeVertically(regoNumber(ResizeVertically_TextBox, "0"));
        p.setColourRedStart(colour(Colour_Red_Textbox[0]));
        p.setColourRedEnd(colour(Colour_Red_Textbox[1]));
        p.setColourRedReplace(colour(Colour_Red_Textbox[2]));
        p.setColourGreenStart(colour(Colour_Green_Textbox[0]));
        p.setColourGreenEnd(colour(Colour_Green_Textbox[1]));
        p.setColourGreenReplace(colour(Colour_Green_Textbox[2]));
        p.setColourBlueStart(colour(Colour_Blue_Textbox[0]));
        p.setColourBlueEnd(colour(Colour_Blue_Textbox[1]));
        p.setColourBlueReplace(colour(Colour_Blue_Textbox[2]));
    });
    if (!taken) {
        const QString why = Err::current().description.trimmed();
        SettingsBinding::TellNotSaved(QStringLiteral("The registration point"),
                                      why.isEmpty() ? QStringLiteral("a value could not be taken") : why);
    }
    return taken;
}

// A debug image path, when set, wins over the template of the current ZDX. Otherwise the template
// path is joined to the user's template folder, and QDir::filePath returns it unchanged if it is
// already absolute. With no ZDX the result is an empty string, which the callers pass on as it is.
QString ZDX_RegoPoint_Form::PointImagePath()
{
    const QString debug = ZDXDesigner().DebugImagePath;
    if (!debug.isEmpty()) return debug;
    VelmoraSettings_Class* root = SettingsIfLoaded();
    ZDX_Class* z = root ? root->CurrentZDX() : nullptr;
    if (!z) return QString();
    return QDir(RequireUserSettings().ZDXTemplatePath()).filePath(z->TemplatePath());
}

// Both values start at 0 and stay so when there is no current ZDX or no such page, so the callers
// do not have to set them first.
void ZDX_RegoPoint_Form::templateResolution(int32_t* hr, int32_t* vr) const
{
    *hr = *vr = 0;
    VelmoraSettings_Class* root = SettingsIfLoaded();
    ZDX_Class* z = root ? root->CurrentZDX() : nullptr;
    if (!z) return;
    if (const auto page = z->TemplatePages().item_index(m_page - 1)) {
        *hr = page->HorizontalResolution();
        *vr = page->VerticalResolution();
    }
}

// Shows the crop for the point as saved, not as typed. Clearing the view when no image comes back
// keeps the previous area from being taken for this one.
void ZDX_RegoPoint_Form::showSearchArea()
{
    if (!m_point) return;
    int32_t hr = 0, vr = 0;
    templateResolution(&hr, &vr);
    ImageControl area;
    OCR_Code::CropAnShowPoint(area, *m_point, hr, vr, PointImagePath(), m_page);
    if (area.hasImage())
        Before_ImagXpress->setImage(area.image());
    else
        Before_ImagXpress->clear();
}

// A refused save leaves the old picture in place; after a good one the new zone and percentage are
// the ones drawn.
void ZDX_RegoPoint_Form::Refresh_Button_Click()
{
    if (!SavePoint()) return;
    TrapQuietlyAndGoOn([&] { showSearchArea(); });
}

// Runs the recognition on the saved point and shows its outcome. The save comes before the checks
// because they read the point: a search area box left blank has become 100 by then and passes.
void ZDX_RegoPoint_Form::Test_Button_Click()
{
    if (!SavePoint()) return;
    // SavePoint returns true when there is no point, so this has to be tested separately before
    // the dereference.
    if (!m_point) return;
    ZDX_Point_Class& p = *m_point;
    // Four zeros mean that no zone was entered. Some zero sides are fine: 0, 0, 200, 50 goes on to
    // the next check.
    if (p.Left() == 0 && p.Top() == 0 && p.Right() == 0 && p.bottom() == 0) {
        MsgBox(QStringLiteral("Please define the zone first!"), MsgBoxStyle::Critical);
        return;
    }
    if (p.SearchAreaPercent() < 100) {
        MsgBox(QStringLiteral("Invalid search area percentage specified, must be >= 100!"),
               MsgBoxStyle::Critical);
        return;
    }
    ScreenPointer::Scope hourglass;
    int32_t hr = 0, vr = 0;
    templateResolution(&hr, &vr);
    ImageControl work;
    ImageControl after;
    QString found;
    int32_t confidence = 0;
    // One call delivers four results: the position as the return value, and the enhanced image,
    // the text and the confidence through its last arguments.
    const ImagePoint at =
        OCR_Code::CropAndGetPoint(work, p, hr, vr, PointImagePath(), m_page, &after, found, confidence);
    if (after.hasImage()) After_ImagXpress->setImage(after.image());
    FoundText_TextBox->setText(found);
    Conf_Textbox->setText(QString::number(confidence));
    // These lines fill the boxes and not the point, which takes the position when SavePoint next
    // runs, on OK for instance. The user can still correct it before that.
    X_TextBox->setText(QString::number(at.X));
    Y_TextBox->setText(QString::number(at.Y));
    // After a test, OK needs both a search text and some text found, whatever the confidence. A
    // test that finds nothing leaves OK disabled until a later test finds text, so changing the
    // boxes alone does not bring it back.
    OK_Button->setEnabled(!SearchText_TextBox->text().trimmed().isEmpty() && !found.trimmed().isEmpty());
}
