/*
 * Builds the main window's menu bar, its page and thumbnail context menus and its toolbar, all in
 * one pass from the constructor. The helpers at the top create each action or menu, give it a
 * control name and hand it back to be kept in a member. Items that belong together are kept in
 * lists, where the position in the list is also the number in the name. The toolbar comes from a
 * table whose row order is shared by the key list and the button list, so a button is found by the
 * position of its key. Connecting actions to commands is left to the users of these members.
 */
#include "mainwindow/Main_FormMenus.h"

#include "mainwindow/ToolbarIcons.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolBar>

namespace {

// A menu item with its control name.
QAction* addItem(QMenu* menu, const QString& name, const QString& caption,
                 const QKeySequence& shortcut = QKeySequence())
{
    // The menu becomes the parent of the new action and deletes it with itself, so callers keep
    // the pointer without owning it.
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    // The default argument is an empty sequence, so an item created without a key is left
    // untouched here and can still be given one later, as mnuScan[1] is.
    if (!shortcut.isEmpty()) item->setShortcut(shortcut);
    return item;
}

// The items of a control array, named name_0, name_1, ...
QList<QAction*> addItems(QMenu* menu, const QString& name, const QStringList& captions)
{
    QList<QAction*> items;
    // The number in the name equals the position in the returned list: five captions under
    // "mnuScan" give mnuScan_0 to mnuScan_4, and mnuScan[1] is the action named mnuScan_1.
    // Inserting a caption in the middle therefore renumbers all that follow it.
    for (int i = 0; i < captions.size(); ++i)
        items.append(addItem(menu, name + QLatin1Char('_') + QString::number(i), captions.at(i)));
    return items;
}

// Separators are actions too. Naming and returning them lets a caller hide one together with its
// group, as is done for the separator below the recent files.
QAction* addSeparator(QMenu* menu, const QString& name)
{
    QAction* separator = menu->addSeparator();
    separator->setObjectName(name);
    return separator;
}

// A menu whose Enabled state is that of its menuAction alone. QMenu copies the enabled
// state of its widget onto its menuAction whenever the widget's state changes, also when
// the change comes from a parent widget (the thumbnail menu disabled as a whole, the main
// window disabled while a dialog is open), and so would overwrite what lxSetMenus set.
class StateMenu : public QMenu
{
public:
    using QMenu::QMenu;

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange) {
            // Calling the QWidget handler directly skips the QMenu step that copies the state,
            // while the widget still does its ordinary handling of the change. Falling through to
            // the QMenu handler would undo the purpose of this class.
            QWidget::changeEvent(event);
            return;
        }
        QMenu::changeEvent(event);
    }
};

// A menu holding items. A menu of the menu bar or a submenu is shown, hidden, enabled and
// disabled through its menuAction, which carries the same name; a context menu is enabled
// and disabled as a widget.
QMenu* makeMenu(QWidget* parent, const QString& name, const QString& caption)
{
    // The parent widget owns the menu. This matters because adding a menu to a menu bar or to
    // another menu does not transfer ownership.
    auto* menu = new StateMenu(caption, parent);
    menu->setObjectName(name);
    return menu;
}

// The parent menu serves twice: as the widget that owns the submenu and as the place where its
// entry is appended, so the order of calls is the order on screen.
QMenu* addSubmenu(QMenu* parent, const QString& name, const QString& caption)
{
    QMenu* menu = makeMenu(parent, name, caption);
    // The menu and its menuAction are two objects with one name. A search by name must also ask
    // for the type, QMenu or QAction, to get the intended one.
    menu->menuAction()->setObjectName(name);
    parent->addMenu(menu);
    return menu;
}

// Menus appear in the bar in the order of these calls. The window owns the menu, and menuBar()
// creates the bar on the first call if the window has none yet.
QMenu* addBarMenu(QMainWindow* window, const QString& name, const QString& caption)
{
    QMenu* menu = makeMenu(window, name, caption);
    menu->menuAction()->setObjectName(name);
    window->menuBar()->addMenu(menu);
    return menu;
}

// One row of the toolbar table. The icon is chosen from the key first, then the glyph, then the
// standard icon; see buttonIcon.
struct ButtonDefinition
{
    // Serves as the lookup key for button(), as the icon name given to ToolbarIcons, as the
    // action's text and, after "tbr_", as its object name. It must be unique, because a lookup
    // stops at the first match.
    const char* key;
    // Null only in the PageNumSep row, which holds a text box and never has its tooltip read.
    const char* toolTip;
    QStyle::StandardPixmap standard; // used when no glyph is given
    const char* glyph;               // a drawn text, when no standard icon fits
};

