#include "forms/CustomMsgBox_Dialog.h"

#include "forms/FormControls_Code.h"
#include "forms/MessageIcon.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

CustomMsgBox_Dialog::CustomMsgBox_Dialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CustomMsgBox_Dialog"));
    setWindowTitle(QApplication::applicationName());

    MessageIcon::CreateLabels(*this, Icon_Image, Message_Label, 320);

    const QString captions[] = {QStringLiteral("&Selected"), QStringLiteral("&All"),
                                QStringLiteral("&Cancel")};
    QPushButton** buttons[] = {&Left_Button, &Middle_Button, &Right_Button};
    const char* names[] = {"Left_Button", "Middle_Button", "Right_Button"};
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (int i = 0; i < 3; ++i) {
        QPushButton* b = new QPushButton(captions[i], this);
        b->setObjectName(QString::fromLatin1(names[i]));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] {
            m_answer = i + 1;
            hide();
        });
        row->addWidget(b);
        *buttons[i] = b;
    }
    Left_Button->setDefault(true);
    row->addStretch();

    MessageIcon::LayOut(*this, Icon_Image, Message_Label, row);

    FormControls_Code::PositionFormFromSettings(*this, QStringLiteral("MsgBox1"), false);
}

CustomMsgBox_Dialog::~CustomMsgBox_Dialog()
{
    FormControls_Code::SaveFormPosition(*this, QStringLiteral("Msgbox1"));
}

void CustomMsgBox_Dialog::gxMsgBox(const QString& message, const QString& leftCaption,
                                   const QString& middleCaption, const QString& rightCaption, int32_t& result,
                                   int32_t icon)
{
    Message_Label->setText(message);
    Left_Button->setText(leftCaption);
    Middle_Button->setText(middleCaption);
    Right_Button->setText(rightCaption);
    DropResult(MessageIcon::Apply(*Icon_Image, icon), "a style without an icon hides the label");
    m_answer = 0;
    ShowModal(*this);
    if (m_answer != 0) result = m_answer;
}
