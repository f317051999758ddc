// The TRIM Context SDK stand-in over its local store: the databases found through the
// registry, connecting and the refused connect, records by URI and number, a record's
// attributes saved in one go (and nothing of it before or after a failed save), document
// revisions and fetched copies, renditions, look-up lists, large searches, each call that
// tests can make fail, and a dropped connection.

#include "platform/db/DbConnection.h"
#include "platform/dms/trim_context/TrimContextSdk.h"
#include "platform/dms/trim_context/TrimContextStore.h"
#include "platform/system/SystemInfo.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

using namespace TrimContext;

namespace {

// Exercises the SDK's databases, records, renditions, look-up lists and searches against a store
// on disk that the tests can also read and change directly. The fixture fills the store and makes
// it current; a test then takes a connected Database, works on a Record and compares the outcome
// with what the store holds. A Record gathers its changes in memory until save(), so many checks
// look at the store both before and after it. The failing-call switch, dropped connections and
// installed windows are shared by the whole process, so whatever a test sets there has to be
// cleared again.
const QString kDb = QStringLiteral("45");

// Holds two databases: "45" has the look-up items that the tests use, and "TD" has just a record
// type, which lets tests show that one database does not answer for the other. The URIs handed out
// while filling "45" are kept as members, so tests compare with them and not with fixed numbers.
class TrimContextSdkTest : public ::testing::Test
{
protected:
    // Creating the store and adding the databases come first, since the later calls name a
    // database by its id. A failed ASSERT here ends the set-up, and googletest then skips the test
    // body.
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(store.create(&error)) << error.toStdString();
        ASSERT_TRUE(store.addDatabase(kDb, QStringLiteral("Records"), &error)) << error.toStdString();
        ASSERT_TRUE(store.addDatabase(QStringLiteral("TD"), QStringLiteral("Training"), &error));
        ASSERT_TRUE(store.makeCurrent(&error)) << error.toStdString();
        documentType = store.addRecordType(kDb, QStringLiteral("Document"));
        fileType = store.addRecordType(kDb, QStringLiteral("File"));
        smith = store.addLocation(kDb, QStringLiteral("Smith, John"));
        // The last argument makes this location inactive: it still counts among all locations but
        // must be missing from those offered for actions.
        oldOffice = store.addLocation(kDb, QStringLiteral("Old Office"), false);
        administration = store.addClassification(kDb, QStringLiteral("Administration"));
        // Each call passes the URI of the one before as its parent, which builds the chain
        // Administration, Finance, Audit. "Property" gets no parent and so is a second top entry.
        finance = store.addClassification(kDb, QStringLiteral("Finance"), administration);
        audit = store.addClassification(kDb, QStringLiteral("Audit"), finance);
        store.addClassification(kDb, QStringLiteral("Property"));
        inConfidence = store.addCaveat(kDb, QStringLiteral("In Confidence"));
        store.addSecurityLevel(kDb, QStringLiteral("Unclassified"));
        restricted = store.addSecurityLevel(kDb, QStringLiteral("Restricted"));
        // One action type has a responsible location of its own and the other has none, because
        // attachAction() treats the two differently when no location is passed.
        review = store.addActionType(kDb, QStringLiteral("Review"), 5, smith);
        approve = store.addActionType(kDb, QStringLiteral("Approve"), 2);
        ASSERT_TRUE(store.addLookupSet(kDb, QStringLiteral("Regions"), {QStringLiteral("North"), QStringLiteral("South")}));
        invoiceDate = store.addFieldDefinition(kDb, QStringLiteral("Invoice Date"), QStringLiteral("Date"));
        reference = store.addFieldDefinition(kDb, QStringLiteral("Reference"), QStringLiteral("String"));
        // A property's id is chosen by the caller and not handed out by the store, so 101 appears
        // as a plain number in the tests.
        ASSERT_TRUE(store.addPropertyDefinition(kDb, 101, QStringLiteral("Priority")));
        // The calls above are not checked one by one. An added item has a URI above 0, so this
        // loop catches a failed one before a test uses its 0 as a real URI.
        for (int32_t uri : {documentType, fileType, smith, oldOffice, administration, finance, audit, inConfidence,
                            restricted, review, approve, invoiceDate, reference})
            ASSERT_GT(uri, 0) << store.lastError().toStdString();
        store.addRecordType(QStringLiteral("TD"), QStringLiteral("Training Record"));
    }
    // The switch is static and outlives the store. A test stopped by an ASSERT while a call is set
    // to fail would otherwise make the next tests fail too.
    void TearDown() override { TrimContextStore::setFailingCall(QString()); }

    // The database of that id from the SDK's list, connected.
    std::shared_ptr<Database> connected(const QString& id = kDb)
    {
        QString error;
        // The list is read anew on each call, so a test can ask for a second Database object
        // beside one it already holds.
        for (const std::shared_ptr<Database>& db : DatabaseList(&error))
            if (db->id() == id) {
                // EXPECT is used because googletest's ASSERT macros return without a value and
                // cannot stand in a function that returns one. The database is therefore handed
                // back even when connecting failed.
                EXPECT_TRUE(db->connect()) << db->lastError().toStdString();
                return db;
            }
        // Reports the failure but does not stop the test, so callers have to check for null before
        // they use the result.
        ADD_FAILURE() << "no database " << id.toStdString() << ": " << error.toStdString();
        return nullptr;
    }
    // Source files go to a temporary folder of their own, apart from the store, so they are never
    // counted among the stored files.
    QString file(const QString& name, const QByteArray& content) { return files.write(name, content); }
    // Adds the record directly to the store and not through the SDK, so it works without a
    // connection and whatever SDK call is set to fail. Without a file name the record has no
    // document, and without a number it gets a generated one.
    int32_t addRecord(const QString& title, const QString& fileName = QString(), const QByteArray& content = {},
                      const QString& number = QString())
    {
        NewRecord r;
        r.recordType = QStringLiteral("Document");
        r.title = title;
        r.number = number;
        if (!fileName.isEmpty()) r.file = file(fileName, content);
        QString error;
        const int32_t uri = store.addRecord(kDb, r, &error);
        EXPECT_GT(uri, 0) << error.toStdString();
        return uri;
    }
    // Reads what the store really holds, independent of any open Record. If the read fails the
    // test is marked failed and a default record comes back, so later comparisons still run.
    StoredRecord stored(int32_t uri)
    {
        StoredRecord r;
        EXPECT_TRUE(store.record(kDb, uri, &r)) << store.lastError().toStdString();
        return r;
    }
    QStringList storedFiles() const { return store.storedFiles(); }
    // Gives a document ready for setDocument(). A path that cannot be taken marks the test failed,
    // yet the object is still returned, so callers may dereference it.
    std::unique_ptr<InputDocument> input(const QString& path)
    {
        std::unique_ptr<InputDocument> doc = NewInputDocument();
        EXPECT_TRUE(doc->setAsFile(path)) << doc->errorText().toStdString();
        return doc;
    }
    // Generated record numbers begin with the current year, so expected numbers are built from it
    // and not written out.
    static QString year() { return QString::number(QDate::currentDate().year()); }

    TempFolder folder;
    TempFolder files;
    // Has to come after the folder member, because members are initialised in the order of their
    // declaration and this one uses the folder's path.
    TrimContextStore store{folder.file(QStringLiteral("trim"))};
    int32_t documentType = 0, fileType = 0, smith = 0, oldOffice = 0, administration = 0, finance = 0, audit = 0;
    int32_t inConfidence = 0, restricted = 0, review = 0, approve = 0, invoiceDate = 0, reference = 0;
};

} // namespace

