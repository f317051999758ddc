// The TRIM 4.3 API server stand-in over its store: connecting (a wrong password fails
// without the password in any text, and the store keeps only hashes), new records saved
// with their file and read back, containers, attributes, notes and relations, the search
// with its dialog and results, fetching a record's document, new revisions, and the calls
// tests make fail.

#include "platform/dms/trim43/Trim43Api.h"
#include "platform/dms/trim43/Trim43Store.h"
#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"
#include "support/Trim43WindowAnswers.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <gtest/gtest.h>

// Inside the namespace of the server, so that its names need no qualification here only.
namespace Trim43 {

namespace {

// The tests connect to this database. SetUp also adds "46", where tests put records and types that
// a connection to "45" must not see.
const QString kDatabase = QStringLiteral("45");
const QString kLogin = QStringLiteral("demo");
// The capital S counts: the WrongPassword case differs from this text by that one letter, so
// passwords have to be compared with their case, while logins are not.
const QString kPassword = QStringLiteral("S3cret-pass!");

// Every test gets a fresh fixture, so its store starts without records and uris count from 1
// again; some tests rely on those numbers. The application is created but not connected: a test
// that needs a connection calls connect() first.
class Trim43ApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(store.create(&error)) << error.toStdString();
        ASSERT_TRUE(store.addDatabase(kDatabase, &error)) << error.toStdString();
        ASSERT_TRUE(store.addDatabase(QStringLiteral("46"), &error)) << error.toStdString();
        // The user is added to "45" alone; the UserOfAnotherDatabase case depends on "46" not
        // knowing this login.
        ASSERT_TRUE(store.addUser(kDatabase, kLogin, kPassword, &error)) << error.toStdString();
        // Document is added before File, and the record type picker test expects the list in this
        // order.
        ASSERT_TRUE(store.addRecordType(kDatabase, QStringLiteral("Document"), &documentType, &error));
        ASSERT_TRUE(store.addRecordType(kDatabase, QStringLiteral("File"), &fileType, &error));
        // CreateApplication is given no path, so the store has to be made the current one before
        // it is called; without a configured store it returns null.
        ASSERT_TRUE(store.makeCurrent(&error)) << error.toStdString();
        app = CreateApplication(&error);
        ASSERT_NE(app, nullptr) << error.toStdString();
    }
    // The failing call is static state that would outlive the fixture. It is cleared here because
    // TearDown also runs when an ASSERT has ended a test early, so the next test does not inherit
    // the failure.
    void TearDown() override { Trim43Store::setFailingCall(QString()); }

    void connect()
    {
        // An ASSERT inside a helper leaves the helper alone, not the test: after a failed
        // connection the test body still runs on and reports follow-up failures, so the first
        // message is the one to read.
        ASSERT_TRUE(app->Connect(kLogin, kPassword, kDatabase)) << app->lastErrorText().toStdString();
    }
    // Writes a picture among the input files and returns its path. Files whose contents a test
    // compares get different seeds, such as 1 and 2 in the GETDOCUMENT test; the default does
    // where the contents do not matter.
    QString tiff(const QString& name, int seed = 1)
    {
        const QString path = files.file(name);
        EXPECT_TRUE(TiffTestFiles::writeBilevel(path, {seed}));
        return path;
    }
    // Puts a record straight into the store, past the application. It therefore needs no
    // connection, can write to a database the user is not connected to, and works while an API
    // call is set to fail. The type is File, whereas records made through the application in these
    // tests are of type Document.
    int32_t addRecord(const QString& title, const QString& file = QString(), bool checkedOut = false,
                      const QString& database = kDatabase)
    {
        NewRecord record;
        record.database = database;
        record.recordType = QStringLiteral("File");
        record.title = title;
        record.file = file;
        record.checkedOut = checkedOut;
        int32_t uri = 0;
        QString error;
        EXPECT_TRUE(store.addRecord(record, &uri, &error)) << error.toStdString();
        return uri;
    }
    // Reads the record back from the store and not from a Record object, so a test sees what was
    // really saved and not what the object still holds in memory. The check is an EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    StoredRecord stored(int32_t uri)
    {
        StoredRecord record;
        EXPECT_TRUE(store.record(uri, &record)) << uri;
        return record;
    }

