// Profile New Record of "Profile into TRIM Context" over a real store: the record type the
// dialog takes, the title, the container, the use value, the OCR text rules, the SDK's
// verify and save answers, and what is left of the document's OCR text file and flags.

#include "Trim50FormTest.h"

#include "platform/system/EventWait.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Line ending that the expected texts are built with. The tests write "\n" in their tables and
// crLf() turns it into this.
const QString kCrLf = QStringLiteral("\r\n");

// Adds record types to the base fixture's database. There are two of them so that the type is a
// real choice: the job's default names one, and a blank default leads to the pick-one list.
class Trim50Catalog : public Trim50FormTest
{
protected:
    void SetUp() override
    {
        Trim50FormTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the record types would be added to a store that may not exist.
        if (HasFatalFailure()) return;
        store.addRecordType(kDb, QStringLiteral("Document"));
        store.addRecordType(kDb, QStringLiteral("Letter"));
        job().setTRIMDefaultRecordType(QStringLiteral("Document"));
    }
    // The one record the dialog filed.
    TrimContext::StoredRecord filed()
    {
        // An empty list makes value(0) return a default-constructed record, so a missing record
        // shows up as failed expectations and not as an out-of-range access.
        const QList<TrimContext::StoredRecord> all = records();
        EXPECT_EQ(all.size(), 1);
        return all.value(0);
    }
};

} // namespace

TEST_F(Trim50Catalog, NewRecordFilesTheDocumentWithTheProfileTypedIntoTheDialog)
{
    // The container is a record of the store itself, so it counts in records() below. Its title
    // and number differ so that the test can tell which one <<CONTAINER>> expands to: the number,
    // C/99.
    const int32_t box = storedRecord(QStringLiteral("Annual Reports"), QStringLiteral("C/99"));
    store.addFieldDefinition(kDb, QStringLiteral("Batch"), QStringLiteral("String"));
    // Deliberately different from the default record type "Document". The macro <<RECORD_TYPE>>
    // takes this value, giving "Report of C/99", while the filed record still gets the type
    // "Document".
    job().setTRIMRecordType(QStringLiteral("Report"));
    const QString path = document(QStringLiteral("scan 7.tif"));

    const int32_t outcome = profile(path, [](TRIM50_Form& f) {
        // Only the last path segment is compared, because the folder is a temporary one. The name
        // holds a space to show that it reaches the dialog whole.
        EXPECT_EQ(f.txtFilePath->text().section(u'/', -1), QStringLiteral("scan 7.tif"));
        f.Default_Title_TextBox->setText(QStringLiteral("Filed <<CONTAINER>>"));
        f.Default_Container_TextBox->setText(QStringLiteral("C/99"));
        f.UseValue_Textbox->setText(QStringLiteral("<<RECORD_TYPE>> of <<CONTAINER>>"));
        f.InField_Textbox->setText(QStringLiteral("Batch"));
        f.MakeRecord_Checkbox->setChecked(true);
        // The click comes last because it files with whatever the controls hold at that moment.
        // profile() then hands the dialog's result back to the modal hook.
        f.btnOK->click();
    });

    EXPECT_EQ(outcome, TRIM50_Form::Filed);
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    QList<TrimContext::StoredRecord> all = records();
    // Two records are the container and the new one. This is an ASSERT because the next line
    // indexes both.
    ASSERT_EQ(all.size(), 2);
    // The order in which the store lists records is not relied on: the new record is the one whose
    // uri is not the container's.
    const TrimContext::StoredRecord r = all[0].uri == box ? all[1] : all[0];
    EXPECT_EQ(r.title, QStringLiteral("Filed C/99"));
    EXPECT_EQ(r.recordType, QStringLiteral("Document"));
    EXPECT_EQ(r.containerUri, box);
    EXPECT_EQ(r.field(QStringLiteral("Batch")).toString(), QStringLiteral("Report of C/99"));
    EXPECT_EQ(r.dateCreated.date(), QDate::currentDate());
    EXPECT_TRUE(r.finalised);
    ASSERT_EQ(r.revisions.size(), 1);
    // Compares the content of the stored revision with the source document, since the two are
    // different files.
    EXPECT_EQ(TiffTestFiles::fingerprints(r.revisions[0]), TiffTestFiles::fingerprints(path));
    EXPECT_EQ(Profiling().SavedRecordNumber, r.number);
    EXPECT_EQ(Profiling().SavedRecordNumberText, QStringLiteral("(TRIM Record Number = ") + r.number + u')');
    EXPECT_EQ(Profiling().SavedRecordUri, QString::number(r.uri));
    // What the operator typed is the job's profile from now on.
    EXPECT_EQ(job().TRIM50DefaultTitle(), QStringLiteral("Filed <<CONTAINER>>"));
    EXPECT_EQ(job().TRIM50DefaultContainer(), QStringLiteral("C/99"));
    EXPECT_EQ(job().TRIMInField(), QStringLiteral("Batch"));
    EXPECT_TRUE(job().TRIMMakeRecord());
}