// Marks a row without a standard icon. Such a row needs a glyph, or buttonIcon would ask the style
// for a pixmap it does not define; PageNumSep can do without because it never gets an icon.
constexpr auto kNoStandard = QStyle::SP_CustomBase;

// The main toolbar's buttons in their order.
const ButtonDefinition kButtons[] = {
    {"ScanNew", "Scan New Document (F2)", kNoStandard, "S"},
    {"ScanAppend", "Scan and Append Pages", kNoStandard, "S+"},
    {"ScanInsert", "Scan and Insert Pages", kNoStandard, "S<"},
    {"ScanReplace", "Scan and Replace Pages", kNoStandard, "S="},
    {"Open", "Open File For Viewing", QStyle::SP_DialogOpenButton, nullptr},
    {"Save", "Save", QStyle::SP_DialogSaveButton, nullptr},
    {"CloseImages", "Close currently displayed images", QStyle::SP_DialogCloseButton, nullptr},
    {"TrashCan", "Send Selected Pages To The Trash Can", QStyle::SP_TrashIcon, nullptr},
    {"Print", "Print", kNoStandard, "P"},
    {"Rotate-90", "Rotate All -90", kNoStandard, "-90"},
    {"Rotate+90", "Rotate All +90", kNoStandard, "+90"},
    {"Rotate180", "Rotate All 180", kNoStandard, "180"},
    {"RemoveBorder", "Remove Border All", kNoStandard, "[ ]"},
    {"Deskew", "Deskew All", kNoStandard, "/"},
    {"DespeckleFine", "Despeckle All Fine (1x1)", kNoStandard, "."},
    {"DespeckleRough", "Despeckle All Rough (3x3)", kNoStandard, ":"},
    {"Invert", "Negate All", kNoStandard, "NEG"},
    {"Undo", "Undo", kNoStandard, "U"},
    {"Mirror", "Mirror All", kNoStandard, "|"},
    {"UndoAll", "Undo All", kNoStandard, "UA"},
    {"QA", "Mark as QA'd", QStyle::SP_DialogApplyButton, nullptr},
    {"Tools", "Show Annotation Palette", kNoStandard, "T"},
    {"PrevPage", "Previous Page", QStyle::SP_ArrowLeft, nullptr},
    {"PageNumSep", nullptr, kNoStandard, nullptr},
    {"NextPage", "Next Page", QStyle::SP_ArrowRight, nullptr},
    {"Zoomin", "Zoom In", kNoStandard, "+"},
    {"Zoomout", "Zoom Out", kNoStandard, "-"},
    {"Profile", "Profile   F4", kNoStandard, "PR"},
    {"Email", "Profile & Send Images Via Email", kNoStandard, "@"},
    {"OCR", "Ad Hoc OCR Document", kNoStandard, "OCR"},
};

// Picks the first source that yields an icon. If ToolbarIcons has nothing for "Undo", its glyph
// "U" is drawn; "Save" in the same case has no glyph and ends at SP_DialogSaveButton.
QIcon buttonIcon(const ButtonDefinition& definition)
{
    const QIcon themed = ToolbarIcons::Icon(QString::fromLatin1(definition.key));
    if (!themed.isNull()) return themed;
    // The glyph has to be tested before the standard icon is used, since rows with a glyph carry
    // only the kNoStandard marker in that field.
    if (definition.glyph) return ToolbarIcons::GlyphIcon(QString::fromLatin1(definition.glyph));
    return QApplication::style()->standardIcon(definition.standard);
}

} // namespace

// The window is the QObject parent, so this object is deleted with it. The order of the first
// three build calls sets the order of the menu bar: File, Image, Annotate, QA, Admin, Help. Each
// build method must run only once, because a second run would add every item again.
Main_FormMenus::Main_FormMenus(QMainWindow* window) : QObject(window)
{
    setObjectName(QStringLiteral("Main_FormMenus"));
    buildFileMenu(window);
    buildImageMenus(window);
    buildAdminAndHelpMenus(window);
    buildPagePopup(window);
    buildThumbPopup(window);
    buildToolbar(window);
}

// Nothing is deleted here: the menus, actions and toolbar have Qt parents that delete them.
Main_FormMenus::~Main_FormMenus() = default;

