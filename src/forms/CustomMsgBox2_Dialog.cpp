#include "forms/CustomMsgBox2_Dialog.h"

#include "forms/FormControls_Code.h"
#include "forms/MessageIcon.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

CustomMsgBox2_Dialog::CustomMsgBox2_Dialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CustomMsgBox2_Dialog"));
    setWindowTitle(QStringLiteral("Velmora"));

    MessageIcon::CreateLabels(*this, Icon_Image, Message_Label, 360);

    const QString captions[] = {QStringLiteral("&Keep"), QStringLiteral("&Release"),
                                QStringLiteral("&Delete"), QStringLiteral("&Cancel")};
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(captions[i], this);
        b->setObjectName(QStringLiteral("cmdButton_%1").arg(i));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] {
            m_answer = i;
            hide();
        });
        row->addWidget(b);
        cmdButton << b;
    }
    row->addStretch();

    MessageIcon::LayOut(*this, Icon_Image, Message_Label, row);

    FormControls_Code::PositionFormFromSettings(*this, QStringLiteral("MsgBox2"), false);
}

CustomMsgBox2_Dialog::~CustomMsgBox2_Dialog()
{
    FormControls_Code::SaveFormPosition(*this, QStringLiteral("Msgbox2"));
}

int32_t CustomMsgBox2_Dialog::ShowDialog(const QString& prompt, const QStringList& captions, int32_t style,
                                         int32_t defaultButton, int32_t cancelButton, int32_t enabledButtons)
{
    ScreenPointer::PushedPointer pointer(ScreenPointer::Hourglass);
    if (enabledButtons == -1) enabledButtons = 15;
    m_answer = cancelButton;
    m_cancelButton = cancelButton;
    for (int i = 0; i < cmdButton.size(); ++i) {
        QPushButton* b = cmdButton[i];
        b->setText(captions.value(i));
        b->setDefault(i == defaultButton);
        b->setEnabled((enabledButtons & (1 << i)) != 0);
    }
    Message_Label->setText(prompt);
    DropResult(MessageIcon::Apply(*Icon_Image, style), "a style without an icon hides the label");
    QCoreApplication::processEvents();
    pointer.change(ScreenPointer::Arrow);
    ShowModal(*this);
    return m_answer + 1;
}

void CustomMsgBox2_Dialog::keyPressEvent(QKeyEvent* event)
{
    // Escape presses the cancel button (when there is one and it is enabled).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (m_cancelButton >= 0 && m_cancelButton < cmdButton.size() &&
            cmdButton[m_cancelButton]->isEnabled())
            cmdButton[m_cancelButton]->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
