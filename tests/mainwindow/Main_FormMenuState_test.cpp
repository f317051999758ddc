// The main window's menu state: each token's block against the table of enabled and
// visible states (written out here again, item by item, in the table's own words), the
// settings common to every token, and the cases worth checking one by one.
//
// The sweeps start every item from a known state (all on and shown, or all off and
// hidden), run a token, and compare every named item of the window with the expected
// state: what the block names takes the table's value, everything else keeps its state.
// The items that the common settings before and after every block touch take the value of
// a second table per token, worked out by hand from the common rules and the block's
// cells (the rules that run after a block win over it).

#include "mainwindow/Main_FormMenus.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QToolBar>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------
// Runs: the table's conditions and the mode flags of one call

struct Conditions
{
    // Every condition starts true, so a default-constructed Conditions is the "all on" case that
    // sweepScenarios() builds its runs from. A new condition also needs an entry in the member
    // list there, or the "all off" runs would still have it on.
    bool P = true;  // the job allows printing
    bool D = true;  // ... deleting
    bool S = true;  // ... saving
    bool Q = true;  // the job polls an input queue
    bool R = true;  // a scanner is named
    bool F = true;  // batch scanning split by a fixed count
    bool Z = true;  // the job's integration type is not "ZDX"
    // Unlike the conditions above, this one does not travel in MenuStateInputs. expectBlock()
    // turns it into the text of the page-number box, "2" or empty, before it runs the token.
    bool pg = true; // a page number is shown
};

// One run of a sweep: the conditions the cells refer to and the mode flags that go with them.
// inputsFor() turns it into the arguments of the call and applyCell() reads the same values to
// work out the expectation, so both sides come from one source.
struct Scenario
{
    // Stays the first member, because the sweeps write Scenario{allOn} and rely on aggregate
    // initialization to fill the conditions and leave the four mode flags false.
    Conditions c;
    bool restricted = false;     // DocsRestrictedMode
    bool batchInterface = false; // UseBatchScanningInterface
    bool noDocs = false;         // IsNoDocsMode
    bool loaded = false;         // isDocumentLoaded

    // Gives the trace text that identifies a failing run. A run with everything allowed except
    // deleting reads "P+ D- S+ Q+ R+ F+ Z+ pg+ restricted- batchInterface- noDocs- loaded- ".
    std::string describe() const
    {
        std::string text;
        const auto flag = [&text](const char* name, bool on) {
            text += std::string(name) + (on ? "+ " : "- ");
        };
        flag("P", c.P);
        flag("D", c.D);
        flag("S", c.S);
        flag("Q", c.Q);
        flag("R", c.R);
        flag("F", c.F);
        flag("Z", c.Z);
        flag("pg", c.pg);
        flag("restricted", restricted);
        flag("batchInterface", batchInterface);
        flag("noDocs", noDocs);
        flag("loaded", loaded);
        return text;
    }
};

// All conditions on, all off, each one off alone and each one on alone (so that a
// condition used in place of another shows), then the mode flags one at a time.
std::vector<Scenario> sweepScenarios()
{
    // The list comes to 28 runs: 2 with all conditions alike, 16 from the eight conditions taken
    // alone in both directions, and 10 from five mode settings tried on both backgrounds.
    // expectBlock() doubles that, since it starts each run from two states.
    std::vector<Scenario> runs;
    // Pointers to members let one loop switch any condition without naming it. The list has to
    // hold every field of Conditions: a field left out would never be varied, and its cells would
    // be compared with one value only.
    bool Conditions::*const members[] = {&Conditions::P, &Conditions::D, &Conditions::S, &Conditions::Q,
                                         &Conditions::R, &Conditions::F, &Conditions::Z, &Conditions::pg};
    Conditions allOn;
    Conditions allOff;
    for (bool Conditions::*member : members)
        allOff.*member = false;
    runs.push_back({allOn});
    runs.push_back({allOff});
    // "One off" finds a condition the code forgets to read, and "one on" finds one that is read in
    // place of another. If an item meant to follow P followed D instead, the run with only P on
    // would expect it on and find it off.
    for (bool Conditions::*member : members) {
        Scenario oneOff{allOn};
        oneOff.c.*member = false;
        runs.push_back(oneOff);
        Scenario oneOn{allOff};
        oneOn.c.*member = true;
        runs.push_back(oneOn);
    }
    // Each mode flag is tried over both backgrounds, because a flag may matter only when the
    // conditions allow something, or only when they forbid it.
    for (const Conditions& c : {allOn, allOff}) {
        Scenario run{c};
        run.restricted = true;
        runs.push_back(run);
        // Starting again from the conditions clears the flag set for the run before, so the mode
        // flags are not piled up by accident. The one wanted combination, noDocs with loaded, is
        // set explicitly at the end.
        run = Scenario{c};
        run.batchInterface = true;
        runs.push_back(run);
        run = Scenario{c};
        run.noDocs = true;
        runs.push_back(run);
        run = Scenario{c};
        run.loaded = true;
        runs.push_back(run);
        run = Scenario{c};
        run.noDocs = true;
        run.loaded = true;
        runs.push_back(run);
    }
    return runs;
}

// The inputs of a run, with a current job. The current ZDX always forbids printing, so
// page "Print" and "Print All" depend on the job's integration type.
MenuStateInputs inputsFor(const Scenario& run)
{
    // Fields not assigned here keep their defaults. The batch and edit sweeps rely on that and add
    // the flags for the opening or the user on top of the returned value.
    MenuStateInputs in;
    in.hasCurrentJob = true;
    // The inputs speak of what is forbidden while the conditions speak of what is allowed, hence
    // the negation here and in the next two lines.
    in.DisablePrint = !run.c.P;
    in.DisableDelete = !run.c.D;
    in.DisableSave = !run.c.S;
    in.EnableInputQueuePolling = run.c.Q;
    in.UseBatchScanning = run.c.F;
    // F switches two inputs at once: true gives batch scanning with a count of 3, false gives no
    // batch scanning and a count of 0. SelectItemsFollowTheWayTheJobSplitsDocuments varies the two
    // separately.
    in.FixedPageCount = run.c.F ? 3 : 0;
    in.IntegrationType = run.c.Z ? QStringLiteral("NONE") : QStringLiteral("ZDX");
    // Constant on purpose. With the ZDX forbidding printing in every run, Z alone decides whether
    // that matters, and this is what makes the cell "PZ" equal to P and Z.
    in.DisableZDXPrint = true;
    // R is told through the text of the source panel: any named scanner will do for "R", and an
    // empty string stands for none.
    in.SourcePanelText = run.c.R ? QStringLiteral("Scanner: test:0") : QString();
    in.DocsRestrictedMode = run.restricted;
    in.UseBatchScanningInterface = run.batchInterface;
    in.IsNoDocsMode = run.noDocs;
    in.isDocumentLoaded = run.loaded;
    return in;
}

// ---------------------------------------------------------------------------------------
// Item states and the expected-state model

struct ItemState
{
    // The enabled flag as it was set, which is independent of visibility: the tables expect some
    // items to be hidden and enabled at the same time.
    bool enabled = true;
    bool visible = true;
    // Lets two whole State maps be compared with ==, as DisablingTheWindowKeepsTheMenuState does
    // with its snapshots from before and after.
    bool operator==(const ItemState&) const = default;
};

// Every named item by objectName; "#mnuThumbPopup" is the thumbnail menu as a whole.
using State = std::map<QString, ItemState>;

// The key starts with "#" to keep the menu widget's own enabled flag apart from the named actions,
// which are looked up by plain objectName. The table rows spell the same key.
const QString kThumbMenu = QStringLiteral("#mnuThumbPopup");

// Applies one cell, in the table's words, to an item's state.
void applyCell(ItemState& item, const std::string& cell, const Scenario& run)
{
    // Both words leave the item as it is. "(hidden)" marks a block that does not name the item
    // although it ends up hidden: in the CLEAR column the block has "(hidden)" for
    // Admin_MenuItem_1, and the second table then supplies "off, hide".
    if (cell == "·" || cell == "(hidden)") return;
    // A cell is split at each comma followed by a space, and the parts are applied from left to
    // right, so a later part wins over an earlier one on the same flag. "hide, Q" gives "hide"
    // from position 0, then "Q" from position 6. Parts with spaces inside, such as "pg [S]" or "on
    // unless loaded", stay whole because they contain no comma.
    size_t start = 0;
    while (start <= cell.size()) {
        const size_t end = cell.find(", ", start);
        const std::string part =
            cell.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Most words below set one flag outright and leave the other alone, so "P" decides enabled
        // and keeps whatever visibility the item had before.
        const Conditions& c = run.c;
        if (part == "on")
            item.enabled = true;
        else if (part == "off")
            item.enabled = false;
        else if (part == "show")
            item.visible = true;
        else if (part == "hide")
            item.visible = false;
        else if (part == "P")
            item.enabled = c.P;
        else if (part == "D")
            item.enabled = c.D;
        else if (part == "S")
            item.enabled = c.S;
        else if (part == "Q")
            item.enabled = c.Q;
        else if (part == "R")
            item.enabled = c.R;
        else if (part == "RD")
            item.enabled = c.R && c.D;
        else if (part == "F")
            item.enabled = c.F;
        else if (part == "Z")
            item.enabled = c.Z;
        else if (part == "pg [on]")
            item.enabled = c.pg;
        else if (part == "pg [P]")
            item.enabled = c.pg && c.P;
        else if (part == "pg [S]")
            item.enabled = c.pg && c.S;
        else if (part == "noDocs")
            item.enabled = run.noDocs;
        else if (part == "on when noDocs") {
            // A one-sided rule: outside stand-alone mode the earlier state stands, whereas the
            // plain word "noDocs" above would switch the item off there.
            if (run.noDocs) item.enabled = true;
        } else if (part == "on unless loaded")
            item.enabled = !run.loaded;
        else if (part == "on when D") {
            // Also one-sided. When deleting is forbidden the item keeps its state, because in the
            // NODOCS_OPEN column it may still be on through an enabled "&Profile", which that
            // block leaves alone.
            if (c.D) item.enabled = true;
        } else if (part == "PZ")
            item.enabled = c.P && c.Z;
        else if (part == "show unless batch interface")
            item.visible = !run.batchInterface;
        else if (part == "shown when R")
            item.visible = c.R;
        else if (part == "hidden when R")
            item.visible = !c.R;
        else if (part == "flip shown")
            item.visible = !item.visible;
        else if (part == "off when DocsRestrictedMode") {
            // Only ever switches off. Without the restricted mode the item keeps its earlier state
            // and is not enabled by this word.
            if (run.restricted) item.enabled = false;
        } else if (part == "note 1") {
            // Sets both flags together, enabled and hidden, and only for a polling job. With Q
            // false the item keeps both flags from before the call.
            if (c.Q) item = {true, false}; // the sweeps always have a current job
        } else {
            // A misspelt word in a table has to fail loudly. If it were ignored it would behave
            // like "·" and quietly weaken the expectation for that item.
            ADD_FAILURE() << "unknown cell text '" << part << "'";
        }
        // Without another separator the part just applied was the last one. Otherwise the next
        // part begins two characters on, past the comma and the space.
        if (end == std::string::npos) break;
        start = end + 2;
    }
}

