/*
 * Supplies the kind object of an upload type and moves keys of older settings files to their
 * present form. While a value is being read from the store, adjustAccess looks in the cached
 * section for the older keys of the same property, takes their value over where the present key is
 * absent, and removes them. The two helpers do the translation: one picks the older index-file key
 * for a destination, the other turns a field text into its number.
 */
#include "settings/Upload_Class.h"

#include "foundation/Common_Functions_Text.h"
#include "foundation/SettingsStore_Class.h"

const SettingsKind& Upload_Class::Kind()
{
    static const SettingsKind kind(QStringLiteral("Upload_Class"), QStringLiteral("Upload"),
                                   QStringLiteral("Upload_"), QStringLiteral("UPLOAD DEFAULTS"), keyEntries());
    return kind;
}

namespace {
// The keys older versions kept the index file under, one per destination.
const char* const OlderInputFileKeys[] = {
    "DSTxtInputFile",          "DominoTxtInputFile",     "TRIMTxtInputFile",        "PowerDOCSTxtInputFile",
    "Objective63TxtInputFile", "WorkSite8XTxtInputFile", "Objective70TxtInputFile", "ODBCTxtInputFile"};

// The older index-file key of a destination (as older versions stored it, any case).
QString olderInputFileKey(const QString& destination)
{
    // Compared in upper case, so "Domino" and "DOMINO" pick the same key. A destination not listed
    // here falls through to the ODBC key.
    const QString d = destination.toUpper();
    if (d == u"DOCUSHARE" || d == u"DOCUSHARE30") return QStringLiteral("DSTxtInputFile");
    if (d == u"DOMINO") return QStringLiteral("DominoTxtInputFile");
    if (d == u"TRIM5X" || d == u"TRIM CONTEXT") return QStringLiteral("TRIMTxtInputFile");
    if (d == u"POWERDOCS5X") return QStringLiteral("PowerDOCSTxtInputFile");
    if (d == u"OBJECTIVE63") return QStringLiteral("Objective63TxtInputFile");
    if (d == u"WORKSITE8X") return QStringLiteral("WorkSite8XTxtInputFile");
    if (d == u"OBJECTIVE70") return QStringLiteral("Objective70TxtInputFile");
    return QStringLiteral("ODBCTxtInputFile");
}

// "Field 7" ("Field " in any case) gives 7; a rest that is not a whole number gives 0.
int32_t olderInputFieldNumber(QString text)
{
    text.remove(QStringLiteral("Field "), Qt::CaseInsensitive);
    int32_t n = 0;
    return Common_Functions::StoredWholeNumberValue(text, &n) ? n : 0;
}
} // namespace

void Upload_Class::adjustAccess(KeyAccess& access)
{
    // Only a value just fetched from the store can come from an older key; a value held in memory
    // is left alone. This also means SettingsStore() is set below.
    if (access.step != KeyAccess::AfterRead || !access.fromStore) return;
    SettingsStore_Class& store = *SettingsStore();
    FastINI_Class& ini = store.INIFile();
    const QString section = SectionName();
    switch (access.key) {
    case Key_InputFieldNumber: {
        const QString oldKey = QStringLiteral("InputField") + QString::number(access.index);
        if (!ini.SettingExists(section, oldKey)) return;
        const QString key = keyName(keyEntries()[Key_InputFieldNumber], access.index);
        // A present key wins over the older one, whose value is then dropped with the key. Row 3
        // reads "InputField3" only when its present key is absent.
        if (!ini.SettingExists(section, key))
            access.value = QVariant::fromValue<int32_t>(
                olderInputFieldNumber(store.StringSetting(section, oldKey, QString(), true, false)));
        ini.RemoveSetting(section, oldKey);
        break;
    }
    case Key_InputTextFile:
        if (ini.SettingExists(section, QStringLiteral("DSTxtInputFile")) &&
            !ini.SettingExists(section, QStringLiteral("InputTextFile")))
            access.value = store.StringSetting(section, olderInputFileKey(EDRMSTab()),
                                               access.value.toString(), true, false);
        // Runs after the read above, because the key read there is itself one of those removed
        // here.
        for (const char* old : OlderInputFileKeys)
            if (ini.SettingExists(section, QString::fromUtf8(old)))
                ini.RemoveSetting(section, QString::fromUtf8(old));
        break;
    default:
        break;
    }
}
