// velmora-qas-store: makes and reads the address store of the QAS stand-in for
// demonstrations, as the tests do through QasStore.
//
//   velmora-qas-store STORE init
//       makes the store with a handful of addresses to pick from in the search window a
//       ZDX field's browse button opens, and makes it this workstation's QAS store (the
//       registry value "Store")
//   velmora-qas-store STORE add LINE1 [LINE2 ...]
//       adds an address of those lines
//   velmora-qas-store STORE list
//       lists the addresses, one line each, their lines separated by " | "

#include "common/ToolOutput.h"
#include "platform/dms/qas/QasStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

namespace {
using ToolOutput::err;
using ToolOutput::fail;
using ToolOutput::out;

int usage()
{
    return ToolOutput::usage("usage: velmora-qas-store STORE init\n"
                             "       velmora-qas-store STORE add LINE1 [LINE2 ...]\n"
                             "       velmora-qas-store STORE list\n");
}

const QList<QStringList>& demonstrationAddresses()
{
    static const QList<QStringList> addresses{
        {QStringLiteral("Flat 2"), QStringLiteral("14 Harbour Street"), QStringLiteral("Whitby"),
         QStringLiteral("North Yorkshire"), QStringLiteral("YO21 3PN")},
        {QStringLiteral("Acme Ltd"), QStringLiteral("Unit 7, Mill Lane Industrial Estate"),
         QStringLiteral("Leeds"), QStringLiteral("LS12 6AB")},
        {QStringLiteral("1 Station Road"), QStringLiteral("Kettering"), QStringLiteral("Northamptonshire"),
         QStringLiteral("NN15 7HH")},
        {QStringLiteral("The Old Rectory"), QStringLiteral("Church Lane"), QStringLiteral("Little Hadham"),
         QStringLiteral("Ware"), QStringLiteral("SG11 2DY")},
        {QStringLiteral("221 Queen's Road"), QStringLiteral("Brighton"), QStringLiteral("BN1 3XE")},
    };
    return addresses;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) return usage();
    const QString folder = QFileInfo(args[0]).absoluteFilePath();
    Qas::QasStore store(folder);
    const QString command = args[1];
    QString error;
    if (command == QLatin1String("init") && args.size() == 2) {
        bool made = store.create(&error);
        for (const QStringList& address : demonstrationAddresses())
            made = made && store.addAddress(address, &error);
        if (!made || !store.makeCurrent(&error)) return fail(QStringLiteral("Cannot make the store"), error);
        out() << "Store " << folder << ": " << demonstrationAddresses().size() << " addresses\n";
        return 0;
    }
    if (command == QLatin1String("add") && args.size() >= 3) {
        if (!store.addAddress(args.mid(2), &error))
            return fail(QStringLiteral("Cannot add the address"), error);
        return 0;
    }
    if (command == QLatin1String("list") && args.size() == 2) {
        QList<QStringList> addresses;
        if (!store.addresses(&addresses, &error)) return fail(QStringLiteral("Cannot read the store"), error);
        for (const QStringList& address : addresses)
            out() << address.join(QStringLiteral(" | ")) << "\n";
        return 0;
    }
    return usage();
}