// Builds the objectName of an element of a control array, so "mnuScan" and 1 give "mnuScan_1".
// ItemNamesAreUniqueAndControlArraysAreNumbered checks that the window's items follow this scheme.
QString indexed(const char* name, int index)
{
    return QString::fromLatin1(name) + QLatin1Char('_') + QString::number(index);
}

// One row of an expected table: the items and their cells, one per column.
struct Row
{
    // All items listed here share the row's cells. Each must be the objectName of an action in the
    // window, or the key of the thumbnail menu; expectBlock() stops on any other name.
    std::vector<const char*> items;
    // Position decides which token, opening or user a cell belongs to, so the order must match the
    // list that names the columns. Cells are read with at(), and a row that is too short throws
    // instead of reading past its end.
    std::vector<std::string> cells;
};

// Stands above the tables because they copy it while the constants of this file are being
// initialized, which happens in the order of their definition.
const std::vector<const char*> kPageEditButtons = {
    "tbr_Rotate-90",      "tbr_Rotate+90",    "tbr_Rotate180", "tbr_Deskew", "tbr_DespeckleFine",
    "tbr_DespeckleRough", "tbr_RemoveBorder", "tbr_Invert",    "tbr_Mirror"};

// ---------------------------------------------------------------------------------------
// The table of the seven plain tokens

const QStringList kPlainTokens = {
    QStringLiteral("CLEAR"),
    QStringLiteral("NO_IMAGE"),
    QStringLiteral("NODOCS_INITIAL"),
    QStringLiteral("NODOCS_OPEN"),
    QStringLiteral("NODOCS_OPEN_FULL"),
    QStringLiteral("STANDALONE_INITIAL"),
    QStringLiteral("STANDALONE_OPEN"),
};

// clang-format off
const std::vector<Row> kPlainTable = {
    //                                                                  CLEAR       NO_IMAGE    NODOCS_INITIAL  NODOCS_OPEN  NODOCS_OPEN_FULL  STANDALONE_INITIAL  STANDALONE_OPEN
    {{"mnuOpenImage"},                                                 {"hide",     "·",        "on, show",     "·",         "show",           "on, show",         "off when DocsRestrictedMode"}},
    {{"mnuOpenQueue"},                                                 {"·",        "·",        "note 1",       "hide, Q",   "hide, Q",        "hide, off",        "hide, off"}},
    {{"mnuSaveImage", "mnuSaveImageAs"},                               {"off",      "off",      "off",          "S",         "pg [S]",         "off",              "·"}},
    {{"mnuScanMain"},                                                  {"off",      "·",        "on",           "·",         "on",             "off",              "·"}},
    {{"mnuScan_0"},                                                    {"·",        "·",        "on",           "·",         "on",             "off",              "·"}},
    {{"mnuImport"},                                                    {"off",      "·",        "off",          "·",         "pg [on]",        "off",              "·"}},
    {{"mnuClose"},                                                     {"·",        "off",      "off, show",    "·",         "·",              "·",                "·"}},
    {{"mnuFile_Distribute"},                                           {"off",      "off",      "off",          "off",       "off",            "off",              "off"}},
    {{"mnuPrinter_0"},                                                 {"off",      "off",      "off",          "P",         "pg [P]",         "off",              "P"}},
    {{"mnuPrinter_1", "mnuPrinter_2"},                                 {"on",       "on",       "on",           "on",        "on",             "off",              "on"}},
    {{"mnuDeletePages"},                                               {"off",      "off",      "off",          "D",         "D",              "off",              "·"}},
    {{"mnuCAP"},                                                       {"off",      "off",      "off",          "on",        "on",             "off",              "·"}},
    {{"mnuProfile"},                                                   {"off",      "off",      "off",          "·",         "on",             "off",              "·"}},
    {{"RegoInfo_MenuItem"},                                            {"off",      "off",      "off",          "·",         "·",              "off",              "·"}},
    {{"mnuAnnotate"},                                                  {"off",      "off",      "·",            "·",         "pg [on]",        "·",                "·"}},
    {{"mnuShowTool"},                                                  {"·",        "·",        "·",            "·",         "on",             "·",                "·"}},
    {{"Admin_MenuItem_0"},                                             {"·",        "·",        "off",          "·",         "on",             "off",              "·"}},
    {{"Admin_MenuItem_1", "Admin_MenuItem_2", "Admin_MenuItem_3",
      "Admin_MenuItem_4"},                                             {"(hidden)", "on, show", "on, show",     "(hidden)",  "on, show",       "(hidden)",         "(hidden)"}},
    {{"mnuRun_0", "mnuRun_1"},                                         {"(hidden)", "on, show", "on, show",     "(hidden)",  "on, show",       "(hidden)",         "(hidden)"}},
    {{"mnuRun_2"},                                                     {"(hidden)", "show",     "show",         "(hidden)",  "show",           "(hidden)",         "(hidden)"}},
    {{"Options_MenuItem_0", "Options_MenuItem_1"},                     {"·",        "·",        "on, show",     "·",         "on, show",       "·",                "·"}},
    {{"mnuRotateMenu", "mnuDeskew", "mnuDespeckle", "mnuInvert"},      {"·",        "·",        "·",            "on",        "on",             "·",                "on"}},
    {{"mnuCleanup"},                                                   {"·",        "·",        "·",            "·",         "·",              "off",              "·"}},
    {{"mnuUndo"},                                                      {"·",        "·",        "·",            "on",        "off",            "·",                "off"}},
    {{"mnuCopyItems_0", "mnuCopyItems_1", "mnuCopyItems_2"},           {"·",        "·",        "·",            "·",         "·",              "·",                "off when DocsRestrictedMode"}},
    {{"#mnuThumbPopup"},                                               {"·",        "·",        "·",            "off",       "·",              "·",                "on"}},
    {{"mnuRotateDoc"},                                                 {"·",        "·",        "·",            "on",        "on",             "·",                "on"}},
    {{"mnuCleanupAllPages"},                                           {"·",        "·",        "·",            "on",        "on",             "off",              "on"}},
    {{"mnuDeskewAll", "mnuDespeckleAll", "mnuDespeckleRoughAll",
      "mnuCropBorderAll"},                                             {"off",      "off",      "off",          "on",        "on",             "off",              "·"}},
    {{"mnuProfileThumb"},                                              {"·",        "·",        "off",          "·",         "on",             "off",              "·"}},
    {{"mnuAppendSelection", "mnuInsertSelected",
      "mnuReplaceSelected"},                                           {"off",      "off",      "R",            "·",         "on",             "off",              "·"}},
    {{"mnuReversePages"},                                              {"off",      "off",      "off",          "·",         "on",             "off",              "·"}},
    {{"mnuDeleteSelection"},                                           {"off",      "off",      "RD",           "·",         "D",              "off",              "·"}},
    {{"mnuDeleteBlankPages"},                                          {"off",      "off",      "off",          "on",        "on",             "off",              "·"}},
    {{"mnuMakeSeparator", "mnuClearSeparator"},                        {"·",        "·",        "off",          "·",         "off",            "off",              "·"}},
    {{"mnuSelect_0", "mnuSelect_1", "mnuSelect_2"},                    {"·",        "off",      "off",          "off",       "F",              "off",              "on"}},
    {{"mnuUndoAll"},                                                   {"·",        "·",        "·",            "on",        "off",            "·",                "off"}},
    {{"tbr_Open"},                                                     {"off",      "on, show", "on",           "·",         "on",             "hide",             "·"}},
    {{"tbr_CloseImages"},                                              {"off",      "off",      "off",          "on",        "on",             "off",              "·"}},
    {{"tbr_Save"},                                                     {"off",      "off",      "off",          "·",         "S",              "off",              "·"}},
    {{"tbr_ScanNew"},                                                  {"off",      "on",       "on",           "·",         "on",             "off",              "·"}},
    {{"tbr_ScanAppend", "tbr_ScanInsert", "tbr_ScanReplace"},          {"off",      "off",      "off",          "·",         "on",             "off",              "·"}},
    {{"tbr_Print"},                                                    {"off",      "off",      "off",          "P",         "P",              "off",              "·"}},
    {kPageEditButtons,                                                 {"off",      "off",      "off",          "on",        "on",             "off",              "·"}},
    {{"tbr_Undo"},                                                     {"off",      "off",      "off",          "on",        "off",            "off",              "·"}},
    {{"tbr_Tools"},                                                    {"off",      "off",      "·",            "·",         "on",             "·",                "·"}},
    {{"tbr_Zoomin", "tbr_Zoomout"},                                    {"off",      "off",      "off",          "on",        "on",             "on",               "·"}},
    {{"tbr_Profile"},                                                  {"off",      "off",      "off",          "·",         "on",             "off",              "·"}},
    {{"tbr_Email"},                                                    {"off",      "off",      "off",          "·",         "Z",              "off",              "·"}},
    {{"tbr_OCR"},                                                      {"off",      "off",      "off",          "·",         "on",             "off",              "·"}},
    {{"tbr_TrashCan"},                                                 {"off",      "off",      "off",          "D",         "D",              "off",              "·"}},
};
// clang-format on

// ---------------------------------------------------------------------------------------
// "BATCH_INITIAL": one column per way a batch image was opened

struct Opening
{
    // Becomes the last part of the test name, so it has to be unique and made of letters, digits
    // or underscores, as GoogleTest demands of parameter names.
    const char* name;
    bool mbProfile = false;
    bool mbQA = false;
    bool mbViewing = false;
    // Tried only together with profiling. There it changes three items: "&Delete Pages" and its
    // thumbnail counterpart follow D for an administrator and are off otherwise, and
    // mnuDeleteBlankPages is on instead of off.
    bool IsAdministrator = false;
};

// The index of an entry is also its column in kBatchTable and kBatchCommon. Inserting or moving an
// entry therefore means changing every row of both tables in the same way.
const std::vector<Opening> kBatchOpenings = {
    {"ProfilingAsAdministrator", true, false, false, true},
    {"Profiling", true, false, false, false},
    {"Viewing", false, false, true, false},
    {"QA", false, true, false, false},
    {"Plain", false, false, false, false},
};