    TempFolder folder;
    // Input files are kept apart from the store's folder, so a test can check that the store's
    // documents folder is empty without meeting its own inputs.
    TempFolder files;
    // Must stay declared after folder, whose path its initializer uses. Members are destroyed in
    // reverse order, so the application goes first, then the store, then the folders on disk.
    Trim43Store store{folder.file(QStringLiteral("trim43"))};
    int32_t documentType = 0;
    int32_t fileType = 0;
    std::unique_ptr<Application> app;
};

// One connection attempt and its outcome. A null errorPart means success; otherwise it is a piece
// of the error text to look for.
struct ConnectCase
{
    const char* name;
    const char* login;
    const char* password;
    const char* database;
    const char* failingCall;
    const char* errorPart; // nullptr: connects
};

// GoogleTest finds this function through the namespace of the argument. Without it a failing case
// would be printed as the raw bytes of the struct, mostly pointers.
void PrintTo(const ConnectCase& c, std::ostream* os)
{
    *os << c.name;
}

class Trim43ApiConnect : public Trim43ApiTest, public testing::WithParamInterface<ConnectCase>
{
};

} // namespace

TEST_P(Trim43ApiConnect, ConnectsOnlyWithTheRightLoginPasswordAndDatabase)
{
    const ConnectCase& c = GetParam();
    // Set after SetUp has created the application, so the failure can hit nothing before the
    // Connect below.
    Trim43Store::setFailingCall(QString::fromLatin1(c.failingCall));
    const QString password = QString::fromLatin1(c.password);

    const bool connected =
        app->Connect(QString::fromLatin1(c.login), password, QString::fromLatin1(c.database));

    EXPECT_EQ(connected, c.errorPart == nullptr);
    if (c.errorPart) {
        EXPECT_TRUE(app->lastErrorText().contains(QString::fromLatin1(c.errorPart)))
            << app->lastErrorText().toStdString();
        // Every string contains the empty string, so for the EmptyPassword case the check below
        // would fail whatever the error text says.
        if (!password.isEmpty()) {
            EXPECT_FALSE(app->lastErrorText().contains(password));
        }
        // Without a connection nothing is found.
        EXPECT_EQ(app->RecordTypeByUri(documentType)->uri(), 0);
        EXPECT_FALSE(app->lastErrorText().isEmpty());
    } else {
        EXPECT_TRUE(app->lastErrorText().isEmpty()) << app->lastErrorText().toStdString();
        EXPECT_EQ(app->RecordTypeByUri(documentType)->name(), QStringLiteral("Document"));
    }
}

// A wrong password, an unknown user and a user of another database expect the same text, so the
// message does not tell which part was wrong. RefusedByTheServer uses the right login and
// password, leaving the failing call as the sole reason. The lambda turns the case names into test
// names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Trim43ApiConnect,
    testing::Values(
        ConnectCase{"RightPassword", "demo", "S3cret-pass!", "45", "", nullptr},
        ConnectCase{"LoginInAnyCase", "DEMO", "S3cret-pass!", "45", "", nullptr},
        ConnectCase{"WrongPassword", "demo", "s3cret-pass!", "45", "", "the login or the password is wrong"},
        ConnectCase{"EmptyPassword", "demo", "", "45", "", "the login or the password is wrong"},
        ConnectCase{"UnknownUser", "guest", "S3cret-pass!", "45", "", "the login or the password is wrong"},
        ConnectCase{"UserOfAnotherDatabase", "demo", "S3cret-pass!", "46", "",
                    "the login or the password is wrong"},
        ConnectCase{"UnknownDatabase", "demo", "S3cret-pass!", "99", "", "\"99\" is not known"},
        ConnectCase{"RefusedByTheServer", "demo", "S3cret-pass!", "45", "Connect",
                    "refused the call Connect"}),
    [](const testing::TestParamInfo<ConnectCase>& info) { return std::string(info.param.name); });

