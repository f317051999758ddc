// Attaching a document to an existing TRIM 4.3 record through TRIM_Form's "Attach to an
// existing record" frame: the search lists only records without a document (and the record
// opened from TRIM earlier), Attach puts the document into the chosen record with the notes
// stamps and OCR text where the job says, a record with a document gets a new revision
// through a private copy that goes afterwards, a checked-out record is refused, and a failed
// OCR rendition still leaves the document attached.

#include "forms/Trim43FormTest.h"
#include "forms/dms/TRIM_Form.h"
#include "settings/JobSettings_Class.h"

#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Plays the operator on TRIM_Form's attach frame against a record store the tests fill and read
// back. A test adds records and sets the job first, because the form lists the record opened
// earlier as soon as it is shown. It then passes a handler to profile(), which shows the form and
// returns its outcome: 1 after an attach, 2 when the form was closed without one. Rows are found
// by a key made of "uri" and the number. Afterwards the test compares the stored revisions, notes
// and attributes, the messages shown and the folders used for private copies.
const QString kAttachTwoCrLf = QStringLiteral("\r\n\r\n");
const QString kAttachCrLf = QStringLiteral("\r\n");
// The OCR text as it must arrive in the record. The test file has double quotes around "quoted";
// they are expected here as single quotes.
const QString kAttachOcr = QStringLiteral("Scanned words\r\nmore 'quoted'");

// Adds the operator's moves on the attach frame to the base fixture: show the form, read its rows,
// select by uri and attach.
class Trim43Attach : public Trim43FormTest
{
protected:
    // Shows TRIM_Form; the handler acts as the operator. The outcome.
    int32_t profile(const std::function<void(TRIM_Form&)>& act)
    {
        // Registered before ShowForm, which returns only once the form has ended. The form is
        // local to profile(), so a handler must copy out whatever the test wants to check later.
        answers->on<TRIM_Form>([&](TRIM_Form& form) { act(form); });
        TRIM_Form form;
        return form.ShowForm(document);
    }
    // The rows of the attach list: key, name and title.
    static QStringList rows(const TRIM_Form& form)
    {
        QStringList texts;
        for (int i = 0; i < form.TrimRecord_ListView->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = form.TrimRecord_ListView->topLevelItem(i);
            // The key sits in the user data of column 0 and the two visible texts follow, as in
            // "uri5|name|title".
            texts << row->data(0, Qt::UserRole).toString() + u'|' + row->text(0) + u'|' + row->text(1);
        }
        return texts;
    }
    static QString row(const Trim43::StoredRecord& r)
    {
        // Must build the same shape as rows(), since the two are compared as text. Name and title
        // go in with one arg call, so a percent sign in the name is not taken for a place marker.
        return QStringLiteral("uri%1|%2|%3").arg(r.uri).arg(r.name, r.title);
    }
    // Searches for the text, selects the record of that uri and attaches.
    int32_t attachTo(int32_t uri, const QString& search = QStringLiteral(""))
    {
        // The whole path of a search attach. The search answer is queued before the click that
        // asks for it, and the row must be selected before Attach.
        return profile([&](TRIM_Form& form) {
            answers->search(search);
            form.cmdSearch->click();
            selectUri(form, uri);
            form.cmdAttach->click();
            // A result of 0 means that the attach was refused and the form is still open, so it is
            // closed here; the caller then gets 2.
            if (form.result() == 0) form.btnClose->click();
        });
    }
    static void selectUri(TRIM_Form& form, int32_t uri)
    {
        // If no row has that uri, the selection stays as it was and nothing is reported, so the
        // test notices only by what the attach does.
        for (int i = 0; i < form.TrimRecord_ListView->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = form.TrimRecord_ListView->topLevelItem(i);
            if (item->data(0, Qt::UserRole).toString() == QStringLiteral("uri%1").arg(uri))
                form.TrimRecord_ListView->setCurrentItem(item);
        }
    }
};

} // namespace