// clang-format off
const std::vector<Row> kBatchTable = {
    //                                                                 profiling+admin  profiling  viewing  QA       plain
    {{"mnuOpenImage"},                                                {"hide",         "hide",     "hide",  "hide",  "hide"}},
    {{"mnuOpenQueue"},                                                {"hide, off",    "hide, off","hide, off","hide, off","hide, off"}},
    {{"mnuSaveImage", "mnuSaveImageAs", "mnuFile_Distribute",
      "tbr_QA", "tbr_Email"},                                         {"off",          "off",      "off",   "off",   "off"}},
    {{"mnuPrinter_0"},                                                {"P",            "P",        "P",     "P",     "P"}},
    {{"mnuPrinter_1", "mnuPrinter_2"},                                {"on",           "on",       "on",    "on",    "on"}},
    {{"mnuSelect_0", "mnuSelect_1", "mnuSelect_2"},                   {"on",           "on",       "off",   "off",   "off"}},
    {{"mnuProfile", "mnuProfileThumb", "tbr_Profile"},                {"on",           "on",       "off",   "off",   "off"}},
    {{"RegoInfo_MenuItem"},                                           {"·",            "·",        "off",   "off",   "off"}},
    {{"mnuScanMain"},                                                 {"on",           "on",       "on",    "R",     "R"}},
    {{"mnuScan_0"},                                                   {"·",            "·",        "R",     "R",     "R"}},
    {{"tbr_ScanNew"},                                                 {"on",           "on",       "on",    "R",     "R"}},
    {{"tbr_ScanAppend", "tbr_ScanInsert", "tbr_ScanReplace"},         {"on",           "on",       "on",    "off",   "off"}},
    {{"mnuImport", "mnuSelectScanner"},                               {"on",           "on",       "on",    "on",    "on"}},
    {{"mnuDeletePages", "mnuDeleteSelection"},                        {"D",            "off",      "off",   "D",     "D"}},
    {{"mnuDeleteBlankPages"},                                         {"on",           "off",      "off",   "on",    "on"}},
    {{"mnuDeskewAll", "mnuDespeckleAll", "mnuDespeckleRoughAll",
      "mnuCropBorderAll"},                                            {"on",           "on",       "on",    "on",    "on"}},
    {{"mnuCAP", "Admin_MenuItem_0"},                                  {"on",           "on",       "on",    "on",    "on"}},
    {{"mnuRotateDoc", "mnuCleanupAllPages"},                          {"on",           "on",       "on",    "·",     "·"}},
    {{"mnuInsertSelected", "mnuAppendSelection",
      "mnuReplaceSelected"},                                          {"on",           "on",       "on",    "R",     "R"}},
    {{"mnuReversePages"},                                             {"on",           "on",       "on",    "on",    "on"}},
    {{"mnuDeskew", "mnuDespeckle", "mnuInvert", "mnuRotateMenu",
      "mnuRotate_0", "mnuRotate_1", "mnuRotate_3"},                   {"on",           "on",       "on",    "·",     "·"}},
    {{"tbr_CloseImages"},                                             {"on",           "on",       "on",    "off",   "off"}},
    {{"tbr_Print"},                                                   {"P",            "P",        "P",     "P",     "P"}},
    {kPageEditButtons,                                                {"on",           "on",       "on",    "on",    "on"}},
    {{"tbr_Zoomin", "tbr_Zoomout"},                                   {"on",           "on",       "on",    "on",    "on"}},
    {{"tbr_TrashCan", "tbr_Save", "tbr_Undo", "tbr_OCR"},             {"off",          "off",      "off",   "off",   "off"}},
    {{"tbr_Open"},                                                    {"off, hide",    "off, hide","off, hide","off, hide","off, hide"}},
};
// clang-format on

// ---------------------------------------------------------------------------------------
// "EDIT_INITIAL": one column per kind of library user and document

struct EditCase
{
    // Serves as the parameter part of the test name, under the same restrictions as the names of
    // the openings above.
    const char* name;
    bool IsScanUser = false;
    bool IsAdministrator = false;
    bool mbReadOnly = false;
    // An expected result, not an input: the value mbThumbPopupAllowed must have after the call.
    // The three flags before it are what goes into the call.
    bool thumbPopupAllowed = false;
};

// Columns of kEditTable and kEditCommon, in this order. The second and third entries have the same
// cells throughout and differ only in the expected popup flag. In the third the thumbnail menu
// itself is left alone although the flag goes false; the fourth also expects the menu to be
// disabled.
const std::vector<EditCase> kEditCases = {
    {"ScanUserReadOnlyDocument", true, false, true, true},
    {"AdministratorWritableDocument", false, true, false, true},
    {"OtherUserWritableDocument", false, false, false, false},
    {"OtherUserReadOnlyDocument", false, false, true, false},
};

// clang-format off
const std::vector<Row> kEditTable = {
    //                                                                 scan user, r/o  admin, r/w  other, r/w  other, r/o
    {{"mnuClearSeparator", "mnuMakeSeparator", "mnuProfileThumb",
      "mnuSelect_0", "mnuSelect_1", "mnuSelect_2"},                   {"off",          "off",      "off",      "off"}},
    {{"mnuDeleteSelection", "mnuDeletePages"},                        {"D",            "D",        "D",        "off"}},
    {{"mnuInsertSelected", "mnuReplaceSelected", "mnuAppendSelection",
      "mnuReversePages"},                                             {"on",           "on",       "on",       "off"}},
    {{"#mnuThumbPopup"},                                              {"·",            "·",        "·",        "off"}},
    {{"mnuProfile", "RegoInfo_MenuItem", "mnuUndo", "mnuSaveImage"},  {"off",          "off",      "off",      "off"}},
    {{"mnuOpenImage"},                                                {"hide",         "hide",     "hide",     "hide"}},
    {{"mnuOpenQueue"},                                                {"hide, off",    "hide, off","hide, off","hide, off"}},
    {{"mnuUndoAll"},                                                  {"off",          "off",      "off",      "on"}},
    {{"mnuCAP", "mnuDeskewAll", "mnuDespeckleAll",
      "mnuDespeckleRoughAll", "mnuCropBorderAll",
      "mnuDeleteBlankPages", "mnuScanMain", "mnuRotateDoc",
      "mnuCleanupAllPages", "mnuImport"},                             {"on",           "on",       "on",       "off"}},
    {{"mnuSaveImageAs"},                                              {"off",          "off",      "off",      "S"}},
    {{"mnuScan_0", "tbr_ScanNew", "tbr_ScanAppend", "tbr_ScanInsert",
      "tbr_ScanReplace"},                                             {"R",            "R",        "R",        "off"}},
    {{"mnuDeskew", "mnuDespeckle", "mnuRotateMenu", "mnuInvert"},     {"on",           "on",       "on",       "off"}},
    {{"mnuShowTool", "mnuFile_Distribute", "mnuPrinter_1",
      "mnuPrinter_2"},                                                {"on",           "on",       "on",       "on"}},
    {{"Admin_MenuItem_0"},                                            {"off",          "off",      "off",      "off"}},
    {{"mnuPrinter_0"},                                                {"P",            "P",        "P",        "P"}},
    {{"tbr_Tools", "mnuAnnotate"},                                    {"off",          "on",       "on",       "off"}},
    {{"tbr_Open"},                                                    {"off, hide",    "off, hide","off, hide","off, hide"}},
    {{"tbr_CloseImages", "tbr_Save", "tbr_Undo"},                     {"off",          "off",      "off",      "off"}},
    {{"tbr_Print"},                                                   {"P",            "P",        "P",        "off"}},
    {kPageEditButtons,                                                {"on",           "on",       "on",       "off"}},
    {{"tbr_Zoomin", "tbr_Zoomout"},                                   {"on",           "on",       "on",       "on"}},
    {{"tbr_Profile", "tbr_Email", "tbr_OCR", "tbr_TrashCan"},         {"off",          "off",      "off",      "off"}},
};
// clang-format on

// ---------------------------------------------------------------------------------------
// The items the common settings touch, as they stand after a token, per column of the
// tables above. Words beyond the tables' own:
//   noDocs: on exactly in stand-alone mode; "on when noDocs": on in stand-alone mode, else
//   as it was; "on when D": on when the job allows deleting, else as it was; "on unless
//   loaded": on unless a document is loaded; PZ: on when P and the job is not a ZDX job
//   (the sweeps' current ZDX forbids printing); "show unless batch interface"; "shown when
//   R" and "hidden when R": visible exactly when R / when not R; "flip shown": visible
//   exactly when it was hidden before the call.
// The sweeps start "&Mark as QA'd" in the same state as "&QA", so "&QA" keeps its state.

const std::vector<const char*> kScanRange = {"mnuScan_3", "mnuScan_4"};
// Shown after every token, whatever the inputs are. CommonSettingsBeforeEveryBlock hides two of
// the three beforehand to see them come back.
const std::vector<const char*> kPrologueShown = {"Jobs_MenuItem", "mnusep5aaaa", "mnusep5aaa"};
// Visible exactly when the batch-scanning interface is not in use. Their enabled flag is a
// separate matter, which is why BATCH_INITIAL can enable mnuSelectScanner while it is hidden.
const std::vector<const char*> kScannerChoice = {"mnuSelectScanner", "mnuScanSep1"};
// The cell is "PZ" in every column: these two depend on the job and its integration type and not
// on the token.
const std::vector<const char*> kPrintItems = {"mnuPrintImage", "mnuPrintThumball"};
// CopyToTemplate_MenuItem follows the same enabling rule but has a row of its own in the tables,
// since it is also shown every time.
const std::vector<const char*> kImageWork = {"mnuImage", "CopyToDebug_MenuItem"};
// Admin_MenuItem_4 is left out because it has one more condition: where these three are on, it is
// on only while no document is loaded.
const std::vector<const char*> kModules = {"Admin_MenuItem_1", "Admin_MenuItem_2", "Admin_MenuItem_3"};
// Usable as a group where the common settings merely hide the items. kPlainCommon splits them,
// because the tokens that show all three enable only the first two and leave the enabled flag of
// mnuRun_2 alone.
const std::vector<const char*> kRuns = {"mnuRun_0", "mnuRun_1", "mnuRun_2"};
// Enabled by the stand-alone mode alone, in every column. Even where a block says "on", as for
// NODOCS_INITIAL, the expectation here is "noDocs".
const std::vector<const char*> kOptions = {"Options_MenuItem_0", "Options_MenuItem_1"};

// clang-format off
const std::vector<Row> kPlainCommon = {
    //                             CLEAR          NO_IMAGE       NODOCS_INITIAL  NODOCS_OPEN    NODOCS_OPEN_FULL  STANDALONE_INITIAL  STANDALONE_OPEN
    {kScannerChoice,              {"show unless batch interface", "show unless batch interface", "show unless batch interface", "show unless batch interface",
                                   "show unless batch interface", "show unless batch interface", "show unless batch interface"}},
    {kPrologueShown,              {"show",         "show",        "show",         "show",        "show",           "show",             "show"}},
    {kModules,                    {"off, hide",    "on, show",    "on, show",     "off, hide",   "on, show",       "off, hide",        "off, hide"}},
    {{"Admin_MenuItem_4"},        {"off, hide",    "show, on unless loaded", "show, on unless loaded", "off, hide", "show, on unless loaded", "off, hide", "off, hide"}},
    {{"mnuRun_0", "mnuRun_1"},    {"hide",         "on, show",    "on, show",     "hide",        "on, show",       "hide",             "hide"}},
    {{"mnuRun_2"},                {"hide",         "show",        "show",         "hide",        "show",           "hide",             "hide"}},
    {{"mnuScan_0"},               {"hide",         "hide",        "on, hide",     "·",           "on, show",       "off, hide",        "·"}},
    {{"mnuScan_1"},               {"·",            "·",           "on",           "·",           "on",             "off",              "·"}},
    {{"mnuScan_2"},               {"off, show",    "off, show",   "off, show",    "flip shown",  "on, hide",       "off, show",        "flip shown"}},
    {kScanRange,                  {"off",          "off",         "off",          "·",           "on",             "off",              "·"}},
    {{"mnuAdmin"},                {"on when noDocs", "on when noDocs", "noDocs",  "on when noDocs", "on",          "noDocs",           "on when noDocs"}},
    {{"Admin_MenuItem_0"},        {"noDocs",       "noDocs",      "noDocs",       "noDocs",      "noDocs",         "noDocs",           "noDocs"}},
    {kOptions,                    {"noDocs",       "noDocs",      "noDocs, show", "noDocs",      "noDocs, show",   "noDocs",           "noDocs"}},
    {kImageWork,                  {"off",          "off",         "off",          "on when D",   "on",             "off",              "·"}},
    {{"CopyToTemplate_MenuItem"}, {"off, show",    "off, show",   "off, show",    "on when D, show", "on, show",   "off, show",        "show"}},
    {kPrintItems,                 {"PZ",           "PZ",          "PZ",           "PZ",          "PZ",             "PZ",               "PZ"}},
};

