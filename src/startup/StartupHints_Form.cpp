/*
 * Builds the hints dialog from a table, one grid row per entry, and on closing stores its place
 * and whether it is to be shown again. Next, the close box, Escape and the import button all end
 * in done(), which is why the storing sits there. The import button does not import anything
 * itself: it sets a flag and closes, and the caller reads ImportFolderChosen afterwards.
 */
#include "startup/StartupHints_Form.h"
#include "forms/FormControls_Code.h"

#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
// One row of the dialog. An entry without a button lets its text span both grid columns.
struct Hint
{
    const char* button; // nullptr: no button
    const char* text;
};

// The order matters: the constructor finds the import button by its position among the entries
// that have a button. Moving, adding or removing a button entry before it means changing that
// index too.
constexpr Hint kHints[] = {
    {nullptr, "Are you a new user? These hints will help you get started!"},
    {"&Scan", "To scan in documents from a TWAIN compliant scanner, press the Scan button."},
    {" &Import Folder", "To import documents from a fixed directory, press the Import Folder button. "},
    {"Import File", "To selectively import files from different directories, press the Import File button."},
    {"F2", "Press the F2 function key to run a job type. "},
    {"F6", "Press the F6 function key to configure a job type. Use each of the tabs (Scan, Enhancement, "
           "Profiling and Output) to configure the job settings. "},
    {"F4", "Press the F4 function key to profile (output) the currently selected document."},
    {"File -> Open", "Use the File menu Open option to view a job's recent output files."},
    {"F1", "Press the F1 function key, or use the Help menu User Guide option to view the user guide for "
           "more useful information."},
};
} // namespace

StartupHints_Form::StartupHints_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("StartupHints_Form"));

    auto* grid = new QGridLayout(this);
    int row = 0;
    for (const Hint& hint : kHints) {
        auto* label = new QLabel(QString::fromUtf8(hint.text), this);
        // Object names follow the row, while the lists follow the order of insertion. The first
        // row has no button, so the button in row 2 is named cmdHint_2 but is cmdHint.at(1).
        label->setObjectName(QStringLiteral("lblHint_%1").arg(row));
        label->setWordWrap(true);
        lblHint.push_back(label);
        if (hint.button) {
            auto* button = new QPushButton(QString::fromUtf8(hint.button), this);
            button->setObjectName(QStringLiteral("cmdHint_%1").arg(row));
            // Buttons in a QDialog are auto-default, so a focused hint button would take the Enter
            // key; switched off, Enter stays with Next.
            button->setAutoDefault(false);
            cmdHint.push_back(button);
            grid->addWidget(button, row, 0);
            grid->addWidget(label, row, 1);
        } else {
            grid->addWidget(label, row, 0, 1, 2);
        }
        ++row;
    }
    grid->setColumnStretch(1, 1);

    chkDontShow = new QCheckBox(QStringLiteral("Don't show me these startup hints anymore"), this);
    chkDontShow->setObjectName(QStringLiteral("chkDontShow"));
    cmdNext = new QPushButton(QStringLiteral("&Next"), this);
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    cmdNext->setDefault(true);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkDontShow);
    bottom->addStretch();
    bottom->addWidget(cmdNext);
    // After the loop row is the number of hints, 9 here, which is the first free grid row.
    grid->addLayout(bottom, row, 0, 1, 2);
    connect(cmdNext, &QPushButton::clicked, this, &QWidget::close);
    // The hint's own button does what it names, once the hints are closed.
    connect(cmdHint.at(1), &QPushButton::clicked, this, [this] {
        // The flag is set before accept(), so it already holds when done() runs and when the
        // caller looks at it.
        m_importFolderChosen = true;
        accept();
    });

    // Load.
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" - Startup Hints"));
    // Comes last, when all the widgets are in the layout.
    PositionFromSettings();
}

StartupHints_Form::~StartupHints_Form() = default;

void StartupHints_Form::PositionFromSettings()
{
    FormControls_Code::PositionFormFromSettings(*this, QLatin1StringView(PositionKey), true);
}

void StartupHints_Form::SavePosition()
{
    FormControls_Code::SaveFormPosition(*this, QLatin1StringView(PositionKey));
}

void StartupHints_Form::done(int result)
{
    // The place is taken and the choice stored before QDialog::done hides the window, so a message
    // about a failed save appears while the hints are still open.
    SavePosition();
    StoreShowHints();
    QDialog::done(result);
}

void StartupHints_Form::StoreShowHints()
{
    UserSettings_Class* loaded = UserSettingsIfLoaded();
    // Without loaded user settings there is nowhere to keep the choice, and the dialog closes
    // without a message.
    if (!loaded) return;
    UserSettings_Class& user = *loaded;
    // With AutoSave on the key is written to the file at once.
    const AutoModeScope saving(user, false, true);
    // The stored value is the opposite of the tick: box ticked means false. The box starts
    // unticked, so closing without touching it stores true. A failed save is reported, and the
    // dialog closes all the same.
    if (!Trap(QStringLiteral("StartupHints_Form"), QStringLiteral("Form_Unload"),
              [&] { user.setShowStartupHints(!chkDontShow->isChecked()); }))
        MsgBox(QStringLiteral("Your choice about the start-up hints could not be saved: ") +
                   Err::current().description,
               MsgBoxStyle::Exclamation, QStringLiteral("Settings Not Saved"));
}
