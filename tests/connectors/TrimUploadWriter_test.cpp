// The TRIM Context upload writer driven as the upload run drives it: the current upload type
// in a real settings file, the row through UploadGlobals, into database "45" of the SDK
// stand-in's store. What the database holds afterwards is read back from the store.

#include "connectors/common/UploadGlobals.h"
#include "connectors/trim_context/TRIMUpload_Code.h"
#include "connectors/trim_context/TRIM_Code.h"
#include "foundation/Debug_Code.h"
#include "output/ProfileGlobals.h"
#include "support/Text.h"
#include "support/TiffTestFiles.h"
#include "upload/UploadTypeTest.h"

#include "connectors/TrimTestStore.h"

#include <gtest/gtest.h>

#include <functional>

using TrimContext::StoredRecord;
using TrimContext::TrimContextStore;

namespace {

// Mapping row i of the upload type: its name, type, mandatory flag and input column.
QByteArray trimMapped(int i, const QString& name, const char* type, int column, bool mandatory = false)
{
    // The row number at the end of a key ties the four keys together: trimMapped(2, "Record",
    // "String", 3) gives TRIMFieldName2="Record", TRIMFieldType2="String",
    // TRIMFieldMandatory2=False and InputFieldNumber2=3.
    const QByteArray n = QByteArray::number(i);
    // Name and type go between the quotes as they are, with no escaping, so neither may hold a
    // quote itself. The last key ends in a line break too, which lets blocks for several rows be
    // joined by plain addition.
    return "TRIMFieldName" + n + "=\"" + name.toUtf8() + "\"\r\nTRIMFieldType" + n + "=\"" + type +
           "\"\r\nTRIMFieldMandatory" + n + '=' + (mandatory ? "True" : "False") + "\r\nInputFieldNumber" + n + '=' +
           QByteArray::number(column) + "\r\n";
}

// Rows 2 on, each fed by the next column from 3 on: {name, type, mandatory}.
struct Mapped
{
    // Type and flag have defaults, so {q("Notes")} alone stands for an optional String row. The
    // tables below fill the members by position, so their order must stay.
    QString name;
    const char* type = "String";
    bool mandatory = false;
};
QByteArray mappedRows(const QList<Mapped>& rows)
{
    QByteArray keys;
    // The place in the list decides both numbers: entry 0 is row 2 from column 3, entry 2 is row 4
    // from column 5. Rows 0 and 1 and columns 1 and 2 belong to the document and the title.
    // upload() lines its values up the same way, so values[i] is what rows[i] reads.
    for (int i = 0; i < rows.size(); ++i)
        keys += trimMapped(i + 2, rows[i].name, rows[i].type, i + 3, rows[i].mandatory);
    return keys;
}

// A test sets the upload type with useTrim(), sends a row with upload(), and reads the outcome
// from UploadState(), Profiling() and saved(). A test that has an SDK call refused through
// setFailingCall() must empty it again before it goes on to rows that should not meet the refusal.
class TrimWriterTest : public UploadTypeTest
{
protected:
    void SetUp() override
    {
        UploadTypeTest::SetUp();
        // A fatal assertion here ends the set-up, and GoogleTest then skips the test body, so no
        // test works on a half-filled store.
        ASSERT_TRUE(trim.seed());
        // This record starts with one revision, which the revision counts of the update test build
        // on. Together with the container it is the whole content of database 45 when a test
        // begins: a count of 2 further down means that a failed row added nothing.
        existing = trim.addRecord(q("Document"), q("Old title"), q("2008/123"), in.write(q("old.tif"), "old revision"));
        container = trim.addRecord(q("File"), q("Annual Report"), q("ABC/123"));
        // 0 stands for "no record" in these tests: containerUri is 0 for a record in no container,
        // and recordUriByTitle gives 0 when nothing has the title.
        ASSERT_NE(existing, 0);
        ASSERT_NE(container, 0);
    }

    // The upload type: database 45, column 1 the document, the title from titleColumn (0:
    // none), more keys.
    void useTrim(const QByteArray& more = QByteArray(), const QByteArray& objectType = "Document",
                 int titleColumn = 2)
    {
        // An empty objectType still writes its key, with nothing between the quotes, and
        // titleColumn 0 writes InputFieldNumber1=0. The further keys come last and have to bring
        // their own line ends, as trimMapped() does.
        useUploadType("EDRMSTab=\"TRIM Context\"\r\nTRIMDatabase=\"45\"\r\nTRIMObjectType=\"" + objectType +
                      "\"\r\nInputFieldNumber0=1\r\nInputFieldNumber1=" + QByteArray::number(titleColumn) +
                      "\r\n" + more);
    }
    // Files the document a.tif with the title and the values of rows 2 on.
    bool upload(const QString& title, const QStringList& values)
    {
        // The file must be there before the writer runs, since a missing one fails the row. The
        // title lands in column 2 whatever titleColumn says, and the values start at column 3. The
        // upload type is not set here, so several rows can go through one useTrim() call.
        document(q("a.tif"), documentBytes);
        useRow(QStringList{q("a.tif"), title} + values);
        return TRIMUpload_Code::UploadRecordToTRIM();
    }
    // Use this after a successful upload: a failing row leaves the URI of an earlier save in
    // place, and this would then read that older record. An empty URI turns into 0.
    StoredRecord saved() const { return trim.record(Profiling().SavedRecordUri.toInt()); }
    static QStringList errorLines()
    {
        QStringList lines;
        // Lines come in logged order, and those of earlier rows may be among them, so callers look
        // for a reason with contains() and do not compare the whole list.
        for (const auto& line : Debug_Code::lines())
            if (line.level == Debug_Code::Error) lines << line.text;
        return lines;
    }
    QString barcodeOf(int32_t uri) const
    {
        // The barcode is built by the connector's own code. The tests therefore show that a
        // barcode it makes leads back to the same record, and say nothing about how the barcode is
        // laid out.
        return TRIM_Code::BuildTRIMUri(q("R"), q("45"), QString::number(uri)).value_or(QString());
    }