// The image row shows how these cells are derived. The image menu is on when "&Delete Pages" or
// "&Profile" is. Profiling without administrator rights has delete off and profile on, which gives
// "on"; viewing has both off, which gives "off"; QA has D and off, which leaves "D". In the same
// way mnuAdmin is "on" because the block sets Admin_MenuItem_0 on, though that item itself ends at
// "noDocs".
const std::vector<Row> kBatchCommon = {
    //                             profiling+admin  profiling    viewing       QA           plain
    {kScannerChoice,              {"show unless batch interface", "show unless batch interface", "show unless batch interface",
                                   "show unless batch interface", "show unless batch interface"}},
    {kPrologueShown,              {"show",          "show",       "show",       "show",      "show"}},
    {kModules,                    {"off, hide",     "off, hide",  "off, hide",  "off, hide", "off, hide"}},
    {{"Admin_MenuItem_4"},        {"off, hide",     "off, hide",  "off, hide",  "off, hide", "off, hide"}},
    {kRuns,                       {"hide",          "hide",       "hide",       "hide",      "hide"}},
    {{"mnuScan_0"},               {"show",          "show",       "R, show",    "R, hide",   "R, hide"}},
    {{"mnuScan_1"},               {"on",            "on",         "on",         "R",         "R"}},
    {{"mnuScan_2"},               {"on, hide",      "on, hide",   "on, hide",   "off, show", "off, show"}},
    {kScanRange,                  {"on",            "on",         "on",         "off",       "off"}},
    {{"mnuAdmin"},                {"on",            "on",         "on",         "on",        "on"}},
    {{"Admin_MenuItem_0"},        {"noDocs",        "noDocs",     "noDocs",     "noDocs",    "noDocs"}},
    {kOptions,                    {"noDocs",        "noDocs",     "noDocs",     "noDocs",    "noDocs"}},
    {kImageWork,                  {"on",            "on",         "off",        "D",         "D"}},
    {{"CopyToTemplate_MenuItem"}, {"on, show",      "on, show",   "off, show",  "D, show",   "D, show"}},
    {kPrintItems,                 {"PZ",            "PZ",         "PZ",         "PZ",        "PZ"}},
};

// With the profile item off in every column, the image items simply repeat the cell of "&Delete
// Pages": D three times, then off. The scan items repeat their buttons. When R is true the append
// button is on, so mnuScan_0 shows and mnuScan_2 hides; when R is false it is the other way round.
const std::vector<Row> kEditCommon = {
    //                             scan user, r/o    admin, r/w        other, r/w        other, r/o
    {kScannerChoice,              {"show unless batch interface", "show unless batch interface", "show unless batch interface",
                                   "show unless batch interface"}},
    {kPrologueShown,              {"show",             "show",           "show",           "show"}},
    {kModules,                    {"off, hide",        "off, hide",      "off, hide",      "off, hide"}},
    {{"Admin_MenuItem_4"},        {"off, hide",        "off, hide",      "off, hide",      "off, hide"}},
    {kRuns,                       {"hide",             "hide",           "hide",           "hide"}},
    {{"mnuScan_0"},               {"R, shown when R",  "R, shown when R", "R, shown when R", "off, hide"}},
    {{"mnuScan_1"},               {"R",                "R",              "R",              "off"}},
    {{"mnuScan_2"},               {"R, hidden when R", "R, hidden when R", "R, hidden when R", "off, show"}},
    {kScanRange,                  {"R",                "R",              "R",              "off"}},
    {{"mnuAdmin"},                {"noDocs",           "noDocs",         "noDocs",         "noDocs"}},
    {{"Admin_MenuItem_0"},        {"noDocs",           "noDocs",         "noDocs",         "noDocs"}},
    {kOptions,                    {"noDocs",           "noDocs",         "noDocs",         "noDocs"}},
    {kImageWork,                  {"D",                "D",              "D",              "off"}},
    {{"CopyToTemplate_MenuItem"}, {"D, show",          "D, show",        "D, show",        "off, show"}},
    {kPrintItems,                 {"PZ",               "PZ",             "PZ",             "PZ"}},
};

// A token outside the list: the common settings alone.
const std::vector<Row> kUnknownTokenCommon = {
    {kScannerChoice,              {"show unless batch interface"}},
    {kPrologueShown,              {"show"}},
    {kModules,                    {"off, hide"}},
    {{"Admin_MenuItem_4"},        {"off, hide"}},
    {kRuns,                       {"hide"}},
    {{"mnuScan_2"},               {"flip shown"}},
    {{"mnuAdmin"},                {"on when noDocs"}},
    {{"Admin_MenuItem_0"},        {"noDocs"}},
    {kOptions,                    {"noDocs"}},
    {{"CopyToTemplate_MenuItem"}, {"show"}},
    {kPrintItems,                 {"PZ"}},
};
// clang-format on

// ---------------------------------------------------------------------------------------
// The window under test

class MenuStateTest : public ::testing::Test
{
protected:
    // Declared before the menus because they are built on it. Members are destroyed in reverse
    // order, so the menus object goes first and never outlives the window it points to. GoogleTest
    // constructs the fixture anew for every test, so each one begins with freshly built items.
    QMainWindow window;
    Main_FormMenus menus{&window};

    // Looks an item up by objectName through the whole widget tree, the way code outside the menu
    // class would have to find it, and not through the members of the menus object.
    QAction* item(const QString& name) const
    {
        auto* action = window.findChild<QAction*>(name);
        // EXPECT and not ASSERT, since the fatal form can only be used in functions returning
        // void. After a failed lookup the null pointer is still returned; enabled() then reports
        // false, and visible() needs a name that exists.
        EXPECT_NE(action, nullptr) << name.toStdString();
        return action;
    }
    QAction* item(const char* name) const { return item(QString::fromLatin1(name)); }
    // Asks itemEnabled() instead of the action, so that a hidden item reports the flag it was set
    // to. Several cases below expect exactly "hidden, yet enabled".
    bool enabled(const char* name) const { return Main_FormMenus::itemEnabled(item(name)); }
    bool visible(const char* name) const { return item(name)->isVisible(); }

    // Actions without an objectName are left out, because State has no key for them and no table
    // row could refer to them.
    QList<QAction*> namedItems() const
    {
        QList<QAction*> items;
        for (QAction* action : window.findChildren<QAction*>())
            if (!action->objectName().isEmpty()) items.append(action);
        return items;
    }

    // Every named item (and the thumbnail menu as a whole) on or off, shown or hidden.
    void setEverything(bool on, bool shown)
    {
        // Overwrites everything earlier calls left behind, which is what makes the runs of a sweep
        // independent although they share one window.
        for (QAction* action : namedItems()) {
            action->setEnabled(on);
            action->setVisible(shown);
        }
        // The thumbnail menu's own flag belongs to the QMenu widget and is not reached by the loop
        // over actions.
        menus.mnuThumbPopup->setEnabled(on);
    }

    State snapshot() const
    {
        State s;
        // Two items with the same objectName would fall into one entry here, and one of them would
        // go unchecked. ItemNamesAreUniqueAndControlArraysAreNumbered rules that out.
        for (QAction* action : namedItems())
            s[action->objectName()] = {Main_FormMenus::itemEnabled(action), action->isVisible()};
        // Only the enabled flag of the popup menu is of interest. Visibility is fixed at true, and
        // the tables use no visibility word for this key, so that half of the comparison always
        // agrees.
        s[kThumbMenu] = {menus.mnuThumbPopup->isEnabled(), true};
        return s;
    }

    // Runs a token from a known state and compares every item with the state the table
    // gives: the column's cells over the state before, between the common settings.
    void expectBlock(const QString& token, const std::vector<Row>& table, const std::vector<Row>& common,
                     size_t column, const Scenario& run, MenuStateInputs in, bool thumbPopupAllowed = true)
    {
        // Both starting states are needed. From "all on" an item that should be switched on looks
        // the same as one that is left alone, and from "all off" the same holds for switching off;
        // together they tell "on", "off" and "·" apart.
        for (bool baseline : {true, false}) {
            SCOPED_TRACE(token.toStdString() + (baseline ? ", from all on: " : ", from all off: ") +
                         run.describe());
            // Enabled and visible get the same value, and the tables count on it. At NODOCS_OPEN
            // nobody sets the append button, so from "all on" it stays on and mnuScan_2 must hide,
            // while from "all off" it stays off and mnuScan_2 must show. Either way its visibility
            // is the opposite of the start, which is the cell "flip shown".
            setEverything(baseline, baseline);
            // Preset to the opposite of the expected value, so the check after the call passes
            // only if the call really wrote the flag.
            menus.mbThumbPopupAllowed = !thumbPopupAllowed;
            // The condition pg reaches the call only through this text box, so it has to be filled
            // before the token runs. The content also matters afterwards, when the box is checked
            // for being kept or emptied.
            const QString pageNumber = run.c.pg ? QStringLiteral("2") : QString();
            menus.txtPageNum->setText(pageNumber);

            // The expectation begins as a copy of the starting state. Items that no row names thus
            // stay in the comparison with their old values, and a token that touches one of them
            // by mistake is caught.
            State expected = snapshot();
            // The order carries meaning: the common rows are applied second and win. In
            // BATCH_INITIAL the block has "on" for Admin_MenuItem_0 and the common row "noDocs",
            // so outside stand-alone mode the item is expected to be off.
            for (const std::vector<Row>* rows : {&table, &common})
                for (const Row& row : *rows)
                    for (const char* name : row.items) {
                        const QString key = QString::fromLatin1(name);
                        // Without this check operator[] would add an entry for a misspelt name,
                        // and the mistake would surface only as an exception in the comparison. A
                        // failure here leaves expectBlock() but not its caller, one reason the
                        // sweeps look at HasFailure() afterwards.
                        ASSERT_TRUE(expected.count(key)) << name;
                        applyCell(expected[key], row.cells.at(column), run);
                    }

            // The single call under test. Everything before it prepares the start and the
            // expectation, and everything after it only reads.
            menus.lxSetMenus(token, in);

            const State actual = snapshot();
            // Differences are gathered into one string so that a failure names all wrong items at
            // once instead of producing a separate message for each.
            std::string differences;
            for (const auto& [name, state] : expected) {
                // The starting snapshot and this one come from the same window, so every expected
                // key has to be present. An item that lost its name during the call would make
                // at() throw.
                const ItemState got = actual.at(name);
                if (got.enabled != state.enabled)
                    differences +=
                        " " + name.toStdString() + (state.enabled ? " should be on;" : " should be off;");
                if (got.visible != state.visible)
                    differences +=
                        " " + name.toStdString() + (state.visible ? " should show;" : " should hide;");
            }
            EXPECT_EQ(differences, "");
            EXPECT_EQ(menus.mbThumbPopupAllowed, thumbPopupAllowed);
            // These two tokens clear the page-number box. Any other token, including one outside
            // the list, must leave the text as it was put in.
            const bool emptied = token == QLatin1String("CLEAR") || token == QLatin1String("NO_IMAGE");
            EXPECT_EQ(menus.txtPageNum->text(), emptied ? QString() : pageNumber);
            // The caption of the F2 item is tied to mnuScan_2. While the separate append item is
            // visible, F2 starts a new document; once it is hidden, F2 does the appending itself.
            // The trailing space counts in this comparison: a newly built scan menu holds the
            // caption both with and without it.
            EXPECT_EQ(menus.mnuScan[1]->text(), expected.at(QStringLiteral("mnuScan_2")).visible
                                                    ? QStringLiteral("&New Document ")
                                                    : QStringLiteral("&Append Pages"));
            // The second starting state would mostly repeat the same differences, so one report
            // per failing run is enough.
            if (!differences.empty()) return;
        }
    }

