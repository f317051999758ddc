// The DocuShare client stand-in over its local store: installed only with a store configured,
// logon by address, user and password, the item forms CreateObject knows, type numbers and
// names, new documents and new versions with their properties, the collection walk and
// creation, downloads, and each call that tests can make fail leaving the store as it was.

#include "platform/db/DbConnection.h"
#include "platform/dms/docushare/DocuShareClient.h"
#include "platform/dms/docushare/DocuShareStore.h"
#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"

#include <QDate>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

// Inside the client's namespace rather than with a using-directive: test files are compiled
// together in batches.
namespace DocuShare {

namespace {

// Drives the client through its Server, Item, Enumerator and Store objects, and checks the outcome
// by reading the local store directly. SetUp fills a fresh store and makes it the current one;
// logon then yields a server whose CreateObject hands out items, which are given their fields and
// sent with DSSaveProps, DSUpload or DSCreate. A server makes items only after a successful Logon,
// and an item's children must be loaded before they can be enumerated. The current store and the
// switch that makes a named call fail are shared by the whole process, so tests that change them
// affect whatever runs next.
const QString kAddress = QStringLiteral("http://ds.example.com/docushare/");

// The tree that the counts in the tests rely on: Finance and Empty at the top, Invoices inside
// Finance, and in Invoices two documents, invoice of type Document and report of type Report.
class DocuShareClientTest : public ::testing::Test
{
protected:
    // The order matters: the store has to exist before it is made current, the server before its
    // users, types and collections, and a collection before what is put in it.
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(store.create(&error)) << error.toStdString();
        ASSERT_TRUE(store.makeCurrent(&error)) << error.toStdString();
        ASSERT_TRUE(store.addServer(kAddress)) << store.lastError().toStdString();
        ASSERT_TRUE(store.addUser(kAddress, QStringLiteral("Scanner"), QStringLiteral("s3cret")));
        // Number 17 lies apart from the built-in types, which are 2 for Collection and 3 for
        // Document.
        ASSERT_TRUE(store.addType(kAddress, 17, QStringLiteral("Report")));
        // A second server with no users, given without a closing slash. It serves the logon test
        // and the list of known servers, where it reads back with the slash.
        ASSERT_TRUE(store.addServer(QStringLiteral("http://other.example.com/ds")));
        finance = store.addCollection(kAddress, QStringLiteral("Finance"));
        invoices = store.addCollection(kAddress, QStringLiteral("Invoices"), finance);
        // Added without a parent, as Finance is, so it stands at the top level.
        empty = store.addCollection(kAddress, QStringLiteral("Empty"));
        tiff = files.file(QStringLiteral("scan.tif"));
        ASSERT_TRUE(TiffTestFiles::writeBilevel(tiff, {1, 2}));
        pdf = files.write(QStringLiteral("letter.pdf"), "%PDF-1.4\n%%EOF\n");
        NewStoredDocument d;
        d.parent = invoices;
        d.file = tiff;
        d.title = QStringLiteral("Invoice 1.tif");
        invoice = store.addDocument(kAddress, d);
        // The same record is used again: the parent stays Invoices, and just the file, title and
        // type change for the second document.
        d.file = pdf;
        d.title = QStringLiteral("Quarterly");
        d.typeNum = 17;
        report = store.addDocument(kAddress, d);
        // A handle that is not above 0 means the add failed. Checking all five here keeps the
        // tests from running on a half-built tree.
        for (int32_t h : {finance, invoices, empty, invoice, report})
            ASSERT_GT(h, 0) << store.lastError().toStdString();
    }
    // The switch is static and outlives the fixture. Clearing it here covers a test that stopped
    // at a failed assertion before it could clear it itself.
    void TearDown() override { DocuShareStore::setFailingCall(QString()); }

    // Returns a server that is logged on, or nullptr both when no client is installed and when the
    // logon did not succeed. A test that needs the reason has to work with NewServer itself.
    std::shared_ptr<Server> logon(const QString& user = QStringLiteral("Scanner"),
                                  const QString& password = QStringLiteral("s3cret"))
    {
        std::shared_ptr<Server> server = NewServer();
        if (!server) return nullptr;
        server->setDocuShareAddress(kAddress);
        server->setUsername(user);
        server->setPassword(password);
        return server->Logon() == kOk ? server : nullptr;
    }
    // Needs the item's children loaded by an earlier DSLoadChildren. A missing enumerator gives a
    // marker text instead of an empty list, so the two cannot be confused in a comparison.
    static QStringList titles(Item& item)
    {
        QStringList list;
        std::unique_ptr<Enumerator> e = item.EnumObjects(kEnumChildren);
        if (!e) return {QStringLiteral("<no enumerator>")};
        e->Reset();
        // NextPos tells the position of the item to come, counted from 1, and 0 at the end. It
        // does not move on; NextItem does.
        while (e->NextPos() != 0)
            list << e->NextItem()->Title();
        return list;
    }
    // Reads the store and not the client, so it shows what was really kept. For an unknown handle
    // it records a failure and returns a default item, and the test goes on.
    StoredItem stored(int32_t handle)
    {
        StoredItem item;
        EXPECT_TRUE(store.item(kAddress, handle, &item)) << handle;
        return item;
    }

