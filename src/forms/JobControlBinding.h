#pragma once
// One control of the job editor bound to one job property: how the control shows the
// property and how a save stores it back. The common forms of the job tabs (a check box,
// a number box with the default an empty box stands for, a text box trimmed or without
// quotes, a list by text or by index, an option-button array, a bit of a bit set) are
// built here; controls with rules of their own are loaded and saved by the window.

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class JobSettings_Class;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QWidget;

struct JobControlBinding
{
    enum class Kind { Check, NumberBox, TextBox, ListText, ListIndex, Options };
    enum class TextRule { AsTyped, Trimmed, QuotesRemoved };

    Kind kind = Kind::Check;
    QWidget* control = nullptr;           // the control (the first option of an array)
    QList<QAbstractButton*> options;      // Options
    QString property;                     // the property's name, for messages and tests
    std::function<QVariant(JobSettings_Class&)> get;
    std::function<void(JobSettings_Class&, const QVariant&)> set;
    QString emptyText;                    // NumberBox: the text an empty box stands for
    TextRule textRule = TextRule::AsTyped;
    int noneIndex = -1;                   // Options: the value stored when none is set
    // Save only while the control is enabled ("True only when ticked and enabled").
    bool onlyWhenEnabled = false;

    // Shows the job's value in the control (a check box or option raises its click rule).
    void load(JobSettings_Class& job) const;
    // Stores the control into the job; a number box that holds no whole number leaves the
    // property as it is.
    void save(JobSettings_Class& job) const;
};

// The bindings of a key of the job's key table.
JobControlBinding BindCheck(QCheckBox* box, int key);
JobControlBinding BindNumber(QLineEdit* box, int key, const QString& emptyText);
JobControlBinding BindText(QLineEdit* box, int key, JobControlBinding::TextRule rule);
JobControlBinding BindListText(QComboBox* list, int key);
JobControlBinding BindListIndex(QComboBox* list, int key);
JobControlBinding BindOptions(const QList<QRadioButton*>& options, int key, int noneIndex);
// A check box that shows one bit of a number key.
JobControlBinding BindBit(QCheckBox* box, int key, int32_t bit);
// A check box over a property read and written through the job's own calls.
JobControlBinding BindCheckCall(QCheckBox* box, const QString& property, std::function<bool(JobSettings_Class&)> get,
                                std::function<void(JobSettings_Class&, bool)> set);

// Every stored value of one job copied into another (both detached or stored alike).
void CopyJobValues(JobSettings_Class& from, JobSettings_Class& to);