    // A current job that allows everything, in stand-alone mode, with no scanner named.
    static MenuStateInputs standAlone()
    {
        // Fields not set here keep their defaults. Tests that need a scanner, a restriction or a
        // loaded document change just that field, which keeps the deciding input visible in each
        // of them.
        MenuStateInputs in;
        in.hasCurrentJob = true;
        in.IsNoDocsMode = true;
        in.IntegrationType = QStringLiteral("NONE");
        return in;
    }
};

// ---------------------------------------------------------------------------------------
// Sweeps

class PlainTokenSweep : public MenuStateTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(PlainTokenSweep, EveryItemTakesTheTablesStateAndTheOthersKeepTheirs)
{
    // One number selects both the token and its column in the two tables, so kPlainTokens and the
    // columns must stay in the same order.
    const int column = GetParam();
    for (const Scenario& run : sweepScenarios()) {
        expectBlock(kPlainTokens.at(column), kPlainTable, kPlainCommon, static_cast<size_t>(column), run,
                    inputsFor(run));
        // Ends the sweep at the first failing run; the remaining ones would bury it under similar
        // messages. It also stops the loop after a fatal failure inside expectBlock(), which by
        // itself only leaves that function.
        if (HasFailure()) return;
    }
}

// The upper bound is exclusive, so the columns are 0 to 6. The bound is a literal: an eighth token
// would need a higher one here as well as a new cell in every row, otherwise it would never run.
INSTANTIATE_TEST_SUITE_P(Tokens, PlainTokenSweep, ::testing::Range(0, 7),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // The token serves as the test name as it stands, which works because
                             // the tokens consist of letters and underscores only.
                             return kPlainTokens.at(info.param).toStdString();
                         });

class BatchInitialSweep : public MenuStateTest, public ::testing::WithParamInterface<size_t>
{
};

TEST_P(BatchInitialSweep, EveryItemTakesTheStateOfHowTheImageWasOpened)
{
    // The parameter is used twice, here to pick the flags of the opening and below as the column
    // in both tables.
    const Opening& opening = kBatchOpenings.at(GetParam());
    for (const Scenario& run : sweepScenarios()) {
        // A fresh copy for each run, so that the flags of the opening are combined with every
        // scenario and nothing is carried over from the one before.
        MenuStateInputs in = inputsFor(run);
        in.mbProfile = opening.mbProfile;
        in.mbQA = opening.mbQA;
        in.mbViewing = opening.mbViewing;
        in.IsAdministrator = opening.IsAdministrator;
        // The popup flag is not passed, so the default applies: BATCH_INITIAL must leave
        // mbThumbPopupAllowed true for every kind of opening.
        expectBlock(QStringLiteral("BATCH_INITIAL"), kBatchTable, kBatchCommon, GetParam(), run, in);
        if (HasFailure()) return;
    }
}

// The range follows the size of the list, so a new opening is picked up without a change here. Its
// column must then exist in both tables, or the cell lookup throws.
INSTANTIATE_TEST_SUITE_P(Openings, BatchInitialSweep, ::testing::Range<size_t>(0, kBatchOpenings.size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(kBatchOpenings.at(info.param).name);
                         });

class EditInitialSweep : public MenuStateTest, public ::testing::WithParamInterface<size_t>
{
};

TEST_P(EditInitialSweep, EveryItemTakesTheStateOfTheUserAndTheDocument)
{
    const EditCase& edit = kEditCases.at(GetParam());
    for (const Scenario& run : sweepScenarios()) {
        // User and document flags are laid over each scenario, which checks that the job's
        // conditions and the user's rights work together. D, for example, still decides "&Delete
        // Pages" for a scan user, but no longer for another user with a read-only document.
        MenuStateInputs in = inputsFor(run);
        in.IsScanUser = edit.IsScanUser;
        in.IsAdministrator = edit.IsAdministrator;
        in.mbReadOnly = edit.mbReadOnly;
        // The only caller that passes the expected popup flag, as it depends on the kind of user
        // here: true for scan users and administrators, false for the others.
        expectBlock(QStringLiteral("EDIT_INITIAL"), kEditTable, kEditCommon, GetParam(), run, in,
                    edit.thumbPopupAllowed);
        if (HasFailure()) return;
    }
}

// Sized by the list, like the openings above: each further case needs a matching cell in every row
// of kEditTable and kEditCommon.
INSTANTIATE_TEST_SUITE_P(Users, EditInitialSweep, ::testing::Range<size_t>(0, kEditCases.size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(kEditCases.at(info.param).name);
                         });

// A token outside the list runs only the common settings.
TEST_F(MenuStateTest, UnknownTokenRunsOnlyTheCommonSettings)
{
    for (const Scenario& run : sweepScenarios()) {
        // The block table is empty and the common table has a single column, hence column 0. Any
        // item outside kUnknownTokenCommon must come through unchanged from both starting states.
        expectBlock(QStringLiteral("NODOCS_CLOSED"), {}, kUnknownTokenCommon, 0, run, inputsFor(run));
        if (HasFailure()) return;
    }
}

// ---------------------------------------------------------------------------------------
// Items a block does not name keep their state

TEST_F(MenuStateTest, ItemsNotNamedKeepTheStateEarlierCallsLeft)
{
    // One set of inputs serves the whole test, so any change in an item comes from the token or
    // from the test's own hand.
    const MenuStateInputs in = standAlone();

    // "&Close" is disabled by NODOCS_INITIAL and enabled again only by the thumbnails.
    menus.lxSetMenus(QStringLiteral("NODOCS_INITIAL"), in);
    EXPECT_FALSE(enabled("mnuClose"));
    menus.txtPageNum->setText(QStringLiteral("1"));
    menus.lxSetMenus(QStringLiteral("NODOCS_OPEN_FULL"), in);
    EXPECT_FALSE(enabled("mnuClose"));
    // The opposite direction: after an item that stays off, one switched on by hand must stay on,
    // so "keeps its state" is not mistaken for "is off".
    menus.mnuClose->setEnabled(true);
    menus.lxSetMenus(QStringLiteral("NODOCS_OPEN"), in);
    EXPECT_TRUE(enabled("mnuClose"));

    // "A&nnotate" hidden at load outside EDIT mode: no token shows it again.
    menus.mnuAnnotate->menuAction()->setVisible(false);
    // The tokens run one after another on the same window without a reset. An item hidden before
    // the loop must therefore survive all nine in a row, and "Open Queue" enters the loop hidden
    // already by the NODOCS_OPEN call above.
    for (const QString& token :
         kPlainTokens + QStringList{QStringLiteral("BATCH_INITIAL"), QStringLiteral("EDIT_INITIAL")}) {
        menus.lxSetMenus(token, in);
        EXPECT_FALSE(visible("mnuAnnotate")) << token.toStdString();
        EXPECT_FALSE(visible("mnuOpenQueue")) << token.toStdString() << ": \"Open Queue\" is never shown";
    }

    // The zoom check marks, the rotation "Other" items and the Help items are set by others.
    menus.mnuZoomPercentage[8]->setChecked(true);
    menus.mnuRotate[3]->setVisible(false);
    menus.mnuUserGuide[1]->setVisible(false);
    menus.lxSetMenus(QStringLiteral("NODOCS_OPEN_FULL"), in);
    EXPECT_TRUE(menus.mnuZoomPercentage[8]->isChecked());
    EXPECT_FALSE(menus.mnuRotate[3]->isVisible());
    EXPECT_FALSE(menus.mnuUserGuide[1]->isVisible());
}

// NODOCS_OPEN disables the thumbnail menu as a whole; NODOCS_OPEN_FULL does not touch it.
TEST_F(MenuStateTest, ThumbnailMenuStaysDisabledUntilATokenEnablesIt)
{
    // Each step builds on the state the previous token left. NODOCS_OPEN switches the menu off,
    // NODOCS_OPEN_FULL has "·" for it and keeps it off, and STANDALONE_OPEN switches it on again.
    MenuStateInputs in = standAlone();
    menus.lxSetMenus(QStringLiteral("NODOCS_OPEN"), in);
    EXPECT_FALSE(menus.mnuThumbPopup->isEnabled());
    menus.lxSetMenus(QStringLiteral("NODOCS_OPEN_FULL"), in);
    EXPECT_FALSE(menus.mnuThumbPopup->isEnabled());
    // Its submenus keep their own state although the menu as a whole changes.
    EXPECT_TRUE(enabled("mnuRotateDoc"));
    in.IsNoDocsMode = false;
    menus.lxSetMenus(QStringLiteral("STANDALONE_OPEN"), in);
    EXPECT_TRUE(menus.mnuThumbPopup->isEnabled());
    EXPECT_TRUE(enabled("mnuRotateDoc"));
}

// Disabling the window (as a modal configuration window does) and enabling it again
// leaves every menu's state as the table set it.
TEST_F(MenuStateTest, DisablingTheWindowKeepsTheMenuState)
{
    // CLEAR is used because it switches off whole menus as well as single items, which gives the
    // round trip below something to restore wrongly.
    MenuStateInputs in = standAlone();
    in.IsNoDocsMode = false;
    menus.lxSetMenus(QStringLiteral("CLEAR"), in);
    menus.mnuThumbPopup->setEnabled(false);
    const State before = snapshot();
    // Preconditions, and fatal for that reason: if these items were not off to begin with, the
    // comparison at the end would prove nothing about disabled items staying disabled.
    ASSERT_FALSE(before.at(QStringLiteral("mnuImage")).enabled);
    ASSERT_FALSE(before.at(QStringLiteral("mnuCAP")).enabled);

    // Enabling a widget in Qt also enables its children unless they were disabled explicitly. A
    // menu switched off in a way that does not count as explicit would come back on here, and the
    // two snapshots would differ.
    window.setEnabled(false);
    window.setEnabled(true);
    menus.mnuThumbPopup->setEnabled(true);
    menus.mnuThumbPopup->setEnabled(false);

    EXPECT_EQ(snapshot(), before);
}

// ---------------------------------------------------------------------------------------
// Cases worth checking one by one

