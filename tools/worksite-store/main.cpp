// velmora-worksite-store: makes and reads the local store of the WorkSite client stand-in for
// demonstrations, as the tests do through WorkSiteStore.
//
//   velmora-worksite-store STORE init SERVER DATABASE USER
//       makes the store with the server, its database (classes DOC; document types TIF, PDF
//       and ANSI by file ending), the user (and the workstation's own user, for a trusted
//       log-in), and makes it this workstation's WorkSite client (the registry value "Store")
//       (the password is read from the first line of standard input)
//   velmora-worksite-store STORE folder DATABASE ID NAME [PARENT] [readonly]
//       adds a folder; "readonly" refuses new documents
//   velmora-worksite-store STORE class DATABASE ID DESCRIPTION
//       adds a document class
//   velmora-worksite-store STORE custom DATABASE N ID DESCRIPTION [PARENT]
//       adds a value of custom attribute N (1 to 30), under the value PARENT of its parent
//   velmora-worksite-store STORE list
//       lists the checked-in documents with their profile attributes and folders

#include "common/ToolOutput.h"
#include "platform/dms/worksite/WorkSiteStore.h"
#include "platform/system/SystemInfo.h"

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
        "usage: velmora-worksite-store STORE init SERVER DATABASE USER\n"
        "       velmora-worksite-store STORE folder DATABASE ID NAME [PARENT] [readonly]\n"
        "       velmora-worksite-store STORE class DATABASE ID DESCRIPTION\n"
        "       velmora-worksite-store STORE custom DATABASE N ID DESCRIPTION [PARENT]\n"
        "       velmora-worksite-store STORE list\n");
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) return usage();
    WorkSite::WorkSiteStore store(QFileInfo(args[0]).absoluteFilePath());
    const QString command = args[1];
    QString error;
    if (command == QLatin1String("init") && args.size() == 5) {
        const QString password = ToolOutput::passwordFromInput();
        if (password.isEmpty()) return ToolOutput::noPassword();
        const QString& server = args[2];
        const QString& database = args[3];
        const QString me = SystemInfo::loggedOnUserName();
        const bool made =
            store.create(&error) && store.addServer(server, &error) &&
            store.addDatabase(server, database, &error) &&
            store.addUser(server, args[4], args[4], password, &error) &&
            (me.isEmpty() || me.compare(args[4], Qt::CaseInsensitive) == 0 ||
             store.addUser(server, me, me, QString(), &error)) &&
            store.addClass(database, QStringLiteral("DOC"), QStringLiteral("Document"), &error) &&
            store.addDocumentType(database, QStringLiteral("TIF"),
                                  {QStringLiteral("tif"), QStringLiteral("tiff")}, &error) &&
            store.addDocumentType(database, QStringLiteral("PDF"), {QStringLiteral("pdf")}, &error) &&
            store.addDocumentType(database, QStringLiteral("ANSI"), {QStringLiteral("txt")}, &error) &&
            store.makeCurrent(&error);
        if (!made) return fail(QStringLiteral("Cannot make the store"), error);
        out() << "Store " << store.folder() << ": server " << server << ", database " << database << ", user "
              << args[4] << "\n";
        return 0;
    }
    if (command == QLatin1String("folder") && args.size() >= 5 && args.size() <= 7) {
        const bool readOnly = args.last() == QLatin1String("readonly");
        const QString parent = args.size() >= 6 && args[5] != QLatin1String("readonly") ? args[5] : QString();
        if (!store.addFolder(args[2], args[3], args[4], parent, !readOnly, &error))
            return fail(QStringLiteral("Cannot add the folder"), error);
        return 0;
    }
    if (command == QLatin1String("class") && args.size() == 5) {
        if (!store.addClass(args[2], args[3], args[4], &error))
            return fail(QStringLiteral("Cannot add the class"), error);
        return 0;
    }
    if (command == QLatin1String("custom") && (args.size() == 6 || args.size() == 7)) {
        bool ok = false;
        const int n = args[3].toInt(&ok);
        if (!ok || n < 1 || n > 30) return usage();
        if (!store.addCustomValues(args[2], n, {{args[4], args[5], args.value(6)}}, &error))
            return fail(QStringLiteral("Cannot add the value"), error);
        return 0;
    }
    if (command == QLatin1String("list") && args.size() == 2) {
        const QList<WorkSite::StoredDocument> documents = store.documents();
        if (!store.lastError().isEmpty()) return fail(QStringLiteral("Cannot read the store"), store.lastError());
        for (const WorkSite::StoredDocument& d : documents) {
            out() << d.database << " #" << d.number << ": " << d.file << "\n";
            for (auto it = d.attributes.cbegin(); it != d.attributes.cend(); ++it)
                out() << "    attribute " << it.key() << " = " << it.value() << "\n";
            if (!d.folders.isEmpty())
                out() << "    filed in " << d.folders.join(QStringLiteral(", ")) << "\n";
        }
        return 0;
    }
    return usage();
}
