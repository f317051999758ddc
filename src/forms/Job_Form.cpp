/*
 * Runs the window in which an operator picks a job, edits its settings and starts a scan, an
 * import or a commit. The constructor builds the controls, key rules and connections;
 * ShowActionsForm and ShowRestricted then lock parts of the window and hand over to show, which
 * loads the current job and runs the dialog modally. A start button saves the edits first, then
 * calls the function held for it (m_scan, m_importFile, m_importFolder or m_commit). When that
 * call reports success, m_scanned is set and the dialog accepted, and show returns m_scanned to
 * its caller. m_actionProcessing keeps a second action, or the Close button, from cutting into a
 * running one.
 */
#include "forms/Job_Form.h"

#include "forms/FormControls_Code.h"
#include "forms/Form_Code_KeyFilters.h"
#include "forms/Password_Form.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "jobconfig/ModulePasswords.h"
#include "settings/JobSettings_Class.h"
#include "settings/JobsSettings_Collection.h"
#include "settings/NamedCollection.h"
#include "settings/RootSettings.h"
#include "settings/SettingsObject.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "forms/SettingsControlBinding.h"
#include "foundation/AppError.h"

#include <QApplication>
#include <QScreen>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// A save that failed says so itself and keeps the edits in the window.
constexpr const char* kSaveTellsItself = "the save tells its own failure and keeps the edits";
// An import that did not run said why; the window stays open.
constexpr const char* kImportTellsItself = "the import said why it did not run; the window stays open";
// Reads a box as a whole number, with 0 for anything that is not one: " 12 " gives 12, while an
// empty box, "1a" or "3000000000" (too large for an int) gives 0. A negative number is passed on
// as it is.
int32_t wholeNumberOf(const QLineEdit* box)
{
    bool number = false;
    const int32_t value = box->text().trimmed().toInt(&number);
    return number ? value : 0;
}
} // namespace

