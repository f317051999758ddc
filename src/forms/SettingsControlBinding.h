#pragma once
// One control of a settings window bound to one stored property of a settings object: how
// the control shows the property and how a save stores it back. This is the one binding
// mechanism of every settings window. The common forms (a check box, a number box with the
// text an empty box stands for, a text box, a list by text or by index, an option-button
// array) are built by the functions below from the key of the object's key table; a
// control with a rule of its own gives its own load and save. A window keeps its bindings
// in one table and loads and saves them in that order.

#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>

class QAbstractButton;
class QAbstractItemView;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QWidget;
class SettingsObject;

namespace SettingsBinding {
// How a text box's text is stored: as typed, without surrounding blanks, or without
// double quotes.
enum class TextRule { AsTyped, Trimmed, QuotesRemoved };
} // namespace SettingsBinding

struct SettingsControlBinding
{
    QWidget* control = nullptr;
    int key = -1;   // the property's key, -1 for a control bound through its own calls
    int index = 0;  // the element of an indexed key
    std::function<void(SettingsObject&)> load;
    std::function<void(SettingsObject&)> save;

    // The form of a control bound by its key, for a window's own rules over its table (a
    // control with a load and save of its own has no get, and its kind says nothing).
    enum class Kind { Check, NumberBox, TextBox, ListText, ListIndex, Options };
    using TextRule = SettingsBinding::TextRule;
    Kind kind = Kind::Check;
    QString property;                // the property's name, where the window gives it
    QList<QAbstractButton*> options; // Options: the buttons of the array
    // The property as the control shows it (a bit of a number for a check box of a bit).
    std::function<QVariant(SettingsObject&)> get;
    std::function<void(SettingsObject&, const QVariant&)> set;
    // What a save would store from the control as it stands, without changing the control
    // (an empty number box: its empty text's value; a box that is no whole number: invalid).
    std::function<QVariant()> shown;
};

namespace SettingsBinding {

// A check box: checked = True. Setting it on load raises its click rule.
SettingsControlBinding Check(QCheckBox* box, int key, int index = 0);

// A whole-number box. On save an empty box first takes emptyText; then fix, when given,
// may replace the box's text (a value held within limits); a text that is then no whole
// number leaves the property as it is.
using TextFix = std::function<QString(const QString&)>;
SettingsControlBinding Number(QLineEdit* box, int key, const QString& emptyText, TextFix fix = {},
                              int index = 0);

// A text box. emptyText, when given, is what an empty box stands for: an empty stored
// value loads as it and an empty box is given it before the save.
SettingsControlBinding Text(QLineEdit* box, int key, TextRule rule = TextRule::AsTyped,
                            const QString& emptyText = QString(), int index = 0);

// A list stored by the text it shows; an editable list shows a text that is no item as typed,
// any other list selects its first item then.
SettingsControlBinding ListText(QComboBox* list, int key);

// A list stored by its index. toStored turns the list index (-1 for no selection) into the
// stored value and toIndex the stored value into the index to select (out of range: the
// first item); both default to the identity.
SettingsControlBinding ListIndex(QComboBox* list, int key, std::function<int32_t(int32_t)> toStored = {},
                                 std::function<int32_t(int32_t)> toIndex = {});

// An option-button array stored as the index of the set option (noneIndex when none is set).
// A stored value that is no option's index sets none.
SettingsControlBinding Options(const QList<QRadioButton*>& options, int key, int32_t noneIndex = 0);

// A control whose load and save are its own.
SettingsControlBinding Custom(QWidget* control, std::function<void(SettingsObject&)> load,
                              std::function<void(SettingsObject&)> save);

// The same binding storing False while its control is disabled ("True only when ticked and
// enabled").
SettingsControlBinding SaveOnlyWhenEnabled(SettingsControlBinding binding);

// True when the control shows what the object holds: what a save would store equals the
// stored value (a check box by truth, a number box, index list or option array by number,
// a text box or text list by text). A control bound through its own calls, without get or
// shown, counts as showing it.
[[nodiscard]] bool ShowsStored(const SettingsControlBinding& binding, SettingsObject& object);

// Loads or saves every binding of a table in its order. guard, when given, runs each
// binding's step (a window traps and logs a failing one there and goes on with the next).
using Guard = std::function<void(const std::function<void()>&)>;
void LoadAll(const QList<SettingsControlBinding>& bindings, SettingsObject& object, const Guard& guard = {});
void SaveAll(const QList<SettingsControlBinding>& bindings, SettingsObject& object, const Guard& guard = {});

// A settings window's check before its save writes anything: the first text box (a line
// box, an editable list's text, or a cell of one of the given grids) among the window's
// controls whose text the settings file cannot hold as a setting (a line break, a control
// character other than the tab, a line past the longest), or null when every one can.
// *reason (when given) is the message that names the box: its label's caption, or for a
// grid cell the column's heading and the row's number. A window shows it, puts the focus
// there and saves nothing, so the operator's other edits stay on screen.
QWidget* FirstUnstorableBox(QWidget* window, QString* reason = nullptr,
                            const QList<QAbstractItemView*>& grids = {});

// The same check as a window makes it before its save: when FirstUnstorableBox finds a box,
// reveal (when given) brings it into view first (a window puts the tab that holds it to the
// front, or lifts its busy pointer), then the message naming it is shown (Exclamation) and
// the focus put there (for a grid cell: the grid, the cell made current). True then: the
// window saves nothing and keeps every edit on screen. False when every box can be stored.
[[nodiscard]] bool RefuseUnstorableBox(QWidget* window, const QList<QAbstractItemView*>& grids = {},
                                       const std::function<void(QWidget*)>& reveal = {});

// A multi-line box whose text a save stores trimmed as one setting, as typed (a line break
// in it is not turned into anything else on its way to the file): from now on
// FirstUnstorableBox checks its trimmed text as it checks a line box's. A multi-line box
// not marked is left to its window, which stores its line breaks in a form of its own.
void CheckAsOneSetting(QPlainTextEdit* box);

// Tells the operator, in the one message every settings window gives, that what (the
// window's words: "ZDX Invoices", "Upload Archive") was not saved or not deleted, with the
// reason when one is known, and that the edits are still on screen.
void TellNotSaved(const QString& what, const QString& reason, bool deleting = false);

} // namespace SettingsBinding