// Uses no fixture, because the fixture makes a working store current and the first check needs
// there to be none.
TEST(TrimContextSdkSetupTest, TheDatabaseListTellsWhyItIsEmpty)
{
    QString error;
    EXPECT_TRUE(DatabaseList(&error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("\"Store\""))) << error.toStdString();

    TempFolder folder;
    // The object only names a folder: create() is not called, so the list has a place to look but
    // finds no store there.
    TrimContextStore missing(folder.file(QStringLiteral("nowhere")));
    ASSERT_TRUE(missing.makeCurrent(&error));
    // Emptied so that the second reason cannot be the first one left standing.
    error.clear();
    EXPECT_TRUE(DatabaseList(&error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("cannot be opened"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(missing.folder())) << "the SDK makes no store of its own";
}

TEST_F(TrimContextSdkTest, DatabasesAreListedInOrderAndConnectUnlessRefused)
{
    QString error;
    const QList<std::shared_ptr<Database>> list = DatabaseList(&error);
    ASSERT_EQ(list.size(), 2) << error.toStdString();
    EXPECT_EQ(list[0]->id(), kDb);
    EXPECT_EQ(list[0]->name(), QStringLiteral("Records"));
    EXPECT_EQ(list[1]->id(), QStringLiteral("TD"));
    EXPECT_FALSE(list[0]->isConnected()) << "not before connect";
    EXPECT_EQ(list[0]->recordByUri(1), nullptr) << "no records before connect";

    // The refusal is set after the list was read and still takes effect, so connect() looks it up
    // when it is called. It applies to one database id, which is why the other entry connects.
    ASSERT_TRUE(store.setConnectRefused(kDb, true, &error));
    EXPECT_FALSE(list[0]->connect());
    EXPECT_FALSE(list[0]->isConnected());
    EXPECT_TRUE(list[0]->lastError().contains(QStringLiteral("refused"))) << list[0]->lastError().toStdString();
    EXPECT_TRUE(list[1]->connect()) << "the other database still connects";

    ASSERT_TRUE(store.setConnectRefused(kDb, false, &error));
    // The same object connects once the refusal is lifted, and its success wipes the earlier
    // reason.
    ASSERT_TRUE(list[0]->connect()) << list[0]->lastError().toStdString();
    EXPECT_TRUE(list[0]->isConnected());
    EXPECT_TRUE(list[0]->lastError().isEmpty());
    EXPECT_TRUE(list[0]->disconnect());
    EXPECT_FALSE(list[0]->isConnected());
    EXPECT_TRUE(list[0]->recordTypes(1).isEmpty()) << "nothing is read after disconnect";
}

TEST_F(TrimContextSdkTest, RecordsAreFoundByUriAndByNumber)
{
    // A given number does not use up a generated one: the next record is the second in the
    // database and still gets 00001.
    const int32_t numbered = addRecord(QStringLiteral("Annual report"), QString(), {}, QStringLiteral("2008/123"));
    const int32_t first = addRecord(QStringLiteral("Minutes"));
    const int32_t second = addRecord(QStringLiteral("Agenda"));
    EXPECT_EQ(stored(numbered).number, QStringLiteral("2008/123")) << "a given number is kept";
    EXPECT_EQ(stored(first).number, year() + QStringLiteral("/00001"));
    EXPECT_EQ(stored(second).number, year() + QStringLiteral("/00002"));
    NewRecord duplicate;
    duplicate.recordType = QStringLiteral("Document");
    duplicate.number = QStringLiteral("2008/123");
    QString error;
    // A URI of 0 is the store's answer for a record that was not added.
    EXPECT_EQ(store.addRecord(kDb, duplicate, &error), 0) << "numbers are unique in a database";

    std::shared_ptr<Database> db = connected();
    ASSERT_NE(db, nullptr);
    struct Case
    {
        const char* what;
        // Kept as a function so that each look-up runs inside the loop, right before its error
        // text is read. Run while the table is built, all of them would overwrite the one text
        // that the database keeps.
        std::function<std::unique_ptr<Record>()> open;
        int32_t expected; // 0: none
    };
    // The number is matched with the blanks around it removed. URI 0 belongs to no stored record,
    // and second + 100 lies beyond the three records added here.
    const Case cases[] = {
        {"by uri", [&] { return db->recordByUri(numbered); }, numbered},
        {"by number", [&] { return db->recordByNumber(QStringLiteral("2008/123")); }, numbered},
        {"by number, blanks around", [&] { return db->recordByNumber(QStringLiteral(" 2008/123 ")); }, numbered},
        {"by generated number", [&] { return db->recordByNumber(year() + QStringLiteral("/00002")); }, second},
        {"unknown uri", [&] { return db->recordByUri(second + 100); }, 0},
        {"uri 0", [&] { return db->recordByUri(0); }, 0},
        {"unknown number", [&] { return db->recordByNumber(QStringLiteral("2008/124")); }, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Record> record = c.open();
        // A miss is a null record together with a reason in lastError(), where a hit leaves that
        // text empty.
        if (c.expected == 0) {
            EXPECT_EQ(record, nullptr) << c.what;
            EXPECT_FALSE(db->lastError().isEmpty()) << c.what;
            continue;
        }
        ASSERT_NE(record, nullptr) << c.what << ": " << db->lastError().toStdString();
        EXPECT_EQ(record->uri(), c.expected) << c.what;
        EXPECT_TRUE(db->lastError().isEmpty()) << c.what;
    }
    std::unique_ptr<Record> report = db->recordByUri(numbered);
    EXPECT_EQ(report->title(), QStringLiteral("Annual report"));
    EXPECT_EQ(report->recordTypeName(), QStringLiteral("Document"));
    EXPECT_FALSE(report->isElectronic());
    EXPECT_EQ(report->extension(), QString());

    std::shared_ptr<Database> training = connected(QStringLiteral("TD"));
    ASSERT_NE(training, nullptr);
    // Both databases lie in one store, so this shows that the look-up is limited to the database
    // it is asked on.
    EXPECT_EQ(training->recordByUri(numbered), nullptr) << "a record belongs to its own database";
    EXPECT_EQ(training->recordByNumber(QStringLiteral("2008/123")), nullptr);

    // A look-up tells a record that is not there from a read the server refused.
    struct Told
    {
        const char* what;
        const char* failingCall; // "" for none
        std::function<std::unique_ptr<Record>(QString*)> open;
        bool refused;
    };
    // The last argument of these look-ups receives the refusal. The first two rows ask for records
    // that do not exist, the other two for one that does while the call itself is refused.
    const Told told[] = {
        {"uri, not there", "", [&](QString* r) { return db->recordByUri(second + 100, r); }, false},
        {"number, not there", "", [&](QString* r) { return db->recordByNumber(QStringLiteral("2008/124"), r); }, false},
        {"uri, refused", "RecordByUri", [&](QString* r) { return db->recordByUri(numbered, r); }, true},
        {"number, refused", "RecordByNumber",
         [&](QString* r) { return db->recordByNumber(QStringLiteral("2008/123"), r); }, true},
    };
    for (const Told& c : told) {
        TrimContextStore::setFailingCall(QString::fromLatin1(c.failingCall));
        // Starts with a text in it to show that the look-up also empties the argument when nothing
        // was refused; a caller may pass a used string.
        QString refusal = QStringLiteral("left over");
        EXPECT_EQ(c.open(&refusal), nullptr) << c.what;
        // Cleared right after the call, so that a failing check does not leave the switch on for
        // the next row.
        TrimContextStore::setFailingCall(QString());
        if (c.refused)
            EXPECT_TRUE(refusal.contains(QString::fromLatin1(c.failingCall))) << c.what << ": " << refusal.toStdString();
        else
            EXPECT_EQ(refusal, QString()) << c.what;
        // The error text is filled in both cases, so the refusal argument alone tells a missing
        // record from a refused read.
        EXPECT_FALSE(db->lastError().isEmpty()) << c.what;
    }
}

// Takes one new record through accepted and refused changes, saves it once and compares each part
// with the store. The refused ones are mixed in to show that they neither spoil the record nor
// leave a trace in what is saved.
TEST_F(TrimContextSdkTest, ARecordsAttributesAreSavedTogetherAndReadBack)
{
    const int32_t container = addRecord(QStringLiteral("Container"));
    std::shared_ptr<Database> db = connected();
    ASSERT_NE(db, nullptr);
    // With a URI of 0 the type is looked up by its name, ignoring case; an unknown name gives no
    // record at all.
    EXPECT_EQ(db->newRecord(RecordType{0, QStringLiteral("Nothing")}), nullptr);
    std::unique_ptr<Record> record = db->newRecord(RecordType{0, QStringLiteral("document")});
    ASSERT_NE(record, nullptr) << db->lastError().toStdString();
    // A record has URI 0 until its first successful save.
    EXPECT_EQ(record->uri(), 0);
    EXPECT_EQ(record->recordTypeName(), QStringLiteral("Document")) << "the type as the database spells it";

    const QDateTime created(QDate(2008, 3, 1), QTime(9, 30));
    const QDateTime due(QDate(2008, 4, 15), QTime(0, 0));
    const Location smithLocation = *db->locationByUri(smith);
    ASSERT_TRUE(record->setTitle(QStringLiteral("Invoice 42")));
    ASSERT_TRUE(record->setNotes(QStringLiteral("first line\r\nsecond line")));
    ASSERT_TRUE(record->setLocation(LocationRole::Author, smithLocation));
    // Set first to another location so that the next line has something to replace. A role holds
    // one location, and the stored record must show the later one.
    ASSERT_TRUE(record->setLocation(LocationRole::Current, *db->locationByUri(oldOffice)));
    ASSERT_TRUE(record->setLocation(LocationRole::Current, smithLocation)) << "a role is set again";
    // No location has this URI, so the call is refused. The Owner role must then still be unset
    // after the save.
    EXPECT_FALSE(record->setLocation(LocationRole::Owner, Location{smith + 1000, QStringLiteral("Ghost")}));
    EXPECT_FALSE(record->errorText().isEmpty());
    ASSERT_TRUE(record->setDateCreated(created));
    EXPECT_TRUE(record->errorText().isEmpty()) << "a success clears the error text";
    ASSERT_TRUE(record->setDateDue(due));
    ASSERT_TRUE(record->setExternalId(QStringLiteral("EXT-7")));
    // The URI is enough to identify the classification; the title is left empty here and the
    // stored record is compared by URI.
    ASSERT_TRUE(record->setClassification(Classification{audit, QStringLiteral("Audit"), QString()}));
    ASSERT_TRUE(record->setSecurityLevel(*db->securityLevelByName(QStringLiteral("restricted"))));
    ASSERT_TRUE(record->addCaveat(*db->caveatByName(QStringLiteral("In Confidence"))));
    // Adding the same caveat again succeeds without effect: the stored list has it once.
    ASSERT_TRUE(record->addCaveat(*db->caveatByName(QStringLiteral("In Confidence")))) << "added once";
    std::unique_ptr<Record> box = db->recordByUri(container);
    ASSERT_TRUE(record->setContainer(*box, true)) << record->errorText().toStdString();
    // A copy of the looked-up type, so the start offsets set below belong to this one attached
    // action and leave the database's own type as it was.
    ActionType reviewAction = *db->actionTypeByName(QStringLiteral("Review"));
    reviewAction.startDays = 1;
    reviewAction.startHours = 2;
    reviewAction.startMinutes = 3;
    ASSERT_TRUE(record->attachAction(reviewAction, nullptr)) << "Review has its own responsible location";
    ActionType approveAction = *db->actionTypeByName(QStringLiteral("Approve"));
    // An action needs someone responsible, either passed in or given by its type. With neither the
    // call is refused, and the next line succeeds with the same type once a location is passed.
    EXPECT_FALSE(record->attachAction(approveAction, nullptr)) << "Approve has no responsible location of its own";
    ASSERT_TRUE(record->attachAction(approveAction, &smithLocation)) << record->errorText().toStdString();
    const FieldDefinition dateField = *db->fieldDefinitionByName(QStringLiteral("invoice date"));
    ASSERT_TRUE(record->setFieldValue(dateField, QDate(2008, 2, 29)));
    ASSERT_TRUE(record->setFieldValue(*db->fieldDefinitionByName(QStringLiteral("Reference")), QStringLiteral("R-1")));
    // The field must be defined in the database; a made-up definition with URI 0 and an unknown
    // name is refused.
    EXPECT_FALSE(record->setFieldValue(FieldDefinition{0, QStringLiteral("No Such Field"), QStringLiteral("String")},
                                       QStringLiteral("x")));
    EXPECT_EQ(record->fieldValue(dateField).toDate(), QDate(2008, 2, 29)) << "read back before saving";
    ASSERT_TRUE(record->setProperty(101, QStringLiteral("High")));
    // Only 101 was defined in the set-up, so this id is refused.
    EXPECT_FALSE(record->setProperty(999, QStringLiteral("x")));
    // Finalising is gathered like the other changes and reaches the store with the save.
    ASSERT_TRUE(record->finalise(false));
    // The one record is the container added at the start.
    EXPECT_TRUE(store.records(kDb).size() == 1) << "nothing reaches the database before save";

    ASSERT_TRUE(record->save()) << record->errorText().toStdString();
    EXPECT_GT(record->uri(), container);
    // The number is generated by the save. The container took 00001, so this record gets 00002.
    EXPECT_EQ(record->number(), year() + QStringLiteral("/00002"));

    const StoredRecord s = stored(record->uri());
    EXPECT_EQ(s.title, QStringLiteral("Invoice 42"));
    EXPECT_EQ(s.notes, QStringLiteral("first line\r\nsecond line"));
    EXPECT_EQ(s.recordType, QStringLiteral("Document"));
    EXPECT_EQ(s.containerUri, container);
    EXPECT_EQ(s.locationOf(QStringLiteral("Author")), smith);
    EXPECT_EQ(s.locationOf(QStringLiteral("Current")), smith);
    // A role without a location reads as 0, which shows that the refused Owner left nothing
    // behind.
    EXPECT_EQ(s.locationOf(QStringLiteral("Owner")), 0);
    EXPECT_EQ(s.dateCreated, created);
    EXPECT_EQ(s.dateDue, due);
    EXPECT_EQ(s.externalId, QStringLiteral("EXT-7"));
    EXPECT_EQ(s.classificationUri, audit);
    EXPECT_EQ(s.securityLevel, QStringLiteral("Restricted"));
    EXPECT_EQ(s.caveats, QStringList{QStringLiteral("In Confidence")});
    ASSERT_EQ(s.actions.size(), 2);
    EXPECT_EQ(s.actions[0].actionType, QStringLiteral("Review"));
    // The type's own responsible location is not copied into the action: 0 is stored when none was
    // passed, while the second action holds the location given for it.
    EXPECT_EQ(s.actions[0].responsibleLocationUri, 0);
    EXPECT_EQ(s.actions[0].startDays, 1);
    EXPECT_EQ(s.actions[0].startHours, 2);
    EXPECT_EQ(s.actions[0].startMinutes, 3);
    EXPECT_EQ(s.actions[1].responsibleLocationUri, smith);
    EXPECT_EQ(s.field(QStringLiteral("Invoice Date")).toDate(), QDate(2008, 2, 29));
    // Written in small letters on purpose, as stored fields are found by name whatever their case.
    EXPECT_EQ(s.field(QStringLiteral("reference")).toString(), QStringLiteral("R-1"));
    EXPECT_EQ(s.property(QStringLiteral("Priority")).toString(), QStringLiteral("High"));
    EXPECT_TRUE(s.finalised);
    EXPECT_TRUE(s.revisions.isEmpty());

    // Opened again, the record reads back what was saved; a second save updates it.
    std::unique_ptr<Record> again = db->recordByUri(record->uri());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->dateCreated(), created);
    EXPECT_EQ(again->fieldValue(dateField).toDate(), QDate(2008, 2, 29));
    // A field the record has no value for gives an invalid value and not an empty valid one.
    EXPECT_FALSE(again->fieldValue(FieldDefinition{0, QStringLiteral("Other"), QString()}).isValid());
    ASSERT_TRUE(again->setTitle(QStringLiteral("Invoice 42 (paid)")));
    ASSERT_TRUE(again->save());
    EXPECT_EQ(stored(record->uri()).title, QStringLiteral("Invoice 42 (paid)"));
    EXPECT_EQ(stored(record->uri()).number, record->number()) << "a saved record keeps its number";
    // Still the container and the invoice: saving a record that already has a URI updates it and
    // adds no other.
    EXPECT_EQ(store.records(kDb).size(), 2);
}

// A save covers both rows in the database and files copied into the store, so each case checks
// that neither is left after a failure. The second part does the same for a record that already
// existed.
TEST_F(TrimContextSdkTest, AFailedSaveLeavesNothingBehind)
{
    std::shared_ptr<Database> db = connected();
    ASSERT_NE(db, nullptr);
    const QString document = file(QStringLiteral("doc1.tif"), "tiff bytes");
    const QString ocr = file(QStringLiteral("doc1_OCR.TXT"), "ocr text");
    const QString vanishing = file(QStringLiteral("gone.txt"), "soon gone");

    struct Case
    {
        const char* what;
        // Runs when the record is complete and just before save(), so that nothing but the save
        // meets the trouble.
        std::function<void(Record&)> spoil; // makes the save fail
    };
    // The case that renames the record type has to stay last. Its change lasts beyond the loop,
    // and the cases before it need a type called Document to create their record.
    const Case cases[] = {
        {"the server refuses the save", [](Record&) { TrimContextStore::setFailingCall(QStringLiteral("Save")); }},
        // The document is copied in before the rendition fails to copy: it goes again.
        {"a rendition's file vanished", [&](Record& r) {
             // The file must exist when the rendition is added, but it is copied only by the save.
             // Deleting it in between lets the add succeed and the save fail.
             ASSERT_NE(r.renditions()->add(vanishing, kDocumentRendition, QStringLiteral("copy")), nullptr);
             QFile::remove(vanishing);
         }},
        {"the record type was removed", [&](Record&) {
             // A second connection straight to the store's database file, since the change has to
             // happen behind the back of the open SDK connection.
             Db::Connection c;
             Db::ConnectionSettings s;
             s.database = store.databasePath();
             ASSERT_TRUE(c.open(s));
             // Renaming is enough, because the type is then no longer found under the name that
             // the record carries.
             ASSERT_TRUE(c.execute(QStringLiteral("UPDATE record_types SET name = 'Gone' WHERE name = 'Document'")));
         }},
    };
    for (const Case& c : cases) {
        // Here the type is given by its URI with no name, the other way to identify it.
        std::unique_ptr<Record> record = db->newRecord(RecordType{documentType, QString()});
        ASSERT_NE(record, nullptr) << c.what;
        ASSERT_TRUE(record->setTitle(QStringLiteral("Will not be saved")));
        ASSERT_TRUE(record->setDocument(*input(document), true, false, QString()));
        // The document and a rendition are both waiting, so a failed save has more than one file
        // it could leave behind.
        ASSERT_NE(record->renditions()->add(ocr, kOcrRendition, QStringLiteral("OCR")), nullptr);
        c.spoil(*record);
        EXPECT_FALSE(record->save()) << c.what;
        EXPECT_FALSE(record->errorText().isEmpty()) << c.what;
        // The URI stays 0, so the record still counts as new and was not half saved.
        EXPECT_EQ(record->uri(), 0) << c.what;
        EXPECT_TRUE(store.records(kDb).isEmpty()) << c.what;
        EXPECT_EQ(storedFiles(), QStringList()) << c.what;
        // Has to be cleared before the next round, whose failure must come from its own cause.
        TrimContextStore::setFailingCall(QString());
    }

    // An existing record keeps what it had when a later save of it fails.
    Db::Connection c;
    Db::ConnectionSettings s;
    s.database = store.databasePath();
    ASSERT_TRUE(c.open(s));
    // Undoes the rename from the last case, as the record added next is of type Document.
    ASSERT_TRUE(c.execute(QStringLiteral("UPDATE record_types SET name = 'Document' WHERE name = 'Gone'")));
    const int32_t uri = addRecord(QStringLiteral("Kept"), QStringLiteral("kept.tif"), "first");
    std::unique_ptr<Record> record = db->recordByUri(uri);
    ASSERT_TRUE(record->setTitle(QStringLiteral("Changed")));
    ASSERT_TRUE(record->setDocument(*input(document), true, false, QString()));
    TrimContextStore::setFailingCall(QStringLiteral("Save"));
    EXPECT_FALSE(record->save());
    TrimContextStore::setFailingCall(QString());
    const StoredRecord kept = stored(uri);
    EXPECT_EQ(kept.title, QStringLiteral("Kept"));
    ASSERT_EQ(kept.revisions.size(), 1);
    // The files on disk are exactly the one revision the record had, so the copy made for the
    // failed save is gone as well.
    EXPECT_EQ(storedFiles(), kept.revisions);
    // The record kept its unsaved changes through the failure. Saving again writes them without
    // setting them anew: the one old revision and the new document make two.
    ASSERT_TRUE(record->save()) << "the same record saves once the server takes it";
    EXPECT_EQ(stored(uri).revisions.size(), 2);
}

// Follows one record from its first document through an added and a replaced revision, and fetches
// it in between to see which content and file name come back.
TEST_F(TrimContextSdkTest, DocumentsGetRevisionsAndAreFetchedUnderTheirStoredName)
{
    std::shared_ptr<Database> db = connected();
    ASSERT_NE(db, nullptr);
    std::unique_ptr<InputDocument> none = NewInputDocument();
    // A missing file is already refused here, before any record is involved, and the reason is
    // kept by the document object.
    EXPECT_FALSE(none->setAsFile(files.file(QStringLiteral("missing.tif"))));
    EXPECT_FALSE(none->errorText().isEmpty());

    std::unique_ptr<Record> record = db->newRecord(RecordType{0, QStringLiteral("Document")});
    ASSERT_TRUE(record->setTitle(QStringLiteral("Scan")));
    // A name with characters no stored name keeps.
    ASSERT_TRUE(record->setDocument(*input(file(QStringLiteral("Scan $1;final.TIF"), "revision 1")), false, false,
                                    QString()));
    EXPECT_FALSE(record->isElectronic()) << "not before the save";
    // The document was not set as a new revision, yet the save makes the first one, because there
    // is none to replace.
    ASSERT_TRUE(record->save()) << record->errorText().toStdString();
    EXPECT_TRUE(record->isElectronic());
    // The extension is reported in small letters though the file was called TIF.
    EXPECT_EQ(record->extension(), QStringLiteral("tif"));

    const TempFolder fetched;
    const QString local = record->fetchDocument(fetched.path(), false, QStringLiteral("False"), QString());
    ASSERT_FALSE(local.isEmpty()) << record->errorText().toStdString();
    // "$" and ";" each become "_", while the blank and the case of the extension are kept.
    EXPECT_EQ(QFileInfo(local).fileName(), QStringLiteral("Scan _1_final.TIF"));
    EXPECT_EQ(QFileInfo(local).absolutePath(), QFileInfo(fetched.path()).absoluteFilePath());
    EXPECT_EQ(TempFolder::read(local), QByteArray("revision 1"));

    // New revision: added; not a new revision: the current one replaced (its old file goes).
    ASSERT_TRUE(record->setDocument(*input(file(QStringLiteral("second.tif"), "revision 2")), true, false, QString()));
    ASSERT_TRUE(record->save());
    // This replaces the second revision and leaves the first alone: one revision, then two after
    // the add, and still two after this save, with the new content in the last place.
    ASSERT_TRUE(record->setDocument(*input(file(QStringLiteral("third.pdf"), "revision 2 again")), false, false, QString()));
    ASSERT_TRUE(record->save());
    const StoredRecord s = stored(record->uri());
    ASSERT_EQ(s.revisions.size(), 2);
    EXPECT_EQ(TempFolder::read(s.revisions[0]), QByteArray("revision 1"));
    EXPECT_EQ(TempFolder::read(s.revisions[1]), QByteArray("revision 2 again"));
    EXPECT_EQ(storedFiles().size(), 2) << "the replaced file is removed";
    EXPECT_EQ(record->extension(), QStringLiteral("pdf"));
    // Fetching gives the latest revision under that revision's own name, so the copy is now a pdf
    // and no longer the scan fetched before.
    const QString latest = record->fetchDocument(fetched.path(), false, QStringLiteral("False"), QString());
    EXPECT_EQ(QFileInfo(latest).fileName(), QStringLiteral("third.pdf"));
    EXPECT_EQ(TempFolder::read(latest), QByteArray("revision 2 again"));
    // The slash at the end of the prefix matters: without it a neighbouring folder whose name
    // merely starts like the store's would pass.
    for (const QString& path : s.revisions)
        EXPECT_TRUE(path.startsWith(QDir(store.folder()).absolutePath() + u'/')) << path.toStdString();

    // A record without a document has nothing to fetch.
    std::unique_ptr<Record> paper = db->recordByUri(addRecord(QStringLiteral("Paper")));
    // An empty path is how fetchDocument() fails; the reason is on the record, not on the
    // database.
    EXPECT_EQ(paper->fetchDocument(fetched.path(), false, QStringLiteral("False"), QString()), QString());
    EXPECT_TRUE(paper->errorText().contains(QStringLiteral("no electronic document")));
}

// Follows a check-out, an edit and a check-in by the current user, then tries the same on a record
// held by someone else.
TEST_F(TrimContextSdkTest, CheckingOutIsKeptWithTheRecordUntilItIsSaved)
{
    const int32_t uri = addRecord(QStringLiteral("Contract"), QStringLiteral("contract.tif"), "v1");
    std::shared_ptr<Database> db = connected();
    std::unique_ptr<Record> record = db->recordByUri(uri);
    const TempFolder temp;
    // The second argument checks the record out along with the fetch; false would give a copy just
    // to read.
    const QString local = record->fetchDocument(temp.path(), true, QStringLiteral("False"), QString());
    ASSERT_FALSE(local.isEmpty());
    // The record is held in the name of the logged-on user. Where the system gives no such name,
    // "user" is used, so the test also runs on accounts without one.
    EXPECT_EQ(record->checkedOutTo(), SystemInfo::loggedOnUserName().isEmpty() ? QStringLiteral("user")
                                                                                 : SystemInfo::loggedOnUserName());
    EXPECT_EQ(stored(uri).checkedOutTo, QString()) << "nothing reaches the database before save";
    // The operator's new content over the fetched copy goes back as a new revision.
    {
        // The inner block closes the file before it is handed back. Otherwise the new bytes could
        // still sit in the buffer and the old or an empty content be stored.
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("v2");
    }
    // Setting the document ends the check-out on the record at once, while the store learns of it
    // with the save below.
    ASSERT_TRUE(record->setDocument(*input(local), true, false, QString()));
    EXPECT_EQ(record->checkedOutTo(), QString()) << "checked in again";
    ASSERT_TRUE(record->save());
    const StoredRecord s = stored(uri);
    ASSERT_EQ(s.revisions.size(), 2);
    EXPECT_EQ(QFileInfo(s.revisions[1]).fileName(), QStringLiteral("contract.tif")) << "the fetched copy's name";
    EXPECT_EQ(TempFolder::read(s.revisions[1]), QByteArray("v2"));

    // A record out to someone else cannot take a document nor be checked out again.
    NewRecord out;
    out.recordType = QStringLiteral("Document");
    out.title = QStringLiteral("Busy");
    out.file = file(QStringLiteral("busy.tif"), "busy");
    // Written directly to the store, because a check-out through the SDK would be in the current
    // user's name.
    out.checkedOutTo = QStringLiteral("someone else");
    std::unique_ptr<Record> busy = db->recordByUri(store.addRecord(kDb, out));
    ASSERT_NE(busy, nullptr);
    EXPECT_EQ(busy->checkedOutTo(), QStringLiteral("someone else"));
    // The refusal names the holder, so the operator can see who has the document.
    EXPECT_FALSE(busy->setDocument(*input(local), true, false, QString()));
    EXPECT_TRUE(busy->errorText().contains(QStringLiteral("someone else")));
    EXPECT_EQ(busy->fetchDocument(temp.path(), true, QStringLiteral("False"), QString()), QString());
    EXPECT_FALSE(busy->fetchDocument(temp.path(), false, QStringLiteral("False"), QString()).isEmpty())
        << "a copy to read is still there";
}

// Adds two renditions of different kinds, checks that saves which do not touch them keep them,
// then removes one. Additions and removals show in the record's own list at once and in the store
// only after save().
TEST_F(TrimContextSdkTest, RenditionsAreAddedRemovedAndReportTheirKind)
{
    const int32_t uri = addRecord(QStringLiteral("With renditions"), QStringLiteral("page.tif"), "page");
    std::shared_ptr<Database> db = connected();
    std::unique_ptr<Record> record = db->recordByUri(uri);
    std::unique_ptr<Renditions> renditions = record->renditions();
    EXPECT_EQ(renditions->count(), 0);
    EXPECT_EQ(renditions->add(files.file(QStringLiteral("none.txt")), kOcrRendition, QStringLiteral("x")), nullptr);
    // Failures of the rendition list are reported on the record it came from.
    EXPECT_FALSE(record->errorText().isEmpty());
    std::unique_ptr<Rendition> text = renditions->add(file(QStringLiteral("page_OCR.TXT"), "the text"), kOcrRendition,
                                                      QStringLiteral("OCR Rendition attached by Velmora"));
    ASSERT_NE(text, nullptr);
    // The returned object stands for the rendition waiting in the record, so notes set on it are
    // saved with the rest. Their trailing line breaks must survive unchanged.
    ASSERT_TRUE(text->setNotes(QStringLiteral("notes\r\n\r\n")));
    ASSERT_NE(renditions->add(file(QStringLiteral("copy.pdf"), "pdf"), kDocumentRendition, QStringLiteral("A copy")), nullptr);
    EXPECT_EQ(renditions->count(), 2);
    EXPECT_TRUE(stored(uri).renditions.isEmpty()) << "nothing before the save";
    ASSERT_TRUE(record->save()) << record->errorText().toStdString();

    StoredRecord s = stored(uri);
    ASSERT_EQ(s.renditions.size(), 2);
    // The stored order is the order of adding, which the index checks further down depend on.
    EXPECT_EQ(s.renditions[0].type, kOcrRendition);
    EXPECT_EQ(s.renditions[0].description, QStringLiteral("OCR Rendition attached by Velmora"));
    EXPECT_EQ(s.renditions[0].notes, QStringLiteral("notes\r\n\r\n"));
    EXPECT_EQ(TempFolder::read(s.renditions[0].file), QByteArray("the text"));
    EXPECT_EQ(s.renditions[1].type, kDocumentRendition);
    EXPECT_EQ(TempFolder::read(s.renditions[1].file), QByteArray("pdf"));

    // A record saved again without a look at its renditions keeps them, also one from a search.
    std::unique_ptr<Record> retitled = db->recordByUri(uri);
    ASSERT_TRUE(retitled->setTitle(QStringLiteral("Retitled")));
    ASSERT_TRUE(retitled->save());
    // A search whose dialog was not shown covers the whole database, so the single record is its
    // item 0.
    std::unique_ptr<RecordSearch> search = db->newRecordSearch(kSearchRecords);
    ASSERT_EQ(search->count(), 1);
    std::unique_ptr<Record> found = search->item(0);
    ASSERT_NE(found, nullptr);
    // Saving a record that came from a search must not take its missing knowledge of the
    // renditions for an empty list and delete them.
    ASSERT_TRUE(found->save());
    EXPECT_EQ(stored(uri).renditions.size(), 2);
    EXPECT_EQ(stored(uri).title, QStringLiteral("Retitled"));

    // Read again: the reported type after item(i) tells the OCR kind; removing one keeps the other.
    std::unique_ptr<Record> again = db->recordByUri(uri);
    std::unique_ptr<Renditions> list = again->renditions();
    ASSERT_EQ(list->count(), 2);
    // No item has been read yet, so there is nothing to report.
    EXPECT_EQ(list->reportedType(), 0);
    // The reported type belongs to the list and follows the item read last. Index 0 is the OCR
    // rendition and gives 2, index 1 gives 0; asking for index 1 again afterwards shows that the 2
    // does not stick.
    const struct
    {
        int32_t index;
        int32_t reported;
    } cases[] = {{1, 0}, {0, 2}, {1, 0}};
    for (const auto& c : cases) {
        ASSERT_NE(list->item(c.index), nullptr);
        EXPECT_EQ(list->reportedType(), c.reported) << "item " << c.index;
    }
    // Two renditions have the indexes 0 and 1, so 2 is already past the end and gives null.
    EXPECT_EQ(list->item(2), nullptr);
    std::unique_ptr<Rendition> ocr = list->item(0);
    // The list drops to one entry at once, while the store still has both until the save.
    ASSERT_TRUE(ocr->remove());
    EXPECT_FALSE(ocr->remove()) << "gone already";
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(stored(uri).renditions.size(), 2) << "removed with the save";
    ASSERT_TRUE(again->save());
    s = stored(uri);
    ASSERT_EQ(s.renditions.size(), 1);
    EXPECT_EQ(s.renditions[0].type, kDocumentRendition);
    // There were three files: the page, its OCR text and the pdf copy. The save deletes the file
    // of the removed rendition along with its entry.
    EXPECT_EQ(storedFiles().size(), 2) << "the document and the one rendition left";
}

// Compares the lists and look-ups by name with what SetUp added. Names match in full but
// regardless of case, and a look-up that finds nothing gives an empty result and not an error.
TEST_F(TrimContextSdkTest, LookUpListsAndNamesAsTheSdkGivesThem)
{
    std::shared_ptr<Database> db = connected();
    ASSERT_NE(db, nullptr);
    const QList<RecordType> types = db->recordTypes(3);
    ASSERT_EQ(types.size(), 2);
    EXPECT_EQ(types[0].name, QStringLiteral("Document"));
    EXPECT_EQ(db->recordTypes(1).size(), 2);
    EXPECT_EQ(db->recordTypeByName(QStringLiteral("FILE"))->uri, fileType);
    // Just one letter longer than an existing name: a partial match does not count.
    EXPECT_FALSE(db->recordTypeByName(QStringLiteral("Files")).has_value());

    // Only entries without a parent are listed, so two of the four classifications; the others are
    // reached level by level through their parents.
    const QList<Classification> top = db->topClassifications();
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0].name, QStringLiteral("Administration"));
    const QList<Classification> second = db->classificationChildren(top[0]);
    ASSERT_EQ(second.size(), 1);
    const QList<Classification> third = db->classificationChildren(second[0]);
    ASSERT_EQ(third.size(), 1);
    EXPECT_EQ(third[0].uri, audit);
    EXPECT_EQ(third[0].name, QStringLiteral("Audit"));
    // The title spells out the whole path from the top, while the name is the entry's own.
    EXPECT_EQ(third[0].title, QStringLiteral("Administration - Finance - Audit"));
    EXPECT_TRUE(db->classificationChildren(third[0]).isEmpty());

    EXPECT_EQ(db->locations().size(), 2);
    const QList<Location> forActions = db->actionLocations();
    ASSERT_EQ(forActions.size(), 1) << "active locations only";
    EXPECT_EQ(forActions[0].uri, smith);
    EXPECT_FALSE(db->locationByUri(oldOffice)->active);
    EXPECT_EQ(db->locationByName(QStringLiteral("smith, john"))->uri, smith);
    // Leaves a reason behind on purpose, so that the look-up two lines below has something to
    // clear.
    EXPECT_EQ(db->recordByUri(99999), nullptr);
    EXPECT_FALSE(db->lastError().isEmpty());
    EXPECT_FALSE(db->locationByUri(0).has_value());
    EXPECT_TRUE(db->lastError().isEmpty()) << "finding nothing is no failure: no earlier reason is left";

    const std::optional<ActionType> reviewType = db->actionTypeByName(QStringLiteral("review"));
    ASSERT_TRUE(reviewType.has_value());
    EXPECT_EQ(reviewType->dayCount, 5);
    // The type comes with the location itself and not just its URI, so the name can be read
    // without a further look-up.
    ASSERT_TRUE(reviewType->defaultResponsibleLocation.has_value());
    EXPECT_EQ(reviewType->defaultResponsibleLocation->name, QStringLiteral("Smith, John"));
    EXPECT_FALSE(db->actionTypeByName(QStringLiteral("Approve"))->defaultResponsibleLocation.has_value());
    EXPECT_EQ(db->actionTypes().size(), 2);
    EXPECT_EQ(db->caveats().size(), 1);
    EXPECT_EQ(db->securityLevels().size(), 2);
    EXPECT_EQ(db->securityLevelByName(QStringLiteral("Restricted"))->uri, restricted);
    EXPECT_FALSE(db->caveatByName(QStringLiteral("Secret")).has_value());

    // The items keep the order in which they were added, and the set's name is found whatever its
    // case.
    EXPECT_EQ(db->lookupSetItems(QStringLiteral("regions")), (QStringList{QStringLiteral("North"), QStringLiteral("South")}));
    EXPECT_FALSE(db->lookupSetItems(QStringLiteral("Colours")).has_value());
    EXPECT_EQ(db->fieldDefinitionByName(QStringLiteral("Invoice Date"))->type, QStringLiteral("Date"));
    // The argument decides which definitions come back: with 6 the one from the set-up is given,
    // with 1 none.
    const QList<PropertyDefinition> properties = db->propertyDefinitions(6);
    ASSERT_EQ(properties.size(), 1);
    EXPECT_EQ(properties[0].id, 101);
    EXPECT_EQ(properties[0].caption, QStringLiteral("Priority"));
    EXPECT_TRUE(db->propertyDefinitions(1).isEmpty());
}

