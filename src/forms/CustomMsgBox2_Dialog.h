#pragma once
// A message with up to four buttons (designed "&Keep", "&Release", "&Delete" and
// "&Cancel"), captioned, enabled, made default and made the cancel button (Escape) by
// the caller. A button hides the window. Its position is kept under "MsgBox2".

#include <QDialog>
#include <QList>
#include <QStringList>
#include <cstdint>

class QLabel;
class QPushButton;

class CustomMsgBox2_Dialog : public QDialog
{
    Q_OBJECT
public:
    explicit CustomMsgBox2_Dialog(QWidget* parent = nullptr);
    ~CustomMsgBox2_Dialog() override;

    // Shows the prompt modally and returns the number of the button pressed plus 1;
    // closing the window without a button gives cancelButton + 1. captions: buttons 0 to
    // 3; style: 16, 48 or 64 for an icon, any other value none; enabledButtons: bit 2^i
    // enables button i, -1 all four.
    int32_t ShowDialog(const QString& prompt, const QStringList& captions, int32_t style,
                       int32_t defaultButton, int32_t cancelButton, int32_t enabledButtons);

    QLabel* Icon_Image = nullptr;
    QLabel* Message_Label = nullptr;
    QList<QPushButton*> cmdButton; // cmdButton_0 .. cmdButton_3

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int32_t m_answer = 0;
    int32_t m_cancelButton = -1;
};
