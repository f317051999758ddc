// The menu state procedure lxSetMenus: common settings before every token, the block of
// the token, and common settings after it that win over the block's.
//
// The seven plain tokens are one table, an item per row and a token per column, read
// top to bottom; "EDIT_INITIAL" and "BATCH_INITIAL" depend on how the document was opened
// and are written out as steps. A block sets only what it names: every other item keeps
// the state earlier calls or other commands left it in.

#include "mainwindow/Main_FormMenus.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

#include <array>
#include <optional>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------
// Inputs and conditions

// The inputs as the procedure reads them: without a current job, the job's fields read
// as those of a default job.
MenuStateInputs effectiveInputs(const MenuStateInputs& given)
{
    // Works on a copy, so the caller's inputs stay as they were. Only the job's own fields fall
    // back to the defaults of MenuStateInputs; the scanner name, the mode flags and the user's
    // rights are kept even without a job.
    MenuStateInputs in = given;
    if (!in.hasCurrentJob) {
        const MenuStateInputs none;
        in.DisablePrint = none.DisablePrint;
        in.DisableDelete = none.DisableDelete;
        in.DisableSave = none.DisableSave;
        in.EnableInputQueuePolling = none.EnableInputQueuePolling;
        in.IntegrationType = none.IntegrationType;
        in.UseBatchScanning = none.UseBatchScanning;
        in.FixedPageCount = none.FixedPageCount;
    }
    return in;
}

// The conditions of the table, evaluated once at the start of a call.
struct Conditions
{
    bool P = false;  // the job allows printing
    bool D = false;  // the job allows deleting
    bool S = false;  // the job allows saving
    bool Q = false;  // the job polls an input queue
    bool R = false;  // a scanner is named in the "Source" panel
    bool RD = false; // R and D
    bool F = false;  // batch scanning split by a fixed page count (> 0) or by barcodes (-1)
    bool Z = false;  // the job's integration type is not "ZDX"
    bool pg = false; // a page number is shown
    // Can only switch items off: when it is false, the cells that read it leave their item alone.
    bool restricted = false;
    // Unlike Q, which sets an item on or off either way, this acts only when true and otherwise
    // leaves the item as it was.
    bool queueJob = false; // a current job that polls an input queue
};

// Turns the "Disable" inputs round into permissions, so that true means allowed in every table
// cell. The page number comes in as text taken before the block runs, so pg describes the box as
// it was when the call began, even for a token that empties it.
Conditions evaluate(const MenuStateInputs& in, const QString& pageNumber)
{
    Conditions c;
    c.P = !in.DisablePrint;
    c.D = !in.DisableDelete;
    c.S = !in.DisableSave;
    c.Q = in.EnableInputQueuePolling;
    c.R = !in.SourcePanelText.isEmpty();
    c.RD = c.R && c.D;
    // A count of 0, or a negative one other than -1, does not split the batch, so F is false even
    // with batch scanning on.
    c.F = in.UseBatchScanning && (in.FixedPageCount > 0 || in.FixedPageCount == -1);
    c.Z = in.IntegrationType != QLatin1String("ZDX");
    c.pg = !pageNumber.isEmpty();
    c.restricted = in.DocsRestrictedMode;
    c.queueJob = in.hasCurrentJob && in.EnableInputQueuePolling;
    return c;
}

// ---------------------------------------------------------------------------------------
// The table of the plain tokens

// How one token sets an item's Enabled property.
enum class Enable : uint8_t {
    // The default of a Cell. It differs from Off: the item's property is not written at all, so
    // the state from an earlier call survives.
    Keep,
    On,
    Off,
    // From here to Z each value reads the field of the same name in Conditions and writes it
    // either way, true or false.
    P,
    D,
    S,
    Q,
    R,
    RD,
    F,
    Z,
    PgOn,              // on when a page is shown, else off
    PgP,               // P when a page is shown, else off
    PgS,               // S when a page is shown, else off
    OffWhenRestricted, // off in DocsRestrictedMode, else kept
    QueueJob,          // "Open Queue" at NODOCS_INITIAL: hidden and on with a polling job, else kept
};

// Kept apart from Enable so that a cell can hide an item without changing whether it is enabled,
// or the reverse.
enum class Visible : uint8_t { Keep, Show, Hide };

struct Cell
{
    Enable enable = Enable::Keep;
    Visible visible = Visible::Keep;
};