TEST_F(Trim43ApiTest, TheStoreKeepsNoPasswordButASaltedHash)
{
    QString error;
    // Same login and password as the user SetUp added to "45", so a hash made from the password
    // alone would come out equal for both.
    ASSERT_TRUE(store.addUser(QStringLiteral("46"), kLogin, kPassword, &error));
    const QString users = store.usersTableText();
    EXPECT_FALSE(users.contains(kPassword)) << users.toStdString();
    // The same password of two users gives two hashes.
    const QStringList lines = users.split(u'\n', Qt::SkipEmptyParts);
    // Two users give six lines, so the third line of each user is at index 2 and 5. The ASSERT
    // also keeps those two indexes within the list.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_NE(lines[2], lines[5]);
    // The raw bytes of the database file are searched as well, since the table text could leave
    // out something the file still holds.
    QFile file(store.databasePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(kPassword.toUtf8()));
}

TEST_F(Trim43ApiTest, WithoutItsStoreTheServerIsNotThere)
{
    QString error;
    // The fixture's application was created before this and does not matter here; the test is
    // about a new one asked for once the configuration is gone.
    ASSERT_TRUE(Trim43Store::unconfigure(&error));
    EXPECT_EQ(CreateApplication(&error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("not set up"))) << error.toStdString();
}

TEST_F(Trim43ApiTest, ANewRecordIsSavedWithItsFileAndReadBack)
{
    connect();
    const int32_t container = addRecord(QStringLiteral("Board minutes"));
    std::unique_ptr<RecordType> type = app->RecordTypeByUri(documentType);
    std::unique_ptr<Record> record = app->NewRecord(*type);
    // Uri 0 stands for a record that is not saved yet; the save gives it its real one.
    EXPECT_EQ(record->uri(), 0);
    EXPECT_TRUE(record->SetTitle(QStringLiteral("Minutes 12 May")));
    ASSERT_TRUE(record->SetContainer(container, true)) << record->ErrorMessage().toStdString();
    record->SetDate(QStringLiteral("12/05/2026"));
    EXPECT_TRUE(record->SETATTRIBUTE(QStringLiteral("Remarks"), QStringLiteral("first")));
    // Attribute names match in any case: "Remarks" and "REMARKS" are one attribute, and the later
    // value replaces the earlier. The checks below expect one attribute with the value "second",
    // found under "remarks".
    EXPECT_TRUE(record->SETATTRIBUTE(QStringLiteral("REMARKS"), QStringLiteral("second")));
    EXPECT_TRUE(record->SetNotes(QStringLiteral("''stamp\r\n\r\n"), true, false));
    const QString file = tiff(QStringLiteral("minutes.tif"), 7);

    ASSERT_TRUE(record->SaveWithFile(nullptr, file, false)) << record->ErrorMessage().toStdString();

    // Uris rise in the order records are added, and the container was added first.
    ASSERT_GT(record->uri(), container);
    EXPECT_TRUE(record->ErrorMessage().isEmpty());
    const StoredRecord saved = stored(record->uri());
    EXPECT_EQ(saved.recordType, QStringLiteral("Document"));
    EXPECT_EQ(saved.title, QStringLiteral("Minutes 12 May"));
    EXPECT_EQ(saved.containerUri, container);
    EXPECT_EQ(saved.dateText, QStringLiteral("12/05/2026"));
    EXPECT_EQ(saved.attribute(QStringLiteral("remarks")), QStringLiteral("second"));
    EXPECT_EQ(saved.attributes.size(), 1);
    // Notes come back character for character, with the leading quotes and the blank line at the
    // end.
    EXPECT_EQ(saved.notes, QStringLiteral("''stamp\r\n\r\n"));
    EXPECT_EQ(saved.number, record->number());
    EXPECT_EQ(saved.name, saved.number);
    // The number ends with a slash and the uri filled up with zeros to four digits. Here the
    // container has uri 1 and the new record uri 2, so the ending is "/0002".
    EXPECT_TRUE(saved.number.endsWith(QStringLiteral("/%1").arg(record->uri(), 4, 10, QLatin1Char('0'))))
        << saved.number.toStdString();
    ASSERT_EQ(saved.revisions.size(), 1);
    // A stored revision is the path of the store's own file, so the pictures are compared by
    // fingerprint and not by name.
    EXPECT_EQ(TiffTestFiles::fingerprints(saved.revisions[0]), TiffTestFiles::fingerprints(file));
    EXPECT_TRUE(record->IsElectronic());
}

