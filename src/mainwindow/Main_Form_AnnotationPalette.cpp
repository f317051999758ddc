// The annotation palette (tbrToolbar1): its eleven tool buttons, choosing a tool, the
// tools' stored settings given to the page view's annotation control, opening and closing
// the palette with the main toolbar's "Tools" button, and its attribute menus on a right
// click.
#include "mainwindow/Main_Form.h"

#include "capture/Pages_Code.h"
#include "forms/Dialog_Class.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_FormAnnotationMenus.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Main_FormSupport.h"
#include "mainwindow/ToolbarIcons.h"
#include "platform/annotate/AnnotationStore.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/imaging/PageView.h"
#include "platform/system/FileSystem.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QAction>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <functional>

using MainFormSupport::stepAndGoOn;
using U = UserSettings_Class;

namespace {

constexpr int kNoKey = -1;
// The page view's pointers the palette sets.
constexpr int32_t kPointerArrow = 1;
constexpr int32_t kPointerCross = 2;
constexpr int32_t kPointerDraw = 35;

// How a tool's stored pen size becomes the control's pen width.
enum class WidthRule {
    SizeRule, // the menu index: times 10 above 1
    AsStored, // the control's value itself
};

// The user settings of a tool's font.
struct FontKeys
{
    int name = kNoKey, size = kNoKey, bold = kNoKey, italic = kNoKey, underline = kNoKey, strikeout = kNoKey;
};

// One drawing tool of the palette: its button, the control's tool, the settings it is drawn
// with and the attribute menu items that show them.
struct PaletteTool
{
    const char* key;
    int32_t tool;
    AnnotationKind kind;
    int32_t pointer;
    bool awaitsSelect; // the operator places a text next
    int penSize;
    WidthRule widthRule;
    int penColour, textColour, backColour, fillColour, backStyle, penStyle, fillStyle;
    FontKeys font;
    QMenu* Main_FormAnnotationMenus::*menu;
    QList<QAction*> Main_FormAnnotationMenus::*sizeItems;      // by the stored size (index)
    QList<QAction*> Main_FormAnnotationMenus::*widthItems;     // by the width 20, 40, 60
    QList<QAction*> Main_FormAnnotationMenus::*backStyleItems; // by 2, 1, 3
    QList<QAction*> Main_FormAnnotationMenus::*fillStyleItems; // by 5513, 5509, 5507
    QList<QAction*> Main_FormAnnotationMenus::*penStyleItems;  // by 5000..5004
};

using M = Main_FormAnnotationMenus;

// The drawing tools in the order their settings are applied (a later tool of a pair that
// shares one control tool would win, but only the current tool is applied).
const PaletteTool kTools[] = {
    {"Freehand",
     AnnotationTools::kFreehand,
     AnnotationKind::Freehand,
     kPointerCross,
     false,
     U::Key_FreehandPenSize,
     WidthRule::SizeRule,
     U::Key_FreehandPenColour,
     kNoKey,
     kNoKey,
     kNoKey,
     kNoKey,
     kNoKey,
     U::Key_FreehandPenFillStyle,
     {},
     &M::mnuFreehand,
     &M::mnuFreehandPenSize,
     nullptr,
     nullptr,
     &M::mnuFreehandPenFillStyle,
     nullptr},
    {"Highlight",
     AnnotationTools::kFreehand,
     AnnotationKind::Highlight,
     kPointerCross,
     false,
     U::Key_HighlightPenSize,
     WidthRule::AsStored,
     U::Key_HighlightPenColour,
     kNoKey,
     kNoKey,
     kNoKey,
     kNoKey,
     kNoKey,
     U::Key_HighlightPenFillStyle,
     {},
     &M::mnuHighlight,
     nullptr,
     &M::HighlighLineWidth_MenuItem,
     nullptr,
     &M::HighlightStyle_MenuItem,
     nullptr},
    {"Text",
     AnnotationTools::kText,
     AnnotationKind::Text,
     kPointerCross,
     true,
     U::Key_TextToolPenSize,
     WidthRule::SizeRule,
     U::Key_TextToolPenColour,
     U::Key_TextToolTextColour,
     U::Key_TextToolBackColour,
     kNoKey,
     U::Key_TextToolBackStyle,
     kNoKey,
     kNoKey,
     FontKeys{U::Key_TextToolFontName, U::Key_TextToolFontSize, U::Key_TextToolFontBold,
              U::Key_TextToolFontItalic, U::Key_TextToolFontUnderline, U::Key_TextToolFontStrikethrough},
     &M::mnuText,
     &M::mnuTextPenSize,
     nullptr,
     nullptr,
     nullptr,
     nullptr},
    {"Sticky",
     AnnotationTools::kText,
     AnnotationKind::StickyNote,
     kPointerCross,
     true,
     U::Key_StickyPenSize,
     WidthRule::AsStored,
     U::Key_StickyPenColour,
     U::Key_StickyTextColour,
     U::Key_StickyBackColour,
     kNoKey,
     kNoKey,
     kNoKey,
     kNoKey,
     FontKeys{U::Key_StickyFontName, U::Key_StickyFontSize, U::Key_StickyFontBold, U::Key_StickyFontItalic,
              U::Key_StickyFontUnderline, U::Key_StickyFontStrikethrough},
     &M::mnuSticky,
     &M::mnuStickyPenSize,
     nullptr,
     nullptr,
     nullptr,
     nullptr},
    {"Rectangle",
     AnnotationTools::kRectangle,
     AnnotationKind::Rectangle,
     kPointerDraw,
     false,
     U::Key_RectangleToolPenSize,
     WidthRule::SizeRule,
     U::Key_RectangleToolPenColour,
     kNoKey,
     kNoKey,
     U::Key_RectangleToolFillColour,
     U::Key_RectangleToolBackStyle,
     kNoKey,
     kNoKey,
     {},
     &M::mnuRectangle,
     &M::mnuRectanglePenSize,
     nullptr,
     &M::mnuRectangleBackStyle,
     nullptr,
     nullptr},
    {"Line",
     AnnotationTools::kLine,
     AnnotationKind::Line,
     kPointerDraw,
     false,
     U::Key_LineToolPenSize,
     WidthRule::SizeRule,
     U::Key_LineToolPenColour,
     kNoKey,
     kNoKey,
     kNoKey,
     kNoKey,
     U::Key_LineToolPenStyle,
     U::Key_LineToolPenFillStyle,
     {},
     &M::mnuLine,
     &M::mnuLinePenSize,
     nullptr,
     nullptr,
     &M::mnuLineFillStyle,
     &M::mnuLinePenStyle},
    {"RubberStamp",
     AnnotationTools::kStamp,
     AnnotationKind::Stamp,
     kPointerCross,
     true,
     U::Key_StampToolPenSize,
     WidthRule::SizeRule,
     U::Key_StampToolPenColour,
     U::Key_StampToolTextColour,
     U::Key_StampToolBackColour,
     kNoKey,
     U::Key_StampToolBackStyle,
     kNoKey,
     kNoKey,
     FontKeys{U::Key_StampToolFontName, U::Key_StampToolFontSize, U::Key_StampToolFontBold,
              U::Key_StampToolFontItalic, U::Key_StampToolFontUnderline, U::Key_StampToolFontStrikethrough},
     &M::mnuRubberStamp,
     &M::mnuRubberStampPenSize,
     nullptr,
     &M::mnuRubberStampBackStyle,
     nullptr,
     nullptr},
};

// The buttons a right click looks under, in their order.
const char* const kRightClickOrder[] = {"Highlight", "Freehand", "Line",       "Rectangle",
                                        "Text",      "Sticky",   "RubberStamp"};

const PaletteTool* toolOf(const QString& key)
{
    for (const PaletteTool& t : kTools)
        if (key == QLatin1String(t.key)) return &t;
    return nullptr;
}

// The glyphs drawn on the buttons when the icon theme has none, and their theme icons.
struct PaletteButton
{
    const char* key;
    const char* toolTip;
    const char* glyph;
};
const PaletteButton kPaletteButtons[] = {
    {"Select", "Select", "S"},
    {"Highlight", "Highlight", "H"},
    {"Freehand", "Freehand", "F"},
    {"Line", "Line", "L"},
    {"Rectangle", "Rectangle", "R"},
    {"Text", "Text", "T"},
    {"Sticky", "Sticky Note", "N"},
    {"RubberStamp", "Rubber Stamp", "RS"},
    {"Picture", "Insert Picture", "P"},
    {"Brand", "Brand Annotations", "B"},
    {"Layers", "Annotation Layers", "LY"},
};

// Passes the right mouse button's release on a palette button to the window, and a left
// press on a greyed one (which the button itself ignores).
class PaletteMouseFilter : public QObject
{
public:
    PaletteMouseFilter(QObject* parent, std::function<void(const QPoint&)> onRightRelease,
                       std::function<void()> onGreyedPress)
        : QObject(parent), m_onRightRelease(std::move(onRightRelease)), m_onGreyedPress(std::move(onGreyedPress))
    {
    }

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::RightButton) m_onRightRelease(mouse->globalPosition().toPoint());
        } else if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            auto* widget = qobject_cast<QWidget*>(watched);
            if (mouse->button() == Qt::LeftButton && widget && !widget->isEnabled()) {
                m_onGreyedPress();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(const QPoint&)> m_onRightRelease;
    std::function<void()> m_onGreyedPress;
};