    // Declared before store, whose initializer takes its path from this folder. The files the
    // tests upload or download lie in the second folder, apart from the stored ones.
    TempFolder folder;
    TempFolder files;
    DocuShareStore store{folder.file(QStringLiteral("ds"))};
    int32_t finance = 0, invoices = 0, empty = 0, invoice = 0, report = 0;
    QString tiff, pdf;
};

} // namespace

TEST_F(DocuShareClientTest, NotInstalledWithoutAConfiguredStore)
{
    // The factory functions look for a configured store when they are called, so taking the
    // setting away is enough to make all three answer null.
    ASSERT_TRUE(DocuShareStore::unconfigure());
    EXPECT_EQ(NewServer(), nullptr);
    EXPECT_EQ(NewStore(), nullptr);
    EXPECT_EQ(NewItemObj(), nullptr);
    // A store named but missing is no client either.
    DocuShareStore missing(folder.file(QStringLiteral("nowhere")));
    // makeCurrent accepts a store that was never created; that it is missing shows when a server
    // is asked for.
    ASSERT_TRUE(missing.makeCurrent());
    EXPECT_EQ(NewServer(), nullptr);
    ASSERT_TRUE(store.makeCurrent());
    EXPECT_NE(NewServer(), nullptr);
    EXPECT_NE(NewStore(), nullptr);
}