// "Open Queue" at NODOCS_INITIAL: hidden and enabled with a polling job; otherwise (a job
// that does not poll, or no current job) it keeps its earlier state.
TEST_F(MenuStateTest, OpenQueueAtNoDocsInitialFollowsAPollingJob)
{
    struct Case
    {
        const char* name;
        bool hasJob;
        bool polling;
        // True when NODOCS_INITIAL is expected to write the item, false when both of its flags
        // must stay as they were set just before.
        bool expectTouched;
    };
    const Case cases[] = {
        {"polling job", true, true, true},
        {"job that does not poll", true, false, false},
        {"no current job", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Three of the four possible starting states. The fourth, enabled and hidden, is exactly
        // what the token sets for a polling job, so it could not tell a written item from an
        // untouched one.
        for (const ItemState before :
             {ItemState{false, true}, ItemState{true, true}, ItemState{false, false}}) {
            menus.mnuOpenQueue->setEnabled(before.enabled);
            menus.mnuOpenQueue->setVisible(before.visible);
            MenuStateInputs in = standAlone();
            // In the third case there is no job although the polling flag is on; the item must
            // then stay untouched, because a job's settings count only with a current job.
            in.hasCurrentJob = c.hasJob;
            in.EnableInputQueuePolling = c.polling;
            menus.lxSetMenus(QStringLiteral("NODOCS_INITIAL"), in);
            const ItemState expected = c.expectTouched ? ItemState{true, false} : before;
            EXPECT_EQ(enabled("mnuOpenQueue"), expected.enabled);
            EXPECT_EQ(visible("mnuOpenQueue"), expected.visible);
        }
    }
}

// With a scanner named, NODOCS_INITIAL enables the thumbnail Append, Insert and Replace but
// leaves the scan-range buttons off; F2 then reads "&New Document " and stays enabled.
TEST_F(MenuStateTest, ScannerNamedAtNoDocsInitial)
{
    // Stand-alone inputs forbid nothing, so here "RD" comes down to R alone and mnuDeleteSelection
    // can be checked along with the three items that depend only on the scanner.
    MenuStateInputs in = standAlone();
    in.SourcePanelText = QStringLiteral("Scanner: test:0");
    menus.lxSetMenus(QStringLiteral("NODOCS_INITIAL"), in);

    for (const char* name :
         {"mnuAppendSelection", "mnuInsertSelected", "mnuReplaceSelected", "mnuDeleteSelection"})
        EXPECT_TRUE(enabled(name)) << name;
    // The toolbar buttons for the same three actions do not look at the scanner at this token, so
    // they stay off while their thumbnail counterparts are on.
    for (const char* name : {"tbr_ScanAppend", "tbr_ScanInsert", "tbr_ScanReplace"})
        EXPECT_FALSE(enabled(name)) << name;
    EXPECT_TRUE(enabled("tbr_ScanNew"));

    // The append button is off, so F2 is expected to start a new document, mnuScan_0 is not needed
    // and hides, and mnuScan_2 shows but is disabled.
    EXPECT_EQ(menus.mnuScan[1]->text(), QStringLiteral("&New Document "));
    EXPECT_TRUE(enabled("mnuScan_1"));
    EXPECT_FALSE(visible("mnuScan_0"));
    EXPECT_TRUE(enabled("mnuScan_0")); // hidden, yet enabled
    EXPECT_TRUE(visible("mnuScan_2"));
    EXPECT_FALSE(enabled("mnuScan_2"));

    // Without a scanner the thumbnail items are off, and so is Delete Pages.
    in.SourcePanelText.clear();
    menus.lxSetMenus(QStringLiteral("NODOCS_INITIAL"), in);
    EXPECT_FALSE(enabled("mnuAppendSelection"));
    EXPECT_FALSE(enabled("mnuDeleteSelection"));
    // A scanner but a job that forbids deleting: Delete Pages off.
    in.SourcePanelText = QStringLiteral("Scanner: test:0");
    // Separates the two halves of the "RD" rule: with a scanner named again, append comes back on,
    // so only the job's ban on deleting can be what keeps mnuDeleteSelection off.
    in.DisableDelete = true;
    menus.lxSetMenus(QStringLiteral("NODOCS_INITIAL"), in);
    EXPECT_TRUE(enabled("mnuAppendSelection"));
    EXPECT_FALSE(enabled("mnuDeleteSelection"));
}

// With a document to append to, "&New Document " stands above F2, which reads
// "&Append Pages"; every scan item follows its button.
TEST_F(MenuStateTest, ScanMenuWithADocumentToAppendTo)
{
    MenuStateInputs in = standAlone();
    // NODOCS_OPEN_FULL makes several items depend on a shown page number, so the box is filled to
    // match a document that is really open.
    menus.txtPageNum->setText(QStringLiteral("1"));
    menus.lxSetMenus(QStringLiteral("NODOCS_OPEN_FULL"), in);

    EXPECT_TRUE(visible("mnuScan_0"));
    EXPECT_FALSE(visible("mnuScan_2"));
    EXPECT_TRUE(enabled("mnuScan_2")); // hidden, yet enabled
    EXPECT_EQ(menus.mnuScan[1]->text(), QStringLiteral("&Append Pages"));
    // The next three follow tbr_ScanNew, tbr_ScanInsert and tbr_ScanReplace, all of which this
    // token switches on.
    EXPECT_TRUE(enabled("mnuScan_1"));
    EXPECT_TRUE(enabled("mnuScan_3"));
    EXPECT_TRUE(enabled("mnuScan_4"));

    // Back to nothing loaded: F2 reads "&New Document " again, Append stands disabled below.
    menus.lxSetMenus(QStringLiteral("CLEAR"), in);
    // The same window goes back from append mode to new-document mode. Caption and visibility have
    // to be set in both directions, since the earlier call left the opposite of each.
    EXPECT_EQ(menus.mnuScan[1]->text(), QStringLiteral("&New Document "));
    EXPECT_FALSE(visible("mnuScan_0"));
    EXPECT_TRUE(visible("mnuScan_2"));
    EXPECT_FALSE(enabled("mnuScan_2"));
    EXPECT_FALSE(enabled("mnuScan_3"));
    // "&New Document " was enabled by the earlier token and is not named by CLEAR.
    EXPECT_TRUE(enabled("mnuScan_1"));
}

// The select items at NODOCS_OPEN_FULL: on with batch scanning split by a fixed page
// count (above 0) or by barcodes (-1); off for separator pages (0) and other counts.
TEST_F(MenuStateTest, SelectItemsFollowTheWayTheJobSplitsDocuments)
{
    // Lists the two inputs separately, because the sweeps change them only together.
    struct Case
    {
        bool batchScanning;
        int32_t fixedPageCount;
        bool expected;
    };
    // Neither input is enough alone: batch scanning with a count of 0 gives off, and a count of 3
    // without batch scanning gives off as well. The pair -1 and -2 shows that not every negative
    // count is accepted.
    const Case cases[] = {{true, 0, false}, {true, 3, true},   {true, 1, true},
                          {true, -1, true}, {true, -2, false}, {false, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fixedPageCount) + (c.batchScanning ? " batch" : " single"));
        MenuStateInputs in = standAlone();
        in.UseBatchScanning = c.batchScanning;
        in.FixedPageCount = c.fixedPageCount;
        menus.lxSetMenus(QStringLiteral("NODOCS_OPEN_FULL"), in);
        // qPrintable() points into a temporary that lives until the end of the full expression, so
        // the name may be passed to enabled() here but must not be stored for later.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(enabled(qPrintable(indexed("mnuSelect", i))), c.expected);
    }
}

// "Email" at NODOCS_OPEN_FULL is off for a "ZDX" job; page "Print" and "Print All" are off
// when the job forbids printing, or when a job of type "ZDX" (in any letter case) has a
// ZDX that forbids it; the same ZDX under another integration type does not.
TEST_F(MenuStateTest, ZdxJobsAndPrinting)
{
    // The last two fields are the expected states; the first three go into the call.
    struct Case
    {
        const char* integrationType;
        bool disablePrint;
        bool disableZdxPrint;
        bool email;
        bool print;
    };
    // Lower-case "zdx" shows that the two rules compare differently: it counts as a ZDX job for
    // printing, which is off, but "Email" stays on. The first two entries show that "Email"
    // ignores the ZDX's print setting, and the fifth that the job's own ban on printing works
    // without any ZDX.
    const Case cases[] = {
        {"ZDX", false, false, false, true}, {"ZDX", false, true, false, false},
        {"zdx", false, true, true, false},  {"NONE", false, true, true, true},
        {"NONE", true, false, true, false}, {"TRIM", false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.integrationType) + (c.disablePrint ? " job print off" : "") +
                     (c.disableZdxPrint ? " ZDX print off" : ""));
        MenuStateInputs in = standAlone();
        in.IntegrationType = QString::fromLatin1(c.integrationType);
        in.DisablePrint = c.disablePrint;
        in.DisableZDXPrint = c.disableZdxPrint;
        menus.lxSetMenus(QStringLiteral("NODOCS_OPEN_FULL"), in);
        EXPECT_EQ(enabled("tbr_Email"), c.email);
        EXPECT_EQ(enabled("mnuPrintImage"), c.print);
        // The page item and the "all" item share one rule, so both are compared with the same
        // expected value.
        EXPECT_EQ(enabled("mnuPrintThumball"), c.print);
    }
}

// EDIT mode, a user outside the scan and admin groups with a read-only document.
TEST_F(MenuStateTest, EditReadOnlyDocumentForAnotherUser)
{
    for (const bool disableSave : {false, true}) {
        SCOPED_TRACE(disableSave ? "job forbids saving" : "job allows saving");
        // Switches everything on before each pass. Otherwise the items found off could have been
        // off all along, and in the second pass they would still be off from the first.
        setEverything(true, true);
        // The user flags keep their defaults, which makes this neither a scan user nor an
        // administrator. Stand-alone mode is off too, as befits EDIT mode.
        MenuStateInputs in;
        in.hasCurrentJob = true;
        in.mbReadOnly = true;
        in.DisableSave = disableSave;
        menus.lxSetMenus(QStringLiteral("EDIT_INITIAL"), in);

        EXPECT_FALSE(menus.mbThumbPopupAllowed);
        EXPECT_FALSE(menus.mnuThumbPopup->isEnabled());
        for (const char* name : kPageEditButtons)
            EXPECT_FALSE(enabled(name)) << name;
        EXPECT_FALSE(enabled("tbr_Tools"));
        EXPECT_FALSE(enabled("mnuAnnotate"));
        // The only one of the checked items that looks at the job here. Saving a copy needs just
        // the job's permission, while plain saving is off whatever the job says.
        EXPECT_EQ(enabled("mnuSaveImageAs"), !disableSave);
        EXPECT_FALSE(enabled("mnuSaveImage"));
        EXPECT_TRUE(enabled("mnuUndoAll"));
    }
}

// A scan user may change a read-only document, but the annotation tools stay off.
TEST_F(MenuStateTest, EditReadOnlyDocumentForAScanUser)
{
    MenuStateInputs in;
    in.hasCurrentJob = true;
    in.IsScanUser = true;
    // The read-only flag is what tells this user apart from the cases where annotation is on: the
    // page buttons stay usable, and only the tools and the annotation menu react to it.
    in.mbReadOnly = true;
    menus.lxSetMenus(QStringLiteral("EDIT_INITIAL"), in);
    EXPECT_TRUE(menus.mbThumbPopupAllowed);
    EXPECT_TRUE(enabled("tbr_Rotate-90"));
    EXPECT_FALSE(enabled("tbr_Tools"));
    EXPECT_FALSE(enabled("mnuAnnotate"));
    EXPECT_FALSE(enabled("mnuUndoAll"));
}

