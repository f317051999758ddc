#pragma once
// The start-up hints: a few pointers for new users, shown after start-up until the user
// ticks "Don't show me these startup hints anymore".

#include <QDialog>
#include <QList>

class QCheckBox;
class QLabel;
class QPushButton;

class StartupHints_Form : public QDialog
{
    Q_OBJECT
public:
    explicit StartupHints_Form(QWidget* parent = nullptr);
    ~StartupHints_Form() override;

    // Closing (by "&Next", the close box or Escape) stores whether the hints show again.
    void done(int result) override;

    // One button per hint, beside its label; the buttons only show the key or command,
    // except " &Import Folder", which closes the window and asks for the current job's
    // folder import (ImportFolderChosen). The first hint has no button.
    QList<QPushButton*> cmdHint; // cmdHint_1 .. cmdHint_8
    QList<QLabel*> lblHint;      // lblHint_0 .. lblHint_8
    QCheckBox* chkDontShow = nullptr;
    QPushButton* cmdNext = nullptr;

    // " &Import Folder" closed the window: the caller runs the folder import.
    [[nodiscard]] bool ImportFolderChosen() const { return m_importFolderChosen; }

    // The settings key of the window's place.
    static constexpr const char* PositionKey = "ShowStartupHints";

private:
    // Window place: restored from PositionKey when the window loads
    // (FormControls_Code::PositionFormFromSettings(*this, PositionKey, true)) and stored
    // under it when it closes (FormControls_Code::SaveFormPosition(*this, PositionKey)).
    void PositionFromSettings();
    void SavePosition();
    void StoreShowHints();

    bool m_importFolderChosen = false;
};
