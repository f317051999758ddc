#include "settings/Routing_Collection.h"

#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"

const CollectionKind& Routing_Collection::Kind()
{
    static const CollectionKind kind{
        QStringLiteral("Routing_Collection"),    QStringLiteral("Routing"),
        QStringLiteral("RoutingNames"),          QStringLiteral("Loading Routing Settings"),
        QStringLiteral("Saving Route settings"), QStringLiteral("Saving routes")};
    return kind;
}

bool Routing_Collection::Load(bool addMissingDefault)
{
    const bool result = TrapOr(Kind().className, QStringLiteral("Load"), false,
                               [&] { return NamedCollection::Load(addMissingDefault); });
    Debug_Code::LogMessage(QStringLiteral("Load Routes - ") +
                               (result ? QStringLiteral("Suceeded") : QStringLiteral("Failed")),
                           Debug_Code::Info);
    return result;
}

bool Routing_Collection::CompleteLoad()
{
    bool result = true;
    for (const ItemPtr& route : QList<ItemPtr>(items())) {
        if (route->isLoaded()) continue;
        QString name = route->name();
        raiseLoading(name);
        result = route->Load() && result;
        result = route->RoutingRules().CompleteLoad() && result;
    }
    return result;
}

bool Routing_Collection::Remove(const QString& name, bool purge)
{
    const ItemPtr route = Item(name);
    if (!route) return true;
    RouteRules_Collection& rules = route->RoutingRules();
    if (!purge) return rules.RemoveAll(false) && NamedCollection::Remove(name, false);
    const QString className = Kind().className;
    const QString proc = QStringLiteral("Remove");
    const Held held = holding(route);
    SettingsStore_Class* const store = SettingsStore();
    // The rules' sections, the route's section and the names list go in one write.
    const bool removed = TrapOr(className, proc, false, [&] {
        if (!store) Err::raise(Err::RefusedOperation, className, QStringLiteral("No settings store"));
        FileBatchScope batch(store->INIFile());
        // A route not loaded yet has not read its rule list: read it, so that a purge deletes
        // the rules' sections too and no later route of that name finds them again.
        if (!route->isLoaded() && route->SettingsStore() && !rules.Load()) {
            Debug_Code::LogError(className, proc, QStringLiteral("Could not read the rules of ") + name);
            return false;
        }
        if (!rules.RemoveAll(true) || !NamedCollection::Remove(name, true)) return false;
        if (batch.commit()) return true;
        Debug_Code::LogError(className, proc,
                             QStringLiteral("Failed to delete ") + name +
                                 QStringLiteral(" from the settings file"));
        return false;
    });
    if (removed) return true;
    // The route back in its place, and its rules read again from the file, which still
    // holds them.
    putBack(route, held);
    if (route->SettingsStore() && !rules.Load())
        Debug_Code::LogError(className, proc,
                             QStringLiteral("Could not read the rules of ") + name +
                                 QStringLiteral(" again"));
    return false;
}

void Routing_Collection::Clear()
{
    const QList<ItemPtr> routes = items();
    for (qsizetype i = routes.size() - 1; i >= 0; --i)
        routes[i]->RoutingRules().Clear();
    NamedCollection::Clear();
}
