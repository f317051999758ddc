/*
 * Asks for the output folder, base file name and next number of a job and hands back checked
 * values. Prompt() keeps the caller's values in three members and shows them; done() checks the
 * entries on OK and only then overwrites those members, which the getters read. The same members
 * feed the Defaults button, so they must not change while the window is open. Typed keys are
 * filtered on the way in, but pasted text is not, which is why done() checks again.
 */
#include "forms/JobOutputSettings_Prompt.h"

#include "forms/DialogButtons.h"
#include "forms/FormControls_Code.h"
#include "forms/Form_Code_KeyFilters.h"
#include "forms/Form_Code_TextBoxes.h"
#include "foundation/AppError.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "platform/system/FileSystem.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QApplication>
#include <QKeyEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

JobOutputSettings_Prompt::JobOutputSettings_Prompt(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("JobOutputSettings_Prompt"));
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" - Prompt For Job Output Settings"));
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    lblOutputFolder = label("lblOutputFolder", QStringLiteral("Output Folder:"));
    DefaultOutputFolder_TextBox = edit("DefaultOutputFolder_TextBox");
    lblBaseFileName = label("lblBaseFileName", QStringLiteral("Base File Name:"));
    ImageBaseFilename_TextBox = edit("ImageBaseFilename_TextBox");
    lblNextNumber = label("lblNextNumber", QStringLiteral("Next Number:"));
    ImageNextNumber_TextBox = edit("ImageNextNumber_TextBox");
    lblOutputFolder->setBuddy(DefaultOutputFolder_TextBox);
    lblBaseFileName->setBuddy(ImageBaseFilename_TextBox);
    lblNextNumber->setBuddy(ImageNextNumber_TextBox);
    Browse_Button = new QPushButton(QStringLiteral("..."), this);
    Browse_Button->setObjectName(QStringLiteral("Browse_Button"));
    const DialogButtons dialogButtons = MakeDialogButtons(this);
    OK_Button = dialogButtons.accept;
    Cancel_Button = dialogButtons.cancel;
    // Both buttons end in done(), as Escape does, so the checks and the saving of the position sit
    // there and not in the click handlers.
    connect(OK_Button, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    Defaults_Button = new QPushButton(QStringLiteral("&Defaults"), this);
    Defaults_Button->setObjectName(QStringLiteral("Defaults_Button"));
    connect(Defaults_Button, &QPushButton::clicked, this, &JobOutputSettings_Prompt::showDefaults);
    connect(Browse_Button, &QPushButton::clicked, this, [this] {
        TrapAndGoOn(QStringLiteral("JobOutputSettings_Prompt"), QStringLiteral("Browse_Button_Click"), [this] {
            // There may be no current job; an empty folder is passed on then.
            JobSettings_Class* job = RequireSettings().CurrentJob();
            const QString jobFolder = job ? job->DefOutputDirectory() : QString();
            Form_Code::FolderDialogForTextBox(
                *DefaultOutputFolder_TextBox, jobFolder,
                FileSystem::BuildPath(RequireUserSettings().ApplicationDataPath(), QStringLiteral("Output")),
                QStringLiteral("Select Output Directory"), this);
        });
    });
    // The filter sees a key before the box does, which lets it drop a character before it appears.
    for (QLineEdit* box : {DefaultOutputFolder_TextBox, ImageBaseFilename_TextBox, ImageNextNumber_TextBox})
        box->installEventFilter(this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblOutputFolder, 0, 0);
    grid->addWidget(DefaultOutputFolder_TextBox, 0, 1);
    grid->addWidget(Browse_Button, 0, 2);
    grid->addWidget(lblBaseFileName, 1, 0);
    grid->addWidget(ImageBaseFilename_TextBox, 1, 1, 1, 2);
    grid->addWidget(lblNextNumber, 2, 0);
    grid->addWidget(ImageNextNumber_TextBox, 2, 1, 1, 2);
    QHBoxLayout* buttons = dialogButtons.row;
    buttons->insertWidget(0, Defaults_Button);
    TrapAndGoOn(QStringLiteral("JobOutputSettings_Prompt"), QStringLiteral("Form_Load"), [this] {
        FormControls_Code::PositionFormFromSettings(*this, QLatin1StringView(PositionKey), false);
    });
    grid->addLayout(buttons, 3, 0, 1, 3);
    // Comes last because sizeHint() has to take in all the rows of the grid.
    resize(480, sizeHint().height());
}

bool JobOutputSettings_Prompt::Prompt(const QString& outputFolder, const QString& baseFileName,
                                      const QString& nextNumber)
{
    m_folder = outputFolder;
    m_baseName = baseFileName;
    m_nextNumber = nextNumber;
    showDefaults();
    // True only when the entries passed the checks in done(); a refused OK keeps the modal loop
    // going.
    return ShowModal(*this) == QDialog::Accepted;
}

