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

    // Sets Value from the table: "" when no row, "-1" when the row's value is empty. False
    // when the table could not be read (the request failed or was refused; Value is "" as
    // for no row, and *why, when given, says why).
    [[nodiscard]] bool gxGetValue(const QString& setting, QString* why = nullptr);
    // Updates the setting's row, or inserts it when the table holds none ("Batch_Location"
    // with every backslash doubled). Whether a row exists is known only from a read that
    // was answered: when the read fails nothing is written, so a row that could not be seen
    // is never doubled. False, with the reason logged, when the read or the write failed.
    [[nodiscard]] bool gxSetValue(const QString& setting, const QString& value);

private:
    QString m_setting;
    QString m_value;
};
