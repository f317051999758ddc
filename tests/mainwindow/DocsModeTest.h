#pragma once
// The surroundings of a document-management start: the SQL relay stand-in over a fresh
// library (SQL Server on SQLite unless a test names another combination), the DM client
// stand-in's store with the library "VELMORA" current and the given user logged on, and
// the library's people, groups and settings put in through the relay. The registry values
// of both are removed again at the end, so later tests start stand-alone.

#include "audit/library/DocsGlobals.h"
#include "common/LibrarySeed.h"
#include "foundation/StartupGlobals.h"
#include "platform/dms/hummingbird/HummingbirdDmStore.h"
#include "platform/registry/Registry.h"
#include "support/RelayTestServer.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

class DocsLibraryFixture
{
public:
    static inline const QString kLibrary = QStringLiteral("VELMORA");

    // Starts the relay and makes the store; the user is the one logged on to the DM client.
    // An empty text when all is ready, else why not; *skip tells that PostgreSQL cannot run here.
    QString prepare(const RelayLibrary& library, const QString& userId, bool* skip)
    {
        *skip = false;
        relay = std::make_unique<RelayTestServer>(library);
        if (!relay->start()) {
            *skip = !relay->skipReason().isEmpty();
            return *skip ? relay->skipReason() : relay->failure();
        }
        store = std::make_unique<HummingbirdDm::HummingbirdDmStore>(storeFolder.path());
        QString error;
        if (!store->create(&error) || !store->addLibrary(kLibrary, &error) ||
            !store->makeCurrent(kLibrary, userId, &error))
            return error;
        Docs().TarvixLibraryName = kLibrary;
        return QString();
    }
    // People of the library with their VELMORA groups.
    bool addUser(const QString& userId, const QString& fullName, const QStringList& groups)
    {
        return seed.addUser(userId, fullName, groups) != 0;
    }
    // Done with seeding: the start-up finds its own library name and opens its own connection.
    static void seedingDone() { ResetDocs(); }

    // Removes the relay's and the DM client's registry values. A program that ended asked
    // the event loop to quit: a short run of the loop takes that request, so that the event
    // loops of later tests (the relay's waits among them) run.
    static void forgetWorkstation()
    {
        if (Globals_Code::ProcessEnded()) {
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            QCoreApplication::exec();
        }
        ResetDocs();
        HummingbirdDm::HummingbirdDmStore::setFailingCall(QString());
        EXPECT_TRUE(HummingbirdDm::HummingbirdDmStore::unconfigure());
        EXPECT_TRUE(Registry::deleteSubKey(Registry::Root::LocalMachine, QStringLiteral("Software\\Hummingbird"),
                                           QStringLiteral("Clusters")));
    }

    std::unique_ptr<RelayTestServer> relay;
    TempFolder storeFolder;
    std::unique_ptr<HummingbirdDm::HummingbirdDmStore> store;
    LibrarySeed seed;
};