// A stored setting as a number (Long keys).
int32_t longSetting(U& user, int key)
{
    return user.value(key).toInt();
}

} // namespace

// ---- The tool settings ----------------------------------------------------------------

namespace {
// The look a tool's stored settings give it, over the look the control had for the tool.
AnnotationStyle styleFromSettings(const PaletteTool& t, U& user, AnnotationStyle style)
{
    if (t.penSize != kNoKey) {
        const int32_t stored = longSetting(user, t.penSize);
        style.penWidth =
            t.widthRule == WidthRule::SizeRule ? AnnotationCodes::penWidthFromSize(stored) : stored;
    }
    if (t.penColour != kNoKey)
        style.penColour = AnnotationCodes::colourFromRgbValue(longSetting(user, t.penColour));
    if (t.textColour != kNoKey)
        style.textColour = AnnotationCodes::colourFromRgbValue(longSetting(user, t.textColour));
    if (t.backColour != kNoKey)
        style.backColour = AnnotationCodes::colourFromRgbValue(longSetting(user, t.backColour));
    if (t.fillColour != kNoKey)
        style.fillColour = AnnotationCodes::colourFromRgbValue(longSetting(user, t.fillColour));
    if (t.backStyle != kNoKey) {
        const int32_t value = longSetting(user, t.backStyle);
        if (AnnotationCodes::isBackStyle(value)) style.backStyle = BackStyle(value);
    }
    if (t.penStyle != kNoKey)
        DropResult(AnnotationCodes::penStyleFromCode(longSetting(user, t.penStyle), style.penStyle),
                   "an unknown stored code leaves the pen style as it was");
    if (t.fillStyle != kNoKey) {
        // The Line tool's stored 5000 is no fill mode: it draws solid.
        style.penFill = AnnotationCodes::penFillFromCode(longSetting(user, t.fillStyle));
    }
    if (t.font.name != kNoKey) {
        style.font.family = user.value(t.font.name).toString();
        // The stored size is four times the point size the font dialogs show: the text is
        // drawn at that point size on the page.
        style.font.pointSize = longSetting(user, t.font.size) / 4.0;
        style.font.bold = user.value(t.font.bold).toBool();
        style.font.italic = user.value(t.font.italic).toBool();
        style.font.underline = user.value(t.font.underline).toBool();
        style.font.strikeOut = user.value(t.font.strikeout).toBool();
    }
    return style;
}

// The menu item (of count) whose control value is the stored value; -1 for none.
int itemOfCode(int32_t (*codeOfItem)(int), int count, int32_t value)
{
    for (int i = 0; i < count; ++i)
        if (codeOfItem(i) == value) return i;
    return -1;
}

// Checks item index of the array, and only it; an index outside the array checks none.
void checkOnly(const QList<QAction*>& items, int index)
{
    for (int i = 0; i < items.size(); ++i)
        items.at(i)->setChecked(i == index);
}
} // namespace

