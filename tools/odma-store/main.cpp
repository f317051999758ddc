// velmora-odma-store: makes and reads the local store of the ODMA stand-in for demonstrations,
// as the tests do through OdmaStore.
//
//   velmora-odma-store STORE init
//       makes the store with the two document-management systems a job editor lists and the
//       profiling treats apart: "MHODMA" (Document Library), whose documents an ODMA import
//       opens and filing saves back over, and "OBJECTIV" (Records, keys "A0000001" that
//       Save As answers without "::ODMA\OBJECTIV\"), and makes it this workstation's ODMA
//       store (the registry value "Store")
//   velmora-odma-store STORE system ID NAME
//       adds a system (ID: 1 to 8 letters or digits, not yet in the store)
//   velmora-odma-store STORE add SYSTEM FILE NAME
//       adds a document of the system with FILE as its first version and prints its ODMA
//       document id
//   velmora-odma-store STORE list
//       lists the systems with their documents and each document's versions

#include "common/ToolOutput.h"
#include "platform/dms/odma/OdmaStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

namespace {
using ToolOutput::err;
using ToolOutput::fail;
using ToolOutput::out;

int usage()
{
    return ToolOutput::usage("usage: velmora-odma-store STORE init\n"
                             "       velmora-odma-store STORE system ID NAME\n"
                             "       velmora-odma-store STORE add SYSTEM FILE NAME\n"
                             "       velmora-odma-store STORE list\n");
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) return usage();
    Odma::OdmaStore store(QFileInfo(args[0]).absoluteFilePath());
    const QString command = args[1];
    QString error;
    if (command == QLatin1String("init") && args.size() == 2) {
        Odma::SystemOptions records;
        records.keyPrefix = QStringLiteral("A");
        records.plainSaveAsIds = true;
        const bool made =
            store.create(&error) &&
            store.addSystem(QStringLiteral("MHODMA"), QStringLiteral("Document Library"), {}, &error) &&
            store.addSystem(QStringLiteral("OBJECTIV"), QStringLiteral("Records"), records, &error) &&
            store.makeCurrent(&error);
        if (!made) return fail(QStringLiteral("Cannot make the store"), error);
        out() << "Store " << store.folder() << ": systems MHODMA (Document Library) and OBJECTIV (Records)\n";
        return 0;
    }
    if (command == QLatin1String("system") && args.size() == 4) {
        // Adding it again would give it the default keys and lose its documents' ids.
        const QList<Odma::StoredSystem> systems = store.systems(&error);
        if (!error.isEmpty()) return fail(QStringLiteral("Cannot read the store"), error);
        for (const Odma::StoredSystem& s : systems)
            if (s.id == args[2])
                return fail(QStringLiteral("Cannot add the system"),
                            args[2] + QStringLiteral(" is already there"));
        if (!store.addSystem(args[2], args[3], {}, &error))
            return fail(QStringLiteral("Cannot add the system"), error);
        return 0;
    }
    if (command == QLatin1String("add") && args.size() == 5) {
        QString id;
        if (!store.addDocument(args[2], args[4], args[3], &id, &error))
            return fail(QStringLiteral("Cannot add the document"), error);
        out() << id << "\n";
        return 0;
    }
    if (command == QLatin1String("list") && args.size() == 2) {
        const QList<Odma::StoredSystem> systems = store.systems(&error);
        if (!error.isEmpty()) return fail(QStringLiteral("Cannot read the store"), error);
        QList<QList<Odma::StoredDocument>> documents;
        for (const Odma::StoredSystem& system : systems) {
            documents << store.documents(system.id, &error);
            if (!error.isEmpty()) return fail(QStringLiteral("Cannot read the store"), error);
        }
        for (qsizetype s = 0; s < systems.size(); ++s) {
            const Odma::StoredSystem& system = systems[s];
            out() << system.id << " " << system.name << "\n";
            for (const Odma::StoredDocument& d : documents[s]) {
                out() << "    " << d.id << " \"" << d.name << "\""
                      << (d.format.isEmpty() ? QString() : u' ' + d.format) << "\n";
                for (int v = 0; v < d.versions.size(); ++v)
                    out() << "        version " << v + 1 << ": " << d.versions[v] << "\n";
            }
        }
        return 0;
    }
    return usage();
}
