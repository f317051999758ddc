#pragma once
// The work report definitions of a user: the names list [Reports] "ReportNames", one
// section per definition, the built-in "_Default" and the copy events (NamedCollection).

#include "settings/NamedCollection.h"
#include "settings/Report_Class.h"

#include <QString>
#include <QStringList>

class Report_Collection : public NamedCollection<Report_Class>
{
    Q_OBJECT
    VELMORA_COLLECTION_EVENTS(Report)

public:
    static const CollectionKind& Kind();
    explicit Report_Collection(QObject* parent = nullptr) : NamedCollection(Kind(), parent) {}

    // The definition names in collection order (the same as names()).
    QStringList reportnames() const { return names(); }

    // Raise the events of this collection as the target of another collection's copy.
    void RaiseReportTransfering(QString& name) { RaiseTransfering(name); }
    void RaiseReportTransfered(QString& name) { RaiseTransfered(name); }

protected:
    NamedCollection* createEmpty() const override { return new Report_Collection(); }
};