// Merges two cells property by property, the right one winning where it is not Keep. "hide | Q"
// therefore hides the item and still sets its Enabled state from Q, and "on | show" fills both
// properties. The order matters only when both sides set the same property.
constexpr Cell operator|(Cell a, Cell b)
{
    return {b.enable != Enable::Keep ? b.enable : a.enable,
            b.visible != Visible::Keep ? b.visible : a.visible};
}

namespace cells {
constexpr Cell keep{};
constexpr Cell on{Enable::On};
constexpr Cell off{Enable::Off};
constexpr Cell P{Enable::P};
constexpr Cell D{Enable::D};
constexpr Cell S{Enable::S};
constexpr Cell Q{Enable::Q};
constexpr Cell R{Enable::R};
constexpr Cell RD{Enable::RD};
constexpr Cell F{Enable::F};
constexpr Cell Z{Enable::Z};
constexpr Cell pgOn{Enable::PgOn};
constexpr Cell pgP{Enable::PgP};
constexpr Cell pgS{Enable::PgS};
constexpr Cell offWhenRestricted{Enable::OffWhenRestricted};
constexpr Cell queueJob{Enable::QueueJob};
constexpr Cell show{Enable::Keep, Visible::Show};
constexpr Cell hide{Enable::Keep, Visible::Hide};
// Admin items 1 to 4 and the Run items, hidden by the common settings before the block.
constexpr Cell hidden = keep;
} // namespace cells

// The position of a token here is its column in every Row, so the order must match the table's
// header. A new token needs a wider cell array and one more cell in each row; a row left short
// would compile and silently read as Keep in the last column.
const QStringList kPlainTokens = {
    QStringLiteral("CLEAR"),
    QStringLiteral("NO_IMAGE"),
    QStringLiteral("NODOCS_INITIAL"),
    QStringLiteral("NODOCS_OPEN"),
    QStringLiteral("NODOCS_OPEN_FULL"),
    QStringLiteral("STANDALONE_INITIAL"),
    QStringLiteral("STANDALONE_OPEN"),
};

// The tokens whose block empties the page-number box.
const QStringList kTokensEmptyingPageNumber = {QStringLiteral("CLEAR"), QStringLiteral("NO_IMAGE")};

// An item is a QAction, or the thumbnail context menu as a whole (a QMenu).
struct Row
{
    // Held as QObject because a row may name either kind; applyCell casts back to find out which
    // one it has. All items of a row get the same cell.
    QList<QObject*> items;
    std::array<Cell, 7> cells;
};

// Both ends are included: slice(m.mnuPrinter, 1, 2) gives two items. The list must reach up to
// last, since at() does not allow an index beyond the end.
QList<QObject*> slice(const QList<QAction*>& items, int first, int last)
{
    QList<QObject*> objects;
    for (int i = first; i <= last; ++i)
        objects.append(items.at(i));
    return objects;
}

