// The Objective 7.0 and 6.3 library stand-ins over their local store: loading and logging on
// (a wrong password refused, no clear password kept), handles and attributes, children
// lists within their limits, each search query form, both forms of ObjPBAddFolder by file
// version, documents added with a copy of their file and deleted again, catalogue data
// committed together or not at all, the 6.3 one-call catalogue write, workflows, and every
// routine that tests can make fail.

#include "platform/dms/objective/ObjectiveLibrary.h"
#include "platform/dms/objective/ObjectiveStore.h"
#include "support/ObjectiveTestStore.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

// Names are brought in one by one inside this file's namespace: the test programs compile
// in unity batches, where a using-directive would meet other stand-ins' names.
namespace ObjectiveLibraryTests {

using Objective::CatalogueValue;
using Objective::Handle;
using Objective::Library;
using Objective::LibraryFileVersion;
using Objective::LoadLibrary;
using Objective::ObjectKind;
using Objective::ObjectiveStore;
using Objective::StoredObject;
using Objective::StoredSlip;
using Objective::Version;
using Objective::kDocumentTypeId;
using Objective::kFolderTypeId;
using Objective::kRootFolderId;

namespace {

// The test store keeps its constants as plain characters, while the library's calls take QString.
const QString kServer = QString::fromLatin1(ObjectiveTestStore::kServer);
const QString kLogin = QString::fromLatin1(ObjectiveTestStore::kLogin);
const QString kPassword = QString::fromLatin1(ObjectiveTestStore::kPassword);

// A test prepares objects through store, works through a Library that is logged on, and then
// compares what the library answers with what the store holds. The helpers record a failure and
// carry on, so a broken step shows up as a wrong value such as "<failed>" further down.
class ObjectiveLibraryTest : public ::testing::Test
{
protected:
    // The store is built with the member t, before SetUp runs; this only stops the test if that
    // went wrong.
    void SetUp() override { ASSERT_TRUE(t.ok()) << t.error().toStdString(); }

    // The library of that version, logged on with the test login.
    Library* loggedOn(Version version = Version::V70)
    {
        // The pointer belongs to the library loader: there is one library per version, and no test
        // deletes it.
        Library* lib = LoadLibrary(version);
        EXPECT_NE(lib, nullptr);
        if (!lib) return nullptr;
        QString owner, folder;
        // The routines answer 0 for success. An output text is followed by the size of its buffer,
        // here 32 for the owner's id and 32 for the folder's. If the log-on fails the library is
        // still returned, and the calls after it fail in their turn.
        EXPECT_EQ(lib->ObjPBConnectObjective(kLogin, kPassword, kServer, ObjectiveTestStore::kPort, {}, {}, {}, &owner,
                                             32, &folder, 32),
                  0)
            << message(lib).toStdString();
        return lib;
    }
    // Gives the reason the library holds for its last failure. Read it before making another call,
    // which may put its own reason there.
    static QString message(Library* lib)
    {
        QString text;
        lib->ObjPBGetErrorMsg(&text, 255);
        return text;
    }
    // Reads one attribute through a handle that lives just for this call. The two bracketed words
    // set a missing object and a failed read apart from an empty value, which is a valid answer
    // for an object that lacks the attribute's content.
    static QString attribute(Library* lib, const QString& id, const QString& name)
    {
        const Handle h = lib->ObjPBGetObjectHdl(id);
        if (h == 0) return QStringLiteral("<no handle>");
        QString value;
        const int32_t status = lib->ObjPBGetObjectAttr(h, name, &value, 255);
        // Freed before the status is looked at, so the handle is given back on failure too.
        lib->ObjPBFreeObjectHdl(h);
        return status == 0 ? value : QStringLiteral("<failed>");
    }
    // The ids a search finds, read back hit by hit through "id_object".
    static QStringList search(Library* lib, const QString& type, const QString& query, int32_t maxHits = 5000)
    {
        // The count starts at -1 so that a call which reports success without setting it does not
        // pass as a search with no hits; the loop then simply does not run.
        Handle s = 0;
        int32_t count = -1;
        if (lib->ObjPBSearchObject2(type, query, maxHits, &s, &count) != 0) return {QStringLiteral("<failed>")};
        QStringList ids;
        // Hits are numbered from 1 up to and including count.
        for (int32_t hit = 1; hit <= count; ++hit) {
            Handle h = 0;
            EXPECT_EQ(lib->ObjPBGetSearchResult(s, hit, &h), 0);
            QString id;
            EXPECT_EQ(lib->ObjPBGetObjectAttr(h, QStringLiteral("id_object"), &id, 255), 0);
            // A hit is an object handle of its own. It is freed here, apart from the search handle
            // that is freed after the loop.
            lib->ObjPBFreeObjectHdl(h);
            ids << id;
        }
        lib->ObjPBFreeSearchResults(s);
        return ids;
    }
    // Adds a small PDF under the given parent and answers its id, or an empty id after recording
    // the failure. An empty type leaves the choice to the library, which takes "Document".
    QString addDocument(Library* lib, const QString& parent, const QString& name = QStringLiteral("Letter"),
                        const QString& type = QString())
    {
        const QString path = files.write(QStringLiteral("letter.pdf"), "%PDF letter");
        QString id;
        EXPECT_EQ(lib->ObjPBAddDocument2(path, parent, name, type, {}, {}, {}, {}, {}, 0, &id, 20), 0)
            << message(lib).toStdString();
        return id;
    }

