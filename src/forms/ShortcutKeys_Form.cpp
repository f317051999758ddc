/*
 * Shows a window that lists the program's shortcut keys in five framed groups, each key drawn as a
 * button beside its description. The constructor builds all of it from the table in Entries, so a
 * new key needs only a new row there. The window position is restored at the end of construction
 * and saved on destruction under one settings key. Close destroys the window, so it must be
 * created with new.
 */
#include "forms/ShortcutKeys_Form.h"

#include "forms/FormControls_Code.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kShortcutKeysPositionKey = QStringLiteral("ShortcutKeys");
// The position of a name here is also the index of its frame in fraKeys, grids and rows. The
// constructor counts to 5 in its loop and in rows, so a sixth name needs both changed.
const char* const kFrames[] = {"Func", "Page", "Arrows", "Control", "Numpad"};
} // namespace

// The list is built at the first call and shared by later ones. Rows appear within their frame in
// the order given here, and the frame text must match a name in kFrames exactly, because the
// constructor's search has no other end.
const QList<ShortcutKeys_Form::Entry>& ShortcutKeys_Form::Entries()
{
    static const QList<Entry> entries{
        {"Func", {"F1"}, "Help", "Help"},
        {"Func", {"F2"}, "Scan/Import", "Launches Operator Action Window"},
        {"Func", {"F3"}, "ZDX Browse", "Presses the ZDX Browse button to perform an EDRMS lookup"},
        {"Func", {"F4"}, "Profile", "Profile the currently selected document"},
        {"Func", {"F5"}, "Unused", "Unused"},
        {"Func", {"F6"}, "Admin->Jobs", "Launches the Admin Jobs form"},
        {"Func", {"F7"}, "Admin->ZDX", "Launches the Admin ZDX form"},
        {"Func", {"F8"}, "Admin->Upload", "Launches the Admin Upload form"},
        {"Func", {"F9"}, "Admin->Routing", "Launches the Admin Routing form"},
        {"Func", {"F10"}, "View Quadrant", ""},
        {"Func", {"F11"}, "Rotate Page -90", "Rotate page in viewer left 90 degrees"},
        {"Func", {"F12"}, "Rotate Page +90", "Rotate page in viewer right90 degrees"},
        {"Page", {"Insert"}, "Insert Pages", "Append/Insert/Replace X pages in the image"},
        {"Page", {"Delete"}, "Delete Pages", "Delete X pages from the image set"},
        {"Page",
         {"S", "Del"},
         "Delete Blank Pages",
         "Shift  Delete to remove all blank pages from the document(s)"},
        {"Page", {"Home"}, "First Page", "Go to the first page in the image viewer"},
        {"Page", {"End"}, "Last Page", "Go to the last page in the image viewer"},
        {"Page", {"Pg Up"}, "Prev Page", "Go to the previous page in the image viewer"},
        {"Page", {"Pg Dn"}, "Next Page", "Go to the next page in the image viewer"},
        {"Arrows", {"Left"}, "* Fit Window", "Displays current page as fit to window in the image viewer"},
        {"Arrows", {"Right"}, "* Fit Width", "Displays current page as fit to width in the image viewer"},
        {"Arrows", {"Down"}, "* Next Page", "Go to the next page in the image viewer"},
        {"Arrows", {"Up"}, "* Prev Page", "Go to the previous page in the image viewer"},
        {"Control", {"Ctl", "P"}, "Print", "Launches Print Dialog"},
        {"Control", {"Ctl", "Z"}, "Undo", "Undo last change"},
        {"Numpad", {"Left"}, "* Scroll Left", "Scroll current page left in the image viewer"},
        {"Numpad", {"Right"}, "* Scroll Right", "Scroll current page right in the image viewer"},
        {"Numpad", {"Down"}, "* Scroll Down", "Scroll current page down in the image viewer"},
        {"Numpad", {"Up"}, "* Scroll Up", "Scroll current page up in the image viewer"},
        {"Numpad", {"-"}, "* Zoom Out", "Zoom Out on the current page in the image viewer"},
        {"Numpad", {"+"}, "* Zoom In", "Zoom In on the current page in the image viewer"},
    };
    return entries;
}