Job_Form::Job_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Job_Form"));
    setWindowTitle(QApplication::applicationName() +
                   (Startup().AdminDialogOpen ? QStringLiteral(" - Admin Jobs") : QStringLiteral(" - Operator Action")));

    // The job list.
    fraJobList = new QGroupBox(QStringLiteral("Select/Modify Job Type"), this);
    fraJobList->setObjectName(QStringLiteral("fraJobList"));
    lblJobName = new QLabel(fraJobList);
    lblJobName->setObjectName(QStringLiteral("lblJobName"));
    lstSettings = new QComboBox(fraJobList);
    lstSettings->setObjectName(QStringLiteral("lstSettings"));
    lstSettings->setMinimumWidth(220);
    New_Button = new QPushButton(QStringLiteral("New"), fraJobList);
    New_Button->setObjectName(QStringLiteral("New_Button"));
    Copy_Button = new QPushButton(QStringLiteral("Copy"), fraJobList);
    Copy_Button->setObjectName(QStringLiteral("Copy_Button"));
    Delete_Button = new QPushButton(QStringLiteral("Delete"), fraJobList);
    Delete_Button->setObjectName(QStringLiteral("Delete_Button"));
    auto* jobRow = new QHBoxLayout(fraJobList);
    jobRow->addWidget(lstSettings, 1);
    jobRow->addWidget(New_Button);
    jobRow->addWidget(Copy_Button);
    jobRow->addWidget(Delete_Button);
    jobRow->addWidget(lblJobName);

    // The settings tabs; FraJobSettings holds a frame for every tab (4 is the Output frame).
    Scan_SSTab = new QTabWidget(this);
    Scan_SSTab->setObjectName(QStringLiteral("Scan_SSTab"));
    // Thirteen empty places, so that addTab can store a frame by its tab index. A place no tab
    // fills stays null, which is why applyRestriction tests each one before using it.
    for (int i = 0; i < 13; ++i) FraJobSettings << nullptr;
    buildScanTab();
    buildImportTab();
    buildEnhancementTab();
    buildProfilingTab();
    buildOutputTab();
    buildOcrTab();
    buildMarkupTab();
    buildDestinationTabs();
    // The tabs have to be built before this point: filterKeys installs an event filter on each box
    // and so needs the box to exist.
    filterKeys({txtBrightness, txtThreshold, txtContrast, txtPollingInterval, PDFImportResolution_TextBox,
                txtIEEraseBorderPixels, SplitPercent_Textbox, txtImageBaseNumber, txtFillZeros,
                txtOutputDensityH, txtOutputDensityV, txtAuditStampReduction, txtAuditStampPages,
                txtAuditStampVerticalPageOffset, txtFTPPort},
               KeyRule::Digits);
    filterKeys({txtFixedPageCount, txtOCRConfidenceThreshold, txtQuestionablePagePercentage},
               KeyRule::DigitsBeep);
    filterKeys({Scan_Delay_Seconds_TextBox, txtCustomHeight, txtCustomWidth, RotateFirstPageCount_TextBox,
                BlankPagePercentWhite_TextBox, BlankPageHorizontalAreaPercent_TextBox,
                BlankPageVerticalAreaPercent_TextBox, SeperatorWhitePercent_TextBox},
               KeyRule::Decimal);
    filterKeys({txtIECropBorderPixels}, KeyRule::Signed);
    filterKeys(
        {txtPOP3Server,     txtPOP3User,           txtPOP3Password,   txtTRIMDatabase,      txtTRIMLogin,
         txtTRIMPassword,   txtTRIMNotesAttribute, txtProfileAPPNAME, txtProfileAUTHOR_ID,  txtProfileTYPE_ID,
         txtProfileSTORAGE, txtDocuShareServerURL, txtDocuShareUser,  txtDocuSharePassword, txtFTPServer,
         txtFTPUser,        txtFTPPassword,        FTPFolder_TextBox, txtEmailTo,           txtEmailCC},
        KeyRule::NoQuotesBeep);
    filterKeys({txtProfileDOCNAME, txtDefaultDocuShareCollection, txtEmailSubject, txtEmailBody},
               KeyRule::NoDoubleQuoteBeep);
    // The three custom lists run in parallel: entry i of the names, the defaults and the lengths
    // belongs together, and the count of the names drives the loop for all three.
    for (int i = 0; i < txtCustomName.size(); ++i) {
        filterKeys({txtCustomName[i], cmbCustomDefaults[i]}, KeyRule::NoDoubleQuoteOrSemicolonBeep);
        filterKeys({txtCustomLength[i]}, KeyRule::Decimal);
    }
    // The check waits for the event loop, so that it runs after the click has been handled and
    // HideAdvancedTabs sees the tab that was chosen rather than the one being left.
    connect(Scan_SSTab, &QTabWidget::tabBarClicked, this, [this](int) {
        QTimer::singleShot(0, this, &Job_Form::HideAdvancedTabs);
    });

    // The action panel.
    auto* actions = new QHBoxLayout;
    // The position in this list is the button id and the index in optOption: 0 inserts, 1 appends,
    // 2 replaces. The click handler below and show both rely on these numbers, so the order must
    // not change alone.
    const QStringList optionCaptions = {QStringLiteral("Insert"), QStringLiteral("Append"), QStringLiteral("Replace")};
    auto* optionGroup = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        auto* option = new QRadioButton(optionCaptions[i], this);
        option->setObjectName(QStringLiteral("optOption_") + QString::number(i));
        optionGroup->addButton(option, i);
        optOption << option;
        actions->addWidget(option);
    }
    lblStartingPage = new QLabel(QStringLiteral("Insert Before Page"), this);
    lblStartingPage->setObjectName(QStringLiteral("lblStartingPage"));
    StartingPage_TextBox = new QLineEdit(this);
    StartingPage_TextBox->setObjectName(QStringLiteral("StartingPage_TextBox"));
    StartingPage_TextBox->setMaximumWidth(60);
    lblStartingPage->setBuddy(StartingPage_TextBox);
    lblPagesToScan = new QLabel(QStringLiteral("Pages to scan"), this);
    lblPagesToScan->setObjectName(QStringLiteral("lblPagesToScan"));
    PagesToScan_TextBox = new QLineEdit(this);
    PagesToScan_TextBox->setObjectName(QStringLiteral("PagesToScan_TextBox"));
    PagesToScan_TextBox->setMaximumWidth(60);
    lblPagesToScan->setBuddy(PagesToScan_TextBox);
    actions->addSpacing(12);
    actions->addWidget(lblStartingPage);
    actions->addWidget(StartingPage_TextBox);
    actions->addWidget(lblPagesToScan);
    actions->addWidget(PagesToScan_TextBox);
    actions->addStretch();
    // Appending needs no starting page, so id 1 hides the box and its label. Coming back from it
    // to Insert or Replace puts the page given to show into the box again; switching between those
    // two keeps what was typed, because the box was not hidden.
    connect(optionGroup, &QButtonGroup::idClicked, this, [this](int id) {
        lblStartingPage->setText(id == 0 ? QStringLiteral("Insert Before Page") : QStringLiteral("Starting Page"));
        const bool hidden = StartingPage_TextBox->isHidden();
        lblStartingPage->setVisible(id != 1);
        StartingPage_TextBox->setVisible(id != 1);
        if (id != 1 && hidden && m_startingPage > 0) StartingPage_TextBox->setText(QString::number(m_startingPage));
    });

    // A starting page that is no page number becomes 1.
    connect(StartingPage_TextBox, &QLineEdit::textEdited, this, [this](const QString& text) {
        bool whole = false;
        const int page = text.trimmed().toInt(&whole);
        // An emptied box is left alone so that a new number can be typed; "0" or "1a" turns into
        // 1. setText does not emit textEdited, so the correction does not call this handler again.
        if (!text.isEmpty() && (!whole || page <= 0)) StartingPage_TextBox->setText(QStringLiteral("1"));
    });
    // An edited page count: Scan waits for a count (one above 0 while a document is shown).
    connect(PagesToScan_TextBox, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Scan goes off first, so that each early return below leaves it off; only a count that
        // gets through to the last line can turn it on again.
        Scan_Button->setEnabled(false);
        if (text.isEmpty()) return;
        bool whole = false;
        const int pages = text.trimmed().toInt(&whole);
        if (m_documentLoaded && (!whole || pages <= 0)) {
            MsgBox(QStringLiteral("Pages to Scan value must be greater than 0"), MsgBoxStyle::Critical);
            // Clearing from code emits no textEdited, so Scan stays disabled until the operator
            // types another count.
            PagesToScan_TextBox->clear();
            PagesToScan_TextBox->setFocus();
            return;
        }
        // A usable count is not enough on its own: when m_edit is set, its job must also have
        // scanner processing enabled.
        Scan_Button->setEnabled(!m_edit || m_edit->EnableScannerProcessing());
    });

    // The button row.
    Hide_Setup_Checkbox = new QCheckBox(QStringLiteral("Hide Setup"), this);
    Hide_Setup_Checkbox->setObjectName(QStringLiteral("Hide_Setup_Checkbox"));
    cmdSaveSettings = new QPushButton(QStringLiteral("Save"), this);
    cmdSaveSettings->setObjectName(QStringLiteral("cmdSaveSettings"));
    cmdReLoad = new QPushButton(QStringLiteral("&Reload"), this);
    cmdReLoad->setObjectName(QStringLiteral("cmdReLoad"));
    cmdClearImportCache = new QPushButton(QStringLiteral("Clear"), this);
    cmdClearImportCache->setObjectName(QStringLiteral("cmdClearImportCache"));
    cmdLoadCD = new QPushButton(QStringLiteral("Load"), this);
    cmdLoadCD->setObjectName(QStringLiteral("cmdLoadCD"));
    cmdImportFile = new QPushButton(QStringLiteral("Import"), this);
    cmdImportFile->setObjectName(QStringLiteral("cmdImportFile"));
    cmdImportDir = new QPushButton(QStringLiteral(" &Import"), this);
    cmdImportDir->setObjectName(QStringLiteral("cmdImportDir"));
    Scan_Button = new QPushButton(QStringLiteral("&Scan"), this);
    Scan_Button->setObjectName(QStringLiteral("Scan_Button"));
    // Enter pressed in an entry box presses Scan.
    Scan_Button->setDefault(true);
    CommitButton = new QPushButton(QStringLiteral("Commit"), this);
    CommitButton->setObjectName(QStringLiteral("CommitButton"));
    // Stays off until showImportButtons finds a job that commits its document and a commit
    // function to call.
    CommitButton->setEnabled(false);
    cmdExit = new QPushButton(QStringLiteral("&Close"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    connect(cmdSaveSettings, &QPushButton::clicked, this,
            [this] { DropResult(SaveSettings_Click(true), kSaveTellsItself); });
    connect(Scan_Button, &QPushButton::clicked, this, &Job_Form::Scan_Button_Click);
    connect(cmdReLoad, &QPushButton::clicked, this, &Job_Form::cmdReLoad_Click);
    connect(cmdClearImportCache, &QPushButton::clicked, this, &Job_Form::cmdClearImportCache_Click);
    connect(cmdLoadCD, &QPushButton::clicked, this, &Job_Form::cmdLoadCD_Click);
    connect(cmdImportFile, &QPushButton::clicked, this, &Job_Form::cmdImportFile_Click);
    connect(cmdImportDir, &QPushButton::clicked, this, &Job_Form::cmdImportDir_Click);
    connect(CommitButton, &QPushButton::clicked, this, &Job_Form::CommitButton_Click);
    connect(cmdExit, &QPushButton::clicked, this, &Job_Form::cmdExit_Click);
    // activated comes from the operator's choice only. fillJobList can therefore fill the list and
    // set its index without making a job current again.
    connect(lstSettings, &QComboBox::activated, this, &Job_Form::lstSettings_Click);
    for (QCheckBox* processing : {chkEnableImportFileProcessing, chkEnableInputQueuePolling})
        connect(processing, &QCheckBox::toggled, this, [this] {
            // While m_loading is set the boxes change one after the other, so their toggles are
            // ignored; showCurrentJob sets the buttons once after LoadSettings.
            if (!m_loading) showImportButtons();
        });
    connect(New_Button, &QPushButton::clicked, this, &Job_Form::New_Button_Click);
    connect(Copy_Button, &QPushButton::clicked, this, &Job_Form::Copy_Button_Click);
    connect(Delete_Button, &QPushButton::clicked, this, &Job_Form::Delete_Button_Click);
    cmdDetails = new QPushButton(QStringLiteral("Hide"), this);
    cmdDetails->setObjectName(QStringLiteral("cmdDetails"));
    connect(cmdDetails, &QPushButton::clicked, this, &Job_Form::cmdDetails_Click);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdDetails);
    buttons->addWidget(Hide_Setup_Checkbox);
    buttons->addStretch();
    buttons->addWidget(cmdSaveSettings);
    buttons->addWidget(cmdReLoad);
    buttons->addWidget(cmdClearImportCache);
    buttons->addWidget(cmdLoadCD);
    buttons->addWidget(cmdImportFile);
    buttons->addWidget(cmdImportDir);
    buttons->addWidget(Scan_Button);
    buttons->addWidget(CommitButton);
    buttons->addWidget(cmdExit);

    // The tabs alone have a stretch factor here, so they take up the extra height when the window
    // is enlarged, while the rows around them keep theirs.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraJobList);
    layout->addWidget(Scan_SSTab, 1);
    layout->addLayout(actions);
    layout->addLayout(buttons);
    HideAdvancedTabs();
}

