/*
 * Turns typed settings into text and back, over one INI file with an optional registry fallback.
 * Typed reads go through StringSetting and typed saves through SaveStringSetting or
 * SaveChangedStringSetting, so quoting and the defaults-only mode are handled there. A read looks
 * in the file first and asks the registry only when the fallback is on and the file lacks the key.
 * During a bulk pass, registry answers come from short-lived copies of whole sections.
 */
#include "foundation/SettingsStore_Class.h"

#include "foundation/AppError.h"
#include "foundation/Common_Functions_Dates.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Registry_Code.h"
#include "foundation/Scrambler.h"
#include "platform/registry/Registry.h"
#include "platform/text/FormatText.h"

namespace {
const QString kRegistryRoot = QStringLiteral("Software\\Pellinor\\Velmora\\");
const QString kDefaultSuffix = QStringLiteral("__DEFAULT");
const QString kDateMask = QStringLiteral("yyyy\\/MM\\/dd");
// How long a copy of a section's registry values read for a pass is used.
constexpr qint64 kRegistryCopyMs = 1000;

// Strips one outer pair of quotes and leaves inner ones: "a"b" gives a"b. The size check keeps a
// lone quote, which would otherwise match as both start and end.
QString unquoted(const QString& text)
{
    if (text.size() > 1 && text.startsWith(u'"') && text.endsWith(u'"')) return text.mid(1, text.size() - 2);
    return text;
}
} // namespace

void SettingsStore_Class::setFileName(const QString& path)
{
    m_fileName = path;
    m_ini.setFilePath(path);
}

// Fifteen significant digits keep 0.1 as 0.1, but a third is stored as 0.333333333333333 and does
// not read back bit for bit.
QString SettingsStore_Class::DoubleText(double v)
{
    return QString::number(v, 'g', 15);
}

// The mask has no time part, so the time of day is not stored.
QString SettingsStore_Class::DateText(const QDateTime& v)
{
    return FormatText::formatDate(v, kDateMask);
}

QString SettingsStore_Class::registrySection(const QString& section)
{
    // Jobs__DEFAULT reads the registry section Jobs. A section named just __DEFAULT is kept whole,
    // since cutting it would leave an empty name.
    if (section.size() > kDefaultSuffix.size() && section.endsWith(kDefaultSuffix, Qt::CaseInsensitive))
        return section.left(section.size() - kDefaultSuffix.size());
    return section;
}

// The result refers into the hash, so use it before the next call, which may insert another
// section and move the entries.
const QHash<QString, QString>& SettingsStore_Class::registryCopy(const QString& section)
{
    RegistryCopy& copy = m_registryCopies[m_useMachineSettings ? 0 : 1][section];
    // A new entry has a timer that was never started, so isValid() is false and the first use
    // always reads. Later the copy is read again at an age of 1000 ms, or once the write count
    // differs from the one noted at the last read.
    if (!copy.age.isValid() || copy.age.elapsed() >= kRegistryCopyMs ||
        copy.writeCount != Registry::writeCount()) {
        copy.values = m_useMachineSettings
                          ? Registry::readStrings(Registry::Root::LocalMachine, kRegistryRoot + section)
                          : Registry::appSettings(QStringLiteral("Velmora"), section);
        copy.writeCount = Registry::writeCount();
        copy.age.start();
    }
    return copy.values;
}

QString SettingsStore_Class::GetRegistrySetting(const QString& section, const QString& key,
                                                const QString& def)
{
    // A load or save pass asks for every key of its sections in turn: the registry is
    // read once per section instead of once per key. Outside a pass each read looks again.
    if (m_ini.BulkSave() && !key.contains(u'/') && !key.contains(u'\\')) {
        const QHash<QString, QString>& values = registryCopy(section);
        const auto it = values.constFind(key);
        // Only a missing value gives the default; one that is present but empty is returned as
        // empty.
        if (it == values.cend()) return def;
        return m_useMachineSettings ? Common_Functions::TrimNullTerminated(*it, false) : *it;
    }
    // Dropping the copies here means a pass that follows a direct read starts from fresh values,
    // even if its last copy is under a second old.
    for (QHash<QString, RegistryCopy>& copies : m_registryCopies)
        copies.clear();
    if (m_useMachineSettings)
        return Registry_Code::GetRegistryValue(Registry::Root::LocalMachine, kRegistryRoot + section, key,
                                               def);
    return Registry::appSetting(QStringLiteral("Velmora"), section, key, def);
}

