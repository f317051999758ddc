#include "forms/JobControlBinding.h"

#include "settings/JobSettings_Class.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {
std::function<QVariant(JobSettings_Class&)> keyGetter(int key)
{
    return [key](JobSettings_Class& job) { return job.value(key); };
}
std::function<void(JobSettings_Class&, const QVariant&)> keySetter(int key)
{
    return [key](JobSettings_Class& job, const QVariant& v) { job.setValue(key, v); };
}
QString propertyName(int key)
{
    return QString::fromLatin1(JobSettings_Class::keyEntries()[static_cast<size_t>(key)].property);
}
JobControlBinding keyBinding(JobControlBinding::Kind kind, QWidget* control, int key)
{
    JobControlBinding b;
    b.kind = kind;
    b.control = control;
    b.property = propertyName(key);
    b.get = keyGetter(key);
    b.set = keySetter(key);
    return b;
}
} // namespace

void JobControlBinding::load(JobSettings_Class& job) const
{
    const QVariant v = get(job);
    switch (kind) {
    case Kind::Check:
        static_cast<QCheckBox*>(control)->setChecked(v.toBool());
        break;
    case Kind::NumberBox:
        static_cast<QLineEdit*>(control)->setText(QString::number(v.toInt()));
        break;
    case Kind::TextBox:
        static_cast<QLineEdit*>(control)->setText(v.toString());
        break;
    case Kind::ListText: {
        auto* list = static_cast<QComboBox*>(control);
        if (list->isEditable())
            list->setCurrentText(v.toString());
        else
            list->setCurrentIndex(std::max(0, list->findText(v.toString(), Qt::MatchFixedString)));
        break;
    }
    case Kind::ListIndex: {
        auto* list = static_cast<QComboBox*>(control);
        const int index = v.toInt();
        list->setCurrentIndex(index >= 0 && index < list->count() ? index : 0);
        break;
    }
    case Kind::Options: {
        const int index = v.toInt();
        if (index >= 0 && index < options.size()) {
            options[index]->setChecked(true);
        } else {
            // No option of that index: none set.
            for (QAbstractButton* option : options) {
                option->setAutoExclusive(false);
                option->setChecked(false);
                option->setAutoExclusive(true);
            }
        }
        break;
    }
    }
}

void JobControlBinding::save(JobSettings_Class& job) const
{
    if (onlyWhenEnabled && !control->isEnabled()) {
        set(job, QVariant(false));
        return;
    }
    switch (kind) {
    case Kind::Check:
        set(job, QVariant(static_cast<QCheckBox*>(control)->isChecked()));
        break;
    case Kind::NumberBox: {
        auto* box = static_cast<QLineEdit*>(control);
        if (box->text().trimmed().isEmpty()) box->setText(emptyText);
        bool whole = false;
        const int32_t value = box->text().trimmed().toInt(&whole);
        if (whole) set(job, QVariant(value));
        break;
    }
    case Kind::TextBox: {
        QString text = static_cast<QLineEdit*>(control)->text();
        if (textRule == TextRule::Trimmed) text = text.trimmed();
        if (textRule == TextRule::QuotesRemoved) text.remove(QLatin1Char('"'));
        set(job, QVariant(text));
        break;
    }
    case Kind::ListText:
        set(job, QVariant(static_cast<QComboBox*>(control)->currentText()));
        break;
    case Kind::ListIndex:
        set(job, QVariant(static_cast<int32_t>(static_cast<QComboBox*>(control)->currentIndex())));
        break;
    case Kind::Options: {
        int32_t index = noneIndex;
        for (int i = 0; i < options.size(); ++i)
            if (options[i]->isChecked()) index = i;
        set(job, QVariant(index));
        break;
    }
    }
}

JobControlBinding BindCheck(QCheckBox* box, int key)
{
    return keyBinding(JobControlBinding::Kind::Check, box, key);
}

JobControlBinding BindNumber(QLineEdit* box, int key, const QString& emptyText)
{
    JobControlBinding b = keyBinding(JobControlBinding::Kind::NumberBox, box, key);
    b.emptyText = emptyText;
    return b;
}

JobControlBinding BindText(QLineEdit* box, int key, JobControlBinding::TextRule rule)
{
    JobControlBinding b = keyBinding(JobControlBinding::Kind::TextBox, box, key);
    b.textRule = rule;
    return b;
}

JobControlBinding BindListText(QComboBox* list, int key)
{
    return keyBinding(JobControlBinding::Kind::ListText, list, key);
}

JobControlBinding BindListIndex(QComboBox* list, int key)
{
    return keyBinding(JobControlBinding::Kind::ListIndex, list, key);
}

JobControlBinding BindOptions(const QList<QRadioButton*>& options, int key, int noneIndex)
{
    JobControlBinding b = keyBinding(JobControlBinding::Kind::Options, options.value(0), key);
    for (QRadioButton* option : options) b.options << option;
    b.noneIndex = noneIndex;
    return b;
}

JobControlBinding BindBit(QCheckBox* box, int key, int32_t bit)
{
    JobControlBinding b = keyBinding(JobControlBinding::Kind::Check, box, key);
    b.get = [key, bit](JobSettings_Class& job) { return QVariant((job.value(key).toInt() & bit) != 0); };
    b.set = [key, bit](JobSettings_Class& job, const QVariant& v) {
        const int32_t bits = job.value(key).toInt();
        job.setValue(key, QVariant(v.toBool() ? (bits | bit) : (bits & ~bit)));
    };
    return b;
}

JobControlBinding BindCheckCall(QCheckBox* box, const QString& property, std::function<bool(JobSettings_Class&)> get,
                                std::function<void(JobSettings_Class&, bool)> set)
{
    JobControlBinding b;
    b.kind = JobControlBinding::Kind::Check;
    b.control = box;
    b.property = property;
    b.get = [get](JobSettings_Class& job) { return QVariant(get(job)); };
    b.set = [set](JobSettings_Class& job, const QVariant& v) { set(job, v.toBool()); };
    return b;
}

void CopyJobValues(JobSettings_Class& from, JobSettings_Class& to)
{
    for (const SettingsKind::Slot& slot : from.kind().slots())
        to.setValue(slot.key, from.value(slot.key, slot.index), slot.index);
}
