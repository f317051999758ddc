// The job-button panel: filling, paging and laying out the buttons, the timer that brings
// the panel back, and running the job of a pressed button.

#include "mainwindow/Main_Form.h"

#include "capture/ScanImport_Code_Negotiate.h"
#include "forms/Form_Code.h"
#include "forms/NamingPrompts_Dialogs.h"
#include "forms/SettingsControlBinding.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Main_FormSupport.h"
#include "mainwindow/StatusDisplay_Form.h"
#include "output/Profile_Code_Commit.h"
#include "platform/system/FileSystem.h"
#include "settings/Globals_Code_Shared.h"
#include "settings/JobSettings_Class.h"
#include "settings/JobsSettings_Collection.h"
#include "settings/NamedCollection.h"
#include "settings/RootSettings.h"
#include "settings/SettingsObject.h"
#include "settings/Upload_Class.h"
#include "settings/Uploads_Collection.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "upload/VelmoraArchiver_Code.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

using MainFormSupport::step;
using MainFormSupport::stepAndGoOn;
namespace JobButtonRules = Main_FormJobButtonRules;

namespace {
// Appended to the application name for the window title; Job_Button_Click adds " - " and the job's
// name behind it once a job is current.
const QString kViewerSuffix = QStringLiteral(" - Viewer");
// Looked for in the application folder each time a page is shown. Without the file, and with no
// picture loaded earlier, the panel is laid out as having no logo.
const QString kLogoFile = QStringLiteral("job_frame_logo.jpg");
// First entry of each chooser, at index 0. Saving tests the index, not this text, and stores an
// empty name for it.
const QString kNoJob = QStringLiteral("(None)");

// Design geometry of the panel, in twips as the window was drawn.
constexpr int32_t kButtonWidth = 5175;
constexpr int32_t kButtonHeight = 615;
constexpr int32_t kButtonLeft = 240;
constexpr int32_t kButtonTop = 1200;
constexpr int32_t kRowGap = 120;
constexpr int32_t kColumnGap = 240;
// Shared by Assign and Close.
constexpr int32_t kCloseWidth = 1455;
// Height of the group boxes, the bottom-row buttons and the page number.
constexpr int32_t kSmallHeight = 375;
// Passed to the layout as the margin to keep; half of it is also kept free below the bottom row
// when the window grows.
constexpr int32_t kWindowMargin = 120;

// The design constants are twips and go through here before they reach a widget. The bare numbers
// 16 and 20 in the layout code below are pixels already.
int px(int32_t twips)
{
    return Form_Code::TwipsToPixels(twips);
}

// An empty style sheet takes the colour off again, which matters because the same buttons are
// reused for every page.
void setNamedLook(QPushButton& button, bool named)
{
    // The light green of a button with a job; the style's own face otherwise.
    button.setStyleSheet(named ? QStringLiteral("background-color: rgb(%1, %2, %3);")
                                     .arg(JobButtonRules::kNamedRed)
                                     .arg(JobButtonRules::kNamedGreen)
                                     .arg(JobButtonRules::kNamedBlue)
                               : QString());
}
} // namespace

// Places the job buttons and creates the panel's other widgets. The frame and the job buttons must
// exist already. LayoutJobButtons takes the positions set here as the design, and
// connectJobButtons needs the widgets, so both come afterwards.
void Main_Form::buildJobButtonControls()
{
    for (int i = 0; i < JobButtonRules::kButtonsPerPage; ++i) {
        // Buttons fill a column from top to bottom before the next one starts. Button 0 sits at
        // left 240, top 1200; one row down adds 615 + 120, giving top 1935; the second column
        // starts at 240 + 5175 + 240 = 5655.
        const int column = i / JobButtonRules::kRows, row = i % JobButtonRules::kRows;
        Job_Button[i]->setGeometry(px(kButtonLeft + column * (kButtonWidth + kColumnGap)),
                                   px(kButtonTop + row * (kButtonHeight + kRowGap)), px(kButtonWidth),
                                   px(kButtonHeight));
        // Lets Enter press the button that has the focus, which SelectNextJobButton chooses.
        Job_Button[i]->setAutoDefault(true);
        Job_Button[i]->show();
    }
    for (int i = 0; i < 2; ++i) {
        JobGroup_TextBox[i] = new QLineEdit(JobButtons_Frame);
        JobGroup_TextBox[i]->setObjectName(QStringLiteral("JobGroup_TextBox_%1").arg(i));
        JobGroup_TextBox[i]->resize(px(kButtonWidth), px(kSmallHeight));
        JobGroup_TextBox[i]->hide();
    }
    // Sizes the bottom-row buttons but does not place them; JobButton_Frame_Resize does that from
    // the position of Close.
    auto button = [this](const char* name, const char* caption, int width) {
        auto* b = new QPushButton(QString::fromUtf8(caption), JobButtons_Frame);
        b->setObjectName(QLatin1StringView(name));
        b->resize(px(width), px(kSmallHeight));
        return b;
    };
    AssignButtons_Button = button("AssignButtons_Button", "&Assign", kCloseWidth);
    Close_Button = button("Close_Button", "&Close", kCloseWidth);
    Prev_Job_Page_Button = button("Prev_Job_Page_Button", "<", 495);
    Next_Job_Page_Button = button("Next_Job_Page_Button", ">", 495);
    Job_Page_Number_Label = new QLabel(JobButtons_Frame);
    Job_Page_Number_Label->setObjectName(QStringLiteral("Job_Page_Number_Label"));
    Job_Page_Number_Label->setAlignment(Qt::AlignCenter);
    Job_Page_Number_Label->resize(px(495), px(kSmallHeight));
    Logo_Frame = new QFrame(JobButtons_Frame);
    Logo_Frame->setObjectName(QStringLiteral("Logo_Frame"));
    Logo_Image = new QLabel(Logo_Frame);
    Logo_Image->setObjectName(QStringLiteral("Logo_Image"));
    Logo_Image->setAlignment(Qt::AlignCenter);
    Logo_Frame->hide();
    // Only the first chooser is made here. ShowAssignJobCombo adds the others when assigning
    // starts, and ToggleAssignJobButtons deletes them when it ends.
    auto* chooser = new QComboBox(JobButtons_Frame);
    chooser->setObjectName(QStringLiteral("AvailableJobs_ComboBox_0"));
    // Parked above the frame's visible area until it is needed.
    chooser->move(0, -1000);
    chooser->hide();
    AvailableJobs_ComboBox << chooser;
}

