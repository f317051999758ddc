// The TRIM Context store as tests and demos fill it: what it refuses (unknown databases,
// missing files, taken numbers, ids that cannot name a folder), records added with their
// document read back, and a store kept as it is when made again.

#include "platform/dms/trim_context/TrimContextSdk.h"
#include "platform/dms/trim_context/TrimContextStore.h"
#include "support/TempFolder.h"

#include <QDate>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

using namespace TrimContext;

namespace {

// Each test starts on a fresh store in its own temporary folder, which SetUp creates and gives a
// database TD with the record type Document. One test runs a table of calls that must fail,
// matches each reason text, then checks that the store holds no more than before. The other adds a
// container and a record inside it, compares the stored fields and file, repeats the set-up calls
// on the filled store, and finally reads it through DatabaseList as a client would.
class TrimContextStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(store.create(&error)) << error.toStdString();
        ASSERT_TRUE(store.addDatabase(QStringLiteral("TD"), QStringLiteral("Training"), &error)) << error.toStdString();
        ASSERT_GT(store.addRecordType(QStringLiteral("TD"), QStringLiteral("Document")), 0);
    }

    TempFolder folder;
    TempFolder files;
    // Declared after folder because its initializer calls folder.file(), and members are built in
    // declaration order.
    TrimContextStore store{folder.file(QStringLiteral("trim"))};
};

} // namespace

TEST_F(TrimContextStoreTest, WhatTheStoreRefuses)
{
    NewRecord numbered;
    numbered.recordType = QStringLiteral("Document");
    numbered.title = QStringLiteral("Numbered");
    numbered.number = QStringLiteral("TD/1");
    // Takes the number TD/1, so the later td/1 case has something to clash with. It is also the
    // one record counted at the end.
    ASSERT_GT(store.addRecord(QStringLiteral("TD"), numbered), 0);

    struct Case
    {
        const char* what;
        // The lambdas capture by reference, so error and numbered must outlive the table. Calls
        // that return an id are compared with 0, the value for a refusal.
        std::function<bool()> add; // true when the store took it
        const char* reason;        // in lastError() or the error text
    };
    QString error;
    const Case cases[] = {
        {"a database id with a path in it",
         [&] { return store.addDatabase(QStringLiteral("../TD"), QStringLiteral("x"), &error); }, "is not a database id"},
        {"a look-up item of an unknown database",
         [&] { return store.addLocation(QStringLiteral("XX"), QStringLiteral("Desk")) != 0; }, "no database XX"},
        {"a record of an unknown database",
         [&] {
             NewRecord r;
             r.recordType = QStringLiteral("Document");
             return store.addRecord(QStringLiteral("XX"), r, &error) != 0;
         },
         "no database XX"},
        {"a record whose document is missing",
         [&] {
             NewRecord r;
             r.recordType = QStringLiteral("Document");
             r.file = files.file(QStringLiteral("missing.tif"));
             return store.addRecord(QStringLiteral("TD"), r, &error) != 0;
         },
         "No file"},
        {"a number taken (ignoring case)",
         [&] {
             // Copying the accepted record leaves the number as the only ground for refusal. The
             // expected text has td/1 in lower case, and the match is case-sensitive, so the
             // message must quote the number as it was given.
             NewRecord r = numbered;
             r.number = QStringLiteral("td/1");
             return store.addRecord(QStringLiteral("TD"), r, &error) != 0;
         },
         "numbered td/1"},
        {"many records for an unknown database",
         [&] { return store.addRecords(QStringLiteral("XX"), QStringLiteral("Document"), QStringLiteral("T"), 3, &error); },
         "no database XX"},
    };
    for (const Case& c : cases) {
        // All cases share this string. Without the clear, the addLocation case, which passes no
        // error pointer, would be checked against the text left by the database id case.
        error.clear();
        EXPECT_FALSE(c.add()) << c.what;
        const QString reason = error.isEmpty() ? store.lastError() : error;
        EXPECT_TRUE(reason.contains(QString::fromLatin1(c.reason))) << c.what << ": " << reason.toStdString();
    }
    EXPECT_EQ(store.records(QStringLiteral("TD")).size(), 1) << "nothing was added";
    EXPECT_EQ(store.storedFiles(), QStringList());
    StoredRecord none;
    EXPECT_FALSE(store.record(QStringLiteral("TD"), 999, &none));
    EXPECT_EQ(store.recordUriByTitle(QStringLiteral("TD"), QStringLiteral("Nothing")), 0);
}

