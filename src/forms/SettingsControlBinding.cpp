#include "forms/SettingsControlBinding.h"

#include "settings/SettingsObject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace SettingsBinding {
namespace {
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
SettingsControlBinding ofKey(SettingsControlBinding b, SettingsControlBinding::Kind kind)
{
    const int key = b.key;
    b.kind = kind;
    b.get = [key](SettingsObject& o) { return o.value(key); };
    b.set = [key](SettingsObject& o, const QVariant& v) { o.setValue(key, v); };
    return b;
}
using Kind = SettingsControlBinding::Kind;
} // namespace

SettingsControlBinding Check(QCheckBox* box, int key)
{
    return ofKey(make(
                     box, key, [box, key](SettingsObject& o) { box->setChecked(o.value(key).toBool()); },
                     [box, key](SettingsObject& o) { o.setValue(key, QVariant(box->isChecked())); }),
                 Kind::Check);
}

SettingsControlBinding Number(QLineEdit* box, int key, const QString& emptyText, TextFix fix)
{
    return ofKey(make(
                     box, key,
                     [box, key](SettingsObject& o) { box->setText(QString::number(o.value(key).toInt())); },
                     [box, key, emptyText, fix](SettingsObject& o) {
                         if (box->text().trimmed().isEmpty() && !emptyText.isNull()) box->setText(emptyText);
                         if (fix) {
                             const QString fixed = fix(box->text());
                             if (fixed != box->text()) box->setText(fixed);
                         }
                         bool whole = false;
                         const int32_t value = box->text().trimmed().toInt(&whole);
                         if (whole) o.setValue(key, QVariant(value));
                     }),
                 Kind::NumberBox);
}

SettingsControlBinding Text(QLineEdit* box, int key, TextRule rule, const QString& emptyText)
{
    return ofKey(make(
                     box, key,
                     [box, key, emptyText](SettingsObject& o) {
                         const QString v = o.value(key).toString();
                         box->setText(v.isEmpty() && !emptyText.isEmpty() ? emptyText : v);
                     },
                     [box, key, rule, emptyText](SettingsObject& o) {
                         if (box->text().isEmpty() && !emptyText.isEmpty()) box->setText(emptyText);
                         QString text = rule == TextRule::Trimmed ? box->text().trimmed() : box->text();
                         if (rule == TextRule::QuotesRemoved) text.remove(QLatin1Char('"'));
                         o.setValue(key, QVariant(text));
                     }),
                 Kind::TextBox);
}

SettingsControlBinding ListText(QComboBox* list, int key)
{
    return ofKey(make(
                     list, key,
                     [list, key](SettingsObject& o) {
                         const QString v = o.value(key).toString();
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
}

SettingsControlBinding ListIndex(QComboBox* list, int key, std::function<int32_t(int32_t)> toStored,
                                 std::function<int32_t(int32_t)> toIndex)
{
    return ofKey(make(
                     list, key,
                     [list, key, toIndex](SettingsObject& o) {
                         const int32_t stored = o.value(key).toInt();
                         const int32_t index = toIndex ? toIndex(stored) : stored;
                         list->setCurrentIndex(
                             index >= 0 && index < list->count() ? index : (list->count() > 0 ? 0 : -1));
                     },
                     [list, key, toStored](SettingsObject& o) {
                         const int32_t index = list->currentIndex();
                         o.setValue(key, QVariant(toStored ? toStored(index) : index));
                     }),
                 Kind::ListIndex);
}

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
    return b;
}

SettingsControlBinding Custom(QWidget* control, std::function<void(SettingsObject&)> load,
                              std::function<void(SettingsObject&)> save)
{
    return make(control, -1, std::move(load), std::move(save));
}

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
    return binding;
}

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

} // namespace SettingsBinding