// To be run once, after buildJobButtonControls and after the menus exist. A second run would
// connect the lambdas again, and one press would then start a job twice.
void Main_Form::connectJobButtons()
{
    for (int i = 0; i < JobButtonRules::kButtonsPerPage; ++i)
        connect(Job_Button[i], &QPushButton::clicked, this, [this, i] { Job_Button_Click(i); });
    connect(Next_Job_Page_Button, &QPushButton::clicked, this, &Main_Form::Next_Job_Page_Button_Click);
    connect(Prev_Job_Page_Button, &QPushButton::clicked, this, &Main_Form::Prev_Job_Page_Button_Click);
    connect(Close_Button, &QPushButton::clicked, this, &Main_Form::Close_Button_Click);
    connect(AssignButtons_Button, &QPushButton::clicked, this, &Main_Form::AssignButtons_Button_Click);
    // Covers chooser 0 alone; later choosers are connected where they are made. The activated
    // signal comes from the operator's choice and not from setCurrentIndex, so filling a chooser
    // does not trigger the handler.
    connect(AvailableJobs_ComboBox[0], &QComboBox::activated, this,
            [this] { AvailableJobs_ComboBox_Click(0); });
    // One start gives one return of the panel; starting it again while it runs restarts the wait
    // instead of queuing a second return.
    JobButton_Timer->setSingleShot(true);
    connect(JobButton_Timer, &QTimer::timeout, this, &Main_Form::JobButton_Timer_Timer);
    // F2: New Document, which shows the panel under the job-button interface.
    connect(menus->mnuScan[1], &QAction::triggered, this, [this] { mnuScan_Click(1); });
}

// Records where buildJobButtonControls put the buttons as the design that later layouts start
// from. It must run before JobButton_Frame_Resize moves them, or the moved positions would become
// the design.
void Main_Form::LayoutJobButtons()
{
    stepAndGoOn(QStringLiteral("LayoutJobButtons"), [&] {
        std::array<QRect, JobButtonRules::kButtonsPerPage> design;
        for (int i = 0; i < JobButtonRules::kButtonsPerPage; ++i)
            design[static_cast<size_t>(i)] = Job_Button[i]->geometry();
        m_jobButtonDesign = JobButtonRules::RecordDesign(design, Close_Button->size());
        Close_Button->move(m_jobButtonDesign.closePosition);
        // The frame is only ever enlarged to the natural size here, not shrunk to it.
        JobButtons_Frame->resize(std::max(JobButtons_Frame->width(), m_jobButtonDesign.naturalWidth),
                                 std::max(JobButtons_Frame->height(), m_jobButtonDesign.naturalHeight));
    });
}

// Lays the panel out from the recorded design and not from the current positions, so repeated
// resizing does not add up errors. The work is split into separate steps, so that trouble in one
// group of widgets does not keep the others from being placed.
void Main_Form::JobButton_Frame_Resize()
{
    // A natural height of 0 means that LayoutJobButtons has not recorded a design yet.
    if (isMinimized() || isHidden() || m_jobButtonDesign.naturalHeight == 0) return;
    const QString proc = QStringLiteral("JobButton_Frame_Resize");
    const JobButtonRules::PanelDesign& d = m_jobButtonDesign;
    stepAndGoOn(proc, [&] {
        JobButtons_Frame->resize(std::max(JobButtons_Frame->width(), d.naturalWidth),
                                 std::max(JobButtons_Frame->height(), d.naturalHeight));
    });
    const bool logoLoaded = !Logo_Image->pixmap().isNull();
    const int logoHeight = logoLoaded ? Logo_Image->pixmap().height() : 0;
    // The height is that of the frame, but width() is that of the window itself.
    const JobButtonRules::PanelLayout layout =
        JobButtonRules::LayOut(d, JobButtons_Frame->height(), width(), logoLoaded, logoHeight,
                      JobGroup_TextBox[0]->height(), px(kWindowMargin));
    stepAndGoOn(proc, [&] {
        for (int i = 0; i < JobButtonRules::kButtonsPerPage; ++i) {
            Job_Button[i]->setGeometry(layout.buttons[static_cast<size_t>(i)]);
            // While jobs are being assigned, each chooser has to follow the button it covers.
            if (m_assignJobButtons) PositionAssignJobCombo(i);
        }
    });
    stepAndGoOn(proc, [&] {
        Logo_Frame->setVisible(layout.showLogo);
        if (!layout.showLogo) return;
        const QRect& b0 = layout.buttons[0];
        const QRect& b8 = layout.buttons[8];
        // The logo runs from the left edge of button 0 to the right edge of button 8, and from 16
        // pixels below the top down to one gap above button 0. With button 0 at 200 and a gap of 8
        // it is 200 - 8 - 16 = 176 high; the lower limit of 1 keeps a cramped panel from giving a
        // zero or negative height.
        Logo_Frame->setGeometry(b0.left(), 16, b8.left() + b8.width() - b0.left(),
                                std::max(1, b0.top() - d.verticalGap - 16));
        Logo_Image->setGeometry(QRect(QPoint(0, 0), Logo_Frame->size()));
    });
    stepAndGoOn(proc, [&] {
        const QRect& b0 = layout.buttons[0];
        const QRect& b7 = layout.buttons[7];
        QLineEdit& first = *JobGroup_TextBox[0];
        QLineEdit& second = *JobGroup_TextBox[1];
        // An empty second group name normally hides its box, and the first box then stretches
        // across to the right edge of button 7. While assigning, the second box is shown even when
        // empty so that a name can be typed.
        const bool secondShown = !second.text().isEmpty() || m_assignJobButtons;
        // Leaves two gaps between the boxes and the buttons: with button 0 at 200, a box height of
        // 25 and a gap of 8, the top is 200 - 41 = 159.
        const int top = b0.top() - (first.height() + 2 * d.verticalGap);
        first.setGeometry(b0.left(), top, secondShown ? b0.width() : b7.left() + b7.width() - b0.left(),
                          first.height());
        second.setGeometry(b7.left(), top, b7.width(), second.height());
        // Outside assigning the boxes serve as headings: centred, without a frame and read-only.
        for (QLineEdit* box : JobGroup_TextBox) {
            box->setReadOnly(!m_assignJobButtons);
            box->setAlignment(m_assignJobButtons ? Qt::AlignLeft : Qt::AlignHCenter);
            box->setFrame(m_assignJobButtons);
        }
        first.setVisible(layout.showGroups);
        second.setVisible(layout.showGroups && secondShown);
    });
    stepAndGoOn(proc, [&] {
        // The paging controls are placed by their distance to the left of Close, so they move with
        // it. Assign lines up with the first button column instead.
        const QPoint close = layout.closePosition;
        Close_Button->move(close);
        Prev_Job_Page_Button->move(close.x() - px(3000), close.y());
        Job_Page_Number_Label->move(close.x() - px(1800), close.y());
        Next_Job_Page_Button->move(close.x() - px(1200), close.y());
        AssignButtons_Button->move(layout.buttons[0].left(), close.y());
    });
}