TEST_F(Trim43Attach, TheSearchListsOnlyRecordsWithoutADocumentAfterTheOpenedOne)
{
    // Two of the five records may be listed. "Board scanned" matches the search but has a
    // document, "Invoice paper" does not match, and "Opened before" is known to the form only
    // through the job's setting.
    const int32_t paper = addRecord(QStringLiteral("Board paper file"));
    addRecord(QStringLiteral("Board scanned"), document);
    const int32_t other = addRecord(QStringLiteral("Board other paper"));
    addRecord(QStringLiteral("Invoice paper"));
    const int32_t opened = addRecord(QStringLiteral("Opened before"), document);
    // The setting holds uri, number and name, parted by three bars.
    job().setTRIM43OpenFromEDRMSuri(
        QStringLiteral("%1|||%2|||%3").arg(opened).arg(stored(opened).number, stored(opened).name));
    QStringList before;
    QStringList after;
    bool attachEnabled = false;
    profile([&](TRIM_Form& form) {
        // Read before the search, when the list holds just the record opened earlier.
        before = rows(form);
        answers->search(QStringLiteral("board"));
        form.cmdSearch->click();
        after = rows(form);
        attachEnabled = form.cmdAttach->isEnabled();
        form.btnClose->click();
    });
    // The row of the opened record shows number and name, as taken from the setting, where a row
    // found by the search shows name and title.
    EXPECT_EQ(before,
              QStringList{
                  QStringLiteral("uri%1|%2|%3").arg(opened).arg(stored(opened).number, stored(opened).name)});
    // The search replaces the opened record's row instead of adding to it.
    EXPECT_EQ(after, (QStringList{row(stored(paper)), row(stored(other))}));
    EXPECT_TRUE(attachEnabled);
}

