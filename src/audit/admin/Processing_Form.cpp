// The batch list window: its controls, loading, layout, menus, refresh timer and closing.
// The list itself is in Processing_Form_List.cpp, the batch commands in
// Processing_Form_Commands.cpp.

#include "audit/admin/Processing_Form.h"
#include "audit/admin/Processing_Form_Shared.h"

#include "audit/admin/AdminSettings_Form.h"
#include "audit/admin/AuditCriteria_Form.h"
#include "audit/admin/BatchWindowHost.h"
#include "audit/admin/Batch_Form.h"
#include "audit/admin/RefreshRate_Form.h"
#include "audit/admin/Statistics_Form.h"
#include "audit/library/AuditTable_Class.h"
#include "audit/library/BatchHolderTag.h"
#include "audit/library/BatchTable_Class.h"
#include "audit/library/DocsGlobals.h"
#include "audit/library/UserTable_Class.h"
#include "forms/About_Form.h"
#include "forms/FormControls_Code.h"
#include "forms/Form_Code.h"
#include "forms/OpenOnDesktop.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "platform/system/FileSystem.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

// Builds the batch list window in code, places its controls by hand and carries it from loading to
// the end of the program. The constructor runs buildControls and then Form_Load, which makes the
// shared batch and audit tables, fills the filter box and runs the first query; without batch mode
// it stops after the title and the place. From then on signals lead to the click handlers, and a
// minute timer counts down to the next refresh. m_loaded turns true as the last part of loading,
// and closeEvent depends on it to know whether there are batch windows to close and settings to
// store. Closing drops the shared tables and ends the process, so the windows working on a batch
// have to go first.
QPointer<Processing_Form> Processing_Form::s_instance;

namespace {

// The window's smallest size and the places of its controls, in twips.
constexpr int32_t kListMinimumWidth = 9495;
constexpr int32_t kListMinimumHeight = 4500;
// From the window's outer bottom edge up to the top of the button row; layoutControls takes the
// caption and frame off before using it.
constexpr int32_t kListButtonRowFromBottom = 1140;
// Distances from the window's outer right edge to each button's left side, in the order of the
// buttons array in layoutControls. The step of 1175 less the width of 1035 leaves a gap of 140. At
// the smallest width of 9495 the first button starts at 9495 - 9400 = 95, so the whole row still
// fits; a wider row needs a larger minimum width.
constexpr int32_t kListButtonLefts[] = {9400, 8225, 7050, 5875, 4700, 3525, 2350, 1175};
constexpr int32_t kListButtonWidth = 1035;
constexpr int32_t kListButtonHeight = 375;
// What the grid's height and width fall short of the whole window's, caption and frame included.
constexpr int32_t kListGridLessHeight = 2085;
constexpr int32_t kListGridLessWidth = 120;

// The user settings of the column widths (twips), in column order.
int32_t listColumnWidthSetting(UserSettings_Class& user, int column)
{
    // The case numbers are the grid's column indexes, so they must follow the column order of
    // BatchListRules and match setListColumnWidthSetting below; otherwise a width is stored under
    // one column and read back for another. An index with no setting gets 1000 twips.
    switch (column) {
    case 0:
        return user.NameColumnWidth();
    case 1:
        return user.PageColumnWidth();
    case 2:
        return user.DateColumnWidth();
    case 3:
        return user.TimeColumnWidth();
    case 4:
        return user.ScanUserColumnWidth();
    case 5:
        return user.QAUserColumnWidth();
    case 6:
        return user.ProfileUserColumnWidth();
    case 7:
        return user.InUseByColumnWidth();
    case 8:
        return user.QACompleteColumnWidth();
    case 9:
        return user.MessageColumnWidth();
    default:
        return 1000;
    }
}

// The counterpart of listColumnWidthSetting, with the same index for the same setting. It changes
// only the settings object; saveColumnWidths calls Save afterwards. A column without a setting is
// passed over.
void setListColumnWidthSetting(UserSettings_Class& user, int column, int32_t twips)
{
    switch (column) {
    case 0:
        user.setNameColumnWidth(twips);
        break;
    case 1:
        user.setPageColumnWidth(twips);
        break;
    case 2:
        user.setDateColumnWidth(twips);
        break;
    case 3:
        user.setTimeColumnWidth(twips);
        break;
    case 4:
        user.setScanUserColumnWidth(twips);
        break;
    case 5:
        user.setQAUserColumnWidth(twips);
        break;
    case 6:
        user.setProfileUserColumnWidth(twips);
        break;
    case 7:
        user.setInUseByColumnWidth(twips);
        break;
    case 8:
        user.setQACompleteColumnWidth(twips);
        break;
    case 9:
        user.setMessageColumnWidth(twips);
        break;
    default:
        break;
    }
}

// The parent owns the button and deletes it. The caller connects the click, and an empty tip means
// that no tool tip appears.
QPushButton* makeListButton(QWidget* parent, const char* name, const QString& caption, const QString& tip)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(tip);
    button->setAutoDefault(false);
    return button;
}
} // namespace

