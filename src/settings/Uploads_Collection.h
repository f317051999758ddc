#pragma once
// The upload types of a user: the names list [Upload] "UploadNames", one section per
// upload type, the built-in "_Default" and the copy events (NamedCollection).

#include "settings/NamedCollection.h"
#include "settings/Upload_Class.h"

#include <QString>

class Uploads_Collection : public NamedCollection<Upload_Class>
{
    Q_OBJECT
    VELMORA_COLLECTION_EVENTS(Upload)

public:
    static const CollectionKind& Kind();
    explicit Uploads_Collection(QObject* parent = nullptr) : NamedCollection(Kind(), parent) {}

    // Raise the events of this collection as the target of another collection's copy.
    void RaiseUploadTransfering(QString& name) { RaiseTransfering(name); }
    void RaiseUploadTransfered(QString& name) { RaiseTransfered(name); }

protected:
    NamedCollection* createEmpty() const override { return new Uploads_Collection(); }
};
