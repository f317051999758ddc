// The WorkSite client stand-in over its local store: the client found through the registry,
// sessions and their log-in (explicit with the stored password hash, trusted as the
// workstation's user), a profile checked in with its attributes and file, the checks the
// server makes of class, subclass, type, users and dates, filing in a folder with or without
// write access, a document removed again, and the searches with their row cap.

#include "platform/dms/worksite/WorkSiteClient.h"
#include "platform/dms/worksite/WorkSiteStore.h"
#include "platform/system/SystemInfo.h"
#include "support/TempFolder.h"
#include "support/WorkSiteTestStore.h"

#include <QDate>
#include <QFileInfo>

#include <gtest/gtest.h>

// Inside the client's namespace, so that its names need no qualification here only.
namespace WorkSite {

namespace {

// Every test gets a fresh fixture: a temporary folder, a store in it and the sample data that
// SetUp fills in. The client is created inside the tests, and CreateClient is handed no store, so
// a test acts through the client and then reads `store` directly to see what was really kept.
class WorkSiteClientTest : public ::testing::Test
{
protected:
    void SetUp() override { FillWorkSiteTestStore(store); }
    // The failing call is set through a static function, so it outlives this fixture. Clearing it
    // here, which also runs after a failed ASSERT, keeps the next test's searches from failing.
    void TearDown() override { WorkSiteStore::setFailingCall(QString()); }

    // A session to WSPROD logged in as jsmith.
    Session* loggedIn()
    {
        QString error;
        // The client goes into the fixture and not into a local variable, because the session
        // pointer returned below is not owned by the caller and has to stay usable after this
        // helper ends.
        client = CreateClient(&error);
        EXPECT_NE(client, nullptr) << error.toStdString();
        // ASSERT macros return void and cannot be used in a function with a result, so the helper
        // records the failure with EXPECT and returns null. Callers must check for null.
        if (!client) return nullptr;
        Session* session = client->sessions().Add(QStringLiteral("WSPROD"));
        EXPECT_NE(session, nullptr);
        if (!session) return nullptr;
        EXPECT_TRUE(session->LogIn(QStringLiteral("jsmith"), QStringLiteral("s3cret"))) << session->lastError().toStdString();
        return session;
    }
    // A profile of ACTIVE with the attributes a check-in needs.
    std::unique_ptr<Profile> readyProfile(Database& database)
    {
        std::unique_ptr<Profile> profile = database.NewProfile();
        EXPECT_TRUE(profile->SetAttribute(kClass, QStringLiteral("doc")));
        EXPECT_TRUE(profile->SetAttribute(kType, QStringLiteral("TIF")));
        return profile;
    }

