#pragma once
// The main window's menus: the menu bar, the page view's and the thumbnails' context
// menus, the main toolbar with its page-number box, and the menu state procedure
// lxSetMenus that enables, disables, shows and hides them for a stage of the working
// document's life.
//
// Every menu item is a public member whose objectName is its control name; items of a
// control array are QLists whose entries are named name + "_" + index ("mnuScan_0").
// A menu that holds items is a QMenu. The state (Enabled, Visible) of a menu-bar menu or
// of a submenu is that of its menuAction(), which carries the same objectName. The two
// context menus (mnuPopup, mnuThumbPopup) are enabled and disabled as widgets; they are
// never shown by this class: their owners pop them up.
//
// Toolbar buttons are addressed by key through button(); their objectName is "tbr_" +
// key ("tbr_ScanNew", "tbr_Rotate-90"). The key "PageNumSep" is the toolbar entry that
// holds the page-number box txtPageNum.
//
// Enabled versus Visible: a hidden QAction reports isEnabled() false, whatever it was
// set to, while the menu state keeps both properties apart (an item may be hidden and
// enabled). Read the Enabled property of an item that may be hidden with itemEnabled().
// Shortcut keys of hidden items do not fire in Qt; a command that must answer its key
// while its item is hidden (Ctrl+O of "Open Queue") needs a window-level shortcut.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QAction;
class QLineEdit;
class QMainWindow;
class QMenu;
class QToolBar;

// Everything the menu state procedure reads, taken by the caller at the moment of the
// call. Missing inputs keep their defaults (False, 0, the empty text).
struct MenuStateInputs
{
    // The current job. Without a current job (hasCurrentJob False) the job's fields are
    // not read: every job condition takes the value of a default job.
    bool hasCurrentJob = false;
    bool DisablePrint = false;
    bool DisableDelete = false;
    bool DisableSave = false;
    bool EnableInputQueuePolling = false;
    QString IntegrationType;
    bool UseBatchScanning = false;
    int32_t FixedPageCount = 0;

    // User settings.
    bool UseBatchScanningInterface = false;

    // The current ZDX.
    bool DisableZDXPrint = false;

    // The library user's groups.
    bool IsScanUser = false;
    bool IsAdministrator = false;

    // Start mode.
    bool IsNoDocsMode = false;
    bool DocsRestrictedMode = false;

    // The main window: how a batch image was opened, and whether the EDIT document is
    // read-only.
    bool mbProfile = false;
    bool mbQA = false;
    bool mbViewing = false;
    bool mbReadOnly = false;

    // Text of the status-bar panel "Source" (not empty: a scanner is named).
    QString SourcePanelText;

    bool isDocumentLoaded = false;
};

class Main_FormMenus : public QObject
{
    Q_OBJECT
public:
    // Builds the menu bar, the context menus and the main toolbar on the window.
    explicit Main_FormMenus(QMainWindow* window);
    ~Main_FormMenus() override;

    // Sets the menus and toolbar buttons for a control-state token: "CLEAR", "NO_IMAGE",
    // "NODOCS_INITIAL", "NODOCS_OPEN", "NODOCS_OPEN_FULL", "STANDALONE_INITIAL",
    // "STANDALONE_OPEN", "EDIT_INITIAL" or "BATCH_INITIAL". Any other token runs only the
    // settings common to all. Items a token does not name keep their state.
    void lxSetMenus(const QString& token, const MenuStateInputs& in);

    // The main toolbar's button of a key, or null for an unknown key.
    QAction* button(const QString& key) const;
    // The button keys in toolbar order.
    static const QStringList& buttonKeys();

    // The Enabled property of an item as it was last set, also while the item is hidden.
    [[nodiscard]] static bool itemEnabled(const QAction* item);

    // The thumbnail context menu may open; written by lxSetMenus.
    bool mbThumbPopupAllowed = true;

    // Rebuilds the recent-file items of the File menu with the given enabled state (they
    // are made visible). lxSetMenus calls it last, with the Enabled state of "&Open".
    std::function<void(bool enabled)> refreshRecentFiles;

    // File menu.
    QMenu* mnuFile = nullptr;
    QAction* mnuOpenImage = nullptr;
    QAction* mnuOpenQueue = nullptr; // Ctrl+O
    QAction* mnuSaveImage = nullptr;
    QAction* mnuSaveImageAs = nullptr;
    QMenu* mnuScanMain = nullptr;
    QList<QAction*> mnuScan; // 0 "&New Document ", 1 F2, 2 Append, 3 Insert, 4 Replace
    QAction* mnuScanSep1 = nullptr;
    QAction* mnuSelectScanner = nullptr;
    QAction* mnuImport = nullptr;
    QList<QAction*> mnuRun; // "Run &Jobs", "Run &Upload", "Run &Routing"
    QAction* mnuClose = nullptr;
    QAction* FileMenu_Seperator_1 = nullptr;
    QAction* mnuFile_Distribute = nullptr;
    QList<QAction*> mnuPrinter; // "&Print", "Print &Barcode", "Print Set&up"
    QAction* FileMenu_Seperator_2 = nullptr;
    QList<QAction*> RecentFile_MenuItem; // 8 items, hidden until the list is built
    QAction* FileMenu_Seperator_3 = nullptr;
    QAction* mnuFile_Exit = nullptr;

