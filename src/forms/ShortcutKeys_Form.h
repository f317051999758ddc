#pragma once
// A help window listing the main window's shortcut keys, grouped in the frames "Func",
// "Page", "Arrows", "Control" and "Numpad": one button per key (the buttons do nothing)
// and a description whose tooltip says more. "&Close" hides the window and deletes it.
// Its position is kept under "ShortcutKeys".

#include <QList>
#include <QWidget>

class QGroupBox;
class QLabel;
class QPushButton;

class ShortcutKeys_Form : public QWidget
{
    Q_OBJECT
public:
    explicit ShortcutKeys_Form(QWidget* parent = nullptr);
    ~ShortcutKeys_Form() override;

    struct Entry
    {
        const char* frame;
        QStringList keys; // one button each
        const char* description;
        const char* tooltip; // "" for none
    };
    // The keys in the order shown.
    static const QList<Entry>& Entries();

    QList<QGroupBox*> fraKeys;     // fraKeys_0 .. fraKeys_4
    QList<QPushButton*> cmdKey;    // cmdKey_0 .. , one per key button
    QList<QLabel*> lblDescription; // lblDescription_0 .. , one per entry
    QLabel* lblNote = nullptr;
    QLabel* lblTooltipNote = nullptr;
    QPushButton* cmdClose = nullptr;
};
