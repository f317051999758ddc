// Profiling a document into TRIM 4.3 through TRIM_Form's "Profile New Record" frame as the
// operator fills it in: the record type and container pickers, the title and value templates,
// New Record, Cancel and Close; what the server's store then holds (title, container, date,
// attributes, the notes stamps with the OCR text, the OCR rendition record), the outcome,
// the saved-record result and the job's remembered choices; and the failures: no record type,
// an invalid record type, a refused container or save, a failed connection.

#include "forms/Trim43FormTest.h"
#include "forms/dms/TRIM_Form.h"
#include "foundation/Debug_Code.h"
#include "settings/JobSettings_Class.h"

#include <QCheckBox>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Without OCR text the expected notes are this stamp and the two line breaks below. OCR text,
// where there is some, follows those breaks.
const QString kProfileStamp = QStringLiteral("''Document_Profiled_By_Velmora");
const QString kProfileTwoCrLf = QStringLiteral("\r\n\r\n");

// The tests queue answers for the server's windows, drive TRIM_Form inside a handler and then
// compare the store, the globals and the job. The outcomes they expect are 1 for a filed document,
// 0 for a filing that was refused, and 2 when the operator cancels or closes the dialog or it
// cannot connect.
class Trim43Profile : public Trim43FormTest
{
protected:
    // Shows TRIM_Form for the document; the handler acts as the operator on the shown
    // dialog. The outcome, and the status rows the dialog listed.
    int32_t profile(const std::function<void(TRIM_Form&)>& act)
    {
        // The status rows are read here, right after the operator's steps, because the form is a
        // local of profile() and is gone when it returns. A row becomes its two columns joined by
        // a bar, as in "doc1.tif|Done: " and the number. If the dialog is not shown, the handler
        // does not run and no rows are added.
        answers->on<TRIM_Form>([&](TRIM_Form& form) {
            act(form);
            for (int i = 0; i < form.lstLog->topLevelItemCount(); ++i)
                statusRows << form.lstLog->topLevelItem(i)->text(0) + u'|' +
                                  form.lstLog->topLevelItem(i)->text(1);
        });
        TRIM_Form form;
        return form.ShowForm(document);
    }
    // Picks the record type through its picker, then New Record.
    int32_t fileAs(const QString& recordType, const std::function<void(TRIM_Form&)>& fill = {})
    {
        return profile([&](TRIM_Form& form) {
            // The answer has to be waiting before the click, since the click is what brings up the
            // picker.
            answers->recordType(recordType);
            form.btnSelectRecordType->click();
            // fill runs between the picker and New Record, so it can change what the picker set.
            // The test for emptiness is needed because calling an empty std::function throws.
            if (fill) fill(form);
            form.btnOK->click();
        });
    }
    // The one record filed (the records after those the test added).
    Trim43::StoredRecord filed(int32_t before = 0)
    {
        // before is a uri, not a count: records with a higher uri are the new ones, and 0 takes
        // them all. With nothing filed, value(0) gives a default record, so the caller's checks
        // fail instead of reading past the end of the list.
        const QList<Trim43::StoredRecord> made = recordsAfter(before);
        EXPECT_GE(made.size(), 1);
        return made.value(0);
    }

    // Grows with every profile() call of a test. A test that profiles several times has to clear
    // it first or look at the last row only.
    QStringList statusRows;
};

} // namespace

TEST_F(Trim43Profile, NewRecordWithoutARecordTypeAsksForOneAndFilesNothing)
{
    const int32_t outcome = profile([&](TRIM_Form& form) {
        form.btnOK->click();
        // New Record left the dialog open after its message, so Cancel is needed to end it and
        // gives the outcome 2.
        form.cmdCancel->click();
    });

    EXPECT_EQ(outcome, 2);
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt, QStringLiteral("Please select a record type"));
    // The icon is Information, which complaints() does not collect; that is why this test looks at
    // the recorded boxes themselves.
    EXPECT_EQ(boxes.requests()[0].style & 0x70, MsgBoxStyle::Information);
    EXPECT_TRUE(store.records().isEmpty());
    EXPECT_TRUE(statusRows.isEmpty());
}