// The attach search runs through the same list: a record the server would not look up is
// named in a warning with the server's words, the others stay listed to attach to; refused
// results list nothing and leave Attach disabled.
TEST_F(Trim43Attach, RecordsTheServerWouldNotLookUpAreNamedAndTheOthersListed)
{
    const int32_t first = addRecord(QStringLiteral("Board first"));
    const int32_t second = addRecord(QStringLiteral("Board second"));
    struct Case
    {
        const char* name;
        const char* failing;
        // How many calls of that name go through before one is refused. With 1, the Lookup of the
        // first record works and that of the second fails, so only the first is listed.
        int succeedFirst;
        QList<int32_t> listed;
        bool attachEnabled;
        QString said; // "": no box
    };
    const Case cases[] = {
        {"Control", "", 0, {first, second}, true, QString()},
        {"SecondLookupRefused", "Lookup", 1, {first}, true,
         QStringLiteral("Records found by the search are not listed (uri %1): The TRIM API server refused "
                        "the call Lookup")
             .arg(second)},
        {"FillRefused", "Fill", 0, {}, false, QStringLiteral("The TRIM API server refused the call Fill")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Complaints pile up over the cases, so each case looks only at those added after this
        // count.
        const qsizetype before = complaints().size();
        QStringList after;
        // Starts as the opposite of what is expected, so the case fails if the handler never ran.
        bool attachEnabled = !c.attachEnabled;
        profile([&](TRIM_Form& form) {
            answers->search(QStringLiteral("board"));
            // The refusal is switched on just for the search click and off right after it, so that
            // showing and closing the form are not affected.
            Trim43::Trim43Store::setFailingCall(QString::fromLatin1(c.failing), c.succeedFirst);
            form.cmdSearch->click();
            Trim43::Trim43Store::setFailingCall(QString());
            after = rows(form);
            attachEnabled = form.cmdAttach->isEnabled();
            form.btnClose->click();
        });
        QStringList expected;
        for (const int32_t uri : c.listed)
            expected << row(stored(uri));
        EXPECT_EQ(after, expected);
        EXPECT_EQ(attachEnabled, c.attachEnabled);
        EXPECT_EQ(complaints().mid(before), c.said.isEmpty() ? QStringList() : QStringList{c.said});
    }
}

TEST_F(Trim43Attach, AnOpenedRecordValueWithAnEmptyPartListsNothing)
{
    // In turn: an empty name, an empty uri, a missing third part and no separator at all. A value
    // lists a row only if all three parts are there and filled.
    for (const QString& value : {QStringLiteral("7|||2026/0007|||"), QStringLiteral("|||2026/0007|||n"),
                                 QStringLiteral("7|||2026/0007"), QStringLiteral("garbage")}) {
        job().setTRIM43OpenFromEDRMSuri(value);
        // Not 0, so that an empty list can only be reported by a handler that ran.
        int listed = -1;
        profile([&](TRIM_Form& form) {
            listed = form.TrimRecord_ListView->topLevelItemCount();
            form.btnClose->click();
        });
        EXPECT_EQ(listed, 0) << value.toStdString();
    }
}

TEST_F(Trim43Attach, ASearchWhoseFirstResultHasNoUriListsNothing)
{
    // Added first, so it is the first result of the search. "Board paper" could be listed by
    // itself; the count of 0 shows that a first result without a uri ends the listing.
    addRecord(QStringLiteral("Board hidden"), QString(), false, {}, true);
    addRecord(QStringLiteral("Board paper"));
    int listed = -1;
    bool cancelledAttachEnabled = true;
    profile([&](TRIM_Form& form) {
        answers->search(QStringLiteral("board"));
        form.cmdSearch->click();
        listed = form.TrimRecord_ListView->topLevelItemCount();
        // No value stands for a search the operator cancels. It must not enable Attach on the
        // empty list.
        answers->search(std::nullopt);
        form.cmdSearch->click();
        cancelledAttachEnabled = form.cmdAttach->isEnabled();
        form.btnClose->click();
    });
    EXPECT_EQ(listed, 0);
    EXPECT_FALSE(cancelledAttachEnabled);
}

TEST_F(Trim43Attach, AttachWithoutARowOrToACheckedOutRecordChangesNothing)
{
    // The last argument makes the record checked out. It has no document, so the search still
    // lists it and the refusal can come only from the attach.
    const int32_t out = addRecord(QStringLiteral("Board out"), QString(), true);
    int32_t outcome = profile([&](TRIM_Form& form) {
        // Clicked with nothing selected, which gives the first of the two prompts below.
        form.cmdAttach->click();
        answers->search(QStringLiteral("board"));
        form.cmdSearch->click();
        selectUri(form, out);
        form.cmdAttach->click();
        EXPECT_EQ(form.result(), 0) << "the dialog stays open";
        form.btnClose->click();
    });
    // Both refusals left the form open, so it ended through Close.
    EXPECT_EQ(outcome, 2);
    EXPECT_EQ(boxes.prompts(), (QStringList{QStringLiteral("Please select a record to attach to!"),
                                            QStringLiteral("This is currently checked out!")}));
    // The second box, about the checked-out record, must carry the critical icon; the rest of the
    // style is masked out.
    EXPECT_EQ(boxes.requests().value(1).style & 0x70, MsgBoxStyle::Critical);
    const Trim43::StoredRecord record = stored(out);
    EXPECT_TRUE(record.revisions.isEmpty());
    EXPECT_TRUE(record.notes.isEmpty());
    // No new record was filed in place of the refused attach.
    EXPECT_EQ(store.records().size(), 1);
}

// One setup of job and target record, with what the record must hold after the attach. The table
// further down supplies the rows.
struct AttachCase
{
    const char* name;
    // True gives the target a document beforehand. The attach then adds a second revision;
    // otherwise the document becomes the first.
    bool electronic;
    // Where the OCR text goes: the record's own notes for "notes" in either case, or the attribute
    // of that name. With an empty name it goes to neither.
    const char* notesAttribute;
    bool ocrAvailable;
    // Asks for the OCR text as a rendition, a record of its own. The named attribute is then left
    // alone.
    bool useOcrFile;
    // Replaces the attribute's old text instead of adding to it.
    bool overwrite;
    // What the record holds afterwards: notes, Remarks (was "old value") and the notes
    // handed with the document.
    QString notes;
    QString remarks;
    QString documentNotes;
    // Whether one more record, related to the target, must exist afterwards.
    bool rendition;
};

// GoogleTest finds this by the argument's type and prints the case name in failures instead of the
// raw bytes of the struct.
void PrintTo(const AttachCase& c, std::ostream* os)
{
    *os << c.name;
}

class Trim43AttachNotes : public Trim43Attach, public testing::WithParamInterface<AttachCase>
{
};

// The stamp for a record that already had a document; a record without one gets the "Attached"
// wording below.
const QString kAttachProfiledOcr =
    QStringLiteral("''Document_Profiled_By_Velmora, Document_Notes_Field_Updated_With_OCR_Text");
// Used for a record without a document. The two stamps differ in one word, so a row with the wrong
// one shows that the form took the other path.
const QString kAttachedOcr =
    QStringLiteral("''Document_Attached_By_Velmora, Document_Notes_Field_Updated_With_OCR_Text");

TEST_P(Trim43AttachNotes, TheDocumentGoesIntoTheRecordWithTheStampsOfTheJob)
{
    const AttachCase& c = GetParam();
    const QString original = picked.file(QStringLiteral("original.tif"));
    // A different image from the document to attach, so the fingerprints further down can tell an
    // added revision from the old one.
    ASSERT_TRUE(TiffTestFiles::writeBilevel(original, {3}));
    const int32_t target = addRecord(QStringLiteral("Board target"), c.electronic ? original : QString(),
                                     false, {{QStringLiteral("Remarks"), QStringLiteral("old value")}});
    job().setTRIMNotesAttribute(QString::fromLatin1(c.notesAttribute));
    job().setTRIMUseOCRFile(c.useOcrFile);
    job().setOverWriteOCRText(c.overwrite);
    // A record type is set beforehand, so a rendition can be made without the record type picker.
    job().setTRIMRecordTypeUri(QString::number(documentType));
    // Set before the form is shown; this flag and the next must both be cleared by a successful
    // attach, which is checked below.
    Startup().OCRTextAvailable = c.ocrAvailable;
    Profiling().DocumentOCRDone = true;
    writeOcrText("Scanned words\r\nmore \"quoted\"");
    int32_t outcome = -1;
    if (c.electronic) {
        // Found by the record opened earlier, which the dialog lists at once.
        job().setTRIM43OpenFromEDRMSuri(
            QStringLiteral("%1|||%2|||%3").arg(target).arg(stored(target).number, stored(target).name));
        // No Close click here: the attach itself must end the form.
        outcome = profile([&](TRIM_Form& form) {
            selectUri(form, target);
            form.cmdAttach->click();
        });
    } else {
        // A record without a document can be reached by the search, so these rows cover that way
        // in as well.
        outcome = attachTo(target, QStringLiteral("board"));
    }

    EXPECT_EQ(outcome, 1);
    // An outcome of 1 is not enough, since an attach whose rendition failed also returns 1 but
    // complains.
    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
    const Trim43::StoredRecord record = stored(target);
    EXPECT_EQ(record.notes, c.notes);
    EXPECT_EQ(record.attribute(QStringLiteral("Remarks")), c.remarks);
    ASSERT_EQ(record.revisions.size(), c.electronic ? 2 : 1);
    // The notes handed over with the new revision are checked apart from the record's own notes,
    // because some rows expect text in one and nothing in the other.
    EXPECT_EQ(record.revisionNotes.last(), c.documentNotes);
    // Compares the images, so the newest revision must be the document and not a copy of the
    // original.
    EXPECT_EQ(TiffTestFiles::fingerprints(record.revisions.last()), TiffTestFiles::fingerprints(document));
    EXPECT_EQ(Profiling().SavedRecordNumber, record.number);
    EXPECT_EQ(Profiling().SavedRecordUri, QString::number(target));
    EXPECT_EQ(Profiling().SavedRecordNumberText,
              QStringLiteral("(TRIM Record Number = ") + record.number + u')');
    EXPECT_FALSE(Profiling().DocumentOCRDone);
    EXPECT_FALSE(Startup().OCRTextAvailable);
    // The records filed after the target. Only a rendition may appear here, as the attach itself
    // must not create a record.
    const QList<Trim43::StoredRecord> made = recordsAfter(target);
    ASSERT_EQ(made.size(), c.rendition ? 1 : 0);
    if (c.rendition) {
        // The rendition is tied to its document by this relation and not by a container, hence the
        // container uri of 0.
        EXPECT_EQ(made[0].related, QList<int32_t>{target});
        EXPECT_EQ(made[0].recordType, QStringLiteral("Document"));
        EXPECT_EQ(made[0].containerUri, 0);
    }
    // The private copy made for a new revision must be gone once the attach is done.
    EXPECT_TRUE(fetchFolders().isEmpty()) << fetchFolders().join(u' ').toStdString();
}

// Two appended rows show how the layouts differ. With a document, Remarks becomes "old value", a
// line break, the stamp, a line break and the OCR text. Without one, a blank line follows the
// stamp and another ends the text. The rendition rows keep "old value" even where Remarks is the
// named attribute. The lambda turns the row's name into the test's name, so names must be unique
// and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, Trim43AttachNotes,
    testing::Values(
        AttachCase{"WithDocumentOcrIntoNotes", true, "notes", true, false, false,
                   kAttachProfiledOcr + kAttachTwoCrLf + kAttachOcr + kAttachTwoCrLf,
                   QStringLiteral("old value"),
                   kAttachProfiledOcr + kAttachTwoCrLf + kAttachOcr + kAttachTwoCrLf, false},
        AttachCase{"WithoutDocumentOcrIntoNotes", false, "Notes", true, false, false,
                   kAttachedOcr + kAttachTwoCrLf + kAttachOcr + kAttachTwoCrLf, QStringLiteral("old value"),
                   QString(), false},
        AttachCase{"WithDocumentAttributeOverwritten", true, "Remarks", true, false, true, QString(),
                   kAttachProfiledOcr + kAttachTwoCrLf + kAttachOcr + kAttachTwoCrLf,
                   kAttachProfiledOcr + kAttachTwoCrLf + kAttachOcr + kAttachTwoCrLf, false},
        AttachCase{"WithDocumentAttributeAppended", true, "Remarks", true, false, false, QString(),
                   QStringLiteral("old value") + kAttachCrLf + kAttachProfiledOcr + kAttachCrLf + kAttachOcr,
                   QStringLiteral("old value") + kAttachCrLf + kAttachProfiledOcr + kAttachCrLf + kAttachOcr,
                   false},
        AttachCase{"WithoutDocumentAttributeAppended", false, "Remarks", true, false, false, QString(),
                   QStringLiteral("old value") + kAttachCrLf + kAttachedOcr + kAttachTwoCrLf + kAttachOcr +
                       kAttachTwoCrLf,
                   QStringLiteral("old value") + kAttachCrLf + kAttachedOcr + kAttachTwoCrLf + kAttachOcr +
                       kAttachTwoCrLf,
                   false},
        AttachCase{"WithDocumentRenditionAndAttribute", true, "Remarks", true, true, false,
                   QStringLiteral("''Document_Profiled_By_Velmora, OCR_Rendition_Attached, "
                                  "Rendition_Notes_Field_Updated_With_OCR_Text") +
                       kAttachTwoCrLf,
                   QStringLiteral("old value"),
                   QStringLiteral("''Document_Profiled_By_Velmora, OCR_Rendition_Attached, "
                                  "Rendition_Notes_Field_Updated_With_OCR_Text") +
                       kAttachTwoCrLf,
                   true},
        AttachCase{"WithoutDocumentRenditionAndNotes", false, "Notes", true, true, false,
                   QStringLiteral("''Document_And_OCR_Rendition_Attached_By_Velmora, "
                                  "Rendition_Notes_Field_Updated_With_OCR_Text") +
                       kAttachTwoCrLf,
                   QStringLiteral("old value"),
                   QStringLiteral("''Document_And_OCR_Rendition_Attached_By_Velmora, "
                                  "Rendition_Notes_Field_Updated_With_OCR_Text") +
                       kAttachTwoCrLf,
                   true},
        AttachCase{"WithoutDocumentRenditionNoAttribute", false, "", true, true, false,
                   QStringLiteral("''Document_And_OCR_Rendition_Attached_By_Velmora") + kAttachTwoCrLf,
                   QStringLiteral("old value"),
                   QStringLiteral("''Document_And_OCR_Rendition_Attached_By_Velmora") + kAttachTwoCrLf, true},
        AttachCase{"WithDocumentNoOcr", true, "Notes", false, false, false,
                   QStringLiteral("''Document_Profiled_By_Velmora") + kAttachTwoCrLf,
                   QStringLiteral("old value"),
                   QStringLiteral("''Document_Profiled_By_Velmora") + kAttachTwoCrLf, false},
        AttachCase{"WithoutDocumentNoOcr", false, "Notes", false, false, false, QString(),
                   QStringLiteral("old value"),
                   QStringLiteral("''Document_Attached_By_Velmora") + kAttachTwoCrLf, false}),
    [](const testing::TestParamInfo<AttachCase>& info) { return std::string(info.param.name); });