// A document loaded in stand-alone mode: "&Routing" off, "&Jobs", "&ZDX " and "&Upload" on.
TEST_F(MenuStateTest, RoutingIsOffWhileADocumentIsLoaded)
{
    // Stand-alone mode with a loaded document is the combination in which the fourth module item
    // differs from the other three.
    MenuStateInputs in = standAlone();
    in.isDocumentLoaded = true;
    menus.lxSetMenus(QStringLiteral("NODOCS_OPEN_FULL"), in);
    // Stops at 3 on purpose; the fourth item is checked separately below because it is shown but
    // not enabled.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(enabled(qPrintable(indexed("Admin_MenuItem", i)))) << i;
        EXPECT_TRUE(visible(qPrintable(indexed("Admin_MenuItem", i)))) << i;
    }
    EXPECT_FALSE(enabled("Admin_MenuItem_4"));
    EXPECT_TRUE(visible("Admin_MenuItem_4"));

    // Same token, one input changed: the item has to be switched on again by the call itself and
    // not merely be left on from an earlier state.
    in.isDocumentLoaded = false;
    menus.lxSetMenus(QStringLiteral("NODOCS_OPEN_FULL"), in);
    EXPECT_TRUE(enabled("Admin_MenuItem_4"));
}

// BATCH mode after BATCH_INITIAL: "&Admin" is enabled but "&Separator Page" is off, the
// module items are hidden, "&Options" and "&Audit Reporting" are off.
TEST_F(MenuStateTest, AdminMenuInBatchMode)
{
    // Stand-alone mode stays off by default, and the first half of the test depends on that.
    MenuStateInputs in;
    in.hasCurrentJob = true;
    in.isDocumentLoaded = true;
    menus.lxSetMenus(QStringLiteral("BATCH_INITIAL"), in);
    EXPECT_TRUE(enabled("mnuAdmin"));
    // The block switches this item on, which is what enables the Admin menu above it. The common
    // settings then turn the item itself off outside stand-alone mode, so the menu is on while its
    // first item is off.
    EXPECT_FALSE(enabled("Admin_MenuItem_0"));
    for (int i = 1; i <= 4; ++i) {
        EXPECT_FALSE(visible(qPrintable(indexed("Admin_MenuItem", i)))) << i;
        EXPECT_FALSE(enabled(qPrintable(indexed("Admin_MenuItem", i)))) << i;
    }
    EXPECT_FALSE(enabled("Options_MenuItem_0"));
    EXPECT_FALSE(enabled("Options_MenuItem_1"));

    // Outside stand-alone mode the Admin menu follows the separator item's block setting.
    menus.lxSetMenus(QStringLiteral("STANDALONE_INITIAL"), in);
    // STANDALONE_INITIAL switches the separator item off in its block, and without stand-alone
    // mode nothing else enables the menu.
    EXPECT_FALSE(enabled("mnuAdmin"));
    // In stand-alone mode it is always on, and so are "&Options" and "&Audit Reporting".
    in.IsNoDocsMode = true;
    menus.lxSetMenus(QStringLiteral("STANDALONE_INITIAL"), in);
    EXPECT_TRUE(enabled("mnuAdmin"));
    EXPECT_TRUE(enabled("Admin_MenuItem_0"));
    EXPECT_TRUE(enabled("Options_MenuItem_1"));
}

// "&QA" follows "&Mark as QA'd", which the thumbnail selection sets.
TEST_F(MenuStateTest, QaMenuFollowsMarkAsQAd)
{
    // The third pass matters: it shows that the menu comes back on after having been off, so the
    // call copies the state in both directions.
    for (const bool marked : {true, false, true}) {
        // Set directly on the item, as no token's table row names it. "&QA" has no row either, so
        // this test covers the link that the sweeps leave out.
        menus.mnuMarkAsQAd->setEnabled(marked);
        menus.lxSetMenus(QStringLiteral("NODOCS_OPEN"), standAlone());
        EXPECT_EQ(enabled("mnuQA"), marked);
    }
}

// The Image menu and its debug and template items: enabled when "&Delete Pages" or
// "&Profile" is; the template item is always shown.
TEST_F(MenuStateTest, ImageMenuFollowsDeleteAndProfile)
{
    // Hidden first, so that finding it visible after CLEAR proves the call showed it.
    menus.CopyToTemplate_MenuItem->setVisible(false);
    MenuStateInputs in = standAlone();
    menus.lxSetMenus(QStringLiteral("CLEAR"), in);
    EXPECT_FALSE(enabled("mnuImage"));
    EXPECT_FALSE(enabled("CopyToDebug_MenuItem"));
    EXPECT_FALSE(enabled("CopyToTemplate_MenuItem"));
    EXPECT_TRUE(visible("CopyToTemplate_MenuItem"));

    // NODOCS_OPEN leaves "&Profile" alone: a job that forbids deleting leaves the menu
    // enabled only through an enabled "&Profile".
    in.DisableDelete = true;
    // With deleting forbidden this item is the only thing that can still enable the image menu.
    // NODOCS_OPEN does not touch it, so the hand-set value is what the rule sees: on gives an
    // enabled menu, off a disabled one.
    menus.mnuProfile->setEnabled(true);
    menus.lxSetMenus(QStringLiteral("NODOCS_OPEN"), in);
    EXPECT_TRUE(enabled("mnuImage"));
    menus.mnuProfile->setEnabled(false);
    menus.lxSetMenus(QStringLiteral("NODOCS_OPEN"), in);
    EXPECT_FALSE(enabled("mnuImage"));
    EXPECT_FALSE(enabled("CopyToDebug_MenuItem"));
}

// The recent files are rebuilt last, enabled exactly when "&Open" is, also when "&Open"
// is hidden.
TEST_F(MenuStateTest, RecentFilesFollowOpen)
{
    // Records the argument of every callback in order, so the final comparison checks how often it
    // was called as well as with what.
    std::vector<bool> calls;
    menus.refreshRecentFiles = [&calls](bool on) { calls.push_back(on); };
    const MenuStateInputs in = standAlone();

    menus.lxSetMenus(QStringLiteral("NODOCS_INITIAL"), in); // "&Open" on and shown
    menus.lxSetMenus(QStringLiteral("CLEAR"), in);          // hidden, still enabled
    menus.mnuOpenImage->setEnabled(false);
    menus.lxSetMenus(QStringLiteral("NODOCS_OPEN"), in);
    menus.lxSetMenus(QStringLiteral("EDIT_INITIAL"), in);
    // Traced call by call: NODOCS_INITIAL enables "&Open" and gives true; CLEAR only hides it and
    // gives true; after it is disabled by hand, NODOCS_OPEN leaves it alone and EDIT_INITIAL only
    // hides it, which gives false twice. Four tokens, four callbacks.
    EXPECT_EQ(calls, (std::vector<bool>{true, true, false, false}));
    EXPECT_FALSE(visible("mnuOpenImage"));

    // An empty callback is a valid state. The call has to skip it and still set the items, which
    // the last check confirms.
    menus.refreshRecentFiles = nullptr;
    menus.lxSetMenus(QStringLiteral("NODOCS_INITIAL"), in); // nothing to call
    EXPECT_TRUE(enabled("mnuOpenImage"));
}

// Without a current job the job's settings are not read: a default job allows everything.
TEST_F(MenuStateTest, WithoutACurrentJobTheJobsSettingsAreNotRead)
{
    // Every job setting below is given the value that would change the result if it were read, so
    // each expectation fails as soon as one of them leaks through without a current job.
    MenuStateInputs in = standAlone();
    in.hasCurrentJob = false;
    in.DisablePrint = true;
    in.DisableDelete = true;
    in.DisableSave = true;
    in.EnableInputQueuePolling = true;
    in.IntegrationType = QStringLiteral("ZDX");
    in.DisableZDXPrint = true;
    menus.lxSetMenus(QStringLiteral("NODOCS_OPEN"), in);
    // NODOCS_OPEN is a good token for this, as it ties these three items directly to the job's
    // permissions for printing, deleting and saving.
    EXPECT_TRUE(enabled("mnuPrinter_0"));
    EXPECT_TRUE(enabled("mnuDeletePages"));
    EXPECT_TRUE(enabled("mnuSaveImage"));
    // Off, although polling is requested in the inputs: the default that stands in for the missing
    // job does not poll.
    EXPECT_FALSE(enabled("mnuOpenQueue"));
    EXPECT_TRUE(enabled("mnuPrintImage"));
}

// The batch-scanning interface hides "&Select Scanner" and its separator; the settings
// backup item and its separators are shown by every token.
TEST_F(MenuStateTest, CommonSettingsBeforeEveryBlock)
{
    MenuStateInputs in = standAlone();
    in.UseBatchScanningInterface = true;
    // The items and the popup flag are first put in the state opposite to the expected one; a
    // freshly built window might already show them, and the checks would then prove nothing.
    menus.Jobs_MenuItem->menuAction()->setVisible(false);
    menus.mnusep5aaa->setVisible(false);
    menus.mbThumbPopupAllowed = false;
    menus.lxSetMenus(QStringLiteral("BATCH_INITIAL"), in);
    EXPECT_FALSE(visible("mnuSelectScanner"));
    EXPECT_FALSE(visible("mnuScanSep1"));
    EXPECT_TRUE(enabled("mnuSelectScanner")); // BATCH_INITIAL enables it all the same
    EXPECT_TRUE(visible("Jobs_MenuItem"));
    EXPECT_TRUE(visible("mnusep5aaa"));
    EXPECT_TRUE(visible("mnusep5aaaa"));
    EXPECT_TRUE(menus.mbThumbPopupAllowed);

    // The second call shows the scanner items again, so the setting is applied afresh each time
    // and a hidden state does not stick.
    in.UseBatchScanningInterface = false;
    menus.lxSetMenus(QStringLiteral("BATCH_INITIAL"), in);
    EXPECT_TRUE(visible("mnuSelectScanner"));
    EXPECT_TRUE(visible("mnuScanSep1"));
}

// Page "Copy" items are switched off at STANDALONE_OPEN only in the restricted library mode.
TEST_F(MenuStateTest, CopyItemsAtStandaloneOpen)
{
    // The restricted mode is off by default. In the first call the two items therefore keep the
    // enabled state they were built with, since this token says nothing else about them.
    MenuStateInputs in;
    in.hasCurrentJob = true;
    menus.lxSetMenus(QStringLiteral("STANDALONE_OPEN"), in);
    EXPECT_TRUE(enabled("mnuCopyItems_0"));
    EXPECT_TRUE(enabled("mnuOpenImage"));
    in.DocsRestrictedMode = true;
    menus.lxSetMenus(QStringLiteral("STANDALONE_OPEN"), in);
    // Covers the three copy items that have a table row; the one with index 3 is only checked for
    // staying hidden.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(enabled(qPrintable(indexed("mnuCopyItems", i)))) << i;
    EXPECT_FALSE(enabled("mnuOpenImage"));
    EXPECT_FALSE(visible("mnuCopyItems_3")); // the item without a command stays hidden
}

// ---------------------------------------------------------------------------------------
// The items themselves