TEST_F(Trim43Profile, ANewRecordGetsItsTypeTitleContainerDateValueAndDocument)
{
    // Added before the profiling, so its uri also marks where the new records start when
    // filed(container) is called below.
    const int32_t container = addRecord(QStringLiteral("Board minutes"));
    const QString containerNumber = stored(container).number;
    const int32_t outcome = profile([&](TRIM_Form& form) {
        answers->recordType(QStringLiteral("Document"));
        form.btnSelectRecordType->click();
        EXPECT_EQ(form.RecordTypeTB->text(), QStringLiteral("Document"));
        answers->search(QStringLiteral("board"));
        // The pick-one list is answered with the record number, while the box then shows the
        // number and the title joined by ": ".
        answers->pick(containerNumber);
        form.btnSelectContainer->click();
        EXPECT_EQ(form.Container_Textbox->text(), containerNumber + QStringLiteral(": Board minutes"));
        // Both tokens are expanded at filing. The container token gives only the part of the box
        // before ": ", so the title becomes "Document in " and the number, without "Board
        // minutes".
        form.Default_Title_TextBox->setText(QStringLiteral("<<RECORD_TYPE>> in <<CONTAINER>>"));
        form.UseValue_Textbox->setText(QStringLiteral("Filed in <<CONTAINER>>"));
        // The blanks are deliberate: the value must land in the attribute "Reference", while the
        // job must remember the text just as it was typed, blanks included.
        form.InField_Textbox->setText(QStringLiteral(" Reference "));
        form.btnOK->click();
    });

    EXPECT_EQ(outcome, 1);
    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
    const Trim43::StoredRecord record = filed(container);
    EXPECT_EQ(record.recordType, QStringLiteral("Document"));
    EXPECT_EQ(record.title, QStringLiteral("Document in ") + containerNumber);
    EXPECT_EQ(record.containerUri, container);
    EXPECT_EQ(record.dateText, QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(record.attribute(QStringLiteral("Reference")), QStringLiteral("Filed in ") + containerNumber);
    EXPECT_EQ(record.notes, kProfileStamp + kProfileTwoCrLf);
    // The document is stored as the record's single revision; the ASSERT guards the index in the
    // next check.
    ASSERT_EQ(record.revisions.size(), 1);
    EXPECT_EQ(TiffTestFiles::fingerprints(record.revisions[0]), TiffTestFiles::fingerprints(document));
    EXPECT_EQ(statusRows, QStringList{QStringLiteral("doc1.tif|Done: ") + record.number});
    EXPECT_EQ(Profiling().SavedRecordNumber, record.number);
    EXPECT_EQ(Profiling().SavedRecordNumberText,
              QStringLiteral("(TRIM Record Number = ") + record.number + u')');
    EXPECT_EQ(Profiling().SavedRecordUri, QString::number(record.uri));
    // The job remembers the choices for the next document.
    EXPECT_EQ(job().TRIMRecordType(), QStringLiteral("Document"));
    // The uris are remembered next to the texts because the dialog starts from both: the text
    // fills the box and the uri is what the filing uses.
    EXPECT_EQ(job().TRIMRecordTypeUri(), QString::number(documentType));
    EXPECT_EQ(job().TRIMContainer(), containerNumber + QStringLiteral(": Board minutes"));
    EXPECT_EQ(job().TRIMContainerUri(), QString::number(container));
    EXPECT_EQ(job().TRIMDefaultTitle(), QStringLiteral("<<RECORD_TYPE>> in <<CONTAINER>>"));
    EXPECT_EQ(job().TRIMInField(), QStringLiteral(" Reference "));
}

// The title: the template of the job expanded (its container token from the container text
// before ": "), or the document's base name when there is none; a container uri of 0 sets
// no container.
TEST_F(Trim43Profile, TheTitleComesFromTheTemplateOrTheFileName)
{
    struct Case
    {
        const char* name;
        QString titleTemplate;
        QString containerText;
        QString title;
    };
    // Traced through the token: "2004/0012: Minutes" gives "2004/0012", and "2004/0013", which has
    // no ": ", is taken whole. The lower-case <<record_type>> shows that the case of a token does
    // not matter.
    const Case cases[] = {
        {"NoTemplate", QString(), QString(), QStringLiteral("doc1")},
        {"ContainerToken", QStringLiteral("Minutes <<CONTAINER>>"), QStringLiteral("2004/0012: Minutes"),
         QStringLiteral("Minutes 2004/0012")},
        {"ContainerWithoutTitle", QStringLiteral("<<CONTAINER>>"), QStringLiteral("2004/0013"),
         QStringLiteral("2004/0013")},
        {"RecordType", QStringLiteral("A <<record_type>>"), QString(), QStringLiteral("A File")},
        {"Plain", QStringLiteral("Fixed title"), QStringLiteral("2004/0012: Minutes"),
         QStringLiteral("Fixed title")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The highest uri so far, or 0 for the empty store of the first case, where last() must
        // not be called. The records of the earlier cases stay in the store, so each case needs
        // its own mark.
        const int32_t before = store.records().isEmpty() ? 0 : store.records().last().uri;
        job().setTRIMDefaultTitle(c.titleTemplate);
        job().setTRIMContainer(c.containerText);
        // The container text stays set while the uri is emptied: the text feeds only the title
        // token, and the record gets its container from the uri alone.
        job().setTRIMContainerUri(QString());
        EXPECT_EQ(fileAs(QStringLiteral("File")), 1);
        const Trim43::StoredRecord record = filed(before);
        EXPECT_EQ(record.title, c.title);
        EXPECT_EQ(record.containerUri, 0);
    }
}

// One row of the notes table: first the job settings and OCR state to set up, then what the main
// record and, when there is one, the rendition record must hold.
struct NotesCase
{
    // Also becomes part of the test's name, so it must be unique in the table and made of letters
    // and digits, as GoogleTest demands.
    const char* name;
    const char* notesAttribute;
    // In the rows without a rendition this decides whether the OCR text goes into the main record;
    // "NotesInCapitals" gets it with ocrAvailable off. When a rendition is made, the text goes to
    // the rendition even if this is on.
    bool ocrAtProfile;
    bool ocrAvailable;
    // A rendition needs this together with ocrAvailable: "RenditionWantedButNoOcrText" has it on
    // without available text and expects one plain record.
    bool useOcrFile;
    bool removeCrLf;
    bool ocrFile;
    // The main record: its notes and the attribute Remarks.
    QString notes;
    // When the OCR text is sent to an attribute, the stamp goes along with it and the notes stay
    // empty, as in "OcrIntoAnAttribute". In a rendition row the main record keeps its stamp in the
    // notes, and the move to Remarks happens on the rendition.
    QString remarks;
    // The rendition record (when one is made): its notes and Remarks.
    bool rendition;
    QString renditionNotes;
    QString renditionRemarks;
};

// GoogleTest finds this overload through the type's namespace and prints the case by its name
// instead of dumping the bytes of the struct.
void PrintTo(const NotesCase& c, std::ostream* os)
{
    *os << c.name;
}

// A class of its own because GoogleTest does not let TEST_F and TEST_P share a fixture class; the
// helpers come from Trim43Profile.
class Trim43ProfileNotes : public Trim43Profile, public testing::WithParamInterface<NotesCase>
{
};

// The text as the notes show it. The file says "hello" in double quotes and the notes have single
// ones; the line break stays unless the job removes line breaks, which puts one blank in its
// place.
const QString kProfileOcr = QStringLiteral("First line\r\nSay 'hello'");
// Expected also when the OCR file is missing: the stamp then stands with its two line breaks and
// no text after them.
const QString kProfileWithOcr =
    QStringLiteral("''Document_Profiled_By_Velmora, Document_Notes_Field_Updated_With_OCR_Text");
// Used alone when no notes attribute is set; the rendition then carries the OCR text only as its
// file.
const QString kRenditionStamp = QStringLiteral("''OCR_Rendition_Attached_By_Velmora");
const QString kRenditionWithOcr =
    QStringLiteral("''OCR_Rendition_Attached_By_Velmora, Rendition_Notes_Field_Updated_With_OCR_Text");

TEST_P(Trim43ProfileNotes, TheNotesStampAndOcrTextGoWhereTheJobSays)
{
    const NotesCase& c = GetParam();
    job().setTRIMNotesAttribute(QString::fromLatin1(c.notesAttribute));
    job().setTRIMUseOCRFile(c.useOcrFile);
    job().setRemoveCRLF(c.removeCrLf);
    Profiling().OCRTextAtProfile = c.ocrAtProfile;
    // Turned on in every case so that the check at the end sees the filing clear it.
    Profiling().DocumentOCRDone = true;
    Startup().OCRTextAvailable = c.ocrAvailable;
    if (c.ocrFile) writeOcrText("First line\r\nSay \"hello\"");

    ASSERT_EQ(fileAs(QStringLiteral("Document")), 1);

    const QList<Trim43::StoredRecord> made = store.records();
    // Nothing was added to the store beforehand, so the list holds the filing's records only: the
    // main one first, then its rendition. The indexes below rely on this count.
    ASSERT_EQ(made.size(), c.rendition ? 2 : 1);
    const Trim43::StoredRecord& main = made[0];
    EXPECT_EQ(main.notes, c.notes);
    EXPECT_EQ(main.attribute(QStringLiteral("Remarks")), c.remarks);
    if (c.rendition) {
        const Trim43::StoredRecord& rendition = made[1];
        EXPECT_EQ(rendition.title,
                  QStringLiteral("OCR Rendition of a TIF File, please use Navigate Related Records "
                                 "to display the TIF File"));
        EXPECT_EQ(rendition.recordType, QStringLiteral("Document"));
        // The link runs from the rendition to the main record, which is why the main record has to
        // be saved first and have its uri.
        EXPECT_EQ(rendition.related, QList<int32_t>{main.uri});
        EXPECT_EQ(rendition.notes, c.renditionNotes);
        EXPECT_EQ(rendition.attribute(QStringLiteral("Remarks")), c.renditionRemarks);
        ASSERT_EQ(rendition.revisions.size(), 1);
        // The attached file is the OCR text byte for byte, double quotes and line break included;
        // only the copy in the notes is altered.
        EXPECT_EQ(TempFolder::read(rendition.revisions[0]), QByteArray("First line\r\nSay \"hello\""));
        EXPECT_EQ(Profiling().SavedRecordNumber, main.number) << "the result names the main record";
    }
    // A filed document's OCR state is spent.
    EXPECT_FALSE(Profiling().DocumentOCRDone);
    EXPECT_FALSE(Profiling().OCRTextAtProfile);
    EXPECT_FALSE(Startup().OCRTextAvailable);
    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
}

// The rows vary one thing at a time around "OcrIntoTheNotes": the spelling of the attribute name,
// the target, the line breaks, a missing file, no OCR, no attribute. The rendition rows follow.
// The lambda at the end names each test after its row, so a failure or a filter can point to one
// case.
INSTANTIATE_TEST_SUITE_P(
    Cases, Trim43ProfileNotes,
    testing::Values(NotesCase{"OcrIntoTheNotes",
                              "Notes",
                              true,
                              true,
                              false,
                              false,
                              true,
                              kProfileWithOcr + kProfileTwoCrLf + kProfileOcr,
                              QString(),
                              false,
                              {},
                              {}},
                    NotesCase{"NotesInCapitals",
                              "NOTES",
                              true,
                              false,
                              false,
                              false,
                              true,
                              kProfileWithOcr + kProfileTwoCrLf + kProfileOcr,
                              QString(),
                              false,
                              {},
                              {}},
                    NotesCase{"OcrIntoAnAttribute",
                              "Remarks",
                              true,
                              true,
                              false,
                              false,
                              true,
                              QString(),
                              kProfileWithOcr + kProfileTwoCrLf + kProfileOcr,
                              false,
                              {},
                              {}},
                    NotesCase{"LinesJoinedByBlanks",
                              "Notes",
                              true,
                              true,
                              false,
                              true,
                              true,
                              kProfileWithOcr + kProfileTwoCrLf + QStringLiteral("First line Say 'hello'"),
                              QString(),
                              false,
                              {},
                              {}},
                    NotesCase{"MissingOcrFileStillStamps",
                              "Notes",
                              true,
                              true,
                              false,
                              false,
                              false,
                              kProfileWithOcr + kProfileTwoCrLf,
                              QString(),
                              false,
                              {},
                              {}},
                    NotesCase{"NoOcrAtProfile",
                              "Notes",
                              false,
                              false,
                              false,
                              false,
                              true,
                              kProfileStamp + kProfileTwoCrLf,
                              QString(),
                              false,
                              {},
                              {}},
                    NotesCase{"NoNotesAttribute",
                              "",
                              true,
                              true,
                              false,
                              false,
                              true,
                              kProfileStamp + kProfileTwoCrLf,
                              QString(),
                              false,
                              {},
                              {}},
                    NotesCase{"RenditionWithOcrInItsNotes", "Notes", true, true, true, false, true,
                              QStringLiteral("''Document_Profiled_By_Velmora, OCR_Rendition_Attached, "
                                             "Rendition_Notes_Field Updated_With_OCR_Text") +
                                  kProfileTwoCrLf,
                              QString(), true, kRenditionWithOcr + kProfileTwoCrLf + kProfileOcr, QString()},
                    NotesCase{"RenditionWithOcrInItsAttribute", "Remarks", false, true, true, false, true,
                              QStringLiteral("''Document_Profiled_By_Velmora, OCR_Rendition_Attached, "
                                             "Rendition_Notes_Field Updated_With_OCR_Text") +
                                  kProfileTwoCrLf,
                              QString(), true, QString(), kRenditionWithOcr + kProfileTwoCrLf + kProfileOcr},
                    NotesCase{"RenditionWithoutNotesAttribute", "", false, true, true, false, true,
                              QStringLiteral("''Document_Profiled_By_Velmora, OCR_Rendition_Attached") +
                                  kProfileTwoCrLf,
                              QString(), true, kRenditionStamp + kProfileTwoCrLf, QString()},
                    NotesCase{"RenditionWantedButNoOcrText",
                              "Notes",
                              false,
                              false,
                              true,
                              false,
                              true,
                              kProfileStamp + kProfileTwoCrLf,
                              QString(),
                              false,
                              {},
                              {}}),
    [](const testing::TestParamInfo<NotesCase>& info) { return std::string(info.param.name); });

// The record is filed before its OCR rendition is made: when the rendition fails, the
// document stays filed (outcome 1, so that profiling does not file it a second time), the
// saved-record result names the record, and the operator is told the rendition is missing.
TEST_F(Trim43Profile, AFailedOcrRenditionLeavesTheRecordFiledAndWarns)
{
    // The job's wish for the OCR file and the available text together make the filing attempt a
    // rendition; without either one, the refusals below would not meet the calls they are meant
    // for.
    job().setTRIMUseOCRFile(true);
    job().setTRIMNotesAttribute(QStringLiteral("Notes"));
    Startup().OCRTextAvailable = true;
    writeOcrText("ocr words");
    struct Case
    {
        const char* name;
        const char* failing;
        int32_t succeedFirst;
        bool withContainer;
        // The rendition record stays when it was saved before its relation was refused.
        qsizetype recordsMade;
    };
    const int32_t container = addRecord(QStringLiteral("Board"));
    // succeedFirst lets the main record through: with 1, its own SaveWithFile or SetContainer
    // succeeds and the rendition's is refused. Save needs no such allowance, since the main record
    // is stored by SaveWithFile and Save is first called for the relation; by then the rendition
    // exists, hence two records.
    const Case cases[] = {{"RenditionSaveRefused", "SaveWithFile", 1, false, 1},
                          {"RenditionContainerRefused", "SetContainer", 1, true, 1},
                          {"RenditionRelationNotSaved", "Save", 0, false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t before = store.records().last().uri;
        // Has to be set again in every case, because a filed document clears it and the next one
        // would then get no rendition.
        Startup().OCRTextAvailable = true;
        // Only the container case sets a container, so that SetContainer is called once for the
        // main record and again for the rendition.
        job().setTRIMContainerUri(c.withContainer ? QString::number(container) : QString());
        Trim43::Trim43Store::setFailingCall(QString::fromLatin1(c.failing), c.succeedFirst);
        const qsizetype shown = boxes.requests().size();

        EXPECT_EQ(fileAs(QStringLiteral("Document")), 1);

        const QList<Trim43::StoredRecord> made = recordsAfter(before);
        ASSERT_EQ(made.size(), c.recordsMade);
        EXPECT_EQ(Profiling().SavedRecordNumber, made[0].number);
        EXPECT_EQ(Profiling().SavedRecordUri, QString::number(made[0].uri));
        ASSERT_EQ(boxes.requests().size(), shown + 1);
        const MsgBoxRequest& warning = boxes.requests().last();
        EXPECT_EQ(warning.style & 0x70, MsgBoxStyle::Exclamation);
        // The warning must carry the number of the filed record, so the operator knows which one
        // lacks its rendition.
        EXPECT_TRUE(warning.prompt.contains(made[0].number)) << warning.prompt.toStdString();
        EXPECT_TRUE(warning.prompt.contains(QStringLiteral("the OCR rendition was not attached")))
            << warning.prompt.toStdString();
        ASSERT_FALSE(statusRows.isEmpty());
        // The rows of the earlier cases are still in the list, so only the last one belongs to
        // this case. The comparison is by its beginning, which leaves room for text after the
        // number.
        EXPECT_TRUE(statusRows.last().startsWith(QStringLiteral("doc1.tif|Done: ") + made[0].number))
            << statusRows.last().toStdString();
        Trim43::Trim43Store::setFailingCall(QString());
    }
}

// A refused container or save files nothing: outcome 0, the reason in the status row, and
// the document's OCR state kept for the next try.
TEST_F(Trim43Profile, ARefusedContainerOrSaveFailsTheFilingWithItsReason)
{
    const int32_t container = addRecord(QStringLiteral("Board"));
    struct Case
    {
        const char* name;
        const char* failing;
        bool confirm;
        QString status;
    };
    // The first two rows are refusals by the server, and only the container's gets a lead-in
    // before the server's words. In the third the server refuses nothing: the operator says no in
    // the confirmation window.
    const Case cases[] = {
        {"ContainerRefused", "SetContainer", false,
         QStringLiteral("Error: could not set container. The TRIM API server refused the call SetContainer")},
        {"SaveRefused", "SaveWithFile", false,
         QStringLiteral("Error: The TRIM API server refused the call SaveWithFile")},
        {"ConfirmationRefused", "", true,
         QStringLiteral("Error: The record was not saved: the operator cancelled")},
    };
    job().setTRIMContainerUri(QString::number(container));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // profile() only appends, and the exact comparison below wants the row of this case alone.
        statusRows.clear();
        // Both flags are turned on so that the checks below can tell a kept state from one that
        // the filing cleared.
        Profiling().DocumentOCRDone = true;
        Startup().OCRTextAvailable = true;
        job().setTRIMConfirmEachProfile(c.confirm);
        // Given in every case but used only where the job asks for confirmation; the count after
        // the loop shows that the window came up once.
        answers->confirm(false);
        Trim43::Trim43Store::setFailingCall(QString::fromLatin1(c.failing));

        EXPECT_EQ(fileAs(QStringLiteral("Document")), 0);

        EXPECT_EQ(statusRows, QStringList{QStringLiteral("doc1.tif|") + c.status});
        // The container added at the start is the one record that may exist, so a record left half
        // made by a refused step would show here.
        EXPECT_EQ(store.records().size(), 1) << "only the container";
        EXPECT_TRUE(Profiling().SavedRecordNumber.isEmpty());
        EXPECT_TRUE(Profiling().DocumentOCRDone);
        EXPECT_TRUE(Startup().OCRTextAvailable);
        Trim43::Trim43Store::setFailingCall(QString());
    }
    ASSERT_EQ(answers->confirmed.size(), 1);
    EXPECT_EQ(answers->confirmed[0].file, document);
}

TEST_F(Trim43Profile, AConfirmedProfileIsFiled)
{
    job().setTRIMConfirmEachProfile(true);
    answers->confirm(true);
    int32_t outcome = profile([&](TRIM_Form& form) {
        // The check box takes its state from the job, so the operator sees the setting and the
        // filing then asks.
        EXPECT_TRUE(form.confirmCheck->isChecked());
        answers->recordType(QStringLiteral("File"));
        form.btnSelectRecordType->click();
        form.btnOK->click();
    });
    EXPECT_EQ(outcome, 1);
    ASSERT_EQ(answers->confirmed.size(), 1);
    // The confirmation window is given the final title, here the document's base name, as no
    // template was filled in.
    EXPECT_EQ(answers->confirmed[0].title, QStringLiteral("doc1"));
    EXPECT_EQ(store.records().size(), 1);
}

TEST_F(Trim43Profile, ARecordTypeTheServerDoesNotKnowIsReportedAndTheDialogStaysOpen)
{
    job().setTRIMRecordType(QStringLiteral("Gone"));
    // The store has no record type of this uri. The dialog still opens and shows the remembered
    // text; the uri is looked up only when New Record is clicked.
    job().setTRIMRecordTypeUri(QStringLiteral("999"));
    bool stillOpen = false;
    const int32_t outcome = profile([&](TRIM_Form& form) {
        EXPECT_EQ(form.RecordTypeTB->text(), QStringLiteral("Gone"));
        form.btnOK->click();
        stillOpen = form.result() == 0 && form.btnOK->isEnabled();
        // The complaint did not end the dialog, so it is closed by hand; the outcome is therefore
        // 2 and not the 0 of a failed filing.
        form.btnClose->click();
    });
    EXPECT_EQ(outcome, 2);
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(complaints().size(), 1);
    EXPECT_EQ(complaints()[0], QStringLiteral("Record type invalid: There is no record type of uri 999"));
    EXPECT_TRUE(store.records().isEmpty());
}

TEST_F(Trim43Profile, PickersCancelledOrNotFoundEmptyTheirBoxes)
{
    const int32_t container = addRecord(QStringLiteral("Board"));
    job().setTRIMRecordType(QStringLiteral("File"));
    job().setTRIMRecordTypeUri(QString::number(fileType));
    job().setTRIMContainer(QStringLiteral("Old"));
    job().setTRIMContainerUri(QString::number(container));
    profile([&](TRIM_Form& form) {
        // The dialog starts with the uris the job remembered. Checking them first proves that the
        // zeros below come from the pickers and not from an empty start.
        EXPECT_EQ(form.selectedRecordTypeUri(), fileType);
        EXPECT_EQ(form.selectedContainerUri(), container);
        form.btnSelectRecordType->click(); // cancelled
        EXPECT_TRUE(form.RecordTypeTB->text().isEmpty());
        EXPECT_EQ(form.selectedRecordTypeUri(), 0);
        // No value means the operator cancels the search dialog. That drops the remembered
        // container, unlike a refusal by the server, which keeps it.
        answers->search(std::nullopt);
        form.btnSelectContainer->click();
        EXPECT_TRUE(form.Container_Textbox->text().isEmpty());
        EXPECT_EQ(form.selectedContainerUri(), 0);
        answers->search(QStringLiteral("nothing like it"));
        form.btnSelectContainer->click(); // an empty pick-one list, cancelled
        EXPECT_TRUE(form.Container_Textbox->text().isEmpty());
        form.btnClose->click();
    });
    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
}

// Picking a container through a search the server refuses (its dialog, the search behind
// the pick-one list, or the look-up of the record picked) says what the server said and
// keeps the container chosen before, so the record is not filed without one.
TEST_F(Trim43Profile, ARefusedContainerPickSaysWhyAndKeepsTheChosenContainer)
{
    const int32_t old = addRecord(QStringLiteral("Old file"));
    const int32_t board = addRecord(QStringLiteral("Board minutes"));
    struct Case
    {
        const char* name;
        const char* failing;
        bool picked;  // the pick goes through to the board's file
        QString said; // "": no box
    };
    // The refused calls are the look-up of the picked record, the search dialog and the search
    // itself. The control row shows that the same clicks do change the container when nothing is
    // refused.
    const Case cases[] = {
        {"Control", "", true, QString()},
        {"LookupRefused", "Lookup", false, QStringLiteral("The TRIM API server refused the call Lookup")},
        {"SearchDialogRefused", "Edit", false, QStringLiteral("The TRIM API server refused the call Edit")},
        {"SearchRefused", "start", false, QStringLiteral("The TRIM API server refused the call start")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString oldText = stored(old).number + QStringLiteral(": Old file");
        // Set anew in every case, since closing the dialog may have left another choice in the
        // job, as the control row's pick of the board's file does.
        job().setTRIMContainer(oldText);
        job().setTRIMContainerUri(QString::number(old));
        const qsizetype before = complaints().size();
        QString shown;
        // Neither of the two expected uris, so the check below fails if the handler never ran.
        int32_t chosen = -1;
        profile([&](TRIM_Form& form) {
            answers->search(QStringLiteral("board"));
            answers->pick(stored(board).number);
            // Refused for the one click only; the dialog has connected by now, and reading and
            // closing it afterwards must not meet the refusal.
            Trim43::Trim43Store::setFailingCall(QString::fromLatin1(c.failing));
            form.btnSelectContainer->click();
            Trim43::Trim43Store::setFailingCall(QString());
            shown = form.Container_Textbox->text();
            chosen = form.selectedContainerUri();
            form.btnClose->click();
        });
        // A refused call leaves the queued answers unused: the next case starts afresh.
        answers.reset();
        answers = std::make_unique<Trim43WindowAnswers>();
        // Text and uri are checked as a pair, because a box that shows one container while the uri
        // means another would file the record in the wrong place.
        EXPECT_EQ(shown, c.picked ? stored(board).number + QStringLiteral(": Board minutes") : oldText);
        EXPECT_EQ(chosen, c.picked ? board : old);
        EXPECT_EQ(complaints().mid(before), c.said.isEmpty() ? QStringList() : QStringList{c.said});
        // The server's words come as an error.
        if (!c.said.isEmpty()) EXPECT_EQ(boxes.requests().last().style & 0x70, MsgBoxStyle::Critical);
    }
}

TEST_F(Trim43Profile, CancelReturnsTwoAndKeepsTheTypedTextsInTheJob)
{
    const int32_t outcome = profile([&](TRIM_Form& form) {
        // The token must come back as typed: the job keeps the template, not its expansion, so
        // that it can serve the next document.
        form.Default_Title_TextBox->setText(QStringLiteral("Typed <<S3>>"));
        form.UseValue_Textbox->setText(QStringLiteral("value"));
        form.InField_Textbox->setText(QStringLiteral("Field"));
        // A different button from the cmdCancel used above, with the same outcome.
        form.cmdCancel1->click();
    });
    EXPECT_EQ(outcome, 2);
    EXPECT_TRUE(store.records().isEmpty());
    // Kept in the job and in its settings file.
    EXPECT_EQ(job().TRIMDefaultTitle(), QStringLiteral("Typed <<S3>>"));
    EXPECT_EQ(job().TRIMUseValue(), QStringLiteral("value"));
    EXPECT_EQ(job().TRIMInField(), QStringLiteral("Field"));
    // Reading the file itself shows that the texts were saved and not merely held in memory.
    EXPECT_TRUE(TempFolder::read(tmp.file(QStringLiteral("Velmora.cfg"))).contains("Typed <<S3>>"));
}

// The job's password reaches the server unscrambled, and a failed log-on shows the server's
// reason without it; the settings file keeps it scrambled and the log never holds it.
TEST_F(Trim43Profile, ThePasswordReachesTheServerButNoTextShowsIt)
{
    struct Case
    {
        const char* name;
        QString password;
        bool connects;
    };
    const Case cases[] = {{"Right", kPassword, true}, {"Wrong", QStringLiteral("Wrong-Secret-9"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves only the lines of this case in the log, so that a hit below belongs to the
        // password just set.
        clearLog();
        job().setTRIMPassword(c.password);
        // Writes the settings file before the dialog opens, so the search for the password in it
        // further down has this case's password to deal with.
        ASSERT_TRUE(job().Save());
        bool shown = false;
        const int32_t outcome = profile([&](TRIM_Form& form) {
            shown = true;
            form.btnClose->click();
        });
        EXPECT_EQ(outcome, 2);
        // The outcome is 2 in both cases, by Close or by the failed log-on, so only this flag
        // tells whether the dialog came up.
        EXPECT_EQ(shown, c.connects);
        // Goes through the boxes recorded so far, whatever their icon, and not just the
        // complaints.
        for (const MsgBoxRequest& r : boxes.requests())
            EXPECT_FALSE(r.prompt.contains(c.password)) << r.prompt.toStdString();
        for (const QString& line : logged())
            EXPECT_FALSE(line.contains(c.password)) << line.toStdString();
        EXPECT_FALSE(TempFolder::read(tmp.file(QStringLiteral("Velmora.cfg"))).contains(c.password.toUtf8()));
    }
    // Only the wrong password may complain. The message names the database and the user, which
    // helps to correct the job, but not the password.
    ASSERT_EQ(complaints().size(), 1);
    EXPECT_EQ(complaints()[0],
              QStringLiteral("Log on to the TRIM database \"45\" failed for the user \"clerk\": the "
                             "login or the password is wrong"));
}

TEST_F(Trim43Profile, WithoutTheServerTheDialogSaysItCannotConnect)
{
    QString error;
    // Undoes the makeCurrent of SetUp, so the dialog finds no server set up at all, a different
    // failure from a refused log-on.
    ASSERT_TRUE(Trim43::Trim43Store::unconfigure(&error));
    bool shown = false;
    EXPECT_EQ(profile([&](TRIM_Form&) { shown = true; }), 2);
    // Outcome 2 would also follow from a dialog that was shown and closed, so the flag is what
    // proves that it never appeared.
    EXPECT_FALSE(shown);
    ASSERT_EQ(complaints().size(), 1);
    // The server's reason follows the dialog's own sentence with no blank between them. Only the
    // beginning is compared, so the rest of the reason may vary.
    EXPECT_TRUE(complaints()[0].startsWith(
        QStringLiteral("Can't connect to TRIM API Server.The TRIM API server is not "
                       "set up")))
        << complaints()[0].toStdString();
}
