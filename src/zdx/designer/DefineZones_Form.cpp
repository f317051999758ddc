/*
 * Runs a modal window in which rectangles over a page image stand for objects of the current ZDX.
 * The layer view's signals drive it: a release after drawing creates an object, a move writes the
 * new sides, a selection enables the tools. A tag of one letter and a 1-based number links a
 * rectangle to its object. InitialiseZones empties the layer and RedrawZones rebuilds it from the
 * model, so element ids do not outlive a redraw. Page, image path and zone list are shared through
 * Recognition(). In mode 1 the model is the result; in other modes closing writes the rectangles
 * to DefinedZones.
 */
#include "zdx/designer/DefineZones_Form.h"

#include "forms/FormControls_Code.h"
#include "forms/InputBox_Dialog.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "platform/annotate/ZoneLayerView.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/PageView.h"
#include "recognition/OCRGlobals.h"
#include "recognition/OCR_Code_OMR.h"
#include "recognition/OCR_Code_Page.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_OMRGroups.h"
#include "settings/ZDX_TemplatePages.h"
#include "zdx/designer/DefineOMRGroupZones_Form.h"
#include "zdx/designer/DefineZones_Code.h"
#include "zdx/designer/OMRSettings_Form.h"
#include "zdx/designer/ZDXDesignerGlobals.h"
#include "zdx/designer/ZDX_Field_Form.h"
#include "zdx/designer/ZDX_Form.h"
#include "zdx/designer/ZDX_OMR_Group_Form.h"
#include "zdx/designer/ZDX_RegoPoint_Form.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {
const QString kDefineZonesModule = QStringLiteral("DefineZones_Form");
const QString kDefineZonesPositionKey = QStringLiteral("DefineZones");
// The design size: 11430 by 8625 twips.
constexpr int kDefineZonesDesignWidth = 762;
// At 15 twips to the pixel (1440 to the inch, 96 pixels to the inch) 11430 / 15 = 762 and 8625 /
// 15 = 575.
constexpr int kDefineZonesDesignHeight = 575;
constexpr double kDefineZonesZoomStep = 1.3;

// How one object type appears: its text in the type list, the letter that begins its tags and its
// outline colour.
struct DesignerTypeLook
{
    const char* text;
    QChar tag;
    QColor colour;
};
// The row number is also the combo box index and the Type... value: Form_Load fills the list in
// this order, and the drawing code indexes the table with both. A new or moved row has to keep the
// three in step.
const DesignerTypeLook kDesignerTypes[] = {
    {"Data", u'Z', QColor(255, 0, 0)},
    {"Group", u'G', QColor(0, 255, 0)},
    {"Omit", u'O', QColor(0, 255, 255)},
    {"Rego", u'R', QColor(255, 0, 255)},
};

// The caption needs a name in front of its " - ", so a fixed one stands in when the application
// has none set.
QString designerAppTitle()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Velmora") : name;
}

// Keeps the right and bottom sides as left + width and top + height. Sides 10 and 50 give a width
// of 40, and rightOf returns 50 again; QRect::right() would give 49, because it counts the last
// pixel inside. Read the sides back with rightOf and bottomOf, or a zone shrinks by a pixel on
// each round trip.
QRect edgesRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return QRect(left, top, right - left, bottom - top);
}
int32_t rightOf(const QRect& r)
{
    return r.x() + r.width();
}
int32_t bottomOf(const QRect& r)
{
    return r.y() + r.height();
}

// The button is made without a parent; the layout it is added to in buildWindow hands it to the
// dialog, which then owns it.
QPushButton* designerButton(const QString& caption, const QString& name, const QString& tip = QString())
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    // In a QDialog a push button is auto-default, so Enter could click whichever of them Qt picks.
    // Turned off, Enter in the window starts no tool.
    b->setAutoDefault(false);
    if (!tip.isEmpty()) b->setToolTip(tip);
    return b;
}
} // namespace

// admin may be null, as it is for the form made in Install, so each use of m_admin is guarded. The
// form does not delete it.
DefineZones_Form::DefineZones_Form(ZDX_Form* admin, QWidget* parent) : QDialog(parent), m_admin(admin)
{
    setObjectName(QStringLiteral("DefineZones_Form"));
    buildWindow();
}

DefineZones_Form::~DefineZones_Form() = default;

// Hands the recognition code a callback that opens the designer in mode 0, without an Admin
// window. The form lives on the stack of the callback, so this relies on ShowForm returning after
// the window has closed; the caller then finds the zones in Recognition().DefinedZones.
void DefineZones_Form::Install()
{
    OCR_Code::SetZoneDesigner([] {
        DefineZones_Form form(nullptr, QApplication::activeWindow());
        form.ShowForm(0);
    });
}

// Creates the widgets, lays them out and connects them. Runs once, from the constructor; what
// depends on the mode or the page is set later in Form_Load.
void DefineZones_Form::buildWindow()
{
    picOCRzones = new PageView(this);
    picOCRzones->setObjectName(QStringLiteral("picOCRzones"));
    // The layer is built on top of the page view and reports the mouse, so the handlers are
    // connected to it and not to picOCRzones, even those that draw the page's rubber band.
    notNotate = new ZoneLayerView(picOCRzones);
    notNotate->setObjectName(QStringLiteral("notNotate"));

    Dimensions_Label = new QLabel;
    Dimensions_Label->setObjectName(QStringLiteral("Dimensions_Label"));
    ZoneName_Label = new QLabel;
    ZoneName_Label->setObjectName(QStringLiteral("ZoneName_Label"));

    Select_Button =
        designerButton(QStringLiteral("Select"), QStringLiteral("Select_Button"), QStringLiteral("Select"));
    Add_Button = designerButton(QStringLiteral("Add"), QStringLiteral("Add_Button"), QStringLiteral("Draw"));
    Delete_Button =
        designerButton(QStringLiteral("Del"), QStringLiteral("Delete_Button"), QStringLiteral("Delete"));
    Modify_Button =
        designerButton(QStringLiteral("P"), QStringLiteral("Modify_Button"), QStringLiteral("Properties"));
    Trash_Button = designerButton(QStringLiteral("Trash"), QStringLiteral("Trash_Button"),
                                  QStringLiteral("Delete all of this type on the page"));
    Move_Button =
        designerButton(QStringLiteral("M"), QStringLiteral("Move_Button"), QStringLiteral("Move all fields"));
    Resize_OMR_Zones_Button = designerButton(QStringLiteral("R"), QStringLiteral("Resize_OMR_Zones_Button"),
                                             QStringLiteral("Adjust the OMR zones"));
    Reorder_Button = designerButton(QStringLiteral("123"), QStringLiteral("Reorder_Button"),
                                    QStringLiteral("Renumber the fields"));
    Defaults_Button = designerButton(QStringLiteral("&Defaults"), QStringLiteral("Defaults_Button"));
    ObjectType_Label = new QLabel(QStringLiteral("Type:"));
    ObjectType_Label->setObjectName(QStringLiteral("ObjectType_Label"));
    ObjectType_ComboBox = new QComboBox;
    ObjectType_ComboBox->setObjectName(QStringLiteral("ObjectType_ComboBox"));
    ZoomIn_Button =
        designerButton(QStringLiteral("+"), QStringLiteral("ZoomIn_Button"), QStringLiteral("Zoom in"));
    ZoomOut_Button =
        designerButton(QStringLiteral("-"), QStringLiteral("ZoomOut_Button"), QStringLiteral("Zoom out"));
    PrevPage_Button = designerButton(QStringLiteral("<"), QStringLiteral("PrevPage_Button"),
                                     QStringLiteral("Previous page"));
    NextPage_Button =
        designerButton(QStringLiteral(">"), QStringLiteral("NextPage_Button"), QStringLiteral("Next page"));
    PageNumber_Textbox = new QLineEdit;
    PageNumber_Textbox->setObjectName(QStringLiteral("PageNumber_Textbox"));
    PageNumber_Textbox->setReadOnly(true);
    PageNumber_Textbox->setMaximumWidth(50);
    Close_Button = designerButton(QStringLiteral("&Close"), QStringLiteral("Close_Button"));

    mnuPopup = new QMenu(this);
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    mnuZoomArea = mnuPopup->addAction(QStringLiteral("&Zoom"));
    mnuZoomArea->setObjectName(QStringLiteral("mnuZoomArea"));
    mnuPopupRuler = mnuPopup->addAction(QStringLiteral("&Ruler"));
    mnuPopupRuler->setObjectName(QStringLiteral("mnuPopupRuler"));

    FormLaunch_Timer = new QTimer(this);
    FormLaunch_Timer->setObjectName(QStringLiteral("FormLaunch_Timer"));
    // Just a starting value: elementDoubleClicked calls start(50), which replaces the interval
    // with 50 ms.
    FormLaunch_Timer->setInterval(2000);

    auto* layout = new QVBoxLayout(this);
    // The stretch of 1 gives the page all the spare height when the window grows; the rows below
    // keep their own.
    layout->addWidget(picOCRzones, 1);
    auto* labels = new QHBoxLayout;
    labels->addWidget(Dimensions_Label, 1);
    labels->addWidget(ZoneName_Label, 1);
    layout->addLayout(labels);
    auto* tools = new QHBoxLayout;
    // The casts give the braced list one element type. Without them the compiler cannot deduce a
    // type from a mix of buttons, labels and combo boxes.
    for (QWidget* w :
         {static_cast<QWidget*>(Select_Button), static_cast<QWidget*>(Add_Button),
          static_cast<QWidget*>(Delete_Button), static_cast<QWidget*>(Modify_Button),
          static_cast<QWidget*>(Trash_Button), static_cast<QWidget*>(Move_Button),
          static_cast<QWidget*>(Resize_OMR_Zones_Button), static_cast<QWidget*>(ObjectType_Label),
          static_cast<QWidget*>(ObjectType_ComboBox), static_cast<QWidget*>(Defaults_Button)})
        tools->addWidget(w);
    tools->addStretch(1);
    layout->addLayout(tools);
    auto* bottom = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(Reorder_Button), static_cast<QWidget*>(ZoomIn_Button),
                       static_cast<QWidget*>(ZoomOut_Button), static_cast<QWidget*>(PrevPage_Button),
                       static_cast<QWidget*>(PageNumber_Textbox), static_cast<QWidget*>(NextPage_Button)})
        bottom->addWidget(w);
    bottom->addStretch(1);
    bottom->addWidget(Close_Button);
    layout->addLayout(bottom);
    setMinimumSize(kDefineZonesDesignWidth, kDefineZonesDesignHeight);
    resize(kDefineZonesDesignWidth, kDefineZonesDesignHeight);

    connect(Select_Button, &QPushButton::clicked, this, [this] { Select_Button_Click(); });
    connect(Add_Button, &QPushButton::clicked, this, [this] { Add_Button_Click(); });
    connect(Delete_Button, &QPushButton::clicked, this, [this] { Delete_Button_Click(); });
    connect(Modify_Button, &QPushButton::clicked, this, [this] { Modify_Button_Click(); });
    connect(Trash_Button, &QPushButton::clicked, this, [this] { Trash_Button_Click(); });
    connect(Move_Button, &QPushButton::clicked, this, [this] { Move_Button_Click(); });
    connect(Resize_OMR_Zones_Button, &QPushButton::clicked, this,
            [this] { Resize_OMR_Zones_Button_Click(); });
    connect(Reorder_Button, &QPushButton::clicked, this, [this] { Reorder_Button_Click(); });
    connect(Defaults_Button, &QPushButton::clicked, this, [this] { Defaults_Button_Click(); });
    connect(ZoomIn_Button, &QPushButton::clicked, this, [this] { ZoomIn_Button_Click(); });
    connect(ZoomOut_Button, &QPushButton::clicked, this, [this] { ZoomOut_Button_Click(); });
    connect(PrevPage_Button, &QPushButton::clicked, this, [this] { PrevPage_Button_Click(); });
    connect(NextPage_Button, &QPushButton::clicked, this, [this] { NextPage_Button_Click(); });
    connect(Close_Button, &QPushButton::clicked, this, [this] { Close_Button_Click(); });
    // activated fires when the operator picks an entry, not on setCurrentIndex. Code that sets the
    // index itself, as Form_Load does, has to call ObjectType_ComboBox_Click by hand.
    connect(ObjectType_ComboBox, &QComboBox::activated, this, [this] { ObjectType_ComboBox_Click(); });
    connect(FormLaunch_Timer, &QTimer::timeout, this, [this] { FormLaunch_Timer_Timer(); });
    // Prepares a zoom by area: the next left press starts a rubber band in bandPressed, and
    // bandReleased zooms to it and turns pass-through off. While pass-through is on,
    // m_skipNextBand does not swallow that press.
    connect(mnuZoomArea, &QAction::triggered, this, [this] {
        m_areaMode = true;
        notNotate->setPassThrough(true);
        notNotate->setTool(ZoneLayerView::Tool::Pointer);
        notNotate->viewport()->setCursor(Qt::CrossCursor);
    });
    connect(mnuPopupRuler, &QAction::triggered, this, [this] {
        m_areaMode = true;
        // The one difference from the zoom command: bandReleased then shows the band's size and
        // leaves the zoom alone. It clears the flag after one measurement.
        m_rulerMode = true;
        notNotate->setPassThrough(true);
        notNotate->setTool(ZoneLayerView::Tool::Pointer);
        notNotate->viewport()->setCursor(Qt::CrossCursor);
    });

    // A running band takes the release; otherwise the release may finish a drawn or moved
    // rectangle. The element id is cleared in either case, so a later plain click cannot act on a
    // rectangle from an earlier drag.
    connect(notNotate, &ZoneLayerView::mouseReleased, this, [this](Qt::MouseButton button, const QPointF&) {
        if (button != Qt::LeftButton) return;
        if (m_bandActive)
            bandReleased();
        else
            picOCRzones_MouseUp();
        m_releaseElement = 0;
    });
    // Losing the selection is not passed on. The handler itself takes selections off, in reorder
    // mode for example, and those calls must not bring it back in.
    connect(notNotate, &ZoneLayerView::elementSelected, this, [this](int32_t id, bool selected) {
        if (selected) notNotate_AnnotateEvent(id, false);
    });
    // The move is taken into the model here. The id is also kept for the release that follows; in
    // Add mode picOCRzones_MouseUp handles the element again, and writeObjectEdges then finds the
    // sides unchanged and writes nothing.
    connect(notNotate, &ZoneLayerView::elementMoved, this, [this](int32_t id) {
        m_releaseElement = id;
        notNotate_AnnotateEvent(id, true);
    });
    // Only notes which element was drawn. The object is made in picOCRzones_MouseUp, so this
    // signal has to come before the release, or the handler finds id 0 and does nothing.
    connect(notNotate, &ZoneLayerView::elementDrawn, this, [this](int32_t id) { m_releaseElement = id; });
    connect(notNotate, &ZoneLayerView::elementDoubleClicked, this,
            [this](int32_t id) { elementDoubleClicked(id); });
    connect(notNotate, &ZoneLayerView::contextCommand, this,
            [this](int command, int32_t id) { contextCommand(command, id); });
    connect(notNotate, &ZoneLayerView::mousePressed, this,
            [this](Qt::MouseButton button, const QPointF& pos) { bandPressed(button, pos); });
    connect(notNotate, &ZoneLayerView::mouseMoved, this,
            [this](Qt::MouseButtons buttons, const QPointF& pos) {
                if (buttons & Qt::LeftButton) bandMoved(pos);
            });
    // Keys can arrive at the view or at its viewport, so both are watched. The filter runs before
    // the view's own key handling, which lets handleKey use the arrow keys for the fit modes
    // instead of scrolling.
    notNotate->installEventFilter(this);
    notNotate->viewport()->installEventFilter(this);
}