// Built anew for each call, because the rows hold pointers taken from the given menus object. The
// builder only describes states; nothing changes until applyCell runs over the rows.
std::vector<Row> plainTable(const Main_FormMenus& m)
{
    using namespace cells;
    const auto b = [&m](const char* key) -> QObject* { return m.button(QString::fromLatin1(key)); };
    // A submenu is switched through the action that stands for it in its parent menu. This greys
    // the entry as a whole and leaves the states of the items inside as they are.
    const auto menu = [](QMenu* submenu) -> QObject* { return submenu->menuAction(); };

    // clang-format off
    return {
    // item                                                CLEAR   NO_IMAGE   NODOCS_     NODOCS_  NODOCS_    STANDALONE_ STANDALONE_
    //                                                                        INITIAL     OPEN     OPEN_FULL  INITIAL     OPEN
    // File menu
    {{m.mnuOpenImage},                                    {hide,   keep,      on | show,  keep,    show,      on | show,  offWhenRestricted}},
    {{m.mnuOpenQueue},                                    {keep,   keep,      queueJob,   hide | Q, hide | Q, hide | off, hide | off}},
    {{m.mnuSaveImage},                                    {off,    off,       off,        S,       pgS,       off,        keep}},
    {{m.mnuSaveImageAs},                                  {off,    off,       off,        S,       pgS,       off,        keep}},
    {{menu(m.mnuScanMain)},                               {off,    keep,      on,         keep,    on,        off,        keep}},
    {{m.mnuScan[0]},                                      {keep,   keep,      on,         keep,    on,        off,        keep}},
    {{m.mnuImport},                                       {off,    keep,      off,        keep,    pgOn,      off,        keep}},
    {{m.mnuClose},                                        {keep,   off,       off | show, keep,    keep,      keep,       keep}},
    {{m.mnuFile_Distribute},                              {off,    off,       off,        off,     off,       off,        off}},
    {{m.mnuPrinter[0]},                                   {off,    off,       off,        P,       pgP,       off,        P}},
    {slice(m.mnuPrinter, 1, 2),                           {on,     on,        on,         on,      on,        off,        on}},
    // Image and Annotate menus
    {{m.mnuDeletePages},                                  {off,    off,       off,        D,       D,         off,        keep}},
    {{menu(m.mnuCAP)},                                    {off,    off,       off,        on,      on,        off,        keep}},
    {{m.mnuProfile},                                      {off,    off,       off,        keep,    on,        off,        keep}},
    {{m.RegoInfo_MenuItem},                               {off,    off,       off,        keep,    keep,      off,        keep}},
    {{menu(m.mnuAnnotate)},                               {off,    off,       keep,       keep,    pgOn,      keep,       keep}},
    {{m.mnuShowTool},                                     {keep,   keep,      keep,       keep,    on,        keep,       keep}},
    // Admin menu and the Run items
    {{m.Admin_MenuItem[0]},                               {keep,   keep,      off,        keep,    on,        off,        keep}},
    {slice(m.Admin_MenuItem, 1, 4),                       {hidden, on | show, on | show,  hidden,  on | show, hidden,     hidden}},
    {slice(m.mnuRun, 0, 1),                               {hidden, on | show, on | show,  hidden,  on | show, hidden,     hidden}},
    {{m.mnuRun[2]},                                       {hidden, show,      show,       hidden,  show,      hidden,     hidden}},
    {slice(m.Options_MenuItem, 0, 1),                     {keep,   keep,      on | show,  keep,    on | show, keep,       keep}},
    // Page view context menu
    {{menu(m.mnuRotateMenu), m.mnuDeskew,
      m.mnuDespeckle, m.mnuInvert},                       {keep,   keep,      keep,       on,      on,        keep,       on}},
    {{menu(m.mnuCleanup)},                                {keep,   keep,      keep,       keep,    keep,      off,        keep}},
    {{m.mnuUndo},                                         {keep,   keep,      keep,       on,      off,       keep,       off}},
    {slice(m.mnuCopyItems, 0, 2),                         {keep,   keep,      keep,       keep,    keep,      keep,       offWhenRestricted}},
    // Thumbnail context menu
    {{m.mnuThumbPopup},                                   {keep,   keep,      keep,       off,     keep,      keep,       on}},
    {{menu(m.mnuRotateDoc)},                              {keep,   keep,      keep,       on,      on,        keep,       on}},
    {{menu(m.mnuCleanupAllPages)},                        {keep,   keep,      keep,       on,      on,        off,        on}},
    {{m.mnuDeskewAll, m.mnuDespeckleAll,
      m.mnuDespeckleRoughAll, m.mnuCropBorderAll},        {off,    off,       off,        on,      on,        off,        keep}},
    {{m.mnuProfileThumb},                                 {keep,   keep,      off,        keep,    on,        off,        keep}},
    {{m.mnuAppendSelection, m.mnuInsertSelected,
      m.mnuReplaceSelected},                              {off,    off,       R,          keep,    on,        off,        keep}},
    {{m.mnuReversePages},                                 {off,    off,       off,        keep,    on,        off,        keep}},
    {{m.mnuDeleteSelection},                              {off,    off,       RD,         keep,    D,         off,        keep}},
    {{m.mnuDeleteBlankPages},                             {off,    off,       off,        on,      on,        off,        keep}},
    {{m.mnuMakeSeparator, m.mnuClearSeparator},           {keep,   keep,      off,        keep,    off,       off,        keep}},
    {slice(m.mnuSelect, 0, 2),                            {keep,   off,       off,        off,     F,         off,        on}},
    {{m.mnuUndoAll},                                      {keep,   keep,      keep,       on,      off,       keep,       off}},
    // Main toolbar. At NODOCS_INITIAL "ScanNew" is switched on and the three scan-range
    // buttons set by R, then switched off again: their last setting stands here.
    {{b("Open")},                                         {off,    on | show, on,         keep,    on,        hide,       keep}},
    {{b("CloseImages")},                                  {off,    off,       off,        on,      on,        off,        keep}},
    {{b("Save")},                                         {off,    off,       off,        keep,    S,         off,        keep}},
    {{b("ScanNew")},                                      {off,    on,        on,         keep,    on,        off,        keep}},
    {{b("ScanAppend"), b("ScanInsert"), b("ScanReplace")},{off,    off,       off,        keep,    on,        off,        keep}},
    {{b("Print")},                                        {off,    off,       off,        P,       P,         off,        keep}},
    {{b("Rotate-90"), b("Rotate+90"), b("Rotate180"),
      b("Deskew"), b("DespeckleFine"), b("DespeckleRough"),
      b("RemoveBorder"), b("Invert"), b("Mirror")},       {off,    off,       off,        on,      on,        off,        keep}},
    {{b("Undo")},                                         {off,    off,       off,        on,      off,       off,        keep}},
    {{b("Tools")},                                        {off,    off,       keep,       keep,    on,        keep,       keep}},
    {{b("Zoomin"), b("Zoomout")},                         {off,    off,       off,        on,      on,        on,         keep}},
    {{b("Profile")},                                      {off,    off,       off,        keep,    on,        off,        keep}},
    {{b("Email")},                                        {off,    off,       off,        keep,    Z,         off,        keep}},
    {{b("OCR")},                                          {off,    off,       off,        keep,    on,        off,        keep}},
    {{b("TrashCan")},                                     {off,    off,       off,        D,       D,         off,        keep}},
    };
    // clang-format on
}