void Main_Form::gxSetDefaults()
{
    // Every step may fail on its own (a control without a layer yet): the others still run.
    U& user = RequireUserSettings();
    for (const PaletteTool& t : kTools) {
        const bool current = mcCurrentTool == QLatin1String(t.key);
        if (current)
            TrapQuietlyAndGoOn([&] {
                notNotate->setToolStyle(t.tool, styleFromSettings(t, user, notNotate->toolStyle(t.tool)));
            });
        TrapQuietlyAndGoOn([&] {
            M& m = *annotationMenus;
            if (t.sizeItems && (current || t.tool != AnnotationTools::kFreehand))
                checkOnly(m.*t.sizeItems, longSetting(user, t.penSize));
            if (t.widthItems) {
                const int32_t width = longSetting(user, t.penSize);
                checkOnly(m.*t.widthItems, width % 20 == 0 ? width / 20 - 1 : -1);
            }
            if (t.backStyleItems)
                checkOnly(m.*t.backStyleItems,
                          itemOfCode(&Main_Form::BackStyleCode, 3, longSetting(user, t.backStyle)));
            if (t.fillStyleItems)
                checkOnly(m.*t.fillStyleItems,
                          itemOfCode(&Main_Form::FillStyleCode, 3, longSetting(user, t.fillStyle)));
            if (t.penStyleItems)
                checkOnly(m.*t.penStyleItems,
                          itemOfCode(&Main_Form::LinePenStyleCode, 5, longSetting(user, t.penStyle)));
        });
    }
    TrapQuietlyAndGoOn([&] { SetFormattedAnnotationStamp(user.StampToolRecentText(0), false); });
}

