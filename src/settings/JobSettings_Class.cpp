/*
 * Supplies the job settings' own rules on top of the key tables: old stored forms, computed
 * defaults and values derived from several keys. On a read, adjustAccess turns outdated stored
 * texts into current ones, while builtInDefault fills in defaults that depend on the user or the
 * settings file. The integration-type methods share one table that links stored codes to display
 * names in both directions. The Disable switches share the single DisableFeatures number, one bit
 * for each.
 */
#include "settings/JobSettings_Class.h"

#include "foundation/FastINI_Class.h"
#include "foundation/SettingsStore_Class.h"
#include "platform/system/FileSystem.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

namespace {
struct IntegrationTypeName
{
    const char* code;
    const char* displayName;
    const char* olderName; // a display name of older versions, also accepted
};

// Searches run from the top and the first match wins. The NONE row must stay, because failed
// lookups fall back to it.
const IntegrationTypeName kIntegrationTypes[] = {
    {"NONE", "None", nullptr},
    {"APPEND", "Append To Files/Create New Files", nullptr},
    {"PREPEND", "Prepend To Files/Create New Files", nullptr},
    {"EMAIL", "Email", nullptr},
    {"FTP", "FTP", nullptr},
    {"DOCSOPEN39X", "Hummingbird DOCSOpen 3.9.X", nullptr},
    {"POWERDOCS40", "Hummingbird DM 4.0/5.0/6.0", "Hummingbird PowerDOCS 4.0/5.0"},
    {"TRIM43", "TRIM Captura 4.3", nullptr},
    {"TRIM50", "TRIM Context", "TRIM Context 5.X"},
    {"ZDX", "ZDX", nullptr},
    {"DOCUSHARE", "Xerox DocuShare", "Xerox DocuShare 3.0"},
    {"ODMA", "ODMA Interface", nullptr},
};
// The older code of DocuShare.
const QString kDocuShare30 = QStringLiteral("DOCUSHARE30");
const QString kDocuShare = QStringLiteral("DOCUSHARE");
const QString kNoIntegration = QStringLiteral("NONE");

// OCR_Engine: the first True of UseOCREngine1, UseOP12, UseOP14, UseOP15 gives 0 to 3.
const char* const kOldOCREngineKeys[] = {"UseOCREngine1", "UseOP12", "UseOP14", "UseOP15"};
// The position in the list is the result, so the key order above fixes the engine numbers. False,
// True, True, False gives 1; with no True the result is 0, which is also the declared default.
QVariant ocrEngineFromOldKeys(const QStringList& texts)
{
    for (int32_t engine = 0; engine < texts.size(); ++engine)
        if (FastINI_Class::TextIsTrue(texts[engine])) return engine;
    return 0;
}

// InputSource: ImportZDXIndexFile True meant 1 (verify against the ZDX), False 0.
const char* const kOldInputSourceKey[] = {"ImportZDXIndexFile"};
// value(0) yields a null string for an empty list, where indexing would be out of range.
QVariant inputSourceFromOldKey(const QStringList& texts)
{
    return FastINI_Class::TextIsTrue(texts.value(0)) ? 1 : 0;
}

// ForceTitleCaseFilename was stored as ForceSentenceCaseForFilename.
const char* const kOldTitleCaseKey[] = {"ForceSentenceCaseForFilename"};
QVariant titleCaseFromOldKey(const QStringList& texts)
{
    return FastINI_Class::TextIsTrue(texts.value(0));
}

// These bits are stored combined in DisableFeatures, so renumbering them would change the meaning
// of saved jobs. A stored 5 disables print and save.
constexpr int32_t kDisablePrint = 1;
constexpr int32_t kDisableDelete = 2;
constexpr int32_t kDisableSave = 4;
} // namespace

const OlderKeyForm JobSettings_Class::OlderOCREngineKeys{kOldOCREngineKeys, &ocrEngineFromOldKeys};
const OlderKeyForm JobSettings_Class::OlderInputSourceKey{kOldInputSourceKey, &inputSourceFromOldKey};
const OlderKeyForm JobSettings_Class::OlderTitleCaseKey{kOldTitleCaseKey, &titleCaseFromOldKey};

const SettingsKind& JobSettings_Class::Kind()
{
    // Built once, on the first call; later calls return the same object.
    static const SettingsKind kind(QStringLiteral("JobSettings_Class"), QStringLiteral("Job"),
                                   QStringLiteral("Settings_"), QStringLiteral("JOB DEFAULTS"), keyEntries());
    return kind;
}

QVariant JobSettings_Class::builtInDefault(int key, int index) const
{
    // The folders and the page count default to the current user's settings; without them
    // the folders lie beside the job's settings file and the page count is 999, the user
    // settings' own default.
    auto dataFolder = [&] { return ApplicationDataPathOr(SettingsStore()); };
    switch (key) {
    case Key_DefInputDirectory:
        return FileSystem::BuildPath(dataFolder(), QStringLiteral("Input"));
    case Key_DefOutputDirectory:
        return FileSystem::BuildPath(dataFolder(), QStringLiteral("Output"));
    case Key_PagesToScan:
        if (UserSettings_Class* user = UserSettingsIfLoaded())
            return QVariant::fromValue<int32_t>(user->PagesToScan_Default());
        // Without user settings, control leaves the switch and the base class supplies the
        // default.
        break;
    default:
        break;
    }
    return SettingsObject::builtInDefault(key, index);
}