TEST_F(Trim50Catalog, ADatabaseWithOneRecordTypeNeverAsksWhateverTheJobSays)
{
    TempFolder otherFolder;
    // A second store is needed because the fixture's store already has two record types. It uses
    // the same database id, so the job's settings still point at it once makeCurrent() has run.
    TrimContextStore single(otherFolder.file(QStringLiteral("store")));
    QString error;
    ASSERT_TRUE(single.create(&error)) << error.toStdString();
    ASSERT_TRUE(single.addDatabase(kDb, QStringLiteral("Single"), &error));
    single.addRecordType(kDb, QStringLiteral("Memo"));
    ASSERT_TRUE(single.makeCurrent(&error));
    job().setTRIMDefaultRecordType(QStringLiteral("No Such Type"));

    EXPECT_EQ(profileNewRecord(document()), TRIM50_Form::Filed);

    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    EXPECT_EQ(int(sdkWindows().captions().size()), 0) << "no pick-one list";
    // Read from this store directly: the fixture's records() would look in the other one.
    ASSERT_EQ(single.records(kDb).size(), 1);
    EXPECT_EQ(single.records(kDb)[0].recordType, QStringLiteral("Memo"));
}

TEST_F(Trim50Catalog, ABlankRecordTypeLetsTheOperatorPickOneAndAnUnknownOneIsRefused)
{
    job().setTRIMDefaultRecordType(QString());
    // Queued before the dialog runs, because the list opens while the click on the OK button is
    // still being handled.
    sdkWindows().pick(QStringLiteral("Letter"));
    EXPECT_EQ(profileNewRecord(document()), TRIM50_Form::Filed);
    EXPECT_EQ(filed().recordType, QStringLiteral("Letter"));

    job().setTRIMDefaultRecordType(QStringLiteral("Invoice"));
    EXPECT_EQ(profileNewRecord(document(QStringLiteral("doc2.tif"))), TRIM50_Form::NotFiled);
    // value(0) gives an empty string when nothing was prompted, so a missing message fails the
    // comparison without an invalid access.
    EXPECT_EQ(boxes.prompts().value(0),
              QStringLiteral("An invalid TRIM Default Record Type Invoice was specified!"));
    // The one record is the "Letter" from the first half, so the refused type added nothing.
    EXPECT_EQ(records().size(), 1);
}

TEST_F(Trim50Catalog, ABlankTitleIsTheFilesBaseName)
{
    // Spaces only, so the title has to be trimmed before it is judged blank. The name then loses
    // its folder and extension: doc1.tif becomes "doc1".
    job().setTRIM50DefaultTitle(QStringLiteral("  "));
    EXPECT_EQ(profileNewRecord(document(QStringLiteral("doc1.tif"))), TRIM50_Form::Filed);
    EXPECT_EQ(filed().title, QStringLiteral("doc1"));
}

