// The operator's keys in the index panel's value boxes: each key event asks the keying
// rules (indexing/ZoneValueKeying) what to do and applies the answer to the box: the key
// let through or dropped, a beep, the new text, caret and selection, and the walk to
// another field. Also the change event (letter case, lookups to run again) and the
// retain box.

#include "zdx/entry/IndexPanel.h"

#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "indexing/IndexingGlobals.h"
#include "indexing/ZoneValueKeying.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Translates Qt key events on the value boxes into key codes and shift bits, hands them to
// ZoneValueKeying with a snapshot of the box, and writes the answer back. A press passes through
// keyingEvent in two stages, key-down and then the character, and either stage can swallow the key
// by setting its code to 0. A release runs the completion. The box is written only when the rules
// return a different entry. Text changes arrive apart from this through the editTextChanged
// signal, including the changes these handlers make themselves.
const QString kIndexPanelKeyingModule = QStringLiteral("Main_Form");

// The shift state of a key event: Shift 1, Ctrl 2, Alt 4.
int32_t keyingShiftOf(const QKeyEvent& e)
{
    // The bits combine, so Shift with Ctrl gives 1 + 2 = 3.
    int32_t s = 0;
    if (e.modifiers() & Qt::ShiftModifier) s |= ZoneValueKeying::Shift::ShiftKey;
    if (e.modifiers() & Qt::ControlModifier) s |= ZoneValueKeying::Shift::CtrlKey;
    if (e.modifiers() & Qt::AltModifier) s |= ZoneValueKeying::Shift::AltKey;
    return s;
}

// The key code of key-down and key-up (letters as capitals), -1 for a key without one.
int32_t keyingKeyCodeOf(const QKeyEvent& e)
{
    switch (e.key()) {
    case Qt::Key_Backspace:
        return ZoneValueKeying::Keys::Backspace;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return ZoneValueKeying::Keys::Enter;
    case Qt::Key_Escape:
        return ZoneValueKeying::Keys::Escape;
    case Qt::Key_Delete:
        return ZoneValueKeying::Keys::Delete;
    case Qt::Key_Left:
        return ZoneValueKeying::Keys::Left;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return ZoneValueKeying::Keys::Right;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    default:
        break;
    }
    // Qt numbers these keys by their character codes, so A is 65 with or without Shift, and also
    // with Ctrl, when the text holds no letter.
    const int key = e.key();
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9) ||
        key == Qt::Key_Space)
        return key;
    // Other keys are known by the text they type, raised to a capital. Control characters below 32
    // and keys without text, such as the function keys, end at -1.
    if (!e.text().isEmpty() && e.text().at(0).unicode() >= 32) return e.text().at(0).toUpper().unicode();
    return -1;
}

// The character code of key-press (Ctrl+letter as its control code), -1 for a key that
// types no character.
int32_t keyingCharacterOf(const QKeyEvent& e)
{
    const bool ctrl = e.modifiers() & Qt::ControlModifier;
    switch (e.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return ctrl ? ZoneValueKeying::Keys::CtrlEnter : ZoneValueKeying::Keys::Enter;
    case Qt::Key_Backspace:
        return ZoneValueKeying::Keys::Backspace;
    case Qt::Key_Escape:
        return ZoneValueKeying::Keys::Escape;
    default:
        break;
    }
    // Ctrl+A gives 1, Ctrl+C 3 and Ctrl+Z 26, computed from the key and not from the event's text.
    if (ctrl && e.key() >= Qt::Key_A && e.key() <= Qt::Key_Z) return e.key() - Qt::Key_A + 1;
    // With -1, keyingEvent lets the key through without asking the key-press rules.
    if (ctrl) return -1;
    // The case is kept here: a small a gives 97, while its key-down code is 65.
    if (!e.text().isEmpty() && e.text().at(0).unicode() >= 32) return e.text().at(0).unicode();
    return -1;
}

// With a selection the caret is its start, wherever the cursor stands: "VOI" selected in "INVOICE"
// gives caret 2 and length 3. A box without a line edit leaves caret and selection at their
// defaults.
ZoneValueKeying::KeyingEntry keyingEntryOf(QComboBox& box)
{
    ZoneValueKeying::KeyingEntry e;
    e.text = box.currentText();
    e.listCount = box.count();
    if (QLineEdit* edit = box.lineEdit()) {
        if (edit->hasSelectedText()) {
            e.caret = edit->selectionStart();
            e.selectionLength = static_cast<int32_t>(edit->selectedText().size());
        } else {
            e.caret = edit->cursorPosition();
        }
    }
    return e;
}