    // t has to be declared before store, which is a reference to t's own store and would otherwise
    // be bound before t is built.
    ObjectiveTestStore t;
    ObjectiveStore& store = t.store;
    TempFolder files;
};

} // namespace

// A plain TEST, because the fixture would configure a store. It goes from no store, through a
// configured one, back to none, and the libraries appear and vanish with it.
TEST(ObjectiveLibrarySetupTest, NoStoreConfiguredMeansNoLibrary)
{
    ObjectiveStore::dropConnections();
    EXPECT_EQ(LoadLibrary(Version::V70), nullptr);
    EXPECT_EQ(LoadLibrary(Version::V63), nullptr);
    EXPECT_EQ(LibraryFileVersion(), QString());

    TempFolder folder;
    ObjectiveStore store(folder.file(QStringLiteral("o")));
    // Creating the store and making it current are separate steps; the libraries load once both
    // are done.
    ASSERT_TRUE(store.create());
    ASSERT_TRUE(store.makeCurrent());
    EXPECT_NE(LoadLibrary(Version::V70), nullptr);
    EXPECT_NE(LoadLibrary(Version::V63), LoadLibrary(Version::V70)) << "one library per version";
    EXPECT_EQ(LibraryFileVersion(), QStringLiteral("7.0.5"));
    // The version is asked for again after the change and the new one comes back, so it is not
    // fixed when the library is first loaded.
    ASSERT_TRUE(store.setLibraryVersion(QStringLiteral("7.0.4")));
    EXPECT_EQ(LibraryFileVersion(), QStringLiteral("7.0.4"));
    // A version has to be made of numbers; the word is refused.
    EXPECT_FALSE(store.setLibraryVersion(QStringLiteral("seven")));

    // Without a current store the library can no longer be loaded, although it was loaded a moment
    // ago.
    ASSERT_TRUE(ObjectiveStore::unconfigure());
    EXPECT_EQ(LoadLibrary(Version::V70), nullptr);
}

TEST_F(ObjectiveLibraryTest, LogOnAnswersTheAccountsIdsAndRefusesAWrongLogin)
{
    // The account gets a user and a home folder different from those of the test login, so the ids
    // answered at log-on can be told from the defaults.
    const QString home = store.addFolder(QString::fromLatin1(kRootFolderId), QStringLiteral("Home"));
    const QString clerk = store.addUser(QStringLiteral("Mary Clerk"));
    ASSERT_TRUE(store.addAccount(QStringLiteral("mclerk"), QStringLiteral("pa55"), clerk, home));

    Library* lib = LoadLibrary(Version::V70);
    ASSERT_NE(lib, nullptr);
    QString owner, folder;
    // The login was stored as "mclerk" and is given here in capitals, and the server name in small
    // letters; both match.
    ASSERT_EQ(lib->ObjPBConnectObjective(QStringLiteral("MCLERK"), QStringLiteral("pa55"), QStringLiteral("objective"),
                                         8008, {}, {}, {}, &owner, 32, &folder, 32),
              0)
        << "the login and the server name are not case sensitive: " << message(lib).toStdString();
    EXPECT_EQ(owner, clerk);
    EXPECT_EQ(folder, home);
    EXPECT_EQ(attribute(lib, home, QStringLiteral("name")), QStringLiteral("Home"));

    struct Case
    {
        // Names the row in the failure text, since the rows share the same checks.
        const char* what;
        QString user, password, server;
        int32_t port;
        const char* reason;
    };
    // Each row departs from a valid log-on in a single point, so the expected reason belongs to
    // that point: the last one, for instance, changes port 8008 to 8009. A wrong password and an
    // unknown login share one message, which does not tell which of the two was wrong.
    const Case cases[] = {
        {"a wrong password", kLogin, QStringLiteral("secret1"), kServer, 8008, "Invalid user name or password"},
        {"a password with more characters", kLogin, kPassword + u'x', kServer, 8008, "Invalid user name or password"},
        {"an unknown login", QStringLiteral("nobody"), kPassword, kServer, 8008, "Invalid user name or password"},
        {"another server", kLogin, kPassword, QStringLiteral("Elsewhere"), 8008, "Cannot reach the Objective server"},
        {"another port", kLogin, kPassword, kServer, 8009, "on port 8009"},
    };
    for (const Case& c : cases) {
        owner = QStringLiteral("old");
        EXPECT_NE(lib->ObjPBConnectObjective(c.user, c.password, c.server, c.port, {}, {}, {}, &owner, 32, &folder, 32),
                  0)
            << c.what;
        EXPECT_TRUE(message(lib).contains(QString::fromLatin1(c.reason))) << c.what << ": " << message(lib).toStdString();
        // The first row ends the log-on made above. The later rows start without one and show that
        // a refused attempt does not bring it back.
        EXPECT_EQ(lib->ObjPBGetObjectHdl(home), 0) << c.what << ": a failed log-on ends the earlier one";
    }

    // The store keeps no password in clear.
    QFile db(store.databasePath());
    // The database file is read as raw bytes, past the store's own functions, so a password kept
    // in clear in whatever table would be found.
    ASSERT_TRUE(db.open(QIODevice::ReadOnly));
    const QByteArray bytes = db.readAll();
    EXPECT_FALSE(bytes.contains("pa55"));
    EXPECT_FALSE(bytes.contains(kPassword.toLatin1()));
}

TEST_F(ObjectiveLibraryTest, CallsNeedALogOnThatStillStands)
{
    Library* lib = LoadLibrary(Version::V70);
    ASSERT_NE(lib, nullptr);
    // Whatever log-on the library held before, this ends it, so the test starts from a known
    // state.
    lib->ObjPBDisconnectObjective();
    EXPECT_EQ(lib->ObjPBGetObjectHdl(QString::fromLatin1(kRootFolderId)), 0);
    EXPECT_TRUE(message(lib).contains(QStringLiteral("Not logged on"))) << message(lib).toStdString();

    lib = loggedOn();
    EXPECT_NE(lib->ObjPBGetObjectHdl(QString::fromLatin1(kRootFolderId)), 0);
    // The log-on belongs to one library: the 7.0 library is logged on here while the 6.3 one is
    // not.
    EXPECT_EQ(LoadLibrary(Version::V63)->ObjPBGetObjectHdl(QString::fromLatin1(kRootFolderId)), 0)
        << "each version logs on by itself";

    // A server that restarts drops the log-on; so does another store made current.
    ObjectiveStore::dropConnections();
    EXPECT_EQ(lib->ObjPBGetObjectHdl(QString::fromLatin1(kRootFolderId)), 0);
    // After the drop a new log-on is needed before the next case, as the library does not log on
    // again by itself.
    lib = loggedOn();
    TempFolder other;
    ObjectiveStore second(other.file(QStringLiteral("o2")));
    ASSERT_TRUE(second.create());
    // Making another store current ends a log-on made against the first one, even though the first
    // store still exists.
    ASSERT_TRUE(second.makeCurrent());
    EXPECT_EQ(lib->ObjPBGetObjectHdl(QString::fromLatin1(kRootFolderId)), 0);
    // Going back to the first store does not revive the old log-on, so the test logs on afresh.
    ASSERT_TRUE(store.makeCurrent());
    lib = loggedOn();
    // Taken while logged on and used after the disconnect below, so the failure comes from the
    // ended connection and not from a wrong id.
    const Handle root = lib->ObjPBGetObjectHdl(QString::fromLatin1(kRootFolderId));
    EXPECT_NE(root, 0);
    lib->ObjPBDisconnectObjective();
    QString value;
    EXPECT_NE(lib->ObjPBGetObjectAttr(root, QStringLiteral("name"), &value, 255), 0)
        << "handles end with the connection";
}

TEST_F(ObjectiveLibraryTest, HandlesReadTheAttributesTheProgramUses)
{
    // The catalogue comes first because the object type is tied to it by id. Documents of that
    // type then get the catalogue through their type and not by a setting of their own.
    const QString catalogue = store.addCatalogue(QStringLiteral("INVOICE TYPE CATALOGUE"), {QStringLiteral("Amount")});
    const QString invoice = store.addObjectType(QStringLiteral("Invoice"), catalogue);
    const QString finance = store.addFolder(QString::fromLatin1(kRootFolderId), QStringLiteral("Finance"));
    ASSERT_FALSE(invoice.isEmpty()) << store.lastError().toStdString();
    Library* lib = loggedOn();

    const QString typed = addDocument(lib, finance, QStringLiteral("Invoice 7"), invoice);
    const QString plain = addDocument(lib, finance);
    EXPECT_EQ(attribute(lib, finance, QStringLiteral("name")), QStringLiteral("Finance"));
    EXPECT_EQ(attribute(lib, finance, QStringLiteral("id_object")), finance);
    // An object without a catalogue gives an empty value with status 0. An attribute the library
    // does not know, such as "owner" below, makes the read fail instead.
    EXPECT_EQ(attribute(lib, finance, QStringLiteral("id_catalogue")), QString());
    EXPECT_EQ(attribute(lib, typed, QStringLiteral("id_catalogue")), catalogue) << "the catalogue of its type";
    EXPECT_EQ(attribute(lib, plain, QStringLiteral("id_catalogue")), QString());
    EXPECT_EQ(attribute(lib, catalogue, QStringLiteral("name")), QStringLiteral("INVOICE TYPE CATALOGUE"));
    EXPECT_EQ(attribute(lib, finance, QStringLiteral("owner")), QStringLiteral("<failed>"));
    EXPECT_TRUE(message(lib).contains(QStringLiteral("Unknown attribute owner")));
    // Folder ids begin with "fA", so the small letter alone makes this id unknown.
    EXPECT_EQ(attribute(lib, QStringLiteral("fa1"), QStringLiteral("name")), QStringLiteral("<no handle>"))
        << "ids are case sensitive";
    EXPECT_TRUE(message(lib).contains(QStringLiteral("fa1 does not exist"))) << message(lib).toStdString();

    // A value is cut to what fits its buffer beside the closing NUL.
    const Handle h = lib->ObjPBGetObjectHdl(finance);
    QString value;
    // A buffer of 4 leaves room for 3 characters and the NUL, so "Finance" comes back as "Fin".
    // The status is still 0: success does not tell the caller that the value is whole.
    ASSERT_EQ(lib->ObjPBGetObjectAttr(h, QStringLiteral("name"), &value, 4), 0);
    EXPECT_EQ(value, QStringLiteral("Fin"));
    lib->ObjPBFreeObjectHdl(h);
    EXPECT_NE(lib->ObjPBGetObjectAttr(h, QStringLiteral("name"), &value, 255), 0) << "a freed handle";

    // Type and field ids by name, ignoring case.
    QString id;
    // Names are looked up without regard to case, unlike ids, and the answer is the id and not the
    // stored name.
    ASSERT_EQ(lib->ObjPBGetObjTypeIdByName(QStringLiteral("invoice"), &id, 30), 0);
    EXPECT_EQ(id, invoice);
    ASSERT_EQ(lib->ObjPBGetObjTypeIdByName(QStringLiteral("document"), &id, 30), 0);
    EXPECT_EQ(id, QString::fromLatin1(kDocumentTypeId));
    EXPECT_NE(lib->ObjPBGetObjTypeIdByName(QStringLiteral("Memo"), &id, 30), 0);
    ASSERT_EQ(lib->ObjPBGetFieldIdByName(QStringLiteral("AMOUNT"), &id, 30), 0);
    EXPECT_EQ(id, store.fieldId(QStringLiteral("Amount")));
    EXPECT_NE(lib->ObjPBGetFieldIdByName(QStringLiteral("Colour"), &id, 30), 0);
    EXPECT_TRUE(message(lib).contains(QStringLiteral("Colour"))) << message(lib).toStdString();
}

// The lists are checked for order first, then for the limit on their number, the size of the
// buffer, and last for reading page by page.
TEST_F(ObjectiveLibraryTest, ChildrenComeInOrderWithinTheirLimits)
{
    const QString root = QString::fromLatin1(kRootFolderId);
    const QString a = store.addFolder(root, QStringLiteral("A"));
    const QString file = store.addFile(root, QStringLiteral("Case file"), QStringLiteral("42"));
    const QString b = store.addFolder(root, QStringLiteral("B"));
    Library* lib = loggedOn();
    const QString doc = addDocument(lib, root);

    QString ids;
    int32_t count = -1;
    ASSERT_EQ(lib->ObjPBGetObjectChildren(root, 5000, &ids, 25000, &count), 0);
    // The order is that of creation. Sorted by name, the folder B would stand before "Case file",
    // but here it follows it.
    EXPECT_EQ(ids, QStringList({a, file, b, doc}).join(u','));
    EXPECT_EQ(count, 4);

    // The count tells how many ids are in the list returned, 2 here, and not how many children
    // there are, so a caller cannot learn from it that more are left.
    ASSERT_EQ(lib->ObjPBGetObjectChildren(root, 2, &ids, 25000, &count), 0);
    EXPECT_EQ(ids, a + u',' + file) << "at most maxCount";
    EXPECT_EQ(count, 2);
    // Only whole ids that fit the buffer beside its NUL.
    const int32_t size = int32_t(a.size() + 1 + file.size() + 1 + 2);
    ASSERT_EQ(lib->ObjPBGetObjectChildren(root, 5000, &ids, size, &count), 0);
    EXPECT_EQ(ids, a + u',' + file);
    EXPECT_EQ(count, 2);

    // An empty folder is a success with a count of 0; a folder that does not exist is a failure.
    ASSERT_EQ(lib->ObjPBGetObjectChildren(a, 5000, &ids, 25000, &count), 0);
    EXPECT_EQ(ids, QString());
    EXPECT_EQ(count, 0);
    EXPECT_NE(lib->ObjPBGetObjectChildren(QStringLiteral("fA99"), 5000, &ids, 25000, &count), 0);

    // The rest of a list that did not fit, page by page; a page past the end is empty.
    const struct
    {
        // Positions count from 0, and maxCount limits the page from there: first 1 with maxCount 2
        // skips the first child and gives the next two, the file and folder B.
        int32_t first;
        int32_t maxCount;
        QStringList expected;
    } pages[] = {{0, 5000, {a, file, b, doc}}, {2, 5000, {b, doc}}, {1, 2, {file, b}}, {3, 5000, {doc}},
                 {4, 5000, {}},               {40, 5000, {}}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.first);
        ASSERT_EQ(lib->ObjPBGetObjectChildrenFrom(root, page.first, page.maxCount, &ids, 25000, &count), 0);
        EXPECT_EQ(ids, page.expected.join(u','));
        EXPECT_EQ(count, page.expected.size());
    }
    // A negative start is refused, while a start past the end is an empty page. A reader can
    // therefore go on asking until a page comes back empty.
    EXPECT_NE(lib->ObjPBGetObjectChildrenFrom(root, -1, 5000, &ids, 25000, &count), 0);
    EXPECT_NE(lib->ObjPBGetObjectChildrenFrom(QStringLiteral("fA99"), 0, 5000, &ids, 25000, &count), 0);
}