Job_Form::~Job_Form() = default;

void Job_Form::setJobName(const QString& name)
{
    lblJobName->setText(QStringLiteral("Job: ") + name);
}

int32_t Job_Form::StartingPage() const
{
    return wholeNumberOf(StartingPage_TextBox);
}

int32_t Job_Form::PagesToScan() const
{
    return wholeNumberOf(PagesToScan_TextBox);
}

// The number of pages a job asks for. A job that uses ADF or NMFD gives its own count but at least
// 1, so 25 stays 25 and 0 becomes 1; for any other job the answer is 1, whatever count it stores.
int32_t Job_Form::JobPagesToScan(JobSettings_Class& job)
{
    return job.UseADF() || job.UseNMFD() ? std::max<int32_t>(1, job.PagesToScan()) : 1;
}

// Makes one tab page with its settings frame and files the frame under the tab's index. The frame
// at index 4 has a name of its own, the others are numbered.
QGroupBox* Job_Form::addTab(int index, const QString& caption, const QString& frameCaption)
{
    auto* page = new QWidget;
    auto* frame = new QGroupBox(frameCaption, page);
    frame->setObjectName(index == 4 ? QStringLiteral("fraOutput")
                                    : QStringLiteral("FraJobSettings_") + QString::number(index));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(frame);
    // The tab widget takes ownership of the page, which was made without a parent. An index beyond
    // the present count is simply appended, so the tabs must be added in ascending order, or tab
    // positions and FraJobSettings indexes drift apart.
    Scan_SSTab->insertTab(index, page, caption);
    FraJobSettings[index] = frame;
    return frame;
}