void keyingApply(QComboBox& box, const ZoneValueKeying::KeyingEntry& e)
{
    QLineEdit* edit = box.lineEdit();
    if (!edit) return;
    // The text goes in before caret and selection, because setText moves the cursor to the end and
    // drops the selection. Equal text is not written, which spares the change signal and keeps the
    // undo history.
    if (edit->text() != e.text) edit->setText(e.text);
    if (e.selectionLength > 0)
        edit->setSelection(e.caret, e.selectionLength);
    else
        edit->setCursorPosition(e.caret);
}

} // namespace

// The key handlers call the same two methods directly, so a click and a walk key take the same
// path.
void IndexPanel::connectNavigation()
{
    connect(NextZone_Button, &QPushButton::clicked, this, [this] { NextZone_Button_Click(); });
    connect(PreviousZone_Button, &QPushButton::clicked, this, [this] { PreviousZone_Button_Click(); });
}

// To be called once for each box: a second call would connect it again and run the change rules
// twice for one edit. The index is captured by value, so box i must go on standing for field i.
void IndexPanel::connectKeying(int32_t i)
{
    connect(ZoneValue_ComboBox[i], &QComboBox::editTextChanged, this,
            [this, i] { ZoneValue_ComboBox_Change(i); });
    connect(ChkIndexRetain[i], &QCheckBox::clicked, this, [this, i] { ChkIndexRetain_Click(i); });
}

// True means that the key is used up, false that the box may still handle it. The cast is valid
// for key events only, and whatever is not a release is treated as a press.
bool IndexPanel::keyingEvent(int32_t i, QEvent* event)
{
    ZDX_Class* z = zdx();
    if (!z || i >= fieldCount()) return false;
    const auto& key = *static_cast<QKeyEvent*>(event);
    const int32_t shift = keyingShiftOf(key);
    const int32_t code = keyingKeyCodeOf(key);
    if (event->type() == QEvent::KeyRelease) {
        // A held key may send repeated releases; completion waits for the real one. A release is
        // passed on in every case.
        if (code >= 0 && !key.isAutoRepeat()) ZoneValue_ComboBox_KeyUp(i, code, shift);
        return false;
    }
    if (code >= 0) {
        int32_t down = code;
        ZoneValue_ComboBox_KeyDown(i, down, shift);
        // A walk may already have moved the focus by now, so a swallowed key must not go on to the
        // character stage.
        if (down == 0) return true;
    }
    int32_t character = keyingCharacterOf(key);
    if (character < 0) return false;
    ZoneValue_ComboBox_KeyPress(i, character);
    // Any code other than 0 lets the original event through unchanged. A replaced character
    // therefore has to come as new entry text together with code 0.
    return character == 0;
}

// keyAscii brings the character in and takes the rules' answer out. For an index outside the
// fields it stays as it was, and the key goes through.
void IndexPanel::ZoneValue_ComboBox_KeyPress(int32_t index, int32_t& keyAscii)
{
    ZDX_Class* z = zdx();
    if (!z || index < 0 || index >= fieldCount()) return;
    QComboBox& box = *ZoneValue_ComboBox[index];
    const ZoneValueKeying::KeyingField field =
        ZoneValueKeying::KeyingField::of(*z->Fields().item_index(index));
    const ZoneValueKeying::KeyingEntry entry = keyingEntryOf(box);
    ZoneValueKeying::KeyingContext context;
    JobSettings_Class* job = CurrentJobIfLoaded();
    context.importZoneExceptions = job && job->ImportZoneExceptions();
    context.today = QDate::currentDate();
    const ZoneValueKeying::KeyPressResult r = ZoneValueKeying::KeyPress(field, entry, keyAscii, context);
    if (r.beep) QApplication::beep();
    // The box is updated before any walk, because NextZone_Button_Click reads the value from the
    // box when it checks the field.
    if (r.entry != entry) keyingApply(box, r.entry);
    keyAscii = r.key;
    if (r.walk == ZoneValueKeying::Walk::NextZone) {
        // Set before the click, since the walk reads this flag while it looks for its next stop.
        SearchingForProblemZones = r.searchingForProblemZones;
        NextZone_Button_Click();
    }
}