// Works out both properties first and writes them at the end. An empty optional means "leave
// alone", which is how Keep, and the conditional cells whose condition is false, preserve the
// earlier state.
void applyCell(QObject* item, Cell cell, const Conditions& c)
{
    std::optional<bool> enabled;
    std::optional<bool> visible;
    switch (cell.enable) {
    case Enable::Keep:
        break;
    case Enable::On:
        enabled = true;
        break;
    case Enable::Off:
        enabled = false;
        break;
    case Enable::P:
        enabled = c.P;
        break;
    case Enable::D:
        enabled = c.D;
        break;
    case Enable::S:
        enabled = c.S;
        break;
    case Enable::Q:
        enabled = c.Q;
        break;
    case Enable::R:
        enabled = c.R;
        break;
    case Enable::RD:
        enabled = c.RD;
        break;
    case Enable::F:
        enabled = c.F;
        break;
    case Enable::Z:
        enabled = c.Z;
        break;
    case Enable::PgOn:
        enabled = c.pg;
        break;
    case Enable::PgP:
        // Both must hold: with printing allowed but no page shown the item goes off, where a plain
        // P cell would switch it on.
        enabled = c.pg && c.P;
        break;
    case Enable::PgS:
        enabled = c.pg && c.S;
        break;
    case Enable::OffWhenRestricted:
        // No else branch on purpose of the cell: outside restricted mode enabled stays empty and
        // the item keeps its state.
        if (c.restricted) enabled = false;
        break;
    case Enable::QueueJob:
        // The one Enable value that also decides visibility. Without a polling job neither
        // property is touched.
        if (c.queueJob) {
            enabled = true;
            visible = false;
        }
        break;
    }
    // Comes after the switch, so an explicit Show or Hide in the cell wins over the visibility
    // chosen by QueueJob.
    if (cell.visible == Visible::Show) visible = true;
    if (cell.visible == Visible::Hide) visible = false;

    // The thumbnail context menu as a whole: only its Enabled state is set.
    if (auto* popup = qobject_cast<QMenu*>(item)) {
        if (enabled) popup->setEnabled(*enabled);
        return;
    }
    auto* action = qobject_cast<QAction*>(item);
    // Also covers a null item, since qobject_cast returns null for null; such an entry of a row is
    // passed over.
    if (!action) return;
    if (enabled) action->setEnabled(*enabled);
    if (visible) action->setVisible(*visible);
}

// ---------------------------------------------------------------------------------------
// Steps

void setEnabled(const QList<QAction*>& items, bool enabled)
{
    // Every entry must be a valid action: unlike applyCell, this loop and the one in setVisible do
    // not check for null.
    for (QAction* item : items)
        item->setEnabled(enabled);
}

void setVisible(const QList<QAction*>& items, bool visible)
{
    for (QAction* item : items)
        item->setVisible(visible);
}

QAction* button(const Main_FormMenus& m, const char* key)
{
    return m.button(QString::fromLatin1(key));
}