// ---- The palette ------------------------------------------------------------------------

const QStringList& Main_Form::PaletteButtonKeys()
{
    static const QStringList keys = [] {
        QStringList list;
        for (const PaletteButton& b : kPaletteButtons)
            list << QString::fromLatin1(b.key);
        return list;
    }();
    return keys;
}

QAction* Main_Form::paletteButton(const QString& key) const
{
    if (!tbrToolbar1) return nullptr;
    return tbrToolbar1->findChild<QAction*>(QStringLiteral("tbrToolbar1_") + key, Qt::FindDirectChildrenOnly);
}

void Main_Form::buildAnnotationPalette()
{
    tbrToolbar1 = new QToolBar(this);
    tbrToolbar1->setObjectName(QStringLiteral("tbrToolbar1"));
    tbrToolbar1->setWindowTitle(QStringLiteral("Annotation Palette"));
    tbrToolbar1->setMovable(false);
    // At the bottom left, the status bar's panels to its right; the buttons as large as
    // the main toolbar's, so the tools can be told apart.
    tbrToolbar1->setContentsMargins(0, 0, 0, 0);
    tbrToolbar1->layout()->setContentsMargins(0, 0, 0, 0);
    tbrToolbar1->layout()->setSpacing(1);
    tbrToolbar1->setIconSize(menus->tbrToolbar->iconSize());
    staStatus->addWidget(tbrToolbar1);
    auto* rightClicks = new PaletteMouseFilter(
        this, [this](const QPoint& globalPos) { tbrToolbar1_MouseUp(Qt::RightButton, globalPos); },
        [this] { tellHowToOpenPalette(); });
    for (const PaletteButton& b : kPaletteButtons) {
        const QString key = QString::fromLatin1(b.key);
        QIcon icon = ToolbarIcons::PaletteIcon(key);
        if (icon.isNull()) icon = ToolbarIcons::GlyphIcon(QString::fromLatin1(b.glyph));
        QAction* button = new QAction(icon, key, tbrToolbar1);
        button->setObjectName(QStringLiteral("tbrToolbar1_") + key);
        button->setToolTip(QString::fromLatin1(b.toolTip));
        button->setCheckable(true);
        button->setEnabled(false);
        tbrToolbar1->addAction(button);
        if (QWidget* widget = tbrToolbar1->widgetForAction(button)) widget->installEventFilter(rightClicks);
        connect(button, &QAction::triggered, this, [this, key] { tbrToolbar1_ButtonClick(key); });
    }

    annotationMenus = std::make_unique<Main_FormAnnotationMenus>(this);
    connectAnnotationMenus();

    // The page popup's "Paste Annotation" and the Annotate menu's "Show Tool Palette".
    connect(menus->mnuPasteAnnotation, &QAction::triggered, this, [this] { mnuPasteAnnotation_Click(); });
    connect(menus->mnuShowTool, &QAction::triggered, this, [this] { mnuShowTool_Click(); });

    connect(notNotate, &AnnotationView::annotateEvent, this,
            [this](int code, int32_t id) { notNotate_AnnotateEvent(code, id); });
    connect(notNotate, &AnnotationView::itemChanged, this, [this](int32_t layer, int32_t id, int attribute) {
        notNotate_ItemChanged(layer, id, attribute);
    });
    connect(notNotate, &AnnotationView::toolMenuSelect, this,
            [this](int32_t tool, int entry, int unused, int attribute, int value) {
                notNotate_ToolMenuSelect(tool, entry, unused, attribute, value);
            });
    RefreshRecentStampMenu();
}