// Items are appended in display order, so moving a statement moves the item on screen. Groups made
// by addItems sit together at the point of the call.
void Main_FormMenus::buildFileMenu(QMainWindow* window)
{
    mnuFile = addBarMenu(window, QStringLiteral("mnuFile"), QStringLiteral("&File"));
    mnuOpenImage = addItem(mnuFile, QStringLiteral("mnuOpenImage"), QStringLiteral("&Open"));
    mnuOpenQueue = addItem(mnuFile, QStringLiteral("mnuOpenQueue"), QStringLiteral("Open Queue"),
                           QKeySequence(Qt::CTRL | Qt::Key_O));
    // The window answers Ctrl+O (the item is hidden): the item's own key stays within its
    // menu, so that the two never compete for the key.
    mnuOpenQueue->setShortcutContext(Qt::WidgetShortcut);
    mnuSaveImage = addItem(mnuFile, QStringLiteral("mnuSaveImage"), QStringLiteral("&Save"));
    mnuSaveImageAs = addItem(mnuFile, QStringLiteral("mnuSaveImageAs"), QStringLiteral("Save &As"));

    mnuScanMain = addSubmenu(mnuFile, QStringLiteral("mnuScanMain"), QStringLiteral("S&can"));
    // Entries 0 and 1 differ only by the trailing space in the caption of entry 0. Both are needed
    // to keep Append, Insert and Replace at 2, 3 and 4.
    mnuScan = addItems(mnuScanMain, QStringLiteral("mnuScan"),
                       {QStringLiteral("&New Document "), QStringLiteral("&New Document"),
                        QStringLiteral("&Append Pages"), QStringLiteral("&Insert Pages"),
                        QStringLiteral("&Replace Pages")});
    // F2 belongs to entry 1, not entry 0. The ScanNew tooltip names the key as plain text, so a
    // new key has to be entered there as well.
    mnuScan[1]->setShortcut(QKeySequence(Qt::Key_F2));
    mnuScanSep1 = addSeparator(mnuScanMain, QStringLiteral("mnuScanSep1"));
    mnuSelectScanner =
        addItem(mnuScanMain, QStringLiteral("mnuSelectScanner"), QStringLiteral("&Select Scanner"));

    mnuImport = addItem(mnuFile, QStringLiteral("mnuImport"), QStringLiteral("&Import Image"));
    mnuRun = addItems(
        mnuFile, QStringLiteral("mnuRun"),
        {QStringLiteral("Run &Jobs"), QStringLiteral("Run &Upload"), QStringLiteral("Run &Routing")});
    mnuClose = addItem(mnuFile, QStringLiteral("mnuClose"), QStringLiteral("&Close"));
    FileMenu_Seperator_1 = addSeparator(mnuFile, QStringLiteral("FileMenu_Seperator_1"));
    mnuFile_Distribute =
        addItem(mnuFile, QStringLiteral("mnuFile_Distribute"), QStringLiteral("&Distribute"));
    mnuPrinter = addItems(
        mnuFile, QStringLiteral("mnuPrinter"),
        {QStringLiteral("&Print"), QStringLiteral("Print &Barcode"), QStringLiteral("Print Set&up")});
    FileMenu_Seperator_2 = addSeparator(mnuFile, QStringLiteral("FileMenu_Seperator_2"));
    QStringList recentCaptions;
    // Creates eight slots with placeholder captions, "Recent File 0" to "Recent File 7". Making
    // them now fixes their place between the print items and Exit; filling the list later only
    // needs a new text and visibility for each slot.
    for (int i = 0; i < 8; ++i)
        recentCaptions.append(QStringLiteral("Recent File ") + QString::number(i));
    RecentFile_MenuItem = addItems(mnuFile, QStringLiteral("RecentFile_MenuItem"), recentCaptions);
    FileMenu_Seperator_3 = addSeparator(mnuFile, QStringLiteral("FileMenu_Seperator_3"));
    // The recent files and their separator stay hidden until the list is built.
    for (QAction* item : RecentFile_MenuItem)
        item->setVisible(false);
    FileMenu_Seperator_3->setVisible(false);
    mnuFile_Exit = addItem(mnuFile, QStringLiteral("mnuFile_Exit"), QStringLiteral("E&xit"));
}

