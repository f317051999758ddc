// "Attach to an existing record" of the TRIM Context profile dialog over a real store: finding
// the record (by number, through the SDK's search), the buttons a record allows, and New
// Revision and New Rendition with what they leave in the record, in the saved-record result
// and on disk.

#include "Trim50FormTest.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Exercises the attach half of the profile dialog against a real store and then reads the record
// back to see what was left in it. A test stores a record, opens the dialog with profile and an
// output document, and lets a handler find the record and click a command. A successful attach
// closes the dialog by itself, while after a refusal the handler has to click Close. The outcome
// returned by profile, the message boxes and the saved-record fields of Profiling are checked
// beside the stored record.
class Trim50Attach : public Trim50FormTest
{
protected:
    void SetUp() override
    {
        Trim50FormTest::SetUp();
        if (HasFatalFailure()) return;
        // The bulk records of the long search are created under this type by its name.
        store.addRecordType(kDb, QStringLiteral("Document"));
    }
    // A stored document of the record system: a TIFF or a PDF-named file.
    QString storedFile(const QString& name, const QList<int>& seeds = {31})
    {
        const QString path = storeFiles.file(name);
        // The content is a TIFF whatever the name says, so a ".pdf" made here is one by its
        // extension only. EXPECT is used because ASSERT cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(TiffTestFiles::writeBilevel(path, seeds));
        return path;
    }
    // Lists the record of that number through the record box and the Search button.
    static void findByNumber(TRIM50_Form& f, const QString& number)
    {
        f.Record_textbox->setText(number);
        f.cmdSearch->click();
    }
    // Gives each row as number, space and title, for example "2024/0002 Budget", in the order of
    // the list.
    static QStringList listed(const TRIM50_Form& f)
    {
        QStringList rows;
        for (int i = 0; i < f.TrimRecord_ListView->topLevelItemCount(); ++i)
            rows << f.TrimRecord_ListView->topLevelItem(i)->text(0) + u' ' +
                        f.TrimRecord_ListView->topLevelItem(i)->text(1);
        return rows;
    }
    // Folders left under the cache by a revision.
    QStringList revisionFolders() const
    {
        return QDir(cacheFolder()).entryList({QStringLiteral("TRIMRevision-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

    // Kept apart from the store's own folder, so the originals handed to a record are not mistaken
    // for the store's copies.
    TempFolder storeFiles;
};

} // namespace

TEST_F(Trim50Attach, ANumberTypedListsJustThatRecordAndAnUnknownOneIsTold)
{
    storedRecord(QStringLiteral("Minutes"), QStringLiteral("2024/0001"));
    storedRecord(QStringLiteral("Budget"), QStringLiteral("2024/0002"));
    QStringList found, unknown;
    profile(document(), [&](TRIM50_Form& f) {
        // The spaces around the number must not keep the record from being found.
        findByNumber(f, QStringLiteral(" 2024/0002 "));
        found = listed(f);
        // Searched in the same dialog, so the empty list afterwards also shows that the row of the
        // first search was removed.
        findByNumber(f, QStringLiteral("2024/9999"));
        unknown = listed(f);
        f.btnClose->click();
    });
    EXPECT_EQ(found, QStringList{QStringLiteral("2024/0002 Budget")});
    EXPECT_TRUE(unknown.isEmpty());
    // A single prompt for two searches: the one that found its record said nothing.
    EXPECT_EQ(boxes.prompts(), QStringList{QStringLiteral("No TRIM Record found that mathces the Record Number!")});
}

TEST_F(Trim50Attach, ASearchOfMoreThanTheListTakesListsTheFirstAndWarns)
{
    QString error;
    // Four records more than the 32,736 the list takes, so the limit is passed and four are
    // discarded. Without them the rest of the test has no meaning, hence ASSERT.
    ASSERT_TRUE(store.addRecords(kDb, QStringLiteral("Document"), QStringLiteral("Bulk "), 32740, &error))
        << error.toStdString();
    // Prepared before the dialog opens, because Search with no number typed goes through the SDK's
    // search window.
    sdkWindows().search(QString());
    int rows = 0;
    profile(document(), [&](TRIM50_Form& f) {
        f.cmdSearch->click();
        rows = f.TrimRecord_ListView->topLevelItemCount();
        f.btnClose->click();
    });
    EXPECT_EQ(rows, 32736);
    EXPECT_EQ(boxes.prompts(),
              QStringList{QStringLiteral(
                  "Only the first 32,736 results are being dizplayed, some results have been discarded!")});
}

// Which command a record allows: a revision when it has no document or one of the output's
// type, otherwise a rendition.
struct ButtonCase
{
    const char* name;
    const char* storedName; // "" = no document
    bool revision;
};

void PrintTo(const ButtonCase& c, std::ostream* os)
{
    *os << c.name;
}

class Trim50AttachButtons : public Trim50Attach, public testing::WithParamInterface<ButtonCase>
{
};

TEST_P(Trim50AttachButtons, TheRecordsDocumentDecidesBetweenRevisionAndRendition)
{
    const ButtonCase& c = GetParam();
    // An empty name gives an empty path, which stores the record without a document.
    const QString stored = *c.storedName ? storedFile(QString::fromUtf8(c.storedName)) : QString();
    storedRecord(QStringLiteral("Target"), QStringLiteral("R/1"), stored);
    bool revision = false, rendition = false;
    // The output is a .tif in each case, so the stored name alone decides which button is enabled.
    profile(document(QStringLiteral("out.tif")), [&](TRIM50_Form& f) {
        findByNumber(f, QStringLiteral("R/1"));
        revision = f.cmdAttachVersion->isEnabled();
        rendition = f.cmdAttachRendition->isEnabled();
        f.btnClose->click();
    });
    EXPECT_EQ(revision, c.revision);
    // Exactly one of the two commands is enabled for a found record, never both and never neither.
    EXPECT_EQ(rendition, !c.revision);
}

// STORED.TIF shows that the extensions are compared without regard to case.
INSTANTIATE_TEST_SUITE_P(Cases, Trim50AttachButtons,
                         testing::Values(ButtonCase{"NoDocument", "", true},
                                         ButtonCase{"SameType", "stored.tif", true},
                                         ButtonCase{"SameTypeOtherCase", "STORED.TIF", true},
                                         ButtonCase{"Pdf", "stored.pdf", false}),
                         [](const testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

TEST_F(Trim50Attach, NewRevisionKeepsTheFetchedNameWithTheOutputsContent)
{
    // The stored name differs from the output's out.tif, so the name of the new revision shows
    // which of the two was kept.
    const int32_t uri = storedRecord(QStringLiteral("Contract"), QStringLiteral("R/2"),
                                     storedFile(QStringLiteral("contract 12.tif"), {41, 42, 43}));
    const QString path = document(QStringLiteral("out.tif"));
    // There is no click on Close: the attach must end the dialog itself.
    const int32_t outcome = profile(path, [](TRIM50_Form& f) {
        findByNumber(f, QStringLiteral("R/2"));
        f.cmdAttachVersion->click();
    });

    EXPECT_EQ(outcome, TRIM50_Form::Filed);
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    const TrimContext::StoredRecord r = record(uri);
    // The stored document is revision 0 and the new one is revision 1. ASSERT guards the indexing
    // that follows.
    ASSERT_EQ(r.revisions.size(), 2);
    EXPECT_EQ(QFileInfo(r.revisions[1]).fileName(), QStringLiteral("contract 12.tif"));
    EXPECT_EQ(TiffTestFiles::fingerprints(r.revisions[1]), TiffTestFiles::fingerprints(path));
    EXPECT_TRUE(r.checkedOutTo.isEmpty()) << "checked in again";
    EXPECT_EQ(Profiling().SavedRecordNumber, QStringLiteral("R/2"));
    EXPECT_EQ(Profiling().SavedRecordUri, QString::number(uri));
    // The fetched copy lived in a folder of its own, gone now; nothing left in the temp folder.
    EXPECT_TRUE(revisionFolders().isEmpty()) << revisionFolders().join(u' ').toStdString();
    // The whole temp tree is walked, because a fetched copy could also have been left outside the
    // cache folder.
    QDirIterator left(QDir::tempPath(), {QStringLiteral("contract 12.tif")}, QDir::Files,
                      QDirIterator::Subdirectories);
    while (left.hasNext()) {
        const QString file = left.next();
        // Two places may hold a file of this name: the store, with its revisions, and the folder
        // of the original made by this test.
        EXPECT_TRUE(file.startsWith(store.folder()) || file.startsWith(storeFiles.path()))
            << "a fetched copy was left: " << file.toStdString();
    }
}

TEST_F(Trim50Attach, NewRevisionOfARecordWithoutDocumentGivesItTheOutput)
{
    const int32_t uri = storedRecord(QStringLiteral("Paper file"), QStringLiteral("R/3"));
    const QString path = document(QStringLiteral("out.tif"));
    EXPECT_EQ(profile(path, [](TRIM50_Form& f) {
                  findByNumber(f, QStringLiteral("R/3"));
                  f.cmdAttachVersion->click();
              }),
              TRIM50_Form::Filed);
    const TrimContext::StoredRecord r = record(uri);
    // One revision, not two: with no earlier document the output becomes the first.
    ASSERT_EQ(r.revisions.size(), 1);
    EXPECT_EQ(TiffTestFiles::fingerprints(r.revisions[0]), TiffTestFiles::fingerprints(path));
}

TEST_F(Trim50Attach, ACheckedOutRecordIsRefusedByBothCommands)
{
    // Out with a document of the output's type (a revision) and with a PDF (a rendition).
    const int32_t tif = storedRecord(QStringLiteral("Out tif"), QStringLiteral("R/4"),
                                     storedFile(QStringLiteral("out.tif")), QStringLiteral("someone"));
    const int32_t pdf = storedRecord(QStringLiteral("Out pdf"), QStringLiteral("R/5"),
                                     storedFile(QStringLiteral("out.pdf")), QStringLiteral("someone"));
    // With a description at hand, the rendition can only be refused because the record is checked
    // out.
    inputAnswer = QStringLiteral("Copy");
    bool revision = false, rendition = false;
    const int32_t outcome = profile(document(), [&](TRIM50_Form& f) {
        findByNumber(f, QStringLiteral("R/4"));
        // Read before the click, since Qt ignores a click on a disabled button and the expected
        // message would then be missing for another reason.
        revision = f.cmdAttachVersion->isEnabled();
        f.cmdAttachVersion->click();
        findByNumber(f, QStringLiteral("R/5"));
        rendition = f.cmdAttachRendition->isEnabled();
        f.cmdAttachRendition->click();
        f.btnClose->click();
    });
    EXPECT_TRUE(revision);
    EXPECT_TRUE(rendition);
    EXPECT_EQ(outcome, TRIM50_Form::NotFiled);
    EXPECT_EQ(boxes.prompts(), (QStringList{QStringLiteral("This is currently checked out!"),
                                            QStringLiteral("This is currently checked out!")}));
    // Both records must be as they were: one revision, no rendition, and still checked out to the
    // same user.
    for (const int32_t uri : {tif, pdf}) {
        const TrimContext::StoredRecord r = record(uri);
        EXPECT_EQ(r.revisions.size(), 1);
        EXPECT_TRUE(r.renditions.isEmpty());
        EXPECT_EQ(r.checkedOutTo, QStringLiteral("someone"));
    }
}

TEST_F(Trim50Attach, ARenditionWithoutDescriptionDoesNothing)
{
    const int32_t uri = storedRecord(QStringLiteral("Pdf"), QStringLiteral("R/5"), storedFile(QStringLiteral("a.pdf")));
    // Two ways of giving no description: an answer of blanks only, and no answer at all.
    for (const std::optional<QString>& answer : {std::optional<QString>(QStringLiteral("  ")),
                                                 std::optional<QString>()}) {
        inputAnswer = answer;
        EXPECT_EQ(profile(document(), [](TRIM50_Form& f) {
                      findByNumber(f, QStringLiteral("R/5"));
                      f.cmdAttachRendition->click();
                      f.btnClose->click();
                  }),
                  TRIM50_Form::NotFiled);
    }
    EXPECT_TRUE(record(uri).renditions.isEmpty());
    // The record is not even named as saved here, whereas a save that fails later does leave its
    // number behind; the description is therefore settled first.
    EXPECT_TRUE(Profiling().SavedRecordNumber.isEmpty());
}

TEST_F(Trim50Attach, NoSelectedRecordIsTold)
{
    profile(document(), [](TRIM50_Form& f) {
        // Enabled by hand because no record is selected and Qt would ignore the click on a
        // disabled button; this reaches the command's own check for a selection.
        f.cmdAttachVersion->setEnabled(true);
        f.cmdAttachVersion->click();
        f.btnClose->click();
    });
    EXPECT_EQ(boxes.prompts(), QStringList{QStringLiteral("Please select a record to attach to!")});
}

// New Rendition always adds the document itself (type 6 with the operator's description),
// whatever the OCR text does: "filed" means the record holds the document.
struct RenditionCase
{
    const char* name;
    // Empty means that the OCR text does not go into the notes of the record.
    const char* notesAttribute;
    // True adds the OCR text file to the record as a rendition of its own, beside the document.
    bool useOcrFile;
    const char* notes;
    // How many OCR renditions the record holds afterwards; the document's own rendition is not
    // counted.
    int32_t ocrRenditions;
};

void PrintTo(const RenditionCase& c, std::ostream* os)
{
    *os << c.name;
}

class Trim50AttachRendition : public Trim50Attach, public testing::WithParamInterface<RenditionCase>
{
};

TEST_P(Trim50AttachRendition, TheDocumentIsAddedWithTheOcrTextAsTheJobSays)
{
    const RenditionCase& c = GetParam();
    const int32_t uri = storedRecord(QStringLiteral("Pdf"), QStringLiteral("R/6"), storedFile(QStringLiteral("a.pdf")));
    job().setTRIMNotesAttribute(QString::fromUtf8(c.notesAttribute));
    job().setTRIMUseOCRFile(c.useOcrFile);
    Startup().OCRTextAvailable = true;
    Profiling().OCRTextAtProfile = true;
    const QString path = document(QStringLiteral("out.tif"));
    // Made for this output document; the path is kept to check after the attach that the file is
    // still there.
    const QString ocr = ocrTextOf(path, "Scanned words");
    inputAnswer = QStringLiteral("Signed copy");

    EXPECT_EQ(profile(path, [](TRIM50_Form& f) {
                  findByNumber(f, QStringLiteral("R/6"));
                  f.cmdAttachRendition->click();
              }),
              TRIM50_Form::Filed);

    const TrimContext::StoredRecord r = record(uri);
    int32_t documents = 0, ocrRenditions = 0;
    // Sorted by type, so the test does not depend on the order in which the document and the OCR
    // text were added.
    for (const TrimContext::StoredRendition& rendition : r.renditions) {
        if (rendition.type == TrimContext::kDocumentRendition) {
            ++documents;
            EXPECT_EQ(rendition.description, QStringLiteral("Signed copy"));
            EXPECT_EQ(TiffTestFiles::fingerprints(rendition.file), TiffTestFiles::fingerprints(path));
        }
        if (rendition.type == TrimContext::kOcrRendition) ++ocrRenditions;
    }
    EXPECT_EQ(documents, 1);
    EXPECT_EQ(ocrRenditions, c.ocrRenditions);
    EXPECT_EQ(r.notes, QString::fromUtf8(c.notes));
    EXPECT_EQ(r.revisions.size(), 1) << "the stored document stays as it was";
    // The attach uses up this flag, while the one for OCR text at profile time and the text file
    // itself stay. A further attach with OCR text has to set it again.
    EXPECT_FALSE(Startup().OCRTextAvailable);
    EXPECT_TRUE(Profiling().OCRTextAtProfile) << "an attach keeps it";
    EXPECT_TRUE(QFileInfo::exists(ocr)) << "an attach keeps the OCR text file";
}

// The cases turn on no destination for the OCR text, the notes, or the rendition, never two at
// once. In the notes the text stands between two line breaks before it and two after it.
INSTANTIATE_TEST_SUITE_P(Cases, Trim50AttachRendition,
                         testing::Values(RenditionCase{"NoOcrText", "", false, "", 0},
                                         RenditionCase{"OcrTextIntoNotes", "Notes", false,
                                                       "\r\n\r\nScanned words\r\n\r\n", 0},
                                         RenditionCase{"OcrRendition", "", true, "", 1}),
                         [](const testing::TestParamInfo<RenditionCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(Trim50Attach, AnExistingOcrRenditionIsReplacedOnlyWhenTheOperatorSaysSo)
{
    const int32_t uri = storedRecord(QStringLiteral("Pdf"), QStringLiteral("R/7"), storedFile(QStringLiteral("a.pdf")));
    job().setTRIMNotesAttribute(QString());
    job().setTRIMUseOCRFile(true);
    const QString path = document(QStringLiteral("out.tif"));
    ocrTextOf(path, "First words");
    inputAnswer = QStringLiteral("Copy");
    // The flag is set on each call because an attach clears it; otherwise the second attach would
    // bring no OCR text and the question about overwriting would not come up.
    auto attach = [&] {
        Startup().OCRTextAvailable = true;
        return profile(path, [](TRIM50_Form& f) {
            findByNumber(f, QStringLiteral("R/7"));
            f.cmdAttachRendition->click();
        });
    };
    // Reads the record from the store again on each call, so it counts what was really saved; each
    // match adds 1.
    auto ocrRenditions = [&] {
        int32_t n = 0;
        for (const TrimContext::StoredRendition& rendition : record(uri).renditions)
            n += rendition.type == TrimContext::kOcrRendition;
        return n;
    };
    // The later steps need an OCR rendition already in place, so the test stops here if the first
    // attach did not leave exactly one.
    ASSERT_EQ(attach(), TRIM50_Form::Filed);
    ASSERT_EQ(ocrRenditions(), 1);

    // Queued before the attach, because the question is asked while the attach is running.
    boxes.queueAnswer(MsgBoxResult::No);
    // Still filed after No: only the OCR rendition is skipped, the document itself is added.
    EXPECT_EQ(attach(), TRIM50_Form::Filed);
    EXPECT_EQ(ocrRenditions(), 1);
    EXPECT_EQ(boxes.prompts(), (QStringList{QStringLiteral("A rendition of this type already exists, overwrite it?"),
                                            QStringLiteral("Skipping this rendition")}));

    boxes.queueAnswer(MsgBoxResult::Yes);
    EXPECT_EQ(attach(), TRIM50_Form::Filed);
    EXPECT_EQ(ocrRenditions(), 1) << "replaced, not added";
}

TEST_F(Trim50Attach, ARefusedSaveIsToldAndNotReportedFiled)
{
    const int32_t uri = storedRecord(QStringLiteral("Pdf"), QStringLiteral("R/8"), storedFile(QStringLiteral("a.pdf")));
    inputAnswer = QStringLiteral("Copy");
    // Set only after the record has been stored, so that the failure falls on the save of the
    // attach.
    TrimContextStore::setFailingCall(QStringLiteral("Save"));
    const int32_t outcome = profile(document(), [](TRIM50_Form& f) {
        findByNumber(f, QStringLiteral("R/8"));
        f.cmdAttachRendition->click();
        f.btnClose->click();
    });
    EXPECT_EQ(outcome, TRIM50_Form::NotFiled);
    // ASSERT because the next line reads the first request.
    ASSERT_EQ(boxes.requests().size(), 1);
    // Only the bits under the mask are compared, so the rest of the style may differ.
    EXPECT_EQ(boxes.requests()[0].style & 0x70, MsgBoxStyle::Critical);
    EXPECT_TRUE(record(uri).renditions.isEmpty());
    EXPECT_EQ(Profiling().SavedRecordNumber, QStringLiteral("R/8")) << "named before attaching";
}

TEST_F(Trim50Attach, TheRecordOpenedFromTrimIsListedForTheAttach)
{
    const int32_t uri = storedRecord(QStringLiteral("Opened before"), QStringLiteral("R/9"));
    // Uri, number and title, parted by "|||". It has to be set before the dialog opens, as the
    // handler makes no search.
    job().setTRIM50OpenFromEDRMSuri(QString::number(uri) + QStringLiteral("|||R/9|||Opened before"));
    QStringList rows;
    profile(document(), [&](TRIM50_Form& f) {
        // Read before anything is clicked, so the row can only come from the opening of the
        // dialog.
        rows = listed(f);
        f.btnClose->click();
    });
    EXPECT_EQ(rows, QStringList{QStringLiteral("R/9 Opened before")});
}
