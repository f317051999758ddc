#pragma once
// The routes of a user: the names list [Routing] "RoutingNames", one section per route,
// the built-in "_Default" and the copy events (NamedCollection). The routes' rules go
// with them: Clear empties them, CompleteLoad completes them, and Remove removes them
// first (with the same purge).

#include "settings/NamedCollection.h"
#include "settings/Route_Class.h"

#include <QString>

class Routing_Collection : public NamedCollection<Route_Class>
{
    Q_OBJECT
    VELMORA_COLLECTION_EVENTS(Route)

public:
    static const CollectionKind& Kind();
    explicit Routing_Collection(QObject* parent = nullptr) : NamedCollection(Kind(), parent) {}

    // Logs its outcome, "Load Routes - Suceeded" or "- Failed"; errors are trapped and logged.
    [[nodiscard]] bool Load(bool addMissingDefault) override;
    [[nodiscard]] bool CompleteLoad() override;
    // The route with its rules, in one write; false (the route and its rules back as the
    // file holds them) when that write failed.
    [[nodiscard]] bool Remove(const QString& name, bool purge) override;
    void Clear() override;

    // Raise the events of this collection as the target of another collection's copy.
    void RaiseRouteTransfering(QString& name) { RaiseTransfering(name); }
    void RaiseRouteTransfered(QString& name) { RaiseTransfered(name); }

protected:
    NamedCollection* createEmpty() const override { return new Routing_Collection(); }
};