    // Image menu.
    QMenu* mnuImage = nullptr;
    QAction* mnuDeletePages = nullptr;
    QMenu* mnuCAP = nullptr;
    QAction* mnuDeskewAll1 = nullptr;
    QAction* mnuDespeckleFineAll1 = nullptr;
    QAction* mnuDespeckleRoughAll1 = nullptr;
    QAction* mnuEraseBorderAll1 = nullptr;
    QAction* mnuCropBorderAll1 = nullptr;
    QAction* mnuProfile = nullptr; // F4
    QAction* RegoInfo_MenuItem = nullptr;
    QAction* CopyToDebug_MenuItem = nullptr;
    QAction* CopyToTemplate_MenuItem = nullptr;

    // Annotate and QA menus.
    QMenu* mnuAnnotate = nullptr;
    QAction* mnuShowTool = nullptr; // checkable, mirrors the "Tools" button
    QMenu* mnuQA = nullptr;
    QAction* mnuMarkAsQAd = nullptr;

    // Admin menu.
    QMenu* mnuAdmin = nullptr;
    QList<QAction*> Admin_MenuItem; // "&Separator Page", "&Jobs" F6, "&ZDX " F7, "&Upload" F8, "&Routing" F9
    QAction* mnusep5aaaa = nullptr;
    QMenu* Jobs_MenuItem = nullptr; // "Settings &Backup"
    QList<QAction*> ExportImport_MenuItem;
    QAction* mnusep5aaa = nullptr;
    QList<QAction*> Options_MenuItem; // "&Options", "&Audit Reporting"

    // Help menu.
    QMenu* mnuHelp = nullptr;
    QAction* mnuAbout = nullptr;
    QAction* mnuDisplayOSK = nullptr;
    QAction* mnuShortcutKeys = nullptr;
    QAction* mnuHelpSep1 = nullptr;
    QList<QAction*> mnuUserGuide; // 0 F1
    QAction* mnuHelpSep2 = nullptr;
    QList<QAction*> mnuHelpWebsite;

    // Page view context menu.
    QMenu* mnuPopup = nullptr;
    QMenu* mnuRotateMenu = nullptr;
    QList<QAction*> mnuRotate; // "-90", "+90", "180", "Other", "Using Line"
    QMenu* mnuCleanup = nullptr;
    QAction* mnuDeskew = nullptr;
    QAction* mnuDespeckle = nullptr;
    QAction* mnuDespeckleRough = nullptr;
    QAction* mnuCropBorder = nullptr;
    QAction* mnuInvert = nullptr; // "Negative", checkable
    QAction* mnuMirror = nullptr;
    QAction* mnuResize = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction* mnuCrop = nullptr;
    QAction* mnuEraseBorder = nullptr;
    QAction* mnuEraseArea = nullptr;
    QAction* mnuScaleToGrey = nullptr; // checkable
    QAction* mnuPasteAnnotation = nullptr;
    QAction* mnuUndo = nullptr;
    QMenu* mnuCopy = nullptr;
    QList<QAction*> mnuCopyItems; // item 3 stays hidden
    QAction* mnuRuler = nullptr;
    QList<QAction*> mnuSendPageTo2ndViewer;
    QMenu* mnuZoom = nullptr;
    QList<QAction*> mnuZoomPercentage; // 0..8, checkable; 6 is a separator
    QAction* mnuPrintImage = nullptr;
    QAction* mnuProperties = nullptr;

    // Thumbnail context menu.
    QMenu* mnuThumbPopup = nullptr;
    QMenu* mnuRotateDoc = nullptr;
    QList<QAction*> RotateDocument_MenuItem; // "-90", "+90", "180", "BCR", "Other"
    QMenu* mnuCleanupAllPages = nullptr;
    QAction* mnuDeskewAll = nullptr;
    QAction* mnuDespeckleAll = nullptr;
    QAction* mnuDespeckleRoughAll = nullptr;
    QAction* mnuEraseBorderAll = nullptr;
    QAction* mnuCropBorderAll = nullptr;
    QAction* mnuInvertAll = nullptr;
    QAction* mnuMirrorAll = nullptr;
    QAction* mnuResizeAll = nullptr;
    QAction* mnuMoveSelected = nullptr;
    QAction* mnuReversePages = nullptr;
    QAction* mnuDeleteSelection = nullptr;
    QAction* mnuDeleteBlankPages = nullptr; // Shift+Del, also active outside the menu
    QAction* mnuMakeSeparator = nullptr;
    QAction* mnuClearSeparator = nullptr;
    QAction* mnuInsertSeparator = nullptr;
    QAction* mnuAppendSeparator = nullptr;
    QAction* mnuUndoAll = nullptr;
    QAction* mnuProfileThumb = nullptr;
    QAction* mnuAppendSelection = nullptr;
    QAction* mnuInsertSelected = nullptr;
    QAction* mnuReplaceSelected = nullptr;
    QAction* mnuSendThumbnailToSecondViewer = nullptr;
    QList<QAction*> mnuSelect; // hidden until a job that splits by count or barcode shows them
    QAction* mnuPrintThumball = nullptr;
    QAction* mnuProperties1 = nullptr;

    // Main toolbar.
    QToolBar* tbrToolbar = nullptr;
    QLineEdit* txtPageNum = nullptr;

private:
    void buildFileMenu(QMainWindow* window);
    void buildImageMenus(QMainWindow* window);
    void buildAdminAndHelpMenus(QMainWindow* window);
    void buildPagePopup(QMainWindow* window);
    void buildThumbPopup(QMainWindow* window);
    void buildToolbar(QMainWindow* window);

    QList<QAction*> m_buttons; // in the order of buttonKeys()
};