// Builds three menus of the bar: Image, Annotate and QA.
void Main_FormMenus::buildImageMenus(QMainWindow* window)
{
    mnuImage = addBarMenu(window, QStringLiteral("mnuImage"), QStringLiteral("&Image"));
    mnuDeletePages = addItem(mnuImage, QStringLiteral("mnuDeletePages"), QStringLiteral("&Delete Pages"));
    // The captions match those of mnuCleanupAllPages in the thumbnail menu, but these are separate
    // actions. Enabling or disabling one set has no effect on the other, so both need updating.
    mnuCAP = addSubmenu(mnuImage, QStringLiteral("mnuCAP"), QStringLiteral("&Cleanup All Pages"));
    mnuDeskewAll1 = addItem(mnuCAP, QStringLiteral("mnuDeskewAll1"), QStringLiteral("Deskew"));
    mnuDespeckleFineAll1 =
        addItem(mnuCAP, QStringLiteral("mnuDespeckleFineAll1"), QStringLiteral("Despeckle Fine"));
    mnuDespeckleRoughAll1 =
        addItem(mnuCAP, QStringLiteral("mnuDespeckleRoughAll1"), QStringLiteral("Despeckle Rough"));
    mnuEraseBorderAll1 =
        addItem(mnuCAP, QStringLiteral("mnuEraseBorderAll1"), QStringLiteral("Erase Border"));
    mnuCropBorderAll1 = addItem(mnuCAP, QStringLiteral("mnuCropBorderAll1"), QStringLiteral("Remove Border"));
    // This is the action that owns F4. The thumbnail menu and the toolbar only mention the key in
    // their text.
    mnuProfile =
        addItem(mnuImage, QStringLiteral("mnuProfile"), QStringLiteral("&Profile"), QKeySequence(Qt::Key_F4));
    RegoInfo_MenuItem =
        addItem(mnuImage, QStringLiteral("RegoInfo_MenuItem"), QStringLiteral("&Registration Points"));
    CopyToDebug_MenuItem =
        addItem(mnuImage, QStringLiteral("CopyToDebug_MenuItem"), QStringLiteral("Create &Debug Image"));
    CopyToTemplate_MenuItem = addItem(mnuImage, QStringLiteral("CopyToTemplate_MenuItem"),
                                      QStringLiteral("Create ZDX &Template Image"));

    mnuAnnotate = addBarMenu(window, QStringLiteral("mnuAnnotate"), QStringLiteral("A&nnotate"));
    mnuShowTool = addItem(mnuAnnotate, QStringLiteral("mnuShowTool"), QStringLiteral("Show Tool Palette"));
    // The toolbar's Tools button is checkable as well and holds its own checked state, so code
    // that shows or hides the palette has to set both.
    mnuShowTool->setCheckable(true);

    mnuQA = addBarMenu(window, QStringLiteral("mnuQA"), QStringLiteral("&QA"));
    // The menu item and the toolbar's QA button are separate actions that both start disabled;
    // enabling one leaves the other off.
    mnuMarkAsQAd = addItem(mnuQA, QStringLiteral("mnuMarkAsQAd"), QStringLiteral("&Mark as QA'd"));
    // Marking closes the document: it is offered once every page of a batch open for QA has
    // been looked at (the thumbnail clicks enable it), never before.
    mnuMarkAsQAd->setEnabled(false);
}