// ---- Helpers ---------------------------------------------------------------------------

ZDX_Class* DefineZones_Form::zdx() const
{
    // Null while no settings are loaded, so callers test the result. It is looked up at each call
    // and not kept in the form.
    VelmoraSettings_Class* root = SettingsIfLoaded();
    return root ? root->CurrentZDX() : nullptr;
}

// ActiveZonePage counts from 1 and the collection from 0: page 3 is item 2. The returned pointer
// does not own the page, so it is good only while the collection keeps it. Callers test for null,
// which they also get when there is no ZDX.
ZDX_TemplatePage_Class* DefineZones_Form::templatePage() const
{
    ZDX_Class* z = zdx();
    if (!z) return nullptr;
    return z->TemplatePages().item_index(Recognition().ActiveZonePage - 1).get();
}

// 0.0 without an image, so a zone list made with no page loaded carries a resolution of 0.
double DefineZones_Form::imageXResolution() const
{
    return picOCRzones->hasImage() ? picOCRzones->image().xResolution() : 0.0;
}

double DefineZones_Form::imageYResolution() const
{
    return picOCRzones->hasImage() ? picOCRzones->image().yResolution() : 0.0;
}

// "Z12" gives 12. An empty tag, a lone letter or text that is no number gives 0, and callers
// subtract 1 to get the model index, so 0 turns into -1.
int32_t DefineZones_Form::tagNumber(const QString& tag)
{
    return tag.size() > 1 ? tag.mid(1).toInt() : 0;
}

// The absolute values keep the display positive for a rectangle whose width or height is negative.
void DefineZones_Form::showDimensions(const QRect& edges)
{
    Dimensions_Label->setText(QStringLiteral("W = %1 pixels, H = %2 pixels")
                                  .arg(std::abs(edges.width()))
                                  .arg(std::abs(edges.height())));
}

// Finds the name through the tag: "Z3" reads field item 2 and shows "3. " and its name. Omit
// regions and rego points have no name of their own and get a fixed text. When the object is not
// found the number stands alone; an empty tag, as on rectangles that belong to no object, clears
// the label.
void DefineZones_Form::showElementName(const QString& tag)
{
    if (tag.isEmpty()) {
        ZoneName_Label->clear();
        return;
    }
    const int32_t n = tagNumber(tag);
    QString name;
    ZDX_Class* z = zdx();
    switch (tag.at(0).unicode()) {
    case u'Z':
        if (z && z->Fields().item_index(n - 1)) name = z->Fields().item_index(n - 1)->name();
        break;
    case u'G':
        if (z && z->OMRGroups().item_index(n - 1)) name = z->OMRGroups().item_index(n - 1)->GroupName();
        break;
    case u'O':
        name = QStringLiteral("Omit Region");
        break;
    case u'R':
        name = QStringLiteral("Rego Point");
        break;
    default:
        break;
    }
    ZoneName_Label->setText(QString::number(n) + QStringLiteral(". ") + name);
}

// Adds one rectangle to the layer and returns its element id, or 0 when nothing was drawn. A drawn
// rectangle also turns the reorder button on.
int32_t DefineZones_Form::drawObject(const QRect& edges, const QColor& colour, const QString& tag)
{
    // Four zeros mean an object without a place on the page. A rectangle of no size elsewhere, at
    // 50,80 for example, is still drawn.
    if (edges.x() == 0 && edges.y() == 0 && edges.width() == 0 && edges.height() == 0) return 0;
    const int32_t id = notNotate->addRect(edges, colour, tag);
    Reorder_Button->setEnabled(true);
    return id;
}

// The Admin window's field grid shows the fields as they are now. Its own commands write
// the grid back over the fields, so a grid that missed a field drawn here would rename or
// drop fields: it is rebuilt from the model rather than one row being marked in use.
void DefineZones_Form::syncAdminGrid()
{
    // Without an Admin window there is no grid to keep in step. A failure here must not undo the
    // field that has just been made, so it is trapped on its own.
    if (m_admin) TrapQuietlyAndGoOn([&] { m_admin->ResetZoneGrid(); });
}

// ---- Loading and closing ---------------------------------------------------------------

void DefineZones_Form::ShowForm(int32_t mode)
{
    // The mode has to be set first, because Form_Load chooses the caption, the context menu and
    // the enabled tools from it. Loading and showing are trapped separately, so that trouble in
    // loading does not keep the window from appearing.
    m_mode = mode;
    TrapQuietlyAndGoOn([&] { Form_Load(); });
    TrapQuietlyAndGoOn([&] { ShowModal(*this); });
}

