// The Objective store as tests and demos fill it: what it refuses (objects in places that
// cannot hold them, unknown groups, types and catalogues, a second login of the same name),
// ids in the forms the program relies on, objects read back by path and name, and a store
// kept as it is when made again.

#include "platform/dms/objective/ObjectiveStore.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

// Names are brought in one by one inside this file's namespace: the test programs compile
// in unity batches, where a using-directive would meet other stand-ins' names.
namespace ObjectiveStoreTests {

using Objective::ObjectKind;
using Objective::ObjectiveStore;
using Objective::StoredObject;
using Objective::kFolderTypeId;
using Objective::kRootFolderId;

namespace {

// Gives each test a store of its own in a fresh temporary folder. Source files for documents go to
// a second folder, so whatever a test writes there is never mixed with what the store holds.
class ObjectiveStoreTest : public ::testing::Test
{
protected:
    // A failed ASSERT here ends SetUp, and gtest then skips the test body, so no test runs on a
    // store that was not made.
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(store.create(&error)) << error.toStdString();
    }

    TempFolder folder;
    TempFolder files;
    // Built from folder's path, so folder has to stay declared above it: members are initialised
    // in the order of their declaration.
    ObjectiveStore store{folder.file(QStringLiteral("objective"))};
};

} // namespace

TEST_F(ObjectiveStoreTest, IdsFollowTheFormsTheProgramReliesOn)
{
    const QString root = QString::fromLatin1(kRootFolderId);
    StoredObject o;
    ASSERT_TRUE(store.object(root, &o));
    EXPECT_EQ(o.kind, ObjectKind::Folder);

    // The order matters from here on: each call takes ids that earlier ones returned. The type
    // needs the catalogue, the document needs the file and the type, the user needs the group.
    const QString finance = store.addFolder(root, QStringLiteral("Finance"));
    const QString file = store.addFile(finance, QStringLiteral("Roads"), QStringLiteral("42"));
    const QString catalogue = store.addCatalogue(QStringLiteral("INVOICE TYPE CATALOGUE"), {QStringLiteral("Amount")});
    const QString type = store.addObjectType(QStringLiteral("Invoice"), catalogue);
    const QString doc = store.addDocument(file, QStringLiteral("Invoice 7"),
                                          files.write(QStringLiteral("i.pdf"), "%PDF"), type);
    const QString group = store.addGroup(QStringLiteral("Staff"));
    const QString user = store.addUser(QStringLiteral("Mary"), {group});
    const QString workflow = store.addWorkflow(QStringLiteral("Approve"), {type});
    // Each kind counts for itself: the file is the second object added, yet gets qA1 and not qA2.
    // The root does not use up a number either, as the first folder added is fA1.
    EXPECT_EQ(finance, QStringLiteral("fA1"));
    EXPECT_EQ(file, QStringLiteral("qA1"));
    EXPECT_EQ(catalogue, QStringLiteral("cA1")) << "c, the documents' first letter and a number";
    EXPECT_EQ(doc, QStringLiteral("A0000001"));
    EXPECT_EQ(group, QStringLiteral("gA1"));
    EXPECT_EQ(user, QStringLiteral("uA1"));
    EXPECT_EQ(workflow, QStringLiteral("wA1"));
    // Only the prefix is checked for types and fields, so their numbering may change without
    // breaking this test.
    EXPECT_TRUE(type.startsWith(QStringLiteral("dotdA"))) << type.toStdString();
    EXPECT_NE(type, QString::fromLatin1(kFolderTypeId));
    // The catalogue declared the field as "Amount"; asking for "amount" shows that the lookup
    // ignores case.
    EXPECT_TRUE(store.fieldId(QStringLiteral("amount")).startsWith(QStringLiteral("dfdA")));

    ASSERT_TRUE(store.object(doc, &o));
    // addDocument was given no catalogue: the document has it through its type, which was made
    // with that catalogue.
    EXPECT_EQ(o.catalogueId, catalogue);
    EXPECT_EQ(o.parentId, file);
    EXPECT_EQ(TempFolder::read(o.storedFile), QByteArray("%PDF"));
    // ASSERT because o still holds the document: if this read failed, the checks below would look
    // at the wrong object.
    ASSERT_TRUE(store.object(file, &o));
    EXPECT_EQ(o.kind, ObjectKind::File);
    EXPECT_EQ(o.fileNumber, QStringLiteral("42"));

    EXPECT_EQ(store.folderAt(QStringLiteral("\\Finance\\Roads")), file);
    EXPECT_EQ(store.folderAt(QStringLiteral("\\finance")), finance) << "names ignore case";
    // A path whose last part is not there gives an empty id, even though \Finance exists.
    EXPECT_EQ(store.folderAt(QStringLiteral("\\Finance\\Bridges")), QString());
    EXPECT_EQ(store.childId(file, QStringLiteral("invoice 7")), doc);
    EXPECT_EQ(store.documents().size(), 1);
    ASSERT_EQ(store.storedFiles().size(), 1);
    // The stored name is the document's id with the suffix of the source file: i.pdf became
    // A0000001.pdf.
    EXPECT_TRUE(store.storedFiles()[0].endsWith(QStringLiteral("/documents/A0000001.pdf")));
}