void Main_Form::setPagePointer(int32_t pointer)
{
    if (!picImage) return;
    picImage->viewport()->setCursor(pointer == kPointerArrow  ? Qt::ArrowCursor
                                    : pointer == kPointerDraw ? Qt::PointingHandCursor
                                                              : Qt::CrossCursor);
}

bool Main_Form::paletteOpen() const
{
    const QAction* select = paletteButton(QStringLiteral("Select"));
    return select && select->isEnabled();
}

void Main_Form::tbrToolbar1_ButtonClick(const QString& key, bool reselect)
{
    const QString proc = QStringLiteral("tbrToolbar1_ButtonClick");
    AnnotationModel& model = notNotate->model();
    stepAndGoOn(proc, [&] {
        if (!model.currentLayer()) GetNewLayer();
    });
    mbZoomMode = false;

    // Batch scanning: annotations only on the selected pages of the document being
    // profiled. A file opened only to be viewed is no such document: any of its pages can be
    // marked.
    const StartupGlobals& s = Startup();
    JobSettings_Class* job = CurrentJobIfLoaded();
    const bool viewedOnly = doc.DocumentOpenedFromFile && s.IsNoDocsMode;
    if (job && job->UseBatchScanning() && !s.IsBatchMode && !s.IsEditMode && !viewedOnly &&
        !Pages_Code::SelectedPages().HasKey(QString::number(picImageControl.pageNumber()))) {
        // Said on every click of a tool, and once after each thumbnail click when the tool
        // is taken up again on the new page.
        if (mbShowBatchAnnotationWarning || !reselect) {
            const bool canSelect = job->UseFixedPageCount() || (!doc.mcBatchName.isEmpty() && doc.mbProfile);
            MsgBox(QStringLiteral("Warning: In Batch Scanning mode, annotations can only be added to ") +
                       QStringLiteral("\r\n") +
                       QStringLiteral("images selected in the current document (i.e. those highlighted with "
                                      "yellow borders!)") +
                       QStringLiteral("\r\n\r\n") +
                       (canSelect ? QStringLiteral("Ctrl+click a thumbnail to add its page to the document, or "
                                                   "Shift+click to add the pages up to it.")
                                  : QStringLiteral("The yellow pages are the next document, up to its separator "
                                                   "sheet. Profile it (F4), and the pages after it come up as "
                                                   "the next document.")),
                   MsgBoxStyle::Exclamation);
        }
        mbShowBatchAnnotationWarning = false;
        notNotate->setTool(AnnotationTools::kPointer);
        // The button the operator clicked is not taken.
        if (!reselect)
            if (QAction* button = paletteButton(key)) button->setChecked(key == mcLastButtonKey);
        return;
    }
    setPagePointer(kPointerCross);

    // The previous tool's button goes up when another is chosen.
    const auto releasePrevious = [&](const QString& compareWith) {
        if (mcLastButtonKey.isEmpty() || mcLastButtonKey == compareWith) return;
        if (QAction* previous = paletteButton(mcLastButtonKey)) previous->setChecked(false);
    };
    const auto choose = [&](const QString& chosen) {
        if (QAction* button = paletteButton(chosen)) button->setChecked(true);
    };

    if (const PaletteTool* t = toolOf(key)) {
        stepAndGoOn(proc, [&] {
            choose(key);
            notNotate->setTool(t->tool, t->kind);
            releasePrevious(key);
            mcCurrentTool = key;
            mcLastButtonKey = key;
            if (t->awaitsSelect) mbAwaitingSelect = true;
            if (t->pointer == kPointerDraw) setPagePointer(kPointerDraw);
        });
    } else if (key == QLatin1String("Select") || key == QLatin1String("Picture")) {
        stepAndGoOn(proc, [&] {
            notNotate->setTool(AnnotationTools::kPointer);
            choose(key);
            releasePrevious(QStringLiteral("Select"));
            mcCurrentTool = key;
            mcLastButtonKey = key;
        });
        if (key == QLatin1String("Picture")) {
            stepAndGoOn(proc, [&] { insertPicture(); });
            tbrToolbar1_ButtonClick(QStringLiteral("Select"));
            return;
        }
    } else if (key == QLatin1String("Layers")) {
        stepAndGoOn(proc, [&] {
            setLayersWindowShown(!layersWindowVisible());
            if (QAction* layers = paletteButton(key)) layers->setChecked(layersWindowVisible());
        });
    } else if (key == QLatin1String("Brand")) {
        // Branding sets its tool and keys itself; the button goes down and the previous
        // tool's up first.
        stepAndGoOn(proc, [&] {
            choose(key);
            releasePrevious(QStringLiteral("Select"));
        });
        stepAndGoOn(proc, [&] { BrandCurrentLayer(); });
    }
    gxSetDefaults();
}