// Mode 0 draws ad hoc zones, mode 1 edits the template's objects, and any other mode draws the
// zone of one field. The order matters: the page is loaded and the layer emptied before zones are
// drawn, and the tools are all turned off before the mode 1 block turns its own on.
void DefineZones_Form::Form_Load()
{
    RecognitionGlobals& g = Recognition();
    ZDX_Class* z = zdx();
    QString caption = designerAppTitle();
    if (m_mode == 0) {
        caption += QStringLiteral(" - Define Adhoc OCR Field(s)");
    } else if (m_mode == 1) {
        caption += QStringLiteral(" - Define Template Object(s)");
    } else {
        // A negative index stands for the field defaults rather than a field, the same value
        // Defaults_Button_Click sets to edit them.
        const int32_t current = m_admin ? m_admin->CurrentIndex() : -1;
        if (current < 0) {
            caption += QStringLiteral(" - Define Default Template Field");
        } else {
            QString name;
            if (z && z->Fields().item_index(current)) name = z->Fields().item_index(current)->name();
            caption += QStringLiteral(" - Define Template Field %1 (%2)").arg(current + 1).arg(name);
        }
    }
    setWindowTitle(caption);

    ObjectType_ComboBox->clear();
    for (const DesignerTypeLook& look : kDesignerTypes)
        ObjectType_ComboBox->addItem(QLatin1String(look.text));
    // Filling an empty combo box selects its first entry. Undone here because Add_Button_Click
    // refuses to draw outside mode 1 while a type is chosen.
    ObjectType_ComboBox->setCurrentIndex(-1);
    TrapQuietlyAndGoOn(
        [&] { FormControls_Code::PositionFormFromSettings(*this, kDefineZonesPositionKey, true); });
    m_areaMode = m_rulerMode = m_bandActive = false;
    notNotate->setPassThrough(false);

    picOCRzones->setZoom(0.2);
    loadPage();
    PageNumber_Textbox->setText(QString::number(g.ActiveZonePage));

    // Properties and Delete act on tagged objects, and contextCommand ignores them outside mode 1,
    // so the other modes get an empty menu.
    notNotate->setContextCommands(
        m_mode == 1 ? QList<QPair<int, QString>>{{kPropertiesCommand, QStringLiteral("Properties")},
                                                 {kDeleteCommand, QStringLiteral("Delete")}}
                    : QList<QPair<int, QString>>{});
    InitialiseZones();
    // The caller's zones are drawn in red without a tag, so they lead to no object in the ZDX. An
    // item "10,20,110,60:" becomes a rectangle at 10,20 of 100 by 40 pixels. In mode 1 they do not
    // stay, since ObjectType_ComboBox_Click empties the layer again below.
    const QList<DefineZones_Code::ZoneEdges> zones = DefineZones_Code::ParseZoneList(g.DefinedZones);
    for (const auto& zone : zones)
        drawObject(edgesRect(zone.left, zone.top, zone.right, zone.bottom), QColor(255, 0, 0), QString());
    // True for a list of exactly one item: a single ":" that is also the last character.
    if (g.DefinedZones.count(QLatin1Char(':')) == 1 && g.DefinedZones.endsWith(QLatin1Char(':')))
        picOCRzones->setScrollPosition(QPoint(0, 0));

    // This holds for the modes other than 1; the block for mode 1 turns the page buttons on and
    // then lets enablePageButtons decide from the page number.
    PrevPage_Button->setEnabled(g.TemplateZoneMode);
    NextPage_Button->setEnabled(g.TemplateZoneMode);

    const bool objects = m_mode == 1;
    // Everything that works on template objects starts disabled. Delete, Properties and Trash stay
    // so until an object is selected in notNotate_AnnotateEvent.
    for (QWidget* w : {static_cast<QWidget*>(ObjectType_Label), static_cast<QWidget*>(ObjectType_ComboBox),
                       static_cast<QWidget*>(Defaults_Button), static_cast<QWidget*>(Delete_Button),
                       static_cast<QWidget*>(Modify_Button), static_cast<QWidget*>(Trash_Button),
                       static_cast<QWidget*>(Move_Button), static_cast<QWidget*>(Resize_OMR_Zones_Button)})
        w->setEnabled(false);
    if (objects) {
        // Not the final state: ObjectType_ComboBox_Click below calls InitialiseZones, which turns
        // both on again.
        Select_Button->setEnabled(false);
        Add_Button->setEnabled(false);
        PrevPage_Button->setEnabled(true);
        NextPage_Button->setEnabled(true);
        ObjectType_Label->setEnabled(true);
        ObjectType_ComboBox->setEnabled(true);
        Defaults_Button->setEnabled(true);
        ObjectType_ComboBox->setCurrentIndex(TypeData);
        // Setting the index from code does not emit activated, so the handler is called directly;
        // it draws the fields of the page and turns on the tools for them.
        ObjectType_ComboBox_Click();
        enablePageButtons();
    }
    // Has to come after ObjectType_ComboBox_Click, which has just stored 1 for Data in mode 1.
    ZDXDesigner().DesignerObjectType = 0;
    // Arms Form_Unload for this showing of the window; the flag makes it run once.
    m_unloaded = false;
}

// Shows the active page of the image file, or an empty view when the file is missing or the page
// cannot be read. Page numbers below 1 are read as page 1. After a failure hasImage() is false,
// which the zoom and resolution code checks.
void DefineZones_Form::loadPage()
{
    RecognitionGlobals& g = Recognition();
    ImageControl page;
    if (QFileInfo::exists(g.ZoneImagePath) && page.load(g.ZoneImagePath, std::max(g.ActiveZonePage, 1)))
        picOCRzones->setImage(page.image());
    else
        picOCRzones->clear();
}

// On page 1 of 3 only Next is enabled, on page 3 only Previous. A missing file counts as 0 pages,
// which leaves Next disabled.
void DefineZones_Form::enablePageButtons()
{
    RecognitionGlobals& g = Recognition();
    const int pages = QFileInfo::exists(g.ZoneImagePath) ? ImageControl::pageCount(g.ZoneImagePath) : 0;
    PrevPage_Button->setEnabled(g.ActiveZonePage > 1);
    NextPage_Button->setEnabled(g.ActiveZonePage < pages);
}

// Refused during a reorder, which must be finished or cancelled first. Outside mode 1 the
// rectangles on the layer are the result and are written to DefinedZones here; in mode 1 the list
// ends empty, as the changes are already in the ZDX.
void DefineZones_Form::Close_Button_Click()
{
    if (m_reorderMode) return;
    RecognitionGlobals& g = Recognition();
    TrapQuietlyAndGoOn([&] {
        g.SkipPageOCR = false;
        g.WordConfidence = -1;
        // Emptied before the loop below appends to it; otherwise the zones the caller passed in
        // would come back a second time.
        g.DefinedZones.clear();
        ZDXDesigner().DesignerObjectType = 0;
    });
    if (m_mode != 1) {
        TrapQuietlyAndGoOn([&] {
            // Must run before accept(), which leads through done to Form_Unload and there empties
            // the layer. A rectangle at 10,20 of 100 by 40 pixels is written with the sides 10,
            // 20, 110 and 60, the same edges ParseZoneList reads.
            for (const int32_t id : notNotate->elements()) {
                const QRect r = notNotate->rect(id);
                g.DefinedZones += DefineZones_Code::ZoneListItem({r.x(), r.y(), rightOf(r), bottomOf(r)},
                                                                 imageXResolution(), imageYResolution());
            }
        });
    }
    accept();
}

// accept() and reject() both end here, so the clean-up also runs when the window is left with Esc
// or its close box. Those ways do not pass through Close_Button_Click, so DefinedZones then keeps
// the caller's text.
void DefineZones_Form::done(int result)
{
    Form_Unload();
    QDialog::done(result);
}

// Saves the window's position, empties the layer and brings the Admin window up to date. It may be
// called again for the same showing; m_unloaded makes the second call do nothing.
void DefineZones_Form::Form_Unload()
{
    if (m_unloaded) return;
    m_unloaded = true;
    // A double-click may still be waiting for its 50 ms; stopping the timer keeps a properties
    // dialog from opening over a closed designer.
    FormLaunch_Timer->stop();
    TrapQuietlyAndGoOn([&] { FormControls_Code::SaveFormPosition(*this, kDefineZonesPositionKey); });
    TrapQuietlyAndGoOn([&] { notNotate->clearElements(); });
    if (m_admin) {
        // What the designer changed is the Admin window's to store: Apply and OK, or the
        // save question when the operator leaves the ZDX.
        if (m_mode == 1 && m_modelChanged) m_admin->SetZDX_SettingsChanged();
        // Only mode 1 adds, renames or removes fields, so the grid is rebuilt just for it.
        if (m_mode == 1) TrapQuietlyAndGoOn([&] { m_admin->ResetZoneGrid(); });
        TrapQuietlyAndGoOn([&] { m_admin->RefreshOMRGroups(); });
    }
}

// ---- Drawing the model -----------------------------------------------------------------

void DefineZones_Form::InitialiseZones()
{
    // Showing: a failure is logged and the page shows what it could.
    TrapAndGoOn(kDefineZonesModule, QStringLiteral("InitialiseZones"), [&] {
        // Makes the layer ready for RedrawZones. All element ids held by callers become invalid,
        // and the clicks of a running reorder are lost, so whoever needs either must use them
        // before calling this.
        ZoneName_Label->clear();
        notNotate->clearElements();
        m_reorderList.clear();
        Select_Button->setEnabled(true);
        Add_Button->setEnabled(true);
    });
}

// Draws the objects of the active page that belong to the chosen type: Data shows the fields, Omit
// the fields and omit regions, Group the fields, omit regions and groups, Rego the rego points
// alone. It adds to what is there, so InitialiseZones goes first or the rectangles would be
// doubled.
void DefineZones_Form::RedrawZones(int32_t kind)
{
    ZDX_Class* z = zdx();
    if (!z) return;
    const int32_t page = Recognition().ActiveZonePage;
    // Painting is off while the rectangles are added. The returns further down leave just the
    // trapped block, so the line that turns painting on again runs on every path from here.
    picOCRzones->setRedraw(false);
    TrapAndGoOn(kDefineZonesModule, QStringLiteral("RedrawZones"), [&] {
        if (kind == TypeRego) {
            if (ZDX_TemplatePage_Class* p = templatePage())
                for (const auto& point : p->points())
                    drawObject(edgesRect(point->Left(), point->Top(), point->Right(), point->bottom()),
                               kDesignerTypes[TypeRego].colour,
                               QStringLiteral("R%1").arg(point->Index() + 1));
            return;
        }
        if (kind < TypeData || kind > TypeRego) return;
        for (const auto& field : z->Fields()) {
            // Fields and groups are kept in one list for the whole ZDX and carry a page number, so
            // they are filtered. Omit regions and rego points hang on the template page itself and
            // need no test.
            if (field->ZonePageNumber() != page) continue;
            drawObject(
                edgesRect(field->ZoneLeft(), field->ZoneTop(), field->ZoneRight(), field->ZoneBottom()),
                kDesignerTypes[TypeData].colour, QStringLiteral("Z%1").arg(field->Index() + 1));
        }
        if (kind == TypeGroup || kind == TypeOmit) {
            if (ZDX_TemplatePage_Class* p = templatePage())
                for (const auto& omit : p->OmitZones())
                    drawObject(edgesRect(omit->Left(), omit->Top(), omit->Right(), omit->bottom()),
                               kDesignerTypes[TypeOmit].colour, QStringLiteral("O%1").arg(omit->Index() + 1));
        }
        if (kind == TypeGroup) {
            for (const auto& group : z->OMRGroups()) {
                if (group->GroupZonePageNumber() != page) continue;
                drawObject(edgesRect(group->GroupZoneLeft(), group->GroupZoneTop(), group->GroupZoneRight(),
                                     group->GroupZoneBottom()),
                           kDesignerTypes[TypeGroup].colour, QStringLiteral("G%1").arg(group->Index() + 1));
            }
        }
    });
    picOCRzones->setRedraw(true);
}