// Tries each refused addition on one store, then checks that the refused documents left nothing
// behind.
TEST_F(ObjectiveStoreTest, WhatTheStoreRefuses)
{
    const QString root = QString::fromLatin1(kRootFolderId);
    // The user and the document also serve below as objects of the wrong kind, to be passed where
    // a folder or a user is needed.
    const QString user = store.addUser(QStringLiteral("Mary"));
    const QString doc = store.addDocument(root, QStringLiteral("D"), files.write(QStringLiteral("d.txt"), "d"));
    // Has to be there before the loop: the later "MARY" is refused only because it meets this
    // "mary", whatever the case.
    ASSERT_TRUE(store.addAccount(QStringLiteral("mary"), QStringLiteral("pw"), user));

    struct Case
    {
        const char* what;
        // Calls that return an id are turned into a bool here: an empty id means refused. Nothing
        // runs until the loop calls it.
        std::function<bool()> add; // true when the store took it
        const char* reason;
    };
    const Case cases[] = {
        {"a folder in a document", [&] { return !store.addFolder(doc, QStringLiteral("X")).isEmpty(); }, "not a folder"},
        {"a folder in nothing", [&] { return !store.addFolder(QStringLiteral("fA99"), QStringLiteral("X")).isEmpty(); },
         "not a folder"},
        {"a file in a user", [&] { return !store.addFile(user, QStringLiteral("X"), QStringLiteral("1")).isEmpty(); },
         "not a folder"},
        {"a document whose file is missing",
         [&] { return !store.addDocument(root, QStringLiteral("X"), files.file(QStringLiteral("none.pdf"))).isEmpty(); },
         "Cannot read the file"},
        {"a document of an unknown type",
         [&] {
             // The source file is really written, so the refusal can come only from the type and
             // not from an unreadable file.
             return !store.addDocument(root, QStringLiteral("X"), files.write(QStringLiteral("x.txt"), "x"),
                                       QStringLiteral("dotdA99"))
                         .isEmpty();
         },
         "dotdA99 does not exist"},
        {"a user in an unknown group", [&] { return !store.addUser(QStringLiteral("X"), {QStringLiteral("gA9")}).isEmpty(); },
         "not a group"},
        {"a member that is no user", [&] { return store.addMember(store.addGroup(QStringLiteral("G")), doc); }, "not a user"},
        {"an object type with an unknown catalogue",
         [&] { return !store.addObjectType(QStringLiteral("T"), QStringLiteral("cA9")).isEmpty(); }, "not a catalogue"},
        {"a workflow for an unknown type",
         [&] { return !store.addWorkflow(QStringLiteral("W"), {QStringLiteral("dotdA99")}).isEmpty(); }, "does not exist"},
        {"a second login of the same name", [&] { return store.addAccount(QStringLiteral("MARY"), QStringLiteral("x"), user); },
         "cannot be added"},
        {"an account of no user", [&] { return store.addAccount(QStringLiteral("bob"), QStringLiteral("x"), doc); },
         "not a user"},
        {"an account whose folder is a document",
         [&] { return store.addAccount(QStringLiteral("bob"), QStringLiteral("x"), user, doc); }, "not a folder"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.add()) << c.what;
        // lastError is read straight after the attempt, before another call can replace it. In the
        // member case addGroup succeeds first, so the text has to come from addMember.
        EXPECT_TRUE(store.lastError().contains(QString::fromLatin1(c.reason)))
            << c.what << ": " << store.lastError().toStdString();
    }
    // Still the one document added before the loop: the refused ones left neither an entry nor a
    // copied file.
    EXPECT_EQ(store.documents().size(), 1);
    EXPECT_EQ(store.storedFiles().size(), 1);
    StoredObject none;
    // The id has the right form, A and seven digits, but was never given out.
    EXPECT_FALSE(store.object(QStringLiteral("A9999999"), &none));
}

TEST_F(ObjectiveStoreTest, MadeAgainTheStoreIsKept)
{
    const QString finance = store.addFolder(QString::fromLatin1(kRootFolderId), QStringLiteral("Finance"));
    ASSERT_TRUE(store.setLibraryVersion(QStringLiteral("7.0.4")));
    // The second create on this folder, after the one in SetUp. It has to succeed and leave
    // folders and settings alone.
    ASSERT_TRUE(store.create());
    EXPECT_EQ(store.folderAt(QStringLiteral("\\Finance")), finance);
    EXPECT_EQ(store.libraryVersion(), QStringLiteral("7.0.4"));
    // Numbering goes on from what is stored: fA2, where a store started afresh would give fA1
    // again.
    EXPECT_EQ(store.addFolder(QString::fromLatin1(kRootFolderId), QStringLiteral("Next")), QStringLiteral("fA2"));

    // create is never called for this path, so reads have to fail or come back empty, even for the
    // root folder.
    ObjectiveStore missing(folder.file(QStringLiteral("nowhere")));
    StoredObject o;
    EXPECT_FALSE(missing.object(QString::fromLatin1(kRootFolderId), &o));
    EXPECT_TRUE(missing.children(QString::fromLatin1(kRootFolderId)).isEmpty());
}

} // namespace ObjectiveStoreTests
