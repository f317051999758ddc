#pragma once
// The source-selection dialog: the installed scanners by name, the current one selected.
// OK (or a double click) chooses the selected scanner; Cancel, or OK with none selected,
// chooses none.

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

class SelectSource_Form : public QDialog
{
    Q_OBJECT
public:
    explicit SelectSource_Form(QWidget* parent = nullptr);
    ~SelectSource_Form() override;

    // Makes this dialog the source chooser of every scanning component.
    static void Install();

    // Shows the list modally; the chosen index, or -1 when the operator cancelled.
    int ShowDialog(const QStringList& sources, int current);

    QListWidget* Sources_List = nullptr;
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;
};