// A hidden item keeps the Enabled state it was set to; reading it notifies nobody.
TEST_F(MenuStateTest, HiddenItemsKeepTheirEnabledState)
{
    QAction* queue = menus.mnuOpenQueue;
    // Both changes are made before the signal spy exists, so its count covers only what happens
    // while the state is read.
    queue->setEnabled(true);
    queue->setVisible(false);
    QSignalSpy changed(queue, &QAction::changed);
    EXPECT_TRUE(Main_FormMenus::itemEnabled(queue));
    EXPECT_FALSE(queue->isVisible());
    // Reading must not work by briefly showing the item or changing it, because that would send
    // the changed signal to every menu and toolbar using the action.
    EXPECT_EQ(changed.count(), 0);
    queue->setEnabled(false);
    EXPECT_FALSE(Main_FormMenus::itemEnabled(queue));
    EXPECT_FALSE(queue->isVisible());
    // Showing an item must not enable it as a side effect. Once it is visible the plain
    // isEnabled() is checked too, and both readings have to agree.
    queue->setVisible(true);
    EXPECT_FALSE(queue->isEnabled());
    // A missing action counts as disabled. enabled() in the fixture relies on this when a lookup
    // by name has failed.
    EXPECT_FALSE(Main_FormMenus::itemEnabled(nullptr));
}

TEST_F(MenuStateTest, MenuBarHoldsTheMenusInOrderWithTheirItems)
{
    // Titles are compared as one list, so a missing, extra or misplaced menu shows up in the same
    // check.
    QStringList titles;
    for (QAction* menu : window.menuBar()->actions())
        titles << menu->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Image", "A&nnotate", "&QA", "&Admin", "&Help"}));

    QStringList scan;
    // Separators are written as "-" so that their position is part of the comparison.
    for (QAction* entry : menus.mnuScanMain->actions())
        scan << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
    EXPECT_EQ(scan, (QStringList{"&New Document ", "&New Document", "&Append Pages", "&Insert Pages",
                                 "&Replace Pages", "-", "&Select Scanner"}));
    EXPECT_TRUE(menus.mnuFile->actions().contains(menus.mnuScanMain->menuAction()));

    QStringList admin;
    // Names are used here instead of captions because the two separators have names of their own
    // and can be told apart that way.
    for (QAction* entry : menus.mnuAdmin->actions())
        admin << entry->objectName();
    EXPECT_EQ(admin, (QStringList{"Admin_MenuItem_0", "Admin_MenuItem_1", "Admin_MenuItem_2",
                                  "Admin_MenuItem_3", "Admin_MenuItem_4", "mnusep5aaaa", "Jobs_MenuItem",
                                  "mnusep5aaa", "Options_MenuItem_0", "Options_MenuItem_1"}));
    EXPECT_EQ(menus.Admin_MenuItem[2]->text(), QStringLiteral("&ZDX "));

    // The recent files stand between two separators above "E&xit", hidden until built.
    const QList<QAction*> file = menus.mnuFile->actions();
    // The position of the first recent file anchors the checks that follow. indexOf() gives -1
    // when it is missing, and the entry before it is read next, so anything not above 0 ends the
    // test.
    const qsizetype first = file.indexOf(menus.RecentFile_MenuItem[0]);
    ASSERT_GT(first, 0);
    EXPECT_TRUE(file.at(first - 1)->isSeparator());
    // Eight recent files take up the positions first to first + 7, so the closing separator is
    // expected at first + 8.
    EXPECT_EQ(file.at(first + 8), menus.FileMenu_Seperator_3);
    EXPECT_EQ(file.last(), menus.mnuFile_Exit);
    EXPECT_EQ(menus.RecentFile_MenuItem[7]->text(), QStringLiteral("Recent File 7"));
    EXPECT_FALSE(menus.RecentFile_MenuItem[0]->isVisible());
    EXPECT_FALSE(menus.FileMenu_Seperator_3->isVisible());

    // The context menus are not in the menu bar.
    EXPECT_FALSE(window.menuBar()->actions().contains(menus.mnuPopup->menuAction()));
    EXPECT_FALSE(window.menuBar()->actions().contains(menus.mnuThumbPopup->menuAction()));
    // Although they are not in the menu bar, both context menus can be found by name from the
    // window, so they belong to its object tree.
    EXPECT_EQ(window.findChild<QMenu*>(QStringLiteral("mnuThumbPopup")), menus.mnuThumbPopup);
    EXPECT_EQ(window.findChild<QMenu*>(QStringLiteral("mnuPopup")), menus.mnuPopup);
}

TEST_F(MenuStateTest, ItemNamesAreUniqueAndControlArraysAreNumbered)
{
    QStringList names;
    for (QAction* action : namedItems())
        names << action->objectName();
    // Duplicates are removed from a copy and the sizes compared; the State map and every lookup by
    // name depend on the two being equal.
    QStringList unique = names;
    unique.removeDuplicates();
    EXPECT_EQ(unique.size(), names.size());

    // Each list is paired with the base name of its elements. Pointers are kept so that the loop
    // reads the menus' own lists.
    const std::pair<const QList<QAction*>*, const char*> arrays[] = {
        {&menus.mnuScan, "mnuScan"},
        {&menus.mnuRun, "mnuRun"},
        {&menus.mnuPrinter, "mnuPrinter"},
        {&menus.Admin_MenuItem, "Admin_MenuItem"},
        {&menus.Options_MenuItem, "Options_MenuItem"},
        {&menus.mnuCopyItems, "mnuCopyItems"},
        {&menus.mnuSelect, "mnuSelect"},
        {&menus.mnuZoomPercentage, "mnuZoomPercentage"},
        {&menus.mnuRotate, "mnuRotate"},
        {&menus.RotateDocument_MenuItem, "RotateDocument_MenuItem"},
        {&menus.RecentFile_MenuItem, "RecentFile_MenuItem"},
        {&menus.mnuUserGuide, "mnuUserGuide"},
    };
    // Compares pointers, not texts: the element at index i must be the very action found under the
    // name ending in that number, so list order and numbering cannot drift apart.
    for (const auto& [items, name] : arrays)
        for (int i = 0; i < items->size(); ++i)
            EXPECT_EQ(items->at(i), item(indexed(name, i)));
    // The nine entries have the indexes 0 to 8. The separator at 6 takes up an index and a
    // numbered name like any other entry, which puts "Fit To Window" at 8.
    EXPECT_EQ(menus.mnuZoomPercentage.size(), 9);
    EXPECT_TRUE(menus.mnuZoomPercentage[6]->isSeparator());
    EXPECT_EQ(menus.mnuZoomPercentage[8]->text(), QStringLiteral("Fit To Window"));
}

TEST_F(MenuStateTest, ShortcutKeysBelongToTheirItems)
{
    // The keys are read from the items found by name, so a shortcut attached to the wrong
    // neighbour in an array is noticed.
    const std::pair<const char*, QKeySequence> keys[] = {
        {"mnuScan_1", QKeySequence(Qt::Key_F2)},
        {"mnuProfile", QKeySequence(Qt::Key_F4)},
        {"Admin_MenuItem_1", QKeySequence(Qt::Key_F6)},
        {"Admin_MenuItem_2", QKeySequence(Qt::Key_F7)},
        {"Admin_MenuItem_3", QKeySequence(Qt::Key_F8)},
        {"Admin_MenuItem_4", QKeySequence(Qt::Key_F9)},
        {"mnuOpenQueue", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"mnuDeleteBlankPages", QKeySequence(Qt::SHIFT | Qt::Key_Delete)},
        {"mnuUserGuide_0", QKeySequence(Qt::Key_F1)},
    };
    for (const auto& [name, key] : keys)
        EXPECT_EQ(item(name)->shortcut(), key) << name;
    // The thumbnail menu's key works while the menu is closed.
    EXPECT_TRUE(window.actions().contains(menus.mnuDeleteBlankPages));
    // "Profile ... F4" of the thumbnail menu only shows the key of "&Profile".
    EXPECT_TRUE(menus.mnuProfileThumb->shortcut().isEmpty());
    // The caption is "Profile", 29 spaces and "F4", 38 characters in all. The key is only text
    // here: two active actions sharing F4 would make the shortcut ambiguous in Qt, and neither
    // would be triggered.
    EXPECT_EQ(menus.mnuProfileThumb->text(),
              QStringLiteral("Profile") + QString(29, QLatin1Char(' ')) + "F4");
}

TEST_F(MenuStateTest, ToolbarButtonsInOrderWithPageNumberBox)
{
    // The 30 keys in toolbar order. Everything else in this test is measured against this list:
    // the static key list, the object names and the sequence of actions on the toolbar.
    const QStringList keys = {"ScanNew",      "ScanAppend", "ScanInsert",    "ScanReplace",
                              "Open",         "Save",       "CloseImages",   "TrashCan",
                              "Print",        "Rotate-90",  "Rotate+90",     "Rotate180",
                              "RemoveBorder", "Deskew",     "DespeckleFine", "DespeckleRough",
                              "Invert",       "Undo",       "Mirror",        "UndoAll",
                              "QA",           "Tools",      "PrevPage",      "PageNumSep",
                              "NextPage",     "Zoomin",     "Zoomout",       "Profile",
                              "Email",        "OCR"};
    EXPECT_EQ(Main_FormMenus::buttonKeys(), keys);
    // Fatal, because the toolbar is used directly in the checks below.
    ASSERT_EQ(window.findChild<QToolBar*>(QStringLiteral("tbrToolbar")), menus.tbrToolbar);
    QList<QAction*> expected;
    for (const QString& key : keys) {
        QAction* button = menus.button(key);
        // Also fatal, since the button is dereferenced in the next line.
        ASSERT_NE(button, nullptr) << key.toStdString();
        EXPECT_EQ(button->objectName(), "tbr_" + key);
        expected << button;
    }
    // The whole action list has to match, so an additional separator or button on the toolbar
    // would fail here just like a wrong order.
    EXPECT_EQ(menus.tbrToolbar->actions(), expected);
    // An unknown key gives a null pointer and is not an error, so callers can ask for a button
    // without knowing that it exists.
    EXPECT_EQ(menus.button(QStringLiteral("Nothing")), nullptr);

    // The page-number box stands between "PrevPage" and "NextPage".
    EXPECT_EQ(menus.tbrToolbar->widgetForAction(menus.button(QStringLiteral("PageNumSep"))),
              menus.txtPageNum);
    EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("txtPageNum")), menus.txtPageNum);

    // A sample of the tool tips, with captions that differ from their keys or contain special
    // characters such as the apostrophe and the ampersand.
    const std::pair<const char*, const char*> tips[] = {
        {"ScanNew", "Scan New Document (F2)"},
        {"CloseImages", "Close currently displayed images"},
        {"TrashCan", "Send Selected Pages To The Trash Can"},
        {"DespeckleFine", "Despeckle All Fine (1x1)"},
        {"Undo", "Undo"},
        {"QA", "Mark as QA'd"},
        {"Profile", "Profile   F4"},
        {"Email", "Profile & Send Images Via Email"},
        {"OCR", "Ad Hoc OCR Document"},
    };
    for (const auto& [key, tip] : tips)
        EXPECT_EQ(menus.button(QString::fromLatin1(key))->toolTip(), QString::fromLatin1(tip)) << key;
    for (const QString& key : keys) {
        // Left out because this entry holds the page-number box and not a button, so it has no use
        // for an icon.
        if (key != QLatin1String("PageNumSep")) {
            EXPECT_FALSE(menus.button(key)->icon().isNull()) << key.toStdString();
        }
    }
    // "Tools" has to stay pressed while the annotation tools are in use, so it must be a toggle
    // and not a plain push button.
    EXPECT_TRUE(menus.button(QStringLiteral("Tools"))->isCheckable());
}

} // namespace