    TrimTestStore trim;
    int32_t existing = 0;  // 2008/123 "Old title", with a document
    int32_t container = 0; // ABC/123 "Annual Report", of type File
    // A real TIFF: a TIFF goes as it is seen, and one that cannot be read does not go.
    const QByteArray documentBytes = TiffTestFiles::bilevelBytes(1);
};

} // namespace

// Each row either files one record with what its rows say, or fails with its reason and
// leaves the database as it was.
TEST_F(TrimWriterTest, TheRowIsFiledAsItsRowsSayOrFailsWithItsReason)
{
    // The store hands out the URIs at run time, so the values of the form "name -lu URI" have to
    // be put together here and cannot be plain literals.
    const QString smith = QString::number(trim.smith);
    const QString retired = QString::number(trim.retired);
    using Check = std::function<void(const StoredRecord&)>;
    // A case with a reason must fail with precisely that text. A case without one must be filed,
    // and its check then looks at the stored record. Title, document bytes and record number are
    // compared in the loop for the filed cases, so a check holds just what is particular to its
    // rows.
    struct Case
    {
        const char* name;
        QList<Mapped> rows;
        QStringList values;
        QString reason; // empty: filed
        // Left empty in failing cases, which do not get as far as the call. A filed case has to
        // give one, because calling an empty std::function throws std::bad_function_call.
        Check check = {};
        // This is the record type of the upload type, not of the row: the second case empties it,
        // and the third overrules it with a "record type" row.
        QByteArray objectType = "Document";
    };
    const QDate today = QDate::currentDate();
    const QList<Case> cases = {
        {"a new record of the upload type's record type", {}, {}, QString(),
         [&](const StoredRecord& r) {
             EXPECT_EQ(r.recordType, q("Document"));
             EXPECT_EQ(r.title, q("Invoice 42"));
             // With no container row the record stands alone, and without a finalise row it stays
             // open; later cases change one of these at a time.
             EXPECT_EQ(r.containerUri, 0);
             EXPECT_FALSE(r.finalised);
         }},
        {"no record type anywhere: Document", {}, {}, QString(),
         [](const StoredRecord& r) { EXPECT_EQ(r.recordType, q("Document")); }, ""},
        {"the record type row wins, in any case", {{q("record type")}}, {q("file")}, QString(),
         [](const StoredRecord& r) { EXPECT_EQ(r.recordType, q("File")); }},
        {"an unknown record type", {{q("Record Type")}}, {q("Invoice")},
         q("A valid TRIM record type must be selected to create a document.")},
        {"a container by number", {{q("Container")}}, {q("ABC/123")}, QString(),
         [&](const StoredRecord& r) { EXPECT_EQ(r.containerUri, container); }},
        {"a container by text and URI", {{q("Container")}}, {q("Annual Report - ") + QString::number(container)},
         QString(), [&](const StoredRecord& r) { EXPECT_EQ(r.containerUri, container); }},
        {"a container by barcode", {{q("Container Barcode")}}, {barcodeOf(container)}, QString(),
         [&](const StoredRecord& r) { EXPECT_EQ(r.containerUri, container); }},
        {"an unknown container", {{q("Container")}}, {q("XYZ/999")}, q("Invalid Container Specified XYZ/999")},
        {"a container value without its URI", {{q("Container")}}, {q("Annual Report - ")},
         q("Invalid Container Specified Annual Report - ")},
        {"a new container wins over the container row",
         {{q("Container")}, {q("Container New")}},
         {q("ABC/123"), q(" Folder || Box 7 ")},
         QString(),
         [&](const StoredRecord& r) {
             // An ASSERT inside a lambda leaves just the lambda. It stands before the look-up so
             // that a container that was not made is reported as that and not as a wrong title.
             ASSERT_NE(r.containerUri, 0);
             EXPECT_NE(r.containerUri, container);
             const StoredRecord made = trim.record(r.containerUri);
             // The value " Folder || Box 7 " is split at the two bars into record type and title,
             // and the blanks around both parts are dropped. ABC/123 from the row before it must
             // play no part, hence the comparison with container above.
             EXPECT_EQ(made.recordType, q("Folder"));
             EXPECT_EQ(made.title, q("Box 7"));
         }},
        {"a new container of an unknown type", {{q("Container New")}}, {q("Crate||Box 8")},
         q("Invalid Container Specified Crate||Box 8")},
        {"locations by reference, name and URI",
         {{q("AuthorLoc")}, {q("OwnerLoc")}, {q("CurrentLoc")}, {q("AddresseeLoc")}},
         {q("Smith, John -lu ") + smith, q("Jones, Ann"), smith, q("jones, ann")},
         QString(),
         [&](const StoredRecord& r) {
             // Four ways to name a location: "Smith, John -lu URI", the plain name, the bare URI,
             // and the name in lower case. The last one shows that names are matched without
             // regard to case.
             EXPECT_EQ(r.locationOf(q("Author")), trim.smith);
             EXPECT_EQ(r.locationOf(q("Owner")), trim.jones);
             EXPECT_EQ(r.locationOf(q("Current")), trim.smith);
             EXPECT_EQ(r.locationOf(q("Addressee")), trim.jones);
         }},
        {"two unresolved locations: the later one is the reason",
         {{q("AuthorLoc")}, {q("HomeLoc")}},
         {q("Nobody"), q("Nobody Else -lu 99999")},
         q("Unresolved HomeLoc location Nobody Else -lu 99999")},
        {"a field of type Location sends the URI", {{q("Handler"), "Location"}}, {q("Smith, John")}, QString(),
         [&](const StoredRecord& r) { EXPECT_EQ(r.field(q("Handler")).toInt(), trim.smith); }},
        {"an unresolved Location field", {{q("Handler"), "Location"}}, {q("Nobody")}, q("Unresolved location Nobody")},
        {"a classification path of three levels", {{q("Classification")}}, {q("administration - Finance - AUDIT")},
         QString(), [&](const StoredRecord& r) { EXPECT_EQ(r.classificationUri, trim.audit); }},
        {"a classification of one level", {{q("Classification")}}, {q("Administration")}, QString(),
         [&](const StoredRecord& r) { EXPECT_EQ(r.classificationUri, trim.administration); }},
        {"a classification that is not there", {{q("Classification")}}, {q("Administration - Nothing")},
         q("A valid TRIM classification type must be selected to create a document.")},
        {"each date to its own attribute", {{q("Date Due")}, {q("Date Created")}},
         {q("01-02-2024"), q("31122007")}, QString(),
         [](const StoredRecord& r) {
             // The day comes first: 01-02-2024 is 1 February, not 2 January. The second value,
             // 31122007, shows that the separators may be missing. Giving both dates in one row
             // proves that neither ends up in the other's attribute.
             EXPECT_EQ(r.dateDue.date(), QDate(2024, 2, 1));
             EXPECT_EQ(r.dateCreated.date(), QDate(2007, 12, 31));
         }},
        {"a date that does not read", {{q("Date Due")}}, {q("31/02/2007")}, q("Invalid date 31/02/2007 for Date Due")},
        {"external id, notes, caveat and level",
         {{q("External ID")}, {q("Notes")}, {q("Security Caveat")}, {q("Security Level")}},
         {q("EXT-1"), q("Paid in full"), q("Staff Only"), q("restricted")},
         QString(),
         [](const StoredRecord& r) {
             EXPECT_EQ(r.externalId, q("EXT-1"));
             EXPECT_EQ(r.notes, q("Paid in full"));
             EXPECT_EQ(r.caveats, QStringList{q("Staff Only")});
             // The row says "restricted" and the record holds "Restricted": the level is found in
             // any case and kept in the database's own spelling.
             EXPECT_EQ(r.securityLevel, q("Restricted"));
         }},
        {"an unknown caveat", {{q("Security Caveat")}}, {q("Secret")},
         q("A valid TRIM security caveat must be selected to create a document.")},
        {"an unknown level", {{q("Security Level")}}, {q("Top")},
         q("A valid TRIM security level must be selected to create a document.")},
        {"finalise with y between blanks", {{q("Finalise Record")}}, {q(" y ")}, QString(),
         [](const StoredRecord& r) { EXPECT_TRUE(r.finalised); }},
        {"finalise with Yes does not", {{q("Finalise Record")}}, {q("Yes")}, QString(),
         [](const StoredRecord& r) { EXPECT_FALSE(r.finalised); }},
        {"an action with its responsible location and start",
         {{q("Record Action")}},
         {q("Review || Smith, John -lu ") + smith + q(" || 1 || 2 || 3")},
         QString(),
         [&](const StoredRecord& r) {
             // Fatal, because the lines below index the first action, which would be out of range
             // in an empty list.
             ASSERT_EQ(r.actions.size(), 1);
             EXPECT_EQ(r.actions[0].actionType, q("Review"));
             EXPECT_EQ(r.actions[0].responsibleLocationUri, trim.smith);
             // The last three parts are days, hours and minutes in this order. Three different
             // numbers are used so that a swapped pair would show.
             EXPECT_EQ(r.actions[0].startDays, 1);
             EXPECT_EQ(r.actions[0].startHours, 2);
             EXPECT_EQ(r.actions[0].startMinutes, 3);
         }},
        {"an action type with its own responsible location", {{q("Record Action")}},
         {q("Approve || Anyone || 0 || 4 || 0")}, QString(),
         [](const StoredRecord& r) {
             ASSERT_EQ(r.actions.size(), 1);
             EXPECT_EQ(r.actions[0].actionType, q("Approve"));
             // "Anyone" is no known location, yet the row is filed with responsible location 0,
             // because the action type Approve has one of its own. For Review, which has none, an
             // unknown name fails the row in a case further down.
             EXPECT_EQ(r.actions[0].responsibleLocationUri, 0);
             EXPECT_EQ(r.actions[0].startHours, 4);
         }},
        {"an action without a responsible location is not attached", {{q("Record Action")}},
         {q("Review ||  || 1 || 2 || 3")}, QString(),
         [](const StoredRecord& r) { EXPECT_TRUE(r.actions.isEmpty()); }},
        {"an action of four parts", {{q("Record Action")}}, {q("Review || x || 1 || 2")},
         q("Invalid Record Action syntax specified Review || x || 1 || 2")},
        {"an unknown action type", {{q("Record Action")}}, {q("Shred || x -lu 1 || 1 || 2 || 3")},
         q("Unresolved Record Action Shred || x -lu 1 || 1 || 2 || 3")},
        {"an unknown responsible location", {{q("Record Action")}}, {q("Review || Nobody || 1 || 2 || 3")},
         q("Unresolved Responsible location Nobody")},
        {"an inactive responsible location", {{q("Record Action")}},
         {q("Review || Brown, Old -lu ") + retired + q(" || 1 || 2 || 3")},
         q("Inactive Responsible location Brown, Old -lu ") + retired},
        {"user-defined fields and a property by their types",
         {{q("Invoice Number")}, {q("Approved"), "Boolean"}, {q("Received"), "Date"}, {q("Logged At"), "Date/Time"},
          {q("priority"), "Integer"}},
         {q("INV-42"), q("True"), q("31/12/2007"), q("today"), q("3")},
         QString(),
         [&](const StoredRecord& r) {
             EXPECT_EQ(r.field(q("Invoice Number")).toString(), q("INV-42"));
             // A Boolean reaches its field as "1" or "0", not as the word in the row; the next
             // case sends "0" to cover the other value.
             EXPECT_EQ(r.field(q("Approved")).toString(), q("1"));
             EXPECT_EQ(r.field(q("Received")).toDate(), QDate(2007, 12, 31));
             // The value "today" brings the current time along, which cannot be known beforehand,
             // so the date alone is compared.
             EXPECT_EQ(r.field(q("Logged At")).toDateTime().date(), today);
             // The row is named "priority" and the property is "Priority", so the name is matched
             // in any case. It is read with property() and not field(), as it is no user-defined
             // field.
             EXPECT_EQ(r.property(q("Priority")).toString(), q("3"));
         }},
        {"a Boolean of 0 and a Date/Time with its time", {{q("Approved"), "Boolean"}, {q("Logged At"), "Date/Time"}},
         {q("0"), q("05/03/2024 14:07")}, QString(),
         [](const StoredRecord& r) {
             EXPECT_EQ(r.field(q("Approved")).toString(), q("0"));
             // Day first again, 5 March, and the time is kept to the minute.
             EXPECT_EQ(r.field(q("Logged At")).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(14, 7)));
         }},
        {"a field of no type sends nothing", {{q("Invoice Number"), ""}}, {q("INV-43")}, QString(),
         [](const StoredRecord& r) { EXPECT_FALSE(r.field(q("Invoice Number")).isValid()); }},
        {"a Date/Time that does not read", {{q("Logged At"), "Date/Time"}}, {q("31/02/2007")},
         q("Fatal Error During Save To TRIM, invalid date/time format found in input data")},
        {"a Boolean that does not read", {{q("Approved"), "Boolean"}}, {q("maybe")},
         q("Invalid Boolean value maybe for Approved")},
        {"a name that is neither field nor property, even blank", {{q("My Field")}}, {QString()},
         q("Invalid attribute or property detected - My Field")},
        {"a blank mandatory Notes row", {{q("Notes"), "String", true}}, {q("  ")},
         q("Blank Mandatory field detected - Notes")},
        {"a blank optional row is left out", {{q("Notes")}, {q("Invoice Number")}}, {QString(), QString()}, QString(),
         [](const StoredRecord& r) {
             EXPECT_EQ(r.notes, QString());
             // An invalid value means that the field was not sent at all, which is different from
             // a field set to empty text.
             EXPECT_FALSE(r.field(q("Invoice Number")).isValid());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useTrim(mappedRows(c.rows), c.objectType);
        // Both are emptied because the store and the globals live on from case to case: a reason
        // or a URI left by the case before could otherwise pass for the result of this one.
        UploadState().UploadErrorText.clear();
        Profiling().SavedRecordUri.clear();
        // Counted anew for each case, since the filed ones stay in the store; a case that makes a
        // new container adds two records.
        const int before = int(trim.records().size());

        const bool filed = upload(q("Invoice 42"), c.values);

        // While the window counts as visible, the reason goes to UploadErrorText and no box may
        // come up; the hidden case has its own test below.
        EXPECT_TRUE(boxes.requests().isEmpty()) << "the Upload Admin window is on screen";
        if (!c.reason.isEmpty()) {
            EXPECT_FALSE(filed);
            EXPECT_EQ(UploadState().UploadErrorText, c.reason);
            EXPECT_EQ(int(trim.records().size()), before) << "nothing of the row is in the database";
            // The reason has to be in the log as well, so that a run can be followed afterwards.
            // Other error lines may stand beside it.
            EXPECT_TRUE(errorLines().contains(c.reason)) << errorLines().join(u'\n').toStdString();
            EXPECT_EQ(Profiling().SavedRecordNumber, QString());
            // Nothing was saved, so the checks below have no record to read, and c.check is empty
            // here.
            continue;
        }
        // Fatal, since saved() would read no useful record after a failed row.
        ASSERT_TRUE(filed) << UploadState().UploadErrorText.toStdString();
        EXPECT_EQ(UploadState().UploadErrorText, QString());
        const StoredRecord r = saved();
        EXPECT_EQ(r.title, q("Invoice 42"));
        EXPECT_EQ(Profiling().SavedRecordNumber, r.number);
        // The text is compared whole, bracket included: for the number 2024/1 it would be "(TRIM
        // Record Number = 2024/1)".
        EXPECT_EQ(Profiling().SavedRecordNumberText, q("(TRIM Record Number = ") + r.number + u')');
        // A new record gets the document as its one revision; the count is fatal because the next
        // line indexes the list.
        ASSERT_EQ(r.revisions.size(), 1);
        EXPECT_EQ(TempFolder::read(r.revisions[0]), documentBytes) << "the document byte for byte";
        c.check(r);
    }
}

// An existing record named by the row gets the row's title and document; the reference is a
// URI after " - ", a record number, or a barcode.
TEST_F(TrimWriterTest, AnExistingRecordIsUpdatedByUriNumberOrBarcode)
{
    // In the first reference the text before " - " is not the title of the record, which is "Old
    // title". It is still found, as the URI after " - " decides alone.
    const QList<std::pair<QString, QString>> references = {
        {q("Record"), q("Annual report - ") + QString::number(existing)},
        {q("Record"), q("2008/123")},
        {q("Record Barcode"), barcodeOf(existing)},
    };
    // The three passes work on the same record one after the other, so titles and revisions build
    // up from pass to pass and the order matters for the counts.
    for (int i = 0; i < references.size(); ++i) {
        SCOPED_TRACE(references[i].second.toStdString());
        useTrim(trimMapped(2, references[i].first, "String", 3));
        const int before = int(trim.records().size());
        ASSERT_TRUE(upload(q("New title %1").arg(i), {references[i].second}))
            << UploadState().UploadErrorText.toStdString();
        EXPECT_EQ(int(trim.records().size()), before) << "no new record";
        EXPECT_EQ(Profiling().SavedRecordUri, QString::number(existing));
        const StoredRecord r = trim.record(existing);
        // The update changes title and document but must leave the record number as it was.
        EXPECT_EQ(r.number, q("2008/123"));
        EXPECT_EQ(r.title, q("New title %1").arg(i));
        // The record started with one revision and gains one per pass: 2 after the first, 3 after
        // the second, 4 after the third.
        ASSERT_EQ(r.revisions.size(), 2 + i) << "the document is a new revision";
        EXPECT_EQ(TempFolder::read(r.revisions.last()), documentBytes);
    }

    // The record is saved once when it kept the row's title: a second save, which could be
    // refused after the document was filed into the record, is not made.
    TrimContextStore::setFailingCall(q("Save:2"));
    // The title sent next, "New title 2", is the one the last pass of the loop left behind. The
    // refusal is aimed at the second Save, so the row can be filed just when one Save is enough.
    useTrim(trimMapped(2, q("Record"), "String", 3));
    ASSERT_TRUE(upload(q("New title 2"), {q("2008/123")})) << UploadState().UploadErrorText.toStdString();
    TrimContextStore::setFailingCall(QString());
    // Four revisions after the loop and one from this row make 5.
    EXPECT_EQ(trim.record(existing).revisions.size(), 5) << "one new revision, the row filed";

    // Without a title column the record keeps its title.
    useTrim(trimMapped(2, q("Record"), "String", 3), "Document", 0);
    // Title column 0 means that the row has no title to offer; the reference is still read from
    // column 3.
    ASSERT_TRUE(upload(QString(), {q("2008/123")})) << UploadState().UploadErrorText.toStdString();
    EXPECT_EQ(trim.record(existing).title, q("New title 2"));

    // Each failure must leave the record untouched. The third shows that the reason names just the
    // part after " - ", 99999, while a value without " - " is named whole.
    const struct
    {
        const char* name;
        QString value;
        QString reason;
    } failures[] = {
        {"Record", q("Annual report - "), q("Invalid TRIM Record Type Format, missing URI!")},
        {"Record", q("2099/404"), q("Invalid Record Specified 2099/404")},
        {"Record", q("Gone - 99999"), q("Invalid Record Specified 99999")},
        {"Record Barcode", q("R4600002S0"), q("Fatal Error, the barcode DBID does not match with the upload DBID")},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.value.toStdString());
        useTrim(trimMapped(2, q(f.name), "String", 3));
        EXPECT_FALSE(upload(q("Never"), {f.value}));
        EXPECT_EQ(UploadState().UploadErrorText, f.reason);
        // The title of the last successful update still stands, so the row was refused before
        // anything was written to the record.
        EXPECT_EQ(trim.record(existing).title, q("New title 2"));
    }
}

