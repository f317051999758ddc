#pragma once
// The ZDXs of one settings store: the names list [ZDX] "ZDXNames", items created unloaded
// and loaded on first use, the built-in "_Default", copies into another store, and the
// progress events ZDXTransfering, ZDXCopying, ZDXLoading, ZDXTransfered and ZDXCopied.

#include "settings/NamedCollection.h"
#include "settings/ZDX_Class.h"

class ZDX_Collection : public NamedCollection<ZDX_Class>
{
    Q_OBJECT
    VELMORA_COLLECTION_EVENTS(ZDX)

public:
    static const CollectionKind& Kind();
    explicit ZDX_Collection(QObject* parent = nullptr) : NamedCollection(Kind(), parent) {}
    ~ZDX_Collection() override;

    // Raise the events of a copy into this collection (called by the source collection).
    void RaiseZDXTransfering(QString& name) { RaiseTransfering(name); }
    void RaiseZDXTransfered(QString& name) { RaiseTransfered(name); }

protected:
    NamedCollection* createEmpty() const override { return new ZDX_Collection(); }
};