TEST_F(Trim43Attach, AFailedRenditionOfAnAttachStillAttachesAndWarns)
{
    const int32_t target = addRecord(QStringLiteral("Board target"));
    job().setTRIMUseOCRFile(true);
    job().setTRIMRecordTypeUri(QString::number(documentType));
    Startup().OCRTextAvailable = true;
    // No OCR text file: the rendition cannot be saved.
    EXPECT_EQ(attachTo(target), 1);
    // The document went in although the rendition failed, and the store still holds only the
    // target, so no half-made rendition record is left.
    EXPECT_EQ(stored(target).revisions.size(), 1);
    EXPECT_EQ(store.records().size(), 1);
    ASSERT_EQ(complaints().size(), 1);
    EXPECT_TRUE(complaints()[0].contains(QStringLiteral("the OCR rendition was not attached")));
}

TEST_F(Trim43Attach, TheRenditionAsksForARecordTypeWhenNoneIsChosen)
{
    const int32_t target = addRecord(QStringLiteral("Board target"));
    job().setTRIMUseOCRFile(true);
    Startup().OCRTextAvailable = true;
    writeOcrText("words");
    // The job names no record type, so the picker appears and this answer chooses "File".
    answers->recordType(QStringLiteral("File"));
    EXPECT_EQ(attachTo(target), 1);
    const QList<Trim43::StoredRecord> made = recordsAfter(target);
    ASSERT_EQ(made.size(), 1);
    // The chosen type must reach the rendition record; the other tests get "Document" from the
    // job's setting.
    EXPECT_EQ(made[0].recordType, QStringLiteral("File"));
    EXPECT_TRUE(answers->shown.contains(QStringLiteral("Trim43RecordType_Dialog")));
}