// Redraws the whole panel from the stored user settings. It takes no page number: callers store
// the page with setJobButtonPage first and then call this. Page 0 is the menu, whose buttons open
// the other pages. The texts and the logo are set before the layout, which depends on whether the
// second group has a name and on the logo's height.
void Main_Form::ShowJobButtonPage()
{
    const QString proc = QStringLiteral("ShowJobButtonPage");
    stepAndGoOn(proc, [&] {
        UserSettings_Class& user = RequireUserSettings();
        const int32_t page = user.JobButtonPage();
        Job_Page_Number_Label->setText(QString::number(page));
        for (QWidget* w :
             {static_cast<QWidget*>(Job_Page_Number_Label), static_cast<QWidget*>(Prev_Job_Page_Button),
              static_cast<QWidget*>(Next_Job_Page_Button)}) {
            w->setVisible(true);
            w->setEnabled(true);
        }
        // The caption follows the test in Close_Button_Click, where the same button either goes
        // back to the menu or closes the panel. During assigning it reads Cancel and is left
        // alone.
        if (!m_assignJobButtons)
            Close_Button->setText(page > 0 && user.UseJobButtonMenuPage() ? QStringLiteral("&Main Menu")
                                                                          : QStringLiteral("&Close"));
        if (page == 0) {
            JobGroup_TextBox[0]->setText(QStringLiteral("Main Job Menu"));
            JobGroup_TextBox[1]->clear();
        } else {
            JobGroup_TextBox[0]->setText(user.JobButtonGroupName(JobButtonRules::FirstGroupIndex(page)));
            JobGroup_TextBox[1]->setText(user.JobButtonGroupName(JobButtonRules::SecondGroupIndex(page)));
        }
        // On a job page, button i shows the job name stored under the page's global index. On the
        // menu it stands for page i + 1 and shows that page's two group names: button 2 describes
        // page 3, which is the page Job_Button_Click opens for it.
        for (int i = 0; i < JobButtonRules::kButtonsPerPage; ++i) {
            const QString text =
                page > 0 ? user.JobButtonName(JobButtonRules::GlobalButtonIndex(page, i))
                         : JobButtonRules::MenuButtonText(user.JobButtonGroupName(JobButtonRules::FirstGroupIndex(i + 1)),
                                                 user.JobButtonGroupName(JobButtonRules::SecondGroupIndex(i + 1)));
            QPushButton& button = *Job_Button[i];
            // A button without a name is disabled, plain and blank, so it cannot be pressed.
            const bool named = !text.isEmpty();
            button.setEnabled(named);
            // Job_Button_Click gets the job's name back out of this caption with
            // JobNameFromCaption, so a change to the caption's form has to be made in both.
            button.setText(named ? JobButtonRules::ButtonCaption(JobButtonRules::ButtonNumber(page, i), text) : QString());
            setNamedLook(button, named);
        }
        // The menu page has no jobs of its own to assign.
        AssignButtons_Button->setEnabled(page > 0);
    });
    stepAndGoOn(proc, [&] {
        const QString logo = FileSystem::BuildPath(RequireSettings().ApplicationPath(), kLogoFile);
        if (QFileInfo::exists(logo)) Logo_Image->setPixmap(QPixmap(logo));
    });
    stepAndGoOn(proc, [&] {
        // The order matters: growToShowJobButtons returns at once if the frame is not visible and
        // measures the widgets where the layout put them, and the focus goes to a button that is
        // already on screen.
        JobButtons_Frame->show();
        JobButtons_Frame->raise();
        JobButton_Frame_Resize();
        growToShowJobButtons();
        SelectNextJobButton();
    });
}