// A list that cannot be read is no list without the name: a look-up by name or a lookup set's
// items then answer nothing with the reason left, where finding nothing leaves none.
TEST_F(TrimContextSdkTest, AListThatCannotBeReadLeavesItsReasonWhereFindingNothingLeavesNone)
{
    std::shared_ptr<Database> db = connected();
    ASSERT_NE(db, nullptr);
    // The case to compare with: an empty result and no reason. The refused reads below give the
    // same empty result, so the reason is all that tells them apart.
    EXPECT_FALSE(db->lookupSetItems(QStringLiteral("Colours")).has_value());
    EXPECT_TRUE(db->lastError().isEmpty()) << "no such set: nothing failed";

    // Getting a set's items takes two reads, one of the sets and one of the items, so the same
    // look-up appears twice with a different read refused.
    const struct
    {
        const char* refused;
        std::function<bool(Database&)> foundSomething;
    } cases[] = {
        {"LookupSets", [](Database& d) { return d.lookupSetItems(QStringLiteral("Regions")).has_value(); }},
        {"LookupSetItems", [](Database& d) { return d.lookupSetItems(QStringLiteral("Regions")).has_value(); }},
        {"Locations", [](Database& d) { return d.locationByName(QStringLiteral("Smith, John")).has_value(); }},
        {"RecordTypes", [](Database& d) { return d.recordTypeByName(QStringLiteral("Document")).has_value(); }},
        {"Caveats", [](Database& d) { return d.caveatByName(QStringLiteral("In Confidence")).has_value(); }},
        {"FieldDefinitions",
         [](Database& d) { return d.fieldDefinitionByName(QStringLiteral("Invoice Date")).has_value(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        // First run with nothing refused, to prove that the name exists. The empty answer that
        // follows can then only come from the refusal.
        ASSERT_TRUE(c.foundSomething(*db)) << db->lastError().toStdString();
        TrimContextStore::setFailingCall(QString::fromLatin1(c.refused));
        EXPECT_FALSE(c.foundSomething(*db));
        // The whole text is compared, so it must name the inner read that failed and not the
        // look-up that needed it.
        EXPECT_EQ(db->lastError(), QStringLiteral("The TRIM server refused the call ") + QLatin1String(c.refused));
        TrimContextStore::setFailingCall(QString());
    }
}

// Uses a record that is never saved and checks verify() before a title is set, with one made of
// blanks and with a proper one.
TEST_F(TrimContextSdkTest, VerifyWantsATitleAndAKnownRecordType)
{
    std::shared_ptr<Database> db = connected();
    std::unique_ptr<Record> record = db->newRecord(RecordType{0, QStringLiteral("Document")});
    EXPECT_FALSE(record->verify(nullptr));
    EXPECT_EQ(record->errorText(), QStringLiteral("The record has no title"));
    // The setter accepts blanks; verify() is what treats such a title as missing.
    ASSERT_TRUE(record->setTitle(QStringLiteral("   ")));
    EXPECT_FALSE(record->verify(nullptr));
    ASSERT_TRUE(record->setTitle(QStringLiteral("Letter")));
    EXPECT_TRUE(record->verify(nullptr));
    EXPECT_TRUE(record->errorText().isEmpty());
    EXPECT_TRUE(store.records(kDb).isEmpty()) << "verify saves nothing";
}

// Removes a record with a document, then tries one that another record names as its container.
TEST_F(TrimContextSdkTest, ARecordIsRemovedWithItsFilesUnlessItHoldsOthers)
{
    const int32_t container = addRecord(QStringLiteral("New container"), QStringLiteral("c.tif"), "c");
    std::shared_ptr<Database> db = connected();
    ASSERT_TRUE(db->removeRecord(container)) << db->lastError().toStdString();
    EXPECT_TRUE(store.records(kDb).isEmpty());
    EXPECT_EQ(storedFiles(), QStringList());
    // Removing a URI that is no longer there counts as a failure, so callers cannot take two
    // removals for two records.
    EXPECT_FALSE(db->removeRecord(container)) << "gone already";

    const int32_t full = addRecord(QStringLiteral("Full container"));
    NewRecord inside;
    inside.recordType = QStringLiteral("Document");
    inside.title = QStringLiteral("Inside");
    // This link alone makes the other record a container; nothing was set on that record itself.
    inside.containerUri = full;
    ASSERT_GT(store.addRecord(kDb, inside), 0);
    EXPECT_FALSE(db->removeRecord(full));
    EXPECT_TRUE(db->lastError().contains(QStringLiteral("contains other records"))) << db->lastError().toStdString();
    // The refused removal left both the container and the record inside it.
    EXPECT_EQ(store.records(kDb).size(), 2);
}

TEST_F(TrimContextSdkTest, SearchesListEveryMatchOfTensOfThousandsOfRecords)
{
    QString error;
    // Added in one call, as creating them singly would make the test slow. The titles run from
    // "Title 1" to "Title 33000".
    ASSERT_TRUE(store.addRecords(kDb, QStringLiteral("Document"), QStringLiteral("Title "), 33000, &error))
        << error.toStdString();
    // These three are bait for the searches below. If "_" were a wildcard, "Plan_A" would find
    // "PlanXA" too; if "%" were one, "100%" would also find titles such as "Title 100".
    addRecord(QStringLiteral("Plan_A"));
    addRecord(QStringLiteral("PlanXA"));
    addRecord(QStringLiteral("Rise 100%"));
    std::shared_ptr<Database> db = connected();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(store.recordUriByTitle(kDb, QStringLiteral("Title 33000")) > 0, true);

    // Without the dialog a search holds every record of the database.
    std::unique_ptr<RecordSearch> all = db->newRecordSearch(kSearchRecords);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->count(), 33003);
    // Indexes count from 0 and results keep the order of adding, so index 32999 is the 33000th
    // record, with matching title and number.
    std::unique_ptr<Record> last = all->item(32999);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->title(), QStringLiteral("Title 33000"));
    EXPECT_EQ(last->number(), year() + QStringLiteral("/33000"));
    // With 33003 results the last valid index is 33002.
    EXPECT_EQ(all->item(33003), nullptr);
    // Every result in order, read a page at a time, also across the pages' edges.
    int32_t misplaced = 0;
    // Mistakes are counted rather than checked one by one, so a shifted page gives one failure and
    // not thousands.
    for (int32_t i = 0; i < 33000; ++i) {
        std::unique_ptr<Record> r = all->item(i);
        if (!r || r->title() != QStringLiteral("Title ") + QString::number(i + 1)) ++misplaced;
    }
    EXPECT_EQ(misplaced, 0);
    EXPECT_EQ(all->item(33002)->title(), QStringLiteral("Rise 100%"));
    // Jumps from the last result to the first, so a page read earlier must not be mistaken for the
    // one now needed.
    EXPECT_EQ(all->item(0)->title(), QStringLiteral("Title 1")) << "back to the start";
    EXPECT_EQ(store.records(kDb).size(), 33003);
    // The fixture installs no windows, unlike the tests of the dialogs, so both calls must answer
    // by themselves without waiting for an operator.
    EXPECT_EQ(all->pickOne(nullptr), -1) << "no windows installed: nothing is picked";
    EXPECT_FALSE(all->showSearchDialog(nullptr)) << "no windows installed: the search is cancelled";

    // The criteria as the search dialog gives them.
    class Criteria final : public ClientWindows
    {
    public:
        QString text;
        // Required by the interface but not needed here, so it answers like a cancelled list.
        int32_t pickOne(QWidget*, const QString&, const QStringList&, const QList<QStringList>&) override { return -1; }
        bool editSearch(QWidget*, SearchCriteria& criteria) override
        {
            // Stands for the operator typing the text and pressing OK: the search reads the text
            // from the criteria, and returning true tells it to go ahead.
            criteria.text = text;
            return true;
        }
    } windows;
    // The SDK gets a pointer to a local object, which is why it is taken out again at the end of
    // the test.
    SetClientWindows(&windows);
    const struct
    {
        const char* text;
        int32_t count;
    } cases[] = {
        {"Title 3299", 11},        // Title 3299 and Title 32990 to 32999
        {"title 32999", 1},        // ignoring case
        {"Plan_A", 1},             // "_" is no wildcard
        {"100%", 1},               // nor is "%"
        {"/33000", 1},             // the record number
        {"", 33003},               // blank: every record
        {"no such title", 0},
    };
    for (const auto& c : cases) {
        windows.text = QString::fromUtf8(c.text);
        // A fresh search for each row, so no earlier text is still in effect. The container kind
        // does not narrow anything here: the blank text still finds all 33003 records.
        std::unique_ptr<RecordSearch> search = db->newRecordSearch(kSearchContainers);
        ASSERT_TRUE(search->showSearchDialog(nullptr)) << c.text;
        EXPECT_EQ(search->count(), c.count) << c.text;
    }
    SetClientWindows(nullptr);
}

// Puts every listed call through the same steps: refused twice while the switch is on, then
// working once it is cleared. Afterwards it tries the form of the switch that refuses a single
// call and clears itself.
TEST_F(TrimContextSdkTest, EachCallTestsMakeFailFailsUntilTheSwitchIsCleared)
{
    const int32_t uri = addRecord(QStringLiteral("Target"), QStringLiteral("target.tif"), "target");
    const int32_t spare = addRecord(QStringLiteral("Spare"));
    const QString document = file(QStringLiteral("new.tif"), "new");
    const TempFolder temp;
    std::shared_ptr<Database> db = connected();
    ASSERT_NE(db, nullptr);
    std::unique_ptr<Record> record = db->recordByUri(uri);
    std::unique_ptr<Record> container = db->recordByUri(spare);
    struct Case
    {
        const char* call;
        // Gives true when the call worked, whatever its own kind of result. It runs three times
        // per row, so it must be able to succeed again after an earlier run.
        std::function<bool()> run;
        bool recordError; // the reason is the record's error text (else the database's lastError)
    };
    // The rows share one database and one record, and Connect comes first so that its last run
    // leaves the database connected for the others. RemoveRecord adds a new record on each run,
    // because a removed one could not be removed again. Save comes last and writes what the rows
    // before it changed on the record.
    const Case cases[] = {
        {"Connect", [&] { return db->connect(); }, false},
        {"IsConnected", [&] { return db->isConnected(); }, false},
        {"RecordByUri", [&] { return db->recordByUri(uri) != nullptr; }, false},
        {"RecordByNumber", [&] { return db->recordByNumber(stored(uri).number) != nullptr; }, false},
        {"NewRecord", [&] { return db->newRecord(RecordType{documentType, QString()}) != nullptr; }, false},
        {"RemoveRecord", [&] { return db->removeRecord(addRecord(QStringLiteral("Removable"))); }, false},
        {"SetContainer", [&] { return record->setContainer(*container, true); }, true},
        {"SetFieldValue",
         [&] { return record->setFieldValue(FieldDefinition{reference, QStringLiteral("Reference"), {}}, QStringLiteral("x")); },
         true},
        {"SetProperty", [&] { return record->setProperty(101, QStringLiteral("Low")); }, true},
        {"AttachAction", [&] { return record->attachAction(*db->actionTypeByName(QStringLiteral("Review")), nullptr); }, true},
        {"AddRendition",
         [&] { return record->renditions()->add(document, kOcrRendition, QStringLiteral("OCR")) != nullptr; }, true},
        {"SetDocument", [&] { return record->setDocument(*input(document), true, false, QString()); }, true},
        {"FetchDocument",
         [&] { return !record->fetchDocument(temp.path(), false, QStringLiteral("False"), QString()).isEmpty(); }, true},
        {"Verify", [&] { return record->verify(nullptr); }, true},
        {"Save", [&] { return record->save(); }, true},
    };
    for (const Case& c : cases) {
        const QString call = QString::fromLatin1(c.call);
        TrimContextStore::setFailingCall(call);
        EXPECT_EQ(TrimContextStore::failingCall(), call);
        EXPECT_FALSE(c.run()) << c.call;
        // Calls on a record leave their reason there and calls on the database leave it on the
        // database; reading the wrong one would give an older text or none.
        const QString reason = c.recordError ? record->errorText() : db->lastError();
        EXPECT_EQ(reason, QStringLiteral("The TRIM server refused the call ") + call) << c.call;
        // A plain name keeps refusing until it is cleared, so the first refusal must not use it
        // up.
        EXPECT_FALSE(c.run()) << c.call << " keeps failing";
        TrimContextStore::setFailingCall(QString());
        EXPECT_TRUE(c.run()) << c.call << " works again: " << db->lastError().toStdString() << " / "
                             << record->errorText().toStdString();
    }
    // "Name:n": the n-th call from now fails, the others work.
    TrimContextStore::setFailingCall(QStringLiteral("Save:2"));
    // Counting starts when the switch is set: the first save passes, the second is refused and the
    // third passes again.
    EXPECT_TRUE(record->save());
    EXPECT_FALSE(record->save());
    EXPECT_TRUE(record->save());
    // The switch has emptied itself after its one refusal, so there is nothing to clear here.
    EXPECT_EQ(TrimContextStore::failingCall(), QString());
    TrimContextStore::setFailingCall(QStringLiteral("RecordByUri:1"));
    EXPECT_EQ(db->recordByUri(uri), nullptr);
    EXPECT_NE(db->recordByUri(uri), nullptr);
}

// Opens a record and a search, drops the connection under them and checks that each call reports
// the loss until the database is connected again.
TEST_F(TrimContextSdkTest, ADroppedConnectionFailsEveryCallUntilConnectedAgain)
{
    const int32_t uri = addRecord(QStringLiteral("Before the drop"), QStringLiteral("d.tif"), "d");
    std::shared_ptr<Database> db = connected();
    ASSERT_NE(db, nullptr);
    // The record and the search are made before the drop, since objects already in use are the
    // ones that must notice it.
    std::unique_ptr<Record> record = db->recordByUri(uri);
    std::unique_ptr<RecordSearch> search = db->newRecordSearch(kSearchRecords);
    ASSERT_TRUE(db->isConnected());

    // Static, so it reaches the open connections without being told which database they belong to.
    TrimContextStore::dropConnections();
    const QString lost = QString::fromLatin1(kConnectionLost);
    EXPECT_FALSE(db->isConnected());
    // Even asking whether the connection is up leaves the reason, so a caller can show it without
    // trying another call.
    EXPECT_EQ(db->lastError(), lost);
    EXPECT_EQ(db->recordByUri(uri), nullptr);
    EXPECT_EQ(db->lastError(), lost);
    EXPECT_TRUE(db->recordTypes(1).isEmpty());
    // The store does hold a record, so 0 here means that the count could not be read.
    EXPECT_EQ(search->count(), 0);
    // Changing the title is listed with the calls that need the server: it fails at once and does
    // not wait for the save to find the loss.
    const struct
    {
        const char* what;
        std::function<bool()> run;
    } recordCalls[] = {
        {"title", [&] { return record->setTitle(QStringLiteral("After")); }},
        {"save", [&] { return record->save(); }},
        {"fetch", [&] { return !record->fetchDocument(files.path(), false, QStringLiteral("False"), QString()).isEmpty(); }},
        {"verify", [&] { return record->verify(nullptr); }},
    };
    for (const auto& c : recordCalls) {
        EXPECT_FALSE(c.run()) << c.what;
        EXPECT_EQ(record->errorText(), lost) << c.what;
    }
    // The value comes from memory, and the refused change above has not altered it.
    EXPECT_EQ(record->title(), QStringLiteral("Before the drop")) << "what was read stays readable";

    // Connecting again mends it; a database object made after the drop was never affected.
    ASSERT_TRUE(db->connect());
    EXPECT_TRUE(db->isConnected());
    EXPECT_TRUE(db->lastError().isEmpty());
    // The record is opened anew after the reconnect and then changed and saved, which shows that
    // writing works again as well as reading.
    std::unique_ptr<Record> reopened = db->recordByUri(uri);
    ASSERT_NE(reopened, nullptr);
    ASSERT_TRUE(reopened->setTitle(QStringLiteral("After the drop")));
    ASSERT_TRUE(reopened->save());
    EXPECT_EQ(stored(uri).title, QStringLiteral("After the drop"));
    std::shared_ptr<Database> fresh = connected();
    EXPECT_TRUE(fresh->isConnected());
}

// Checks two ways a path could point outside the store's folder: a database id that is not a plain
// name, and a stored file path changed in the database.
TEST_F(TrimContextSdkTest, StoredPathsAndIdsNeverLeadOutOfTheStore)
{
    QString error;
    // An id with a slash, a backslash, a blank or two dots is refused when the database is added,
    // before anything could be stored under it.
    for (const char* id : {"../up", "a/b", "", "x y", "..", "C:\\evil"})
        EXPECT_FALSE(store.addDatabase(QString::fromLatin1(id), QStringLiteral("Bad"), &error)) << id;

    const int32_t uri = addRecord(QStringLiteral("Tampered"), QStringLiteral("t.tif"), "t");
    // The file really exists, so a failing fetch below is due to where it lies and not to a
    // missing file.
    const QString outside = files.write(QStringLiteral("outside.tif"), "not the store's");
    Db::Connection c;
    Db::ConnectionSettings s;
    s.database = store.databasePath();
    ASSERT_TRUE(c.open(s));
    // Paths are stored relative to the store's folder, so this one has to climb out of it to reach
    // the other temporary folder.
    const QString relative = QDir(store.folder()).relativeFilePath(outside);
    // Written through a separate connection, because the SDK itself offers no way to set such a
    // path.
    ASSERT_TRUE(c.execute(QStringLiteral("UPDATE revisions SET file = ? WHERE uri = ?"), {relative, uri}));
    std::shared_ptr<Database> db = connected();
    std::unique_ptr<Record> record = db->recordByUri(uri);
    // The record still opens; it is the fetching of its document that is refused.
    ASSERT_NE(record, nullptr);
    const TempFolder temp;
    EXPECT_EQ(record->fetchDocument(temp.path(), false, QStringLiteral("False"), QString()), QString());
    // The target folder stays empty, so no copy was made before the refusal.
    EXPECT_TRUE(QDir(temp.path()).entryList(QDir::Files).isEmpty());
}
