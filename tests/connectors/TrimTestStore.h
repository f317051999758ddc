#pragma once
// A TRIM Context store for the connector's tests: the SDK stand-in's store made current in
// a temporary folder, with database "45" holding look-up lists a records manager would set
// up (record types, locations, a classification tree, caveats, levels, action types, a
// lookup set, user-defined fields and a record property), and the process's one TRIM
// connection dropped before and after each test.

#include "connectors/trim_context/TRIM_Code.h"
#include "foundation/StartupGlobals.h"
#include "platform/dms/trim_context/TrimContextStore.h"
#include "support/TempFolder.h"

#include <QString>

#include <gtest/gtest.h>

class TrimTestStore
{
public:
    TrimTestStore() { forgetConnection(); }
    ~TrimTestStore()
    {
        TrimContext::TrimContextStore::setFailingCall(QString());
        forgetConnection();
    }
    TrimTestStore(const TrimTestStore&) = delete;
    TrimTestStore& operator=(const TrimTestStore&) = delete;

    // The process keeps one connection: each test starts without one.
    static void forgetConnection()
    {
        EXPECT_TRUE(TRIM_Code::DisconnectFromTRIM());
        Startup().ConnectedTRIMDatabase.clear();
    }

    // Makes the store with database "45" and its look-up lists, and makes it current.
    ::testing::AssertionResult seed()
    {
        QString error;
        if (!store.create(&error) || !store.makeCurrent(&error) ||
            !store.addDatabase(QStringLiteral("45"), QStringLiteral("Corporate Records"), &error))
            return ::testing::AssertionFailure() << error.toStdString();
        const QString db = QStringLiteral("45");
        document = store.addRecordType(db, QStringLiteral("Document"));
        file = store.addRecordType(db, QStringLiteral("File"));
        folder = store.addRecordType(db, QStringLiteral("Folder"));
        smith = store.addLocation(db, QStringLiteral("Smith, John"));
        jones = store.addLocation(db, QStringLiteral("Jones, Ann"));
        retired = store.addLocation(db, QStringLiteral("Brown, Old"), false);
        minusFive = store.addLocation(db, QStringLiteral("-5"));
        administration = store.addClassification(db, QStringLiteral("Administration"));
        finance = store.addClassification(db, QStringLiteral("Finance"), administration);
        audit = store.addClassification(db, QStringLiteral("Audit"), finance);
        staff = store.addCaveat(db, QStringLiteral("Staff Only"));
        restricted = store.addSecurityLevel(db, QStringLiteral("Restricted"));
        review = store.addActionType(db, QStringLiteral("Review"), 5);
        approve = store.addActionType(db, QStringLiteral("Approve"), 2, jones);
        if (!store.addLookupSet(db, QStringLiteral("Colours"), {QStringLiteral("Red"), QStringLiteral("Green")}))
            return ::testing::AssertionFailure() << store.lastError().toStdString();
        invoiceNumber = store.addFieldDefinition(db, QStringLiteral("Invoice Number"), QStringLiteral("String"));
        approved = store.addFieldDefinition(db, QStringLiteral("Approved"), QStringLiteral("Boolean"));
        received = store.addFieldDefinition(db, QStringLiteral("Received"), QStringLiteral("Date"));
        loggedAt = store.addFieldDefinition(db, QStringLiteral("Logged At"), QStringLiteral("Date"));
        handler = store.addFieldDefinition(db, QStringLiteral("Handler"), QStringLiteral("Number"));
        if (!store.addPropertyDefinition(db, 101, QStringLiteral("Priority")))
            return ::testing::AssertionFailure() << store.lastError().toStdString();
        for (int32_t uri : {document, file, folder, smith, jones, retired, minusFive, administration, finance, audit,
                            staff, restricted, review, approve, invoiceNumber, approved, received, loggedAt, handler})
            if (uri == 0) return ::testing::AssertionFailure() << store.lastError().toStdString();
        return ::testing::AssertionSuccess();
    }

    // Adds a saved record to database "45" (file: its document, "" for none); its uri.
    int32_t addRecord(const QString& recordType, const QString& title, const QString& number = QString(),
                      const QString& file = QString())
    {
        TrimContext::NewRecord record;
        record.recordType = recordType;
        record.title = title;
        record.number = number;
        record.file = file;
        QString error;
        const int32_t uri = store.addRecord(QStringLiteral("45"), record, &error);
        EXPECT_NE(uri, 0) << error.toStdString();
        return uri;
    }

    // The records of database "45".
    QList<TrimContext::StoredRecord> records() const { return store.records(QStringLiteral("45")); }
    TrimContext::StoredRecord record(int32_t uri) const
    {
        TrimContext::StoredRecord r;
        EXPECT_TRUE(store.record(QStringLiteral("45"), uri, &r)) << store.lastError().toStdString();
        return r;
    }

    TempFolder folderOfStore;
    TrimContext::TrimContextStore store{folderOfStore.file(QStringLiteral("trim"))};
    int32_t document = 0, file = 0, folder = 0;
    int32_t smith = 0, jones = 0, retired = 0, minusFive = 0;
    int32_t administration = 0, finance = 0, audit = 0;
    int32_t staff = 0, restricted = 0, review = 0, approve = 0;
    int32_t invoiceNumber = 0, approved = 0, received = 0, loggedAt = 0, handler = 0;
};
