#pragma once
// The row of a dialog's two closing buttons: the default button (OK, or another caption)
// and Cancel, pushed to the right.

#include <QString>

class QHBoxLayout;
class QPushButton;
class QWidget;

struct DialogButtons
{
    QPushButton* accept = nullptr; // the default button
    QPushButton* cancel = nullptr; // "&Cancel", object name "Cancel_Button"
    QHBoxLayout* row = nullptr;    // stretch, accept, cancel: for the owner's layout
};

// Makes both buttons as children of owner, the default one with the caption and object
// name given.
DialogButtons MakeDialogButtons(QWidget* owner, const QString& acceptCaption = QStringLiteral("&OK"),
                                const QString& acceptName = QStringLiteral("OK_Button"));
