#pragma once
// A DocuShare store for the connector's tests: the client stand-in's store made current in a
// temporary folder, with one server ("http://ds.example/") that knows two users and holds a
// root collection "Projects" with a sub-collection "Alpha", and the process's one DocuShare
// connection dropped before and after each test.

#include "connectors/docushare/Docushare_Code.h"
#include "platform/dms/docushare/DocuShareStore.h"
#include "support/TempFolder.h"

#include <QString>

#include <gtest/gtest.h>

class DocushareTestStore
{
public:
    static inline const QString kAddress = QStringLiteral("http://ds.example/");

    DocushareTestStore() { Docushare_Code::ResetConnection(); }
    ~DocushareTestStore()
    {
        DocuShare::DocuShareStore::setFailingCall(QString());
        Docushare_Code::ResetConnection();
        EXPECT_TRUE(DocuShare::DocuShareStore::unconfigure());
    }
    DocushareTestStore(const DocushareTestStore&) = delete;
    DocushareTestStore& operator=(const DocushareTestStore&) = delete;

    ::testing::AssertionResult seed()
    {
        QString error;
        if (!store.create(&error) || !store.makeCurrent(&error))
            return ::testing::AssertionFailure() << error.toStdString();
        if (!store.addServer(kAddress) || !store.addUser(kAddress, QStringLiteral("alice"), QStringLiteral("secret")) ||
            !store.addUser(kAddress, QStringLiteral("bob"), QStringLiteral("hunter2")) ||
            !store.addType(kAddress, 17, QStringLiteral("Report")))
            return ::testing::AssertionFailure() << store.lastError().toStdString();
        projects = store.addCollection(kAddress, QStringLiteral("Projects"));
        alpha = store.addCollection(kAddress, QStringLiteral("Alpha"), projects);
        if (projects == 0 || alpha == 0) return ::testing::AssertionFailure() << store.lastError().toStdString();
        return ::testing::AssertionSuccess();
    }

    // A document stored in a collection from file (its first version); its handle.
    int32_t addDocument(int32_t collection, const QString& file, const QString& title,
                        int32_t typeNum = DocuShare::kTypeDocument)
    {
        DocuShare::NewStoredDocument document;
        document.parent = collection;
        document.file = file;
        document.title = title;
        document.typeNum = typeNum;
        return store.addDocument(kAddress, document);
    }

    DocuShare::StoredItem item(int32_t handle) const
    {
        DocuShare::StoredItem stored;
        EXPECT_TRUE(store.item(kAddress, handle, &stored)) << store.lastError().toStdString();
        return stored;
    }
    // The documents (not collections) under a collection.
    QList<DocuShare::StoredItem> documentsIn(int32_t collection) const
    {
        QList<DocuShare::StoredItem> documents;
        for (const DocuShare::StoredItem& child : store.children(kAddress, collection))
            if (!child.isCollection()) documents << child;
        return documents;
    }

    TempFolder folder;
    DocuShare::DocuShareStore store{folder.file(QStringLiteral("store"))};
    int32_t projects = 0;
    int32_t alpha = 0;
};