void Main_FormMenus::buildAdminAndHelpMenus(QMainWindow* window)
{
    mnuAdmin = addBarMenu(window, QStringLiteral("mnuAdmin"), QStringLiteral("&Admin"));
    Admin_MenuItem =
        addItems(mnuAdmin, QStringLiteral("Admin_MenuItem"),
                 {QStringLiteral("&Separator Page"), QStringLiteral("&Jobs"), QStringLiteral("&ZDX "),
                  QStringLiteral("&Upload"), QStringLiteral("&Routing")});
    // Entries 1 to 4 take F6 to F9, so entry n has key F(n+5): Jobs at 1 gets F6 and Routing at 4
    // gets F9. Separator Page at 0 has no key. The keys are bound by position and would land on
    // other commands if the captions were reordered.
    Admin_MenuItem[1]->setShortcut(QKeySequence(Qt::Key_F6));
    Admin_MenuItem[2]->setShortcut(QKeySequence(Qt::Key_F7));
    Admin_MenuItem[3]->setShortcut(QKeySequence(Qt::Key_F8));
    Admin_MenuItem[4]->setShortcut(QKeySequence(Qt::Key_F9));
    mnusep5aaaa = addSeparator(mnuAdmin, QStringLiteral("mnusep5aaaa"));
    // Despite its name this is the "Settings Backup" submenu holding Export and Import. The "Jobs"
    // command is Admin_MenuItem[1].
    Jobs_MenuItem = addSubmenu(mnuAdmin, QStringLiteral("Jobs_MenuItem"), QStringLiteral("Settings &Backup"));
    ExportImport_MenuItem = addItems(Jobs_MenuItem, QStringLiteral("ExportImport_MenuItem"),
                                     {QStringLiteral("&Export..."), QStringLiteral("&Import...")});
    mnusep5aaa = addSeparator(mnuAdmin, QStringLiteral("mnusep5aaa"));
    Options_MenuItem = addItems(mnuAdmin, QStringLiteral("Options_MenuItem"),
                                {QStringLiteral("&Options"), QStringLiteral("&Audit Reporting")});

    mnuHelp = addBarMenu(window, QStringLiteral("mnuHelp"), QStringLiteral("&Help"));
    mnuAbout = addItem(mnuHelp, QStringLiteral("mnuAbout"), QStringLiteral("&About"));
    mnuDisplayOSK =
        addItem(mnuHelp, QStringLiteral("mnuDisplayOSK"), QStringLiteral("&Display On Screen Keyboard"));
    mnuShortcutKeys = addItem(mnuHelp, QStringLiteral("mnuShortcutKeys"), QStringLiteral("&Shortcut Keys"));
    mnuHelpSep1 = addSeparator(mnuHelp, QStringLiteral("mnuHelpSep1"));
    // The guides are told apart by position, and entry 0, the general guide, is the one that gets
    // F1 below.
    mnuUserGuide = addItems(mnuHelp, QStringLiteral("mnuUserGuide"),
                            {QStringLiteral("&User Guide"), QStringLiteral("User Guide &ZDX"),
                             QStringLiteral("User Guide &UPLOAD"), QStringLiteral("User Guide &ROUTING"),
                             QStringLiteral("User Guide &Customised")});
    mnuUserGuide[0]->setShortcut(QKeySequence(Qt::Key_F1));
    mnuHelpSep2 = addSeparator(mnuHelp, QStringLiteral("mnuHelpSep2"));
    mnuHelpWebsite = addItems(mnuHelp, QStringLiteral("mnuHelpWebsite"),
                              {QStringLiteral("Website Downloads"), QStringLiteral("Website FAQ's")});
}

