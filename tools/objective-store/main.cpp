// velmora-objective-store: makes and reads the local store of the Objective library stand-in
// for demonstrations, as the tests do through ObjectiveStore.
//
//   velmora-objective-store STORE init LOGIN
//       makes the store with the login LOGIN, whose password is read from the first line of
//       standard input (never from the command line), and makes it this workstation's
//       Objective store (the registry value "Store"). The server is "Objective" on port 8008,
//       as upload types and ZDX definitions name it by default. The store gets a small set to
//       try uploads and the browse buttons with: the folders \Finance\2024, a file numbered
//       42 with the sub folders Inquiries and Correspondence, a catalogue
//       "DOCUMENT TYPE CATALOGUE", the object type Invoice with its catalogue
//       "INVOICE TYPE CATALOGUE", an autostart workflow, and two groups with their users
//   velmora-objective-store STORE add-folder PARENT NAME
//       adds a folder under the folder or file PARENT ("fA0": the root) and prints its id
//   velmora-objective-store STORE add-file PARENT NAME NUMBER
//       adds a file with that file number and prints its id
//   velmora-objective-store STORE version VERSION
//       sets the file version "objpb.dll" plays (7.0.4 or 7.0.5: the two forms of adding a
//       folder)
//   velmora-objective-store STORE list
//       lists the folders, files and documents from the root with what was stored in them,
//       and the workflow slips

#include "common/ToolOutput.h"
#include "platform/dms/objective/ObjectiveStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

namespace {
using ToolOutput::err;
using ToolOutput::fail;
using ToolOutput::out;

int usage()
{
    return ToolOutput::usage(
        "usage: velmora-objective-store STORE init LOGIN   (the password on standard input)\n"
        "       velmora-objective-store STORE add-folder PARENT NAME\n"
        "       velmora-objective-store STORE add-file PARENT NAME NUMBER\n"
        "       velmora-objective-store STORE version VERSION\n"
        "       velmora-objective-store STORE list\n");
}

using Objective::ObjectiveStore;

// The demonstration set; false at the first part that could not be added.
bool seed(ObjectiveStore& store)
{
    const QString root = QString::fromLatin1(Objective::kRootFolderId);
    const QString finance = store.addFolder(root, QStringLiteral("Finance"));
    const QString registry = store.addFolder(root, QStringLiteral("Registry"));
    const QString file = store.addFile(registry, QStringLiteral("Roads and Bridges"), QStringLiteral("42"));
    bool ok = !finance.isEmpty() && !store.addFolder(finance, QStringLiteral("2024")).isEmpty() &&
              !file.isEmpty() && !store.addFolder(file, QStringLiteral("Inquiries")).isEmpty() &&
              !store.addFolder(file, QStringLiteral("Correspondence")).isEmpty();
    ok = ok && !store
                    .addCatalogue(QStringLiteral("DOCUMENT TYPE CATALOGUE"),
                                  {QStringLiteral("Project Code"), QStringLiteral("Received")})
                    .isEmpty();
    const QString invoices = store.addCatalogue(QStringLiteral("INVOICE TYPE CATALOGUE"),
                                                {QStringLiteral("Project Code"), QStringLiteral("Amount"),
                                                 QStringLiteral("Invoice Date"), QStringLiteral("Paid")});
    const QString invoice =
        invoices.isEmpty() ? QString() : store.addObjectType(QStringLiteral("Invoice"), invoices);
    ok = ok && !invoice.isEmpty() &&
         !store
              .addWorkflow(QStringLiteral("Approve invoice"),
                           {invoice, QString::fromLatin1(Objective::kDocumentTypeId)})
              .isEmpty();
    const QString staff = store.addGroup(QStringLiteral("Staff"));
    const QString managers = store.addGroup(QStringLiteral("Managers"));
    ok = ok && !staff.isEmpty() && !managers.isEmpty() &&
         !store.addUser(QStringLiteral("Mary Clerk"), {staff}).isEmpty() &&
         !store.addUser(QStringLiteral("Bob Boss"), {staff, managers}).isEmpty();
    return ok;
}

void listUnder(const ObjectiveStore& store, const QString& parent, int depth)
{
    for (const Objective::StoredObject& o : store.children(parent)) {
        const QString indent(depth * 4, u' ');
        out() << indent << o.id << " " << o.name;
        if (o.kind == Objective::ObjectKind::File) out() << " (file number " << o.fileNumber << ")";
        if (o.kind == Objective::ObjectKind::Document) {
            out() << " (type " << o.objectTypeId << ", owner " << o.ownerId << ")\n";
            for (const auto& [label, value] : {std::pair{"comment", o.comment}, std::pair{"status", o.status},
                                               std::pair{"corporate value", o.corporateValue},
                                               std::pair{"classification", o.classification}})
                if (!value.isEmpty()) out() << indent << "    " << label << ": " << value << "\n";
            for (const Objective::CatalogueValue& v : o.catalogueValues)
                out() << indent << "    " << v.catalogueId << " " << v.fieldName << " = " << v.value << "\n";
            out() << indent << "    file: " << o.storedFile << "\n";
            continue;
        }
        out() << "\n";
        listUnder(store, o.id, depth + 1);
    }
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) return usage();
    ObjectiveStore store(QFileInfo(args[0]).absoluteFilePath());
    const QString command = args[1];
    QString error;
    if (command == QLatin1String("init") && args.size() == 3) {
        const QString password = ToolOutput::passwordFromInput();
        if (password.isEmpty()) return ToolOutput::noPassword();
        if (!store.create(&error)) return fail(QStringLiteral("Cannot make the store"), error);
        const QString user = store.addUser(args[2]);
        if (user.isEmpty() || !store.addAccount(args[2], password, user))
            return fail(QStringLiteral("Cannot add the login"), store.lastError());
        if (!seed(store)) return fail(QStringLiteral("Cannot fill the store"), store.lastError());
        if (!store.makeCurrent(&error))
            return fail(QStringLiteral("Cannot make the store this workstation's Objective store"), error);
        out() << "Store " << store.folder() << ": server Objective, port 8008, login " << args[2] << " ("
              << user << ")\n";
        return 0;
    }
    if (command == QLatin1String("add-folder") && args.size() == 4) {
        const QString id = store.addFolder(args[2], args[3]);
        if (id.isEmpty()) return fail(QStringLiteral("Cannot add the folder"), store.lastError());
        out() << id << "\n";
        return 0;
    }
    if (command == QLatin1String("add-file") && args.size() == 5) {
        const QString id = store.addFile(args[2], args[3], args[4]);
        if (id.isEmpty()) return fail(QStringLiteral("Cannot add the file"), store.lastError());
        out() << id << "\n";
        return 0;
    }
    if (command == QLatin1String("version") && args.size() == 3) {
        if (!store.setLibraryVersion(args[2], &error))
            return fail(QStringLiteral("Cannot set the version"), error);
        return 0;
    }
    if (command == QLatin1String("list") && args.size() == 2) {
        const QString root = QString::fromLatin1(Objective::kRootFolderId);
        Objective::StoredObject top;
        if (!store.object(root, &top))
            return fail(QStringLiteral("Cannot read the store"), store.lastError());
        out() << root << " " << top.name << "\n";
        listUnder(store, root, 1);
        for (const Objective::StoredSlip& slip : store.slips())
            out() << "slip " << slip.id << ": workflow " << slip.workflowId << " on " << slip.documentId
                  << ", \"" << slip.title << "\", owner " << slip.ownerId << "\n";
        return 0;
    }
    return usage();
}