// Shifts the fields of one page; negative values move up or left. Both sides of a pair get the
// same amount, so sizes stay: with down = 10, top 100 and bottom 140 become 110 and 150. Groups,
// omit regions and rego points keep their places.
void DefineZones_Form::MovedDataZones(int32_t page, int32_t down, int32_t right)
{
    m_modelChanged = true;
    if (ZDX_Class* z = zdx()) {
        for (const auto& field : z->Fields()) {
            if (field->ZonePageNumber() != page) continue;
            field->setZoneTop(field->ZoneTop() + down);
            field->setZoneBottom(field->ZoneBottom() + down);
            field->setZoneLeft(field->ZoneLeft() + right);
            field->setZoneRight(field->ZoneRight() + right);
        }
    }
    // The rectangles still show the old places, so the layer is emptied and drawn again from the
    // model.
    InitialiseZones();
    RedrawZones(TypeData);
}

// ---- Object type and tools -------------------------------------------------------------

void DefineZones_Form::ObjectType_ComboBox_Click()
{
    // Besides answering the combo box this is how Form_Load and ShowPage draw the current page, so
    // it has to work from the combo box and ActiveZonePage alone.
    const int index = ObjectType_ComboBox->currentIndex();
    // The shared value counts from 1: Data is 1, Rego is 4, and 0 means that no type is chosen.
    ZDXDesigner().DesignerObjectType = index + 1;
    Dimensions_Label->clear();
    ZoneName_Label->clear();
    Move_Button->setEnabled(false);
    Resize_OMR_Zones_Button->setEnabled(false);
    InitialiseZones();
    if (index >= TypeData && index <= TypeRego) {
        RedrawZones(index);
        // The name label takes the colour of the type's outlines, so the name shown matches the
        // rectangles it belongs to.
        QPalette palette = ZoneName_Label->palette();
        palette.setColor(QPalette::WindowText, kDesignerTypes[index].colour);
        ZoneName_Label->setPalette(palette);
        // Both tools work on fields, moving them or adjusting their OMR zones, so they are offered
        // for Data alone.
        if (index == TypeData) {
            Move_Button->setEnabled(true);
            Resize_OMR_Zones_Button->setEnabled(true);
        }
    } else {
        Select_Button->setEnabled(true);
        Add_Button->setEnabled(false);
    }
}

void DefineZones_Form::Select_Button_Click()
{
    // With the pointer and pass-through off, clicks select and move the rectangles again.
    notNotate->setTool(ZoneLayerView::Tool::Pointer);
    notNotate->setPassThrough(false);
}

void DefineZones_Form::Add_Button_Click()
{
    // The type chosen in the window (load leaves Data chosen while the shared value is 0).
    const bool chosen = ObjectType_ComboBox->currentIndex() >= 0;
    // Mode 1 needs a type, as createObject must know what to make. In the other modes drawing is
    // allowed when none is chosen, and the rectangle stays a plain zone without a tag.
    if (m_mode == 1 ? !chosen : chosen) return;
    notNotate->setPassThrough(false);
    notNotate->setTool(ZoneLayerView::Tool::Rectangle);
}

// Called with true when a reorder ends. Delete, Trash and Properties, which the reorder also
// turned off, are not turned on here; they wait for the next selection.
void DefineZones_Form::enableDrawingButtons(bool enable)
{
    for (QPushButton* b : {Add_Button, Close_Button, Select_Button, ZoomIn_Button, ZoomOut_Button})
        b->setEnabled(enable);
}

// ---- Mouse release: creating objects ---------------------------------------------------

void DefineZones_Form::picOCRzones_MouseUp()
{
    // Making an object can open dialogs, and these let further mouse events run. A release that
    // comes in meanwhile is ignored instead of starting a second object inside the first. The flag
    // is cleared after the message below, so that is covered too.
    if (m_handlingRelease) return;
    m_handlingRelease = true;
    // An object that could not be made from the drawing is told of: it is not in the ZDX.
    if (!Trap(kDefineZonesModule, QStringLiteral("picOCRzones_MouseUp"), [&] {
            // Only a release that drew a rectangle or moved or resized one acts: a click on the
            // page in Add mode leaves every object as it is.
            const int32_t element = m_releaseElement;
            // Taken and cleared at once, so one drawing is handled one time even if a dialog
            // follows.
            m_releaseElement = 0;
            if (notNotate->count() == 0 || !notNotate->contains(element)) return;
            // With the pointer there is nothing left to do: notNotate_AnnotateEvent has already
            // taken the move into the model.
            if (notNotate->tool() != ZoneLayerView::Tool::Rectangle) return;
            const QRect edges = notNotate->rect(element);
            showDimensions(edges);
            const QString tag = notNotate->text(element);
            // A tag means that an existing object was moved or resized while the Add tool was
            // active. It is updated, not created again.
            if (!tag.isEmpty()) {
                notNotate->setSelected(element, true);
                UpdateObjectFromElement(edges, element, tag);
                return;
            }
            if (m_mode == 1) createObject(element, edges);
            // Asked again because createObject may have taken the rectangle off, for a group
            // without fields, or redrawn the whole layer.
            if (notNotate->contains(element)) notNotate->setSelected(element, true);
        }))
        MsgBox(QStringLiteral("The object drawn could not be made; it is not in the ZDX."),
               MsgBoxStyle::Exclamation);
    m_handlingRelease = false;
}

// Appends an object of the chosen type to the model, gives it the sides of the rectangle and then
// tags the rectangle with its number. AddNew puts the object at the end, so it is found at Count()
// - 1. Runs in mode 1 only, from picOCRzones_MouseUp.
void DefineZones_Form::createObject(int32_t element, const QRect& edges)
{
    m_modelChanged = true;
    ZDX_Class* z = zdx();
    if (!z) return;
    RecognitionGlobals& g = Recognition();
    const int32_t type = ObjectType_ComboBox->currentIndex();
    const int32_t l = edges.x(), t = edges.y(), r = rightOf(edges), b = bottomOf(edges);
    switch (type) {
    case TypeData: {
        ZDX_Fields_Collection& fields = z->Fields();
        const int32_t n = fields.Count() + 1;
        QString name;
        // Creation mode 1 asks for a name, and mode 0 opens the field's rules further down. Other
        // values make the field with its standard name and ask nothing.
        if (z->ZoneCreationMode() == 1)
            name = InputBox(this, QStringLiteral("Field Name"), QStringLiteral("Field %1").arg(n), QString())
                       .trimmed();
        // An answer that is empty or just blanks gets the standard name: with four fields present
        // the new one is "Field 5".
        if (name.isEmpty()) name = QStringLiteral("Field %1").arg(n);
        if (!fields.AddNew(fields.Count(), -1)) return;
        const auto field = fields.item_index(fields.Count() - 1);
        if (!field) return;
        // The field dialog opened below is given the Admin window, not the field, so the new field
        // must be the current one there.
        if (m_admin) m_admin->setCurrentIndex(field->Index());
        field->setName(name);
        field->setZoneLeft(l);
        field->setZoneRight(r);
        field->setZoneTop(t);
        field->setZoneBottom(b);
        field->setZonePageNumber(g.ActiveZonePage);
        // The grid has to know the new field before the rules dialog opens; it is rebuilt once
        // more after the dialog, which may have changed the field.
        syncAdminGrid();
        const QString tag = QStringLiteral("Z%1").arg(field->Index() + 1);
        notNotate->setText(element, tag);
        if (z->ZoneCreationMode() == 0 && m_admin) {
            // Advanced: the new field's rules at once.
            ZDX_Field_Form rules(m_admin, this);
            rules.ShowDialog();
            syncAdminGrid();
        }
        // Comes after the dialog, so that a name changed there is the one shown.
        showElementName(tag);
        break;
    }
    case TypeGroup:
        createGroup(element, edges);
        break;
    case TypeOmit: {
        ZDX_TemplatePage_Class* page = templatePage();
        if (!page) return;
        // Drawing an omit region or a rego point also switches the page to alignment by
        // registration points, whatever it was set to before.
        page->setTemplateAlignmentType(ZDX_TemplatePage_Class::AlignRegistrationPoints);
        if (!page->OmitZones().AddNew()) return;
        const auto omit = page->OmitZones().item_index(page->OmitZones().Count() - 1);
        omit->setLeft(l);
        omit->setRight(r);
        omit->setTop(t);
        omit->setbottom(b);
        // The new region is the last one, so the count is its 1-based number.
        const QString tag = QStringLiteral("O%1").arg(page->OmitZones().Count());
        notNotate->setText(element, tag);
        notNotate->setRect(element, edges);
        showElementName(tag);
        break;
    }
    case TypeRego: {
        ZDX_TemplatePage_Class* page = templatePage();
        if (!page) return;
        page->setTemplateAlignmentType(ZDX_TemplatePage_Class::AlignRegistrationPoints);
        if (!page->points().AddNew()) return;
        const auto point = page->points().item_index(page->points().Count() - 1);
        point->setLeft(l);
        point->setRight(r);
        point->setTop(t);
        point->setbottom(b);
        const QString tag = QStringLiteral("R%1").arg(page->points().Count());
        notNotate->setText(element, tag);
        showElementName(tag);
        // Opened after the sides are stored and the rectangle is tagged, so the dialog works on a
        // complete point.
        ZDX_RegoPoint_Form dialog(this);
        dialog.SetupForm(g.ActiveZonePage, point);
        dialog.ShowDialog();
        break;
    }
    default:
        break;
    }
    // The new element takes its type's outline.
    if (notNotate->contains(element) && type >= TypeData && type <= TypeRego)
        notNotate->setOutline(element, kDesignerTypes[type].colour);
}

// Stores the sides of a field, omit region or rego point; n is the 1-based number from the tag.
// ZoneRect is filled as left, right, top, bottom, unlike the left, top, right, bottom used
// elsewhere here. Groups do not come this way, because a new area also changes their members: see
// AssignGroupMembers.
void DefineZones_Form::writeObjectEdges(ZDX_Class& z, QChar kind, int32_t n, const ZoneRect& zone)
{
    // Written only when they changed (a stored ZDX writes every change at once).
    if (kind == u'Z') {
        if (const auto field = z.Fields().item_index(n - 1); field && field->GetZoneRect() != zone)
            field->SetZoneRect(zone);
        return;
    }
    ZDX_TemplatePage_Class* page = templatePage();
    if (!page) return;
    if (kind == u'O') {
        if (const auto omit = page->OmitZones().item_index(n - 1); omit && omit->GetRect() != zone)
            omit->SetRect(zone);
    } else if (kind == u'R') {
        if (const auto point = page->points().item_index(n - 1); point && point->GetRect() != zone)
            point->SetRect(zone);
    }
}