// Builds the context menu for a page. It is attached to no menu bar, so it appears only when some
// code pops it up; the window is its parent purely for ownership.
void Main_FormMenus::buildPagePopup(QMainWindow* window)
{
    mnuPopup = makeMenu(window, QStringLiteral("mnuPopup"), QStringLiteral("Page Popup"));
    mnuRotateMenu = addSubmenu(mnuPopup, QStringLiteral("mnuRotateMenu"), QStringLiteral("Rotate"));
    mnuRotate = addItems(mnuRotateMenu, QStringLiteral("mnuRotate"),
                         {QStringLiteral("-90"), QStringLiteral("+90"), QStringLiteral("180"),
                          QStringLiteral("Other"), QStringLiteral("Using Line")});
    mnuCleanup = addSubmenu(mnuPopup, QStringLiteral("mnuCleanup"), QStringLiteral("Cleanup"));
    mnuDeskew = addItem(mnuCleanup, QStringLiteral("mnuDeskew"), QStringLiteral("Deskew"));
    mnuDespeckle = addItem(mnuCleanup, QStringLiteral("mnuDespeckle"), QStringLiteral("Despeckle Fine"));
    mnuDespeckleRough =
        addItem(mnuCleanup, QStringLiteral("mnuDespeckleRough"), QStringLiteral("Despeckle Rough"));
    mnuCropBorder = addItem(mnuCleanup, QStringLiteral("mnuCropBorder"), QStringLiteral("Remove Border"));
    mnuInvert = addItem(mnuPopup, QStringLiteral("mnuInvert"), QStringLiteral("Negative"));
    // A checkable action flips its mark by itself on each click, so code that changes the page's
    // state by another route has to set the mark too. The "Negate All" item of the thumbnail menu
    // has no such mark.
    mnuInvert->setCheckable(true);
    mnuMirror = addItem(mnuPopup, QStringLiteral("mnuMirror"), QStringLiteral("Mirror"));
    mnuResize = addItem(mnuPopup, QStringLiteral("mnuResize"), QStringLiteral("Resize"));
    mnuEdit = addSubmenu(mnuPopup, QStringLiteral("mnuEdit"), QStringLiteral("Edit"));
    mnuCrop = addItem(mnuEdit, QStringLiteral("mnuCrop"), QStringLiteral("Crop Border"));
    mnuEraseBorder = addItem(mnuEdit, QStringLiteral("mnuEraseBorder"), QStringLiteral("Erase Border"));
    mnuEraseArea = addItem(mnuEdit, QStringLiteral("mnuEraseArea"), QStringLiteral("Erase Area"));
    mnuScaleToGrey = addItem(mnuPopup, QStringLiteral("mnuScaleToGrey"), QStringLiteral("Scale To Grey"));
    mnuScaleToGrey->setCheckable(true);
    mnuPasteAnnotation =
        addItem(mnuPopup, QStringLiteral("mnuPasteAnnotation"), QStringLiteral("Paste Annotation"));
    mnuUndo = addItem(mnuPopup, QStringLiteral("mnuUndo"), QStringLiteral("Undo"));
    mnuCopy = addSubmenu(mnuPopup, QStringLiteral("mnuCopy"), QStringLiteral("Copy"));
    mnuCopyItems = addItems(
        mnuCopy, QStringLiteral("mnuCopyItems"),
        {QStringLiteral("Full Page To Clipboard"), QStringLiteral("Displayed Area To Clipboard"),
         QStringLiteral("Selected Area To Clipboard"), QStringLiteral("Selected Area to 2nd Viewer")});
    mnuCopyItems[3]->setVisible(false); // has no command
    mnuRuler = addItem(mnuPopup, QStringLiteral("mnuRuler"), QStringLiteral("Ruler"));
    // A list with a single entry, so the action is reached as mnuSendPageTo2ndViewer[0] and is
    // named mnuSendPageTo2ndViewer_0.
    mnuSendPageTo2ndViewer = addItems(mnuPopup, QStringLiteral("mnuSendPageTo2ndViewer"),
                                      {QStringLiteral("Send Page To 2nd Viewer")});
    mnuZoom = addSubmenu(mnuPopup, QStringLiteral("mnuZoom"), QStringLiteral("Zoom"));
    // The empty string at position 6 stands for a separator. It takes up an index, which puts Fit
    // To Width at 7 and Fit To Window at 8, after the percentages at 0 to 4 and Other at 5.
    const QStringList zoomCaptions = {QStringLiteral("25%"),
                                      QStringLiteral("50%"),
                                      QStringLiteral("66%"),
                                      QStringLiteral("100%"),
                                      QStringLiteral("200%"),
                                      QStringLiteral("Other"),
                                      QString(),
                                      QStringLiteral("Fit To Width"),
                                      QStringLiteral("Fit To Window")};
    // Does the work of addItems by hand, because that helper makes only ordinary items and one
    // position here has to become a separator while keeping its number.
    for (int i = 0; i < zoomCaptions.size(); ++i) {
        const QString name = QStringLiteral("mnuZoomPercentage_") + QString::number(i);
        QAction* item = zoomCaptions.at(i).isEmpty() ? addSeparator(mnuZoom, name)
                                                     : addItem(mnuZoom, name, zoomCaptions.at(i));
        // The items are not put in an action group here, so checking one does not clear the
        // others; whoever sets the zoom mark must also remove the old one.
        if (!item->isSeparator()) item->setCheckable(true);
        mnuZoomPercentage.append(item);
    }
    mnuPrintImage = addItem(mnuPopup, QStringLiteral("mnuPrintImage"), QStringLiteral("Print"));
    mnuProperties = addItem(mnuPopup, QStringLiteral("mnuProperties"), QStringLiteral("Properties"));
}