// Acts only after a read that found a stored value, so defaults and writes pass through unchanged.
void JobSettings_Class::adjustAccess(KeyAccess& access)
{
    // Stored values that read as another text.
    if (access.step != KeyAccess::AfterRead || !access.fromStore) return;
    switch (access.key) {
    case Key_UploadName:
        if (access.value.toString() == QStringLiteral("_None")) access.value = QString();
        break;
    case Key_Dropout:
    case Key_HalfTones: {
        const QString text = access.value.toString();
        if (text.isEmpty() || text == QStringLiteral("None")) access.value = QStringLiteral("(None)");
        break;
    }
    case Key_IntegrationType: {
        // An older code, or a display name stored by older versions, becomes its code.
        const QString text = access.value.toString();
        // DOCUSHARE30 has no row in the table, so it must be caught first; the name lookup would
        // turn it into NONE. Current codes stay as they are, "TRIM Context 5.X" becomes TRIM50,
        // and unknown text becomes NONE.
        if (text == kDocuShare30)
            access.value = kDocuShare;
        else if (!IsIntegrationTypeCode(text))
            access.value = IntegrationTypeCode(text);
        break;
    }
    default:
        break;
    }
}

// The match is exact, including case, and the older DocuShare code does not count.
bool JobSettings_Class::IsIntegrationTypeCode(const QString& code)
{
    for (const IntegrationTypeName& t : kIntegrationTypes)
        if (code == QLatin1String(t.code)) return true;
    return false;
}

QString JobSettings_Class::IntegrationTypeDisplayName(const QString& code)
{
    if (code == kDocuShare30) return IntegrationTypeDisplayName(kDocuShare);
    for (const IntegrationTypeName& t : kIntegrationTypes)
        if (code == QLatin1String(t.code)) return QString::fromUtf8(t.displayName);
    // An unknown code shows as "None". The recursion ends after one step only because NONE is in
    // the table.
    return IntegrationTypeDisplayName(kNoIntegration);
}

// Accepts current and older names; the null test skips rows without an older one.
QString JobSettings_Class::IntegrationTypeCode(const QString& displayName)
{
    for (const IntegrationTypeName& t : kIntegrationTypes)
        if (displayName == QLatin1String(t.displayName) ||
            (t.olderName && displayName == QLatin1String(t.olderName)))
            return QString::fromUtf8(t.code);
    return kNoIntegration;
}

QString JobSettings_Class::IntegrationTypeFull()
{
    return IntegrationTypeDisplayName(IntegrationType());
}

// An unrecognised name stores NONE. An older name reads back through IntegrationTypeFull as the
// current one.
void JobSettings_Class::setIntegrationTypeFull(const QString& displayName)
{
    setIntegrationType(IntegrationTypeCode(displayName));
}

// PDF counts only with the text-searchable option on; the other three types need no option. Case
// is ignored, so "rtf" gives true.
bool JobSettings_Class::CreateText()
{
    const QString type = ProfileFileType();
    auto is = [&](const char* t) { return type.compare(QLatin1String(t), Qt::CaseInsensitive) == 0; };
    return (is("PDF") && UseTextSearchablePDF()) || is("RTF") || is("XLS") || is("TXT");
}

int32_t JobSettings_Class::IEDeskewTypeIndex()
{
    // The array position is the returned index: "Preserve Crop" gives 2.
    static const char* const kTypes[] = {"Normal",          "Adjust Size",       "Preserve Crop",
                                         "Preserve Resize", "Preserve Resample", "Preserve PicResize"};
    const QString type = IEDeskewType();
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kTypes)); ++i)
        if (type == QLatin1String(kTypes[i])) return i;
    return 0; // "Fax" and any other text
}

// Multi-level import counts only when sub-directories are included at all. Callers must handle -1
// separately from the level counts 0 and 1.
int32_t JobSettings_Class::MaximumFolderImportDepth()
{
    if (!IncludeSubDirectories()) return 0;
    return IncludeMultiLevelSubDirectories() ? -1 : 1;
}

bool JobSettings_Class::UseBlackSeparator()
{
    // In hundredths of a percent, 6500 is 65%, inclusive; the default 1000 (10%) gives true.
    return SeperatorPageWhitePercent() <= 6500;
}

bool JobSettings_Class::featureDisabled(int32_t bit)
{
    return (DisableFeatures() & bit) != 0;
}

// Reads the whole number and changes only the given bit, so the other switches survive. From 5,
// setting bit 2 gives 7 and clearing bit 1 gives 4.
void JobSettings_Class::setFeatureDisabled(int32_t bit, bool on)
{
    const int32_t features = DisableFeatures();
    setDisableFeatures(on ? (features | bit) : (features & ~bit));
}

bool JobSettings_Class::DisablePrint()
{
    return featureDisabled(kDisablePrint);
}

void JobSettings_Class::setDisablePrint(bool on)
{
    setFeatureDisabled(kDisablePrint, on);
}

bool JobSettings_Class::DisableDelete()
{
    return featureDisabled(kDisableDelete);
}

void JobSettings_Class::setDisableDelete(bool on)
{
    setFeatureDisabled(kDisableDelete, on);
}

bool JobSettings_Class::DisableSave()
{
    return featureDisabled(kDisableSave);
}

// Turning this off takes 7 to 3, leaving print and delete disabled.
void JobSettings_Class::setDisableSave(bool on)
{
    setFeatureDisabled(kDisableSave, on);
}