// Takes over the sides of an object that was moved or resized with the Add tool. A group whose new
// area holds no field is removed here, whereas the same move with the pointer lets it keep its old
// area and fields.
void DefineZones_Form::UpdateObjectFromElement(const QRect& edges, int32_t element, const QString& tag)
{
    m_modelChanged = true;
    if (m_mode != 1 || tag.isEmpty()) return;
    ZDX_Class* z = zdx();
    if (!z) return;
    const int32_t n = tagNumber(tag);
    const int32_t l = edges.x(), t = edges.y(), r = rightOf(edges), b = bottomOf(edges);
    switch (tag.at(0).unicode()) {
    case u'Z':
        writeObjectEdges(*z, tag.at(0), n, ZoneRect{l, r, t, b});
        showElementName(tag);
        break;
    case u'G':
        // The tag's number counts from 1 and the group index from 0. On success the group has its
        // new area and members before its properties are shown.
        if (AssignGroupMembers(Recognition().ActiveZonePage, n - 1, l, t, r, b)) {
            showGroupProperties(n - 1);
            showElementName(tag);
        } else {
            MsgBox(QStringLiteral("No fields were found in this group area!. Removing group."),
                   MsgBoxStyle::Exclamation);
            DropResult(notNotate->removeElement(element),
                       "the element was just drawn or chosen; one already gone leaves nothing to take off");
            z->OMRGroups().Delete(n - 1, -1);
            ZoneName_Label->clear();
        }
        break;
    case u'O':
    case u'R':
        writeObjectEdges(*z, tag.at(0), n, ZoneRect{l, r, t, b});
        showElementName(tag);
        break;
    default:
        break;
    }
}

// Serves two events. With moved false an element was selected: it is numbered in a reorder, made
// available to the tools in mode 1, or deselected in the other modes. With moved true the new
// sides go into the model. An element that is no longer selected is ignored.
void DefineZones_Form::notNotate_AnnotateEvent(int32_t element, bool moved)
{
    // A move or resize that could not be taken into the ZDX is told of.
    if (!Trap(kDefineZonesModule, QStringLiteral("notNotate_AnnotateEvent"), [&] {
            if (!notNotate->isSelected(element)) return;
            const QRect edges = notNotate->rect(element);
            showDimensions(edges);
            const QString tag = notNotate->text(element);
            showElementName(tag);
            if (!moved) {
                if (m_mode == 1) {
                    if (m_reorderMode) {
                        if (tag.startsWith(u'Z')) {
                            // Read before the mark is turned over, since it decides below whether
                            // this click adds the field or takes it out.
                            const bool marked = isReorderMarked(element);
                            setReorderMark(element, !marked);
                            // Selected elements would not report a further click as a new
                            // selection; taking it off lets a second click on the same field undo
                            // the first.
                            notNotate->setSelected(element, false);
                            if (marked) {
                                m_reorderList.removeAll(tagNumber(tag));
                            } else if (AddToReorderArray(tagNumber(tag))) {
                                // The last field was clicked. ApplyReorder redraws the layer, so
                                // the element id must not be used after this call.
                                ApplyReorder();
                            }
                        }
                        return;
                    }
                    Modify_Button->setEnabled(true);
                    Delete_Button->setEnabled(true);
                    Trash_Button->setEnabled(true);
                } else {
                    // Outside mode 1 there are no properties or deletion, so a click shows the
                    // size and leaves nothing selected.
                    notNotate->setSelected(element, false);
                }
                return;
            }
            if (m_mode != 1 || tag.isEmpty()) return;
            ZDX_Class* z = zdx();
            if (!z) return;
            m_modelChanged = true;
            const int32_t n = tagNumber(tag);
            const int32_t l = edges.x(), t = edges.y(), r = rightOf(edges), b = bottomOf(edges);
            switch (tag.at(0).unicode()) {
            case u'Z':
            case u'O':
            case u'R':
                writeObjectEdges(*z, tag.at(0), n, ZoneRect{l, r, t, b});
                break;
            case u'G':
                if (const auto group = z->OMRGroups().item_index(n - 1)) {
                    // The members are worked out again only when a side has changed. If the new
                    // area holds no field, AssignGroupMembers writes nothing, and the group stays
                    // as it was while the rectangle shows the new area.
                    if (group->GroupZoneLeft() != l || group->GroupZoneTop() != t ||
                        group->GroupZoneRight() != r || group->GroupZoneBottom() != b)
                        if (!AssignGroupMembers(Recognition().ActiveZonePage, n - 1, l, t, r, b))
                            MsgBox(QStringLiteral(
                                       "No fields were found in this group area: the group keeps the area "
                                       "and the fields it had."),
                                   MsgBoxStyle::Exclamation);
                }
                break;
            default:
                break;
            }
        }))
        MsgBox(QStringLiteral("The change to the object could not be taken into the ZDX."),
               MsgBoxStyle::Exclamation);
}

// ---- OMR groups ------------------------------------------------------------------------

bool DefineZones_Form::AssignGroupMembers(int32_t page, int32_t groupIndex, int32_t left, int32_t top,
                                          int32_t right, int32_t bottom)
{
    // Makes the group consist of the fields on the page that lie wholly inside the area. Area,
    // page and members are stored together, and only once a member has been found; on false the
    // group is untouched and the caller decides whether to keep it.
    ZDX_Class* z = zdx();
    if (!z) return false;
    const auto group = z->OMRGroups().item_index(groupIndex);
    if (!group) return false;
    QList<int32_t> members;
    for (const auto& field : z->Fields()) {
        if (field->ZonePageNumber() != page) continue;
        // The borders count as inside. In an area from 100 to 300 a field from 100 to 140 fits,
        // while one from 290 to 310 does not, because both of its sides must lie within.
        const auto inside = [](int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; };
        if (inside(field->ZoneLeft(), left, right) && inside(field->ZoneRight(), left, right) &&
            inside(field->ZoneTop(), top, bottom) && inside(field->ZoneBottom(), top, bottom))
            members.append(field->Index() + 1);
    }
    if (members.isEmpty()) return false;
    group->setGroupZoneLeft(left);
    group->setGroupZoneTop(top);
    group->setGroupZoneRight(right);
    group->setGroupZoneBottom(bottom);
    group->setGroupZonePageNumber(page);
    group->setMembers(members);
    return true;
}

// Makes one OMR field for a box of a group and draws its rectangle. Like the Data case of
// createObject, but it asks nothing, since it runs once per box, and it sets the hit and miss
// values and marks the zone as OMR. The field's number follows the count, so a series of boxes is
// numbered in the order of the calls.
void DefineZones_Form::DrawNewOMRZone(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t page,
                                      const QString& hit, const QString& miss)
{
    m_modelChanged = true;
    ZDX_Class* z = zdx();
    if (!z) return;
    ZDX_Fields_Collection& fields = z->Fields();
    const QString name = QStringLiteral("Field %1").arg(fields.Count() + 1);
    if (!fields.AddNew(fields.Count(), -1)) return;
    const auto field = fields.item_index(fields.Count() - 1);
    if (!field) return;
    if (m_admin) m_admin->setCurrentIndex(field->Index());
    field->setName(name);
    field->setZoneLeft(left);
    field->setZoneRight(right);
    field->setZoneTop(top);
    field->setZoneBottom(bottom);
    field->setZonePageNumber(page);
    field->setHitValue(hit);
    field->setMissValue(miss);
    field->setUseZoneAsOMRZone(true);
    syncAdminGrid();
    const QString tag = QStringLiteral("Z%1").arg(field->Index() + 1);
    picOCRzones->setRedraw(false);
    notNotate->addRect(edgesRect(left, top, right, bottom), kDesignerTypes[TypeData].colour, tag);
    picOCRzones->setRedraw(true);
    showElementName(tag);
}

namespace {
// Item i (1-based) of a list joined by ","; the last item when the list is shorter.
QString designerListItem(const QString& list, int32_t i)
{
    // With "A,B,C" item 2 is "B" and item 5 is min(5, 3) - 1 = index 2, "C". A single value
    // therefore serves all columns, and an empty list gives an empty text.
    const QStringList items = list.split(QLatin1Char(','));
    return items.value(std::min<qsizetype>(i, items.size()) - 1);
}
} // namespace

// Fills the area with a grid of OMR fields and then, when the layout is split, makes a group per
// row or column. The number of groups made is left in m_splitGroupsMade for createGroup. Hits and
// misses are lists by column: with "A,B,C,D" the box in column 3 gets "C" in each row.
void DefineZones_Form::DrawManualOMRZones(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                          int32_t rows, int32_t columns, int32_t boxHeight, int32_t boxWidth,
                                          QString hits, QString misses)
{
    using Common_Functions::RoundHalfEven;
    ZDX_Class* z = zdx();
    if (!z || rows < 1 || columns < 1) return;
    // The texts are taken by value so that the field defaults of the ZDX can take the place of a
    // blank one.
    if (hits.trimmed().isEmpty()) hits = z->FieldDefaults().HitValue();
    if (misses.trimmed().isEmpty()) misses = z->FieldDefaults().MissValue();
    const int32_t layoutBy = RequireUserSettings().DefineOMRGroupLayoutBy();
    const int32_t page = Recognition().ActiveZonePage;
    // Layout 2 runs through the columns first, so the boxes of one column get consecutive field
    // numbers; otherwise the boxes of a row do.
    const QList<DefineZones_Code::BoxCell> cells = DefineZones_Code::ManualBoxLayout(
        left, top, right, bottom, rows, columns, boxHeight, boxWidth, layoutBy == 2);
    for (const auto& cell : cells)
        DrawNewOMRZone(cell.box.left, cell.box.top, cell.box.right, cell.box.bottom, page,
                       designerListItem(hits, cell.column), designerListItem(misses, cell.column));

    // One group per row or per column, each only when the strip holds boxes.
    const int32_t split = DefineZones_Code::EffectiveSplit(layoutBy, rows, columns);
    // Without a split there are 0 strips and the loop does not run; createGroup then assigns the
    // boxes to the group that was drawn.
    const int32_t strips = split == 2 ? columns : split == 1 ? rows : 0;
    m_splitGroupsMade = 0;
    for (int32_t i = 1; i <= strips; ++i) {
        ZDX_OMRGroup_Collection& groups = z->OMRGroups();
        // The group is added before its members are known, because AssignGroupMembers works on a
        // group in the list.
        if (!groups.AddNew(groups.Count(), -1)) continue;
        const int32_t index = groups.Count() - 1;
        const auto group = groups.item_index(index);
        group->setGroupName(z->OMRGroupDefaultName() + QString::number(groups.Count()));
        group->setValidHits(z->OMRGroupValidHits());
        bool made = false;
        // The strip's borders come from the whole area, not from adding up a rounded width: with
        // 100 to 400 and 3 columns, strip 2 runs from 200 to 300. The right side of one strip is
        // the same sum as the left side of the next, so no gap can open. The casts to double keep
        // the division from dropping the fraction.
        if (split == 2)
            made = AssignGroupMembers(page, index,
                                      RoundHalfEven(left + double(i - 1) / columns * (right - left)), top,
                                      RoundHalfEven(left + double(i) / columns * (right - left)), bottom);
        else
            made = AssignGroupMembers(page, index, left,
                                      RoundHalfEven(top + double(i - 1) / rows * (bottom - top)), right,
                                      RoundHalfEven(top + double(i) / rows * (bottom - top)));
        // A strip without a complete box gets no group. The one just added is the last, so
        // deleting it shifts no other, and the next strip takes over its number.
        if (made)
            ++m_splitGroupsMade;
        else
            groups.Delete(index, -1);
    }
}