// Switches between the full and the compact window. The button's caption is the state: "Show"
// means the window is compact and the next press expands it. show uses this too, setting the
// caption opposite to the layout it wants and then calling this method.
void Job_Form::cmdDetails_Click()
{
    TrapAndGoOn(QStringLiteral("Job_Form"), QStringLiteral("cmdDetails_Click"), [&] {
        const bool expand = cmdDetails->text() == QLatin1String("Show");
        if (expand && !m_opening && m_action.compare(QLatin1String("DELETE"), Qt::CaseInsensitive) != 0) {
            if (UserSettings_Class* user = UserSettingsIfLoaded()) {
                // The job password: the job user's and the administrator's, or the
                // administrator's alone when the jobs module uses it.
                QStringList users, passwords;
                if ((user->ModuleState() & 1) == 0) {
                    users << QStringLiteral("Job User");
                    passwords << user->ScanPassword();
                }
                // Names and passwords go in as two lists matched by position, so each name must be
                // added together with its password.
                users << QStringLiteral("Admin");
                passwords << user->AdminPassword();
                Password_Form password(this);
                // Leaving here comes before any change to the window, so a refused password keeps
                // the compact layout and the "Show" caption.
                if (!password.EnterPasswords(users, passwords, QStringLiteral("Enter Password"), 3)) return;
            }
        }
        cmdDetails->setText(expand ? QStringLiteral("Hide") : QStringLiteral("Show"));
        if (expand) {
            HideAdvancedTabs();
            Scan_SSTab->setCurrentIndex(0);
        }
        Scan_SSTab->setVisible(expand);
        // The list's type is spelled out because it mixes push buttons and a check box, from which
        // the compiler could not deduce one common pointer type. In the compact window these
        // controls stay visible but cannot be used.
        for (QWidget* w : std::initializer_list<QWidget*>{New_Button, Copy_Button, Delete_Button, Hide_Setup_Checkbox})
            w->setEnabled(expand);
        // The compact window keeps the size of its few controls (neither a stored size nor
        // the full window's size spreads them out); the full window can be sized freely.
        if (expand) {
            // The fixed-size constraint of the compact layout sets the window's minimum and
            // maximum size, and changing the constraint back does not lift them. Without the two
            // resets below the full window would stay pinned to the compact size.
            layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
            setMinimumSize(0, 0);
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        } else {
            layout()->setSizeConstraint(QLayout::SetFixedSize);
        }
        // Must follow the change of the tabs' visibility and of the constraint, since the new size
        // is worked out from the layout as it then stands.
        adjustSize();
        // The full window grows from where the compact one stood: kept on the screen, so
        // that its buttons stay within reach.
        if (QScreen* screen = this->screen()) {
            // The area without task bars and the like, compared with the window including its
            // title bar and borders. For an area ending at 1039, a frame 900 high with its top at
            // 300 ends at 1199; its bottom moves to 1039 and its top thus to 140.
            const QRect area = screen->availableGeometry();
            QRect frame = frameGeometry();
            // (A window larger than the screen stays where it was put.)
            if (frame.height() <= area.height() && frame.bottom() > area.bottom()) frame.moveBottom(area.bottom());
            if (frame.width() <= area.width() && frame.right() > area.right()) frame.moveRight(area.right());
            // move takes the corner of the outer frame, so the corrected frame's corner can be
            // passed as it is. Nothing is moved when the window already fits.
            if (frame.topLeft() != frameGeometry().topLeft()) move(frame.topLeft());
        }
    });
}