void Main_Form::growToShowJobButtons()
{
    // A window too small for the panel cuts its bottom row (Assign, the pages, Close) off:
    // it grows as far as the screen allows. The panel keeps its rows in the middle, so the
    // bottom row moves down by half of what the window grows.
    if (isMaximized() || isMinimized() || isFullScreen() || !JobButtons_Frame->isVisible()) return;
    // How far the lowest visible child, plus half a margin, reaches past the frame. With a bottom
    // of 659, a half margin of 4 and a frame height of 620 this is 660 + 4 - 620 = 44.
    const int overflow =
        JobButtons_Frame->childrenRect().bottom() + 1 + px(kWindowMargin) / 2 - JobButtons_Frame->height();
    if (overflow <= 0) return;
    // Twice the overflow, because the bottom row follows by half. For an overflow of 44 the frame
    // gains 88 and becomes 708 high, the row's end moves from 660 to 704, and the 4 pixels below
    // it are free.
    QSize target(width(), height() + 2 * overflow);
    if (const QScreen* shown = screen()) target = target.boundedTo(shown->availableSize());
    // After the limit to the screen the target may be no taller than the window is now; then
    // nothing changes.
    if (target.height() > height()) resize(target);
}

// Puts the focus on a button of the page just shown. FocusButton decides from the remembered
// index, the buttons that are enabled and the user's move-to-next option, so the buttons must have
// been filled before.
void Main_Form::SelectNextJobButton()
{
    DropResult(TrapQuietly([this] {
        UserSettings_Class& user = RequireUserSettings();
        std::array<bool, JobButtonRules::kButtonsPerPage> enabled{};
        for (int i = 0; i < JobButtonRules::kButtonsPerPage; ++i)
            enabled[static_cast<size_t>(i)] = Job_Button[i]->isEnabled();
        // FocusButton may also change the remembered index through its last argument. The old
        // value is kept to write the setting only when it differs.
        int32_t stored = user.JobButtonIndex();
        const int32_t before = stored;
        const int32_t focus = JobButtonRules::FocusButton(stored, enabled, user.MoveToNextJobButton(), &stored);
        // A negative result means that no button takes the focus.
        if (focus >= 0) Job_Button[focus]->setFocus();
        if (stored != before) user.setJobButtonIndex(stored);
    }), "the remembered button only says where the focus starts next time");
}

// The new page is stored before the redraw, which reads it from the settings. Whether the menu
// page is in use is passed along, as it affects which page comes next. The last pressed button is
// forgotten because its index belonged to the page being left.
void Main_Form::Next_Job_Page_Button_Click()
{
    UserSettings_Class& user = RequireUserSettings();
    user.setJobButtonPage(JobButtonRules::NextPage(user.JobButtonPage(), user.UseJobButtonMenuPage()));
    m_lastPressedJobButton = -1;
    ShowJobButtonPage();
}

// Works as Next_Job_Page_Button_Click does, in the other direction.
void Main_Form::Prev_Job_Page_Button_Click()
{
    UserSettings_Class& user = RequireUserSettings();
    user.setJobButtonPage(JobButtonRules::PreviousPage(user.JobButtonPage(), user.UseJobButtonMenuPage()));
    m_lastPressedJobButton = -1;
    ShowJobButtonPage();
}

// One button with three uses. On a job page with the menu page in use it returns to the menu;
// while assigning it cancels without saving; otherwise it asks for a password and closes the
// panel. Only the last of these needs the password.
void Main_Form::Close_Button_Click()
{
    UserSettings_Class& user = RequireUserSettings();
    if (user.JobButtonPage() > 0 && user.UseJobButtonMenuPage() && !m_assignJobButtons) {
        user.setJobButtonPage(0);
        m_lastPressedJobButton = -1;
        ShowJobButtonPage();
        return;
    }
    if (m_assignJobButtons) {
        ToggleAssignJobButtons(false);
        return;
    }
    // Stays false if the password check itself fails, so the panel then remains open.
    bool granted = false;
    stepAndGoOn(QStringLiteral("Close_Button_Click"), [&] {
        granted =
            EnterMultiPasswords(QStringLiteral("Admin"), user.AdminPassword(), QStringLiteral("Job User"),
                                user.ScanPassword(), (user.ModuleState() & 1) != 0);
    });
    if (!granted) return;
    JobButtons_Frame->hide();
    // Undoes the lock that mnuScan_Click puts on the Admin menu when it shows the panel.
    menus->mnuAdmin->menuAction()->setEnabled(true);
}

// Asks for a password both to start assigning and to save. The current mode is passed as the save
// argument: on the first press it is false and assigning starts, on the second it is true and the
// choices are stored.
void Main_Form::AssignButtons_Button_Click()
{
    UserSettings_Class& user = RequireUserSettings();
    bool granted = false;
    stepAndGoOn(QStringLiteral("AssignButtons_Button_Click"), [&] {
        granted =
            EnterMultiPasswords(QStringLiteral("Admin"), user.AdminPassword(), QStringLiteral("Job User"),
                                user.ScanPassword(), (user.ModuleState() & 1) != 0);
    });
    if (granted) ToggleAssignJobButtons(m_assignJobButtons);
}

