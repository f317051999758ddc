#pragma once
// The barcode sheet definitions of a user: the names list [Barcodes] "BarcodeNames", one
// section per definition, the built-in "_Default" and the copy events (NamedCollection).

#include "settings/Barcode_Class.h"
#include "settings/NamedCollection.h"

#include <QString>

class Barcode_Collection : public NamedCollection<Barcode_Class>
{
    Q_OBJECT
    VELMORA_COLLECTION_EVENTS(Barcode)

public:
    static const CollectionKind& Kind();
    explicit Barcode_Collection(QObject* parent = nullptr) : NamedCollection(Kind(), parent) {}

    // Raise the events of this collection as the target of another collection's copy.
    void RaiseBarcodeTransfering(QString& name) { RaiseTransfering(name); }
    void RaiseBarcodeTransfered(QString& name) { RaiseTransfered(name); }

protected:
    NamedCollection* createEmpty() const override { return new Barcode_Collection(); }
};
