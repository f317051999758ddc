/*
 * Builds the bindings between the job editor's controls and job settings. Most functions take a
 * ready binding from SettingsBinding and add the job property's name; BindBit() and
 * BindCheckCall() supply their own get, set, load, save and shown functions.
 */
#include "forms/JobControlBinding.h"

#include "settings/JobSettings_Class.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {
// The binding named after its job property.
JobControlBinding named(JobControlBinding b)
{
    // The key serves directly as the index into the key table, so it must be a valid position
    // there; it is not checked.
    b.property = QString::fromLatin1(JobSettings_Class::keyEntries()[static_cast<size_t>(b.key)].property);
    return b;
}
} // namespace

JobControlBinding BindCheck(QCheckBox* box, int key)
{
    return named(SettingsBinding::Check(box, key));
}

JobControlBinding BindNumber(QLineEdit* box, int key, const QString& emptyText)
{
    // An empty box always takes the default it stands for (none: it is emptied).
    return named(SettingsBinding::Number(box, key, emptyText.isNull() ? QStringLiteral("") : emptyText));
}

JobControlBinding BindText(QLineEdit* box, int key, JobControlBinding::TextRule rule)
{
    return named(SettingsBinding::Text(box, key, rule));
}

JobControlBinding BindListText(QComboBox* list, int key)
{
    return named(SettingsBinding::ListText(list, key));
}

JobControlBinding BindListIndex(QComboBox* list, int key)
{
    return named(SettingsBinding::ListIndex(list, key));
}

JobControlBinding BindOptions(const QList<QRadioButton*>& options, int key, int noneIndex)
{
    return named(SettingsBinding::Options(options, key, noneIndex));
}

JobControlBinding BindBit(QCheckBox* box, int key, int32_t bit)
{
    // BindCheck() supplies the control, key and name. The functions are replaced because this box
    // stands for one bit, not for the whole value.
    JobControlBinding b = BindCheck(box, key);
    b.get = [key, bit](SettingsObject& o) { return QVariant((o.value(key).toInt() & bit) != 0); };
    b.set = [key, bit](SettingsObject& o, const QVariant& v) {
        const int32_t bits = o.value(key).toInt();
        // The number is read afresh, so the other bits survive: with 6 stored, unticking bit 2
        // gives 4 and ticking bit 1 gives 7.
        o.setValue(key, QVariant(v.toBool() ? (bits | bit) : (bits & ~bit)));
    };
    // Captures a copy of get, since b itself is gone after the return.
    b.load = [box, get = b.get](SettingsObject& o) { box->setChecked(get(o).toBool()); };
    b.save = [box, set = b.set](SettingsObject& o) { set(o, QVariant(box->isChecked())); };
    b.shown = [box] { return QVariant(box->isChecked()); };
    return b;
}

JobControlBinding BindCheckCall(QCheckBox* box, const QString& property,
                                std::function<bool(JobSettings_Class&)> get,
                                std::function<void(JobSettings_Class&, bool)> set)
{
    // No key is set here, so the name comes from the caller instead of the key table.
    JobControlBinding b;
    b.kind = JobControlBinding::Kind::Check;
    b.control = box;
    b.property = property;
    // Bound to a job's own calls: the object is the job the window edits.
    b.get = [get](SettingsObject& o) { return QVariant(get(static_cast<JobSettings_Class&>(o))); };
    b.set = [set](SettingsObject& o, const QVariant& v) {
        set(static_cast<JobSettings_Class&>(o), v.toBool());
    };
    b.load = [box, get = b.get](SettingsObject& o) { box->setChecked(get(o).toBool()); };
    b.save = [box, set = b.set](SettingsObject& o) { set(o, QVariant(box->isChecked())); };
    b.shown = [box] { return QVariant(box->isChecked()); };
    return b;
}

void CopyJobValues(JobSettings_Class& from, JobSettings_Class& to)
{
    // The slots come from the source job. Each value goes to the same key and index, so indexed
    // settings are copied entry by entry.
    for (const SettingsKind::Slot& slot : from.kind().slots())
        to.setValue(slot.key, from.value(slot.key, slot.index), slot.index);
}