void JobOutputSettings_Prompt::showDefaults()
{
    // Also the Defaults button's action: whatever was typed is replaced by the values given to
    // Prompt().
    DefaultOutputFolder_TextBox->setText(m_folder);
    ImageBaseFilename_TextBox->setText(m_baseName);
    ImageNextNumber_TextBox->setText(m_nextNumber);
}

// After an accepted prompt the getters give the checked entries; after Cancel they still give what
// the caller passed in.
QString JobOutputSettings_Prompt::DefaultOutputFolder() const
{
    return m_folder;
}

QString JobOutputSettings_Prompt::ImageBaseFilename() const
{
    return m_baseName;
}

QString JobOutputSettings_Prompt::ImageNextNumber() const
{
    return m_nextNumber;
}

bool JobOutputSettings_Prompt::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Keys without text, such as the arrows, go on to the box unfiltered.
        if (!text.isEmpty()) {
            const int32_t code = text.at(0).unicode();
            // A filter result of 0 means the character is refused. Returning true then ends the
            // event here, so the box never receives it.
            if (watched == ImageNextNumber_TextBox) return Form_Code::FilterKeyDigits(code, false) == 0;
            if (watched == DefaultOutputFolder_TextBox || watched == ImageBaseFilename_TextBox)
                return Form_Code::FilterKeyNoQuotes(code, true) == 0;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void JobOutputSettings_Prompt::done(int result)
{
    // Cancel skips all checks. On OK, each return below leaves before QDialog::done(), which is
    // what keeps the window open for a correction.
    if (result == QDialog::Accepted) {
        // Written back to the boxes, so the operator sees the text that is checked and kept.
        for (QLineEdit* box : {DefaultOutputFolder_TextBox, ImageBaseFilename_TextBox, ImageNextNumber_TextBox})
            box->setText(box->text().trimmed());
        // Has to come before the conversion, which would report an empty text as no number.
        if (ImageNextNumber_TextBox->text().isEmpty()) ImageNextNumber_TextBox->setText(QStringLiteral("0"));
        // A pasted text that is no number would reach the job as 0.
        bool number = false;
        // "12a" and a number too large for an int fail the conversion; "-1" converts and is
        // refused by the test for negative values.
        const int value = ImageNextNumber_TextBox->text().toInt(&number);
        if (!number || value < 0) {
            MsgBox(QStringLiteral("The next number must be a whole number of 0 or more."), MsgBoxStyle::Exclamation);
            ImageNextNumber_TextBox->setFocus();
            return;
        }
        const QString folder = DefaultOutputFolder_TextBox->text();
        if (folder.isEmpty() || !FileSystem::FolderExists(folder)) {
            if (MsgBox(QStringLiteral("The Output Directory does not exist! Create it?"), MsgBoxStyle::YesNo) !=
                MsgBoxResult::Yes)
                return;
            QString reason;
            try {
                // An empty folder takes the same path as a failed creation, so the message below
                // has a reason to show.
                if (folder.isEmpty()) throw AppError(0, QString(), QStringLiteral("No folder was given."));
                Common_Functions::MakeDirectoryTree(folder, false);
            } catch (const std::exception& e) {
                Err::trap(e);
                reason = Err::current().description;
            }
            // The folder is looked up again instead of relying on the absence of an exception. If
            // it is missing and nothing was thrown, the reason is empty and "unknown error" is
            // shown.
            if (folder.isEmpty() || !FileSystem::FolderExists(folder)) {
                // A folder that is not there cannot take the output: the window stays open.
                MsgBox(QStringLiteral("The Output Directory could not be created: ") +
                           (reason.isEmpty() ? QStringLiteral("unknown error") : reason),
                       MsgBoxStyle::Critical);
                DefaultOutputFolder_TextBox->setFocus();
                return;
            }
        }
        // Reached only when every check has passed, so a refused OK leaves the defaults intact.
        m_folder = folder;
        m_baseName = ImageBaseFilename_TextBox->text();
        // Kept as text, not as the converted value: "007" stays "007".
        m_nextNumber = ImageNextNumber_TextBox->text();
    }
    // Runs on OK and Cancel alike, before the window closes, and is trapped so that a failure to
    // save the position cannot prevent closing.
    TrapAndGoOn(QStringLiteral("JobOutputSettings_Prompt"), QStringLiteral("Form_Unload"),
         [this] { FormControls_Code::SaveFormPosition(*this, QLatin1StringView(PositionKey)); });
    QDialog::done(result);
}