// Three saves fail at different points: the input file does not exist, the server refuses the
// call, or the operator declines the confirmation. After each one the record must still have uri 0
// and the store must hold no record.
TEST_F(Trim43ApiTest, ARefusedOrImpossibleSaveLeavesNothingInTheStore)
{
    connect();
    std::unique_ptr<RecordType> type = app->RecordTypeByUri(documentType);
    const QString file = tiff(QStringLiteral("a.tif"));
    struct Case
    {
        const char* name;
        QString file;
        const char* failing;
        bool confirm;
        const char* errorPart;
    };
    const Case cases[] = {
        {"MissingFile", files.file(QStringLiteral("missing.tif")), "", false, "does not exist"},
        {"Refused", file, "SaveWithFile", false, "refused the call SaveWithFile"},
        {"ConfirmationRefused", file, "", true, "the operator cancelled"},
    };
    Trim43WindowAnswers answers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Trim43Store::setFailingCall(QString::fromLatin1(c.failing));
        // Answers the confirmation window in place of an operator. It matters in the last case,
        // the one that asks for confirmation.
        answers.confirm(false);
        std::unique_ptr<Record> record = app->NewRecord(*type);
        EXPECT_TRUE(record->SetTitle(QStringLiteral("x")));
        EXPECT_FALSE(record->SaveWithFile(nullptr, c.file, c.confirm));
        EXPECT_TRUE(record->ErrorMessage().contains(QString::fromLatin1(c.errorPart)))
            << record->ErrorMessage().toStdString();
        EXPECT_EQ(record->uri(), 0);
        EXPECT_TRUE(store.records().isEmpty());
    }
    Trim43Store::setFailingCall(QString());
    // A failed save must not leave a copied file behind either, which the record list alone would
    // not show.
    EXPECT_TRUE(QDir(folder.file(QStringLiteral("trim43/documents"))).isEmpty());
}

TEST_F(Trim43ApiTest, TheConfirmationShowsTheRecordsDetails)
{
    connect();
    const int32_t container = addRecord(QStringLiteral("Board"));
    Trim43WindowAnswers answers;
    answers.confirm(true);
    // The record type is a temporary that is destroyed at the end of this statement, so a Record
    // must not hold on to a reference to it.
    std::unique_ptr<Record> record = app->NewRecord(*app->RecordTypeByUri(documentType));
    EXPECT_TRUE(record->SetTitle(QStringLiteral("Minutes")));
    EXPECT_TRUE(record->SetContainer(container, true));
    const QString file = tiff(QStringLiteral("m.tif"));

    ASSERT_TRUE(record->SaveWithFile(nullptr, file, true)) << record->ErrorMessage().toStdString();

    ASSERT_EQ(answers.confirmed.size(), 1);
    EXPECT_EQ(answers.confirmed[0].recordType, QStringLiteral("Document"));
    EXPECT_EQ(answers.confirmed[0].title, QStringLiteral("Minutes"));
    // The window names the container by its number, not by the uri that SetContainer was given.
    EXPECT_EQ(answers.confirmed[0].container, stored(container).number);
    EXPECT_EQ(answers.confirmed[0].file, file);
}

TEST_F(Trim43ApiTest, AContainerOrRelationMustBeARecordOfTheDatabase)
{
    connect();
    const int32_t elsewhere =
        addRecord(QStringLiteral("Other database"), QString(), false, QStringLiteral("46"));
    std::unique_ptr<Record> record = app->NewRecord(*app->RecordTypeByUri(documentType));
    // An unknown uri, a record of database "46" and zero get the same answer, so a caller cannot
    // learn from it that a record exists in another database.
    for (const int32_t uri : {999, elsewhere, 0}) {
        EXPECT_FALSE(record->SetContainer(uri, true)) << uri;
        EXPECT_TRUE(record->ErrorMessage().contains(QStringLiteral("no container"))) << uri;
    }
    EXPECT_FALSE(record->Relate(999, 0));
    EXPECT_FALSE(record->Lookup(elsewhere));
    // The container added next is a valid one, so the refusal is the one thing that can make
    // SetContainer fail. Adding it still works because addRecord does not go through the failing
    // call.
    Trim43Store::setFailingCall(QStringLiteral("SetContainer"));
    const int32_t container = addRecord(QStringLiteral("Board"));
    EXPECT_FALSE(record->SetContainer(container, true));
    EXPECT_TRUE(record->ErrorMessage().contains(QStringLiteral("refused")))
        << record->ErrorMessage().toStdString();
}