// Hides the tabs from index 6 on, but only while one of the first six is current; an operator
// working on an advanced tab keeps them all.
void Job_Form::HideAdvancedTabs()
{
    if (Scan_SSTab->currentIndex() > 5) return;
    for (int i = 6; i < Scan_SSTab->count(); ++i) Scan_SSTab->setTabVisible(i, false);
}

// Opens the window for a named action on pages and returns true when a scan, an import or a commit
// ran. The restriction is applied before show, because show can start an import and return without
// displaying the window at all.
bool Job_Form::ShowActionsForm(const QString& actionName, int32_t startingPage, int32_t pagesToScan)
{
    // Over a document as over a new one, the job-button interface and a job password
    // keep the operator to the job list and the Scan and Output settings.
    int32_t restriction = NoRestriction;
    if (UserSettings_Class* user = UserSettingsIfLoaded())
        if (user->UseJobButtonInterface() ||
            ModulePasswords::PasswordInUse(*user, ModulePasswords::Module::Jobs))
            restriction = 2;
    applyRestriction(restriction);
    return show(actionName, startingPage, pagesToScan);
}

// Opens the window without an action name, which show treats as a new document: all three options
// stay usable, and the starting page of 0 is not put back into its box by the option handler.
bool Job_Form::ShowRestricted(int32_t restrictionType, int32_t pagesToScan)
{
    applyRestriction(restrictionType);
    return show(QString(), 0, pagesToScan);
}

// Types 1 and 2 both lock the job's administration: New, Copy and Delete disappear and the frames
// other than 0 (Scan) and 4 (Output) are disabled. They differ in the job list, which 2 leaves
// usable and 1 does not. Type 0 disables the list alone.
void Job_Form::applyRestriction(int32_t restrictionType)
{
    const bool locked = restrictionType == 1 || restrictionType == 2;
    lstSettings->setEnabled(restrictionType != 0 && restrictionType != 1);
    New_Button->setVisible(!locked);
    Copy_Button->setVisible(!locked);
    Delete_Button->setVisible(!locked);
    // Only the frames are disabled, not their tabs, so locked settings can still be looked at.
    for (int i = 0; i < FraJobSettings.size(); ++i)
        if (FraJobSettings[i] && i != 0 && i != 4) FraJobSettings[i]->setEnabled(!locked);
}