// Qt::Window makes this a window of its own even with a parent, which still owns it.
ShortcutKeys_Form::ShortcutKeys_Form(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ShortcutKeys_Form"));
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" - Shortcut Keys"));

    auto* frames = new QHBoxLayout;
    QList<QGridLayout*> grids;
    for (int f = 0; f < 5; ++f) {
        auto* frame = new QGroupBox(QString::fromLatin1(kFrames[f]), this);
        frame->setObjectName(QStringLiteral("fraKeys_%1").arg(f));
        auto* grid = new QGridLayout(frame);
        // Row 20 lies below the last used row (Func, the longest group, fills 0 to 11) and takes
        // up spare height, so the keys stay together at the top.
        grid->setRowStretch(20, 1);
        frames->addWidget(frame, 0, Qt::AlignTop);
        fraKeys << frame;
        grids << grid;
    }
    // The next free row of each frame; entries of different groups could be mixed in the table
    // without leaving gaps.
    QList<int> rows(5, 0);
    for (const Entry& e : Entries()) {
        int f = 0;
        // Compares the characters, not the pointers; "Arrows" stops at f = 2.
        while (qstrcmp(kFrames[f], e.frame) != 0)
            ++f;
        auto* keys = new QHBoxLayout;
        keys->setSpacing(2);
        // An entry with two keys puts two buttons in one row, so button and label numbers drift
        // apart: "Delete Blank Pages" has cmdKey_14 and cmdKey_15 but lblDescription_14, and
        // "First Page" then has cmdKey_16 and lblDescription_15.
        for (const QString& key : e.keys) {
            auto* button = new QPushButton(key, fraKeys[f]);
            button->setObjectName(QStringLiteral("cmdKey_%1").arg(cmdKey.size()));
            // The buttons only picture the keys: no click is connected here, and without focus
            // they stay out of the Tab order.
            button->setFocusPolicy(Qt::NoFocus);
            button->setAutoDefault(false);
            keys->addWidget(button);
            cmdKey << button;
        }
        keys->addStretch();
        auto* label = new QLabel(QString::fromUtf8(e.description), fraKeys[f]);
        label->setObjectName(QStringLiteral("lblDescription_%1").arg(lblDescription.size()));
        label->setToolTip(QString::fromUtf8(e.tooltip));
        lblDescription << label;
        grids[f]->addLayout(keys, rows[f], 0);
        grids[f]->addWidget(label, rows[f], 1);
        ++rows[f];
    }

    lblNote = new QLabel(
        QStringLiteral("(* These keys may not function in ZDX mode, due to data entry requirements)"), this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblTooltipNote = new QLabel(
        QStringLiteral("Simply put your mouse over a description to view additional tooltip information"),
        this);
    lblTooltipNote->setObjectName(QStringLiteral("lblTooltipNote"));
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    // hide and processEvents take the window off the screen at once. deleteLater rather than
    // delete, because the button is still inside its own clicked signal and would be destroyed
    // under it.
    connect(cmdClose, &QPushButton::clicked, this, [this] {
        hide();
        QCoreApplication::processEvents();
        deleteLater();
    });

    auto* bottom = new QHBoxLayout;
    auto* notes = new QVBoxLayout;
    notes->addWidget(lblNote);
    notes->addWidget(lblTooltipNote);
    bottom->addLayout(notes, 1);
    bottom->addWidget(cmdClose, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(frames);
    layout->addLayout(bottom);
    // Holds the window at the size its contents ask for, so the operator can move it but not
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Comes last, when the contents and the size rule that determine the window's extent are in
    // place.
    FormControls_Code::PositionFormFromSettings(*this, kShortcutKeysPositionKey, false);
}

// Saving here instead of in the Close handler stores the position however the window is destroyed,
// also when its parent deletes it. The window still exists at this point, since the QWidget part
// is destroyed afterwards.
ShortcutKeys_Form::~ShortcutKeys_Form()
{
    FormControls_Code::SaveFormPosition(*this, kShortcutKeysPositionKey);
}
