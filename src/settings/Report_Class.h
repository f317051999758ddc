#pragma once
// A work report definition: the criteria and delivery of a report over the work-audit
// database, stored so that it can be run again. Its section is "Reports_" and the name,
// its defaults "REPORT DEFAULTS".
// One line per key: type, property, stored key, built-in default, options (SettingsKeys.h).

#include "settings/SettingsObject.h"

#include <QString>

// SelectedFolder's built-in default is the "Reports" folder under the user's data folder.
#define REPORT_KEYS(X)                                                                                       \
    X(Long, SelectedType, "SelectedType", 0, KeyOptions())                                                   \
    X(String, SelectedDetailColumns, "SelectedDetailColumns", "", KeyOptions())                              \
    X(Boolean, SelectedDetails, "SelectedDetails", true, KeyOptions())                                       \
    X(String, SelectedFolder, "SelectedFolder", "", KeyOptions())                                            \
    X(Long, SelectedFormat, "SelectedFormat", 0, KeyOptions())                                               \
    X(Long, SelectedOutputType, "SelectedOutputType", 1, KeyOptions())                                       \
    X(String, SelectedJobOrRouteName, "SelectedJobOrRouteName", "", KeyOptions())                            \
    X(String, SelectedWorkstation, "SelectedWorkstation", "", KeyOptions())                                  \
    X(String, SelectedOperator, "SelectedOperator", "", KeyOptions())

class Report_Class : public SettingsObject
{
    VELMORA_SETTINGS_KEYS(Report_Class, REPORT_KEYS)

public:
    static const SettingsKind& Kind();
    explicit Report_Class(const QString& name = QString()) : SettingsObject(Kind(), name) {}

protected:
    QVariant builtInDefault(int key, int index) const override;
};