// Starts assigning when it is off, whatever the argument says. When it is on, ends it, storing the
// choices first if save is true and dropping them otherwise. The menu page has nothing to assign,
// so nothing happens there.
void Main_Form::ToggleAssignJobButtons(bool save)
{
    const QString proc = QStringLiteral("ToggleAssignJobButtons");
    UserSettings_Class& user = RequireUserSettings();
    const int32_t page = user.JobButtonPage();
    if (page < 1) return;
    // Global index of the page's first button; adding the place on the page gives the index of
    // each stored job name.
    const int32_t offset = JobButtonRules::GlobalButtonIndex(page, 0);
    if (!m_assignJobButtons) {
        stepAndGoOn(proc, [&] {
            // The choosers belong to this page, and saving writes to whatever page is stored then.
            // Paging in between would put the choices on the wrong page. ShowJobButtonPage enables
            // both buttons again.
            Prev_Job_Page_Button->setEnabled(false);
            Next_Job_Page_Button->setEnabled(false);
            for (int i = 0; i < JobButtonRules::kButtonsPerPage; ++i)
                ShowAssignJobCombo(i, offset);
            m_assignJobButtons = true;
            AssignButtons_Button->setText(QStringLiteral("&Save"));
            Close_Button->setText(QStringLiteral("&Cancel"));
            // With the mode now set, this places the choosers over their buttons and makes the
            // group boxes editable.
            JobButton_Frame_Resize();
        });
        return;
    }
    if (save) {
        // A save that did not happen is told, and the choices stay on screen to try again or
        // to cancel.
        const bool saved = step(proc, [&] {
            const AutoModeScope saving(user, false, true);
            for (int i = 0; i < JobButtonRules::kButtonsPerPage && i < AvailableJobs_ComboBox.size(); ++i) {
                // Index 0 stores an empty name, which clears the button. The loop also stops at
                // the number of choosers, in case not all of them were made.
                const QComboBox& chooser = *AvailableJobs_ComboBox[i];
                user.setJobButtonName(offset + i,
                                      chooser.currentIndex() > 0 ? chooser.currentText() : QString());
            }
            // Here the name comes first and the index second, the other way round from
            // setJobButtonName.
            user.setJobButtonGroupName(JobGroup_TextBox[0]->text(), JobButtonRules::FirstGroupIndex(page));
            user.setJobButtonGroupName(JobGroup_TextBox[1]->text(), JobButtonRules::SecondGroupIndex(page));
        });
        if (!saved) {
            SettingsBinding::TellNotSaved(QStringLiteral("The job buttons of page %1").arg(page),
                                          Err::current().description);
            return;
        }
    }
    // Reached after a good save and after a cancel, but not after a failed save.
    stepAndGoOn(proc, [&] {
        m_assignJobButtons = false;
        AssignButtons_Button->setText(QStringLiteral("&Assign"));
        Close_Button->setText(QStringLiteral("&Close"));
        // Chooser 0 is kept and only emptied and parked, because its signal was connected once in
        // connectJobButtons. The others are made and connected afresh next time.
        while (AvailableJobs_ComboBox.size() > 1)
            delete AvailableJobs_ComboBox.takeLast();
        QComboBox& first = *AvailableJobs_ComboBox[0];
        first.clear();
        first.hide();
        first.move(first.x(), -1000);
    });
    // Reads the names from the settings again: a save shows its new jobs, and a cancel gets back
    // the captions that ShowAssignJobCombo had blanked.
    ShowJobButtonPage();
}

