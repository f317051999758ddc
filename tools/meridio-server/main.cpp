// velmora-meridio-server: makes, serves and reads the store of the Meridio web-service
// stand-in for demonstrations, as the tests do through MeridioTestServer.
//
//   velmora-meridio-server STORE init USER
//       makes the store with the user USER, whose password is read from the first line of
//       standard input (never from the command line), and the workstation's own user for the
//       unified log-on (with a random password: it logs on only that way); both have the
//       default folder 100 "My Documents". The store gets the folder 101 "Invoices", the
//       categories 7 "Finance" and 8 "Human Resources", the keywords 12 "Alpha", 7 "Beta"
//       and 30 "Gamma", and the record containers 501 "Contracts 2026" and 502 "Board Minutes"
//   velmora-meridio-server STORE folder|category|keyword|container ID NAME
//       adds one (or renames the one of that id)
//   velmora-meridio-server STORE serve PORT CERTIFICATE KEY
//       serves the store over HTTPS on 127.0.0.1:PORT with the certificate and key (PEM
//       files), installs the Velmora to Meridio module in this workstation's registry
//       trusting that certificate, prints the server name the settings give
//       ("127.0.0.1:PORT") and serves until SIGINT (Ctrl+C), SIGTERM or SIGHUP
//   velmora-meridio-server STORE list
//       lists the stored documents with their title, author, category, keywords, properties,
//       folders and record containers

#include "common/ToolOutput.h"
#include "platform/dms/meridio/MeridioModule.h"
#include "platform/dms/meridio/MeridioStore.h"
#include "platform/dms/meridio/MeridioWebServices.h"
#include "platform/system/SystemInfo.h"
#include "platform/system/TerminationSignals.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>
#include <QUuid>