QString SettingsStore_Class::StringSetting(const QString& section, const QString& key, const QString& def,
                                           bool quoted, bool create)
{
    // Returns before the file is touched, so a create request adds no key in this mode.
    if (m_defaultOnlyMode) return def;
    if (!m_useRegistry || m_ini.SettingExists(section, key)) {
        // The default is quoted like a stored value, so a key created from it has the stored form
        // and one unquoting step serves both cases.
        const QString text = m_ini.GetSetting(section, key, quoted ? Quoted(def) : def, create);
        return quoted ? unquoted(text) : text;
    }
    // Registry fallback: the key enters the file with the registry's value or the default.
    const QString value = GetRegistrySetting(registrySection(section), key, def);
    // On this path the key is written whatever create says; PeekSetting is the read that writes
    // nothing.
    SaveStringSetting(section, key, quoted, value);
    return value;
}

QString SettingsStore_Class::PeekSetting(const QString& section, const QString& key, const QString& def)
{
    if (m_defaultOnlyMode) return def;
    // There is no quoted flag here, so outer quotes are stripped from file text whenever present.
    // Registry text is returned as it stands.
    if (!m_useRegistry || m_ini.SettingExists(section, key))
        return unquoted(m_ini.GetSetting(section, key, def, false));
    return GetRegistrySetting(registrySection(section), key, def);
}

int32_t SettingsStore_Class::PeekLongSetting(const QString& section, const QString& key, int32_t def)
{
    const QString text = PeekSetting(section, key, LongText(def));
    int32_t v = 0;
    // Text that is not a whole number gives the default, and the bad text stays in the file.
    return Common_Functions::StoredWholeNumberValue(text, &v) ? v : def;
}

int32_t SettingsStore_Class::LongSetting(const QString& section, const QString& key, int32_t def, bool create)
{
    const QString text = StringSetting(section, key, LongText(def), false, create);
    int32_t v = 0;
    return Common_Functions::StoredWholeNumberValue(text, &v) ? v : def;
}

double SettingsStore_Class::DoubleSetting(const QString& section, const QString& key, double def, bool create)
{
    // For a missing key the default passes through DoubleText too, so it comes back rounded to 15
    // digits.
    const QString text = StringSetting(section, key, DoubleText(def), false, create);
    double v = 0;
    return Common_Functions::StoredNumberValue(text, &v) ? v : def;
}

bool SettingsStore_Class::BooleanSetting(const QString& section, const QString& key, bool def, bool create)
{
    // The default counts only when the key is missing. Stored text is judged by TextIsTrue alone,
    // so unrecognised text does not bring the default back.
    return FastINI_Class::TextIsTrue(
        StringSetting(section, key, FastINI_Class::BooleanText(def), false, create));
}

QDateTime SettingsStore_Class::DateSetting(const QString& section, const QString& key, const QDateTime& def,
                                           bool create)
{
    const QString text = StringSetting(section, key, DateText(def), false, create);
    QDateTime parsed;
    // Tries the date-only form that DateText writes, then a form with a time. In these masks mm is
    // the month and nn the minutes, unlike kDateMask, where MM is the month.
    for (const QString& mask : {QStringLiteral("yyyy\\/mm\\/dd"), QStringLiteral("yyyy\\/mm\\/dd hh:nn:ss")})
        if (Common_Functions::ParseDateByFormat(text, mask, parsed)) return parsed;
    return def;
}

QString SettingsStore_Class::EncryptedSetting(const QString& section, const QString& key, const QString& def,
                                              bool create)
{
    // The default is scrambled first because whatever StringSetting returns is then unscrambled. A
    // value found in the registry must therefore be scrambled as well.
    return DecryptString(StringSetting(section, key, EncryptString(def), true, create));
}

