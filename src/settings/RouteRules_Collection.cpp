/*
 * Keeps the rules of one route in matching order, with "UNMATCHED" last, and copies them to other
 * routes. A rule finds its section through this collection and the collection finds it through the
 * route, so both links must be set before a rule is read or written. Load sets the rule's link
 * first, and Remove cuts it last.
 */
#include "settings/RouteRules_Collection.h"

#include "foundation/AppError.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"
#include "settings/Route_Class.h"

const CollectionKind& RouteRules_Collection::Kind()
{
    // The list lives in the route's section (NamesSection).
    static const CollectionKind kind{QStringLiteral("RouteRules_Collection"), QString(),
                                     QStringLiteral("RoutingRules"),          QString(),
                                     QStringLiteral("Saving Rules settings"), QStringLiteral("Saving rules")};
    return kind;
}

// The route is held by a plain pointer and is not owned; whoever destroys the route clears it with
// setParent.
RouteRules_Collection::RouteRules_Collection(Route_Class* parent) : NamedCollection(Kind()), m_parent(parent)
{
}

RouteRules_Collection::~RouteRules_Collection() = default;

QString RouteRules_Collection::SectionName() const
{
    if (!m_parent)
        Err::raise(Err::RefusedOperation, QStringLiteral("RouteRules_Collection"),
                   QStringLiteral("The rules belong to no route"));
    return m_parent->SectionName();
}

// Load calls this on a new rule before reading it: without the parent set here, the rule's
// SectionName raises.
void RouteRules_Collection::ApplyCollectionSettings(RouteRule_Class& rule)
{
    NamedCollection::ApplyCollectionSettings(rule);
    rule.setParent(this);
}

bool RouteRules_Collection::Load(bool)
{
    Clear();
    // Remembers a failed rule while the loop goes on with the others. The return evaluates
    // CorrectOrder first, so the order is put right even when a rule was left out.
    bool result = true;
    for (const QString& name : StoredNames(RouteRule_Class::Unmatched)) {
        // A name listed twice in the store gives one rule, at the place of its first mention.
        if (Contains(name)) continue;
        auto rule = std::make_shared<RouteRule_Class>(name);
        ApplyCollectionSettings(*rule);
        if (rule->Load())
            add(rule);
        else
            result = false;
    }
    // A rule list whose order could not be made sure of fails the load: "UNMATCHED" must
    // be the last rule tried.
    return CorrectOrder() && result;
}

bool RouteRules_Collection::Remove(const QString& name, bool purge)
{
    // This pointer keeps the rule alive after the collection lets go of it, so that its parent can
    // still be cleared below. A name not held counts as removed.
    const ItemPtr rule = Item(name);
    if (!rule) return true;
    if (!NamedCollection::Remove(name, purge)) return false;
    // Cleared only after success: a purge needs the parent to find the section, and a rule put
    // back after a failed write must still have it.
    rule->setParent(nullptr);
    return true;
}

bool RouteRules_Collection::RemoveAll(bool purge)
{
    bool ok = true;
    // Remove stands before "&& ok" so that one failure does not stop the removal of the remaining
    // rules.
    for (const QString& name : names())
        ok = Remove(name, purge) && ok;
    return ok;
}

bool RouteRules_Collection::CorrectOrder()
{
    const QString module = QStringLiteral("RouteRules_Collection");
    const QString proc = QStringLiteral("CorrectOrder");
    return TrapOr(module, proc, false, [&] {
        const QStringList order = names();
        if (!Contains(RouteRule_Class::Unmatched)) return true;
        // The Contains check before this ensures that the list has a last element. With "A",
        // "UNMATCHED", "B" the test fails, and the steps below make it "A", "B", "UNMATCHED".
        if (order.constLast().compare(RouteRule_Class::Unmatched, Qt::CaseInsensitive) == 0) return true;
        QStringList corrected = order;
        for (qsizetype i = 0; i < corrected.size(); ++i)
            if (corrected[i].compare(RouteRule_Class::Unmatched, Qt::CaseInsensitive) == 0) {
                // The old entry has to go before the name is appended, because Reorder refuses a
                // name given twice.
                corrected.removeAt(i);
                break;
            }
        corrected.push_back(RouteRule_Class::Unmatched);
        if (Reorder(corrected)) return true;
        Debug_Code::LogError(module, proc, QStringLiteral("Could not put the unmatched rule last"));
        return false;
    });
}

bool RouteRules_Collection::CopyItemsTo(Route_Class& target, const QStringList& ruleNames, bool overwrite)
{
    const QString module = QStringLiteral("RouteRules_Collection");
    const QString proc = QStringLiteral("CopyItemsTo");
    RouteRules_Collection& targetRules = target.RoutingRules();
    bool ok = true;
    for (const QString& raw : ruleNames) {
        const QString name = Common_Functions::TrimBlanks(raw);
        if (name.isEmpty()) continue;
        const ItemPtr source = Item(name);
        // Raising leaves the loop at once: rules copied before this one stay in the target, but
        // its list is not stored by this call.
        if (!source) Err::raise(Err::InvalidProcedureCall, module, QStringLiteral("No rule named ") + name);
        if (!source->isLoaded() && !source->Load()) {
            // Copying what could not be read would put defaults over the target's rule.
            Debug_Code::LogError(module, proc, QStringLiteral("Failed to load ") + name);
            ok = false;
            continue;
        }
        bool copied = true;
        if (const ItemPtr existing = targetRules.Item(name)) {
            // The null parent leaves the existing rule under its own collection. Without overwrite
            // the rule is passed over, and that counts as success.
            if (overwrite) copied = source->CopyTo(*existing, nullptr);
        } else {
            // The new rule gets its store here and its parent inside CopyTo, before any value is
            // copied, and joins the target only once the copy has succeeded.
            auto copy = std::make_shared<RouteRule_Class>(source->name());
            copy->setSettingsStore(targetRules.SettingsStore());
            copied = source->CopyTo(*copy, &targetRules);
            if (copied) targetRules.add(copy);
        }
        if (!copied) {
            Debug_Code::LogError(module, proc, QStringLiteral("Failed to copy ") + name);
            ok = false;
        }
    }
    // Save comes first in the expression, so the list is stored for the rules that did copy even
    // when others failed.
    return targetRules.Save(false) && ok;
}
