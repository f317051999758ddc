#pragma once
// The About window: the program's version and release date, the computer it runs on and
// the user logged on.

#include <QDialog>

class QLabel;
class QPushButton;

class About_Form : public QDialog
{
    Q_OBJECT
public:
    explicit About_Form(QWidget* parent = nullptr);
    ~About_Form() override;

    // The caption for the present start mode: the title, " - About " and the title, then
    // " for PowerDOCS" in the library's edit and batch modes or " Viewer" in its no-batch
    // mode.
    static QString Caption();

    // Closing (by "&Close" or the close box) stores the window's place.
    void done(int result) override;

    QLabel* lblProduct = nullptr;
    QLabel* lblVersion = nullptr; // its design text is the release date
    QLabel* lblComputer = nullptr;
    QPushButton* cmdClose = nullptr;

    // The settings key of the window's place.
    static constexpr const char* PositionKey = "About";

private:
    // Window place: restored from PositionKey when the window loads
    // (FormControls_Code::PositionFormFromSettings(*this, PositionKey, true)) and stored
    // under it when it closes (FormControls_Code::SaveFormPosition(*this, PositionKey)).
    void PositionFromSettings();
    void SavePosition();
    void cmdClose_Click();
};
