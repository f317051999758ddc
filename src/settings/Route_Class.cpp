/*
 * Loads, saves and copies a route together with the rule collection it owns, and supplies the
 * route's computed defaults. On Load and Save the route's own keys go before the rules; on CopyTo
 * the rules go first. adjustAccess steps into single key accesses: it holds back a LastRoutingRule
 * that names no readable rule, and turns older Boolean keys into the numeric RoutingType and
 * OCREngine. That conversion also deletes the older keys, so reading a route can change the
 * settings file.
 */
#include "settings/Route_Class.h"

#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "foundation/SettingsStore_Class.h"
#include "foundation/Trap.h"
#include "platform/system/FileSystem.h"
#include "settings/RootSettings.h"

namespace {
// The Boolean keys older versions kept the routing type and the OCR engine in.
const char* const OlderRoutingTypeKeys[] = {"UseBCRForRouting", "UseOCRForRouting", "UseTemplateForRouting"};
const char* const OlderEngineKeys[] = {"UseOCREngine1", "UseOP12", "UseOP14", "UseOP15"};
} // namespace

const SettingsKind& Route_Class::Kind()
{
    static const SettingsKind kind(QStringLiteral("Route_Class"), QStringLiteral("Route"),
                                   QStringLiteral("Routing_"), QStringLiteral("ROUTE DEFAULTS"), keyEntries());
    return kind;
}

Route_Class::Route_Class(const QString& name)
    : SettingsObject(Kind(), name), m_rules(std::make_unique<RouteRules_Collection>(this))
{
}

Route_Class::~Route_Class()
{
    // Cuts the link back while the collection still exists, so that nothing done during its
    // destruction can reach a route that is already partly gone.
    m_rules->setParent(nullptr);
}

QString Route_Class::RoutingFolder(const SettingsStore_Class* store)
{
    return FileSystem::BuildPath(ApplicationDataPathOr(store), QStringLiteral("Routing"));
}

RouteRules_Collection::ItemPtr Route_Class::CurrentRule()
{
    return m_rules->Item(LastRoutingRule());
}

void Route_Class::setSettingsStore(SettingsStore_Class* store)
{
    SettingsObject::setSettingsStore(store);
    // The rules need the same store: their default TargetPath is worked out from it, and
    // CopyItemsTo hands the collection's store to the rules it creates.
    m_rules->setSettingsStore(store);
}

bool Route_Class::Load()
{
    return TrapOr(kind().className(), QStringLiteral("Load"), false, [&] {
        if (!SettingsObject::Load()) return false;
        // Kept instead of returned at once, so that the current rule is still put right when some
        // rule failed to load.
        const bool result = m_rules->Load();
        // The empty case must be tested first, since constLast below needs an element. With rules
        // "A" and "UNMATCHED" and a LastRoutingRule of "B", the current rule becomes "UNMATCHED".
        if (m_rules->Count() == 0)
            Debug_Code::LogMessage(QStringLiteral("No rules available to set the current rule"),
                                   Debug_Code::Warning);
        else if (!m_rules->Contains(LastRoutingRule()))
            setLastRoutingRule(m_rules->names().constLast());
        return result;
    });
}

bool Route_Class::Save()
{
    // A route that was not loaded has nothing to write, and this counts as success.
    if (!isLoaded()) return true;
    try {
        // When the route's own keys fail, the rules are not written. When the rules fail
        // afterwards, the route's keys have already been saved.
        if (!SettingsObject::Save()) return false;
        return m_rules->Save(true);
    } catch (const std::exception& e) {
        Err::trap(e);
        return false;
    }
}

