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

void Routing_Collection::Remove(const QString& name, bool purge)
{
    const ItemPtr route = Item(name);
    if (!route) return;
    RouteRules_Collection& rules = route->RoutingRules();
    // A route not loaded yet has not read its rule list: read it, so that a purge deletes
    // the rules' sections too and no later route of that name finds them again.
    if (purge && !route->isLoaded() && route->SettingsStore()) rules.Load();
    rules.RemoveAll(purge);
    NamedCollection::Remove(name, purge);
}

void Routing_Collection::Clear()
{
    const QList<ItemPtr> routes = items();
    for (qsizetype i = routes.size() - 1; i >= 0; --i)
        routes[i]->RoutingRules().Clear();
    NamedCollection::Clear();
}