TEST_F(Trim43ApiTest, ARelationIsKeptAtTheNextSave)
{
    connect();
    const int32_t main = addRecord(QStringLiteral("Main"), tiff(QStringLiteral("main.tif")));
    std::unique_ptr<Record> rendition = app->NewRecord(*app->RecordTypeByUri(documentType));
    EXPECT_TRUE(rendition->SetTitle(QStringLiteral("OCR")));
    ASSERT_TRUE(rendition->SaveWithFile(nullptr, files.write(QStringLiteral("main_OCR.TXT"), "text"), false));
    ASSERT_TRUE(rendition->Relate(main, 0));
    // Relate has succeeded, but the relation is held in the Record object until Save, just like
    // the notes set next; dropping the object before that would lose both.
    EXPECT_TRUE(stored(rendition->uri()).related.isEmpty());
    EXPECT_TRUE(rendition->SetNotes(QStringLiteral("n"), true, false));

    ASSERT_TRUE(rendition->Save());

    const StoredRecord saved = stored(rendition->uri());
    EXPECT_EQ(saved.related, QList<int32_t>{main});
    EXPECT_EQ(saved.notes, QStringLiteral("n"));
    // The store writes the file extension in lower case: "main_OCR.TXT" is kept under a name
    // ending in ".txt". With value(0) an empty list gives an empty string and a failed check
    // instead of a crash.
    EXPECT_TRUE(saved.revisions.value(0).endsWith(QStringLiteral(".txt")));
}