TEST_F(ObjectiveLibraryTest, SearchesReadEachQueryForm)
{
    // The tree and the accounts are chosen so that near misses exist: 42 beside 420, a title with
    // quotes in it, a folder one level deeper, and a user who is in two groups.
    const QString root = QString::fromLatin1(kRootFolderId);
    const QString registry = store.addFolder(root, QStringLiteral("Registry"));
    const QString file42 = store.addFile(registry, QStringLiteral("Roads"), QStringLiteral("42"));
    const QString file420 = store.addFile(registry, QStringLiteral("Bridges"), QStringLiteral("420"));
    const QString quoted = store.addFile(registry, QStringLiteral("The \"Blue\" File"), QStringLiteral("12/345"));
    const QString inside = store.addFolder(file42, QStringLiteral("Correspondence"));
    const QString staff = store.addGroup(QStringLiteral("Staff"));
    const QString managers = store.addGroup(QStringLiteral("Managers"));
    const QString mary = store.addUser(QStringLiteral("Mary Clerk"), {staff});
    const QString bob = store.addUser(QStringLiteral("Bob Boss"), {staff, managers});
    Library* lib = loggedOn();

    struct Case
    {
        const char* type;
        QString query;
        QStringList hits;
    };
    // The queries come in several spellings. The parts may stand apart or directly together, as in
    // "file number""is exactly""42"; a quote inside a value is written with a backslash; and the
    // last value may lack its closing quote. A lone opening quote is an empty value, which matches
    // every user for "name" is and both groups for "object id" begins. Hits are expected in order
    // of creation.
    const Case cases[] = {
        {"file", QStringLiteral(R"("file number""is exactly""42")"), {file42}},
        {"file", QStringLiteral(R"("file number""is exactly""12/345")"), {quoted}},
        {"file", QStringLiteral(R"("file number""is exactly""7")"), {}},
        {"file", QStringLiteral(R"("name" is exactly "The \"Blue\" File")"), {quoted}},
        {"any object", QStringLiteral(R"("parent folder" is "%1)").arg(registry), {file42, file420, quoted}},
        {"any object", QStringLiteral(R"("parent folder" is "%1)").arg(file42), {inside}},
        {"folder", QStringLiteral(R"("parent folder" is "%1)").arg(root), {registry}},
        {"group", QStringLiteral(R"("object id" begins ")"), {staff, managers}},
        {"user", QStringLiteral(R"("parent group" is "%1)").arg(managers), {bob}},
        {"user", QStringLiteral(R"("parent group" is "%1)").arg(staff), {mary, bob}},
        {"user", QStringLiteral(R"("name" is ")"), {t.ownerId, mary, bob}},
        {"user", QStringLiteral(R"("name" is "mary clerk")"), {mary}},
        {"folder", QStringLiteral(R"("name" begins "corr")"), {inside}},
    };
    // An exact number must not find a longer one, so 42 gives one file and leaves 420 out. A
    // parent query gives direct children only: the folder inside file 42 is missing from the
    // registry's hits.
    for (const Case& c : cases)
        EXPECT_EQ(search(lib, QString::fromLatin1(c.type), c.query), c.hits) << c.type << " " << c.query.toStdString();

    // At most maxHits hits.
    EXPECT_EQ(search(lib, QStringLiteral("user"), QStringLiteral(R"("name" is ")"), 2), QStringList({t.ownerId, mary}));

    // A query it cannot read, or an unknown object type, fails with a message and gives no
    // search, never every object.
    for (const auto& [type, query] :
         {std::pair{"file", R"("file number""is exactly""4"2")"}, std::pair{"file", R"("file number" = "42")"},
          std::pair{"cabinet", R"("name" is "x")"}}) {
        // Both outputs start at 7, so finding 0 afterwards shows that the failed call cleared
        // them. A caller that overlooks the status then has no stale handle and an empty range of
        // hits.
        Handle s = 7;
        int32_t count = 7;
        EXPECT_NE(lib->ObjPBSearchObject2(QString::fromLatin1(type), QString::fromUtf8(query), 10, &s, &count), 0)
            << query;
        EXPECT_EQ(s, 0);
        EXPECT_EQ(count, 0);
        EXPECT_FALSE(message(lib).isEmpty());
    }

    Handle s = 0;
    int32_t count = 0;
    // One file has this number, so the search holds exactly one hit. That makes 2 the first number
    // past the end and 0 the one before the start.
    ASSERT_EQ(lib->ObjPBSearchObject2(QStringLiteral("file"), QStringLiteral(R"("file number""is exactly""42")"), 10,
                                      &s, &count),
              0);
    Handle h = 0;
    EXPECT_NE(lib->ObjPBGetSearchResult(s, 2, &h), 0) << "no second hit";
    EXPECT_NE(lib->ObjPBGetSearchResult(s, 0, &h), 0) << "hits count from 1";
    lib->ObjPBFreeSearchResults(s);
    // The search was valid and had a hit 1, so this failure comes from the freeing alone.
    EXPECT_NE(lib->ObjPBGetSearchResult(s, 1, &h), 0) << "a freed search";
}

TEST_F(ObjectiveLibraryTest, AddFolderTakesTheFormOfItsFileVersion)
{
    // The flag seven says which argument form the caller uses, and works says whether a library of
    // that version and file version takes it.
    struct Case
    {
        const char* libraryVersion;
        Version version;
        bool seven;
        bool works;
    };
    // The form changes at file version 7.0.5: the 7.0 library takes the older form at 7.0.4 and
    // the newer one at 7.0.5 and 7.1. The 6.3 library keeps to the older form even when the file
    // version is 7.0.5.
    const Case cases[] = {
        {"7.0.4", Version::V70, false, true}, {"7.0.4", Version::V70, true, false},
        {"7.0.5", Version::V70, true, true},  {"7.0.5", Version::V70, false, false},
        {"7.1", Version::V70, true, true},    {"7.0.5", Version::V63, false, true},
        {"7.0.5", Version::V63, true, false},
    };
    const QString root = QString::fromLatin1(kRootFolderId);
    int n = 0;
    for (const Case& c : cases) {
        // Set before the log-on and the call, because the library chooses the accepted form by
        // this version.
        ASSERT_TRUE(store.setLibraryVersion(QString::fromLatin1(c.libraryVersion)));
        Library* lib = loggedOn(c.version);
        // A new name for each row, so that the search by name below finds what this row made and
        // not a folder from an earlier one.
        const QString name = QStringLiteral("Folder ") + QString::number(++n);
        // Starts with a text so that a refused call can be seen to empty it.
        QString id = QStringLiteral("old");
        const int32_t status = lib->ObjPBAddFolder(name, root, {}, QString::fromLatin1(kFolderTypeId), 0, c.seven, {},
                                                   &id, 255);
        const std::string what = std::string(c.libraryVersion) + (c.version == Version::V63 ? " 6.3" : " 7.0") +
                                 (c.seven ? " seven" : " six");
        if (c.works) {
            ASSERT_EQ(status, 0) << what << ": " << message(lib).toStdString();
            // The folder is looked up in the store by name, and its id must be the one the call
            // answered.
            EXPECT_EQ(store.childId(root, name), id) << what;
            StoredObject folder;
            ASSERT_TRUE(store.object(id, &folder));
            EXPECT_EQ(folder.kind, ObjectKind::Folder);
            EXPECT_EQ(folder.objectTypeId, QString::fromLatin1(kFolderTypeId));
            EXPECT_TRUE(id.startsWith(QStringLiteral("fA")));
        } else {
            EXPECT_NE(status, 0) << what;
            EXPECT_EQ(id, QString()) << what;
            // A wrong form is reported as a matter of arguments, and nothing is created on the
            // way.
            EXPECT_TRUE(message(lib).contains(QStringLiteral("arguments"))) << what << ": " << message(lib).toStdString();
            EXPECT_EQ(store.childId(root, name), QString()) << what << ": nothing made";
        }
    }

    // What a folder needs: a name, a folder or file to go into, a known folder type.
    Library* lib = loggedOn();
    // The loop ends with file version 7.0.5, so the calls from here on pass true for the newer
    // form. A new last row with an older version would make them fail.
    const QString file = store.addFile(root, QStringLiteral("Case"), QStringLiteral("9"));
    QString id;
    EXPECT_EQ(lib->ObjPBAddFolder(QStringLiteral("Inwards"), file, {}, QString::fromLatin1(kFolderTypeId), 0, true, {},
                                  &id, 255),
              0)
        << "files hold folders";
    EXPECT_EQ(store.childId(file, QStringLiteral("Inwards")), id);
    const QString doc = addDocument(lib, root);
    // In turn: no name, no parent, a document as parent, a parent that does not exist, and an
    // unknown folder type. The arguments not under test are valid in each row, so one fault
    // decides the result.
    for (const auto& [name, parent, type] :
         {std::tuple{"", root, QString::fromLatin1(kFolderTypeId)},
          std::tuple{"X", QString(), QString::fromLatin1(kFolderTypeId)},
          std::tuple{"X", doc, QString::fromLatin1(kFolderTypeId)},
          std::tuple{"X", QStringLiteral("fA99"), QString::fromLatin1(kFolderTypeId)},
          std::tuple{"X", root, QStringLiteral("dotdA99")}})
        EXPECT_NE(lib->ObjPBAddFolder(QString::fromLatin1(name), parent, {}, type, 0, true, {}, &id, 255), 0)
            << name << " in " << parent.toStdString() << " of type " << type.toStdString();
}

TEST_F(ObjectiveLibraryTest, DocumentsAreStoredWithACopyOfTheirFileAndDeletedWholly)
{
    const QString root = QString::fromLatin1(kRootFolderId);
    const QString folder = store.addFolder(root, QStringLiteral("Inbox"));
    const QString approver = store.addUser(QStringLiteral("Ann Approver"));
    const QString memo = store.addObjectType(QStringLiteral("Memo"));
    Library* lib = loggedOn();
    // The content has a NUL as its fourth byte, so the length 8 is given. Built from the literal
    // alone, the array would end after "II*", and a copy cut there would go unnoticed.
    const QString source = files.write(QStringLiteral("scan 1.tif"), QByteArray("II*\0scan", 8));

    QString id;
    // Every optional text is filled with a different value, so two arguments stored in each
    // other's place would show up in the checks below.
    ASSERT_EQ(lib->ObjPBAddDocument2(source, folder, QStringLiteral("Scan"), memo, QStringLiteral("urgent"), approver,
                                     QStringLiteral("Draft"), QStringLiteral("High"), QStringLiteral("Restricted"), 0,
                                     &id, 20),
              0)
        << message(lib).toStdString();
    EXPECT_TRUE(QFileInfo::exists(source)) << "the library leaves the local file alone";
    EXPECT_EQ(id.size(), 8);
    EXPECT_TRUE(id.startsWith(u'A'));
    StoredObject doc;
    ASSERT_TRUE(store.object(id, &doc));
    EXPECT_EQ(doc.kind, ObjectKind::Document);
    EXPECT_EQ(doc.name, QStringLiteral("Scan"));
    EXPECT_EQ(doc.parentId, folder);
    EXPECT_EQ(doc.objectTypeId, memo);
    EXPECT_EQ(doc.comment, QStringLiteral("urgent"));
    EXPECT_EQ(doc.ownerId, approver);
    EXPECT_EQ(doc.status, QStringLiteral("Draft"));
    EXPECT_EQ(doc.corporateValue, QStringLiteral("High"));
    EXPECT_EQ(doc.classification, QStringLiteral("Restricted"));
    EXPECT_EQ(TempFolder::read(doc.storedFile), QByteArray("II*\0scan", 8));
    EXPECT_TRUE(doc.storedFile.startsWith(store.folder())) << "a name of its own inside the store";
    // The stored copy is named after the document's id and keeps the source's extension. Two
    // documents made from the same source therefore get two files, as the count of stored files
    // below confirms.
    EXPECT_TRUE(doc.storedFile.endsWith(id + QStringLiteral(".tif"))) << doc.storedFile.toStdString();

    // No name: the file's; no owner: the login's user; no type: "Document".
    QString second;
    ASSERT_EQ(lib->ObjPBAddDocument2(source, folder, {}, {}, {}, {}, {}, {}, {}, 0, &second, 20), 0);
    ASSERT_TRUE(store.object(second, &doc));
    // The name comes from "scan 1.tif" without its extension; the blank in it stays.
    EXPECT_EQ(doc.name, QStringLiteral("scan 1"));
    EXPECT_EQ(doc.ownerId, t.ownerId);
    EXPECT_EQ(doc.objectTypeId, QString::fromLatin1(kDocumentTypeId));
    EXPECT_EQ(store.storedFiles().size(), 2);

    // What a document needs; a refused one leaves nothing behind.
    const QString group = store.addGroup(QStringLiteral("Staff"));
    // Each row holds one thing that is wrong or missing, while the other arguments would do for a
    // valid document.
    struct Case
    {
        const char* what;
        QString file, parent, type, owner;
    };
    const Case cases[] = {
        {"a missing file", files.file(QStringLiteral("missing.tif")), folder, {}, {}},
        {"no parent", source, {}, {}, {}},
        {"a document as parent", source, id, {}, {}},
        {"an unknown type", source, folder, QStringLiteral("dotdA99"), {}},
        {"a group as owner", source, folder, {}, group},
    };
    for (const Case& c : cases) {
        QString none = QStringLiteral("old");
        EXPECT_NE(lib->ObjPBAddDocument2(c.file, c.parent, QStringLiteral("X"), c.type, {}, c.owner, {}, {}, {}, 0,
                                         &none, 20),
                  0)
            << c.what;
        // The id is emptied on refusal, so a caller cannot go on with the one it had before.
        EXPECT_EQ(none, QString()) << c.what;
        EXPECT_FALSE(message(lib).isEmpty()) << c.what;
    }
    // Five refusals later there are still the two documents and two files from above, so no copy
    // of a file was left behind by a refused call.
    EXPECT_EQ(store.documents().size(), 2);
    EXPECT_EQ(store.storedFiles().size(), 2);

    // Deleting: a document goes with its file; a folder only when empty; never the root,
    // a user or something unknown.
    EXPECT_NE(lib->ObjPBDeleteObject(folder), 0);
    EXPECT_TRUE(message(lib).contains(QStringLiteral("not empty")));
    ASSERT_EQ(lib->ObjPBDeleteObject(id), 0) << message(lib).toStdString();
    ASSERT_EQ(lib->ObjPBDeleteObject(second), 0);
    EXPECT_FALSE(store.object(id, &doc));
    EXPECT_EQ(store.storedFiles(), QStringList());
    EXPECT_EQ(lib->ObjPBDeleteObject(folder), 0) << message(lib).toStdString();
    // The id in this list belongs to a document deleted above, so a second delete of the same
    // object fails instead of passing silently.
    for (const QString& other : {root, approver, id, QString()})
        EXPECT_NE(lib->ObjPBDeleteObject(other), 0) << other.toStdString();
}

TEST_F(ObjectiveLibraryTest, CatalogueDataIsCommittedTogetherOrNotAtAll)
{
    // Two catalogues with different fields, so that a field of one can be offered to a handle of
    // the other.
    const QString catalogue =
        store.addCatalogue(QStringLiteral("INVOICE TYPE CATALOGUE"), {QStringLiteral("Amount"), QStringLiteral("Project Code")});
    const QString other = store.addCatalogue(QStringLiteral("AUDIT"), {QStringLiteral("Auditor")});
    Library* lib = loggedOn();
    const QString doc = addDocument(lib, QString::fromLatin1(kRootFolderId));
    // Reads the document from the store again on each call and writes its values as
    // "catalogue|field=value". It shows what was committed and knows nothing of values waiting in
    // a handle.
    const auto values = [&] {
        StoredObject o;
        EXPECT_TRUE(store.object(doc, &o));
        QStringList list;
        for (const CatalogueValue& v : o.catalogueValues)
            list << v.catalogueId + u'|' + v.fieldName + u'=' + v.value;
        return list;
    };

    Handle h = lib->ObjPBGetCatHandle(doc, catalogue);
    ASSERT_NE(h, 0) << message(lib).toStdString();
    // The field is matched without regard to case and stored as the catalogue spells it: "amount"
    // is set here and "Amount" is found after the commit.
    EXPECT_EQ(lib->ObjPBSetCatFieldValue(h, QStringLiteral("amount"), QStringLiteral("12,50")), 0);
    EXPECT_EQ(lib->ObjPBSetCatFieldValue(h, QStringLiteral("Project Code"), QStringLiteral("ABC")), 0);
    // A refused field does not spoil the handle. The two values set before it are still there for
    // the commit.
    EXPECT_NE(lib->ObjPBSetCatFieldValue(h, QStringLiteral("Auditor"), QStringLiteral("X")), 0)
        << "a field of another catalogue";
    EXPECT_TRUE(message(lib).contains(QStringLiteral("has no field Auditor"))) << message(lib).toStdString();
    EXPECT_EQ(values(), QStringList()) << "nothing before the commit";
    // The values gathered in the handle are written now, in one step; freeing the handle
    // afterwards does not undo them.
    ASSERT_EQ(lib->ObjPBCommitCatalogueData(h), 0) << message(lib).toStdString();
    lib->ObjPBFreeCatHandle(h);
    EXPECT_EQ(values(), QStringList({catalogue + QStringLiteral("|Amount=12,50"),
                                     catalogue + QStringLiteral("|Project Code=ABC")}));

    // A refused commit, and a handle freed without one, write nothing.
    h = lib->ObjPBGetCatHandle(doc, other);
    ASSERT_NE(h, 0);
    ASSERT_EQ(lib->ObjPBSetCatFieldValue(h, QStringLiteral("Auditor"), QStringLiteral("KPMG")), 0);
    ObjectiveStore::setFailingCall(QStringLiteral("ObjPBCommitCatalogueData"));
    EXPECT_NE(lib->ObjPBCommitCatalogueData(h), 0);
    EXPECT_EQ(message(lib), QStringLiteral("The Objective server refused the call ObjPBCommitCatalogueData"));
    // The refusal is switched off before the handle is freed, so the rest of the test runs
    // normally.
    ObjectiveStore::setFailingCall(QString());
    lib->ObjPBFreeCatHandle(h);
    h = lib->ObjPBGetCatHandle(doc, other);
    // Set but not committed: freeing the handle has to drop the value.
    ASSERT_EQ(lib->ObjPBSetCatFieldValue(h, QStringLiteral("Auditor"), QStringLiteral("KPMG")), 0);
    lib->ObjPBFreeCatHandle(h);
    // Still the two values of the first commit, so neither the refused commit nor the dropped
    // handle has written anything.
    EXPECT_EQ(values().size(), 2);
    EXPECT_NE(lib->ObjPBCommitCatalogueData(h), 0) << "a freed handle";

    // A later commit replaces a field's value.
    h = lib->ObjPBGetCatHandle(doc, catalogue);
    ASSERT_EQ(lib->ObjPBSetCatFieldValue(h, QStringLiteral("Amount"), QStringLiteral("13")), 0);
    ASSERT_EQ(lib->ObjPBCommitCatalogueData(h), 0);
    lib->ObjPBFreeCatHandle(h);
    StoredObject o;
    ASSERT_TRUE(store.object(doc, &o));
    EXPECT_EQ(o.catalogueValue(QStringLiteral("amount")), QStringLiteral("13"));

    // Handles need a document and a catalogue.
    EXPECT_EQ(lib->ObjPBGetCatHandle(doc, QStringLiteral("cA99")), 0);
    // The root is a folder, and a catalogue handle is given for documents only, even though the
    // catalogue itself is valid here.
    EXPECT_EQ(lib->ObjPBGetCatHandle(QString::fromLatin1(kRootFolderId), catalogue), 0);
    // The one-call write is not in the 7.0 library.
    EXPECT_NE(lib->ObjPBUpdateCatData(doc, catalogue, store.fieldId(QStringLiteral("Amount")) + QStringLiteral(",1")), 0);
    EXPECT_TRUE(message(lib).contains(QStringLiteral("not in objpb.dll"))) << message(lib).toStdString();
}

TEST_F(ObjectiveLibraryTest, TheOneCallCatalogueWriteOf63)
{
    const QString catalogue =
        store.addCatalogue(QStringLiteral("DOCUMENT TYPE CATALOGUE"), {QStringLiteral("Amount"), QStringLiteral("Reference")});
    const QString amount = store.fieldId(QStringLiteral("Amount"));
    const QString reference = store.fieldId(QStringLiteral("Reference"));
    Library* lib = loggedOn(Version::V63);
    const QString doc = addDocument(lib, QString::fromLatin1(kRootFolderId));
    // Reads one field of the document from the store, afresh on each call.
    const auto stored = [&](const char* field) {
        StoredObject o;
        EXPECT_TRUE(store.object(doc, &o));
        return o.catalogueValue(QString::fromLatin1(field));
    };

    // The list alternates field id and value, separated by commas, with a backslash as escape.
    // After C++ has read the literals, 12\,50 gives "12,50" and C:\\in\x gives "C:\in\x": a
    // doubled backslash becomes one, and one before another character such as x stays as it is.
    ASSERT_EQ(lib->ObjPBUpdateCatData(doc, catalogue, amount + QStringLiteral(",12\\,50,") + reference +
                                                          QStringLiteral(",C:\\\\in\\x")),
              0)
        << message(lib).toStdString();
    EXPECT_EQ(stored("Amount"), QStringLiteral("12,50")) << "an escaped comma stays in its value";
    EXPECT_EQ(stored("Reference"), QStringLiteral("C:\\in\\x"));

    // Pairs that do not pair, or a field the catalogue lacks, write nothing at all.
    for (const QString& list : {amount + QStringLiteral(",1,") + reference,
                                amount + QStringLiteral(",1,dfdA99,2"), QString()}) {
        EXPECT_NE(lib->ObjPBUpdateCatData(doc, catalogue, list), 0) << list.toStdString();
        EXPECT_EQ(stored("Amount"), QStringLiteral("12,50")) << list.toStdString();
    }
    // A valid pair is not enough; the catalogue has to exist as well.
    EXPECT_NE(lib->ObjPBUpdateCatData(doc, QStringLiteral("cA99"), amount + QStringLiteral(",1")), 0);
    ObjectiveStore::setFailingCall(QStringLiteral("ObjPBUpdateCatData"));
    EXPECT_NE(lib->ObjPBUpdateCatData(doc, catalogue, amount + QStringLiteral(",1")), 0);
    EXPECT_EQ(message(lib), QStringLiteral("The Objective server refused the call ObjPBUpdateCatData"));
    ObjectiveStore::setFailingCall(QString());
    EXPECT_EQ(stored("Amount"), QStringLiteral("12,50")) << "a refused write changes nothing";

    // The 7.0 catalogue routines and workflows are not in the 6.3 library.
    EXPECT_EQ(lib->ObjPBGetCatHandle(doc, catalogue), 0);
    EXPECT_TRUE(message(lib).contains(QStringLiteral("not in objpb63.dll"))) << message(lib).toStdString();
    QString ids;
    EXPECT_NE(lib->ObjPBGetAutostartWorkflowsForObjectType(QString::fromLatin1(kDocumentTypeId), &ids, 255), 0);
}

TEST_F(ObjectiveLibraryTest, WorkflowsStartOnADocument)
{
    const QString invoice = store.addObjectType(QStringLiteral("Invoice"));
    // A workflow lists the object types it starts for. The second one below has two types, so it
    // shows up in the answers for both.
    const QString approve = store.addWorkflow(QStringLiteral("Approve invoice"), {invoice});
    const QString pay = store.addWorkflow(QStringLiteral("Pay invoice"), {invoice, QString::fromLatin1(kDocumentTypeId)});
    const QString approver = store.addUser(QStringLiteral("Ann Approver"));
    ASSERT_FALSE(pay.isEmpty()) << store.lastError().toStdString();
    Library* lib = loggedOn();
    const QString doc = addDocument(lib, QString::fromLatin1(kRootFolderId), QStringLiteral("Invoice 7"), invoice);

    QString ids;
    ASSERT_EQ(lib->ObjPBGetAutostartWorkflowsForObjectType(invoice, &ids, 255), 0);
    // Ids come in order of creation, joined with a comma.
    EXPECT_EQ(ids, approve + u',' + pay);
    ASSERT_EQ(lib->ObjPBGetAutostartWorkflowsForObjectType(QString::fromLatin1(kDocumentTypeId), &ids, 255), 0);
    EXPECT_EQ(ids, pay);
    // A known type without workflows is a success with an empty list, while the unknown type below
    // is an error.
    ASSERT_EQ(lib->ObjPBGetAutostartWorkflowsForObjectType(QString::fromLatin1(kFolderTypeId), &ids, 255), 0);
    EXPECT_EQ(ids, QString());
    EXPECT_NE(lib->ObjPBGetAutostartWorkflowsForObjectType(QStringLiteral("dotdA99"), &ids, 255), 0);
    // A workflow is an object like a folder or a document, so its name is read through an ordinary
    // handle.
    EXPECT_EQ(attribute(lib, approve, QStringLiteral("name")), QStringLiteral("Approve invoice"));

    QString slip;
    ASSERT_EQ(lib->ObjPBRunWorkflow(approve, QStringLiteral("INV Invoice 7 Slip 05/11/2024"), approver,
                                    QStringLiteral("Paid"), {}, doc, {}, {}, {}, {}, 0, &slip, 16),
              0)
        << message(lib).toStdString();
    // The same variable takes the id of the second slip and loses the first, so the check on
    // slips[1] below compares with this run.
    ASSERT_EQ(lib->ObjPBRunWorkflow(pay, QStringLiteral("Invoice 7 Slip"), {}, {}, {}, doc, {}, {}, {}, {}, 0, &slip, 16),
              0);
    const QList<StoredSlip> slips = store.slips();
    ASSERT_EQ(slips.size(), 2);
    EXPECT_EQ(slips[0].workflowId, approve);
    EXPECT_EQ(slips[0].documentId, doc);
    EXPECT_EQ(slips[0].title, QStringLiteral("INV Invoice 7 Slip 05/11/2024"));
    EXPECT_EQ(slips[0].ownerId, approver);
    EXPECT_EQ(slips[0].comment, QStringLiteral("Paid"));
    EXPECT_EQ(slips[1].id, slip);
    EXPECT_EQ(slips[1].ownerId, t.ownerId) << "no owner: the login's user";

    // In turn an unknown workflow, an unknown document, and an owner that exists but is an object
    // type and not a user.
    for (const auto& [workflow, document, owner] :
         {std::tuple{QStringLiteral("wA99"), doc, QString()}, std::tuple{approve, QStringLiteral("A9999999"), QString()},
          std::tuple{approve, doc, invoice}}) {
        EXPECT_NE(lib->ObjPBRunWorkflow(workflow, QStringLiteral("T"), owner, {}, {}, document, {}, {}, {}, {}, 0, &slip,
                                        16),
                  0)
            << workflow.toStdString() << " " << document.toStdString() << " " << owner.toStdString();
        // The id left by the last good run is cleared by the refusal, and the count below shows
        // that no slip was added.
        EXPECT_EQ(slip, QString());
    }
    EXPECT_EQ(store.slips().size(), 2);

    // A removed document takes its slips with it; a slip id is never given twice.
    ASSERT_EQ(lib->ObjPBDeleteObject(doc), 0) << message(lib).toStdString();
    EXPECT_TRUE(store.slips().isEmpty());
    const QString next = addDocument(lib, QString::fromLatin1(kRootFolderId));
    ASSERT_EQ(lib->ObjPBRunWorkflow(pay, QStringLiteral("T"), {}, {}, {}, next, {}, {}, {}, {}, 0, &slip, 16), 0);
    // The list slips was read before the document was deleted and still holds the old ids. The new
    // id must differ from both, although no slip was left in the store when it was made.
    EXPECT_NE(slip, slips[0].id);
    EXPECT_NE(slip, slips[1].id);
}

// Each routine is refused once by the switch and then called again without it. The objects and
// handles the calls need are therefore made up front, while nothing fails.
TEST_F(ObjectiveLibraryTest, EveryRoutineCanBeMadeToFail)
{
    const QString root = QString::fromLatin1(kRootFolderId);
    const QString catalogue = store.addCatalogue(QStringLiteral("C"), {QStringLiteral("F")});
    const QString workflow = store.addWorkflow(QStringLiteral("W"), {QString::fromLatin1(kDocumentTypeId)});
    Library* lib = loggedOn();
    const QString doc = addDocument(lib, root);
    const QString source = files.write(QStringLiteral("a.txt"), "a");
    Handle search = 0;
    int32_t count = 0;
    // This search is kept open for the ObjPBGetSearchResult row. The ObjPBSearchObject2 row writes
    // its handle to h so that this one is not overwritten.
    ASSERT_EQ(lib->ObjPBSearchObject2(QStringLiteral("user"), QStringLiteral(R"("name" is ")"), 10, &search, &count), 0);
    const Handle cat = lib->ObjPBGetCatHandle(doc, catalogue);
    const Handle object = lib->ObjPBGetObjectHdl(root);
    QString text;
    int32_t n = 0;
    Handle h = 0;

    struct Case
    {
        const char* routine;
        // The lambdas capture by reference and so share text, n and h. A row may overwrite what an
        // earlier one left there, so no row should read them.
        std::function<bool()> call; // true when it worked
    };
    // The order counts: a catalogue value is set before the commit row, and the document is
    // deleted in the last row because the catalogue and workflow rows still need it.
    const Case cases[] = {
        {"ObjPBGetObjTypeIdByName", [&] { return lib->ObjPBGetObjTypeIdByName(QStringLiteral("Document"), &text, 30) == 0; }},
        {"ObjPBGetFieldIdByName", [&] { return lib->ObjPBGetFieldIdByName(QStringLiteral("F"), &text, 30) == 0; }},
        {"ObjPBGetObjectHdl", [&] { return lib->ObjPBGetObjectHdl(root) != 0; }},
        {"ObjPBGetObjectAttr", [&] { return lib->ObjPBGetObjectAttr(object, QStringLiteral("name"), &text, 255) == 0; }},
        {"ObjPBGetObjectChildren", [&] { return lib->ObjPBGetObjectChildren(root, 5000, &text, 25000, &n) == 0; }},
        {"ObjPBGetObjectChildrenFrom",
         [&] { return lib->ObjPBGetObjectChildrenFrom(root, 1, 5000, &text, 25000, &n) == 0; }},
        {"ObjPBSearchObject2",
         [&] { return lib->ObjPBSearchObject2(QStringLiteral("user"), QStringLiteral(R"("name" is ")"), 10, &h, &n) == 0; }},
        {"ObjPBGetSearchResult", [&] { return lib->ObjPBGetSearchResult(search, 1, &h) == 0; }},
        {"ObjPBAddFolder",
         [&] {
             // Safe to run twice, as the refused call makes no folder and the second one makes it
             // once.
             return lib->ObjPBAddFolder(QStringLiteral("F"), root, {}, QString::fromLatin1(kFolderTypeId), 0, true, {},
                                        &text, 255) == 0;
         }},
        {"ObjPBAddDocument2",
         [&] { return lib->ObjPBAddDocument2(source, root, {}, {}, {}, {}, {}, {}, {}, 0, &text, 20) == 0; }},
        {"ObjPBGetCatHandle", [&] { return lib->ObjPBGetCatHandle(doc, catalogue) != 0; }},
        {"ObjPBSetCatFieldValue", [&] { return lib->ObjPBSetCatFieldValue(cat, QStringLiteral("F"), QStringLiteral("1")) == 0; }},
        {"ObjPBCommitCatalogueData", [&] { return lib->ObjPBCommitCatalogueData(cat) == 0; }},
        {"ObjPBRunWorkflow",
         [&] { return lib->ObjPBRunWorkflow(workflow, QStringLiteral("T"), {}, {}, {}, doc, {}, {}, {}, {}, 0, &text, 16) == 0; }},
        {"ObjPBGetAutostartWorkflowsForObjectType",
         [&] { return lib->ObjPBGetAutostartWorkflowsForObjectType(QString::fromLatin1(kDocumentTypeId), &text, 255) == 0; }},
        {"ObjPBDeleteObject", [&] { return lib->ObjPBDeleteObject(doc) == 0; }},
    };
    for (const Case& c : cases) {
        // The refusal is set just before the call and taken off before the repeat. Only the named
        // routine is affected, so message can still be read in between.
        ObjectiveStore::setFailingCall(QString::fromLatin1(c.routine));
        EXPECT_FALSE(c.call()) << c.routine;
        EXPECT_EQ(message(lib), QStringLiteral("The Objective server refused the call ") + QLatin1String(c.routine))
            << c.routine;
        ObjectiveStore::setFailingCall(QString());
        EXPECT_TRUE(c.call()) << c.routine << " works again: " << message(lib).toStdString();
    }
    // One document was made above, the ObjPBAddDocument2 row adds one when it works, and the
    // ObjPBDeleteObject row removes the first: 1 + 1 - 1 = 1. The refused runs must have changed
    // nothing.
    EXPECT_EQ(store.documents().size(), 1) << "one document added once the switch was off, one deleted";

    // "Name:n" fails only the n-th call from now; the counts see every call.
    ObjectiveStore::setFailingCall(QStringLiteral("ObjPBGetObjectHdl:2"));
    EXPECT_EQ(ObjectiveStore::failingCall(), QStringLiteral("ObjPBGetObjectHdl:2"));
    // The loop above has called these routines many times, so the counts start again at zero for
    // the checks that follow.
    ObjectiveStore::resetCallCounts();
    EXPECT_NE(lib->ObjPBGetObjectHdl(root), 0);
    // The second call is the one refused; the first and third pass. The switch has then cleared
    // itself, which is why no reset follows.
    EXPECT_EQ(lib->ObjPBGetObjectHdl(root), 0);
    EXPECT_NE(lib->ObjPBGetObjectHdl(root), 0);
    EXPECT_EQ(ObjectiveStore::failingCall(), QString());
    // Three calls, the refused one included: a call is counted whether or not it is let through.
    EXPECT_EQ(ObjectiveStore::callCount(QStringLiteral("ObjPBGetObjectHdl")), 3);

    // A refused log-on, and the counts of log-ons and log-offs.
    ObjectiveStore::setFailingCall(QStringLiteral("ObjPBConnectObjective"));
    QString owner, folder;
    EXPECT_NE(lib->ObjPBConnectObjective(kLogin, kPassword, kServer, ObjectiveTestStore::kPort, {}, {}, {}, &owner, 32,
                                         &folder, 32),
              0);
    ObjectiveStore::setFailingCall(QString());
    loggedOn();
    lib->ObjPBDisconnectObjective();
    // The refused log-on and the one made by loggedOn make 2, counted since the reset above. The
    // disconnect was called once.
    EXPECT_EQ(ObjectiveStore::callCount(QStringLiteral("ObjPBConnectObjective")), 2);
    EXPECT_EQ(ObjectiveStore::callCount(QStringLiteral("ObjPBDisconnectObjective")), 1);
}

} // namespace ObjectiveLibraryTests