// The same nine buttons as the table's "Rotate-90" row, for the two tokens written as steps. A new
// page-edit button belongs in both places. "Undo" is left out because the steps set it separately.
QList<QAction*> pageEditButtons(const Main_FormMenus& m)
{
    QList<QAction*> buttons;
    for (const char* key : {"Rotate-90", "Rotate+90", "Rotate180", "Deskew", "DespeckleFine",
                            "DespeckleRough", "RemoveBorder", "Invert", "Mirror"})
        buttons.append(button(m, key));
    return buttons;
}

// "ScanNew" is not in this list because a batch image can have it on while these three are off;
// runEditInitial adds it where all four go together.
QList<QAction*> scanRangeButtons(const Main_FormMenus& m)
{
    return {button(m, "ScanAppend"), button(m, "ScanInsert"), button(m, "ScanReplace")};
}

// Matches the table row that starts with mnuDeskewAll, so a change to one list has to be made in
// the other.
QList<QAction*> thumbnailCleanupItems(const Main_FormMenus& m)
{
    return {m.mnuDeskewAll, m.mnuDespeckleAll, m.mnuDespeckleRoughAll, m.mnuCropBorderAll};
}

// Lays down the states that blocks may then override, so it has to run before them. It runs for
// every token, including one that no block recognises.
void runPrologue(Main_FormMenus& m, const MenuStateInputs& in)
{
    // Undoes what an earlier "EDIT_INITIAL" may have left behind; that is the only block here that
    // can set it to false.
    m.mbThumbPopupAllowed = true;
    setVisible({m.mnuSelectScanner, m.mnuScanSep1}, !in.UseBatchScanningInterface);
    // Starts at 1 because item 0 is set by the blocks and the epilogue. Items 1 to 4 are both
    // hidden and disabled, so a block that wants them back has to use "on | show", as "NO_IMAGE"
    // does.
    for (int i = 1; i <= 4; ++i) {
        m.Admin_MenuItem[i]->setVisible(false);
        m.Admin_MenuItem[i]->setEnabled(false);
    }
    // Hides the Run items without touching their Enabled state. The table row of mnuRun[2] only
    // shows it again, so whether that item is enabled is carried over from before.
    setVisible(m.mnuRun, false);
    setVisible({m.Jobs_MenuItem->menuAction(), m.mnusep5aaaa, m.mnusep5aaa}, true);
}

