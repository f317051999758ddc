/*
 * Reads and writes single settings through ProfileFile with no state but the path, so a read sees
 * what other writers have stored since the last call. Number and boolean calls convert to text and
 * go through GetSetting and SaveSetting, sharing the text rules of FastINI_Class. A failed write
 * is logged with its reason and then raised.
 */
#include "foundation/INIFile_Class.h"

#include "foundation/AppError.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/FastINI_Class.h"
#include "platform/ini/ProfileFile.h"

namespace {
const QString kIniSource = QStringLiteral("Velmora.INIFile_Class");
}

QString INIFile_Class::GetSetting(const QString& section, const QString& key, const QString& def) const
{
    // One place is kept back from the buffer length, so a value of 1500 characters comes back as
    // its first 1023. A long default is cut too.
    return ProfileFile::ReadString(m_filePath, section, key, def).left(ReadBufferLength - 1);
}

bool INIFile_Class::SettingExists(const QString& section, const QString& key) const
{
    // The sentinel is far shorter than the cut in GetSetting, so it comes back whole and the
    // comparison holds.
    return GetSetting(section, key, MissingKeySentinel) != MissingKeySentinel;
}

int32_t INIFile_Class::GetLongSetting(const QString& section, const QString& key, int32_t def) const
{
    const QString text = GetSetting(section, key, QString::number(def));
    int32_t v = 0;
    // Text that does not parse as a whole number counts as missing and gives def.
    return Common_Functions::StoredWholeNumberValue(text, &v) ? v : def;
}

bool INIFile_Class::GetBooleanSetting(const QString& section, const QString& key, bool def) const
{
    return FastINI_Class::TextIsTrue(GetSetting(section, key, FastINI_Class::BooleanText(def)));
}

void INIFile_Class::SaveSetting(const QString& section, const QString& key, const QString& value)
{
    QString why;
    if (!ProfileFile::WriteString(m_filePath, section, key, value, &why)) {
        Debug_Code::LogMessage(why, Debug_Code::Warning);
        Err::raise(SettingsFileError::SaveSetting, kIniSource, QStringLiteral("Failed to save setting to file"));
    }
}

void INIFile_Class::SaveLongSetting(const QString& section, const QString& key, int32_t value)
{
    SaveSetting(section, key, QString::number(value));
}

void INIFile_Class::SaveBooleanSetting(const QString& section, const QString& key, bool value)
{
    SaveSetting(section, key, FastINI_Class::BooleanText(value));
}

void INIFile_Class::DeleteSection(const QString& section)
{
    QString why;
    if (!ProfileFile::DeleteSection(m_filePath, section, &why)) {
        Debug_Code::LogMessage(why, Debug_Code::Warning);
        Err::raise(SettingsFileError::DeleteSection, kIniSource + QStringLiteral(".DeleteSection"),
                   QStringLiteral("Failed to delete section from file"));
    }
}