    // The order of these members matters. The store's path comes from the folder, and destruction
    // runs backwards: client first, then store, then folder.
    TempFolder folder;
    WorkSiteStore store{folder.file(QStringLiteral("store"))};
    std::unique_ptr<Client> client;
};

} // namespace

TEST_F(WorkSiteClientTest, ASessionStandsForAKnownServerAndLogsInWithTheRightPasswordOrTrusted)
{
    QString error;
    client = CreateClient(&error);
    ASSERT_NE(client, nullptr) << error.toStdString();
    EXPECT_EQ(client->sessions().Add(QStringLiteral("NOSUCH")), nullptr);
    EXPECT_EQ(client->sessions().Count(), 0) << "an unknown server gives no session";

    // The server name is found whatever its case: WSPROD is asked for here in lower case.
    Session* session = client->sessions().Add(QStringLiteral("wsprod"));
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(client->sessions().Count(), 1);
    // Items are counted from 1, so the first session is Item(1).
    EXPECT_EQ(client->sessions().Item(1), session);
    EXPECT_FALSE(session->Connected());

    // A refused log-in leaves the session in place and not connected, with no databases to offer.
    // The same session object then logs in below.
    EXPECT_FALSE(session->LogIn(QStringLiteral("jsmith"), QStringLiteral("wrong-pass")));
    EXPECT_FALSE(session->Connected());
    EXPECT_FALSE(session->lastError().contains(QStringLiteral("wrong-pass"))) << "the reason never holds the password";
    EXPECT_TRUE(session->Databases().isEmpty());

    ASSERT_TRUE(session->LogIn(QStringLiteral("JSMITH"), QStringLiteral("s3cret")));
    // The user id comes back as the account spells it, jsmith, not as it was typed, JSMITH.
    EXPECT_EQ(session->UserId(), QStringLiteral("jsmith"));
    QStringList names;
    for (Database* d : session->Databases())
        names << d->Name();
    EXPECT_EQ(names, (QStringList{QStringLiteral("ACTIVE"), QStringLiteral("ARCHIVE")}));
    EXPECT_NE(session->DatabaseNamed(QStringLiteral("archive")), nullptr);
    EXPECT_EQ(session->DatabaseNamed(QStringLiteral("OTHER")), nullptr);

    // Trusted log-in needs a workstation user, so this part is skipped where the system reports
    // none. It runs on the session still logged in as jsmith and replaces that user without a
    // LogOut in between.
    if (!SystemInfo::loggedOnUserName().isEmpty()) {
        ASSERT_TRUE(session->TrustedLogIn()) << session->lastError().toStdString();
        EXPECT_EQ(session->UserId().toLower(), SystemInfo::loggedOnUserName().toLower());
    }
    session->LogOut();
    EXPECT_FALSE(session->Connected());
}

TEST_F(WorkSiteClientTest, WithoutTheRegistryValueThereIsNoClient)
{
    // This must come before CreateClient, which would otherwise find its configuration and return
    // a client.
    ASSERT_TRUE(WorkSiteStore::unconfigure());
    QString error;
    EXPECT_EQ(CreateClient(&error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("Software\\WorkSite\\Client"))) << error.toStdString();
}

TEST_F(WorkSiteClientTest, ACheckedInProfileIsADocumentWithItsAttributesAndFile)
{
    Session* session = loggedIn();
    ASSERT_NE(session, nullptr);
    Database* database = session->DatabaseNamed(QStringLiteral("ACTIVE"));
    ASSERT_NE(database, nullptr);
    // The type follows from the file's extension, whatever its case, and several extensions can
    // share one: TIFF gives TIF. An extension without a type gives an empty string.
    EXPECT_EQ(database->DocumentTypeForFile(QStringLiteral("/x/scan.TIFF")), QStringLiteral("TIF"));
    EXPECT_EQ(database->DocumentTypeForFile(QStringLiteral("/x/scan.bmp")), QString());

    std::unique_ptr<Profile> profile = readyProfile(*database);
    // This replaces the class "doc" that readyProfile set. The lower case is deliberate, since the
    // stored document is expected to hold INV.
    ASSERT_TRUE(profile->SetAttribute(kClass, QStringLiteral("inv")));
    ASSERT_TRUE(profile->SetAttribute(kSubClass, QStringLiteral("PAID")));
    ASSERT_TRUE(profile->SetAttribute(kAuthor, QStringLiteral("mlee")));
    ASSERT_TRUE(profile->SetAttribute(kDescription, QStringLiteral("Invoice 42")));
    // A date is passed as a QDate and stored as ISO text, so 1 March 2007 is read back below as
    // 2007-03-01.
    ASSERT_TRUE(profile->SetAttribute(kCustomBase + 22, QDate(2007, 3, 1)));
    // The length is given because the content holds a null byte. Without it the array would end
    // after "II*", 3 bytes in place of 9.
    const QString file = folder.write(QStringLiteral("scan.tif"), QByteArray("II*\0 scan", 9));
    ASSERT_TRUE(profile->CheckIn(file, 1, 0)) << profile->lastError().toStdString();
    ASSERT_TRUE(profile->Finish());
    EXPECT_GT(profile->DocumentNumber(), 0);
    EXPECT_FALSE(profile->CheckIn(file, 1, 0)) << "a profile is checked in once";

    const QList<StoredDocument> documents = store.documents();
    ASSERT_EQ(documents.size(), 1);
    const StoredDocument& d = documents[0];
    EXPECT_EQ(d.number, profile->DocumentNumber());
    EXPECT_EQ(d.database, QStringLiteral("ACTIVE"));
    EXPECT_EQ(d.attribute(kClass), QStringLiteral("INV")) << "the class as the database spells it";
    EXPECT_EQ(d.attribute(kSubClass), QStringLiteral("PAID"));
    EXPECT_EQ(d.attribute(kAuthor), QStringLiteral("mlee"));
    EXPECT_EQ(d.attribute(kDescription), QStringLiteral("Invoice 42"));
    EXPECT_EQ(d.attribute(kCustomBase + 22), QStringLiteral("2007-03-01"));
    EXPECT_EQ(TempFolder::read(d.file), QByteArray("II*\0 scan", 9));
    EXPECT_TRUE(d.folders.isEmpty());
}

TEST_F(WorkSiteClientTest, TheServerRefusesValuesItDoesNotKnow)
{
    Session* session = loggedIn();
    ASSERT_NE(session, nullptr);
    Database* database = session->DatabaseNamed(QStringLiteral("ACTIVE"));
    std::unique_ptr<Profile> profile = database->NewProfile();
    const struct
    {
        int32_t attribute;
        QVariant value;
    } refused[] = {{kClass, QStringLiteral("NOCLASS")},     {kType, QStringLiteral("BMP")},
                   {kAuthor, QStringLiteral("nobody")},     {kOperator, QStringLiteral("")},
                   {kCustomBase + 21, QStringLiteral("1.3.2007")}, {kCustomBase + 24, QDate()},
                   {kCustomBase + 31, QStringLiteral("x")}};
    // One profile serves all the cases, so this also shows that a refused value does not spoil the
    // profile: valid attributes are still accepted after the loop.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.attribute);
        EXPECT_FALSE(profile->SetAttribute(c.attribute, c.value));
        EXPECT_FALSE(profile->lastError().isEmpty());
    }
    const QString file = folder.write(QStringLiteral("scan.tif"), "scan");
    EXPECT_FALSE(profile->CheckIn(file, 1, 0)) << "no class";
    ASSERT_TRUE(profile->SetAttribute(kClass, QStringLiteral("DOC")));
    ASSERT_TRUE(profile->SetAttribute(kType, QStringLiteral("TIF")));
    // The subclass is accepted here although the class is DOC. Whether the two belong together is
    // checked at CheckIn, so a caller must not take a successful SetAttribute as proof that the
    // check-in will pass.
    ASSERT_TRUE(profile->SetAttribute(kSubClass, QStringLiteral("PAID")));
    EXPECT_FALSE(profile->CheckIn(file, 1, 0)) << "PAID is a subclass of INV, not of DOC";
    // Neither check-in may leave anything behind, so both the document records and the copied
    // files are looked at.
    EXPECT_TRUE(store.documents().isEmpty());
    EXPECT_TRUE(store.storedFiles().isEmpty());
}