// Resets the state of the last run, loads the current job into the controls, tries an import asked
// for at start, and only then places the window and shows it modally. The fields are set first
// because the option handler, showCurrentJob and cmdDetails_Click read them on the way.
bool Job_Form::show(const QString& action, int32_t startingPage, int32_t pagesToScan)
{
    m_action = action;
    m_startingPage = startingPage;
    m_pagesRequested = pagesToScan;
    m_scanned = false;
    m_closed = false;
    cmdReLoad->setEnabled(m_documentLoaded);
    StartingPage_TextBox->setText(QString::number(startingPage));
    PagesToScan_TextBox->setText(QString::number(std::max<int32_t>(pagesToScan, 1)));
    TrapAndGoOn(QStringLiteral("Job_Form"), QStringLiteral("Form_Load"), [&] {
        // The action panel: the requested action's option alone is usable.
        const int selected = action.compare(QStringLiteral("APPEND"), Qt::CaseInsensitive) == 0    ? 1
                             : action.compare(QStringLiteral("REPLACE"), Qt::CaseInsensitive) == 0 ? 2
                                                                                                   : 0;
        for (int i = 0; i < 3; ++i) optOption[i]->setEnabled(action.isEmpty() || i == selected);
        // click is used rather than setChecked because only a click emits idClicked, whose handler
        // sets the label and shows or hides the starting page. A disabled button ignores click, so
        // the line above has to enable the option first. With no action the second option is
        // pressed and renamed "Scan".
        optOption[action.isEmpty() ? 1 : selected]->click();
        if (action.isEmpty()) optOption[1]->setText(QStringLiteral("Scan"));
        // The caller's count stands unless the job decides it: a new document, or another
        // job made current by the start.
        const bool countFromJob = takeStartModeJob() || pagesToScan <= 0;
        // The list is filled after takeStartModeJob, so that it selects the job just made current.
        // That call stands first in the test above and therefore runs whatever page count was
        // asked for.
        fillJobList();
        showCurrentJob(countFromJob);
        if (UserSettings_Class* user = UserSettingsIfLoaded()) Hide_Setup_Checkbox->setChecked(user->DisplaySetup());
        // A ticked "Hide Setup" opens the compact layout, an unticked one the full layout.
        cmdDetails->setText(Hide_Setup_Checkbox->isChecked() ? QStringLiteral("Hide") : QStringLiteral("Show"));
        // Tells cmdDetails_Click that the window is opening itself, so that the full layout comes
        // up without asking for the job password.
        m_opening = true;
        cmdDetails_Click();
        m_opening = false;
    });
    // takeStartModeJob clears ScanMode but leaves ImportMode set, because it is still needed here.
    // It is cleared before the import runs, so the automatic import is tried once and a later
    // window opens normally.
    VelmoraSettings_Class* root = SettingsIfLoaded();
    if (root && root->ImportMode) {
        // An IMPORT start imports at once: the input folder of a job that works one,
        // else the file import of a job that imports files.
        root->ImportMode = false;
        // The enabled state set by showImportButtons tells which import applies. The folder import
        // comes first, and if it does not run the file import is not tried in its place; the
        // window is then shown so that the operator can go on by hand.
        if (cmdImportDir->isEnabled() ? runImport(m_importFolder, QStringLiteral("cmdImportDir_Click"))
                                      : cmdImportFile->isEnabled() &&
                                            runImport(m_importFile, QStringLiteral("cmdImportFile_Click")))
            return m_scanned;
        // A window closed in the meantime is not brought up again.
        if (m_closed) return m_scanned;
    }
    TrapAndGoOn(QStringLiteral("Job_Form"), QStringLiteral("Form_Load"), [this] {
        FormControls_Code::PositionFormFromSettings(*this, QLatin1StringView(PositionKey), true);
    });
    // From here on done stores the window's place; before this it has none worth keeping.
    m_positioned = true;
    // The viewer steps aside while the window is open, when the user asked for it.
    if (UserSettings_Class* user = UserSettingsIfLoaded();
        user && user->MinimiseViewerDuringScan() && parentWidget()) {
        parentWidget()->showMinimized();
        // Remembered so that done restores the viewer only when this window minimised it.
        m_minimisedViewer = true;
    }
    // The first focus: the input folder's import when the job has one, else Scan.
    PagesToScan_TextBox->selectAll();
    (cmdImportDir->isEnabled() ? cmdImportDir : Scan_Button)->setFocus();
    // Returns once the dialog has been accepted or rejected. m_scanned was set before the accept,
    // so it already holds the answer.
    ShowModal(*this);
    return m_scanned;
}

// Makes the job named for a scan or import start the current one and returns true if it did.
// ScanMode is looked at first, so its job wins when both modes are set. With no name, or a name
// that is not among the jobs, the current job stays and the answer is false.
bool Job_Form::takeStartModeJob()
{
    VelmoraSettings_Class* root = SettingsIfLoaded();
    if (!root) return false;
    QString job;
    if (root->ScanMode) {
        // Cleared even when no job is named, so that the start mode counts for the first window
        // only.
        root->ScanMode = false;
        job = root->AutoStartScanModeJobType;
    } else if (root->ImportMode) {
        job = root->AutoStartImportModeJobType;
    }
    if (job.isEmpty()) return false;
    if (!root->UserSettings().Jobs().Contains(job)) {
        Debug_Code::LogMessage(QStringLiteral("The job \"%1\" named at start does not exist").arg(job),
                               Debug_Code::SevereWarning);
        return false;
    }
    makeCurrentJob(job);
    return true;
}