// The title: the record's own without a title column, the document path without its
// extension from the document column, one blank for a blank title.
TEST_F(TrimWriterTest, TheTitleComesFromItsColumn)
{
    // With title column 1 the document value "a.tif" gives the title "a", and the text in column 2
    // is not read. Column 0 gives one blank here, because a new record has no title of its own
    // that could stay.
    const struct
    {
        int titleColumn;
        QString title;
        QString expected;
    } cases[] = {
        {1, q("ignored"), q("a")},
        {2, QString(), q(" ")},
        {2, q("   "), q(" ")},
        {0, q("ignored"), q(" ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.titleColumn);
        SCOPED_TRACE(c.title.toStdString());
        useTrim(QByteArray(), "Document", c.titleColumn);
        ASSERT_TRUE(upload(c.title, {})) << UploadState().UploadErrorText.toStdString();
        EXPECT_EQ(saved().title, c.expected);
    }
    // The document value as the row gives it, folders included.
    QDir().mkpath(in.file(q("sub")));
    document(q("sub/b.tif"), documentBytes);
    useTrim(QByteArray(), "Document", 1);
    // One value is enough, since document and title both come from column 1. The title keeps the
    // folder and loses just the ending: "sub/b.tif" becomes "sub/b".
    useRow({q("sub/b.tif")});
    ASSERT_TRUE(TRIMUpload_Code::UploadRecordToTRIM()) << UploadState().UploadErrorText.toStdString();
    EXPECT_EQ(saved().title, q("sub/b"));
}

TEST_F(TrimWriterTest, AMissingDocumentOrAnUnknownDatabaseFailsTheRow)
{
    useTrim();
    // The row is set directly and not through upload(), which would write the file whose absence
    // is tested here.
    useRow({q("missing.tif"), q("Invoice")});
    EXPECT_FALSE(TRIMUpload_Code::UploadRecordToTRIM());
    // The row holds a bare file name, while the reason gives the full path in the input folder.
    EXPECT_EQ(UploadState().UploadErrorText, q("Missing upload file ") + in.file(q("missing.tif")));
    EXPECT_EQ(trim.records().size(), 2);

    // The store has no database 99. The document is written by upload() this time, so the
    // connection is the one thing that can fail.
    useUploadType("TRIMDatabase=\"99\"\r\nInputFieldNumber0=1\r\nInputFieldNumber1=2\r\n");
    EXPECT_FALSE(upload(q("Invoice"), {}));
    EXPECT_EQ(UploadState().UploadErrorText, q("Could not connect to TRIM Context, try starting TRIM Context first"));
    EXPECT_EQ(boxes.prompts(), QStringList{q("TRIM Database 99 could not be found!")})
        << "the connect shows its own box even while the window is on screen";

    // The SDK refuses the connect: the row's reason is what it said, not a client not started.
    useTrim();
    TrimContext::TrimContextStore::setFailingCall(q("Connect"));
    EXPECT_FALSE(upload(q("Invoice"), {}));
    // The refusal is taken back before the records are counted.
    TrimContext::TrimContextStore::setFailingCall(QString());
    EXPECT_EQ(UploadState().UploadErrorText,
              q("Could not connect to TRIM database 45: The TRIM server refused the call Connect"));
    EXPECT_EQ(trim.records().size(), 2);
}

// Without a record type row or one of the upload type, "Document" is looked up: a database
// without it refuses the row.
TEST_F(TrimWriterTest, WithoutARecordTypeDocumentIsLookedUp)
{
    QString error;
    ASSERT_TRUE(trim.store.addDatabase(q("TD"), q("Test Database"), &error)) << error.toStdString();
    // A type of another name makes sure that the row is refused for want of "Document" and not
    // because the database has no record types at all.
    ASSERT_NE(trim.store.addRecordType(q("TD"), q("Memo")), 0);
    useUploadType("TRIMDatabase=\"TD\"\r\nTRIMObjectType=\"\"\r\nInputFieldNumber0=1\r\nInputFieldNumber1=2\r\n");
    EXPECT_FALSE(upload(q("Invoice"), {}));
    EXPECT_EQ(UploadState().UploadErrorText, q("A valid TRIM record type must be selected to create a document."));

    // Added in lower case on purpose: the look-up for "Document" finds it in any case, and the
    // record then carries the database's spelling.
    ASSERT_NE(trim.store.addRecordType(q("TD"), q("document")), 0);
    ASSERT_TRUE(upload(q("Invoice"), {})) << UploadState().UploadErrorText.toStdString();
    // One record after two uploads: the refused one left nothing.
    EXPECT_EQ(trim.store.records(q("TD")).size(), 1);
    EXPECT_EQ(trim.store.records(q("TD")).front().recordType, q("document"));
}

// Hidden (profiling drives the run), a failing row shows its reason once; an unresolved
// reference too.
TEST_F(TrimWriterTest, WithTheWindowHiddenTheReasonIsShownOnce)
{
    // This flag decides where a reason goes: with the window hidden it is shown in a message box.
    UploadState().DialogVisible = false;
    const struct
    {
        QList<Mapped> rows;
        QStringList values;
        QString reason;
    } cases[] = {
        {{{q("AuthorLoc")}}, {q("Nobody")}, q("Unresolved AuthorLoc location Nobody")},
        {{{q("Security Level")}}, {q("Top")}, q("A valid TRIM security level must be selected to create a document.")},
        {{{q("Container Barcode")}}, {q("R45")}, q("Fatal Error, the barcode value is not 10 characters long")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        // A new recorder for each pass, so the list below holds the boxes of this row alone.
        MsgBoxRecorder shown;
        useTrim(mappedRows(c.rows));
        EXPECT_FALSE(upload(q("Invoice"), c.values));
        // Comparing the whole list checks the number as well: a reason shown twice would give two
        // entries and fail.
        EXPECT_EQ(shown.prompts(), QStringList{c.reason});
    }
}

// The saved-record result: the number is emptied when a row starts and filled only by a save;
// the text and URI of an earlier save stay when a row fails.
TEST_F(TrimWriterTest, TheSavedNumberIsEmptiedAtTheStartAndFilledOnlyBySuccess)
{
    // Stand for the result of an earlier save; the three values then show which of them a failing
    // row touches.
    Profiling().SavedRecordNumber = q("2001/00001");
    Profiling().SavedRecordNumberText = q("(TRIM Record Number = 2001/00001)");
    Profiling().SavedRecordUri = q("7");
    useTrim(trimMapped(2, q("Security Level"), "String", 3));
    // "Top" is an unknown level, so this row fails in its checks; the next one passes them and is
    // refused at the save itself. The number must be empty after both.
    EXPECT_FALSE(upload(q("Invoice"), {q("Top")}));
    EXPECT_EQ(Profiling().SavedRecordNumber, QString());
    EXPECT_EQ(Profiling().SavedRecordNumberText, q("(TRIM Record Number = 2001/00001)"));
    EXPECT_EQ(Profiling().SavedRecordUri, q("7"));

    TrimContextStore::setFailingCall(q("Save"));
    EXPECT_FALSE(upload(q("Invoice"), {q("Restricted")}));
    // A refused save gives the SDK's own sentence with nothing before it, unlike the refusals of
    // container, document and field, which name the step.
    EXPECT_EQ(UploadState().UploadErrorText, q("The TRIM server refused the call Save"));
    EXPECT_EQ(Profiling().SavedRecordNumber, QString());
    TrimContextStore::setFailingCall(QString());

    ASSERT_TRUE(upload(q("Invoice"), {q("Restricted")})) << UploadState().UploadErrorText.toStdString();
    const StoredRecord r = saved();
    EXPECT_EQ(Profiling().SavedRecordNumber, r.number);
    // The URI 7 set above has to be replaced by that of the new record, which also makes sure that
    // saved() did not read through the old value.
    EXPECT_NE(Profiling().SavedRecordUri, q("7"));
    EXPECT_EQ(r.securityLevel, q("Restricted"));
}

// A new container is made only once every check of the row has passed, and taken out again
// when the record itself is then refused: a failed row leaves no container behind, and
// sending it again files it once.
TEST_F(TrimWriterTest, ANewContainerIsNotLeftBehindByAFailedRow)
{
    // Three rows, so that each case can fail at a different stage: the location among the checks,
    // then the container, the field value and the save of the record.
    const QByteArray keys = mappedRows({{q("Container New")}, {q("AuthorLoc")}, {q("Invoice Number")}});
    const struct
    {
        const char* name;
        QString author;
        QString failingCall;
        // The container is saved first and the record second, so "Save:2" lets the container
        // through and refuses the record. This is the case where a container already in the
        // database has to be taken out again.
        QString reason;
    } cases[] = {
        {"an unresolved location", q("Nobody"), QString(), q("Unresolved AuthorLoc location Nobody")},
        {"the record's save refused", q("Smith, John"), q("Save:2"), q("The TRIM server refused the call Save")},
        {"the container refused", q("Smith, John"), q("SetContainer"),
         q("The record could not be put into its container: The TRIM server refused the call SetContainer")},
        {"a field refused", q("Smith, John"), q("SetFieldValue"),
         q("TRIM did not take the value of Invoice Number: The TRIM server refused the call SetFieldValue")},
    };
    useTrim(keys);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case passes empty text, so no call is refused and the unknown author alone
        // fails the row.
        TrimContextStore::setFailingCall(c.failingCall);
        EXPECT_FALSE(upload(q("Invoice"), {q("Folder||Box 9"), c.author, q("INV-1")}));
        EXPECT_EQ(UploadState().UploadErrorText, c.reason);
        // Still the two records of the set-up. The look-up by title below makes sure that the
        // container is gone under its own name too.
        EXPECT_EQ(trim.records().size(), 2) << "no container and no record";
        EXPECT_EQ(trim.store.recordUriByTitle(q("45"), q("Box 9")), 0);
    }
    TrimContextStore::setFailingCall(QString());
    ASSERT_TRUE(upload(q("Invoice"), {q("Folder||Box 9"), q("Smith, John"), q("INV-1")}))
        << UploadState().UploadErrorText.toStdString();
    // Two from the set-up, one container, one record: had a failed attempt left its "Box 9"
    // behind, there would be more.
    EXPECT_EQ(trim.records().size(), 4) << "one container and one record";
    EXPECT_EQ(saved().containerUri, trim.store.recordUriByTitle(q("45"), q("Box 9")));
}

// A container barcode that does not decode fails the row (it used to leave the record
// without its container and succeed), and so does any SDK error after a reference row.
TEST_F(TrimWriterTest, AFailedDecodeOrAnyRefusedCallAfterAReferenceFailsTheRow)
{
    useTrim(mappedRows({{q("Container Barcode")}}));
    EXPECT_FALSE(upload(q("Invoice"), {q("R4600002S0")}));
    EXPECT_EQ(UploadState().UploadErrorText, q("Fatal Error, the barcode DBID does not match with the upload DBID"));
    EXPECT_EQ(trim.records().size(), 2);

    // The four rows make the writer reach each of the calls refused below. The container is looked
    // up by number, so RecordByNumber is used, and Priority is a property, so SetProperty is.
    useTrim(mappedRows({{q("Container")}, {q("AuthorLoc")}, {q("Priority"), "Integer"}, {q("Record Action")}}));
    const QStringList values{q("ABC/123"), q("Smith, John"), q("2"), q("Review || Smith, John -lu ") +
                                                                       QString::number(trim.smith) + q(" || 0 || 0 || 0")};
    const struct
    {
        const char* call;
        QString reason;
    } cases[] = {
        {"SetDocument", q("The document could not be attached to the record: The TRIM server refused the call "
                          "SetDocument")},
        {"SetProperty", q("TRIM did not take the value of Priority: The TRIM server refused the call SetProperty")},
        {"AttachAction", q("The record action could not be attached: The TRIM server refused the call AttachAction")},
        // A refused look-up of the container is TRIM's refusal, not a container that is not there.
        {"RecordByNumber", q("Container ABC/123 could not be read: The TRIM server refused the call RecordByNumber")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // Replaces the refusal of the pass before, so one call is refused at a time.
        TrimContextStore::setFailingCall(q(c.call));
        EXPECT_FALSE(upload(q("Invoice"), values));
        EXPECT_EQ(UploadState().UploadErrorText, c.reason);
        EXPECT_EQ(trim.records().size(), 2);
    }
    TrimContextStore::setFailingCall(QString());
    // The same values are filed once nothing is refused, which shows that the refusals above were
    // the sole cause of the failures.
    ASSERT_TRUE(upload(q("Invoice"), values)) << UploadState().UploadErrorText.toStdString();
    EXPECT_EQ(saved().containerUri, container);
}

// The connection the last row used was dropped: the row connects again and is filed once.
TEST_F(TrimWriterTest, ARowOnALostConnectionConnectsAgainAndIsFiledOnce)
{
    useTrim(mappedRows({{q("Container New")}}));
    ASSERT_TRUE(upload(q("First"), {q("Folder||Box 1")})) << UploadState().UploadErrorText.toStdString();
    // The first row has opened a connection that the writer would use again; dropping it makes the
    // second row find it dead.
    TrimContextStore::dropConnections();
    // Emptied so that the line looked for below can come from the second row alone.
    clearLog();
    ASSERT_TRUE(upload(q("Second"), {q("Folder||Box 2")})) << UploadState().UploadErrorText.toStdString();
    EXPECT_TRUE(loggedLine(Debug_Code::SevereWarning, q("The connection to TRIM database 45 was lost - connecting again")));
    // Two from the set-up and two from each row, container and record, make 6. A row sent twice
    // after connecting again would give more.
    EXPECT_EQ(trim.records().size(), 6);
    EXPECT_NE(trim.store.recordUriByTitle(q("45"), q("Second")), 0);
    EXPECT_NE(trim.store.recordUriByTitle(q("45"), q("Box 2")), 0);
    // Connecting again is not a matter for the user: it leaves a line in the log and no box.
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
}
