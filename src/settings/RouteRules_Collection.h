#pragma once
// The ordered rules of one route. The order is the order in which matching tries them and
// is kept in the names list, the key "RoutingRules" in the route's own section; the rule
// "UNMATCHED" is moved to the end whenever the list is loaded and whenever AddNew adds a
// rule. Each rule added gets the collection as its parent. Unlike the other collections
// it raises no events, loads every rule with the list, and has no built-in item.

#include "settings/NamedCollection.h"
#include "settings/RouteRule_Class.h"

#include <QString>
#include <QStringList>

class Route_Class;

class RouteRules_Collection : public NamedCollection<RouteRule_Class>
{
public:
    static const CollectionKind& Kind();
    explicit RouteRules_Collection(Route_Class* parent = nullptr);
    ~RouteRules_Collection() override;

    // The route that owns the collection.
    Route_Class* Parent() const { return m_parent; }
    void setParent(Route_Class* parent) { m_parent = parent; }
    // The route's section; raises when the collection has no route.
    QString SectionName() const;
    QString NamesSection() const override { return SectionName(); }

    // Reads the rule list (default "UNMATCHED"), loads every rule and moves "UNMATCHED" to
    // the end; false when a rule failed to load (it is left out). Errors reach the caller.
    [[nodiscard]] bool Load(bool addMissingDefault) override;
    [[nodiscard]] bool Load() { return Load(false); }
    // Takes the rule out (the others keep their order) and clears its parent; with purge
    // its section is deleted and the list stored ("_Default" keeps its section), in one
    // write. False when that write failed: the rule is back in its place.
    [[nodiscard]] bool Remove(const QString& name, bool purge) override;
    // Remove of every rule, in order; false when one of them was not removed.
    [[nodiscard]] bool RemoveAll(bool purge);
    // The collection in the order of the names; false, changing nothing, for a name not
    // held or named twice. Rules left out of the names leave the collection.
    using NamedCollection::Reorder;
    // The rule at that place in rule order, or null.
    ItemPtr item_index(int32_t index) const { return items().value(index); }
    // Copies the named rules into the target route's rules: an existing rule of that name
    // is overwritten only with overwrite; a new one is added under the target route. Then
    // stores the target's rule list. True.
    [[nodiscard]] bool CopyItemsTo(Route_Class& target, const QStringList& ruleNames, bool overwrite);
    // Moves the rule "UNMATCHED" to the end; the new order is not stored here.
    [[nodiscard]] bool CorrectOrder();

protected:
    void ApplyCollectionSettings(RouteRule_Class& rule) override;
    [[nodiscard]] bool arrange() override { return CorrectOrder(); }
    // Rules live under their route: they are exported with it, never alone.
    NamedCollection* createEmpty() const override { return nullptr; }

    void raiseTransfering(QString&) override {}
    void raiseCopying(QString&) override {}
    void raiseLoading(QString&) override {}
    void raiseTransfered(QString&) override {}
    void raiseCopied(QString&) override {}

private:
    Route_Class* m_parent = nullptr;
};