// A batch image: mbProfile, mbQA and mbViewing say why it was opened.
void runBatchInitial(Main_FormMenus& m, const MenuStateInputs& in, const Conditions& c)
{
    // The steps run from general to special: first a choice by mbProfile, then one by mbViewing or
    // mbProfile that overwrites part of it, then settings common to all batch images. Moving a
    // step can therefore change the result even though no condition changes.
    setVisible({m.mnuOpenImage, m.mnuOpenQueue}, false);
    setEnabled({m.mnuOpenQueue, m.mnuSaveImage, m.mnuSaveImageAs, m.mnuFile_Distribute, button(m, "QA"),
                button(m, "Email")},
               false);
    m.mnuPrinter[0]->setEnabled(c.P);
    setEnabled({m.mnuPrinter[1], m.mnuPrinter[2]}, true);

    // For profiling this branch is short because the branch on mbViewing and mbProfile below sets
    // the scan, import and delete items as well.
    if (in.mbProfile) {
        setEnabled(m.mnuSelect, true);
        setEnabled({m.mnuProfile, m.mnuProfileThumb, button(m, "Profile")}, true);
    } else {
        setEnabled(m.mnuSelect, false);
        // The state given to the Scan menu here is read back further down to decide about
        // inserting, replacing and appending, so this must come first.
        setEnabled({m.mnuScanMain->menuAction(), m.mnuScan[0], button(m, "ScanNew")}, c.R);
        setEnabled(scanRangeButtons(m), false);
        m.mnuImport->setEnabled(true);
        setEnabled({m.mnuProfile, m.RegoInfo_MenuItem, m.mnuProfileThumb, button(m, "Profile")}, false);
        m.mnuSelectScanner->setEnabled(true);
        // Holds only for an image that is not being viewed; with mbViewing set, the administrator
        // rule below replaces this and the next setting.
        m.mnuDeletePages->setEnabled(c.D);
        m.mnuDeleteBlankPages->setEnabled(true);
        setEnabled(thumbnailCleanupItems(m), true);
    }

    // Admin item 0 is switched on for the sake of the epilogue, which enables the whole Admin menu
    // when it finds this item enabled, and only then sets the item itself from IsNoDocsMode.
    setEnabled({m.mnuCAP->menuAction(), m.Admin_MenuItem[0]}, true);

    if (in.mbQA) setEnabled(m.mnuSelect, false);

    if (in.mbViewing || in.mbProfile) {
        setEnabled({m.mnuRotateDoc->menuAction(), m.mnuCleanupAllPages->menuAction(), m.mnuSelectScanner,
                    m.mnuScanMain->menuAction(), m.mnuImport, m.mnuInsertSelected, m.mnuAppendSelection,
                    m.mnuReplaceSelected, m.mnuReversePages},
                   true);
        // Deleting needs an administrator who is profiling; viewing alone is not enough. For such
        // a user with DisableDelete set, deleting pages and selections stays off, but deleting
        // blank pages is on, because that item does not depend on D.
        const bool adminProfiling = in.IsAdministrator && in.mbProfile;
        m.mnuDeleteSelection->setEnabled(adminProfiling && c.D);
        m.mnuDeletePages->setEnabled(adminProfiling && c.D);
        m.mnuDeleteBlankPages->setEnabled(adminProfiling);
        // mnuRotate[2] is not named here, so it keeps whatever state it had.
        setEnabled({m.mnuDeskew, m.mnuDespeckle, m.mnuInvert, m.mnuRotateMenu->menuAction(), m.mnuRotate[0],
                    m.mnuRotate[1], m.mnuRotate[3]},
                   true);
        setEnabled(thumbnailCleanupItems(m), true);
        // The last word on the Select items for this branch: on for profiling, but off as soon as
        // mbViewing is set, even when both flags are true.
        setEnabled(m.mnuSelect, !in.mbViewing);
        // Switches "ScanNew" on whether or not a scanner is named, which replaces the setting from
        // R made above for a viewed image.
        setEnabled({button(m, "CloseImages"), button(m, "ScanNew")}, true);
        setEnabled(scanRangeButtons(m), true);
        button(m, "Print")->setEnabled(c.P);
        setEnabled(pageEditButtons(m), true);
    } else {
        // Reached only with mbProfile false, so the Scan menu was just set from R. Without a named
        // scanner, pages cannot be inserted, replaced or appended from here, while reversing them
        // stays possible.
        const bool scan = Main_FormMenus::itemEnabled(m.mnuScanMain->menuAction());
        setEnabled({m.mnuInsertSelected, m.mnuReplaceSelected, m.mnuAppendSelection}, scan);
        m.mnuReversePages->setEnabled(true);
        m.mnuDeleteSelection->setEnabled(c.D);
        button(m, "CloseImages")->setEnabled(false);
        button(m, "Print")->setEnabled(c.P);
        setEnabled(pageEditButtons(m), true);
    }

    setEnabled({button(m, "Zoomin"), button(m, "Zoomout")}, true);
    // Applies to both branches: the toolbar's "TrashCan" stays off even where the menu items for
    // deleting pages are on.
    button(m, "TrashCan")->setEnabled(false);
    button(m, "Open")->setEnabled(false);
    button(m, "Open")->setVisible(false);

    setEnabled({button(m, "Save"), button(m, "Undo"), button(m, "OCR")}, false);
}