// The target must have its store before the call, because rules created there take it from the
// target's collection.
bool Route_Class::CopyTo(SettingsObject& target)
{
    // The rules go first, so that the target finds the rule its LastRoutingRule names.
    auto* route = dynamic_cast<Route_Class*>(&target);
    // Tells two failures apart: an exception makes Trap return false and ends the copy, while a
    // rule that merely failed sets this to false and the route's own keys are still copied.
    bool rulesCopied = true;
    if (route && route != this && !Trap(kind().className(), QStringLiteral("SaveLoadAll"), [&] {
            rulesCopied = m_rules->CopyItemsTo(*route, m_rules->names(), true);
        })) {
        Debug_Code::LogMessage(QStringLiteral("Route saved ") + name() + QStringLiteral(" with Errors"),
                               Debug_Code::SevereWarning);
        return false;
    }
    // A rule that failed to copy is logged already; the route's own keys are still copied.
    return SettingsObject::CopyTo(target) && rulesCopied;
}

QVariant Route_Class::builtInDefault(int key, int index) const
{
    const char* folder = nullptr;
    switch (key) {
    case Key_SourcePath:
        folder = "Input";
        break;
    case Key_AuditPath:
        folder = "Audit";
        break;
    case Key_ErrorPath:
        folder = "Errors";
        break;
    case Key_OutboundFaxesPath:
        folder = "Outbound";
        break;
    default:
        return SettingsObject::builtInDefault(key, index);
    }
    // For SourcePath this gives the folder "Input" inside "Routing" inside the user's data folder.
    return FileSystem::BuildPath(RoutingFolder(SettingsStore()), QString::fromUtf8(folder));
}

void Route_Class::adjustAccess(KeyAccess& access)
{
    switch (access.step) {
    case KeyAccess::BeforeWrite:
        // LastRoutingRule names one of the route's rules, which is loaded; a name of no
        // rule stays in memory only.
        if (access.key == Key_LastRoutingRule) {
            const auto rule = m_rules->Item(access.value.toString());
            // A rule that cannot be read is not named in the file either: memory only.
            if (!rule || (!rule->isLoaded() && !rule->Load())) access.write = false;
        }
        return;
    case KeyAccess::AfterRead:
        if (!access.fromStore) return;
        break;
    default:
        return;
    }

    // The value came from the store, as checked above, so there is a store to dereference.
    SettingsStore_Class& store = *SettingsStore();
    FastINI_Class& ini = store.INIFile();
    const QString section = SectionName();
    // Tests presence apart from value, because an older key stored as False still starts the
    // conversion.
    auto has = [&](const char* key) { return ini.SettingExists(section, QString::fromUtf8(key)); };
    auto on = [&](const char* key) {
        return store.BooleanSetting(section, QString::fromUtf8(key), false, false);
    };
    auto removeAll = [&](std::span<const char* const> keys) {
        for (const char* key : keys)
            if (has(key)) ini.RemoveSetting(section, QString::fromUtf8(key));
    };

    if (access.key == Key_RoutingType) {
        // A stored RoutingType wins over the older keys. Without it, UseBCRForRouting False and
        // UseTemplateForRouting True give 3, and both False give 1. UseOCRForRouting alone
        // converts nothing, and the value stays as read.
        if (!has("RoutingType") && (has("UseBCRForRouting") || has("UseTemplateForRouting")))
            access.value = QVariant::fromValue<int32_t>(on("UseBCRForRouting")        ? 0
                                                        : on("UseTemplateForRouting") ? 3
                                                                                      : 1);
        // Runs whether or not a value was converted, so leftover older keys also go when
        // RoutingType is present.
        removeAll(OlderRoutingTypeKeys);
    } else if (access.key == Key_OCREngine) {
        // The older keys win over "OCR_Engine" when the first of them is there.
        const bool older = has("UseOCREngine1") || has("UseOP12") || has("UseOP14") || has("UseOP15");
        // With "OCR_Engine" and only UseOP14 stored, "OCR_Engine" stands. If UseOCREngine1 is
        // there too, as False, and UseOP14 is True, the result is 2. The first True key in the
        // order below decides, and none True gives 0.
        if (older && !(has("OCR_Engine") && !has("UseOCREngine1")))
            access.value = QVariant::fromValue<int32_t>(on("UseOCREngine1") ? 0
                                                        : on("UseOP12")     ? 1
                                                        : on("UseOP14")     ? 2
                                                        : on("UseOP15")     ? 3
                                                                            : 0);
        removeAll(OlderEngineKeys);
    }
}
