#pragma once
// Settings shared by every workstation of the library (DOCSADM.SI_CONFIG). One
// program-wide instance, Docs().ConfigTable.

#include <QString>

class ConfigTable_Class
{
public:
    QString Setting() const { return m_setting; }
    void setSetting(const QString& v) { m_setting = v; }
    QString Value() const { return m_value; }
    void setValue(const QString& v) { m_value = v; }

    // Sets Value from the table: "" when no row, "-1" when the row's value is empty.
    void gxGetValue(const QString& setting);
    // Updates or inserts the row ("Batch_Location" with every backslash doubled).
    void gxSetValue(const QString& setting, const QString& value);

private:
    QString m_setting;
    QString m_value;
};