TEST_F(TrimContextStoreTest, RecordsAddedWithTheirDocumentAreReadBack)
{
    NewRecord r;
    r.recordType = QStringLiteral("Document");
    r.title = QStringLiteral("Scanned letter");
    r.notes = QStringLiteral("from the post room");
    r.file = files.write(QStringLiteral("letter.pdf"), "%PDF letter");
    r.checkedOutTo = QStringLiteral("jsmith");
    // Added before the letter for two reasons: its uri goes into r.containerUri, and it uses up
    // the first automatic number.
    const int32_t container = store.addRecord(QStringLiteral("TD"), NewRecord{QStringLiteral("Document"),
                                                                              QStringLiteral("Box"), {}, 0, {}, {}, {}});
    ASSERT_GT(container, 0);
    r.containerUri = container;
    QString error;
    const int32_t uri = store.addRecord(QStringLiteral("TD"), r, &error);
    ASSERT_GT(uri, 0) << error.toStdString();
    EXPECT_EQ(store.recordUriByTitle(QStringLiteral("TD"), QStringLiteral("Scanned letter")), uri);

    StoredRecord s;
    ASSERT_TRUE(store.record(QStringLiteral("TD"), uri, &s));
    // With no number given, the store makes one from the year and a five-digit count. The box came
    // first, so in 2031 the letter would be 2031/00002.
    EXPECT_EQ(s.number, QString::number(QDate::currentDate().year()) + QStringLiteral("/00002"));
    EXPECT_EQ(s.notes, QStringLiteral("from the post room"));
    EXPECT_EQ(s.containerUri, container);
    EXPECT_EQ(s.checkedOutTo, QStringLiteral("jsmith"));
    EXPECT_TRUE(s.dateCreated.isValid());
    // Must be fatal on failure, since the next lines index revisions[0].
    ASSERT_EQ(s.revisions.size(), 1);
    EXPECT_EQ(QFileInfo(s.revisions[0]).fileName(), QStringLiteral("letter.pdf"));
    EXPECT_EQ(TempFolder::read(s.revisions[0]), QByteArray("%PDF letter"));
    // The box has no document, so the letter's single revision is the whole list of stored files.
    EXPECT_EQ(store.storedFiles(), s.revisions);

    // Made again, the store keeps what it holds; a lookup set given again takes the new items.
    ASSERT_TRUE(store.create(&error));
    // An id already present still counts as success, but the new name is not applied; the list
    // read below shows this.
    ASSERT_TRUE(store.addDatabase(QStringLiteral("TD"), QStringLiteral("Renamed"), &error));
    EXPECT_EQ(store.records(QStringLiteral("TD")).size(), 2);
    // Red is there to be replaced: a merge would give Red, Green, Blue below instead of Green,
    // Blue.
    ASSERT_TRUE(store.addLookupSet(QStringLiteral("TD"), QStringLiteral("Colours"), {QStringLiteral("Red")}));
    ASSERT_TRUE(store.addLookupSet(QStringLiteral("TD"), QStringLiteral("Colours"),
                                   {QStringLiteral("Green"), QStringLiteral("Blue")}));
    // DatabaseList is not told which store to read, so this one is made current first.
    ASSERT_TRUE(store.makeCurrent(&error));
    const QList<std::shared_ptr<Database>> list = DatabaseList(&error);
    ASSERT_EQ(list.size(), 1) << error.toStdString();
    EXPECT_EQ(list[0]->name(), QStringLiteral("Training")) << "an existing database is kept as it is";
    ASSERT_TRUE(list[0]->connect());
    EXPECT_EQ(list[0]->lookupSetItems(QStringLiteral("Colours")),
              (QStringList{QStringLiteral("Green"), QStringLiteral("Blue")}));
}
