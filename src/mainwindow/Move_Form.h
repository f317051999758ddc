#pragma once
// "Move Pages": moves a block of consecutive pages of the working document to another
// place. The three boxes take digits only; a zero is refused at once, and "&Move" checks
// the block against the document before the main window moves the pages. A refused move
// leaves the dialog open; a move closes it. Its position is kept under "Move".

#include <QDialog>

#include <cstdint>

class Main_Form;
class QLabel;
class QLineEdit;
class QPushButton;

class Move_Form : public QDialog
{
    Q_OBJECT
public:
    explicit Move_Form(Main_Form& owner);
    ~Move_Form() override;

    int32_t mnTotalPages = 0;

    QLineEdit* txtStartingPage = nullptr;
    QLineEdit* txtNumPages = nullptr;
    QLineEdit* txtMoveToPage = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* cmdMove = nullptr;
    QPushButton* cmdExit = nullptr;

    void done(int result) override;

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void txtStartingPage_Change();
    void txtNumPages_Change();
    void txtMoveToPage_Change();
    // A box's change: a zero is refused with message (the box gets reset and the focus);
    // a number too large for the box is refused with tooLarge.
    void checkBox(QLineEdit* box, const QString& zeroMessage, const QString& reset, const QString& tooLarge);
    void cmdMove_Click();

    Main_Form& m_owner;
};