// Puts a chooser over one button, filled with the user's jobs and set to the job stored for that
// button. The offset is the global index of the page's first button.
void Main_Form::ShowAssignJobCombo(int button, int32_t pageOffset)
{
    if (button < 0 || button >= JobButtonRules::kButtonsPerPage) return;
    // Adds choosers until the list reaches this button. The place in the list equals the button's
    // index, which positioning, saving and the click handler all rely on.
    while (AvailableJobs_ComboBox.size() <= button) {
        const int index = static_cast<int>(AvailableJobs_ComboBox.size());
        auto* chooser = new QComboBox(JobButtons_Frame);
        chooser->setObjectName(QStringLiteral("AvailableJobs_ComboBox_%1").arg(index));
        connect(chooser, &QComboBox::activated, this, [this, index] { AvailableJobs_ComboBox_Click(index); });
        AvailableJobs_ComboBox << chooser;
    }
    UserSettings_Class& user = RequireUserSettings();
    // The stored jobs; the built-in default job is no job of its own.
    QStringList jobs = user.Jobs().jobnames();
    jobs.removeIf(
        [](const QString& name) { return name.compare(DefaultItemName, Qt::CaseInsensitive) == 0; });
    // Sorted without regard to case, so that "alpha" comes before "Beta".
    std::sort(jobs.begin(), jobs.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QComboBox& chooser = *AvailableJobs_ComboBox[button];
    chooser.clear();
    chooser.addItem(kNoJob);
    chooser.addItems(jobs);
    const QString job = user.JobButtonName(pageOffset + button);
    // The match ignores case. A stored job that no longer exists gives -1, which the next line
    // turns into 0, the "(None)" entry; saving the page then clears that button.
    const int at = job.isEmpty() ? 0 : chooser.findText(job, Qt::MatchFixedString);
    chooser.setCurrentIndex(std::max(at, 0));
    PositionAssignJobCombo(button);
    chooser.setVisible(true);
    chooser.setEnabled(true);
    chooser.raise();
    // The button lies under the chooser, so it is blanked and disabled until ShowJobButtonPage
    // fills it again.
    Job_Button[button]->setText(QString());
    Job_Button[button]->setEnabled(false);
}

// Centres the chooser on its button, 20 pixels narrower. On a button at left 100 with width 345
// the chooser is 325 wide and starts at 100 + 10 = 110; its own height is kept.
void Main_Form::PositionAssignJobCombo(int button)
{
    // The last test covers buttons whose chooser has not been made.
    if (button < 0 || button >= JobButtonRules::kButtonsPerPage || button >= AvailableJobs_ComboBox.size()) return;
    QComboBox& chooser = *AvailableJobs_ComboBox[button];
    const QRect b = Job_Button[button]->geometry();
    chooser.resize(std::max(1, b.width() - 20), chooser.height());
    chooser.move(b.left() + (b.width() - chooser.width()) / 2, b.top() + (b.height() - chooser.height()) / 2);
}

// Takes the green off the button as soon as "(None)" is chosen. Nothing is stored here;
// ToggleAssignJobButtons reads the choosers when saving.
void Main_Form::AvailableJobs_ComboBox_Click(int index)
{
    if (index < 0 || index >= JobButtonRules::kButtonsPerPage || index >= AvailableJobs_ComboBox.size()) return;
    if (AvailableJobs_ComboBox[index]->currentIndex() <= 0) setNamedLook(*Job_Button[index], false);
}

// Brings the panel back after a job that did not start or left no document. It goes through the
// New Document command, so the same rules decide what is shown.
void Main_Form::JobButton_Timer_Timer()
{
    JobButton_Timer->stop();
    // A document loaded in the meantime, or an open admin dialog, keeps the panel away.
    if (!isDocumentLoaded() && !Startup().AdminDialogOpen) mnuScan_Click(1);
}

// Index 0 scans a new document, 1 is New Document, and 2 to 4 append, insert and replace; other
// values do nothing. Only New Document runs on below the switch, where it shows the job panel,
// presses the button asked for at the start, or passes on to a scan or an append.
void Main_Form::mnuScan_Click(int index)
{
    const QString proc = QStringLiteral("mnuScan_Click");
    const QString title = QApplication::applicationName();
    switch (index) {
    case 0:
        scanNewDocument();
        return;
    case 2:
        mnuAppendSelection_Click();
        return;
    case 3:
        mnuInsertSelected_Click();
        return;
    case 4:
        mnuReplaceSelected_Click();
        return;
    case 1:
        break;
    default:
        return;
    }
    VelmoraSettings_Class& root = RequireSettings();
    UserSettings_Class& user = root.UserSettings();
    // The panel is for choosing a job, so it is not shown over a loaded document.
    const bool panel = user.UseJobButtonInterface() && !isDocumentLoaded();
    // 0 means that no button is to be pressed; the number counts only in button mode.
    const int32_t number = root.ButtonMode ? root.AutoStartButtonModeNumber : 0;
    if (!panel && number < 1) {
        setWindowTitle(title + kViewerSuffix);
        // Calls itself with 0 or 2, both of which return from the switch, so it goes no deeper
        // than one level.
        mnuScan_Click(menus->mnuScan[2]->isVisible() ? 0 : 2);
        return;
    }
    // Stays -1 if the number has no place on a page; the panel is then shown and nothing is
    // pressed.
    int32_t slot = -1;
    stepAndGoOn(proc, [&] {
        setWindowTitle(title + kViewerSuffix);
        int32_t page = 0;
        if (number >= 1 && JobButtonRules::PlaceOfButtonNumber(number, &page, &slot)) {
            // Stored before the page is drawn, so that the page holding the wanted button is the
            // one on screen when it is pressed.
            user.setJobButtonPage(page);
        } else if (number >= 1) {
            Debug_Code::LogMessage(QStringLiteral("No job button %1 to press").arg(number),
                                   Debug_Code::SevereWarning);
        }
        JobButton_Frame_Resize();
        ShowJobButtonPage();
        // Locked while the panel is up; closing the panel or pressing a job's button enables it
        // again.
        menus->mnuAdmin->menuAction()->setEnabled(false);
    });
    if (number >= 1) {
        // The start's button is pressed once.
        root.ButtonMode = false;
        // Cleared before the press, because a job that fails starts the timer, which leads back
        // here. A number still set would press the same button again each time.
        root.AutoStartButtonModeNumber = 0;
        if (slot >= 0) Job_Button_Click(slot);
    }
}

// On the menu page a press only opens a page. On a job page it hides the panel, makes the button's
// job current together with its ZDX and upload, and hands over to StartJob. Whenever the job does
// not start, the timer is set to bring the panel back.
void Main_Form::Job_Button_Click(int index)
{
    if (index < 0 || index >= JobButtonRules::kButtonsPerPage) return;
    const QString proc = QStringLiteral("Job_Button_Click");
    const QString title = QApplication::applicationName();
    VelmoraSettings_Class& root = RequireSettings();
    UserSettings_Class& user = root.UserSettings();
    if (user.JobButtonPage() == 0) {
        // Menu button 0 opens page 1, as its text was taken from that page's groups.
        user.setJobButtonPage(index + 1);
        m_lastPressedJobButton = -1;
        ShowJobButtonPage();
        return;
    }
    const QString job = JobButtonRules::JobNameFromCaption(Job_Button[index]->text());
    if (job.isEmpty()) {
        setWindowTitle(title + kViewerSuffix);
        return;
    }
    stepAndGoOn(proc, [&] {
        JobButtons_Frame->hide();
        menus->mnuAdmin->menuAction()->setEnabled(true);
        m_lastPressedJobButton = index;
        // Lets the hidden panel vanish from the screen before the job, which can take long,
        // begins.
        QCoreApplication::processEvents();
        PreviousSaveFolder.clear();
        PreviousOpenFolder.clear();
    });
    bool made = false;
    // So that the message below cannot quote an error left over from something earlier.
    Err::clear();
    const bool stored = step(proc, [&] {
        // The job becomes the current job, and what it names (ZDX, upload) the current ones.
        const AutoModeScope saving(user, false, true);
        // Must come before CurrentJob is asked for, since that is what the name selects. The
        // comparison after it checks that the switch really took effect, because a call without an
        // error is not proof enough.
        user.setLastSettingName(job);
        JobSettings_Class* current = root.CurrentJob();
        made = current && current->name().compare(job, Qt::CaseInsensitive) == 0;
        if (!current) return;
        // The current ZDX is changed only for a job of type ZDX, and the current upload only if
        // the job names one that still exists; otherwise the earlier choices stay.
        if (current->IntegrationType().compare(QStringLiteral("ZDX"), Qt::CaseInsensitive) == 0)
            user.setLastZDXName(current->ZDXName());
        const QString upload = current->UploadName();
        if (!upload.isEmpty() && user.Uploads().Contains(upload)) {
            user.setLastUploadName(upload);
            // The next archive run collects its field names again. (The upload window is
            // made afresh for each use, so it has nothing to reload.)
            VelmoraArchiver_Code::ResetArchiveStore();
        }
    });
    if (!made || !stored) {
        // Half a switch would run the job with another job's ZDX or upload: nothing starts.
        Debug_Code::LogMessage(QStringLiteral("The job \"%1\" could not be made current").arg(job),
                               Debug_Code::SevereWarning);
        MsgBox(QStringLiteral("The job ") + job +
                   QStringLiteral(" was not started: the choice of the current job could not be stored") +
                   (Err::current().description.isEmpty() ? QString()
                                                         : QStringLiteral(" (") + Err::current().description + u')') +
                   QStringLiteral("."),
               MsgBoxStyle::Critical);
        JobButton_Timer->start();
        return;
    }
    stepAndGoOn(proc, [&] { setWindowTitle(title + kViewerSuffix + QStringLiteral(" - ") + job); });
    // The count starts again with each press of a job button.
    doc.DocumentsProcessed = 0;
    DropResult(step(proc,
                    [&] {
                        const AutoModeScope saving(user, false, true);
                        user.setJobButtonIndex(index);
                    }),
               "the remembered button only says where the focus starts next time");
    // On true StartJob has seen to the panel itself, so the timer is started here only on a
    // refusal.
    if (!StartJob(job)) JobButton_Timer->start();
}

// A pair counts only when both its label and its password are filled. With adminOnly just the
// admin pair is looked at, otherwise just the user pair: an admin password alone gives false when
// adminOnly is false. A failure also gives false.
bool Main_Form::TestIfUsingPasswords(const QString& adminLabel, const QString& adminPassword,
                                     const QString& userLabel, const QString& userPassword, bool adminOnly)
{
    bool result = false;
    TrapAndGoOn(QStringLiteral("Main_Form"), QStringLiteral("TestIfUsingPasswords"), [&] {
        result = adminOnly ? !adminLabel.isEmpty() && !adminPassword.isEmpty()
                           : !userLabel.isEmpty() && !userPassword.isEmpty();
    });
    return result;
}

// Checks the current job's input and output folders, then that the output folder is not also the
// disc folder of the archiver upload it names. Without a current job the answer is false.
bool Main_Form::ValidJobFolders()
{
    JobSettings_Class* job = RequireSettings().CurrentJob();
    if (!job) return false;
    if (!Globals_Code::ValidateFolderPath(job->DefInputDirectory(), QStringLiteral("Input Directory")))
        return false;
    const QString output = job->DefOutputDirectory();
    if (!Globals_Code::ValidateFolderPath(output, QStringLiteral("Output Directory"))) return false;
    UserSettings_Class& user = RequireUserSettings();
    const QString uploadName = job->UploadName();
    // Without an upload, or with a name that no longer exists, there is no second folder to
    // compare.
    if (uploadName.isEmpty() || !user.Uploads().Contains(uploadName)) return true;
    const auto upload = user.Uploads().Item(uploadName);
    const QString tab = upload->EDRMSTab().toUpper();
    if (tab != QStringLiteral("VELMORA ARCHIVER") && tab != QStringLiteral("VELMARCHIVE")) return true;
    const QString disc = upload->VelmArchiveDiscPath();
    // Both paths are made absolute and compared without regard to case, so two spellings of one
    // folder are still caught. An empty disc path cannot clash.
    if (disc.isEmpty() || FileSystem::GetAbsolutePathName(output).compare(
                              FileSystem::GetAbsolutePathName(disc), Qt::CaseInsensitive) != 0)
        return true;
    MsgBox(
        QStringLiteral("Warning: The Job Output Folder and Upload Velmora Archiver Disc path both point to "
                       "the same folder '") +
            output + u'\'' + QStringLiteral("\r\n\r\nPlease change the output path before saving."),
        MsgBoxStyle::Exclamation, QStringLiteral("Invalid Output Path"));
    return false;
}

// Runs the action set up for the current job; the caller must have made the job current, since
// jobName serves only for messages and the record of the run. False means the job was refused.
// True means its action was run, even if that brought in no document.
bool Main_Form::StartJob(const QString& jobName)
{
    const QString proc = QStringLiteral("StartJob");
    VelmoraSettings_Class& root = RequireSettings();
    UserSettings_Class& user = root.UserSettings();
    JobSettings_Class* job = root.CurrentJob();
    if (!job || !ValidJobFolders()) return false;
    stepAndGoOn(proc, [&] {
        // The current ZDX is looked up only if the job names one, so that the setting of an
        // unrelated ZDX does not mark a first document.
        ZDX_Class* zdx = job->ZDXName().isEmpty() ? nullptr : root.CurrentZDX();
        if (zdx && zdx->ShowHiddenFieldsFirstDocumentOnly()) Startup().FirstDocumentOfBatch = true;
    });
    // The names of the day's documents: a job whose day and number could not be stored
    // would name documents again that were named before, so it does not start.
    if (!step(proc, [&] {
            if (!job->UseDateAsBaseFileName()) return;
            const AutoModeScope saving(*job, false, true);
            const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + u'_';
            // The number is reset before the new date is stored. If the reset fails, the old base
            // name remains and the next start makes the same comparison again.
            if (JobButtonRules::DateBaseRestartsNumber(job->ImageBaseFilename(), today, doc.ActionName))
                job->setImageBaseNumber(1);
            job->setImageBaseFilename(today);
        })) {
        MsgBox(QStringLiteral("The job ") + jobName +
                   QStringLiteral(" was not started: the date its documents are named after could not be "
                                  "stored (") +
                   Err::current().description + QStringLiteral(")."),
               MsgBoxStyle::Critical);
        return false;
    }
    JobButtonRules::JobActionInputs in;
    in.EnableScannerProcessing = job->EnableScannerProcessing();
    in.Scanner = job->Scanner();
    in.UseADF = job->UseADF();
    in.UseNMFD = job->UseNMFD();
    in.PagesToScan = job->PagesToScan();
    in.EnableImportFileProcessing = job->EnableImportFileProcessing();
    in.EnableInputQueuePolling = job->EnableInputQueuePolling();
    in.OutputCommitDocument = job->OutputCommitDocument();
    // Comes from the running program and not from the job's settings, unlike the other inputs.
    in.ScannerChanged = Startup().ScannerChanged;
    const JobButtonRules::JobActionChoice choice = JobButtonRules::ChooseJobAction(in);
    // Recorded before the action is run, so the two refusals below are recorded and counted as
    // runs too.
    m_lastJobRun.job = jobName;
    m_lastJobRun.action = choice.action;
    m_lastJobRun.pages = choice.pages;
    m_lastJobRun.detectScannerFirst = choice.detectScannerFirst;
    ++m_lastJobRun.runs;

    // The first two cases refuse with a message and leave the panel to the caller. The scan and
    // import cases always go on to the check after the switch, which looks at whether a document
    // is loaded rather than at a result.
    switch (choice.action) {
    case JobButtonRules::JobAction::ScannerMissing:
        MsgBox(QStringLiteral(
                   "This job is currently enabled for scanning, but it does not have a scanner "
                   "configured!\r\n\r\n1. If you want to scan, please use the Admin->Jobs, Scanner "
                   "tab to select a scanner.\r\n\r\nor\r\n\r\n2. If you want to import, please use the "
                   "Admin->Jobs, Scanner tab to disable scanner processing."),
               MsgBoxStyle::Critical);
        return false;
    case JobButtonRules::JobAction::None:
        MsgBox(QStringLiteral(
                   "There are no scan, import file, import folder or commit actions set up for this job!"),
               MsgBoxStyle::Critical);
        return false;
    case JobButtonRules::JobAction::Scan:
        startScanSession(choice.pages, choice.detectScannerFirst);
        break;
    case JobButtonRules::JobAction::FileImport:
        runFileImport();
        break;
    case JobButtonRules::JobAction::FolderImport:
        runFolderImport();
        break;
    case JobButtonRules::JobAction::Commit:
        // The job did not run: the panel comes back as after a failed start.
        if (!runCommit(*job)) return false;
        break;
    }
    // A run that left no document brings the panel back.
    if (user.UseJobButtonInterface() && !isDocumentLoaded()) JobButton_Timer->start();
    return true;
}

// Returns nothing, not even when detection fails; StartJob sees afterwards that no document is
// loaded and brings the panel back.
void Main_Form::startScanSession(int32_t pages, bool detectScannerFirst)
{
    // Detection is run only when the chosen action asks for it, and scanning does not begin if it
    // fails.
    if (detectScannerFirst && !ScanImport_Code::DetectScannerCapabilities(twnTwain())) {
        MsgBox(QStringLiteral("Error detecting scanner, scanner did not initialise properly!"),
               MsgBoxStyle::Critical);
        ScreenPointer::set(ScreenPointer::Default);
        return;
    }
    // A refusal or a failed acquisition is told by the session; the panel comes back when no
    // document is left (StartJob).
    DropResult(StartScanning(0, pages), "the session tells its own refusal or failure");
}

void Main_Form::runFileImport()
{
    DropResult(FileImport(), "false means no pages came in; the import tells why and the panel comes back");
}

void Main_Form::runFolderImport()
{
    DropResult(FolderImport(), "false means no document is loaded; the run tells its failures and the panel comes back");
}

// Commits the job's files with naming prompts and a progress window. It returns true even when
// some files were not committed, so StartJob treats the job as run.
bool Main_Form::runCommit(JobSettings_Class& job)
{
    doc.BlankPagesDeleted = -1;
    // The hooks keep a pointer to this local object, so it has to live until CommitFiles has
    // returned.
    NamingPrompts_Dialogs prompts(this);
    Profile_Code::CommitHooks hooks;
    hooks.prompts = &prompts;
    // A negative value closes the progress window. The first other value creates it, and later
    // ones only move the bar.
    hooks.progress = [this](int32_t value, int32_t maximum) {
        if (value < 0) {
            StatusDisplay_Form::unload();
            return;
        }
        if (!StatusDisplay_Form::loaded()) {
            // Maximum and caption are set before instance() is first called for this window.
            StatusDisplay_Form::mnMax = maximum;
            StatusDisplay_Form::mcCaption = QStringLiteral("Commit Files ... Please Wait");
            StatusDisplay_Form::instance().showOwnedBy(this);
        }
        QProgressBar* bar = StatusDisplay_Form::instance().prgProgress;
        // A range of 0 to 0 would turn the bar into a busy indicator, hence at least 1. The value
        // is cut to the maximum because the bar ignores values outside its range: 12 of 10 shows
        // as 10.
        bar->setMaximum(std::max(maximum, 1));
        bar->setValue(std::min(value, bar->maximum()));
    };
    // What could not be committed has been named to the operator; the job has run.
    DropResult(Profile_Code::CommitFiles(job, hooks), "each file not committed is logged and named to the operator");
    return true;
}
