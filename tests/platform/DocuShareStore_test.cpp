// The DocuShare store as tests and demos fill it: what it refuses (unknown servers, parents
// and types, missing files, values that do not suit their code), documents added with their
// file read back, stored files named by the store alone, and a store kept as it is when made
// again.

#include "platform/dms/docushare/DocuShareStore.h"
#include "support/TempFolder.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

// Inside the client's namespace rather than with a using-directive: test files are compiled
// together in batches.
namespace DocuShare {

namespace {

// The fixture adds the server without the trailing slash and every later call uses this spelling
// with one, so the tests depend on the store treating both as the same server.
const QString kServerAddress = QStringLiteral("http://ds.example.com/");

class DocuShareStoreTest : public ::testing::Test
{
protected:
    // Runs before each test on a new fixture, so a test starts with one server holding one empty
    // collection. A fatal failure here makes the framework skip the test body, which can therefore
    // rely on a non-zero top.
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(store.create(&error)) << error.toStdString();
        ASSERT_TRUE(store.addServer(QStringLiteral("http://ds.example.com"))) << store.lastError().toStdString();
        top = store.addCollection(kServerAddress, QStringLiteral("Top"));
        ASSERT_GT(top, 0) << store.lastError().toStdString();
        file = files.write(QStringLiteral("a.pdf"), "%PDF-1.4\n");
    }

    // Must be declared before the store, whose initializer asks it for a path; members are also
    // destroyed in reverse, so the store goes before its folder. Source files live in a second
    // folder, which keeps them apart from the store's own copies.
    TempFolder folder;
    TempFolder files;
    DocuShareStore store{folder.file(QStringLiteral("ds"))};
    int32_t top = 0;
    QString file;
};

} // namespace