namespace {
using ToolOutput::err;
using ToolOutput::fail;
using ToolOutput::out;

int usage()
{
    return ToolOutput::usage(
        "usage: velmora-meridio-server STORE init USER   (the password on standard input)\n"
        "       velmora-meridio-server STORE folder|category|keyword|container ID NAME\n"
        "       velmora-meridio-server STORE serve PORT CERTIFICATE KEY\n"
        "       velmora-meridio-server STORE list\n");
}

constexpr int32_t kDefaultFolder = 100;

// The demonstration set; false at the first part that could not be added.
bool seed(Meridio::Store& s)
{
    return s.addFolder(kDefaultFolder, QStringLiteral("My Documents")) &&
           s.addFolder(101, QStringLiteral("Invoices")) && s.addCategory(7, QStringLiteral("Finance")) &&
           s.addCategory(8, QStringLiteral("Human Resources")) && s.addKeyword(12, QStringLiteral("Alpha")) &&
           s.addKeyword(7, QStringLiteral("Beta")) && s.addKeyword(30, QStringLiteral("Gamma")) &&
           s.addContainer(501, QStringLiteral("Contracts 2026")) &&
           s.addContainer(502, QStringLiteral("Board Minutes"));
}

// "12 Alpha, 7 Beta": the ids with the names the store gives them.
QString named(const QList<int32_t>& ids, const QHash<int32_t, QString>& names)
{
    QStringList texts;
    for (const int32_t id : ids)
        texts << QString::number(id) + u' ' + names.value(id, QStringLiteral("(unknown)"));
    return texts.join(QStringLiteral(", "));
}

QHash<int32_t, QString> namesOf(Meridio::Store& store, const QString& table, QString* error)
{
    QHash<int32_t, QString> names;
    for (const Meridio::ListItem& item : store.list(table, error))
        names.insert(item.id, item.name);
    return names;
}

int list(Meridio::Store& store)
{
    QString error;
    const QHash<int32_t, QString> categories = namesOf(store, QStringLiteral("categories"), &error);
    const QHash<int32_t, QString> keywords = namesOf(store, QStringLiteral("keywords"), &error);
    const QHash<int32_t, QString> folders = namesOf(store, QStringLiteral("folders"), &error);
    const QHash<int32_t, QString> containers = namesOf(store, QStringLiteral("containers"), &error);
    const QList<Meridio::StoredDocument> documents = store.documents(&error);
    if (!error.isEmpty()) return fail(QStringLiteral("Cannot read the store"), error);
    for (const Meridio::StoredDocument& d : documents) {
        out() << "document " << d.id << ": \"" << d.title << "\" from " << d.fileName << ", added by "
              << d.addedBy << "\n";
        if (d.authorSet) out() << "    author: " << d.author << "\n";
        if (d.commentSet) out() << "    comment: " << d.comment << "\n";
        if (d.categorySet) out() << "    category: " << named({d.categoryId}, categories) << "\n";
        if (!d.keywordIds.isEmpty()) out() << "    keywords: " << named(d.keywordIds, keywords) << "\n";
        for (const Meridio::Property& p : d.properties)
            out() << "    property " << p.name << " (" << p.kind << ") = " << p.value << "\n";
        if (!d.folderIds.isEmpty()) out() << "    filed in: " << named(d.folderIds, folders) << "\n";
        if (!d.containerIds.isEmpty())
            out() << "    declared in: " << named(d.containerIds, containers) << "\n";
        out() << "    file: " << d.storedFile << "\n";
    }
    return 0;
}

int serve(QCoreApplication& app, const QString& folder, const QStringList& args)
{
    bool ok = false;
    const uint port = args[2].toUInt(&ok);
    if (!ok || port == 0 || port > 65535) return usage();
    QString error;
    {
        // Served only once made: a mistyped folder must not become an empty store.
        Meridio::Store existing;
        if (!existing.open(folder, false, &error))
            return fail(QStringLiteral("Cannot read the store"), error);
    }
    const QString certificate = QFileInfo(args[3]).absoluteFilePath();
    TerminationSignals endSignals(nullptr, TerminationSignals::Interrupt::Caught);
    if (!endSignals.isActive())
        return fail(QStringLiteral("Cannot catch the signals that end it"), endSignals.lastError());
    Meridio::WebServices services;
    if (!services.start(folder, certificate, QFileInfo(args[4]).absoluteFilePath(), &error, quint16(port)))
        return fail(QStringLiteral("Cannot serve the store"), error);
    if (!Meridio::InstallModule(certificate, &error))
        return fail(QStringLiteral("Cannot install the Velmora to Meridio module"), error);
    QObject::connect(&endSignals, &TerminationSignals::terminationRequested, &app, [&app](int signalNumber) {
        out() << "Stopped by " << TerminationSignals::signalName(signalNumber) << "\n";
        out().flush();
        app.quit();
    });
    out() << "Serving " << folder << " over https; the server name: " << services.serverName() << "\n";
    out().flush();
    return app.exec();
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) return usage();
    const QString folder = QFileInfo(args[0]).absoluteFilePath();
    const QString command = args[1];
    QString error;
    if (command == QLatin1String("init") && args.size() == 3) {
        const QString password = ToolOutput::passwordFromInput();
        if (password.isEmpty()) return ToolOutput::noPassword();
        Meridio::Store store;
        if (!store.open(folder, true, &error)) return fail(QStringLiteral("Cannot make the store"), error);
        const QString me = SystemInfo::loggedOnUserName();
        const bool made =
            store.addUser(args[2], password, kDefaultFolder) &&
            (me.isEmpty() || me.compare(args[2], Qt::CaseInsensitive) == 0 ||
             store.addUser(me, QUuid::createUuid().toString(QUuid::WithoutBraces), kDefaultFolder)) &&
            seed(store);
        if (!made) return fail(QStringLiteral("Cannot fill the store"), store.db().lastError());
        out() << "Store " << folder << ": user " << args[2];
        if (!me.isEmpty() && me.compare(args[2], Qt::CaseInsensitive) != 0)
            out() << " and " << me << " (unified log-on)";
        out() << ", default folder " << kDefaultFolder << "\n";
        return 0;
    }
    static const QStringList kinds{QStringLiteral("folder"), QStringLiteral("category"),
                                   QStringLiteral("keyword"), QStringLiteral("container")};
    if (kinds.contains(command) && args.size() == 4) {
        bool ok = false;
        const int32_t id = args[2].toInt(&ok);
        if (!ok || id <= 0) return usage();
        Meridio::Store store;
        if (!store.open(folder, false, &error)) return fail(QStringLiteral("Cannot read the store"), error);
        const bool added = command == kinds[0]   ? store.addFolder(id, args[3])
                           : command == kinds[1] ? store.addCategory(id, args[3])
                           : command == kinds[2] ? store.addKeyword(id, args[3])
                                                 : store.addContainer(id, args[3]);
        if (!added) return fail(QStringLiteral("Cannot add the ") + command, store.db().lastError());
        return 0;
    }
    if (command == QLatin1String("serve") && args.size() == 5) return serve(app, folder, args);
    if (command == QLatin1String("list") && args.size() == 2) {
        Meridio::Store store;
        if (!store.open(folder, false, &error)) return fail(QStringLiteral("Cannot read the store"), error);
        return list(store);
    }
    return usage();
}
