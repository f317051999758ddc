// velmora-trim-store: makes and reads the local store of the TRIM Context SDK stand-in for
// demonstrations, as the tests do through TrimContextStore.
//
//   velmora-trim-store STORE init DATABASE NAME
//       makes the store with the database DATABASE (the id a job, ZDX or upload type names)
//       and makes it this workstation's TRIM Context store (the registry value "Store"); the
//       database gets a small set of look-up lists to try the browse buttons with: record
//       types, locations, a classification path, a caveat, security levels, an action type,
//       a lookup set, a user-defined field and two containers
//   velmora-trim-store STORE add DATABASE FILE TITLE [RECORD TYPE]
//       adds FILE as the document of a new record and prints its URI and number
//   velmora-trim-store STORE list DATABASE
//       lists the records with what was filed into them

#include "common/ToolOutput.h"
#include "platform/dms/trim_context/TrimContextStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

namespace {
using ToolOutput::err;
using ToolOutput::fail;
using ToolOutput::out;

int usage()
{
    return ToolOutput::usage("usage: velmora-trim-store STORE init DATABASE NAME\n"
                             "       velmora-trim-store STORE add DATABASE FILE TITLE [RECORD TYPE]\n"
                             "       velmora-trim-store STORE list DATABASE\n");
}

// The look-up lists of a demonstration database; false at the first that could not be added.
bool seed(TrimContext::TrimContextStore& store, const QString& db)
{
    using TrimContext::NewRecord;
    bool ok = store.addRecordType(db, QStringLiteral("Document")) != 0 &&
              store.addRecordType(db, QStringLiteral("Folder")) != 0;
    const int32_t office = store.addLocation(db, QStringLiteral("Records Office"));
    ok = ok && office != 0 && store.addLocation(db, QStringLiteral("Smith, John")) != 0;
    const int32_t administration = store.addClassification(db, QStringLiteral("Administration"));
    const int32_t finance = store.addClassification(db, QStringLiteral("Finance"), administration);
    ok = ok && administration != 0 && finance != 0 &&
         store.addClassification(db, QStringLiteral("Audit"), finance) != 0;
    ok = ok && store.addCaveat(db, QStringLiteral("Staff in Confidence")) != 0 &&
         store.addSecurityLevel(db, QStringLiteral("Unrestricted")) != 0 &&
         store.addSecurityLevel(db, QStringLiteral("Protected")) != 0 &&
         store.addActionType(db, QStringLiteral("Review"), 7, office) != 0 &&
         store.addLookupSet(db, QStringLiteral("Regions"),
                            {QStringLiteral("North"), QStringLiteral("South")}) &&
         store.addFieldDefinition(db, QStringLiteral("Reference"), QStringLiteral("String")) != 0;
    for (const char* title : {"Annual Reports", "Correspondence"}) {
        NewRecord container;
        container.recordType = QStringLiteral("Folder");
        container.title = QString::fromLatin1(title);
        ok = ok && store.addRecord(db, container) != 0;
    }
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3) return usage();
    TrimContext::TrimContextStore store(QFileInfo(args[0]).absoluteFilePath());
    const QString command = args[1];
    const QString db = args[2];
    QString error;
    if (command == QLatin1String("init") && args.size() == 4) {
        if (!store.create(&error)) return fail(QStringLiteral("Cannot make the store"), error);
        if (!store.addDatabase(db, args[3], &error))
            return fail(QStringLiteral("Cannot add the database"), error);
        if (!seed(store, db)) return fail(QStringLiteral("Cannot fill the database"), store.lastError());
        if (!store.makeCurrent(&error))
            return fail(QStringLiteral("Cannot make the store this workstation's TRIM Context store"), error);
        out() << "Store " << store.folder() << ": database " << db << " (" << args[3] << ")\n";
        return 0;
    }
    if (command == QLatin1String("add") && (args.size() == 5 || args.size() == 6)) {
        TrimContext::NewRecord record;
        record.recordType = args.size() == 6 ? args[5] : QStringLiteral("Document");
        record.title = args[4];
        record.file = QFileInfo(args[3]).absoluteFilePath();
        const int32_t uri = store.addRecord(db, record, &error);
        if (uri == 0) return fail(QStringLiteral("Cannot add ") + args[3], error);
        TrimContext::StoredRecord stored;
        if (!store.record(db, uri, &stored))
            return fail(QStringLiteral("Cannot read back record ") + QString::number(uri), store.lastError());
        out() << "Record " << stored.number << " (URI " << uri << ")\n";
        return 0;
    }
    if (command == QLatin1String("list") && args.size() == 3) {
        const QList<TrimContext::StoredRecord> records = store.records(db);
        if (!store.lastError().isEmpty()) return fail(QStringLiteral("Cannot read the store"), store.lastError());
        for (const TrimContext::StoredRecord& r : records) {
            out() << r.number << " (URI " << r.uri << ", " << r.recordType << "): " << r.title << "\n";
            if (r.containerUri != 0) out() << "    container URI " << r.containerUri << "\n";
            if (!r.notes.isEmpty()) out() << "    notes: " << r.notes << "\n";
            for (const auto& [name, value] : r.fields)
                out() << "    " << name << " = " << value.toString() << "\n";
            for (const auto& [name, value] : r.properties)
                out() << "    property " << name << " = " << value.toString() << "\n";
            for (int i = 0; i < r.revisions.size(); ++i)
                out() << "    revision " << i + 1 << ": " << r.revisions[i] << "\n";
            for (const TrimContext::StoredRendition& rendition : r.renditions)
                out() << "    rendition type " << rendition.type << " (" << rendition.description
                      << "): " << rendition.file << "\n";
            if (!r.checkedOutTo.isEmpty()) out() << "    checked out to " << r.checkedOutTo << "\n";
        }
        return 0;
    }
    return usage();
}