TEST_F(DocuShareStoreTest, WhatTheStoreRefuses)
{
    // Starts from a document with a good parent and file, then lets the caller spoil one thing, so
    // a refusal can be put down to that change. A handle of 0 means refused.
    const auto document = [&](const std::function<void(NewStoredDocument&)>& change) {
        NewStoredDocument d;
        d.parent = top;
        d.file = file;
        change(d);
        return store.addDocument(kServerAddress, d) != 0;
    };
    struct Case
    {
        const char* what;
        std::function<bool()> add; // true when the store took it
    };
    const Case cases[] = {
        {"a server without an address", [&] { return store.addServer(QStringLiteral("  ")); }},
        {"a user of an unknown server",
         [&] { return store.addUser(QStringLiteral("http://nowhere/"), QStringLiteral("u"), QStringLiteral("p")); }},
        {"a user without a name", [&] { return store.addUser(kServerAddress, QString(), QStringLiteral("p")); }},
        {"renaming the Collection type", [&] { return store.addType(kServerAddress, kTypeCollection, QStringLiteral("X")); }},
        {"renaming the Document type", [&] { return store.addType(kServerAddress, kTypeDocument, QStringLiteral("X")); }},
        {"a collection under a missing parent", [&] { return store.addCollection(kServerAddress, QStringLiteral("C"), 999) != 0; }},
        {"a document in no collection", [&] { return document([](NewStoredDocument& d) { d.parent = 0; }); }},
        {"a document whose file is missing",
         [&] { return document([&](NewStoredDocument& d) { d.file = files.file(QStringLiteral("missing.pdf")); }); }},
        {"a document of an unknown type", [&] { return document([](NewStoredDocument& d) { d.typeNum = 40; }); }},
        {"a document of the Collection type",
         [&] { return document([](NewStoredDocument& d) { d.typeNum = kTypeCollection; }); }},
        {"a property whose value does not suit its code",
         [&] {
             return document([](NewStoredDocument& d) {
                 // The code asks for an integer but the value is text that cannot be read as a
                 // number.
                 d.properties = {{QStringLiteral("Pages"), kPropInteger, QStringLiteral("two")}};
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.add());
        EXPECT_FALSE(store.lastError().isEmpty());
    }
    // Looked at after all the cases, so one refused document that left a copy or an entry behind
    // is enough to fail.
    EXPECT_TRUE(store.storedFiles().isEmpty()) << "a refused document leaves no file";
    EXPECT_EQ(store.children(kServerAddress, top).size(), 0);
}

TEST_F(DocuShareStoreTest, DocumentsReadBackWithTheirFile)
{
    // The type has to exist before a document can use it; the refusal test shows an unregistered
    // number, 40, being turned away.
    ASSERT_TRUE(store.addType(kServerAddress, 17, QStringLiteral("Report")));
    const int32_t sub = store.addCollection(kServerAddress, QStringLiteral("Sub"), top);
    NewStoredDocument d;
    d.parent = top;
    // The space, semicolon and upper-case ending must survive in the title but not reach the
    // stored name, which ends up as v1.pdf.
    d.file = files.write(QStringLiteral("odd name;.PDF"), "%PDF-1.4\n");
    d.typeNum = 17;
    d.author = QStringLiteral("Ann");
    d.properties = {{QStringLiteral("Due"), kPropDate, QDate(2024, 3, 5)}};
    const int32_t handle = store.addDocument(kServerAddress, d);
    // Collections and documents draw handles from one rising sequence, so the later document gets
    // the larger one. This also rules out 0, the refusal value.
    ASSERT_GT(handle, sub) << store.lastError().toStdString();

    StoredItem item;
    // Upper case and no trailing slash: the lookup has to find the server all the same.
    ASSERT_TRUE(store.item(QStringLiteral("HTTP://DS.EXAMPLE.COM"), handle, &item));
    EXPECT_EQ(item.title, QStringLiteral("odd name;.PDF")) << "no title: the file's name";
    EXPECT_EQ(item.type, QStringLiteral("Report"));
    EXPECT_EQ(item.author, QStringLiteral("Ann"));
    EXPECT_EQ(item.mimeType, QStringLiteral("application/pdf"));
    // The property was saved as "Due", so names match without regard to case, and the value
    // returns as a date rather than text.
    EXPECT_EQ(item.property(QStringLiteral("due")), QVariant(QDate(2024, 3, 5)));
    ASSERT_EQ(item.versions.size(), 1);
    // The stored copy is named by the store, inside it, whatever the file was called.
    const QString stored = item.versions[0].file;
    // The added slash matters: without it a sibling folder such as "ds2" would also match the
    // prefix "ds".
    EXPECT_TRUE(stored.startsWith(QDir(store.folder()).absolutePath() + u'/'));
    EXPECT_EQ(QFileInfo(stored).fileName(), QStringLiteral("v1.pdf"));
    EXPECT_EQ(store.storedFiles(), QStringList{stored});

    const QList<StoredItem> children = store.children(kServerAddress, top);
    ASSERT_EQ(children.size(), 2);
    EXPECT_EQ(children[0].handle, sub) << "collections first";
    EXPECT_EQ(children[1].handle, handle);
    EXPECT_EQ(store.handleByTitle(kServerAddress, QStringLiteral("sub")), sub);
    // Parent 0 is the top level, which holds only Top. Sub lies one level down, so it is not found
    // here, while the call above without a parent reaches it.
    EXPECT_EQ(store.handleByTitle(kServerAddress, QStringLiteral("Sub"), 0), 0);
    EXPECT_FALSE(store.item(kServerAddress, 999, &item));
}

TEST_F(DocuShareStoreTest, MakingAStoreAgainKeepsItAsItIs)
{
    ASSERT_TRUE(store.addUser(kServerAddress, QStringLiteral("u"), QStringLiteral("p")));
    ASSERT_TRUE(store.addServer(kServerAddress)) << "an existing server is kept";
    DocuShareStore again(store.folder());
    ASSERT_TRUE(again.create());
    // Still one entry, although the server was added once without the slash and once with it; the
    // store reports the form with the slash.
    EXPECT_EQ(again.servers(), QStringList{kServerAddress});
    EXPECT_EQ(again.children(kServerAddress, 0).size(), 1);
    // A folder with no store in it is not opened as one.
    DocuShareStore none(folder.file(QStringLiteral("none")));
    // create() is not called on this one, so the empty list must come with an error, which tells
    // it apart from a store that has no servers.
    EXPECT_TRUE(none.servers().isEmpty());
    EXPECT_FALSE(none.lastError().isEmpty());
}

TEST_F(DocuShareStoreTest, MimeTypeFromTheContentThenTheEnding)
{
    struct Case
    {
        const char* name;
        // The binary rows give the length 8 explicitly, because building from the literal alone
        // would stop at the first zero byte and keep just "II*" or "MM".
        QByteArray bytes;
        const char* mimeType;
    };
    // In the third and fourth rows content and ending disagree, and the content wins. Plain words
    // carry no signature, so for notes.txt the ending decides.
    const Case cases[] = {
        {"scan.tif", QByteArray("II*\0\x08\0\0\0", 8), "image/tiff"},
        {"big-endian.tiff", QByteArray("MM\0*\0\0\0\x08", 8), "image/tiff"},
        {"tiff-named.pdf", QByteArray("II*\0\x08\0\0\0", 8), "image/tiff"},
        {"pdf-named.TIF", "%PDF-1.7\n", "application/pdf"},
        {"notes.txt", "plain words", "text/plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewStoredDocument d;
        d.parent = top;
        d.file = files.write(QLatin1String(c.name), c.bytes);
        const int32_t handle = store.addDocument(kServerAddress, d);
        StoredItem item;
        // Fatal, unlike the checks in the refusal loop: a document that cannot be read back ends
        // the test, since its item would hold nothing to compare.
        ASSERT_TRUE(store.item(kServerAddress, handle, &item)) << store.lastError().toStdString();
        EXPECT_EQ(item.mimeType, QLatin1String(c.mimeType));
    }
}

} // namespace DocuShare