// Turns the marks that DetectOMRBoxes left in the shared word table into OMR fields. Their places
// are relative to the area's corner; AutoDetectedBox converts them to the page and refuses those
// that are no box.
void DefineZones_Form::DrawAutoOMRZones(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                        QString hits, QString misses)
{
    ZDX_Class* z = zdx();
    if (!z) return;
    if (hits.trimmed().isEmpty()) hits = z->FieldDefaults().HitValue();
    if (misses.trimmed().isEmpty()) misses = z->FieldDefaults().MissValue();
    const int32_t page = Recognition().ActiveZonePage;
    // The table is read into boxes first: drawing a box lets window events run.
    QList<DefineZones_Code::ZoneEdges> boxes;
    const OCRWordTableRecord& table = OCRWordTable();
    // Bounded by the count and by the table's last index, so a count larger than the arrays cannot
    // read past them.
    for (int32_t i = 0; i < table.OCRWordCount && i <= table.upperBound(); ++i) {
        DefineZones_Code::ZoneEdges box;
        if (DefineZones_Code::AutoDetectedBox(left, top, right, bottom, table.OCRWordText[i],
                                              table.OCRWordLeft[i].toInt(), table.OCRWordTop[i].toInt(),
                                              table.OCRWordWidth[i].toInt(), table.OCRWordHeight[i].toInt(),
                                              &box))
            boxes.append(box);
    }
    // Each box gets the hit and miss texts whole: a detected mark has no column number by which to
    // pick an item from a list.
    for (const auto& box : boxes)
        DrawNewOMRZone(box.left, box.top, box.right, box.bottom, page, hits, misses);
}

// Adds a group for the drawn area. If the area already holds fields they become its members and
// the work is done. Otherwise the layout dialog decides how to make them: boxes found on the
// template, or a grid of rows and columns that may be split into several groups. When no member
// comes of it, the group is taken out again.
void DefineZones_Form::createGroup(int32_t element, const QRect& edges)
{
    ZDX_Class* z = zdx();
    if (!z) return;
    const int32_t page = Recognition().ActiveZonePage;
    const int32_t l = edges.x(), t = edges.y(), r = rightOf(edges), b = bottomOf(edges);
    ZDX_OMRGroup_Collection& groups = z->OMRGroups();
    if (!groups.AddNew(groups.Count(), -1)) return;
    // Only fields are added while this group is in use, so the index stays right until the group
    // is deleted.
    const int32_t index = groups.Count() - 1;
    {
        const auto group = groups.item_index(index);
        group->setGroupName(z->OMRGroupDefaultName() + QString::number(groups.Count()));
        group->setValidHits(z->OMRGroupValidHits());
    }
    // Takes back both the group and its rectangle. Valid only while the drawn group is still in
    // the list; the split path deletes that group early and tidies up on its own.
    const auto removeGroup = [&] {
        MsgBox(QStringLiteral("No fields were found in this group area!. Removing group."),
               MsgBoxStyle::Exclamation);
        DropResult(notNotate->removeElement(element),
                   "the element was just drawn or chosen; one already gone leaves nothing to take off");
        groups.Delete(index, -1);
        ZoneName_Label->clear();
    };
    if (AssignGroupMembers(page, index, l, t, r, b)) {
        // Properties are opened here, where the area already held fields, and only in creation
        // mode 0.
        if (z->GroupCreationMode() == 0) showGroupProperties(index);
        const QString tag = QStringLiteral("G%1").arg(index + 1);
        notNotate->setText(element, tag);
        showElementName(tag);
        return;
    }

    DefineOMRGroupZones_Form layout(this);
    layout.ShowSettings();
    if (layout.UserCancelled()) {
        removeGroup();
        return;
    }
    UserSettings_Class& user = RequireUserSettings();
    if (layout.AutoDetectGroups()) {
        // The boxes printed on the template inside the drawn area become its member fields.
        OCRWordTable().OCRWordCount = 0;
        ZDX_TemplatePage_Class* templ = templatePage();
        // The template page's own resolution goes first; without a page the image's is used,
        // rounded to whole numbers.
        const int32_t hr =
            templ ? templ->HorizontalResolution() : Common_Functions::RoundHalfEven(imageXResolution());
        const int32_t vr =
            templ ? templ->VerticalResolution() : Common_Functions::RoundHalfEven(imageYResolution());
        ImageControl work, second;
        const QString found = OCR_Code::DetectOMRBoxes(work, *z, m_admin ? m_admin->CurrentIndex() : 0,
                                                       OCR_Code::IndexPanelMode, Recognition().ZoneImagePath,
                                                       page, l, t, r, b, hr, vr, &second);
        // The result is a text, not a bool. With any other answer no boxes are drawn, and the
        // check below then removes the group, as the area held no field before.
        if (found == u"True") {
            DrawAutoOMRZones(l, t, r, b, user.DefaultOMR_BoxHitValue(), user.DefaultOMR_BoxMissValue());
            notNotate->setTool(ZoneLayerView::Tool::Rectangle);
        }
        // Second try, now that the detected boxes are fields. AutoDetectedBox keeps them within
        // the area, so the inside test accepts them.
        if (!AssignGroupMembers(page, index, l, t, r, b)) {
            removeGroup();
            return;
        }
        const QString tag = QStringLiteral("G%1").arg(index + 1);
        // Drawing the boxes lets window events run, so the rectangle is looked for again before it
        // is tagged.
        if (notNotate->contains(element)) {
            notNotate->setText(element, tag);
            notNotate->setOutline(element, kDesignerTypes[TypeGroup].colour);
        }
        showElementName(tag);
        return;
    }
    int32_t boxHeight = user.DefaultOMR_BoxHeight();
    int32_t boxWidth = user.DefaultOMR_BoxWidth();
    // The box size comes from the user's settings unless the dialog chose the template's, which
    // are the adjusted OMR sizes of the field defaults.
    if (layout.UseTemplateSizes()) {
        boxHeight = z->FieldDefaults().ZoneOMRAdjustedHeight();
        boxWidth = z->FieldDefaults().ZoneOMRAdjustedWidth();
    }
    const int32_t rows = layout.GroupRows();
    const int32_t columns = layout.GroupColumns();
    // Has to come to the same answer as DrawManualOMRZones, which reads the same setting with the
    // same rows and columns. A choice of one group per row with a single row counts as no split.
    const bool split = DefineZones_Code::EffectiveSplit(user.DefineOMRGroupLayoutBy(), rows, columns) != 0;
    if (split) {
        // The groups per row or column stand instead of the drawn one. It is the last group,
        // so taking it out first renumbers nothing.
        DropResult(notNotate->removeElement(element),
                   "the element was just drawn or chosen; one already gone leaves nothing to take off");
        groups.Delete(index, -1);
    }
    DrawManualOMRZones(l, t, r, b, rows, columns, boxHeight, boxWidth, user.DefaultOMR_BoxHitValue(),
                       user.DefaultOMR_BoxMissValue());
    notNotate->setTool(ZoneLayerView::Tool::Rectangle);
    // m_splitGroupsMade was set by the call just above. The drawn group is already deleted at this
    // point, which is why a new one is added instead of using index again.
    if (split && m_splitGroupsMade == 0) {
        // No strip held a whole box: no split, one group for the drawn area after all.
        if (groups.AddNew(groups.Count(), -1)) {
            const auto group = groups.item_index(groups.Count() - 1);
            group->setGroupName(z->OMRGroupDefaultName() + QString::number(groups.Count()));
            group->setValidHits(z->OMRGroupValidHits());
            if (!AssignGroupMembers(page, groups.Count() - 1, l, t, r, b)) {
                MsgBox(QStringLiteral("No fields were found in this group area!. Removing group."),
                       MsgBoxStyle::Exclamation);
                groups.Delete(groups.Count() - 1, -1);
            }
        }
    } else if (!split && !AssignGroupMembers(page, index, l, t, r, b)) {
        removeGroup();
    }
    // The boxes and groups were made in several steps, so the layer is rebuilt from the model. The
    // drawn element's id is no longer valid afterwards; picOCRzones_MouseUp checks for that before
    // it selects it.
    InitialiseZones();
    RedrawZones(TypeGroup);
}

// ---- Properties, delete, trash ---------------------------------------------------------

void DefineZones_Form::ShowObjectProperties(int32_t element)
{
    // Opens the dialog that fits the tag's letter: from Properties, F4, the context menu or a
    // double-click. A rectangle without a tag has no object and is passed over.
    m_modelChanged = true;
    const QString tag = notNotate->text(element);
    if (tag.isEmpty()) return;
    const int32_t n = tagNumber(tag);
    TrapQuietlyAndGoOn([&] {
        switch (tag.at(0).unicode()) {
        case u'R':
            if (ZDX_TemplatePage_Class* page = templatePage())
                if (const auto point = page->points().item_index(n - 1)) {
                    ZDX_RegoPoint_Form dialog(this);
                    dialog.SetupForm(Recognition().ActiveZonePage, point);
                    dialog.ShowDialog();
                }
            break;
        case u'G':
            showGroupProperties(n - 1);
            break;
        case u'Z':
            if (m_admin) {
                // The field dialog edits the Admin window's current field, so this has to be set
                // before it opens. Without an Admin window fields have no dialog here.
                m_admin->setCurrentIndex(n - 1);
                ZDX_Field_Form rules(m_admin, this);
                rules.ShowDialog();
                // Name and rules may have changed in the dialog, so the grid and the name label
                // are both refreshed.
                syncAdminGrid();
                showElementName(tag);
            }
            break;
        default:
            break; // omit regions have no properties
        }
    });
}

void DefineZones_Form::Modify_Button_Click()
{
    // 0 means that nothing is selected.
    const int32_t selected = notNotate->selectedElement();
    if (selected) ShowObjectProperties(selected);
}