TEST_F(DocuShareClientTest, LogonByAddressUserAndPassword)
{
    struct Case
    {
        const char* what;
        QString address, user, password;
        int32_t result;
    };
    // User names match without regard to case and passwords exactly, so "scanner" gets in and
    // "S3cret" does not. A user belongs to one server: Scanner is unknown at the other address.
    const Case cases[] = {
        {"the right user", kAddress, QStringLiteral("Scanner"), QStringLiteral("s3cret"), kOk},
        {"the address without its trailing slash, the user in another case",
         QStringLiteral("http://ds.example.com/docushare"), QStringLiteral("scanner"), QStringLiteral("s3cret"), kOk},
        {"a wrong password", kAddress, QStringLiteral("Scanner"), QStringLiteral("S3cret"), kRefused},
        {"an unknown user", kAddress, QStringLiteral("Nobody"), QStringLiteral("s3cret"), kRefused},
        {"a user of another server", QStringLiteral("http://other.example.com/ds/"), QStringLiteral("Scanner"),
         QStringLiteral("s3cret"), kRefused},
        {"an unknown server", QStringLiteral("http://nowhere/"), QStringLiteral("Scanner"), QStringLiteral("s3cret"),
         kRefused},
        // No user: the client asks for one, and with no window to ask in that is a cancel.
        {"no user and no window to ask", kAddress, QString(), QString(), kCancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new server for each case, so that no earlier logon or error carries over.
        std::shared_ptr<Server> server = NewServer();
        ASSERT_NE(server, nullptr);
        server->setDocuShareAddress(c.address);
        server->setUsername(c.user);
        server->setPassword(c.password);
        EXPECT_EQ(server->Logon(), c.result) << server->lastError().toStdString();
        if (c.result == kOk) {
            // The address and user read back as they were given.
            EXPECT_EQ(server->DocuShareAddress(), c.address);
            EXPECT_EQ(server->Username(), c.user);
            // CreateObject serves as the proof of the logon: it makes the root item after kOk and
            // nothing after a refusal or a cancel.
            EXPECT_NE(server->CreateObject(QStringLiteral("Server")), nullptr);
        } else {
            EXPECT_EQ(server->CreateObject(QStringLiteral("Server")), nullptr);
            EXPECT_FALSE(server->lastError().isEmpty());
        }
    }
    // The default credentials are right, so the null result can come from the switch alone.
    DocuShareStore::setFailingCall(QStringLiteral("Logon"));
    EXPECT_EQ(logon(), nullptr);
}

TEST_F(DocuShareClientTest, PasswordsAreKeptOnlyAsSaltedHashes)
{
    // Given the same password as Scanner, so the two stored hashes can differ only through
    // something added for each user.
    ASSERT_TRUE(store.addUser(kAddress, QStringLiteral("Second"), QStringLiteral("s3cret")));
    Db::Connection db;
    Db::ConnectionSettings settings;
    // Opens the store's own database file as plain SQLite, past the store's methods, to see the
    // column as it is written.
    settings.database = store.databasePath();
    ASSERT_TRUE(db.open(settings));
    const Db::Recordset r = db.query(QStringLiteral("SELECT password_hash FROM users ORDER BY name"));
    // Scanner from SetUp and Second from this test; the other server has no users.
    ASSERT_EQ(r.rowCount(), 2);
    EXPECT_FALSE(r.row(0).at(0).toString().contains(QStringLiteral("s3cret")));
    EXPECT_NE(r.row(0).at(0), r.row(1).at(0)) << "the same password hashes differently for each user";
    // A logon with the second user shows that its hash can still be checked against the password.
    EXPECT_NE(logon(QStringLiteral("Second")), nullptr);
}

TEST_F(DocuShareClientTest, CreateObjectForms)
{
    std::shared_ptr<Server> server = logon();
    ASSERT_NE(server, nullptr);
    struct Case
    {
        QString what;
        bool made;
        int32_t handle, typeNum;
        QString title;
    };
    const QString n = QString::number(invoice), r = QString::number(report), c = QString::number(invoices);
    // A bare name makes a new item with handle 0, and a name with a handle opens a stored one.
    // File stands for any type of document, so it also opens the Report and yields type 17, while
    // a type's own name opens only documents of that type. Case does not matter, as "report-"
    // shows.
    const Case cases[] = {
        {QStringLiteral("Server"), true, 0, 0, QString()},
        {QStringLiteral("File"), true, 0, kTypeDocument, QString()},
        {QStringLiteral("Collection"), true, 0, kTypeCollection, QString()},
        {QStringLiteral("File-") + n, true, invoice, kTypeDocument, QStringLiteral("Invoice 1.tif")},
        {QStringLiteral("Document-") + n, true, invoice, kTypeDocument, QStringLiteral("Invoice 1.tif")},
        {QStringLiteral("report-") + r, true, report, 17, QStringLiteral("Quarterly")},
        {QStringLiteral("File-") + r, true, report, 17, QStringLiteral("Quarterly")},
        {QStringLiteral("Collection-") + c, true, invoices, kTypeCollection, QStringLiteral("Invoices")},
        {QStringLiteral("Report-") + n, false, 0, 0, QString()},  // a Document, not a Report
        {QStringLiteral("File-") + c, false, 0, 0, QString()},    // a collection
        {QStringLiteral("File-99999"), false, 0, 0, QString()},   // no such handle
        {QStringLiteral("File-x"), false, 0, 0, QString()},
        {QStringLiteral("Folder"), false, 0, 0, QString()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what.toStdString());
        std::unique_ptr<Item> item = server->CreateObject(k.what);
        // An assertion, so that the lines below are reached only with the outcome the case
        // expects; refused forms have no item to look at.
        ASSERT_EQ(item != nullptr, k.made) << server->lastError().toStdString();
        if (!item) continue;
        EXPECT_EQ(item->HandleNum(), k.handle);
        EXPECT_EQ(item->TypeNum(), k.typeNum);
        EXPECT_EQ(item->Title(), k.title);
    }
    // The server stays logged on, so this is a refusal of the call itself and not of the session.
    DocuShareStore::setFailingCall(QStringLiteral("CreateObject"));
    EXPECT_EQ(server->CreateObject(QStringLiteral("File")), nullptr);
}

TEST_F(DocuShareClientTest, TypeNumbersAndTheirNames)
{
    std::shared_ptr<Server> server = logon();
    ASSERT_NE(server, nullptr);
    std::unique_ptr<Item> item = server->CreateObject(QStringLiteral("File"));
    ASSERT_NE(item, nullptr);
    // A new File item starts out as a Document until it is given another type number.
    EXPECT_EQ(item->Type(), QStringLiteral("Document"));
    // What a search over the numbers 0 to 100 finds for each name.
    QHash<QString, int32_t> found;
    for (int32_t n = 0; n <= 100; ++n) {
        // Numbers with no type behind them are accepted too; what marks them is the empty name
        // that Type then returns.
        ASSERT_TRUE(item->setTypeNum(n));
        if (!item->Type().isEmpty()) found.insert(item->Type(), n);
    }
    // Keyed by name, so the three entries mean that just three names turned up in the range, two
    // built in and one from SetUp.
    EXPECT_EQ(found, (QHash<QString, int32_t>{{QStringLiteral("Collection"), 2},
                                              {QStringLiteral("Document"), 3},
                                              {QStringLiteral("Report"), 17}}));
}

TEST_F(DocuShareClientTest, NewDocumentWithItsProperties)
{
    std::shared_ptr<Server> server = logon();
    ASSERT_NE(server, nullptr);
    std::unique_ptr<Item> item = server->CreateObject(QStringLiteral("File"));
    ASSERT_NE(item, nullptr);
    // Turns the new File item into a Report before the upload.
    ASSERT_TRUE(item->setTypeNum(17));
    // On an item to be uploaded, the name is the path of the local file to send.
    ASSERT_TRUE(item->setName(tiff));
    ASSERT_TRUE(item->setTitle(QStringLiteral("Scan of today")));
    ASSERT_TRUE(item->setAuthor(QStringLiteral("J. Smith")));
    ASSERT_TRUE(item->setDescription(QStringLiteral("A scan")));
    ASSERT_TRUE(item->setKeywords(QStringLiteral("scan, test")));
    ASSERT_TRUE(item->setSummary(QStringLiteral("Two pages")));
    ASSERT_TRUE(item->setParent(invoices));
    ASSERT_TRUE(item->setCustomProp(QStringLiteral("Reference"), kPropString, QStringLiteral("INV-7")));
    ASSERT_TRUE(item->setCustomProp(QStringLiteral("Paid"), kPropBoolean, true));
    ASSERT_TRUE(item->setCustomProp(QStringLiteral("Pages"), kPropInteger, int32_t(2)));
    ASSERT_TRUE(item->setCustomProp(QStringLiteral("Amount"), kPropNumber, 12.5));
    ASSERT_TRUE(item->setCustomProp(QStringLiteral("Due"), kPropDate, QDate(2024, 3, 5)));
    ASSERT_TRUE(item->setCustomProp(QStringLiteral("Priority"), kPropMenu, QStringLiteral("2")));
    // A new item has no handle yet, so this save only gathers the properties that the upload will
    // send; nothing is in the store until DSUpload.
    ASSERT_EQ(item->DSSaveProps(), kOk);
    // Set after the last save: the client does not send it.
    ASSERT_TRUE(item->setCustomProp(QStringLiteral("Late"), kPropString, QStringLiteral("lost")));
    ASSERT_EQ(item->DSUpload(), kOk) << item->lastError().toStdString();
    // The upload gives the item its handle, which must be higher than that of the last document
    // added in SetUp.
    ASSERT_GT(item->HandleNum(), report);
    EXPECT_EQ(item->Parent(), invoices);
    // The client's own form of the MIME type is matched loosely and without regard to case, while
    // the store's text is compared exactly further down.
    EXPECT_TRUE(item->MimeType().toUpper().contains(QStringLiteral("/TIF")));

    const StoredItem s = stored(item->HandleNum());
    EXPECT_EQ(s.parent, invoices);
    EXPECT_EQ(s.typeNum, 17);
    EXPECT_EQ(s.type, QStringLiteral("Report"));
    EXPECT_EQ(s.title, QStringLiteral("Scan of today"));
    EXPECT_EQ(s.author, QStringLiteral("J. Smith"));
    EXPECT_EQ(s.description, QStringLiteral("A scan"));
    EXPECT_EQ(s.keywords, QStringLiteral("scan, test"));
    EXPECT_EQ(s.summary, QStringLiteral("Two pages"));
    EXPECT_EQ(s.mimeType, QStringLiteral("image/tiff"));
    // Nothing in the test sets an owner; it is the user the server was logged on with.
    EXPECT_EQ(s.owner, QStringLiteral("Scanner"));
    // Asked for in lower case on purpose: property names are found whatever their case.
    EXPECT_EQ(s.property(QStringLiteral("reference")), QVariant(QStringLiteral("INV-7")));
    EXPECT_EQ(s.property(QStringLiteral("Paid")), QVariant(true));
    EXPECT_EQ(s.property(QStringLiteral("Pages")), QVariant(int32_t(2)));
    EXPECT_EQ(s.property(QStringLiteral("Amount")), QVariant(12.5));
    EXPECT_EQ(s.property(QStringLiteral("Due")), QVariant(QDate(2024, 3, 5)));
    EXPECT_EQ(s.property(QStringLiteral("Priority")), QVariant(QStringLiteral("2")));
    EXPECT_FALSE(s.property(QStringLiteral("Late")).isValid());
    // An assertion, because the next line takes the first entry.
    ASSERT_EQ(s.versions.size(), 1);
    EXPECT_EQ(TempFolder::read(s.versions[0].file), TempFolder::read(tiff));

    // Without a title the document takes its file's name.
    std::unique_ptr<Item> untitled = server->CreateObject(QStringLiteral("File"));
    // This item has no custom properties and is uploaded without a save before it.
    ASSERT_TRUE(untitled->setName(pdf));
    ASSERT_TRUE(untitled->setParent(finance));
    ASSERT_EQ(untitled->DSUpload(), kOk);
    EXPECT_EQ(stored(untitled->HandleNum()).title, QStringLiteral("letter.pdf"));
    EXPECT_EQ(stored(untitled->HandleNum()).mimeType, QStringLiteral("application/pdf"));
}

TEST_F(DocuShareClientTest, CustomPropertyValuesMustSuitTheirCode)
{
    std::shared_ptr<Server> server = logon();
    ASSERT_NE(server, nullptr);
    std::unique_ptr<Item> item = server->CreateObject(QStringLiteral("File"));
    struct Case
    {
        const char* what;
        int32_t code;
        QVariant value;
        bool taken;
    };
    // The variant's type decides, not what its text might mean, so "4" is no Integer and "True" no
    // Boolean. A whole number is taken for kPropNumber but a double is not taken for kPropInteger.
    // A Menu value is the exception: it is text, and must hold a small integer.
    const Case cases[] = {
        {"text as String", kPropString, QStringLiteral("x"), true},
        {"text as URL", kPropUrl, QStringLiteral("http://x/"), true},
        {"text as Email", kPropEmail, QStringLiteral("a@b.c"), true},
        {"a number as String", kPropString, int32_t(1), false},
        {"a Boolean", kPropBoolean, false, true},
        {"text as Boolean", kPropBoolean, QStringLiteral("True"), false},
        {"an integer", kPropInteger, int32_t(-4), true},
        {"text as Integer", kPropInteger, QStringLiteral("4"), false},
        {"a double as Integer", kPropInteger, 4.5, false},
        {"a double", kPropNumber, 4.5, true},
        {"an integer as a number", kPropNumber, int32_t(4), true},
        {"a small integer's text as Menu", kPropMenu, QStringLiteral("3"), true},
        {"other text as Menu", kPropMenu, QStringLiteral("three"), false},
        {"a date", kPropDate, QDate(2024, 1, 31), true},
        {"an invalid date", kPropDate, QDate(), false},
        {"text as Date", kPropDate, QStringLiteral("2024-01-31"), false},
        {"an unknown code", 2, QStringLiteral("x"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases go to one item under one name. This works because only the answer of the call
        // is checked and nothing is uploaded.
        EXPECT_EQ(item->setCustomProp(QStringLiteral("P"), c.code, c.value), c.taken);
        if (!c.taken) {
            EXPECT_FALSE(item->lastError().isEmpty());
        }
    }
    EXPECT_FALSE(item->setCustomProp(QString(), kPropString, QStringLiteral("x"))) << "a property needs a name";
}

TEST_F(DocuShareClientTest, NewVersionOfAStoredDocument)
{
    std::shared_ptr<Server> server = logon();
    ASSERT_NE(server, nullptr);
    // Opened by its handle, the item stands for the stored document, so the upload below adds a
    // version to it instead of making a new document.
    std::unique_ptr<Item> item = server->CreateObject(QStringLiteral("File-") + QString::number(invoice));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->setName(pdf));
    // The comment belongs to the version being added, and is read back from that version below.
    ASSERT_TRUE(item->setCOMMENT(QStringLiteral("Second version")));
    ASSERT_TRUE(item->setSummary(QStringLiteral("Now a letter")));
    ASSERT_TRUE(item->setCustomProp(QStringLiteral("Pages"), kPropInteger, int32_t(1)));
    ASSERT_EQ(item->DSUpload(), kOk) << item->lastError().toStdString();
    // Set after the upload and sent by a save of its own, which on a stored document writes to the
    // store at once. Both properties must be there in the end.
    ASSERT_TRUE(item->setCustomProp(QStringLiteral("Checked"), kPropBoolean, true));
    ASSERT_EQ(item->DSSaveProps(), kOk);

    const StoredItem s = stored(invoice);
    // Versions are kept oldest first: entry 0 is still the scan from SetUp and entry 1 the letter
    // just uploaded.
    ASSERT_EQ(s.versions.size(), 2);
    EXPECT_EQ(TempFolder::read(s.versions[0].file), TempFolder::read(tiff));
    EXPECT_EQ(TempFolder::read(s.versions[1].file), TempFolder::read(pdf));
    EXPECT_EQ(s.versions[1].comment, QStringLiteral("Second version"));
    EXPECT_EQ(s.versions[0].owner, QString()) << "added by the store";
    EXPECT_EQ(s.versions[1].owner, QStringLiteral("Scanner"));
    // The document's MIME type follows its newest version, so it changes from TIFF to PDF here and
    // back to TIFF with the third version below.
    EXPECT_EQ(s.mimeType, QStringLiteral("application/pdf"));
    EXPECT_EQ(s.summary, QStringLiteral("Now a letter"));
    // No title was set on the item, and a new file under another name does not change the old one.
    EXPECT_EQ(s.title, QStringLiteral("Invoice 1.tif"));
    EXPECT_EQ(s.property(QStringLiteral("Pages")), QVariant(int32_t(1)));
    EXPECT_EQ(s.property(QStringLiteral("Checked")), QVariant(true));

    // Each version records the user logged on who added it.
    ASSERT_TRUE(store.addUser(kAddress, QStringLiteral("Reviewer"), QStringLiteral("r")));
    // Logged on in lower case, yet the version below names "Reviewer": the owner is written as the
    // store spells the user, not as it was typed.
    std::shared_ptr<Server> reviewer = logon(QStringLiteral("reviewer"), QStringLiteral("r"));
    ASSERT_NE(reviewer, nullptr);
    std::unique_ptr<Item> third = reviewer->CreateObject(QStringLiteral("File-") + QString::number(invoice));
    ASSERT_TRUE(third->setName(tiff));
    ASSERT_EQ(third->DSUpload(), kOk);
    ASSERT_EQ(stored(invoice).versions.size(), 3);
    EXPECT_EQ(stored(invoice).versions[2].owner, QStringLiteral("Reviewer"));
    EXPECT_EQ(stored(invoice).mimeType, QStringLiteral("image/tiff"));

    // Download gives the newest version.
    std::unique_ptr<Item> again = server->CreateObject(QStringLiteral("File-") + QString::number(invoice));
    // On a download the name is the path to write to, so it is set after the properties are loaded
    // and before the file is fetched.
    ASSERT_EQ(again->DSLoadProps(), kOk);
    ASSERT_TRUE(again->setName(files.file(QStringLiteral("copy"))));
    ASSERT_EQ(again->DSDownload(0), kOk);
    EXPECT_EQ(TempFolder::read(files.file(QStringLiteral("copy"))), TempFolder::read(tiff));
    EXPECT_TRUE(again->MimeType().toUpper().contains(QStringLiteral("/TIF")));
}

TEST_F(DocuShareClientTest, CollectionWalkAndCreation)
{
    std::shared_ptr<Server> server = logon();
    ASSERT_NE(server, nullptr);
    std::unique_ptr<Item> root = server->CreateObject(QStringLiteral("Server"));
    EXPECT_EQ(root->EnumObjects(kEnumChildren), nullptr) << "nothing before the children are loaded";
    ASSERT_EQ(root->DSLoadChildren(), kOk);
    // Children come in the order they were added, not by name, as Finance stands before Empty.
    // Invoices is missing because only direct children are loaded.
    EXPECT_EQ(titles(*root), (QStringList{QStringLiteral("Finance"), QStringLiteral("Empty")}));
    std::unique_ptr<Enumerator> e = root->EnumObjects(kEnumChildren);
    EXPECT_EQ(e->Length(), 2);
    e->Reset();
    // Positions count from 1, which leaves 0 free to mean that nothing is left.
    EXPECT_EQ(e->NextPos(), 1);
    std::unique_ptr<Item> first = e->NextItem();
    EXPECT_EQ(first->HandleNum(), finance);
    EXPECT_EQ(first->TypeNum(), kTypeCollection);
    // Steps past the second and last item, whose result is not needed.
    e->NextItem();
    EXPECT_EQ(e->NextPos(), 0);
    // Reading past the end gives null and does not start again from the first item.
    EXPECT_EQ(e->NextItem(), nullptr);

    // A collection lists its sub-collections first, then its documents.
    std::unique_ptr<Item> collection = server->CreateObject(QStringLiteral("Collection"));
    // Gives a new Collection item the handle of a stored one, so one object can walk through
    // several collections. After each change of handle the children have to be loaded again.
    ASSERT_TRUE(collection->setHandleNum(finance));
    ASSERT_EQ(collection->DSLoadChildren(), kOk);
    EXPECT_EQ(titles(*collection), QStringList{QStringLiteral("Invoices")});
    ASSERT_TRUE(collection->setHandleNum(invoices));
    ASSERT_EQ(collection->DSLoadChildren(), kOk);
    EXPECT_EQ(titles(*collection), (QStringList{QStringLiteral("Invoice 1.tif"), QStringLiteral("Quarterly")}));
    ASSERT_TRUE(collection->setHandleNum(empty));
    // An empty collection has an answer of its own, so a caller can tell it from a load that was
    // refused.
    EXPECT_EQ(collection->DSLoadChildren(), kNoChildren);
    // The root's children are loaded, so it is the unknown kind of enumeration that is refused.
    EXPECT_EQ(root->EnumObjects(3), nullptr);
    // A handle the store does not know is refused as soon as it is set, not at the next load.
    EXPECT_FALSE(collection->setHandleNum(99999));

    // A new sub-collection.
    std::unique_ptr<Item> made = server->CreateObject(QStringLiteral("Collection"));
    ASSERT_TRUE(made->setTitle(QStringLiteral("2024")));
    ASSERT_TRUE(made->setParent(invoices));
    // A collection is sent with DSCreate where a document uses DSUpload. It needs its title and
    // parent set beforehand, as the refusals further down show.
    ASSERT_EQ(made->DSCreate(), kOk) << made->lastError().toStdString();
    EXPECT_GT(made->HandleNum(), 0);
    // Looks for the title inside Invoices, which checks the place of the new collection as well as
    // its handle.
    EXPECT_EQ(store.handleByTitle(kAddress, QStringLiteral("2024"), invoices), made->HandleNum());
    EXPECT_EQ(stored(made->HandleNum()).typeNum, kTypeCollection);
    EXPECT_EQ(stored(made->HandleNum()).owner, QStringLiteral("Scanner"));
    // Handles are unique across collections and documents.
    QSet<int32_t> handles{finance, invoices, empty, invoice, report, made->HandleNum()};
    // A set drops duplicates, so six entries mean that the six handles all differ.
    EXPECT_EQ(handles.size(), 6);

    // What creation refuses: a collection with no title, no parent, or placed in a document.
    std::unique_ptr<Item> untitled = server->CreateObject(QStringLiteral("Collection"));
    ASSERT_TRUE(untitled->setParent(invoices));
    // Refused with a parent but no title; the next item has a title but no parent.
    EXPECT_EQ(untitled->DSCreate(), kRefused);
    std::unique_ptr<Item> orphan = server->CreateObject(QStringLiteral("Collection"));
    ASSERT_TRUE(orphan->setTitle(QStringLiteral("Orphan")));
    EXPECT_EQ(orphan->DSCreate(), kRefused);
    // Only a collection can hold others, and a document given as parent is refused by the setter
    // itself, before any create.
    EXPECT_FALSE(orphan->setParent(invoice));
    // The two documents from SetUp and the new "2024". The refused collections have left nothing
    // behind.
    EXPECT_EQ(store.children(kAddress, invoices).size(), 3);
}

TEST_F(DocuShareClientTest, DeleteRemovesOnlyACollectionThatHoldsNothing)
{
    std::shared_ptr<Server> server = logon();
    ASSERT_NE(server, nullptr);
    std::unique_ptr<Item> made = server->CreateObject(QStringLiteral("Collection"));
    ASSERT_TRUE(made->setTitle(QStringLiteral("2024")));
    ASSERT_TRUE(made->setParent(invoices));
    ASSERT_EQ(made->DSCreate(), kOk);
    // Kept before the delete, so that the store can be asked for this handle afterwards.
    const int32_t handle = made->HandleNum();

    // What delete refuses: a collection with children, a document, a new item, a failing call.
    struct
    {
        const char* what;
        std::unique_ptr<Item> item;
    } refused[] = {
        {"collection with children", server->CreateObject(QStringLiteral("Collection"))},
        {"document", server->CreateObject(QStringLiteral("File-") + QString::number(invoice))},
        {"new item", server->CreateObject(QStringLiteral("Collection"))},
    };
    // The first entry was made as a new Collection like the third; this handle turns it into the
    // stored Invoices, which holds two documents and "2024".
    ASSERT_TRUE(refused[0].item->setHandleNum(invoices));
    for (auto& r : refused) {
        SCOPED_TRACE(r.what);
        ASSERT_NE(r.item, nullptr);
        EXPECT_EQ(r.item->DSDelete(), kRefused);
        EXPECT_FALSE(r.item->lastError().isEmpty());
    }
    // Here the collection is empty and could be deleted, so the refusal comes from the switch
    // alone, and the collection must still be found under its old handle.
    DocuShareStore::setFailingCall(QStringLiteral("DSDelete"));
    EXPECT_EQ(made->DSDelete(), kRefused);
    DocuShareStore::setFailingCall(QString());
    EXPECT_EQ(store.handleByTitle(kAddress, QStringLiteral("2024"), invoices), handle);
    EXPECT_EQ(stored(invoice).versions.size(), 1);

    // The same object as in the failed try: a refused delete leaves the item usable.
    ASSERT_EQ(made->DSDelete(), kOk) << made->lastError().toStdString();
    EXPECT_EQ(store.handleByTitle(kAddress, QStringLiteral("2024")), 0);
    StoredItem gone;
    // Asks the store directly, because the fixture's stored would count an unknown handle as a
    // failure.
    EXPECT_FALSE(store.item(kAddress, handle, &gone));
    EXPECT_EQ(store.children(kAddress, invoices).size(), 2);
}

TEST_F(DocuShareClientTest, RefusedCallsLeaveTheStoreAsItWas)
{
    std::shared_ptr<Server> server = logon();
    ASSERT_NE(server, nullptr);
    // Compared after each case, so that a refused upload cannot leave a copied file behind without
    // an entry for it.
    const QStringList filesBefore = store.storedFiles();
    const QString handle = QString::number(invoice);
    struct Case
    {
        const char* failing;
        std::function<bool()> call; // true when the call answered a refusal
    };
    // Each case names the call to fail and runs the steps that lead up to it. The lambdas use the
    // server and invoice made above, and some names appear twice because a new item and a stored
    // one take different ways through the same call.
    const Case cases[] = {
        {"DSUpload",
         [&] {
             std::unique_ptr<Item> item = server->CreateObject(QStringLiteral("File"));
             EXPECT_TRUE(item->setName(tiff));
             EXPECT_TRUE(item->setParent(invoices));
             EXPECT_TRUE(item->setCustomProp(QStringLiteral("Reference"), kPropString, QStringLiteral("x")));
             // The result is not looked at, as this save is only preparation; the upload is the
             // call that must be refused.
             item->DSSaveProps();
             return item->DSUpload() == kRefused;
         }},
        {"DSUpload",
         [&] {
             std::unique_ptr<Item> item = server->CreateObject(QStringLiteral("File-") + handle);
             EXPECT_TRUE(item->setName(pdf));
             EXPECT_TRUE(item->setTitle(QStringLiteral("Changed")));
             // With a stored document neither the new title nor a second version may be kept when
             // the upload is refused.
             return item->DSUpload() == kRefused;
         }},
        {"DSSaveProps",
         [&] {
             std::unique_ptr<Item> item = server->CreateObject(QStringLiteral("File-") + handle);
             EXPECT_TRUE(item->setTitle(QStringLiteral("Changed")));
             EXPECT_TRUE(item->setCustomProp(QStringLiteral("Reference"), kPropString, QStringLiteral("x")));
             return item->DSSaveProps() == kRefused;
         }},
        {"DSCreate",
         [&] {
             std::unique_ptr<Item> item = server->CreateObject(QStringLiteral("Collection"));
             EXPECT_TRUE(item->setTitle(QStringLiteral("New")));
             EXPECT_TRUE(item->setParent(finance));
             return item->DSCreate() == kRefused;
         }},
        {"setParent",
         [&] {
             std::unique_ptr<Item> item = server->CreateObject(QStringLiteral("File"));
             EXPECT_TRUE(item->setName(tiff));
             // The item is left without a parent, so the upload that follows is refused too,
             // although the switch does not name it.
             return !item->setParent(invoices) && item->DSUpload() == kRefused;
         }},
        {"setTitle",
         [&] {
             std::unique_ptr<Item> item = server->CreateObject(QStringLiteral("File-") + handle);
             // The refused title does not stay on the item: the save succeeds, and the check below
             // still finds the old title.
             return !item->setTitle(QStringLiteral("Changed")) && item->DSSaveProps() == kOk;
         }},
        {"DSDownload",
         [&] {
             std::unique_ptr<Item> item = server->CreateObject(QStringLiteral("File-") + handle);
             EXPECT_TRUE(item->setName(files.file(QStringLiteral("download"))));
             // No file may be left at the target either, not even an empty one.
             return item->DSDownload(0) == kRefused && !QFileInfo::exists(files.file(QStringLiteral("download")));
         }},
        {"DSLoadChildren",
         [&] { return server->CreateObject(QStringLiteral("Server"))->DSLoadChildren() == kRefused; }},
        {"EnumObjects",
         [&] {
             std::unique_ptr<Item> root = server->CreateObject(QStringLiteral("Server"));
             // The children load normally, which leaves the enumeration as the step that fails.
             return root->DSLoadChildren() == kOk && root->EnumObjects(kEnumChildren) == nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        DocuShareStore::setFailingCall(QLatin1String(c.failing));
        EXPECT_TRUE(c.call());
        // Cleared before the store is checked, so that the next case starts with its own switch
        // and no other.
        DocuShareStore::setFailingCall(QString());
        EXPECT_EQ(store.storedFiles(), filesBefore);
        // The two documents in Invoices, and on the next line Invoices itself as the one child of
        // Finance.
        EXPECT_EQ(store.children(kAddress, invoices).size(), 2);
        EXPECT_EQ(store.children(kAddress, finance).size(), 1);
        const StoredItem s = stored(invoice);
        EXPECT_EQ(s.title, QStringLiteral("Invoice 1.tif"));
        EXPECT_EQ(s.versions.size(), 1);
        EXPECT_TRUE(s.properties.isEmpty());
    }

    // A new document whose file is missing, or placed nowhere, stores nothing.
    std::unique_ptr<Item> missing = server->CreateObject(QStringLiteral("File"));
    ASSERT_TRUE(missing->setParent(invoices));
    // A path with no file behind it is accepted as a name; it is the upload that finds the file
    // missing.
    ASSERT_TRUE(missing->setName(files.file(QStringLiteral("missing.tif"))));
    EXPECT_EQ(missing->DSUpload(), kRefused);
    std::unique_ptr<Item> nowhere = server->CreateObject(QStringLiteral("File"));
    ASSERT_TRUE(nowhere->setName(tiff));
    EXPECT_EQ(nowhere->DSUpload(), kRefused);
    EXPECT_EQ(store.storedFiles(), filesBefore);

    // The switch can let the first calls work and fail one.
    DocuShareStore::setFailingCall(QStringLiteral("DSLoadChildren"), 1, true);
    std::unique_ptr<Item> root = server->CreateObject(QStringLiteral("Server"));
    // With the arguments 1 and true the switch lets one load through, refuses the second and is
    // used up by the third. CreateObject does not count, as it is not the call named.
    EXPECT_EQ(root->DSLoadChildren(), kOk);
    EXPECT_EQ(root->DSLoadChildren(), kRefused);
    EXPECT_EQ(root->DSLoadChildren(), kOk);
}

TEST_F(DocuShareClientTest, ServerStoreListsTheKnownServers)
{
    // Works without a logon: the list of known servers is what a user would choose from before
    // logging on.
    std::unique_ptr<Store> servers = NewStore();
    ASSERT_NE(servers, nullptr);
    ASSERT_EQ(servers->Load(), kOk);
    QStringList addresses;
    // Walked like the enumerator of an item: Reset first, then NextPos until it gives 0.
    servers->Reset();
    while (servers->NextPos() != 0) {
        std::shared_ptr<Server> s = servers->NextItem();
        addresses << s->DocuShareAddress();
        EXPECT_EQ(s->IsSelected(), 0);
    }
    // In the order they were added. The second was added without a closing slash and comes back
    // with one, so callers can expect addresses in one form.
    EXPECT_EQ(addresses, (QStringList{kAddress, QStringLiteral("http://other.example.com/ds/")}));
    // With no window to choose in, the select dialog is cancelled.
    EXPECT_EQ(servers->DoSelectDialog(0, QStringLiteral("Select and Logon"), QStringLiteral("Select a server to logon to."),
                                      QString(), 0, 1),
              kCancelled);
    DocuShareStore::setFailingCall(QStringLiteral("Load"));
    // Asked of a new object, so the list already loaded above plays no part.
    EXPECT_EQ(NewStore()->Load(), kRefused);
}

TEST_F(DocuShareClientTest, PickerItemWorksWithTheLastServerLoggedOn)
{
    // Made without a server, unlike the items from CreateObject, so it has no session of its own.
    std::unique_ptr<Item> picker = NewItemObj();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->setHandle(QStringLiteral("Collection")));
    // The picker takes the handle text of a collection and refuses that of a document.
    EXPECT_FALSE(picker->setHandle(QStringLiteral("Document")));
    ASSERT_TRUE(picker->setCustomProp(QStringLiteral("DSSelect Caption"), kPropString,
                                      QStringLiteral("Select a collection folder")));
    // The server returned is dropped at once, yet the loads below succeed: the client itself keeps
    // hold of the last logon for items that were made without one.
    ASSERT_NE(logon(), nullptr);
    // No chooser window is installed here: the choice is cancelled.
    EXPECT_EQ(picker->DSSelect(0), kSelectCancelled);
    // A cancelled choice does no harm to the item: given a handle directly, it loads the children
    // of Invoices through that last logon.
    ASSERT_TRUE(picker->setHandleNum(invoices));
    ASSERT_EQ(picker->DSLoadChildren(), kOk);
    EXPECT_EQ(titles(*picker).size(), 2);
}

} // namespace DocuShare