// "Picture": a picture file chosen by the operator placed at (100, 100) on the current layer.
void Main_Form::insertPicture()
{
    Dialog_Class dialog;
    dialog.AddDocumentImageTypes();
    dialog.setDefaultFilter(0);
    dialog.setDefaultExtension(QStringLiteral(".tif"));
    dialog.setTitle(QStringLiteral("Insert Picture"));
    dialog.setInitialPath(
        FileSystem::BuildPath(RequireUserSettings().ApplicationDataPath(), QStringLiteral("Pictures")));
    if (!dialog.OpenFile(this, OpenFileFlags::FileMustExist | OpenFileFlags::PathMustExist |
                                   OpenFileFlags::LongNames | OpenFileFlags::Explorer))
        return;
    if (!picTMP.load(dialog.FilePath(), 1)) {
        MsgBox(QStringLiteral("Unable to load the picture ") + dialog.FilePath() + QStringLiteral("\r\n") +
                   picTMP.lastError(),
               MsgBoxStyle::Exclamation);
        return;
    }
    // The page's annotations are kept with it only up to this size of picture: a larger
    // one would leave none of them readable.
    if (picTMP.width() > AnnotationStore::kMaxImageSide || picTMP.height() > AnnotationStore::kMaxImageSide) {
        MsgBox(QStringLiteral("Unable to place the picture ") + dialog.FilePath() + QStringLiteral("\r\n") +
                   QStringLiteral("It is larger than %1 x %1 pixels.").arg(AnnotationStore::kMaxImageSide),
               MsgBoxStyle::Exclamation);
        return;
    }
    Annotation picture =
        Annotation::withBounds(AnnotationKind::Image, QRect(100, 100, picTMP.width(), picTMP.height()));
    picture.setImage(picTMP.image().toQImage());
    picture.style().backStyle = BackStyle::Transparent;
    if (!notNotate->model().append(picture)) return;
    notNotate->update();
    // Kept with the page as a drawn item is.
    pageAnnotationAdded();
}

void Main_Form::tbrToolbar1_MouseUp(Qt::MouseButton button, const QPoint& globalPos)
{
    if (button != Qt::RightButton) return;
    stepAndGoOn(QStringLiteral("tbrToolbar1_MouseUp"), [&] {
        for (const char* key : kRightClickOrder) {
            QAction* action = paletteButton(QString::fromLatin1(key));
            QWidget* widget = action ? tbrToolbar1->widgetForAction(action) : nullptr;
            if (!widget || !action->isEnabled() || !widget->isVisible()) continue;
            if (!widget->rect().contains(widget->mapFromGlobal(globalPos))) continue;
            const PaletteTool* t = toolOf(QString::fromLatin1(key));
            (*annotationMenus.*(t->menu))->popup(globalPos);
            return;
        }
    });
}

void Main_Form::DisableAndUnpressToolbarButtons(bool force)
{
    stepAndGoOn(QStringLiteral("DisableAndUnpressToolbarButtons"), [&] {
        if (!paletteOpen() && !force) return;
        for (const QString& key : PaletteButtonKeys()) {
            QAction* button = paletteButton(key);
            if (!button) continue;
            button->setEnabled(false);
            if (key != QLatin1String("Picture")) button->setChecked(false);
        }
    });
}

void Main_Form::EnterAnnotationMode()
{
    if (!mbZoomMode) return;
    AnnotationModel& model = notNotate->model();
    const bool hadLayer = model.currentLayer() != nullptr;
    const auto run = [&](const std::function<void()>& f) {
        if (hadLayer)
            TrapQuietlyAndGoOn(f);
        else
            f();
    };
    run([&] {
        menus->button(QStringLiteral("Tools"))->setChecked(true);
        mbZoomMode = false;
    });
    run([&] { setPagePointer(kPointerArrow); });
    run([&] {
        if (!model.currentLayer()) DropResult(model.setCurrentLayer(GetNewLayer()), "the layer was just made");
    });
    run([&] { notNotate->setInteractive(true); });
    run([&] {
        for (const QString& key : PaletteButtonKeys())
            if (QAction* button = paletteButton(key)) button->setEnabled(true);
    });
}

