/*
 * Builds a small modal question from a label, a line edit and a standard button box, and hands
 * back what was typed. InputBox makes a dialog for a single question, and Ask runs it: it fills
 * the widgets, shows them through ShowModal and then reads the line edit. Cancelling gives an
 * empty text, and so does accepting an emptied box, so a caller that tests for emptiness treats
 * both alike.
 */
#include "forms/InputBox_Dialog.h"

#include "foundation/MsgBox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

InputBox_Dialog::InputBox_Dialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("InputBox_Dialog"));
    lblPrompt = new QLabel(this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lblPrompt->setWordWrap(true);
    txtInput = new QLineEdit(this);
    txtInput->setObjectName(QStringLiteral("txtInput"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    layout->addWidget(txtInput);
    layout->addWidget(buttons);
    setMinimumWidth(360);
}

QString InputBox_Dialog::Ask(const QString& prompt, const QString& title, const QString& defaultAnswer)
{
    lblPrompt->setText(prompt);
    setWindowTitle(title);
    txtInput->setText(defaultAnswer);
    // Selected after setText, which would clear a selection. The first key typed then replaces the
    // default answer, while OK alone returns it unchanged.
    txtInput->selectAll();
    txtInput->setFocus();
    if (ShowModal(*this) != QDialog::Accepted) return QString();
    return txtInput->text();
}

QString InputBox(QWidget* parent, const QString& prompt, const QString& title, const QString& defaultAnswer)
{
    InputBox_Dialog dialog(parent);
    return dialog.Ask(prompt, title, defaultAnswer);
}
