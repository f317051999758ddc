#include "forms/JobOutputSettings_Prompt.h"

#include "forms/DialogButtons.h"
#include "foundation/MsgBox.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

JobOutputSettings_Prompt::JobOutputSettings_Prompt(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("JobOutputSettings_Prompt"));
    setWindowTitle(QStringLiteral("Job Output Settings"));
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
    connect(OK_Button, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    connect(Browse_Button, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, lblOutputFolder->text(),
                                                                 DefaultOutputFolder_TextBox->text());
        if (!folder.isEmpty()) DefaultOutputFolder_TextBox->setText(folder);
    });

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblOutputFolder, 0, 0);
    grid->addWidget(DefaultOutputFolder_TextBox, 0, 1);
    grid->addWidget(Browse_Button, 0, 2);
    grid->addWidget(lblBaseFileName, 1, 0);
    grid->addWidget(ImageBaseFilename_TextBox, 1, 1, 1, 2);
    grid->addWidget(lblNextNumber, 2, 0);
    grid->addWidget(ImageNextNumber_TextBox, 2, 1, 1, 2);
    QHBoxLayout* buttons = dialogButtons.row;
    grid->addLayout(buttons, 3, 0, 1, 3);
    resize(480, sizeHint().height());
}

bool JobOutputSettings_Prompt::Prompt(const QString& outputFolder, const QString& baseFileName,
                                      const QString& nextNumber)
{
    DefaultOutputFolder_TextBox->setText(outputFolder);
    ImageBaseFilename_TextBox->setText(baseFileName);
    ImageNextNumber_TextBox->setText(nextNumber);
    return ShowModal(*this) == QDialog::Accepted;
}

QString JobOutputSettings_Prompt::DefaultOutputFolder() const
{
    return DefaultOutputFolder_TextBox->text().trimmed();
}

QString JobOutputSettings_Prompt::ImageBaseFilename() const
{
    return ImageBaseFilename_TextBox->text();
}

QString JobOutputSettings_Prompt::ImageNextNumber() const
{
    return ImageNextNumber_TextBox->text().trimmed();
}

void JobOutputSettings_Prompt::done(int result)
{
    if (result == QDialog::Accepted) {
        bool number = false;
        const int value = ImageNextNumber().toInt(&number);
        if (!number || value < 0) {
            MsgBox(QStringLiteral("The next number must be a whole number of 0 or more."),
                   MsgBoxStyle::Exclamation);
            ImageNextNumber_TextBox->setFocus();
            return;
        }
        if (DefaultOutputFolder().isEmpty()) {
            MsgBox(QStringLiteral("Please enter an output folder."), MsgBoxStyle::Exclamation);
            DefaultOutputFolder_TextBox->setFocus();
            return;
        }
    }
    QDialog::done(result);
}