Processing_Form::Processing_Form(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Processing_Form"));
    // Closing only hides the window; the object stays until its owner deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Set before the controls and the loading, because Form_Load shows the window and lets events
    // run: code reached from there already finds the window through instance().
    s_instance = this;
    buildControls();
    Form_Load();
}

Processing_Form::~Processing_Form() = default;

// The QPointer turns null by itself when the window is destroyed. A window that is closed but not
// deleted is still returned.
Processing_Form* Processing_Form::instance()
{
    return s_instance.data();
}

// Creates each control as a child of this window, which therefore deletes them. Places are not
// given here: layoutControls sets them on each resize and uses the controls without a null test,
// so all of them must exist before the first resize event arrives.
void Processing_Form::buildControls()
{
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    buildMenus();

    cboType = new QComboBox(this);
    cboType->setObjectName(QStringLiteral("cboType"));
    // Key presses in this box and in txtQryName pass through eventFilter first.
    cboType->installEventFilter(this);
    cboAdvQryUser = new QComboBox(this);
    cboAdvQryUser->setObjectName(QStringLiteral("cboAdvQryUser"));
    txtQryName = new QLineEdit(this);
    txtQryName->setObjectName(QStringLiteral("txtQryName"));
    txtQryName->installEventFilter(this);
    lblAvailable = new QLabel(QStringLiteral("Available Batches"), this);
    lblAvailable->setObjectName(QStringLiteral("lblAvailable"));
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    grdBatch = new QTableWidget(0, BatchListRules::ColumnCount, this);
    grdBatch->setObjectName(QStringLiteral("grdBatch"));
    grdBatch->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdBatch->setSelectionMode(QAbstractItemView::SingleSelection);
    grdBatch->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The table must not reorder rows by itself: a click on a header goes to grdBatch_HeaderClick
    // instead.
    grdBatch->setSortingEnabled(false);
    grdBatch->setWordWrap(false);
    // The list's own small type, so that the columns' widths in twips hold their texts.
    QFont small = grdBatch->font();
    small.setPointSizeF(8);
    grdBatch->setFont(small);
    grdBatch->verticalHeader()->setDefaultSectionSize(grdBatch->fontMetrics().height() + 6);
    grdBatch->verticalHeader()->setVisible(false);
    grdBatch->horizontalHeader()->setSectionsClickable(true);
    grdBatch->horizontalHeader()->setHighlightSections(false);
    grdBatch->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grdBatch->setHorizontalHeaderLabels(BatchListRules::ColumnHeaders());
    connect(grdBatch, &QTableWidget::itemSelectionChanged, this, [this] { grdBatch_Click(); });
    // The clicked row and column are dropped; the handler takes no cell and has to work from the
    // highlighted row.
    connect(grdBatch, &QTableWidget::cellDoubleClicked, this, [this] { grdBatch_DblClick(); });
    connect(grdBatch->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { grdBatch_HeaderClick(column); });

    cmdEmail = makeListButton(this, "cmdEmail", QStringLiteral("&Email"),
                              QStringLiteral("Send an email about the selected batch"));
    cmdCreate =
        makeListButton(this, "cmdCreate", QStringLiteral("&Create"), QStringLiteral("Create a new batch"));
    cmdOpen =
        makeListButton(this, "cmdOpen", QStringLiteral("&Open"), QStringLiteral("Open the selected batch"));
    cmdView = makeListButton(this, "cmdView", QStringLiteral("&View/QA"),
                             QStringLiteral("View/QA the selected batch"));
    cmdProfile = makeListButton(this, "cmdProfile", QStringLiteral("&Profile"),
                                QStringLiteral("Profile the selected batch"));
    cmdDelete = makeListButton(this, "cmdDelete", QStringLiteral("&Delete"),
                               QStringLiteral("Delete the selected batch"));
    cmdUnlock = makeListButton(this, "cmdUnlock", QStringLiteral("&Unlock"),
                               QStringLiteral("Unlock the selected batch"));
    cmdQuery = makeListButton(this, "cmdQuery", QStringLiteral("&Query"), QString());
    cmdExit = makeListButton(this, "cmdExit", QStringLiteral("E&xit"), QStringLiteral("Close this screen"));
    // Nothing is highlighted yet, so the batch commands start disabled; Form_Load and
    // applyButtonRules decide on them later. Query and Exit are left out, so Exit is usable from
    // the start.
    for (QPushButton* b : {cmdEmail, cmdCreate, cmdOpen, cmdView, cmdProfile, cmdDelete, cmdUnlock})
        b->setEnabled(false);
    connect(cmdEmail, &QPushButton::clicked, this, [this] { cmdEmail_Click(); });
    connect(cmdCreate, &QPushButton::clicked, this, [this] { cmdCreate_Click(); });
    connect(cmdOpen, &QPushButton::clicked, this, [this] { cmdOpen_Click(); });
    connect(cmdView, &QPushButton::clicked, this, [this] { cmdView_Click(); });
    connect(cmdProfile, &QPushButton::clicked, this, [this] { cmdProfile_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdUnlock, &QPushButton::clicked, this, [this] { cmdUnlock_Click(); });
    connect(cmdQuery, &QPushButton::clicked, this, [this] { cmdQuery_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    // The activated signal comes only from the operator's choice, not from setCurrentIndex, which
    // is why Form_Load calls cboType_Click itself.
    connect(cboType, &QComboBox::activated, this, [this] { cboType_Click(); });

    timRefreshRate = new QTimer(this);
    timRefreshRate->setObjectName(QStringLiteral("timRefreshRate"));
    // One minute in milliseconds. The refresh rate is counted in these ticks, so another interval
    // would change the meaning of the rate. The timer is started in Form_Load, in batch mode only.
    timRefreshRate->setInterval(60000);
    connect(timRefreshRate, &QTimer::timeout, this, [this] { timRefreshRate_Timer(); });

    // The minimum measures are of the whole window, while Qt wants the inner area, so the frame's
    // 8 pixels and the caption are taken off. At 15 twips to the pixel, 9495 gives 633 and leaves
    // 625.
    setMinimumSize(Form_Code::TwipsToPixels(kListMinimumWidth) - 8,
                   Form_Code::TwipsToPixels(kListMinimumHeight) -
                       Form_Code::TwipsToPixels(Form_Code::GetCaptionHeight()));
    resize(Form_Code::TwipsToPixels(12000), Form_Code::TwipsToPixels(6500));
}

// Needs menuBar to exist already. Which menus the user sees is settled in Form_Load, once the role
// is known.
void Processing_Form::buildMenus()
{
    mnuAdmin = menuBar->addMenu(QStringLiteral("&Admin"));
    mnuAdmin->setObjectName(QStringLiteral("mnuAdmin"));
    mnuAdmin_RefreshRate = mnuAdmin->addAction(QStringLiteral("Grid Refresh Rate"));
    mnuAdmin_RefreshRate->setObjectName(QStringLiteral("mnuAdmin_RefreshRate"));
    mnuAdmin_Settings = mnuAdmin->addAction(QStringLiteral("Settings"));
    mnuAdmin_Settings->setObjectName(QStringLiteral("mnuAdmin_Settings"));
    mnuReports = menuBar->addMenu(QStringLiteral("&Reports"));
    mnuReports->setObjectName(QStringLiteral("mnuReports"));
    mnuReports_Audit = mnuReports->addAction(QStringLiteral("Audit"));
    mnuReports_Audit->setObjectName(QStringLiteral("mnuReports_Audit"));
    mnuReports_Statistics = mnuReports->addAction(QStringLiteral("Statistics"));
    mnuReports_Statistics->setObjectName(QStringLiteral("mnuReports_Statistics"));
    mnuHelp = menuBar->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelp_About = mnuHelp->addAction(QStringLiteral("About"));
    mnuHelp_About->setObjectName(QStringLiteral("mnuHelp_About"));
    mnuHelp_UserGuide = mnuHelp->addAction(QStringLiteral("&User Guide PDF"));
    mnuHelp_UserGuide->setObjectName(QStringLiteral("mnuHelp_UserGuide"));
    connect(mnuAdmin_RefreshRate, &QAction::triggered, this, [this] { mnuAdmin_RefreshRate_Click(); });
    connect(mnuAdmin_Settings, &QAction::triggered, this, [this] { mnuAdmin_Settings_Click(); });
    connect(mnuReports_Audit, &QAction::triggered, this, [this] { mnuReports_Audit_Click(); });
    connect(mnuReports_Statistics, &QAction::triggered, this, [this] { mnuReports_Statistics_Click(); });
    connect(mnuHelp_About, &QAction::triggered, this, [this] { mnuHelp_About_Click(); });
    connect(mnuHelp_UserGuide, &QAction::triggered, this, [this] { mnuHelp_UserGuide_Click(); });
}

// The order matters: the tables come before anything that queries them, the user check before the
// filters that contain the user's name, and the filter choice before the first refresh. The window
// stays disabled until the end, so that the events let through on the way cannot start a command
// on a half-filled list.
void Processing_Form::Form_Load()
{
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" - Batch Processing"));
    FormControls_Code::PositionFormFromSettings(*this, QString::fromLatin1(PositionKey), true);
    // Without batch mode the window keeps its title and place but gets no tables, timer or list,
    // and m_loaded stays false.
    if (!Startup().IsBatchMode) return;

    ScreenPointer::Scope busy;
    setEnabled(false);
    timRefreshRate->start();
    DocsGlobals& docs = Docs();
    // The batch and audit tables are made anew here. UserTable is not made here and may be null,
    // which is why the message further down tests it.
    docs.AuditTable = std::make_unique<AuditTable_Class>();
    docs.BatchTable = std::make_unique<BatchTable_Class>();
    // A workstation name too long for the library's batch locks is shortened in them: said
    // once, in the log and to the operator.
    if (const QString notice = BatchHolderTag::FitNotice(); !notice.isEmpty()) {
        Debug_Code::LogMessage(notice, Debug_Code::Warning);
        MsgBox(notice, MsgBoxStyle::Information);
    }

    setColumnWidthsFromSettings();
    emptyList();

    if (myFullName().isEmpty()) {
        // Not in the library's user list: the program ends without a word.
        Debug_Code::LogMessage(QStringLiteral("The batch list closes: the user ") +
                                   (docs.UserTable ? docs.UserTable->CurrentUserID() : QString()) +
                                   QStringLiteral(" has no full name in the library's user list"),
                               Debug_Code::Warning);
        // Set before EndProcess so that, should control come back here, a later show() is refused
        // by setVisible.
        m_closing = true;
        timRefreshRate->stop();
        Globals_Code::EndProcess(0);
        return;
    }

    lblAvailable->setText(QStringLiteral("All available batches"));
    const bool administrator = role().administrator;
    // Each entry carries its filter number as item data, so the box can be read by filter and not
    // by position; the list offered depends on the role.
    for (const BatchListRules::FilterEntry& entry :
         BatchListRules::FilterEntries(myFullName(), administrator))
        cboType->addItem(entry.text, entry.filter);
    // The Admin menu is shown to every user of the list, Reports to administrators only.
    mnuAdmin->menuAction()->setVisible(true);
    mnuReports->menuAction()->setVisible(administrator);
    cboType->setCurrentIndex(0);
    // Choosing the first entry in code sends no activated signal, so its handler is run by hand to
    // bring the filter controls in line before the first query.
    cboType_Click();

    emptyList();
    show();
    // Lets the window paint itself, still empty, before the query keeps the program busy.
    QCoreApplication::processEvents();
    RefreshBatchList(false);
    // A library whose batch names were doubled before its unique key on NAME: said once, in
    // the log and to the operator, with how to add the key.
    QString noNameKey;
    // When the check itself fails, noNameKey stays empty and loading goes on without a message.
    TrapQuietlyAndGoOn([&] { noNameKey = docs.BatchTable->MissingNameKey(); });
    if (!noNameKey.isEmpty()) {
        Debug_Code::LogMessage(noNameKey, Debug_Code::Warning);
        MsgBox(noNameKey, MsgBoxStyle::Exclamation, QStringLiteral("Batch Names"));
    }

    const BatchListRules::Role me = role();
    // Creating a batch needs no highlighted row, only the right role; the commands that act on a
    // row are left to applyButtonRules.
    cmdCreate->setEnabled(me.scanUser || me.administrator);
    grdBatch->clearSelection();
    applyButtonRules();
    // From here on closeEvent closes the batch windows first and stores the window's place and
    // column widths. A close before this point skips both.
    m_loaded = true;
    setEnabled(true);
}

// show() also comes through here, so this one test covers every way of showing the window. Hiding
// is let through even while m_closing is set.
void Processing_Form::setVisible(bool visible)
{
    // A window whose loading ended the program is never shown.
    if (visible && m_closing) return;
    QWidget::setVisible(visible);
}

// Without loaded user settings each column gets 1000 twips.
void Processing_Form::setColumnWidthsFromSettings()
{
    UserSettings_Class* user = UserSettingsIfLoaded();
    for (int c = 0; c < BatchListRules::ColumnCount; ++c) {
        const int32_t twips = user ? listColumnWidthSetting(*user, c) : 1000;
        grdBatch->setColumnWidth(c, Form_Code::TwipsToPixels(twips));
    }
}

// Turns the pixel widths back into twips, puts them into the settings object and saves it once for
// all columns. Without loaded settings nothing is stored. A Save that fails and one that returns
// false end in the same log entry, and closing goes on.
void Processing_Form::saveColumnWidths()
{
    UserSettings_Class* user = UserSettingsIfLoaded();
    if (!user) return;
    for (int c = 0; c < BatchListRules::ColumnCount; ++c)
        setListColumnWidthSetting(*user, c, Form_Code::PixelsToTwips(grdBatch->columnWidth(c)));
    // Only the list's column widths: ones the settings file did not take are logged.
    if (!TrapOr(ProcessingFormShared::Module(), QStringLiteral("Form_Unload"), false,
                [&] { return user->Save(false); }))
        Debug_Code::LogError(ProcessingFormShared::Module(), QStringLiteral("Form_Unload"),
                             QStringLiteral("The batch list's column widths were not stored in the settings file"));
}

void Processing_Form::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

// Works out all places anew from the current inner size, so it can run any number of times. The
// upper rows are in pixels; the button row and the grid come from twips measures of the whole
// window and are converted.
void Processing_Form::layoutControls()
{
    using Form_Code::PixelsToTwips;
    using Form_Code::TwipsToPixels;
    const int w = width();
    const int h = height();
    const int menu = menuBar->sizeHint().height();
    menuBar->setGeometry(0, 0, w, menu);

    // The filter row and the list caption above the grid.
    const int row = menu + 6;
    const int boxHeight = cboType->sizeHint().height();
    cboType->setGeometry(8, row, 330, boxHeight);
    // The user box and the name box share one rectangle, so at most one of them should be visible
    // at a time.
    cboAdvQryUser->setGeometry(346, row, 220, boxHeight);
    txtQryName->setGeometry(346, row, 220, boxHeight);
    cmdQuery->setGeometry(574, row, TwipsToPixels(kListButtonWidth), boxHeight);
    const int captionTop = row + boxHeight + 4;
    lblAvailable->setGeometry(8, captionTop, w / 2, 18);
    lblStatus->setGeometry(w / 2, captionTop, w / 2 - 8, 18);

    // The Parts' measures are of the whole window, caption and frame included; the menu
    // bar is inside this window's own area.
    const int32_t frame = Form_Code::GetCaptionHeight() + 2 * 60;
    const int32_t outerWidth = PixelsToTwips(w) + 2 * 60;
    // With a caption of 300 twips the frame is 300 + 120 = 420, so the row starts 1140 - 420 = 720
    // twips above the inner bottom edge; buttons 375 high leave 345 below them.
    const int buttonTop = h - TwipsToPixels(kListButtonRowFromBottom - frame);
    const int gridTop = captionTop + 20;
    const int gridHeight =
        std::max(40, std::min(h - TwipsToPixels(kListGridLessHeight - frame), buttonTop - 6 - gridTop));
    // The 120 twips taken off here are the same 120 added to outerWidth, so the grid spans the
    // full inner width.
    grdBatch->setGeometry(0, gridTop, TwipsToPixels(outerWidth - kListGridLessWidth), gridHeight);
    // Paired by index with kListButtonLefts, so both lists must keep the same order and length,
    // and the loop's 8 with them. Query is missing because it stands in the filter row.
    QPushButton* const buttons[] = {cmdEmail,   cmdCreate, cmdOpen,   cmdView,
                                    cmdProfile, cmdDelete, cmdUnlock, cmdExit};
    for (int i = 0; i < 8; ++i)
        buttons[i]->setGeometry(TwipsToPixels(outerWidth - kListButtonLefts[i]), buttonTop,
                                TwipsToPixels(kListButtonWidth), TwipsToPixels(kListButtonHeight));
}

void Processing_Form::keyPressEvent(QKeyEvent* event)
{
    // Exit is the window's Cancel button: Escape runs it.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        // Escape counts as handled even while Exit is disabled, and then does nothing.
        if (cmdExit->isEnabled()) cmdExit_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Returning true swallows the key before the watched control sees it; whatever is not handled here
// goes on to the base class.
bool Processing_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Typing into the filter box keeps its entry (no search by letter).
        if (watched == cboType && !text.isEmpty() && text.at(0).isPrint()) return true;
        // Letters typed into the name box are upper case.
        if (watched == txtQryName && text.size() == 1 && text.at(0) >= u'a' && text.at(0) <= u'z') {
            // insert puts the capital at the cursor and replaces selected text, as typing would.
            // The original key must then be swallowed, or the letter would appear twice. Only a to
            // z are changed; other characters take the normal way.
            txtQryName->insert(text.toUpper());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Processing_Form::timRefreshRate_Timer()
{
    UserSettings_Class* user = UserSettingsIfLoaded();
    // Read again at each tick, so a changed rate counts without reopening the window; without user
    // settings it is 15.
    const int32_t rate = user ? user->RefreshRate() : 15;
    const BatchListRules::RefreshTick tick = BatchListRules::Tick(rate, mnMinutesToRefresh);
    if (tick.refresh) RefreshBatchList(false);
    // Stored after the refresh, so the count from Tick holds even if the refresh changed the
    // field.
    mnMinutesToRefresh = tick.minutesLeft;
}

// ---- Menus ----

void Processing_Form::mnuAdmin_RefreshRate_Click()
{
    RefreshRate_Form dialog(this);
    ShowModal(dialog);
}

void Processing_Form::mnuAdmin_Settings_Click()
{
    AdminSettings_Form dialog(this);
    ShowModal(dialog);
}

void Processing_Form::mnuReports_Audit_Click()
{
    // The two report windows are opened through their own static ShowForm, unlike the dialogs
    // here, which live on the stack until ShowModal returns.
    AuditCriteria_Form::ShowForm(this);
}

void Processing_Form::mnuReports_Statistics_Click()
{
    Statistics_Form::ShowForm(this);
}

void Processing_Form::mnuHelp_About_Click()
{
    About_Form about(this);
    ShowModal(about);
}

void Processing_Form::mnuHelp_UserGuide_Click()
{
    VelmoraSettings_Class* root = SettingsIfLoaded();
    // Without loaded settings the folder part is empty.
    const QString path =
        FileSystem::BuildPath(root ? root->ApplicationPath() : QString(), QStringLiteral("UserGuide.PDF"));
    if (FileSystem::FileExists(path)) {
        // Reading the guide ends the automatic refresh for the window's life.
        timRefreshRate->stop();
        m_timerStopped = true;
        DropResult(Form_Code::OpenOnDesktop(path), "OpenOnDesktop tells the operator itself");
    } else {
        MsgBox(QStringLiteral("Error: Unable to locate ") + path, MsgBoxStyle::Critical);
    }
}

// ---- Closing ----

void Processing_Form::cmdExit_Click()
{
    ScreenPointer::Scope busy;
    setEnabled(false);
    // The main window is asked to unload before this one closes. A failure is logged and does not
    // stop the exit, because closeEvent looks again at whether the main window is gone.
    if (BatchWindowHost* host = BatchWindows::Host())
        TrapAndGoOn(ProcessingFormShared::Module(), QStringLiteral("cmdExit_Click"),
                    [&] { host->UnloadMainWindow(); });
    close();
}

// The details window goes first; if it refuses, the main window is not touched. No host, or a main
// window that is not visible, counts as closed.
bool Processing_Form::closeBatchWindows()
{
    if (Batch_Form* details = Batch_Form::instance())
        if (!details->close()) return false;
    BatchWindowHost* host = BatchWindows::Host();
    if (!host || !host->MainWindowVisible()) return true;
    // Whether the main window let go is what it shows after: it stays when it did not.
    TrapAndGoOn(ProcessingFormShared::Module(), QStringLiteral("Form_QueryUnload"),
                [&] { host->UnloadMainWindow(); });
    return !host->MainWindowVisible();
}

void Processing_Form::closeEvent(QCloseEvent* event)
{
    // The close box while a window opened from this one still works on a batch: that
    // window closes first and gives the batch back; when it stays open, so does this one.
    if (m_loaded && !closeBatchWindows()) {
        event->ignore();
        return;
    }
    // The batch window is the program's window in the batch modes: closing it ends the
    // program.
    event->accept();
    if (m_loaded) {
        // Only the window's place on the screen: a failure to keep it is logged and passed over.
        TrapAndGoOn(ProcessingFormShared::Module(), QStringLiteral("Form_Unload"),
                    [&] { FormControls_Code::SaveFormPosition(*this, QString::fromLatin1(PositionKey)); });
        saveColumnWidths();
    }
    // A second close event now neither asks the batch windows again nor stores the settings twice.
    m_loaded = false;
    // Stopped before the tables go, so that no later tick starts a refresh without a batch table.
    timRefreshRate->stop();
    DocsGlobals& docs = Docs();
    // These tables are shared by the whole program through Docs(), so nothing may use them after
    // this point; the batch windows have been closed above for a loaded list.
    docs.UserTable.reset();
    docs.AuditTable.reset();
    docs.BatchTable.reset();
    Debug_Code::LogMessage(QStringLiteral("The batch window closes: the program ends"), Debug_Code::Info);
    // Must stay last: the settings are stored, the tables released and the log entry written
    // before the process ends.
    Globals_Code::EndProcess(0);
}