TEST_F(Trim43ApiTest, TheSearchFindsRecordsOfTheDatabaseByNumberOrTitle)
{
    connect();
    // The records get the uris 1 to 5 in the order added, and 4 is the one in database "46". The
    // literal numbers in the cases below depend on this order, so a record added in between would
    // shift them.
    const int32_t minutes = addRecord(QStringLiteral("Board minutes"));
    const int32_t agenda = addRecord(QStringLiteral("Board agenda"), tiff(QStringLiteral("a.tif")));
    addRecord(QStringLiteral("Invoice"));
    addRecord(QStringLiteral("Board elsewhere"), QString(), false, QStringLiteral("46"));
    addRecord(QStringLiteral("100% board"));
    Trim43WindowAnswers answers;
    struct Case
    {
        std::optional<QString> text;
        QList<int32_t> found;
    };
    // The lists are compared with their order, so results must come by rising uri. "BOARD" finds
    // 1, 2 and 5 whatever the case of the title. "%" and "_" are plain characters and not
    // wildcards: "%" finds just "100% board", and "_oard" finds nothing although "Board" would fit
    // it as a pattern.
    const Case cases[] = {
        {QStringLiteral("board m"), {minutes}}, {QStringLiteral("BOARD"), {minutes, agenda, 5}},
        {stored(agenda).number, {agenda}},      {QStringLiteral("%"), {5}},
        {QStringLiteral("_oard"), {}},          {QStringLiteral(""), {1, 2, 3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or(QStringLiteral("(cancelled)")).toStdString());
        std::unique_ptr<Search> search = app->NewSearch();
        // The answer has to be in place before Edit, which opens the dialog and takes it. After
        // that the order is Edit, start, Fill.
        answers.search(c.text);
        ASSERT_TRUE(search->Edit(nullptr));
        ASSERT_TRUE(search->start());
        std::unique_ptr<SearchResults> results = app->NewSearchResults();
        ASSERT_TRUE(search->Fill(*results));
        QList<int32_t> found;
        for (int32_t i = 0; i < results->Count(); ++i)
            found << results->ItemUri(i);
        EXPECT_EQ(found, c.found);
        // An index one past the end gives 0 instead of failing.
        EXPECT_EQ(results->ItemUri(results->Count()), 0);
    }
    // A cancelled search dialog runs nothing.
    std::unique_ptr<Search> cancelled = app->NewSearch();
    // No text stands for a dialog the operator cancelled, after which start refuses to run.
    answers.search(std::nullopt);
    EXPECT_FALSE(cancelled->Edit(nullptr));
    EXPECT_FALSE(cancelled->start());
}

TEST_F(Trim43ApiTest, PickOneListsTheFoundRecordsAndGivesThePickedUri)
{
    connect();
    addRecord(QStringLiteral("Board minutes"));
    const int32_t agenda = addRecord(QStringLiteral("Board agenda"));
    addRecord(QStringLiteral("Invoice"));
    Trim43WindowAnswers answers;
    std::unique_ptr<Search> search = app->NewSearch();
    answers.search(QStringLiteral("board"));
    ASSERT_TRUE(search->Edit(nullptr));
    answers.pick(stored(agenda).number);

    // PickOne works straight after Edit, with no start or Fill by the caller. The answer names the
    // record by its number, and the result is its uri.
    EXPECT_EQ(search->PickOne(nullptr), agenda);
    // The first record added has uri 1, the minutes. The invoice does not match the search and
    // must not be listed.
    EXPECT_EQ(answers.pickListed, (QStringList{stored(1).number, stored(agenda).number}));
    answers.pick(QString());
    EXPECT_EQ(search->PickOne(nullptr), 0) << "cancelled";
}

TEST_F(Trim43ApiTest, TheRecordTypePickerListsTheDatabasesTypes)
{
    connect();
    QString error;
    ASSERT_TRUE(store.addRecordType(QStringLiteral("46"), QStringLiteral("Elsewhere"), nullptr, &error));
    Trim43WindowAnswers answers;
    answers.recordType(QStringLiteral("File"));
    // Uri 0 gives an empty record type object, which Pick then fills with the chosen type.
    std::unique_ptr<RecordType> type = app->RecordTypeByUri(0);

    ASSERT_TRUE(type->Pick(nullptr, true));
    EXPECT_EQ(type->uri(), fileType);
    EXPECT_EQ(type->displayName(), QStringLiteral("File"));
    EXPECT_EQ(answers.recordTypesListed, (QStringList{QStringLiteral("Document"), QStringLiteral("File")}));
    // The one answer went to the first picker; this one has none and counts as cancelled.
    EXPECT_FALSE(app->RecordTypeByUri(0)->Pick(nullptr, true)) << "cancelled";
    // An unknown uri gives an object with uri 0 and never a null pointer, so callers test uri()
    // and read the reason from the application.
    EXPECT_EQ(app->RecordTypeByUri(12345)->uri(), 0);
    EXPECT_TRUE(app->lastErrorText().contains(QStringLiteral("no record type")))
        << app->lastErrorText().toStdString();
    // Called for its effect on the error text: a call that succeeds clears what the failed one
    // before it left.
    app->RecordTypeByUri(fileType);
    EXPECT_TRUE(app->lastErrorText().isEmpty());
}

TEST_F(Trim43ApiTest, GetDocumentCopiesTheLatestRevisionIntoTheFolderGiven)
{
    connect();
    const QString first = tiff(QStringLiteral("first.tif"), 1);
    const int32_t uri = addRecord(QStringLiteral("Scanned"), first);
    const int32_t paper = addRecord(QStringLiteral("Paper only"));
    std::unique_ptr<Record> record = app->RecordByUri(uri);
    ASSERT_EQ(record->uri(), uri);
    TempFolder into;

    const QString copy = record->GETDOCUMENT(into.path(), false, false, QString());

    EXPECT_EQ(QFileInfo(copy).absolutePath(), QFileInfo(into.path()).absoluteFilePath());
    EXPECT_EQ(TiffTestFiles::fingerprints(copy), TiffTestFiles::fingerprints(first));
    // A new revision is what the next fetch gives.
    const QString second = tiff(QStringLiteral("second.tif"), 2);
    ASSERT_TRUE(record->SetDocument(second, true, false, QStringLiteral("notes of 2")))
        << record->ErrorMessage().toStdString();
    // "%TEMP%" is accepted as a folder and stands for the system's temporary folder, as the check
    // below shows.
    const QString again = record->GETDOCUMENT(QStringLiteral("%TEMP%"), true, false, QString());
    // This copy lies in the shared temporary folder, which no TempFolder cleans up, so the guard
    // removes it however the test ends.
    const auto removeAgain = qScopeGuard([&] { QFile::remove(again); });
    EXPECT_EQ(QFileInfo(again).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_EQ(TiffTestFiles::fingerprints(again), TiffTestFiles::fingerprints(second));
    // Notes are kept one per revision in the order of the revisions; the file the record was
    // created with has an empty one.
    EXPECT_EQ(stored(uri).revisionNotes, (QStringList{QString(), QStringLiteral("notes of 2")}));

    std::unique_ptr<Record> none = app->RecordByUri(paper);
    EXPECT_TRUE(none->GETDOCUMENT(into.path(), false, false, QString()).isEmpty());
    EXPECT_TRUE(none->ErrorMessage().contains(QStringLiteral("no electronic document")));
    // The target folder must already exist: a missing one gives an empty path.
    EXPECT_TRUE(record->GETDOCUMENT(into.file(QStringLiteral("missing")), false, false, QString()).isEmpty());
}

TEST_F(Trim43ApiTest, SetDocumentGivesARecordItsFirstDocumentOrANewRevision)
{
    connect();
    const int32_t paper = addRecord(QStringLiteral("Paper"));
    const int32_t scanned = addRecord(QStringLiteral("Scanned"), tiff(QStringLiteral("s.tif"), 1));
    const QString file = tiff(QStringLiteral("new.tif"), 3);
    struct Case
    {
        int32_t uri;
        bool newRevision;
        bool ok;
        int revisions;
    };
    // A record with a document takes only a new revision.
    for (const Case& c :
         {Case{scanned, false, false, 1}, Case{paper, false, true, 1}, Case{scanned, true, true, 2}}) {
        // A new object for each row, so the notes left pending by the refused call are not carried
        // into a later save.
        std::unique_ptr<Record> record = app->RecordByUri(c.uri);
        EXPECT_TRUE(record->SetNotes(QStringLiteral("stamp"), true, false));
        EXPECT_EQ(record->SetDocument(file, c.newRevision, false, QStringLiteral("n")), c.ok) << c.uri;
        EXPECT_EQ(stored(c.uri).revisions.size(), c.revisions) << c.uri;
        // The record is saved with the document.
        EXPECT_EQ(stored(c.uri).notes == QStringLiteral("stamp"), c.ok) << c.uri;
    }
    // A record that was never saved has no place in the store to attach a document to, so
    // SetDocument fails even for a first document.
    std::unique_ptr<Record> unsaved = app->NewRecord(*app->RecordTypeByUri(documentType));
    EXPECT_FALSE(unsaved->SetDocument(file, false, false, QString()));
}

TEST_F(Trim43ApiTest, AFailingCallFailsAfterTheCallsThatStillSucceed)
{
    connect();
    std::unique_ptr<RecordType> type = app->RecordTypeByUri(documentType);
    const QString file = tiff(QStringLiteral("a.tif"));
    // The number is how many calls still succeed before the failures start. It counts across
    // Record objects: the first record uses up the one success, and the second fails each time
    // until the failing call is cleared.
    Trim43Store::setFailingCall(QStringLiteral("SaveWithFile"), 1);
    std::unique_ptr<Record> first = app->NewRecord(*type);
    std::unique_ptr<Record> second = app->NewRecord(*type);
    EXPECT_TRUE(first->SaveWithFile(nullptr, file, false));
    EXPECT_FALSE(second->SaveWithFile(nullptr, file, false));
    EXPECT_FALSE(second->SaveWithFile(nullptr, file, false));
    Trim43Store::setFailingCall(QString());
    // The same object is saved after two refusals, so a failed save must leave it usable.
    EXPECT_TRUE(second->SaveWithFile(nullptr, file, false));
    EXPECT_EQ(store.records().size(), 2);
}

TEST_F(Trim43ApiTest, LookupLoadsARecordAndTellsItsState)
{
    connect();
    const int32_t out = addRecord(QStringLiteral("Out"), tiff(QStringLiteral("o.tif")), true);
    std::unique_ptr<Record> record = app->RecordByUri(0);
    EXPECT_EQ(record->uri(), 0);
    ASSERT_TRUE(record->Lookup(out));
    EXPECT_TRUE(record->CheckedOut());
    EXPECT_TRUE(record->IsElectronic());
    EXPECT_EQ(record->Title(), QStringLiteral("Out"));
    EXPECT_EQ(record->numberShown(), record->number());
    EXPECT_FALSE(record->Lookup(out + 100));
    EXPECT_EQ(record->uri(), out) << "a failed look-up keeps the record loaded";
    // RecordByUri reports a failure through the application's error text, while Lookup reports it
    // through the record's own ErrorMessage.
    app->RecordByUri(out + 100);
    EXPECT_FALSE(app->lastErrorText().isEmpty());
}

// A look-up tells a record that is not there (or not this user's) from a call the server
// refused, so a caller never takes a refusal for a record that is gone.
TEST_F(Trim43ApiTest, ALookupTellsARecordNotThereFromARefusedCall)
{
    connect();
    const int32_t there = addRecord(QStringLiteral("There"));
    struct Case
    {
        const char* name;
        int32_t uri;
        const char* failing;
        bool found;
        bool missing;
        QString reason;
    };
    // With one record in the store its uri is 1, so the second row asks for 101 and expects "There
    // is no record of uri 101". A refused call finds nothing either, but must not report the
    // record as missing.
    const Case cases[] = {
        {"Found", there, "", true, false, QString()},
        {"NotThere", there + 100, "", false, true,
         QStringLiteral("There is no record of uri %1").arg(there + 100)},
        {"Refused", there, "Lookup", false, false,
         QStringLiteral("The TRIM API server refused the call Lookup")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created before the failing call is set, so the refusal meets the Lookup under test and
        // not the making of the object.
        std::unique_ptr<Record> record = app->RecordByUri(0);
        Trim43Store::setFailingCall(QString::fromLatin1(c.failing));
        // Starts as the opposite of the expected value, so the check fails if Lookup leaves the
        // flag unwritten, also when the record is found.
        bool missing = !c.missing;
        EXPECT_EQ(record->Lookup(c.uri, &missing), c.found);
        Trim43Store::setFailingCall(QString());
        EXPECT_EQ(missing, c.missing);
        EXPECT_EQ(record->ErrorMessage(), c.reason);
    }
}

TEST_F(Trim43ApiTest, ARecordHiddenFromTheUserIsCountedWithTheUriZero)
{
    connect();
    // Filled in by hand because the addRecord helper has no way to mark a record as restricted.
    NewRecord hidden;
    hidden.database = kDatabase;
    hidden.recordType = QStringLiteral("File");
    hidden.title = QStringLiteral("Board secrets");
    hidden.restricted = true;
    int32_t hiddenUri = 0;
    QString error;
    ASSERT_TRUE(store.addRecord(hidden, &hiddenUri, &error)) << error.toStdString();
    const int32_t open = addRecord(QStringLiteral("Board minutes"));
    Trim43WindowAnswers answers;
    answers.search(QStringLiteral("board"));
    std::unique_ptr<Search> search = app->NewSearch();
    ASSERT_TRUE(search->Edit(nullptr) && search->start());
    std::unique_ptr<SearchResults> results = app->NewSearchResults();
    ASSERT_TRUE(search->Fill(*results));

    // The hidden record keeps its place in the results, but its uri reads 0. A loop over results
    // must therefore run up to Count and skip zeros, not stop at the first one.
    EXPECT_EQ(results->Count(), 2);
    EXPECT_EQ(results->ItemUri(0), 0);
    EXPECT_EQ(results->ItemUri(1), open);
    // Knowing the uri does not help: the look-up fails as well.
    EXPECT_FALSE(app->RecordByUri(0)->Lookup(hiddenUri));
    answers.pick(stored(open).number);
    EXPECT_EQ(search->PickOne(nullptr), open);
    // Unlike the results, the picker leaves the hidden record out altogether.
    EXPECT_EQ(answers.pickListed, QStringList{stored(open).number});
}

} // namespace Trim43