// Deletes the object behind a rectangle and redraws the layer. The redraw is needed even for the
// others: deleting field 2 of 4 makes fields 3 and 4 into 2 and 3, and their tags must follow or
// they would lead to the wrong objects.
void DefineZones_Form::DeleteDesignerObject(int32_t element)
{
    m_modelChanged = true;
    if (m_mode != 1) return;
    const QString tag = notNotate->text(element);
    if (tag.isEmpty()) return;
    ZDX_Class* z = zdx();
    if (!z) return;
    const int32_t n = tagNumber(tag);
    TrapQuietlyAndGoOn([&] {
        switch (tag.at(0).unicode()) {
        case u'Z': {
            // Kept to tell afterwards whether a field really went; the name label is cleared only
            // then.
            const int32_t before = z->Fields().Count();
            if (m_admin) {
                // The Admin window's command works on its grid, so the grid is brought up to date
                // and the field's row made current before it is called. The tag counts from 1 and
                // the rows from 0.
                syncAdminGrid();
                m_admin->Zone_Grid->setCurrentCell(n - 1, 1);
                m_admin->DeleteField_MenuItem_Click();
            } else {
                z->Fields().Delete(n - 1, -1, false);
            }
            if (z->Fields().Count() < before) ZoneName_Label->clear();
            InitialiseZones();
            RedrawZones(TypeData);
            break;
        }
        case u'G': {
            const int32_t before = z->OMRGroups().Count();
            // Checked through the count as well, so the rectangle is taken off only if the group
            // has gone.
            z->OMRGroups().Delete(n - 1, -1);
            if (z->OMRGroups().Count() < before) {
                ZoneName_Label->clear();
                DropResult(
                    notNotate->removeElement(element),
                    "the element was just drawn or chosen; one already gone leaves nothing to take off");
            }
            InitialiseZones();
            RedrawZones(TypeGroup);
            break;
        }
        case u'O':
            if (ZDX_TemplatePage_Class* page = templatePage()) page->OmitZones().Delete(n - 1);
            ZoneName_Label->clear();
            InitialiseZones();
            RedrawZones(TypeOmit);
            break;
        case u'R':
            if (ZDX_TemplatePage_Class* page = templatePage()) page->points().Delete(n - 1);
            ZoneName_Label->clear();
            InitialiseZones();
            RedrawZones(TypeRego);
            break;
        default:
            break;
        }
    });
}

void DefineZones_Form::Delete_Button_Click()
{
    const int32_t selected = notNotate->selectedElement();
    if (!selected) return;
    DeleteDesignerObject(selected);
    notNotate->setSelected(notNotate->selectedElement(), false);
}

// Deletes the objects of the chosen type from the active page, after a question. The other types
// and pages are left alone.
void DefineZones_Form::Trash_Button_Click()
{
    m_modelChanged = true;
    ZDX_Class* z = zdx();
    if (!z) return;
    const int32_t page = Recognition().ActiveZonePage;
    const int style = MsgBoxStyle::YesNo + MsgBoxStyle::Question;
    switch (ObjectType_ComboBox->currentIndex()) {
    case TypeRego:
        if (MsgBox(QStringLiteral("Do you want to delete all of the rego points from this page?"), style) ==
            MsgBoxResult::Yes) {
            ScreenPointer::Scope hourglass;
            if (ZDX_TemplatePage_Class* p = templatePage())
                for (int32_t i = p->points().Count() - 1; i >= 0; --i)
                    p->points().Delete(i);
            // The Rego view shows the points alone, so an empty layer is already right.
            InitialiseZones();
        }
        break;
    case TypeOmit:
        if (MsgBox(QStringLiteral("Do you want to delete all of the omit regions from this page?"), style) ==
            MsgBoxResult::Yes) {
            if (ZDX_TemplatePage_Class* p = templatePage())
                for (int32_t i = p->OmitZones().Count() - 1; i >= 0; --i)
                    p->OmitZones().Delete(i);
            InitialiseZones();
            // The Omit view also shows the fields, and these are still there, so they are drawn
            // again.
            RedrawZones(TypeData);
        }
        break;
    case TypeData:
        if (MsgBox(QStringLiteral("Do you want to delete all of the fields from this page?"), style) ==
            MsgBoxResult::Yes) {
            // Runs backwards because a deletion moves the later fields down: after deleting item 2
            // the old item 3 is item 2, and a forward loop would step over it. The list covers the
            // whole ZDX, so each field's page is checked.
            for (int32_t i = z->Fields().Count() - 1; i >= 0; --i) {
                const auto field = z->Fields().item_index(i);
                if (field && field->ZonePageNumber() == page) z->Fields().Delete(i, -1, false);
            }
            InitialiseZones();
        }
        break;
    case TypeGroup:
        // With no groups in the ZDX the question is not asked.
        if (z->OMRGroups().Count() > 0 &&
            MsgBox(QStringLiteral("Do you want to delete all of the groups from this page?"), style) ==
                MsgBoxResult::Yes) {
            for (int32_t i = z->OMRGroups().Count() - 1; i >= 0; --i) {
                const auto group = z->OMRGroups().item_index(i);
                if (group && group->GroupZonePageNumber() == page) z->OMRGroups().Delete(i, -1);
            }
            InitialiseZones();
            RedrawZones(TypeData);
        }
        break;
    default:
        break;
    }
}

// ---- Reorder ---------------------------------------------------------------------------

bool DefineZones_Form::isReorderMarked(int32_t element) const
{
    // The mark is kept as the fill colour of the element, not in a list of its own, so this red
    // must be the same one setReorderMark uses.
    return notNotate->fillColour(element) == QColor(255, 0, 0);
}

// Marked fields get a translucent red fill, which leaves the page readable beneath. Unmarking also
// sets the colour back to black; a transparent style with the red left in would still count as
// marked.
void DefineZones_Form::setReorderMark(int32_t element, bool marked)
{
    if (marked)
        notNotate->setBackStyle(element, ZoneLayerView::BackStyle::Translucent, QColor(255, 0, 0));
    else
        notNotate->setBackStyle(element, ZoneLayerView::BackStyle::Transparent, QColor(0, 0, 0));
}

int32_t DefineZones_Form::fieldRectangleCount() const
{
    int32_t count = 0;
    for (const int32_t id : notNotate->elements()) {
        const QString tag = notNotate->text(id);
        if (!tag.isEmpty() && !tag.startsWith(u'G')) ++count;
    }
    return count;
}

// Starts a reorder, or offers to cancel the one that is running. From here on
// notNotate_AnnotateEvent collects the clicks on fields until AddToReorderArray finds the order
// complete.
void DefineZones_Form::Reorder_Button_Click()
{
    // Clicks have to select rectangles for the reorder to see them, so the drawing tool and
    // pass-through are turned off first.
    notNotate->setTool(ZoneLayerView::Tool::Pointer);
    notNotate->setPassThrough(false);
    if (m_reorderMode) {
        if (MsgBox(QStringLiteral("Do you want to cancel the re-order?"),
                   MsgBoxStyle::YesNo + MsgBoxStyle::Question) == MsgBoxResult::Yes) {
            CancelReorder();
            enableDrawingButtons(true);
        }
        return;
    }
    m_reorderMode = true;
    Reorder_Button->setEnabled(true);
    // Drawing, deleting or closing halfway would upset the collected numbers. The reorder button
    // stays on, as it is the way to cancel.
    for (QPushButton* b :
         {Add_Button, Close_Button, Select_Button, Delete_Button, Trash_Button, Modify_Button})
        b->setEnabled(false);
    for (const int32_t id : notNotate->elements())
        setReorderMark(id, false);
    // Marks and list both start empty, so they agree from the first click.
    m_reorderList.clear();
    MsgBox(QStringLiteral("Please click on all fields in the order you want them to be re-numbered"),
           MsgBoxStyle::Information);
}

// Adds a clicked field and tells whether the order is now complete. A number already in the list
// is not added twice. After a failure it returns false, and the reorder simply goes on.
bool DefineZones_Form::AddToReorderArray(int32_t fieldNumber)
{
    bool complete = false;
    // Marking a field for the new order: a failure is logged and the order stays as it was.
    TrapAndGoOn(kDefineZonesModule, QStringLiteral("AddToReorderArray"), [&] {
        if (!m_reorderList.contains(fieldNumber)) m_reorderList.append(fieldNumber);
        complete = DefineZones_Code::ReorderComplete(int32_t(m_reorderList.size()), fieldRectangleCount());
    });
    return complete;
}

// Carries out a complete reorder and leaves reorder mode. The new order has to be worked out
// first, because both CancelReorder and InitialiseZones empty m_reorderList.
void DefineZones_Form::ApplyReorder()
{
    m_modelChanged = true;
    ScreenPointer::Scope hourglass;
    if (ZDX_Class* z = zdx()) {
        // Fields that were not clicked, those of other pages for example, need a place too. With 6
        // fields and the clicks 4, 2, 3 the order is 0, 3, 1, 2, 4, 5: field 1 stays in front of
        // the lowest clicked one, then come the clicked ones, then the rest.
        const QList<int32_t> order = DefineZones_Code::BuildNewFieldOrder(m_reorderList, z->Fields().Count());
        if (!z->Fields().ReorderFields(order))
            MsgBox(QStringLiteral("Re-ordering the fields has broken a zone relationship"),
                   MsgBoxStyle::Exclamation);
    }
    CancelReorder();
    InitialiseZones();
    // The tags carry the field numbers, which have just changed, so the rectangles are made anew.
    RedrawZones(TypeData);
    enableDrawingButtons(true);
    // bandPressed drops the next left press that would start a band while pass-through is off, and
    // clears the flag in doing so.
    m_skipNextBand = true;
}

// Leaves reorder mode and removes the marks, after a cancel and after a finished reorder alike.
// The buttons are left to the caller, which follows up with enableDrawingButtons.
void DefineZones_Form::CancelReorder()
{
    m_reorderMode = false;
    for (const int32_t id : notNotate->elements())
        setReorderMark(id, false);
    m_reorderList.clear();
}

// ---- Move all, OMR adjust, defaults ----------------------------------------------------

void DefineZones_Form::Move_Button_Click()
{
    // Both numbers are asked for and checked before anything moves, so one bad answer leaves all
    // fields in place. A negative number moves up or left; the suggested 0 leaves that direction
    // alone.
    const QString down =
        InputBox(this, QStringLiteral("How many pixels down do you want to move all the template fields?"),
                 QStringLiteral("Move all Fields Down By"), QStringLiteral("0"));
    const QString right =
        InputBox(this, QStringLiteral("How many pixels right do you want to move all the template fields?"),
                 QStringLiteral("Move all Fields Right By"), QStringLiteral("0"));
    int32_t d = 0, r = 0;
    if (DefineZones_Code::ParsePixelCount(down, &d) && DefineZones_Code::ParsePixelCount(right, &r))
        MovedDataZones(Recognition().ActiveZonePage, d, r);
    else
        MsgBox(QStringLiteral("Invalid pixels values specified, must be numeric values only!"),
               MsgBoxStyle::Critical);
}