void Job_Form::makeCurrentJob(const QString& name)
{
    VelmoraSettings_Class* root = SettingsIfLoaded();
    if (!root) return;
    UserSettings_Class& user = root->UserSettings();
    {
        // The inner braces end this scope as soon as the name is set; the job is read back and the
        // title written outside it.
        const AutoModeScope saving(user, false, true);
        user.setLastSettingName(name);
    }
    // The name is read back from the current job, so that the title shows it as the job itself
    // spells it; the name passed in serves only when there is no current job.
    JobSettings_Class* current = root->CurrentJob();
    const QString job = current ? current->name() : name;
    if (QWidget* main = parentWidget())
        main->setWindowTitle(job + QStringLiteral(" - ") + QApplication::applicationName() +
                             QStringLiteral(" - Viewer"));
}

void Job_Form::fillJobList()
{
    lstSettings->clear();
    VelmoraSettings_Class* root = SettingsIfLoaded();
    if (!root) return;
    lstSettings->addItems(root->UserSettings().Jobs().jobnames());
    // Filling an empty list selects its first entry, so the current job has to be selected
    // expressly. The match ignores case; a name that is not found gives -1, which leaves the list
    // without a selection.
    if (JobSettings_Class* current = root->CurrentJob())
        lstSettings->setCurrentIndex(lstSettings->findText(current->name(), Qt::MatchFixedString));
}

void Job_Form::showCurrentJob(bool countFromJob)
{
    VelmoraSettings_Class* root = SettingsIfLoaded();
    JobSettings_Class* job = root ? root->CurrentJob() : nullptr;
    if (job) setJobName(job->name());
    LoadSettings();
    // Follows LoadSettings, because the buttons are worked out from the processing boxes that it
    // fills.
    showImportButtons();
    // Only a new document or an append takes the job's count: a job using ADF with 25 pages puts
    // 25 in the box. INSERT and REPLACE keep the caller's number even when countFromJob is true.
    const bool newPages = m_action.isEmpty() || m_action.compare(QStringLiteral("APPEND"), Qt::CaseInsensitive) == 0;
    if (countFromJob && job && newPages) PagesToScan_TextBox->setText(QString::number(JobPagesToScan(*job)));
}

// A job picked from the list becomes the current one before the controls are reloaded, since
// showCurrentJob reads the job from the settings and not from the list. Its page count may replace
// one typed earlier.
void Job_Form::lstSettings_Click()
{
    const QString name = lstSettings->currentText();
    if (name.isEmpty()) return;
    TrapAndGoOn(QStringLiteral("Job_Form"), QStringLiteral("lstSettings_Click"), [&] {
        makeCurrentJob(name);
        showCurrentJob(true);
    });
}

// Call this after anything that changes the processing boxes or m_edit. The enabled states set
// here are more than display: show reads them to choose the automatic import and the first focus.
// Without m_edit every button handled here is switched off.
void Job_Form::showImportButtons()
{
    // The import buttons follow the processing boxes (and need the main window's import);
    // "Clear" follows folder processing, "Load" either kind of processing.
    const bool filing = m_edit && chkEnableImportFileProcessing->isChecked();
    const bool polling = m_edit && chkEnableInputQueuePolling->isChecked();
    const bool file = filing && m_importFile;
    const bool folder = polling && m_importFolder;
    cmdImportFile->setVisible(file);
    cmdImportFile->setEnabled(file);
    cmdImportDir->setVisible(folder);
    cmdImportDir->setEnabled(folder);
    cmdClearImportCache->setVisible(polling);
    cmdClearImportCache->setEnabled(polling);
    cmdLoadCD->setEnabled(filing || polling);
    JobSettings_Class* job = m_edit.get();
    CommitButton->setEnabled(job && job->OutputCommitDocument() && m_commit);
}

// The common path of both imports and the commit: save the edits, make the call, and close the
// window if it reports success. False means that nothing ran or that it did not finish, and the
// window is left open.
bool Job_Form::runImport(const ImportCall& call, const QString& procedure)
{
    if (!call || m_actionProcessing) return false;
    // Set back on every way out of the method, including a failed save. While it is set, a second
    // start and the Close button do nothing.
    const QScopedValueRollback busy(m_actionProcessing, true);
    if (!SaveSettings_Click(false)) return false;
    // Stays false when the call raises, so an error and a plain refusal both end at the same test
    // below.
    bool done = false;
    // An import that raised is said; the window stays open.
    if (!Trap(QStringLiteral("Job_Form"), procedure, [&] { done = call(); }))
        MsgBox(QStringLiteral("The import did not run: ") + Err::current().description, MsgBoxStyle::Critical);
    if (!done) return false;
    // Set before accept, since accept ends the modal loop and show then returns this value.
    m_scanned = true;
    accept();
    return true;
}

void Job_Form::cmdImportFile_Click()
{
    DropResult(runImport(m_importFile, QStringLiteral("cmdImportFile_Click")), kImportTellsItself);
}

void Job_Form::cmdImportDir_Click()
{
    DropResult(runImport(m_importFolder, QStringLiteral("cmdImportDir_Click")), kImportTellsItself);
}