// Decides from the key and shift state alone, without a snapshot of the box. The index matters
// just for the hit value walks; the other two start from the panel's own current field.
void IndexPanel::ZoneValue_ComboBox_KeyDown(int32_t index, int32_t& keyCode, int32_t shift)
{
    const ZoneValueKeying::KeyDownResult r = ZoneValueKeying::KeyDown(keyCode, shift);
    keyCode = r.keyCode;
    switch (r.walk) {
    case ZoneValueKeying::Walk::PreviousZone:
        PreviousZone_Button_Click();
        break;
    case ZoneValueKeying::Walk::NextZone:
        NextZone_Button_Click();
        break;
    case ZoneValueKeying::Walk::NextHitValue:
        MoveToNextFieldWithHitValue(index, true);
        break;
    case ZoneValueKeying::Walk::PreviousHitValue:
        MoveToNextFieldWithHitValue(index, false);
        break;
    case ZoneValueKeying::Walk::None:
        break;
    }
}

// By the release the box has taken the typed character, so the snapshot already contains it.
void IndexPanel::ZoneValue_ComboBox_KeyUp(int32_t index, int32_t keyCode, int32_t shift)
{
    ZDX_Class* z = zdx();
    if (!z || index < 0 || index >= fieldCount()) return;
    QComboBox& box = *ZoneValue_ComboBox[index];
    const ZoneValueKeying::KeyingField field =
        ZoneValueKeying::KeyingField::of(*z->Fields().item_index(index));
    if (ZoneValueKeying::KeyUpCompletes(field, keyingEntryOf(box))) AutoCompleteCombo(box, keyCode, shift);
}

void IndexPanel::AutoCompleteCombo(QComboBox& box, int32_t keyCode, int32_t shift)
{
    QStringList list;
    for (int k = 0; k < box.count(); ++k)
        list << box.itemText(k);
    const ZoneValueKeying::KeyingEntry entry = keyingEntryOf(box);
    const ZoneValueKeying::KeyingEntry out = ZoneValueKeying::AutoCompleteCombo(list, entry, keyCode, shift);
    if (out != entry) keyingApply(box, out);
}

void IndexPanel::ZoneValue_ComboBox_Change(int32_t index)
{
    ZDX_Class* z = zdx();
    if (!z || index < 0 || index >= fieldCount()) return;
    // A keyed value's rules on screen: a failure is logged and the value stays as typed.
    TrapAndGoOn(kIndexPanelKeyingModule, QStringLiteral("ZoneValue_ComboBox_Change"), [&] {
        auto f = z->Fields().item_index(index);
        const QString value = FieldValue(index);
        const ZoneValueKeying::ChangeResult r =
            ZoneValueKeying::ChangedValue(ZoneValueKeying::KeyingField::of(*f), value);
        IndexingGlobals& g = Indexing();
        // The stored key belongs to the old text, and clearing it makes the lookup due again. The
        // list may be shorter than the number of fields, hence the size test.
        if (r.clearLookupKey && index < g.LastODBCLookupKey.size()) g.LastODBCLookupKey[index].clear();
        if (r.clearValidatedValue && index < g.LastODBCValidatedValue.size())
            g.LastODBCValidatedValue[index].clear();
        if (r.rewrite) {
            QComboBox& box = *ZoneValue_ComboBox[index];
            QLineEdit* edit = box.lineEdit();
            // setEditText moves the caret to the end, so its place is kept and restored for an
            // operator typing in mid-word. The rewrite raises this change event again inside the
            // call, so the rules must leave their own output alone.
            const int caret = edit ? edit->cursorPosition() : 0;
            box.setEditText(r.text);
            if (edit) edit->setCursorPosition(caret);
        }
        // ProcessSpellingError passes over a field whose flag is set, so a changed value must lose
        // it.
        f->setSpellChecked(false);
    });
}

void IndexPanel::ChkIndexRetain_Click(int32_t index)
{
    ZDX_Class* z = zdx();
    if (!z || index < 0 || index >= fieldCount()) return;
    TrapAndGoOn(kIndexPanelKeyingModule, QStringLiteral("ChkIndexRetain_Click"), [&] {
        bool& busy = Startup().IndexingBusy;
        // The former state is restored, not simply false, so a click handled inside another busy
        // stretch leaves that one busy. The guard also restores it after a raise.
        const bool before = busy;
        busy = true;
        const auto restore = qScopeGuard([&busy, before] { busy = before; });
        QCoreApplication::processEvents();
        // Read after the pending events have run, so a further click among them is already in the
        // stored value.
        z->Fields().item_index(index)->setRetain(ChkIndexRetain[index]->isChecked());
        ZoneValue_ComboBox[index]->setFocus(Qt::OtherFocusReason);
    });
}
