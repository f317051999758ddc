// velmora-domino-store: makes and reads the local store of the Notes stand-in for
// demonstrations, as the tests do through DominoStore.
//
//   velmora-domino-store STORE init SERVER DATABASE
//       makes the store with the database DATABASE (a file name such as "archive/scans.nsf")
//       on SERVER and its form "Document", whose formulas give the item Status the default
//       "Filed", and makes it this workstation's Notes store (the registry value "Store")
//   velmora-domino-store STORE form SERVER DATABASE FORM [ITEM=DEFAULT ...]
//       adds a form to a database of the store, with the defaults its formulas give items
//       a document lacks (when "Compute with form" is ticked)
//   velmora-domino-store STORE list SERVER DATABASE
//       lists the saved documents of the database with their items (and each item's type)
//       and attachments

#include "common/ToolOutput.h"
#include "platform/dms/domino/DominoStore.h"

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
        "usage: velmora-domino-store STORE init SERVER DATABASE\n"
        "       velmora-domino-store STORE form SERVER DATABASE FORM [ITEM=DEFAULT ...]\n"
        "       velmora-domino-store STORE list SERVER DATABASE\n");
}

// The name of a stored item's type, as the upload type's field types call them.
QString typeOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
        return QStringLiteral("Float");
    case QMetaType::Int:
        return QStringLiteral("Integer");
    default:
        return QStringLiteral("String");
    }
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) return usage();
    const QString folder = QFileInfo(args[0]).absoluteFilePath();
    Notes::DominoStore store(folder);
    const QString command = args[1];
    QString error;
    if (command == QLatin1String("init") && args.size() == 4) {
        const QString& server = args[2];
        const QString& database = args[3];
        const bool made = store.create(&error) && store.addDatabase(server, database, &error) &&
                          store.addForm(server, database, QStringLiteral("Document"),
                                        {{QStringLiteral("Status"), QStringLiteral("Filed")}}, &error) &&
                          store.makeCurrent(&error);
        if (!made) return fail(QStringLiteral("Cannot make the store"), error);
        out() << "Store " << folder << ": server " << server << ", database " << database
              << ", form Document\n";
        return 0;
    }
    if (command == QLatin1String("form") && args.size() >= 5) {
        QList<std::pair<QString, QString>> defaults;
        for (const QString& pair : args.mid(5)) {
            const qsizetype equals = pair.indexOf(u'=');
            if (equals <= 0) return usage();
            defaults.append({pair.left(equals), pair.mid(equals + 1)});
        }
        if (!store.addForm(args[2], args[3], args[4], defaults, &error))
            return fail(QStringLiteral("Cannot add the form"), error);
        return 0;
    }
    if (command == QLatin1String("list") && args.size() == 4) {
        const QList<Notes::StoredDocument> documents = store.documents(args[2], args[3], &error);
        if (!error.isEmpty()) return fail(QStringLiteral("Cannot read the store"), error);
        for (const Notes::StoredDocument& d : documents) {
            out() << "document " << d.id << ": form " << d.form << ", posted "
                  << d.posted.toString(Qt::ISODate) << "\n";
            for (const Notes::StoredItem& item : d.items)
                out() << "    " << item.name << " (" << typeOf(item.value) << ") = " << item.value.toString()
                      << "\n";
            for (const Notes::StoredAttachment& a : d.attachments)
                out() << "    attachment " << a.name << " in " << a.item << ": " << a.file << "\n";
        }
        return 0;
    }
    return usage();
}