void DefineZones_Form::Resize_OMR_Zones_Button_Click()
{
    // Without a template page the list is empty, which gives the same message as a page that has
    // no OMR zones.
    ZDX_TemplatePage_Class* page = templatePage();
    const QList<int32_t> zones = page ? page->omr_zones() : QList<int32_t>{};
    if (zones.isEmpty()) {
        MsgBox(QStringLiteral("There are no OMR zones for this page"), MsgBoxStyle::Exclamation,
               QStringLiteral("Velmora"));
        return;
    }
    OMRSettings_Form dialog(this);
    dialog.ShowSettings(zones);
    if (!dialog.UserCancelled()) {
        m_modelChanged = true;
        // The dialog may have changed the sides of the zones in the model, so the rectangles are
        // drawn from it again.
        InitialiseZones();
        RedrawZones(TypeData);
    }
}

void DefineZones_Form::Defaults_Button_Click()
{
    // Edits what new objects start with, and how they are created. Data and Group have such
    // defaults; for Omit and Rego nothing opens.
    m_modelChanged = true;
    switch (ObjectType_ComboBox->currentIndex()) {
    case TypeData: {
        ScreenPointer::set(ScreenPointer::Hourglass);
        const int32_t current = m_admin ? m_admin->CurrentIndex() : -1;
        if (m_admin) {
            // The dialog works on the Admin window's current index, and -1 selects the defaults
            // instead of a field. The old index is kept above and put back at the end, so the
            // Admin window returns to the field it was on.
            m_admin->setCurrentIndex(-1); // the field defaults
            ZDX_Field_Form rules(m_admin, this);
            // The hourglass covers the building of the dialog and has to go before the dialog
            // waits for the operator.
            ScreenPointer::set(ScreenPointer::Default);
            rules.ShowDialog();
        }
        ZDX_CreationPrompt_Form prompt(ZDX_CreationPrompt_Form::Kind::Zone, this);
        prompt.ShowDialog();
        if (m_admin) m_admin->setCurrentIndex(current);
        break;
    }
    case TypeGroup: {
        ZDX_GroupDefaults_Form defaults(this);
        defaults.ShowDialog();
        ZDX_CreationPrompt_Form prompt(ZDX_CreationPrompt_Form::Kind::Group, this);
        prompt.ShowDialog();
        break;
    }
    default:
        break;
    }
}

void DefineZones_Form::showGroupProperties(int32_t group)
{
    // group is the 0-based index, one less than the number in the group's tag.
    ZDX_OMR_Group_Form dialog(m_admin, this);
    dialog.SetupForm(group);
    dialog.ShowDialog();
}

// ---- Pages and zoom --------------------------------------------------------------------

void DefineZones_Form::ShowPage(int32_t page)
{
    // Changes the page in a fixed order: the old rectangles go first, then ActiveZonePage is set,
    // because loadPage and RedrawZones both read it. Outside mode 1 nothing is drawn on the new
    // page. Each step is trapped by itself, so a failure in one does not stop the next.
    RecognitionGlobals& g = Recognition();
    TrapQuietlyAndGoOn([&] { notNotate->clearElements(); });
    TrapQuietlyAndGoOn([&] {
        g.ActiveZonePage = page;
        PageNumber_Textbox->setText(QString::number(page));
        loadPage();
    });
    if (m_admin)
        TrapQuietlyAndGoOn([&] {
            // Setting the index would otherwise also run the Admin window's own handler; blocked,
            // it runs once through the direct call. The combo box counts pages from 0.
            const QSignalBlocker block(m_admin->TemplatePageNumber_ComboBox);
            m_admin->TemplatePageNumber_ComboBox->setCurrentIndex(page - 1);
            m_admin->TemplatePageNumber_ComboBox_Click();
        });
    TrapQuietlyAndGoOn([&] {
        if (m_mode == 1) ObjectType_ComboBox_Click();
    });
}

void DefineZones_Form::PrevPage_Button_Click()
{
    // Both stay off while the page loads, so a second click cannot ask for another page;
    // enablePageButtons then sets them for the page reached.
    PrevPage_Button->setEnabled(false);
    NextPage_Button->setEnabled(false);
    RecognitionGlobals& g = Recognition();
    if (g.ActiveZonePage != 1) ShowPage(g.ActiveZonePage - 1);
    enablePageButtons();
}

void DefineZones_Form::NextPage_Button_Click()
{
    PrevPage_Button->setEnabled(false);
    NextPage_Button->setEnabled(false);
    RecognitionGlobals& g = Recognition();
    const int pages = QFileInfo::exists(g.ZoneImagePath) ? ImageControl::pageCount(g.ZoneImagePath) : 0;
    if (g.ActiveZonePage != pages) ShowPage(g.ActiveZonePage + 1);
    enablePageButtons();
}

void DefineZones_Form::ZoomIn_Button_Click()
{
    picOCRzones->setZoom(picOCRzones->zoom() * kDefineZonesZoomStep);
    const int32_t last = notNotate->lastElement();
    // Keeps the latest rectangle in sight when it lies in the lower half: on an image 3000 pixels
    // high a top side at 1800 is past 1500, and the view scrolls to its corner. For one higher up
    // the view is left to itself.
    if (last && picOCRzones->hasImage() && notNotate->rect(last).y() > picOCRzones->image().height() / 2)
        picOCRzones->setScrollPosition(notNotate->rect(last).topLeft());
}

void DefineZones_Form::ZoomOut_Button_Click()
{
    picOCRzones->setZoom(picOCRzones->zoom() / kDefineZonesZoomStep);
}

// A right press opens the page menu. A left press starts a rubber band when the pointer is the
// tool or an area command was chosen; with the drawing tool it is left to the layer. The position
// is in page coordinates, and so is the band.
void DefineZones_Form::bandPressed(Qt::MouseButton button, const QPointF& pagePos)
{
    if (button == Qt::RightButton) {
        mnuPopup->popup(QCursor::pos());
        return;
    }
    if (button != Qt::LeftButton) return;
    const bool pointer = notNotate->tool() == ZoneLayerView::Tool::Pointer;
    if (!m_areaMode && !pointer) return;
    if (!notNotate->passThrough() && m_skipNextBand) {
        m_skipNextBand = false;
        return;
    }
    picOCRzones->startRubberBand(pagePos.toPoint());
    m_bandActive = true;
}

void DefineZones_Form::bandMoved(const QPointF& pagePos)
{
    // A press that was refused, or used for drawing, has no band to move.
    if (!m_bandActive) return;
    picOCRzones->moveRubberBand(pagePos.toPoint());
}

// Ends the band as a measurement in ruler mode and as a zoom otherwise. A plain click gives a band
// of no size, which changes nothing, but the tidying up at the end still runs.
void DefineZones_Form::bandReleased()
{
    m_bandActive = false;
    // Read before cancelRubberBand below takes the band away.
    const QRect band = picOCRzones->rubberBandRect();
    if (band.width() > 0 && band.height() > 0) {
        ScreenPointer::Scope hourglass;
        if (m_rulerMode) {
            showDimensions(band);
            m_rulerMode = false;
        } else if (picOCRzones->hasImage()) {
            const QSize image(picOCRzones->image().width(), picOCRzones->image().height());
            // The tighter side decides, so the whole band fits. For an image of 2000 by 3000, a
            // band of 500 by 1000 and a zoom of 0.2 the factors are 4 and 3, and the new zoom is 3
            // x 0.2 = 0.6. The scrolling follows the zoom, so it applies to the page at its new
            // size.
            picOCRzones->setZoom(DefineZones_Code::AreaZoomFactor(image, band.size(), picOCRzones->zoom()));
            picOCRzones->setScrollPosition(band.topLeft());
        }
    }
    picOCRzones->cancelRubberBand();
    notNotate->setPassThrough(false);
    notNotate->setTool(ZoneLayerView::Tool::Pointer);
    notNotate->viewport()->setCursor(Qt::CrossCursor);
}

// ---- Double-click, context menu, keys --------------------------------------------------

void DefineZones_Form::elementDoubleClicked(int32_t element)
{
    // Opening a modal dialog from inside the double-click would hold up the layer's own mouse
    // handling. The element is noted instead, and the timer opens its properties 50 ms later.
    m_launchElement = element;
    ScreenPointer::set(ScreenPointer::Hourglass);
    FormLaunch_Timer->start(50);
}

void DefineZones_Form::FormLaunch_Timer_Timer()
{
    // The timer repeats, and the dialog opened below runs an event loop; left running, it would
    // fire again while the dialog is open.
    FormLaunch_Timer->stop();
    ScreenPointer::set(ScreenPointer::Default);
    const int32_t element = m_launchElement;
    m_launchElement = 0;
    // The element may have been removed during the delay, so the id is checked before use.
    if (element && notNotate->contains(element)) ShowObjectProperties(element);
}

void DefineZones_Form::contextCommand(int command, int32_t element)
{
    // The commands need an object: they are ignored outside mode 1 and on an empty spot, where the
    // id is 0.
    if (m_mode != 1 || !element) return;
    if (command == kPropertiesCommand) ShowObjectProperties(element);
    if (command == kDeleteCommand) DeleteDesignerObject(element);
}

// Returns true when the key is used up here. Delete counts as used even while its button is
// disabled, so it goes no further. F4 opens the properties; Left fits the page to the window and
// Right to its width.
bool DefineZones_Form::handleKey(int key)
{
    if (!picOCRzones->isVisible()) return false;
    switch (key) {
    case Qt::Key_Delete:
        if (Delete_Button->isEnabled()) Delete_Button_Click();
        return true;
    case Qt::Key_F4:
        Modify_Button_Click();
        return true;
    case Qt::Key_Left:
        picOCRzones->setFitMode(PageView::FitMode::Window);
        return true;
    case Qt::Key_Right:
        picOCRzones->setFitMode(PageView::FitMode::Width);
        return true;
    default:
        return false;
    }
}

bool DefineZones_Form::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true stops the event, so the view does not also scroll on an arrow key. Keys that
    // handleKey does not know go on as usual.
    if (event->type() == QEvent::KeyPress && (watched == notNotate || watched == notNotate->viewport()))
        if (handleKey(static_cast<QKeyEvent*>(event)->key())) return true;
    return QDialog::eventFilter(watched, event);
}

// Catches the same keys when the focus is on another control that let them pass. The rest goes to
// QDialog, where Esc closes the window by way of done.
void DefineZones_Form::keyPressEvent(QKeyEvent* event)
{
    if (handleKey(event->key())) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
