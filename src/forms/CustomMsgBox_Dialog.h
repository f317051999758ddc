#pragma once
// A message with three buttons captioned by the caller (designed "&Selected", "&All"
// and "&Cancel") and an optional icon. A button hides the window, so the answer stays
// readable until the caller deletes it. Its position is kept under "MsgBox1".

#include <QDialog>
#include <cstdint>

class QLabel;
class QPushButton;

class CustomMsgBox_Dialog : public QDialog
{
    Q_OBJECT
public:
    explicit CustomMsgBox_Dialog(QWidget* parent = nullptr);
    ~CustomMsgBox_Dialog() override;

    // Shows the message modally. result becomes 1, 2 or 3 for the left, middle or right
    // button, and stays as it was when the window is closed otherwise. icon: 16, 48 or
    // 64, any other value shows none.
    void gxMsgBox(const QString& message, const QString& leftCaption, const QString& middleCaption,
                  const QString& rightCaption, int32_t& result, int32_t icon);

    QLabel* Icon_Image = nullptr;
    QLabel* Message_Label = nullptr;
    QPushButton* Left_Button = nullptr;
    QPushButton* Middle_Button = nullptr;
    QPushButton* Right_Button = nullptr;

private:
    int32_t m_answer = 0;
};