TEST_F(Trim50Catalog, AContainerTheDatabaseDoesNotKnowIsRefusedAndNothingIsFiled)
{
    job().setTRIM50DefaultContainer(QStringLiteral("NOPE/1"));
    EXPECT_EQ(profileNewRecord(document()), TRIM50_Form::NotFiled);
    // Comparing the whole list also proves that this was the only message. The single quotes
    // belong to the text.
    EXPECT_EQ(boxes.prompts(), QStringList{QStringLiteral("'Failed to set the default container")});
    EXPECT_TRUE(records().isEmpty());
}

TEST_F(Trim50Catalog, AVerifyAnsweredFalseSavesNothing)
{
    // The setting is static and outlives the store object. TearDown clears it so that it does not
    // leak into the next test.
    TrimContextStore::setFailingCall(QStringLiteral("Verify"));
    EXPECT_EQ(profileNewRecord(document()), TRIM50_Form::NotFiled);
    EXPECT_TRUE(records().isEmpty());
    EXPECT_TRUE(Profiling().SavedRecordNumber.isEmpty());
}

// The OCR text goes into the notes, a field or a rendition by the job's settings; its file
// and the document's OCR flags go once the record is saved.
struct OcrCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    // Matched without regard to case: "notes" and "NOTES" both reach the record's notes. Another
    // name, such as "Remarks", is taken as a user-defined field.
    const char* notesAttribute;
    // Either this or the available flag is enough for the text to be used: FieldAppended sets only
    // this one, RenditionWithoutNotes only the other.
    bool atProfile;
    bool available;
    bool useOcrFile;
    bool overwrite;
    bool removeCrLf;
    const char* notes;  // expected notes (\n for CR LF)
    const char* field;  // expected value of the user-defined field "Remarks"
    int32_t ocrRenditions;
    // Compared only when an OCR rendition is found, so it has no effect in rows that expect none.
    const char* renditionNotes;
    bool fileDeleted;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failures instead of the struct's raw bytes.
void PrintTo(const OcrCase& c, std::ostream* os)
{
    *os << c.name;
}

class Trim50CatalogOcr : public Trim50Catalog, public testing::WithParamInterface<OcrCase>
{
};

QString crLf(const char* text)
{
    // The text must hold bare "\n" only, since an existing "\r\n" would come out as "\r\r\n".
    return QString::fromUtf8(text).replace(u'\n', kCrLf);
}

TEST_P(Trim50CatalogOcr, TheOcrTextGoesWhereTheJobSays)
{
    const OcrCase& c = GetParam();
    store.addFieldDefinition(kDb, QStringLiteral("Remarks"), QStringLiteral("String"));
    job().setTRIMNotesAttribute(QString::fromUtf8(c.notesAttribute));
    job().setTRIMUseOCRFile(c.useOcrFile);
    job().setOverWriteOCRText(c.overwrite);
    job().setRemoveCRLF(c.removeCrLf);
    Profiling().OCRTextAtProfile = c.atProfile;
    Startup().OCRTextAvailable = c.available;
    Profiling().DocumentOCRDone = true;
    const QString path = document();
    // The double quotes and the CR LF are there to be changed: quotes arrive in TRIM as single
    // quotes, and the line break becomes a space when RemoveCRLF is set.
    const QString ocr = ocrTextOf(path, "Line \"one\"\r\nLine two");

    ASSERT_EQ(profileNewRecord(path), TRIM50_Form::Filed) << boxes.prompts().join(u'|').toStdString();

    const TrimContext::StoredRecord r = filed();
    EXPECT_EQ(r.notes, crLf(c.notes));
    EXPECT_EQ(r.field(QStringLiteral("Remarks")).toString(), crLf(c.field));
    int32_t ocrRenditions = 0;
    for (const TrimContext::StoredRendition& rendition : r.renditions)
        if (rendition.type == TrimContext::kOcrRendition) {
            ++ocrRenditions;
            EXPECT_EQ(rendition.description, QStringLiteral("OCR Rendition attached by Velmora"));
            EXPECT_EQ(rendition.notes, crLf(c.renditionNotes));
        }
    EXPECT_EQ(ocrRenditions, c.ocrRenditions);
    EXPECT_EQ(!QFileInfo::exists(ocr), c.fileDeleted);
    // The flags are expected to be cleared in every case once the record is saved, even in the
    // rows where the text went nowhere and its file stays.
    EXPECT_FALSE(Startup().OCRTextAvailable);
    EXPECT_FALSE(Profiling().OCRTextAtProfile);
    EXPECT_FALSE(Profiling().DocumentOCRDone);
}

