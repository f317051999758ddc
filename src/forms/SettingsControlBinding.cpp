/*
 * Ties the controls of a settings window to values of a SettingsObject and guards a save against
 * text that cannot be stored. The builders return a record of lambdas: load copies object to
 * control, save copies control to object, and shown tells what a save would store without touching
 * the control. LoadAll and SaveAll walk a window's table in order, and ShowsStored compares shown
 * with get to find an unsaved edit. RefuseUnstorableBox belongs before SaveAll, which stores
 * binding after binding and takes nothing back. The lambdas hold plain control pointers, so a
 * table must not be used once its controls are destroyed.
 */
#include "forms/SettingsControlBinding.h"

#include "foundation/MsgBox.h"
#include "platform/ini/ProfileFile.h"
#include "settings/SettingsObject.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>

namespace SettingsBinding {
namespace {
// Leaves get, set and shown empty; ofKey adds the first two for a keyed control and the builder
// adds the last.
SettingsControlBinding make(QWidget* control, int key, std::function<void(SettingsObject&)> load,
                            std::function<void(SettingsObject&)> save)
{
    SettingsControlBinding b;
    b.control = control;
    b.key = key;
    b.load = std::move(load);
    b.save = std::move(save);
    return b;
}

// A binding of a key: its form, and the property read and written through the key.
SettingsControlBinding ofKey(SettingsControlBinding b, SettingsControlBinding::Kind kind, int index = 0)
{
    // Copied out so that the lambdas below carry the numbers themselves and stay valid when the
    // binding is copied, moved or destroyed.
    const int key = b.key;
    b.kind = kind;
    b.index = index;
    b.get = [key, index](SettingsObject& o) { return o.value(key, index); };
    b.set = [key, index](SettingsObject& o, const QVariant& v) { o.setValue(key, v, index); };
    return b;
}

// The text a text box's save stores.
QString storedText(const QString& text, TextRule rule)
{
    // Each rule does one thing: from a blank followed by "A" B, Trimmed stores "A" B with its
    // quotes, while QuotesRemoved stores A B with the leading blank kept.
    QString stored = rule == TextRule::Trimmed ? text.trimmed() : text;
    if (rule == TextRule::QuotesRemoved) stored.remove(QLatin1Char('"'));
    return stored;
}
using Kind = SettingsControlBinding::Kind;
} // namespace

SettingsControlBinding Check(QCheckBox* box, int key, int index)
{
    SettingsControlBinding b = ofKey(
        make(
            box, key, [box, key, index](SettingsObject& o) { box->setChecked(o.value(key, index).toBool()); },
            [box, key, index](SettingsObject& o) { o.setValue(key, QVariant(box->isChecked()), index); }),
        Kind::Check, index);
    b.shown = [box] { return QVariant(box->isChecked()); };
    return b;
}

// Save and shown take the same steps in the same order: the empty text, then fix, then the
// conversion. Save writes the results back into the box while shown works on a copy, so a change
// to one must be made in the other, or ShowsStored no longer tells what a save would do.
SettingsControlBinding Number(QLineEdit* box, int key, const QString& emptyText, TextFix fix, int index)
{
    SettingsControlBinding b = ofKey(make(
                                         box, key,
                                         [box, key, index](SettingsObject& o) {
                                             box->setText(QString::number(o.value(key, index).toInt()));
                                         },
                                         [box, key, emptyText, fix, index](SettingsObject& o) {
                                             // The test is for null, not empty: with a null
                                             // emptyText a blank box stays blank and, unless fix
                                             // supplies a number, the stored value is kept. With
                                             // emptyText "0" the box shows 0 and 0 is stored.
                                             if (box->text().trimmed().isEmpty() && !emptyText.isNull())
                                                 box->setText(emptyText);
                                             if (fix) {
                                                 const QString fixed = fix(box->text());
                                                 // setText drops the selection and undo history and
                                                 // moves the cursor to the end, so a text that fix
                                                 // left alone is not set again.
                                                 if (fixed != box->text()) box->setText(fixed);
                                             }
                                             bool whole = false;
                                             // toInt fails on 12a and 1.5, and also on 3000000000,
                                             // which is past the 32-bit range; whole is then false
                                             // and nothing is stored.
                                             const int32_t value = box->text().trimmed().toInt(&whole);
                                             if (whole) o.setValue(key, QVariant(value), index);
                                         }),
                                     Kind::NumberBox, index);
    b.shown = [box, emptyText, fix] {
        QString text = box->text();
        if (text.trimmed().isEmpty() && !emptyText.isNull()) text = emptyText;
        if (fix) text = fix(text);
        bool whole = false;
        const int32_t value = text.trimmed().toInt(&whole);
        return whole ? QVariant(value) : QVariant();
    };
    return b;
}

// Loading emptyText for an empty stored value stores nothing: until a save, ShowsStored compares
// emptyText with an empty value. Emptiness is tested before the rule is applied, so a box of
// blanks is not given emptyText and under Trimmed stores an empty text.
SettingsControlBinding Text(QLineEdit* box, int key, TextRule rule, const QString& emptyText, int index)
{
    SettingsControlBinding b =
        ofKey(make(
                  box, key,
                  [box, key, emptyText, index](SettingsObject& o) {
                      const QString v = o.value(key, index).toString();
                      box->setText(v.isEmpty() && !emptyText.isEmpty() ? emptyText : v);
                  },
                  [box, key, rule, emptyText, index](SettingsObject& o) {
                      if (box->text().isEmpty() && !emptyText.isEmpty()) box->setText(emptyText);
                      o.setValue(key, QVariant(storedText(box->text(), rule)), index);
                  }),
              Kind::TextBox, index);
    b.shown = [box, rule, emptyText] {
        const QString text = box->text().isEmpty() && !emptyText.isEmpty() ? emptyText : box->text();
        return QVariant(storedText(text, rule));
    };
    return b;
}

SettingsControlBinding ListText(QComboBox* list, int key)
{
    SettingsControlBinding b =
        ofKey(make(
                  list, key,
                  [list, key](SettingsObject& o) {
                      const QString v = o.value(key).toString();
                      // MatchFixedString ignores case, so a stored pdf selects an item PDF and the
                      // next save stores PDF. ShowsStored compares exactly and reports a
                      // difference until then.
                      const int at = list->findText(v, Qt::MatchFixedString);
                      if (at >= 0)
                          list->setCurrentIndex(at);
                      else if (list->isEditable())
                          list->setCurrentText(v);
                      else
                          list->setCurrentIndex(list->count() > 0 ? 0 : -1);
                  },
                  [list, key](SettingsObject& o) { o.setValue(key, QVariant(list->currentText())); }),
              Kind::ListText);
    b.shown = [list] { return QVariant(list->currentText()); };
    return b;
}

SettingsControlBinding ListIndex(QComboBox* list, int key, std::function<int32_t(int32_t)> toStored,
                                 std::function<int32_t(int32_t)> toIndex)
{
    SettingsControlBinding b = ofKey(make(
                                         list, key,
                                         [list, key, toIndex](SettingsObject& o) {
                                             const int32_t stored = o.value(key).toInt();
                                             const int32_t index = toIndex ? toIndex(stored) : stored;
                                             // The range check runs on the mapped index, so
                                             // toIndex may answer -1 for a value it does not know.
                                             // In a list of three items a stored 5 without a
                                             // mapping selects item 0, and the next save then
                                             // stores 0.
                                             list->setCurrentIndex(index >= 0 && index < list->count()
                                                                       ? index
                                                                       : (list->count() > 0 ? 0 : -1));
                                         },
                                         [list, key, toStored](SettingsObject& o) {
                                             const int32_t index = list->currentIndex();
                                             o.setValue(key, QVariant(toStored ? toStored(index) : index));
                                         }),
                                     Kind::ListIndex);
    b.shown = [list, toStored] {
        const int32_t index = list->currentIndex();
        return QVariant(toStored ? toStored(index) : index);
    };
    return b;
}

// The first button stands for the whole array as control; value(0) gives null for an empty list
// where an index would be out of range.
SettingsControlBinding Options(const QList<QRadioButton*>& options, int key, int32_t noneIndex)
{
    SettingsControlBinding b = ofKey(make(
                                         options.value(0), key,
                                         [options, key](SettingsObject& o) {
                                             const int32_t index = o.value(key).toInt();
                                             if (index >= 0 && index < options.size()) {
                                                 options[index]->setChecked(true);
                                                 return;
                                             }
                                             // A checked auto-exclusive button refuses to be
                                             // unchecked, so exclusivity is lifted while each
                                             // button is cleared and then restored. With three
                                             // options a stored 7 ends up here, and a save after
                                             // it stores noneIndex.
                                             for (QRadioButton* option : options) {
                                                 option->setAutoExclusive(false);
                                                 option->setChecked(false);
                                                 option->setAutoExclusive(true);
                                             }
                                         },
                                         [options, key, noneIndex](SettingsObject& o) {
                                             int32_t index = noneIndex;
                                             for (int i = 0; i < options.size(); ++i)
                                                 if (options[i]->isChecked()) index = i;
                                             o.setValue(key, QVariant(index));
                                         }),
                                     Kind::Options);
    for (QRadioButton* option : options)
        b.options << option;
    b.shown = [options, noneIndex] {
        int32_t index = noneIndex;
        for (int i = 0; i < options.size(); ++i)
            if (options[i]->isChecked()) index = i;
        return QVariant(index);
    };
    return b;
}

SettingsControlBinding Custom(QWidget* control, std::function<void(SettingsObject&)> load,
                              std::function<void(SettingsObject&)> save)
{
    return make(control, -1, std::move(load), std::move(save));
}

// The old save and shown are copied into the new lambdas before being replaced, since those still
// call them while the control is enabled. isEnabled is also false when a parent is disabled, so
// switching off a whole group box stores False too. shown follows the same rule as save, which
// keeps ShowsStored in step.
SettingsControlBinding SaveOnlyWhenEnabled(SettingsControlBinding binding)
{
    QWidget* control = binding.control;
    const auto save = binding.save;
    binding.save = [control, save, set = binding.set, key = binding.key](SettingsObject& o) {
        if (control->isEnabled())
            save(o);
        else if (set)
            set(o, QVariant(false));
        else
            o.setValue(key, QVariant(false));
    };
    if (binding.shown)
        binding.shown = [control, shown = binding.shown] {
            return control->isEnabled() ? shown() : QVariant(false);
        };
    return binding;
}

bool ShowsStored(const SettingsControlBinding& binding, SettingsObject& object)
{
    if (!binding.get || !binding.shown) return true;
    const QVariant shown = binding.shown();
    const QVariant stored = binding.get(object);
    // kind picks the common form for the comparison, because the two variants may hold different
    // types: a stored text 5 and a shown number 5 are equal as numbers.
    switch (binding.kind) {
    case SettingsControlBinding::Kind::Check:
        return shown.toBool() == stored.toBool();
    case SettingsControlBinding::Kind::NumberBox:
    case SettingsControlBinding::Kind::ListIndex:
    case SettingsControlBinding::Kind::Options:
        // A box that holds no number leaves the stored value as it is on a save.
        return !shown.isValid() || shown.toInt() == stored.toInt();
    // Compared exactly, so a change of case or of blanks counts as an edit.
    case SettingsControlBinding::Kind::TextBox:
    case SettingsControlBinding::Kind::ListText:
        return shown.toString() == stored.toString();
    }
    return true;
}

// guard must run the step before it returns, because the lambda refers to the loop's current
// binding and to object. Without a guard an exception from one load ends the loop, and the later
// controls keep what they showed.
void LoadAll(const QList<SettingsControlBinding>& bindings, SettingsObject& object, const Guard& guard)
{
    for (const SettingsControlBinding& b : bindings) {
        if (!b.load) continue;
        if (guard)
            guard([&] { b.load(object); });
        else
            b.load(object);
    }
}

// When a step throws and no guard holds it, the bindings before it are already written to object
// and the later ones are not. If two bindings share a key and index, the later one in the table
// wins.
void SaveAll(const QList<SettingsControlBinding>& bindings, SettingsObject& object, const Guard& guard)
{
    for (const SettingsControlBinding& b : bindings) {
        if (!b.save) continue;
        if (guard)
            guard([&] { b.save(object); });
        else
            b.save(object);
    }
}

namespace {
// How a message names a box: the caption of the label that is its buddy (without its
// accelerator mark and closing colon), else its accessible name, else its object name.
QString boxName(QWidget* window, QWidget* box)
{
    // The text field of an editable list is a line edit of its own, but a label's buddy is the
    // list around it, so the search is made for the list.
    QWidget* shown = box;
    if (auto* list = qobject_cast<QComboBox*>(box->parentWidget()); list && list->lineEdit() == box)
        shown = list;
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->buddy() == shown) {
            QString caption = label->text();
            // Removes an & that no other & follows, which turns a doubled one into a single: "Save
            // && &Close:" becomes "Save & Close:", and the colon goes below.
            caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
            caption = caption.trimmed();
            while (caption.endsWith(u':'))
                caption.chop(1);
            // A caption with nothing left names no box, so the search goes on to another label and
            // then to the names below.
            if (!caption.isEmpty()) return caption;
        }
    if (!shown->accessibleName().isEmpty()) return shown->accessibleName();
    return shown->objectName();
}

// The mark of a multi-line box that FirstUnstorableBox checks (CheckAsOneSetting).
constexpr const char* kCheckedAsOneSetting = "velmoraCheckedAsOneSetting";

QString unstorableMessage(const QString& name, const QString& problem)
{
    QString why = problem;
    // The reason lands in the middle of a sentence, hence the small letter; the test keeps an
    // empty text from being indexed.
    if (!why.isEmpty()) why[0] = why[0].toLower();
    // Passing both texts to one arg call fills the places in a single pass, so a %2 inside a
    // caption is not replaced by the reason.
    return QStringLiteral("The text in %1 cannot be saved: %2. Nothing was saved; correct it and save again.")
        .arg(name, why);
}
} // namespace

