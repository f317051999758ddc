/*
 * Fills the About window once, in its constructor, and keeps its screen position between showings.
 * The constructor first sets fixed texts, then runs load steps that place the window and replace
 * or extend those texts with the start mode, the computer, the user and the version. Closing by
 * the button, Escape or the close box ends in done, which stores the position under the key the
 * constructor read it from.
 */
#include "forms/About_Form.h"
#include "forms/FormControls_Code.h"

#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kAboutFormModule = QStringLiteral("About_Form");
const QString kFormLoad = QStringLiteral("Form_Load");
} // namespace

About_Form::About_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("About_Form"));
    setWindowTitle(QStringLiteral("About"));

    lblProduct = new QLabel(QApplication::applicationName(), this);
    lblProduct->setObjectName(QStringLiteral("lblProduct"));
    QFont big = lblProduct->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    lblProduct->setFont(big);
    lblVersion = new QLabel(QStringLiteral("Released 14 March 2025"), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblComputer = new QLabel(this);
    lblComputer->setObjectName(QStringLiteral("lblComputer"));
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);
    connect(cmdClose, &QPushButton::clicked, this, &About_Form::cmdClose_Click);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblProduct);
    layout->addWidget(lblVersion);
    layout->addWidget(lblComputer);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);

    // Load.
    TrapAndGoOn(kAboutFormModule, kFormLoad, [this] { PositionFromSettings(); });
    TrapAndGoOn(kAboutFormModule, kFormLoad, [this] { setWindowTitle(Caption()); });
    TrapAndGoOn(kAboutFormModule, kFormLoad, [this] {
        const VelmoraSettings_Class& s = RequireSettings();
        lblComputer->setText(QStringLiteral("Running on PC:  ") + s.ComputerName() +
                             QStringLiteral("       Logged on as:  ") + s.Username());
    });
    // Puts the version in front of the text already in the label, so it has to run after that text
    // is set and only once: a second run would show the version twice.
    TrapAndGoOn(kAboutFormModule, kFormLoad, [this] {
        lblVersion->setText(QStringLiteral("Version:  %1.%2.%3    ")
                                .arg(VELMORA_VERSION_MAJOR)
                                .arg(VELMORA_VERSION_MINOR)
                                .arg(VELMORA_VERSION_PATCH) +
                            lblVersion->text());
    });
}

About_Form::~About_Form() = default;

QString About_Form::Caption()
{
    const QString title = QApplication::applicationName();
    QString caption = title + QStringLiteral(" - About ") + title;
    // Null while no settings are loaded; the caption then carries no suffix. Edit or batch mode is
    // tested first and wins over no-batch mode. With the application name X, no-batch mode alone
    // gives "X - About X Viewer".
    if (const VelmoraSettings_Class* s = SettingsIfLoaded()) {
        if (s->EditMode || s->BatchMode)
            caption += QStringLiteral(" for ") + QStringLiteral("PowerDOCS");
        else if (s->NoBatchMode)
            caption += QStringLiteral(" Viewer");
    }
    return caption;
}

void About_Form::PositionFromSettings()
{
    FormControls_Code::PositionFormFromSettings(*this, QLatin1StringView(PositionKey), true);
}

void About_Form::SavePosition()
{
    FormControls_Code::SaveFormPosition(*this, QLatin1StringView(PositionKey));
}

void About_Form::cmdClose_Click()
{
    // Hiding and handling the pending events first lets the windows behind repaint before done
    // stores the position.
    hide();
    QCoreApplication::processEvents();
    done(QDialog::Accepted);
}

void About_Form::done(int result)
{
    // Comes before the base class call, which hides the window and emits finished, so whoever
    // reacts to that signal finds the position stored.
    SavePosition();
    QDialog::done(result);
}
