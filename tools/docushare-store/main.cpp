// velmora-docushare-store: makes and reads the local store of the DocuShare client stand-in
// for demonstrations, as the tests do through DocuShareStore.
//
//   velmora-docushare-store STORE init ADDRESS USER
//       makes the store with the server ADDRESS and its user USER (the password, read from the
//       first line of standard input, is kept only as a salted hash) and makes it this workstation's
//       DocuShare client store (the registry value "Store"); the server gets the object type "Report" (17)
//       and the collections "Demo" and "Demo\Invoices" to try the browse buttons with
//   velmora-docushare-store STORE add-collection ADDRESS TITLE [PARENT]
//       adds a collection under the collection of handle PARENT (none: a root collection)
//       and prints its handle
//   velmora-docushare-store STORE add ADDRESS FILE TITLE COLLECTION [TYPE]
//       adds FILE as a new document of type number TYPE (3, "Document", when not given) in
//       the collection of handle COLLECTION and prints its handle
//   velmora-docushare-store STORE list ADDRESS
//       lists the collections and documents with their properties and versions

#include "common/ToolOutput.h"
#include "platform/dms/docushare/DocuShareStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

namespace {
using ToolOutput::err;
using ToolOutput::fail;
using ToolOutput::out;

int usage()
{
    return ToolOutput::usage("usage: velmora-docushare-store STORE init ADDRESS USER\n"
                             "       velmora-docushare-store STORE add-collection ADDRESS TITLE [PARENT]\n"
                             "       velmora-docushare-store STORE add ADDRESS FILE TITLE COLLECTION [TYPE]\n"
                             "       velmora-docushare-store STORE list ADDRESS\n");
}

// A handle or type number from the command line; false when the text is none.
bool number(const QString& text, int32_t* n)
{
    bool ok = false;
    *n = text.toInt(&ok);
    return ok && *n > 0;
}

// Lists the children of a collection, indented by depth; false (the store's lastError() says
// why) when they could not be read.
bool list(const DocuShare::DocuShareStore& store, const QString& address, int32_t parent, int depth)
{
    const QString indent(depth * 4, u' ');
    const QList<DocuShare::StoredItem> children = store.children(address, parent);
    if (!store.lastError().isEmpty()) return false;
    for (const DocuShare::StoredItem& item : children) {
        out() << indent << item.title << " (" << item.type << "-" << item.handle << ")";
        if (!item.isCollection()) out() << " " << item.mimeType;
        out() << "\n";
        const auto field = [&](const char* name, const QString& value) {
            if (!value.isEmpty()) out() << indent << "    " << name << ": " << value << "\n";
        };
        field("owner", item.owner);
        field("author", item.author);
        field("comment", item.comment);
        field("description", item.description);
        field("keywords", item.keywords);
        field("summary", item.summary);
        for (const DocuShare::StoredProperty& p : item.properties)
            out() << indent << "    property " << p.name << " (code " << p.code
                  << ") = " << p.value.toString() << "\n";
        for (const DocuShare::StoredVersion& v : item.versions)
            out() << indent << "    version " << v.number << ": " << v.file
                  << (v.comment.isEmpty() ? QString() : QStringLiteral(" (") + v.comment + u')')
                  << (v.owner.isEmpty() ? QString() : QStringLiteral(" by ") + v.owner) << "\n";
        if (item.isCollection() && !list(store, address, item.handle, depth + 1)) return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3) return usage();
    DocuShare::DocuShareStore store(QFileInfo(args[0]).absoluteFilePath());
    const QString command = args[1];
    const QString address = args[2];
    QString error;
    if (command == QLatin1String("init") && args.size() == 4) {
        const QString password = ToolOutput::passwordFromInput();
        if (password.isEmpty()) return ToolOutput::noPassword();
        if (!store.create(&error)) return fail(QStringLiteral("Cannot make the store"), error);
        if (!store.addServer(address) || !store.addUser(address, args[3], password) ||
            !store.addType(address, 17, QStringLiteral("Report")))
            return fail(QStringLiteral("Cannot add the server"), store.lastError());
        int32_t demo = store.handleByTitle(address, QStringLiteral("Demo"), 0);
        if (demo == 0) demo = store.addCollection(address, QStringLiteral("Demo"));
        if (demo == 0 || (store.handleByTitle(address, QStringLiteral("Invoices"), demo) == 0 &&
                          store.addCollection(address, QStringLiteral("Invoices"), demo) == 0))
            return fail(QStringLiteral("Cannot add the collections"), store.lastError());
        if (!store.makeCurrent(&error))
            return fail(QStringLiteral("Cannot make the store this workstation's DocuShare store"), error);
        out() << "Store " << store.folder() << ": server " << store.servers().value(0) << ", user " << args[3]
              << ", collection Demo (" << demo << ")\n";
        return 0;
    }
    if (command == QLatin1String("add-collection") && (args.size() == 4 || args.size() == 5)) {
        int32_t parent = 0;
        if (args.size() == 5 && !number(args[4], &parent)) return usage();
        const int32_t handle = store.addCollection(address, args[3], parent);
        if (handle == 0) return fail(QStringLiteral("Cannot add ") + args[3], store.lastError());
        out() << "Collection " << args[3] << " (Collection-" << handle << ")\n";
        return 0;
    }
    if (command == QLatin1String("add") && (args.size() == 6 || args.size() == 7)) {
        DocuShare::NewStoredDocument document;
        document.file = QFileInfo(args[3]).absoluteFilePath();
        document.title = args[4];
        if (!number(args[5], &document.parent)) return usage();
        if (args.size() == 7 && !number(args[6], &document.typeNum)) return usage();
        const int32_t handle = store.addDocument(address, document);
        if (handle == 0) return fail(QStringLiteral("Cannot add ") + args[3], store.lastError());
        out() << "Document " << document.title << " (handle " << handle << ")\n";
        return 0;
    }
    if (command == QLatin1String("list") && args.size() == 3) {
        if (!list(store, address, 0, 0)) return fail(QStringLiteral("Cannot read the store"), store.lastError());
        return 0;
    }
    return usage();
}