// Appending puts two line breaks before the text even when the notes or field are empty, while
// overwriting and rendition notes start with the text itself. All of them end with two line
// breaks. So the input gives "\n\nLine 'one'\nLine two\n\n" when appended, and "Line 'one' Line
// two\n\n" when overwritten with lines joined. The last two rows leave the text unused, and its
// file must then survive.
INSTANTIATE_TEST_SUITE_P(
    Cases, Trim50CatalogOcr,
    testing::Values(
        OcrCase{"NotesAppended", "notes", true, true, false, false, false,
                "\n\nLine 'one'\nLine two\n\n", "", 0, "", true},
        OcrCase{"NotesOverwrittenLinesJoined", "NOTES", true, true, false, true, true,
                "Line 'one' Line two\n\n", "", 0, "", true},
        OcrCase{"FieldAppended", "Remarks", true, false, false, false, false, "",
                "\n\nLine 'one'\nLine two\n\n", 0, "", true},
        OcrCase{"RenditionWithNotes", "Notes", true, true, true, false, false, "", "", 1,
                "Line 'one'\nLine two\n\n", true},
        OcrCase{"RenditionWithoutNotes", "", false, true, true, false, false, "", "", 1, "", true},
        OcrCase{"NoTextAtProfile", "Notes", false, false, false, false, false, "", "", 0, "", false},
        OcrCase{"BlankAttributeNothing", " ", true, true, false, false, false, "", "", 0, "", false}),
    [](const testing::TestParamInfo<OcrCase>& info) { return std::string(info.param.name); });

// A save the SDK refuses files nothing: the OCR text is not in TRIM, so its file and the
// document's OCR flags stay for the next attempt.
TEST_F(Trim50Catalog, ARefusedSaveKeepsTheOcrTextFileAndFlags)
{
    job().setTRIMNotesAttribute(QStringLiteral("Notes"));
    Profiling().OCRTextAtProfile = true;
    Startup().OCRTextAvailable = true;
    Profiling().DocumentOCRDone = true;
    const QString path = document();
    const QString ocr = ocrTextOf(path, "Some text");
    // A refusal at this step gives the outcome Failed, unlike a refused Verify, which gives
    // NotFiled.
    TrimContextStore::setFailingCall(QStringLiteral("Save"));

    EXPECT_EQ(profileNewRecord(path), TRIM50_Form::Failed);

    ASSERT_EQ(boxes.prompts().size(), 1);
    EXPECT_TRUE(boxes.prompts()[0].startsWith(QStringLiteral("Record was not created: ")))
        << boxes.prompts()[0].toStdString();
    // Longer than the bare prefix means that some reason follows it, without tying the test to its
    // wording.
    EXPECT_GT(boxes.prompts()[0].size(), QStringLiteral("Record was not created: ").size()) << "with the reason";
    EXPECT_TRUE(records().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(ocr));
    EXPECT_TRUE(Profiling().OCRTextAtProfile);
    EXPECT_TRUE(Startup().OCRTextAvailable);
    EXPECT_TRUE(Profiling().DocumentOCRDone);
    EXPECT_TRUE(Profiling().SavedRecordNumber.isEmpty());

    // The operator files it again once the server takes it: the text goes in and then away.
    TrimContextStore::setFailingCall(QString());
    // Neither the flags nor the text file are set up again, so this filing succeeds with its notes
    // only if the refused one left them alone.
    EXPECT_EQ(profileNewRecord(path), TRIM50_Form::Filed);
    EXPECT_EQ(filed().notes, kCrLf + kCrLf + QStringLiteral("Some text") + kCrLf + kCrLf);
    EXPECT_FALSE(QFileInfo::exists(ocr));
    EXPECT_FALSE(Startup().OCRTextAvailable);
}