TEST_F(WorkSiteClientTest, AFolderTakesDocumentsOnlyWithWriteAccessAndADocumentCanBeRemoved)
{
    Session* session = loggedIn();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(client->FolderById(QStringLiteral("F999")), nullptr);
    // The folder id is given in lower case, yet the document's folder list below holds it as F100.
    std::unique_ptr<Folder> open = client->FolderById(QStringLiteral("f100"));
    std::unique_ptr<Folder> closed = client->FolderById(QStringLiteral("F200"));
    ASSERT_NE(open, nullptr);
    ASSERT_NE(closed, nullptr);
    ASSERT_NE(open->database(), nullptr);
    EXPECT_EQ(open->database()->Name(), QStringLiteral("ACTIVE"));
    EXPECT_TRUE(open->contents().WriteAccess(0));
    EXPECT_FALSE(closed->contents().WriteAccess(0));

    Database& database = *open->database();
    std::unique_ptr<Profile> profile = readyProfile(database);
    ASSERT_TRUE(profile->CheckIn(folder.write(QStringLiteral("a.tif"), "a"), 1, 0));
    // The folder without write access is tried first, so the single entry F100 checked below also
    // shows that this refusal filed nothing.
    EXPECT_FALSE(closed->contents().Add(*profile));
    ASSERT_TRUE(open->contents().Add(*profile)) << open->contents().lastError().toStdString();
    ASSERT_EQ(store.documents().size(), 1);
    EXPECT_EQ(store.documents()[0].folders, QStringList{QStringLiteral("F100")});

    // Deleting takes away both the record and the stored file. A second deletion of the same
    // number finds nothing and returns false.
    EXPECT_TRUE(database.DeleteDocument(profile->DocumentNumber()));
    EXPECT_TRUE(store.documents().isEmpty());
    EXPECT_TRUE(store.storedFiles().isEmpty());
    EXPECT_FALSE(database.DeleteDocument(profile->DocumentNumber()));
}

TEST_F(WorkSiteClientTest, SearchesFindByIdOrDescriptionUpToTheMaximumRows)
{
    Session* session = loggedIn();
    ASSERT_NE(session, nullptr);
    Database* database = session->DatabaseNamed(QStringLiteral("ACTIVE"));
    bool overflow = false;
    const QList<CustomValue> matters = database->SearchCustomValues(QStringLiteral("lease"), kCustomBase + 2, 3, true, &overflow);
    ASSERT_EQ(matters.size(), 2);
    EXPECT_EQ(matters[0].id, QStringLiteral("M2"));
    EXPECT_TRUE(matters[0].hasParent);
    EXPECT_EQ(matters[0].parentId, QStringLiteral("C2"));
    EXPECT_FALSE(overflow);
    EXPECT_EQ(database->SearchUsers(QStringLiteral("SMITH"), 3, true, &overflow).size(), 1);
    // An empty search text matches every class, and the test data has four.
    EXPECT_EQ(database->SearchClasses(QString(), 3, true, &overflow).size(), 4);

    // The limit is set on the session but applies at once to the database object fetched earlier.
    // With four classes and a limit of 3, three rows come back and overflow is raised.
    session->SetMaxSearchRows(3);
    EXPECT_EQ(database->SearchClasses(QString(), 3, true, &overflow).size(), 3);
    EXPECT_TRUE(overflow);
    // Cleared by hand, so the next check shows that two rows under a limit of three do not raise
    // the flag.
    overflow = false;
    EXPECT_EQ(database->SearchClasses(QStringLiteral("AB"), 3, true, &overflow).size(), 2);
    EXPECT_FALSE(overflow);

    // A failed search returns an empty list, just as a search without matches does, so lastError
    // is what tells the two apart.
    WorkSiteStore::setFailingCall(QStringLiteral("Search"));
    EXPECT_TRUE(database->SearchUsers(QString(), 3, true, &overflow).isEmpty());
    EXPECT_FALSE(database->lastError().isEmpty());
}

} // namespace WorkSite