// Looks at line boxes, then marked multi-line boxes, then grid cells, and stops at the first
// problem; an empty SettingProblem result means the text can be stored. findChildren goes through
// all levels, so boxes on hidden tabs and the line edit inside an editable list are included. Line
// boxes are checked as typed, before any TextRule is applied.
QWidget* FirstUnstorableBox(QWidget* window, QString* reason, const QList<QAbstractItemView*>& grids)
{
    if (!window) return nullptr;
    for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
        const QString problem = ProfileFile::SettingProblem(QStringLiteral("Setting"), box->text());
        if (problem.isEmpty()) continue;
        if (reason) *reason = unstorableMessage(boxName(window, box), problem);
        return box;
    }
    for (QPlainTextEdit* box : window->findChildren<QPlainTextEdit*>()) {
        if (!box->property(kCheckedAsOneSetting).toBool()) continue;
        const QString problem =
            ProfileFile::SettingProblem(QStringLiteral("Setting"), box->toPlainText().trimmed());
        if (problem.isEmpty()) continue;
        if (reason) *reason = unstorableMessage(boxName(window, box), problem);
        return box;
    }
    for (QAbstractItemView* grid : grids) {
        const QAbstractItemModel* model = grid ? grid->model() : nullptr;
        if (!model) continue;
        for (int row = 0; row < model->rowCount(); ++row)
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex cell = model->index(row, column);
                // The edit value is checked, since a model may format the displayed text
                // differently.
                const QString problem = ProfileFile::SettingProblem(
                    QStringLiteral("Setting"), model->data(cell, Qt::EditRole).toString());
                if (problem.isEmpty()) continue;
                const QString heading = model->headerData(column, Qt::Horizontal).toString().trimmed();
                // Rows and columns count from 0 here and from 1 for the operator: row index 2,
                // column index 1 without a heading reads "column 2 of row 3".
                const QString name =
                    (heading.isEmpty() ? QStringLiteral("column %1").arg(column + 1) : heading) +
                    QStringLiteral(" of row %1").arg(row + 1);
                if (reason) *reason = unstorableMessage(name, problem);
                // The caller gets only the grid, so the cell is made current here for the focus to
                // land on it.
                grid->setCurrentIndex(cell);
                return grid;
            }
    }
    return nullptr;
}