void Main_Form::tellHowToOpenPalette()
{
    // An open palette greys only a button it does not offer on this page.
    if (paletteOpen()) return;
    if (fraZDX->isVisibleTo(this)) {
        MsgBox(QStringLiteral("The annotation toolbar is disabled during ZDX Indexing!"), MsgBoxStyle::Exclamation);
        return;
    }
    // The Annotate menu is there in edit mode only.
    const QString orMenu = menus->mnuAnnotate->menuAction()->isVisible()
                               ? QStringLiteral(", or choose Annotate > Show Tool Palette,")
                               : QString();
    MsgBox(isDocumentLoaded()
               ? QStringLiteral("The annotation tools are closed. Press the pencil button (\"Show Annotation "
                                "Palette\") on the toolbar%1 to open them.")
                     .arg(orMenu)
               : QStringLiteral("The annotation tools mark the page in view. Open a file (File > Open) or scan "
                                "a document first, then press the pencil button (\"Show Annotation Palette\") on "
                                "the toolbar."),
           MsgBoxStyle::Information);
}

void Main_Form::mnuShowTool_Click()
{
    QAction* tools = menus->button(QStringLiteral("Tools"));
    tools->setChecked(!tools->isChecked());
    tbrToolbar_ButtonClick(QStringLiteral("Tools"));
}

void Main_Form::mnuPasteAnnotation_Click()
{
    const QString proc = QStringLiteral("mnuPasteAnnotation_Click");
    bool pasted = false;
    stepAndGoOn(proc, [&] { pasted = notNotate->paste(); });
    if (!pasted) return;
    // The page now carries the pasted item: it is written back like any annotation added,
    // also while the palette is closed and the control's event marks nothing.
    doc.mbChanged = true;
    doc.mbDocumentModified = true;
    stepAndGoOn(proc, [&] { EnableSaveControls(); });
}

void Main_Form::toolsButtonPressed()
{
    const QString proc = QStringLiteral("tbrToolbar_ButtonClick");
    mbAwaitingRotateLine = false;
    if (fraZDX->isVisibleTo(this)) {
        MsgBox(QStringLiteral("The annotation toolbar is disabled during ZDX Indexing!"),
               MsgBoxStyle::Exclamation);
        return;
    }
    stepAndGoOn(proc, [&] { notNotate->setInteractive(false); });
    mbZoomMode = true;
    stepAndGoOn(proc, [&] {
        setUndoAllEnabled(true);
        menus->mnuUndo->setEnabled(false);
    });
    stepAndGoOn(proc, [&] { menus->mnuShowTool->setChecked(true); });
    stepAndGoOn(proc, [&] { EnterAnnotationMode(); });
    gxSetDefaults();
    mbZoomMode = false;
    stepAndGoOn(proc, [&] { notNotate->setInteractive(true); });
}

void Main_Form::toolsButtonReleased()
{
    const QString proc = QStringLiteral("tbrToolbar_ButtonClick");
    mbAwaitingRotateLine = false;
    stepAndGoOn(proc, [&] { menus->mnuShowTool->setChecked(false); });
    stepAndGoOn(proc, [&] { unloadLayersWindow(); });
    DisableAndUnpressToolbarButtons(true);
    stepAndGoOn(proc, [&] {
        if (notNotate->model().currentLayer()) takeLayerOutOfEditing();
        notNotate->setTool(AnnotationTools::kPointer);
    });
    mbZoomMode = true;
    stepAndGoOn(proc, [&] { setPagePointer(kPointerCross); });
    stepAndGoOn(proc, [&] { notNotate->setInteractive(false); });
}

void Main_Form::OpenMarkupToolsForProfiling()
{
    JobSettings_Class* job = CurrentJobIfLoaded();
    if (!job || !job->EnableMarkupToolsDuringProfiling()) return;
    if (QAction* tools = menus->button(QStringLiteral("Tools"))) tools->setChecked(true);
    doc.IsBusy = false;
    tbrToolbar_ButtonClick(QStringLiteral("Tools"));
}