// Builds the context menu for thumbnails, whose commands act on the whole document or on selected
// pages. Like the page menu it belongs to the window but not to the menu bar.
void Main_FormMenus::buildThumbPopup(QMainWindow* window)
{
    mnuThumbPopup = makeMenu(window, QStringLiteral("mnuThumbPopup"), QStringLiteral("Thumbnail Popup"));
    mnuRotateDoc =
        addSubmenu(mnuThumbPopup, QStringLiteral("mnuRotateDoc"), QStringLiteral("Rotate All Pages"));
    // Positions 0 to 2 mean the same as in mnuRotate, but position 3 is "BCR" here and "Other"
    // there, with "Other" at 4. A handler shared by both lists must not treat the indexes as equal
    // beyond 2.
    RotateDocument_MenuItem = addItems(mnuRotateDoc, QStringLiteral("RotateDocument_MenuItem"),
                                       {QStringLiteral("-90"), QStringLiteral("+90"), QStringLiteral("180"),
                                        QStringLiteral("BCR"), QStringLiteral("Other")});
    mnuCleanupAllPages =
        addSubmenu(mnuThumbPopup, QStringLiteral("mnuCleanupAllPages"), QStringLiteral("Cleanup All Pages"));
    mnuDeskewAll = addItem(mnuCleanupAllPages, QStringLiteral("mnuDeskewAll"), QStringLiteral("Deskew"));
    mnuDespeckleAll =
        addItem(mnuCleanupAllPages, QStringLiteral("mnuDespeckleAll"), QStringLiteral("Despeckle Fine"));
    mnuDespeckleRoughAll = addItem(mnuCleanupAllPages, QStringLiteral("mnuDespeckleRoughAll"),
                                   QStringLiteral("Despeckle Rough"));
    mnuEraseBorderAll =
        addItem(mnuCleanupAllPages, QStringLiteral("mnuEraseBorderAll"), QStringLiteral("Erase Border"));
    mnuCropBorderAll =
        addItem(mnuCleanupAllPages, QStringLiteral("mnuCropBorderAll"), QStringLiteral("Remove Border"));
    mnuInvertAll = addItem(mnuThumbPopup, QStringLiteral("mnuInvertAll"), QStringLiteral("Negate All"));
    mnuMirrorAll = addItem(mnuThumbPopup, QStringLiteral("mnuMirrorAll"), QStringLiteral("Mirror All"));
    mnuResizeAll = addItem(mnuThumbPopup, QStringLiteral("mnuResizeAll"), QStringLiteral("Resize All"));
    mnuMoveSelected = addItem(mnuThumbPopup, QStringLiteral("mnuMoveSelected"), QStringLiteral("Move Pages"));
    mnuReversePages =
        addItem(mnuThumbPopup, QStringLiteral("mnuReversePages"), QStringLiteral("Reverse Pages"));
    mnuDeleteSelection =
        addItem(mnuThumbPopup, QStringLiteral("mnuDeleteSelection"), QStringLiteral("Delete Pages"));
    mnuDeleteBlankPages =
        addItem(mnuThumbPopup, QStringLiteral("mnuDeleteBlankPages"), QStringLiteral("Delete Blank Pages"),
                QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    // The key works in the whole window, not only while the context menu is open.
    window->addAction(mnuDeleteBlankPages);
    mnuMakeSeparator =
        addItem(mnuThumbPopup, QStringLiteral("mnuMakeSeparator"), QStringLiteral("Make Separator"));
    mnuClearSeparator =
        addItem(mnuThumbPopup, QStringLiteral("mnuClearSeparator"), QStringLiteral("Clear Separator"));
    mnuInsertSeparator = addItem(mnuThumbPopup, QStringLiteral("mnuInsertSeparator"),
                                 QStringLiteral("Insert Separator (Before current page)"));
    mnuAppendSeparator = addItem(mnuThumbPopup, QStringLiteral("mnuAppendSeparator"),
                                 QStringLiteral("Append Seperator (After last page)"));
    mnuUndoAll = addItem(mnuThumbPopup, QStringLiteral("mnuUndoAll"), QStringLiteral("Undo All"));
    // F4 is only text in this caption, set apart by spaces; the action has no shortcut of its own.
    // If the key of mnuProfile changes, this caption must be edited too.
    mnuProfileThumb = addItem(mnuThumbPopup, QStringLiteral("mnuProfileThumb"),
                              QStringLiteral("Profile                             F4"));
    mnuAppendSelection = addItem(mnuThumbPopup, QStringLiteral("mnuAppendSelection"),
                                 QStringLiteral("Append Pages (After last page)"));
    mnuInsertSelected = addItem(mnuThumbPopup, QStringLiteral("mnuInsertSelected"),
                                QStringLiteral("Insert Pages (Before current page)"));
    mnuReplaceSelected =
        addItem(mnuThumbPopup, QStringLiteral("mnuReplaceSelected"), QStringLiteral("Replace Pages"));
    mnuSendThumbnailToSecondViewer = addItem(mnuThumbPopup, QStringLiteral("mnuSendThumbnailToSecondViewer"),
                                             QStringLiteral("Send Thumbnail To 2nd Viewer"));
    mnuSelect = addItems(mnuThumbPopup, QStringLiteral("mnuSelect"),
                         {QStringLiteral("Select All"), QStringLiteral("Select To This Page"),
                          QStringLiteral("Unselect All")});
    // The entries keep their positions while hidden, and itemEnabled can still read their enabled
    // state.
    for (QAction* item : mnuSelect)
        item->setVisible(false);
    mnuPrintThumball =
        addItem(mnuThumbPopup, QStringLiteral("mnuPrintThumball"), QStringLiteral("Print All"));
    mnuProperties1 = addItem(mnuThumbPopup, QStringLiteral("mnuProperties1"), QStringLiteral("Properties"));
}

// Creates the toolbar and fills m_buttons with one action for each row of kButtons, in the same
// order. button() depends on that match, so a row must never be skipped.
void Main_FormMenus::buildToolbar(QMainWindow* window)
{
    tbrToolbar = new QToolBar(window);
    tbrToolbar->setObjectName(QStringLiteral("tbrToolbar"));
    tbrToolbar->setWindowTitle(QStringLiteral("Toolbar"));
    tbrToolbar->setMovable(false);
    // Small buttons: every button, the page-number box with its arrows included, must fit
    // the window at its least width.
    tbrToolbar->setIconSize(QSize(16, 16));
    window->addToolBar(Qt::TopToolBarArea, tbrToolbar);

    // Has to exist before the loop, which places it in the toolbar when it reaches the PageNumSep
    // row.
    txtPageNum = new QLineEdit(tbrToolbar);
    txtPageNum->setObjectName(QStringLiteral("txtPageNum"));
    // Room for five digits plus 12 pixels for frame and margins: at 7 pixels a digit that is 35 +
    // 12 = 47. The width is measured once, so a later font change does not adjust it.
    txtPageNum->setFixedWidth(txtPageNum->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);

    for (const ButtonDefinition& definition : kButtons) {
        const QString key = QString::fromLatin1(definition.key);
        QAction* button = nullptr;
        if (key == QLatin1String("PageNumSep")) {
            // addWidget returns an action that stands for the text box in the toolbar. Show or
            // hide the box through this action, because the toolbar controls the widget's
            // visibility.
            button = tbrToolbar->addWidget(txtPageNum);
        } else {
            // The key becomes the action's text, which Qt would also use as the tooltip if none
            // were set on the next line.
            button = tbrToolbar->addAction(buttonIcon(definition), key);
            button->setToolTip(QString::fromLatin1(definition.toolTip));
        }
        // Gives names such as tbr_ScanNew and tbr_Rotate-90.
        button->setObjectName(QStringLiteral("tbr_") + key);
        m_buttons.append(button);
    }
    // These two lookups must come after the loop: until m_buttons is filled, button() returns null
    // and the call would dereference it.
    this->button(QStringLiteral("Tools"))->setCheckable(true);
    // As "&Mark as QA'd": off until every page of a batch open for QA has been looked at.
    this->button(QStringLiteral("QA"))->setEnabled(false);
}

// Turns a key into a position and takes the action at that position: "ScanAppend" is at 1, and
// "PageNumSep" at 23 gives the action of the text box. The match is case-sensitive, so "ZoomIn"
// does not find "Zoomin". Callers must expect null for an unknown key.
QAction* Main_FormMenus::button(const QString& key) const
{
    const qsizetype index = buttonKeys().indexOf(key);
    // value() returns null for a position outside the list, which covers a lookup made before the
    // toolbar is built.
    return index < 0 ? nullptr : m_buttons.value(index);
}

// Lists the keys in toolbar order, PageNumSep included, so it can be walked in step with
// m_buttons.
const QStringList& Main_FormMenus::buttonKeys()
{
    // Filled on the first call and kept until the program ends, so the returned reference stays
    // valid and later lookups do not convert the keys again.
    static const QStringList keys = [] {
        QStringList list;
        for (const ButtonDefinition& definition : kButtons)
            list.append(QString::fromLatin1(definition.key));
        return list;
    }();
    return keys;
}

// Tells whether an item was set enabled, even while it is hidden. A recent-file slot that was
// hidden but never disabled gives true here, although its isEnabled() gives false. A null item
// counts as disabled.
bool Main_FormMenus::itemEnabled(const QAction* item)
{
    if (!item) return false;
    // This is the action's own visible flag, not whether its menu is open at the moment, so items
    // of a closed menu are normally answered here.
    if (item->isVisible()) return item->isEnabled();
    // Qt reports a hidden action as disabled; showing it for a moment gives back the
    // Enabled state it was last set to. Signals stay blocked, so nobody sees the peek.
    auto* peeked = const_cast<QAction*>(item);
    // Lives until the function returns, so it covers both visibility changes, and then restores
    // whatever blocking was in force before.
    const QSignalBlocker blocker(peeked);
    peeked->setVisible(true);
    // Must be read between the two setVisible calls, because hiding the item again makes Qt report
    // it as disabled once more.
    const bool enabled = peeked->isEnabled();
    peeked->setVisible(false);
    return enabled;
}