// The order matters: reveal makes the box visible before the message speaks of it, and the focus
// is set last so that the operator returns to the box after the message.
bool RefuseUnstorableBox(QWidget* window, const QList<QAbstractItemView*>& grids,
                         const std::function<void(QWidget*)>& reveal)
{
    QString reason;
    QWidget* box = FirstUnstorableBox(window, &reason, grids);
    if (!box) return false;
    if (reveal) reveal(box);
    MsgBox(reason, MsgBoxStyle::Exclamation);
    box->setFocus();
    return true;
}

// The mark is a dynamic property, so it lives and dies with the box and FirstUnstorableBox can
// find it without a list kept by the window.
void CheckAsOneSetting(QPlainTextEdit* box)
{
    if (box) box->setProperty(kCheckedAsOneSetting, true);
}

// Call it only when nothing was stored or deleted, as the text says so. The closing period comes
// from the second part, so a reason is best given without one: "Upload Archive" and "disk full"
// give "Upload Archive could not be saved: disk full." and then the line about the edits.
void TellNotSaved(const QString& what, const QString& reason, bool deleting)
{
    QString text = deleting ? what + QStringLiteral(" could not be deleted")
                            : what + QStringLiteral(" could not be saved");
    if (!reason.trimmed().isEmpty()) text += QStringLiteral(": ") + reason.trimmed();
    text += deleting ? QStringLiteral(".\r\nIt is still in the list and in the settings file.")
                     : QStringLiteral(".\r\nYour changes are still on screen; nothing of them was stored.");
    MsgBox(text, MsgBoxStyle::Exclamation);
}

} // namespace SettingsBinding
