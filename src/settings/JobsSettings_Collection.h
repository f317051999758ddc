#pragma once
// The jobs of a user: the names list [Settings] "SettingNames", one section per job, the
// built-in "_Default" job and the copy events (NamedCollection).

#include "settings/JobSettings_Class.h"
#include "settings/NamedCollection.h"

#include <QString>
#include <QStringList>

class JobsSettings_Collection : public NamedCollection<JobSettings_Class>
{
    Q_OBJECT
    VELMORA_COLLECTION_EVENTS(Job)

public:
    static const CollectionKind& Kind();
    explicit JobsSettings_Collection(QObject* parent = nullptr) : NamedCollection(Kind(), parent) {}

    // The job names in insertion order.
    QStringList jobnames() const { return names(); }
    // The jobs a document can be routed to: the current user's jobs (not necessarily this
    // collection's) without the built-in "_Default", in order.
    static QStringList RouteToNames();

    // Raise the events of this collection as the target of another collection's copy.
    void RaiseJobTransfering(QString& name) { RaiseTransfering(name); }
    void RaiseJobTransfered(QString& name) { RaiseTransfered(name); }

protected:
    NamedCollection* createEmpty() const override { return new JobsSettings_Collection(); }
};