// A library document opened for editing.
void runEditInitial(Main_FormMenus& m, const MenuStateInputs& in, const Conditions& c)
{
    // Two levels of right: editor depends on the user alone, editable also admits other users when
    // the document is not read-only. A scan user with a read-only document is both; an ordinary
    // user with a writable one is editable only.
    const bool editor = in.IsScanUser || in.IsAdministrator;
    const bool editable = editor || !in.mbReadOnly;
    const QList<QAction*> pageMoves = {m.mnuInsertSelected, m.mnuReplaceSelected, m.mnuAppendSelection,
                                       m.mnuReversePages};
    QList<QAction*> scanButtons = scanRangeButtons(m);
    // With "ScanNew" in front, all four scan buttons can be set in one call, from R or to off.
    scanButtons.prepend(button(m, "ScanNew"));

    // Follows the user and not the document, so an ordinary user gets false here even when the
    // document is editable.
    m.mbThumbPopupAllowed = editor;

    setEnabled({m.mnuClearSeparator, m.mnuMakeSeparator, m.mnuProfileThumb}, false);
    setEnabled(m.mnuSelect, false);

    if (editable) {
        m.mnuDeleteSelection->setEnabled(c.D);
        setEnabled(pageMoves, true);
    } else {
        // Only this branch touches the thumbnail menu. For an editable document its Enabled state
        // remains what it was before the call.
        m.mnuThumbPopup->setEnabled(false);
        m.mnuDeleteSelection->setEnabled(false);
        setEnabled(pageMoves, false);
    }

    setEnabled({m.mnuProfile, m.RegoInfo_MenuItem}, false);
    setVisible({m.mnuOpenImage, m.mnuOpenQueue}, false);
    setEnabled({m.mnuOpenQueue, m.mnuUndo, m.mnuUndoAll}, false);

    if (editable) {
        m.mnuCAP->menuAction()->setEnabled(true);
        setEnabled(thumbnailCleanupItems(m), true);
        m.mnuDeletePages->setEnabled(c.D);
        m.mnuDeleteBlankPages->setEnabled(true);
        // An editable document has both Save items off, while a read-only one has only "Save As"
        // left, and that only when the job allows saving.
        setEnabled({m.mnuSaveImage, m.mnuSaveImageAs}, false);
        // The Scan menu is enabled even with no scanner named; the item and the buttons set next
        // then go off because R is false.
        m.mnuScanMain->menuAction()->setEnabled(true);
        m.mnuScan[0]->setEnabled(c.R);
        setEnabled(scanButtons, c.R);
        setEnabled({m.mnuRotateDoc->menuAction(), m.mnuCleanupAllPages->menuAction(), m.mnuImport}, true);
    } else {
        m.mnuCAP->menuAction()->setEnabled(false);
        setEnabled(thumbnailCleanupItems(m), false);
        setEnabled({m.mnuDeletePages, m.mnuDeleteBlankPages, m.mnuSaveImage}, false);
        m.mnuSaveImageAs->setEnabled(c.S);
        setEnabled({m.mnuRotateDoc->menuAction(), m.mnuCleanupAllPages->menuAction(),
                    m.mnuScanMain->menuAction(), m.mnuImport, m.mnuScan[0]},
                   false);
        setEnabled(scanButtons, false);
    }

    setEnabled({m.mnuDeskew, m.mnuDespeckle, m.mnuRotateMenu->menuAction(), m.mnuInvert}, editable);
    m.mnuUndo->setEnabled(false);
    m.mnuUndoAll->setEnabled(!editable);

    m.mnuShowTool->setEnabled(true);
    // Read by the epilogue: with this item off, the Admin menu is disabled too unless IsNoDocsMode
    // is set.
    m.Admin_MenuItem[0]->setEnabled(false);
    m.mnuFile_Distribute->setEnabled(true);
    m.mnuPrinter[0]->setEnabled(c.P);
    setEnabled({m.mnuPrinter[1], m.mnuPrinter[2]}, true);

    // Uses mbReadOnly directly and not editable: an administrator on a read-only document can
    // still rotate or deskew pages, but gets neither the tools nor the Annotate menu.
    setEnabled({button(m, "Tools"), m.mnuAnnotate->menuAction()}, !in.mbReadOnly);

    setEnabled({button(m, "Open"), button(m, "CloseImages"), button(m, "Save")}, false);
    // Stricter than the printer item above, which needs only P: for a read-only document opened by
    // an ordinary user this button is off while that item can be on.
    button(m, "Print")->setEnabled(editable && c.P);
    setEnabled(pageEditButtons(m), editable);
    button(m, "Undo")->setEnabled(false);

    setEnabled({button(m, "Zoomin"), button(m, "Zoomout")}, true);
    setEnabled({button(m, "Profile"), button(m, "Email"), button(m, "OCR"), button(m, "TrashCan")}, false);
    button(m, "Open")->setVisible(false);
}

