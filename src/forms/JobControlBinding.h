#pragma once
// The job editor's controls bound to job properties through the settings binding
// (SettingsControlBinding): the common forms of the job tabs (a check box, a number box with
// the default an empty box stands for, a text box trimmed or without quotes, a list by text
// or by index, an option-button array, a bit of a bit set), each named after its job
// property; controls with rules of their own are loaded and saved by the window.

#include "forms/SettingsControlBinding.h"

#include <QString>

#include <cstdint>
#include <functional>

class JobSettings_Class;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

using JobControlBinding = SettingsControlBinding;

// The bindings of a key of the job's key table. A number box that holds no whole number
// leaves its property as it is.
JobControlBinding BindCheck(QCheckBox* box, int key);
JobControlBinding BindNumber(QLineEdit* box, int key, const QString& emptyText);
JobControlBinding BindText(QLineEdit* box, int key, JobControlBinding::TextRule rule);
JobControlBinding BindListText(QComboBox* list, int key);
JobControlBinding BindListIndex(QComboBox* list, int key);
JobControlBinding BindOptions(const QList<QRadioButton*>& options, int key, int noneIndex);
// A check box that shows one bit of a number key.
JobControlBinding BindBit(QCheckBox* box, int key, int32_t bit);
// A check box over a property read and written through the job's own calls.
JobControlBinding BindCheckCall(QCheckBox* box, const QString& property,
                                std::function<bool(JobSettings_Class&)> get,
                                std::function<void(JobSettings_Class&, bool)> set);

// Every stored value of one job copied into another (both detached or stored alike).
void CopyJobValues(JobSettings_Class& from, JobSettings_Class& to);