// The operator who cancels the record type picker of the rendition gets the document attached
// and is told that the rendition was not made; no record without a record type is filed.
TEST_F(Trim43Attach, ACancelledRecordTypePickerMakesNoRenditionAndWarns)
{
    const int32_t target = addRecord(QStringLiteral("Board target"));
    job().setTRIMUseOCRFile(true);
    Startup().OCRTextAvailable = true;
    writeOcrText("words");
    // No answer was prepared for the picker, so it counts as cancelled. The outcome is still 1
    // because the document itself was attached.
    EXPECT_EQ(attachTo(target), 1);
    EXPECT_TRUE(answers->shown.contains(QStringLiteral("Trim43RecordType_Dialog")));
    EXPECT_EQ(stored(target).revisions.size(), 1);
    EXPECT_TRUE(recordsAfter(target).isEmpty()) << "no rendition record";
    ASSERT_EQ(complaints().size(), 1);
    EXPECT_TRUE(complaints()[0].contains(QStringLiteral("the OCR rendition was not attached")))
        << complaints()[0].toStdString();
}

// A refused fetch or document call leaves the dialog open with nothing attached and the
// private copy gone.
TEST_F(Trim43Attach, ARefusedFetchOrDocumentCallShowsTheReasonAndAttachesNothing)
{
    const QString original = picked.file(QStringLiteral("original.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(original, {3}));
    const int32_t target = addRecord(QStringLiteral("Board target"), original);
    job().setTRIM43OpenFromEDRMSuri(
        QStringLiteral("%1|||%2|||%3").arg(target).arg(stored(target).number, stored(target).name));
    // The two calls a new revision depends on: fetching the present document and storing the new
    // one. The first fails before there is a complete copy, the second when the copy exists, and
    // neither may leave a folder behind.
    for (const char* failing : {"GETDOCUMENT", "SetDocument"}) {
        SCOPED_TRACE(failing);
        Trim43::Trim43Store::setFailingCall(QString::fromLatin1(failing));
        // Counted anew in each round, since the complaint of the first round is still in the list
        // during the second.
        const qsizetype shown = complaints().size();
        const int32_t outcome = profile([&](TRIM_Form& form) {
            selectUri(form, target);
            form.cmdAttach->click();
            EXPECT_EQ(form.result(), 0);
            form.btnClose->click();
        });
        EXPECT_EQ(outcome, 2);
        ASSERT_EQ(complaints().size(), shown + 1);
        EXPECT_EQ(complaints().last(),
                  QStringLiteral("The TRIM API server refused the call ") + QLatin1String(failing));
        // Still the one original document, so the refused call added no revision.
        EXPECT_EQ(stored(target).revisions.size(), 1);
        EXPECT_TRUE(fetchFolders().isEmpty()) << fetchFolders().join(u' ').toStdString();
    }
}

// A listed record that is gone by the time the operator attaches is reported; the document
// does not go into the record the search looked up last.
TEST_F(Trim43Attach, ARecordGoneSinceTheSearchIsReportedAndNothingElseIsTouched)
{
    const int32_t gone = addRecord(QStringLiteral("Board first"));
    // Looked up after the first record, so this is the one a stale reference in the form would
    // point to.
    const int32_t last = addRecord(QStringLiteral("Board last"));
    const int32_t outcome = profile([&](TRIM_Form& form) {
        answers->search(QStringLiteral("board"));
        form.cmdSearch->click();
        QString error;
        // Removed while the form is open and after the rows were filled, so the list still offers
        // a record the store no longer has.
        EXPECT_TRUE(store.removeRecord(gone, &error)) << error.toStdString();
        selectUri(form, gone);
        form.cmdAttach->click();
        EXPECT_EQ(form.result(), 0);
        form.btnClose->click();
    });
    EXPECT_EQ(outcome, 2);
    EXPECT_EQ(complaints(), QStringList{QStringLiteral("There is no record of uri %1").arg(gone)});
    // The other listed record must show no trace of the attach, neither a revision nor a stamp.
    const Trim43::StoredRecord untouched = stored(last);
    EXPECT_TRUE(untouched.revisions.isEmpty());
    EXPECT_TRUE(untouched.notes.isEmpty());
    // No record number may be kept as saved, because later steps would take it for the record that
    // holds the document.
    EXPECT_TRUE(Profiling().SavedRecordNumber.isEmpty());
}

// An attach that adds to what the notes attribute holds reads it first: a refused read is
// never taken for an empty attribute. Nothing is attached or written, and the operator is
// told with the server's words; the dialog stays open for another try.
TEST_F(Trim43Attach, ARefusedReadOfTheNotesAttributeAttachesNothingAndOverwritesNothing)
{
    const QString original = picked.file(QStringLiteral("original.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(original, {3}));
    // Together these settings make the attach add OCR text to Remarks, the case in which the old
    // value has to be read first. With overwriting or a rendition that need would not arise.
    job().setTRIMNotesAttribute(QStringLiteral("Remarks"));
    job().setTRIMUseOCRFile(false);
    job().setOverWriteOCRText(false);
    job().setTRIMRecordTypeUri(QString::number(documentType));
    // Both kinds of record are tried because their notes are put together differently, as the
    // appended rows of the table above show.
    for (const bool electronic : {true, false}) {
        SCOPED_TRACE(electronic ? "a record with a document" : "a record without one");
        const int32_t target = addRecord(electronic ? QStringLiteral("Board with") : QStringLiteral("Board without"),
                                         electronic ? original : QString(), false,
                                         {{QStringLiteral("Remarks"), QStringLiteral("old value")}});
        // One with a document and none without, taken before the attach so that one check below
        // fits both rounds.
        const qsizetype revisions = stored(target).revisions.size();
        Startup().OCRTextAvailable = true;
        Profiling().DocumentOCRDone = true;
        writeOcrText("Scanned words");
        job().setTRIM43OpenFromEDRMSuri(
            QStringLiteral("%1|||%2|||%3").arg(target).arg(stored(target).number, stored(target).name));
        // Switched on after the record is set up and its values are read, so that the refusal
        // meets only the form.
        Trim43::Trim43Store::setFailingCall(QStringLiteral("GETATTRIBUTE"));
        const qsizetype shown = complaints().size();
        const int32_t outcome = profile([&](TRIM_Form& form) {
            selectUri(form, target);
            form.cmdAttach->click();
            // The form must still be open after the refusal; the Close click then gives the
            // outcome 2.
            EXPECT_EQ(form.result(), 0);
            form.btnClose->click();
        });
        // Switched off before the record is checked and before the next round adds its own.
        Trim43::Trim43Store::setFailingCall(QString());
        EXPECT_EQ(outcome, 2);
        ASSERT_EQ(complaints().size(), shown + 1);
        // The message must name both the refused call and the attribute, so the operator can tell
        // which setting is concerned.
        EXPECT_TRUE(complaints().last().contains(QStringLiteral("refused the call GETATTRIBUTE")) &&
                    complaints().last().contains(QStringLiteral("Remarks")))
            << complaints().last().toStdString();
        const Trim43::StoredRecord record = stored(target);
        // Had the refused read passed for an empty attribute, the stamp and OCR text would have
        // replaced "old value" here.
        EXPECT_EQ(record.attribute(QStringLiteral("Remarks")), QStringLiteral("old value"));
        EXPECT_EQ(record.revisions.size(), revisions) << "nothing attached";
        EXPECT_TRUE(record.notes.isEmpty());
        // The failure must not lead to a new record either, and any private copy must be gone.
        EXPECT_TRUE(recordsAfter(target).isEmpty());
        EXPECT_TRUE(fetchFolders().isEmpty()) << fetchFolders().join(u' ').toStdString();
    }
}