// After every block; these settings win over the block's.
void runEpilogue(Main_FormMenus& m, const MenuStateInputs& in)
{
    // Derives menu titles and dependent items from the states the block has left, so it must run
    // last. Several steps read an item that a later step overwrites, which fixes their order.
    const auto enabled = &Main_FormMenus::itemEnabled;

    // The Scan items follow the scan buttons.
    m.mnuScan[2]->setEnabled(enabled(button(m, "ScanAppend")));
    m.mnuScan[3]->setEnabled(enabled(button(m, "ScanInsert")));
    m.mnuScan[4]->setEnabled(enabled(button(m, "ScanReplace")));

    // With a document to append to, "&New Document " stands above the F2 item, which reads
    // "&Append Pages"; without, F2 reads "&New Document " above a disabled "&Append Pages".
    m.mnuScan[0]->setVisible(enabled(m.mnuScan[2]));
    // Exactly one of items 0 and 2 is visible, and the two lines that follow depend on it. With
    // "ScanAppend" on, item 0 is shown, item 2 is hidden and item 1 takes the text of item 2; with
    // it off, item 1 takes the text of item 0.
    m.mnuScan[2]->setVisible(!m.mnuScan[0]->isVisible());
    m.mnuScan[1]->setText(m.mnuScan[2]->isVisible() ? m.mnuScan[0]->text() : m.mnuScan[2]->text());
    // One enabled side is enough. At "NODOCS_INITIAL" the append button is off but item 0 is on,
    // so the F2 item is enabled and starts a new document.
    m.mnuScan[1]->setEnabled(enabled(m.mnuScan[0]) || enabled(m.mnuScan[2]));

    // Has to read item 0 before the next line overwrites it. After "BATCH_INITIAL" outside NoDocs
    // mode, the menu is therefore enabled while item 0 itself ends up disabled.
    m.mnuAdmin->menuAction()->setEnabled(enabled(m.Admin_MenuItem[0]) || in.IsNoDocsMode);
    m.Admin_MenuItem[0]->setEnabled(in.IsNoDocsMode);

    // Overrides a block that switched the item on, such as "NODOCS_OPEN_FULL"; the item stays
    // visible but disabled.
    if (in.isDocumentLoaded) m.Admin_MenuItem[4]->setEnabled(false);

    // Replaces the Enabled part of the table's "on | show" for these items, so only its visibility
    // part lasts.
    setEnabled(m.Options_MenuItem, in.IsNoDocsMode);

    // No block sets mnuMarkAsQAd, so the QA menu follows the state that item was given elsewhere.
    m.mnuQA->menuAction()->setEnabled(enabled(m.mnuMarkAsQAd));

    // Either item is enough. At "NODOCS_OPEN" with deleting forbidden, mnuDeletePages is off and
    // mnuProfile is kept, so the Image menu then depends on the state mnuProfile had before the
    // call.
    const bool imageWork = enabled(m.mnuDeletePages) || enabled(m.mnuProfile);
    setEnabled({m.mnuImage->menuAction(), m.CopyToDebug_MenuItem, m.CopyToTemplate_MenuItem}, imageWork);
    m.CopyToTemplate_MenuItem->setVisible(true);

    const bool zdxJob = in.IntegrationType.compare(QLatin1String("ZDX"), Qt::CaseInsensitive) == 0;
    // DisableZDXPrint counts only for a "ZDX" job: with DisablePrint false and DisableZDXPrint
    // true, such a job may not print but one of another type may. A shown page is not required
    // here.
    const bool printAllowed = !in.DisablePrint && !(zdxJob && in.DisableZDXPrint);
    setEnabled({m.mnuPrintImage, m.mnuPrintThumball}, printAllowed);

    // The callback is optional. It is told whether opening an image is enabled, a state that is
    // settled by now because the block has run.
    if (m.refreshRecentFiles) m.refreshRecentFiles(enabled(m.mnuOpenImage));
}

} // namespace

// Runs in a fixed order: settle the inputs, evaluate the conditions, prologue, one block,
// epilogue. Because many cells keep the earlier state, the outcome depends on the calls made
// before as well as on the token.
void Main_FormMenus::lxSetMenus(const QString& token, const MenuStateInputs& given)
{
    const MenuStateInputs in = effectiveInputs(given);
    // Must come before the block, which may empty the page-number box, and after the job fields
    // have been replaced, or the conditions would reflect a job that is not current.
    const Conditions c = evaluate(in, txtPageNum->text());

    runPrologue(*this, in);

    // Compares the whole token with its case; -1 means that it is not a table token, and the two
    // written-out blocks are tried next.
    const qsizetype column = kPlainTokens.indexOf(token);
    if (column >= 0) {
        for (const Row& row : plainTable(*this))
            for (QObject* item : row.items)
                applyCell(item, row.cells.at(static_cast<size_t>(column)), c);
        // The page-number box keeps its place in the toolbar's layout; only its text is
        // emptied here.
        if (kTokensEmptyingPageNumber.contains(token)) txtPageNum->clear();
    } else if (token == QLatin1String("BATCH_INITIAL")) {
        runBatchInitial(*this, in, c);
    } else if (token == QLatin1String("EDIT_INITIAL")) {
        runEditInitial(*this, in, c);
    }

    // A token that matches nothing also gets here, with only the prologue applied: Admin items 1
    // to 4 and the Run items are hidden, and the remaining menus are derived from the states they
    // already had.
    runEpilogue(*this, in);
}