TEST_F(Trim50Catalog, CancelKeepsTheTypedProfileAndFilesNothing)
{
    // profile() unloads the form before it returns, so the job settings checked below are those
    // left after both Cancel and unloading.
    const int32_t outcome = profile(document(), [](TRIM50_Form& f) {
        f.Default_Title_TextBox->setText(QStringLiteral("Later"));
        f.confirmCheck->setChecked(false);
        f.cmdCancel->click();
    });
    EXPECT_EQ(outcome, TRIM50_Form::NotFiled);
    EXPECT_TRUE(records().isEmpty());
    EXPECT_EQ(job().TRIM50DefaultTitle(), QStringLiteral("Later"));
    EXPECT_FALSE(job().TRIMConfirmEachProfile()) << "unloading stores the confirm box";
}

TEST_F(Trim50Catalog, ADatabaseThatCannotBeReachedClosesTheDialogUnfiled)
{
    QString error;
    // Must be set before the dialog runs, because the connection is made while it loads.
    ASSERT_TRUE(store.setConnectRefused(kDb, true, &error)) << error.toStdString();
    EXPECT_EQ(profileNewRecord(document()), TRIM50_Form::NotFiled);
    // The counter rises only when the modal hook receives the dialog, so zero means that it never
    // got that far.
    EXPECT_EQ(shown, 0) << "the dialog is not shown";
    EXPECT_TRUE(boxes.prompts().contains(QStringLiteral("Could not connect to TRIM database ") + kDb +
                                         QStringLiteral(": The TRIM server refused the connection to database ") +
                                         kDb))
        << boxes.prompts().join(u'|').toStdString();
    EXPECT_TRUE(records().isEmpty());
}

// With the job's forced filing the window opens minimised and presses New Record itself once
// it is up: the operator does nothing in it.
TEST_F(Trim50Catalog, ForcedFilingFilesWithoutTheOperator)
{
    job().setForceNewRecordInTRIM(true);
    job().setTRIM50DefaultTitle(QStringLiteral("Forced"));
    bool minimised = false;
    const int32_t outcome = profile(document(), [&](TRIM50_Form& f) {
        // Read first, before the wait lets the dialog carry on with its own filing.
        minimised = f.windowState().testFlag(Qt::WindowMinimized);
        // The handler must stay here until the timer has done its work. Returning earlier would
        // read the dialog's result before New Record had been pressed.
        EventWait::until([&] { return !f.Timer1->isActive(); });
    });
    EXPECT_TRUE(minimised);
    EXPECT_EQ(outcome, TRIM50_Form::Filed);
    EXPECT_EQ(filed().title, QStringLiteral("Forced"));
}

// The connection the program keeps was dropped by the server since the last document: the
// dialog connects again once and files as usual.
TEST_F(Trim50Catalog, ADroppedConnectionIsMadeAgainWhenTheDialogLoads)
{
    // This first filing opens the connection that is dropped next, so the rest means nothing if it
    // fails.
    ASSERT_EQ(profileNewRecord(document()), TRIM50_Form::Filed);
    TrimContextStore::dropConnections();

    EXPECT_EQ(profileNewRecord(document(QStringLiteral("doc2.tif"))), TRIM50_Form::Filed);

    // The reconnection must be silent, with no message to the operator.
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    // One record for each filing: connecting again neither loses the second document nor files it
    // twice.
    EXPECT_EQ(records().size(), 2);
}