void SettingsStore_Class::SaveStringSetting(const QString& section, const QString& key, bool quoted,
                                            const QString& value)
{
    if (m_defaultOnlyMode) return;
    m_ini.SaveSetting(section, key, quoted ? Quoted(value) : value);
}

void SettingsStore_Class::SaveLongSetting(const QString& section, const QString& key, int32_t value)
{
    SaveStringSetting(section, key, false, LongText(value));
}

void SettingsStore_Class::SaveDoubleSetting(const QString& section, const QString& key, double value)
{
    SaveStringSetting(section, key, false, DoubleText(value));
}

void SettingsStore_Class::SaveBooleanSetting(const QString& section, const QString& key, bool value)
{
    SaveStringSetting(section, key, false, FastINI_Class::BooleanText(value));
}

void SettingsStore_Class::SaveDateSetting(const QString& section, const QString& key, const QDateTime& value)
{
    SaveStringSetting(section, key, false, DateText(value));
}

// Runs before the save call, so a refused password leaves the stored value as it was.
QString SettingsStore_Class::scrambledOrRefuse(const QString& key, const QString& value) const
{
    QString why;
    if (!ScramblerCanHold(value, &why)) Err::raise(SettingsFileError::Refused, key, why);
    return EncryptString(value);
}

void SettingsStore_Class::SaveEncryptedSetting(const QString& section, const QString& key,
                                               const QString& value)
{
    // Checked before scrambling, so a password that cannot be held raises no error in a mode that
    // saves nothing.
    if (m_defaultOnlyMode) return;
    SaveStringSetting(section, key, true, scrambledOrRefuse(key, value));
}

void SettingsStore_Class::SaveChangedStringSetting(const QString& section, const QString& key,
                                                   const QString& def, bool quoted, const QString& value)
{
    if (m_defaultOnlyMode) return;
    // Value and default get the same quoting so that equal values are equal texts; quoting only
    // one would make every value look changed.
    m_ini.SaveChangedSetting(section, key, quoted ? Quoted(value) : value, quoted ? Quoted(def) : def);
}

void SettingsStore_Class::SaveChangedLongSetting(const QString& section, const QString& key, int32_t def,
                                                 int32_t value)
{
    SaveChangedStringSetting(section, key, LongText(def), false, LongText(value));
}

void SettingsStore_Class::SaveChangedDoubleSetting(const QString& section, const QString& key, double def,
                                                   double value)
{
    // The texts are compared, not the numbers: 0.1 + 0.2 and 0.3 both become 0.3, so they count as
    // equal.
    SaveChangedStringSetting(section, key, DoubleText(def), false, DoubleText(value));
}

void SettingsStore_Class::SaveChangedBooleanSetting(const QString& section, const QString& key, bool def,
                                                    bool value)
{
    SaveChangedStringSetting(section, key, FastINI_Class::BooleanText(def), false,
                             FastINI_Class::BooleanText(value));
}

void SettingsStore_Class::SaveChangedDateSetting(const QString& section, const QString& key,
                                                 const QDateTime& def, const QDateTime& value)
{
    // Two times on the same day give the same text and count as unchanged.
    SaveChangedStringSetting(section, key, DateText(def), false, DateText(value));
}

void SettingsStore_Class::SaveChangedEncryptedSetting(const QString& section, const QString& key,
                                                      const QString& def, const QString& value)
{
    if (m_defaultOnlyMode) return;
    SaveChangedStringSetting(section, key, EncryptString(def), true, scrambledOrRefuse(key, value));
}

bool SettingsStore_Class::SettingExists(const QString& section, const QString& key)
{
    if (m_ini.SettingExists(section, key)) return true;
    if (!m_useRegistry) return false;
    // The sentinel is passed as the default, so getting it back means the value is missing, while
    // an empty registry value still counts as existing.
    return GetRegistrySetting(registrySection(section), key, MissingKeySentinel) != MissingKeySentinel;
}

void SettingsStore_Class::DeleteSection(const QString& section)
{
    // Only the file's section is deleted. With the fallback on, its keys can still be found in the
    // registry.
    if (m_ini.SectionNames().contains(section, Qt::CaseInsensitive)) m_ini.DeleteSection(section);
}