void Job_Form::CommitButton_Click()
{
    DropResult(runImport(m_commit, QStringLiteral("CommitButton_Click")), kImportTellsItself);
}

void Job_Form::cmdExit_Click()
{
    if (m_actionProcessing) return;
    // Set before reject, so that show can tell a closed window from an import that merely did not
    // run. The viewer's title loses the job name at the same time.
    m_closed = true;
    if (QWidget* main = parentWidget())
        main->setWindowTitle(QApplication::applicationName() + QStringLiteral(" - Viewer"));
    reject();
}

// Takes the same path as runImport, but hands the two page boxes to the call. The starting page is
// passed on even when its box is hidden for an append, and a box without a number arrives as 0.
void Job_Form::Scan_Button_Click()
{
    if (!m_scan) {
        Debug_Code::LogError(QStringLiteral("Job_Form"), QStringLiteral("Scan_Button_Click"),
                             QStringLiteral("No scan session to start"));
        return;
    }
    if (m_actionProcessing) return;
    const QScopedValueRollback busy(m_actionProcessing, true);
    if (!SaveSettings_Click(false)) return;
    bool ran = false;
    // A scan that raised is said; the window stays open.
    if (!Trap(QStringLiteral("Job_Form"), QStringLiteral("Scan_Button_Click"),
              [&] { ran = m_scan(StartingPage(), PagesToScan()); }))
        MsgBox(QStringLiteral("The scan did not run: ") + Err::current().description, MsgBoxStyle::Critical);
    if (!ran) return;
    m_scanned = true;
    accept();
}

// Both accept and reject end up here, so this is the one place where the window's position is
// stored and the viewer brought back. Both happen before the base class closes the dialog.
void Job_Form::done(int result)
{
    // A window that was never shown (an IMPORT start that imported at once) has no place.
    if (m_positioned)
        TrapAndGoOn(QStringLiteral("Job_Form"), QStringLiteral("Form_QueryUnload"),
                    [this] { FormControls_Code::SaveFormPosition(*this, QLatin1StringView(PositionKey)); });
    if (m_minimisedViewer && parentWidget()) parentWidget()->showNormal();
    m_minimisedViewer = false;
    QDialog::done(result);
}

void Job_Form::filterKeys(std::initializer_list<QWidget*> boxes, KeyRule rule)
{
    for (QWidget* box : boxes) {
        // An editable list takes its keys in its entry box.
        QWidget* entry = box;
        // The entry box exists only once the list is editable, so that has to be set before this
        // call; otherwise the rule would be tied to the list itself.
        if (auto* list = qobject_cast<QComboBox*>(box); list && list->lineEdit()) entry = list->lineEdit();
        // Keyed by the widget that receives the keys, as eventFilter looks it up by the watched
        // object. A second rule for the same box replaces the first.
        m_keyRules.insert(entry, rule);
        entry->installEventFilter(this);
    }
}

// Applies a box's key rule before the box sees the key. Each filter returns the code to let
// through, or 0 to refuse it; only the 0 matters here, and the key event itself is not altered.
bool Job_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto rule = m_keyRules.constFind(watched);
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Printable characters only: editing and shortcut keys pass.
        if (rule != m_keyRules.constEnd() && !text.isEmpty() && text.at(0).unicode() >= 32) {
            using namespace Form_Code;
            const int32_t code = text.at(0).unicode();
            auto* box = qobject_cast<QLineEdit*>(watched);
            int32_t passed = code;
            switch (*rule) {
            case KeyRule::Digits:
                passed = FilterKeyDigits(code, false);
                break;
            case KeyRule::DigitsBeep:
                passed = FilterKeyDigits(code, true);
                break;
            case KeyRule::Decimal:
                // This rule looks at the text already in the box as well as at the key, so the
                // current text goes along; a watched widget that is no line edit counts as empty.
                passed = FilterKeyDecimal(code, box ? box->text() : QString(), false);
                break;
            case KeyRule::Signed:
                // The signed rule needs the box itself, so without one the key passes unfiltered.
                passed = box ? FilterKeySignedInteger(code, *box, false) : code;
                break;
            case KeyRule::NoQuotesBeep:
                passed = FilterKeyNoQuotes(code, true);
                break;
            case KeyRule::NoDoubleQuoteBeep:
                passed = FilterKeyNoDoubleQuote(code, true);
                break;
            case KeyRule::NoDoubleQuoteOrSemicolonBeep:
                // The semicolon is refused here with a beep of its own; every other character goes
                // on to the double-quote rule.
                if (code == u';') {
                    QApplication::beep();
                    passed = 0;
                } else {
                    passed = FilterKeyNoDoubleQuote(code, true);
                }
                break;
            }
            // Reporting the event as handled keeps the character from reaching the box. Everything
            // else falls through to the base class.
            if (passed == 0) return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
