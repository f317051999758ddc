// The document-management destinations of a profiled document, through the dispatcher as
// profiling calls it: the TRIM family's clean-up by the dialog's outcome (which files are
// left in the output, copy and cache folders), the TRIM dialog and barcode cover sheet as
// the window is asked for them, the first page only for one file per page, the DocuShare
// profile dialog and its clean-up, the ODMA refusal that keeps the document, and the Hummingbird DM and DOCS Open
// destinations filing into the DM client stand-in's store through the client's own profile
// form.

#include "capture/Image_Code_SecureTiff.h"
#include "forms/DmClientWindows.h"
#include "foundation/CurrentDocumentState.h"
#include "foundation/StartupGlobals.h"
#include "output/NamingPrompts.h"
#include "output/ProfileGlobals.h"
#include "output/Profile_Code_Destinations.h"
#include "output/Profile_Code_DmsDestinations.h"
#include "output/Profile_Code_Naming.h"
#include "platform/dms/hummingbird/DocsOpen.h"
#include "platform/dms/hummingbird/HummingbirdDm.h"
#include "platform/dms/hummingbird/HummingbirdDmStore.h"
#include "platform/dms/odma/OdmaStore.h"
#include "platform/system/FileSystem.h"
#include "recognition/BarcodeGlobals.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/RefusalSweep.h"
#include "support/TiffTestFiles.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

namespace Dm = HummingbirdDm;

// What the window is asked for: the TRIM dialog answers with the outcome the test chose,
// as the operator's filing (or cancelling) would; a filed record gets a number.
class DmsWindowHost : public Profile_Code::DestinationHost
{
public:
    // One request for a profile dialog, kept as the host saw it. TRIM and DocuShare requests share
    // this type, and each kind goes into its own list, so a test can also prove that the other
    // dialog was not opened.
    struct DialogCall
    {
        bool trimContext = false;
        QString path;
        QList<QByteArray> pages; // what the dialog was given to file
    };
    bool WriteAuditRow(const Profile_Code::DocumentAuditRow& row) override
    {
        // Answering true reports the audit row as written. The tests count these rows, one for a
        // delivered document and none for one that stays.
        rows << row;
        return true;
    }
    bool ChooseInsertTarget(const SaveFileRequest&, QString*) override { return false; }
    int32_t ShowTrimProfileDialog(bool trimContext, const QString& path) override
    {
        // The fingerprints have to be taken here, while the dialog is up. After the return the
        // clean-up may delete the file at path, as in the SavedDeleted case, and the pages could
        // no longer be compared.
        dialogs << DialogCall{trimContext, path, TiffTestFiles::fingerprints(path)};
        // Only the saved outcome fills the record globals. For the other outcomes they keep what
        // they held when the dialog opened, which lets TrimDialogTable see whether the values of
        // an earlier document had been cleared by then.
        if (outcome == Profile_Code::kDmsSaved) {
            Profiling().SavedRecordUri = QStringLiteral("100");
            Profiling().SavedRecordNumber = QStringLiteral("D24/17");
            Profiling().SavedRecordNumberText = QStringLiteral("(Record Number = D24/17)");
        }
        return outcome;
    }
    int32_t ShowDocuShareProfileDialog(const QString& path) override
    {
        // DocuShare has no context variant, so trimContext is always false here, and no record
        // globals are set whatever the outcome.
        docuShareDialogs << DialogCall{false, path, TiffTestFiles::fingerprints(path)};
        return outcome;
    }
    void ShowRecordBarcodeSheet(const QString& barcodeName, const QString& databaseId) override
    {
        // The record's URI and number are read from the globals at the moment of the call, so the
        // entry also proves that they were set before the sheet was asked for. With the values of
        // TrimDialogTable it reads "Records|45|100|D24/17".
        sheets << barcodeName + u'|' + databaseId + u'|' + Profiling().SavedRecordUri + u'|' +
                      Profiling().SavedRecordNumber;
    }

    // Filing is the default, so a test that never sets an outcome takes the delivered path. The
    // case tables write the same value as 1.
    int32_t outcome = Profile_Code::kDmsSaved;
    QList<DialogCall> dialogs;
    QList<DialogCall> docuShareDialogs;
    QStringList sheets;
    QList<Profile_Code::DocumentAuditRow> rows;
};

// Naming never gets an answer from an operator in these tests: an input box returns an empty text
// and a save dialog returns false without setting a path. The names that come out therefore rest
// on the job's settings.
class DmsNoPrompts : public NamingPrompts
{
public:
    QString InputBox(const QString&, const QString&, const QString&) override { return QString(); }
    bool SaveFile(const SaveFileRequest&, QString*) override { return false; }
};

// Hidden files are listed too, so that a leftover cannot escape an "is empty" check, and sorting
// by name makes the result comparable with a fixed list. A folder that does not exist gives an
// empty list, which matters for copies, as SetUp does not create it.
QStringList dmsFilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Common ground of the destination tests. A test writes its job with useDmsJob, puts a file into
// the cache folder with document, sends it through the dispatcher with deliver, and then compares
// the three folders, the host's records and the message boxes with what it expects.
class DmsDestinationTest : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        cache = tmp.file(QStringLiteral("CacheOutput"));
        out = tmp.file(QStringLiteral("out"));
        copies = tmp.file(QStringLiteral("copies"));
        // Only the cache and output folders are made. The copies folder is left out, so a file
        // found there later comes with a folder that this fixture did not prepare.
        for (const QString& folder : {cache, out})
            QDir().mkpath(folder);
        // These globals outlive a single test. Without the reset, a record number, a barcode value
        // or an input subfolder from an earlier test could end up in this one's names and profile
        // values.
        Profiling() = ProfilingGlobals{};
        Barcodes() = BarcodeGlobals{};
        Startup().InputSubFolder.clear();
    }
    // A job of that integration type writing into the output folder; the test's keys first
    // (the first of two equal keys counts).
    void useDmsJob(const QByteArray& type, const QByteArray& keys = QByteArray())
    {
        // The order of the text carries the override: keys stands before the fixture's defaults,
        // so "MultiPage=False" from a test beats the "MultiPage=True" further down. Appending the
        // keys instead would silently leave the defaults in force.
        useJob(keys + "\r\nIntegrationType=\"" + type + "\"\r\nDefOutputDirectory=\"" + out.toUtf8() +
               "\"\r\nOutputOriginalFolder=\"" + copies.toUtf8() +
               "\"\r\nUseAutoNaming=True\r\nMultiPage=True\r\nUpdateAuditDatabase=True");
    }
    // The current job is dereferenced without a check, so useDmsJob has to come first in a test.
    JobSettings_Class& job() { return *root->CurrentJob(); }
    // The document as profiling writes it into the cache output folder.
    QString document(const QString& name, const QList<int>& seeds)
    {
        // Each seed stands for one page, so {11, 12} gives a file of two pages with different
        // content. The write is checked with EXPECT because the ASSERT macros return without a
        // value and cannot be used in a function that returns a path.
        const QString path = FileSystem::BuildPath(cache, name);
        EXPECT_TRUE(TiffTestFiles::writeBilevel(path, seeds));
        return path;
    }
    // Runs the dispatcher once over a file that already lies in the cache folder. It may be called
    // again within a test, as the refusal sweeps do, and then the state in doc, host and boxes
    // carries over from call to call.
    bool deliver(const QString& fileName, QString* target = nullptr, const QString& ocrText = QString())
    {
        Profile_Code::DestinationInput in;
        in.workingFolder = cache;
        in.fileName = fileName;
        // The count stays 1 even for documents of two or three seeds. The tests judge the
        // delivered pages by the fingerprints of the files, not by this number.
        in.pageCount = 1;
        in.ocrTextPath = ocrText;
        in.outputFileSize = QFileInfo(FileSystem::BuildPath(cache, fileName)).size();
        // The naming context points to the same document state that is passed to the dispatcher
        // below, so both work on one object, and the test can read DocumentSaved from it
        // afterwards.
        Profile_Code::NamingContext naming{job(), prompts, QString(), &doc};
        QString written;
        const bool delivered = Profile_Code::SaveToEDRMS(job(), naming, host, doc, in, &written);
        // The path is handed over whether or not the delivery succeeded. It starts out empty, so a
        // caller gets an empty text when the dispatcher never set a target.
        if (target) *target = written;
        return delivered;
    }
    QString outFile(const QString& name) const { return FileSystem::BuildPath(out, name); }

    QString cache, out, copies;
    CurrentDocumentState doc;
    DmsWindowHost host;
    DmsNoPrompts prompts;
    MsgBoxRecorder boxes;
};

// ---- TRIM: the clean-up by the dialog's outcome ----------------------------------------

struct CleanUpCase
{
    // One row of the clean-up tables, used for TRIM and for DocuShare alike. The first three
    // switches become the job keys OutputCopyOfDocument, DeleteAfterSave and OCREachDocument, and
    // the last four flags say which files exist once deliver has returned.
    const char* name;
    int32_t outcome;
    bool copyOfDocument, deleteAfterSave, ocrEachDocument;
    // What is left afterwards.
    bool target, copy, ocrText, source;
};

class TrimCleanUpTable : public DmsDestinationTest, public ::testing::WithParamInterface<CleanUpCase>
{
};

// Puts a two-page document in the cache and an OCR text in the output folder, lets the dialog end
// with the row's outcome, and then checks each of the four places for its file. What the dialog
// was given must be the same in every row, as it is opened before the outcome is known.
TEST_P(TrimCleanUpTable, LeavesTheFilesTheOutcomeKeeps)
{
    const CleanUpCase& c = GetParam();
    const auto flag = [](bool on) { return on ? QByteArray("True") : QByteArray("False"); };
    useDmsJob("TRIM50", "OutputCopyOfDocument=" + flag(c.copyOfDocument) + "\r\nDeleteAfterSave=" +
                            flag(c.deleteAfterSave) + "\r\nOCREachDocument=" + flag(c.ocrEachDocument));
    const QString source = document(QStringLiteral("Doc.tif"), {11, 12});
    const QList<QByteArray> pages = TiffTestFiles::fingerprints(source);
    const QString ocrText = outFile(QStringLiteral("Doc_ocr.txt"));
    // The OCR text is written by hand, since no recognition runs here, and its path goes to
    // deliver. Its content does not matter, only whether the file is still there at the end.
    ASSERT_FALSE(tmp.write(QStringLiteral("out/Doc_ocr.txt"), "the OCR text").isEmpty());
    host.outcome = c.outcome;

    const bool delivered = deliver(QStringLiteral("Doc.tif"), nullptr, ocrText);

    ASSERT_EQ(host.dialogs.size(), 1);
    EXPECT_EQ(host.dialogs[0].path, outFile(QStringLiteral("Doc.tif")));
    EXPECT_EQ(host.dialogs[0].pages, pages) << "the dialog files the whole document";
    // Only the saved outcome counts as delivered. The row with outcome 5 leaves its target in the
    // output folder and is still expected to return false, with no audit row.
    EXPECT_EQ(delivered, c.outcome == Profile_Code::kDmsSaved);
    EXPECT_EQ(doc.DocumentSaved, delivered);
    EXPECT_EQ(host.rows.size(), delivered ? 1 : 0);
    EXPECT_EQ(QFileInfo::exists(outFile(QStringLiteral("Doc.tif"))), c.target);
    EXPECT_EQ(QFileInfo::exists(FileSystem::BuildPath(copies, QStringLiteral("Doc.tif"))), c.copy);
    // Existence alone would not show a copy that was cut short, so the pages are compared as well.
    // In rows without a copy there is no file to read.
    if (c.copy) {
        EXPECT_EQ(TiffTestFiles::fingerprints(FileSystem::BuildPath(copies, QStringLiteral("Doc.tif"))),
                  pages);
    }
    EXPECT_EQ(QFileInfo::exists(ocrText), c.ocrText);
    EXPECT_EQ(QFileInfo::exists(source), c.source);
}

// Read by outcome: with 0 the target goes and everything else stays, whatever the switches. With 1
// the source goes, the target goes only with DeleteAfterSave, and the OCR text goes only when
// DeleteAfterSave and OCREachDocument are both on, which the two rows with just one of them pin
// down. With 2 the target goes, and with all switches on the OCR text goes too, but the source
// stays for another try. With 5 nothing is removed and no copy is made.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, TrimCleanUpTable,
    ::testing::Values(
        // name, outcome, copy, delete, ocr;          target, copy, ocr text, source
        CleanUpCase{"NotSaved", 0, false, false, false, false, false, true, true},
        CleanUpCase{"NotSavedEverySwitch", 0, true, true, true, false, false, true, true},
        CleanUpCase{"Saved", 1, false, false, false, true, false, true, false},
        CleanUpCase{"SavedWithCopy", 1, true, false, false, true, true, true, false},
        CleanUpCase{"SavedDeleted", 1, false, true, false, false, false, true, false},
        CleanUpCase{"SavedDeletedWithOcr", 1, false, true, true, false, false, false, false},
        CleanUpCase{"SavedOcrKeptWithoutDelete", 1, false, false, true, true, false, true, false},
        CleanUpCase{"SavedEverySwitch", 1, true, true, true, false, true, false, false},
        CleanUpCase{"Cancelled", 2, false, false, false, false, false, true, true},
        CleanUpCase{"CancelledWithOcr", 2, true, true, true, false, false, false, true},
        CleanUpCase{"OtherOutcomeTouchesNothing", 5, true, true, true, true, false, true, true}),
    [](const ::testing::TestParamInfo<CleanUpCase>& info) { return std::string(info.param.name); });

// ---- TRIM: the dialog, the record's barcode sheet --------------------------------------

struct TrimDialogCase
{
    // One row of the TRIM dialog table: the integration type and the outcome go in, and out come
    // the dialog variant that is asked for (trimContext) and whether the barcode cover sheet
    // follows.
    const char* name;
    QByteArray type;
    int32_t outcome;
    bool suppressMessages;
    bool trimContext;
    bool sheet;
};

class TrimDialogTable : public DmsDestinationTest, public ::testing::WithParamInterface<TrimDialogCase>
{
};

TEST_P(TrimDialogTable, ChoosesTheDialogAndShowsTheSheetOfAFiledRecord)
{
    const TrimDialogCase& c = GetParam();
    // The barcode name and the database number given here are the first two parts of the expected
    // sheet entry, while the other two come from the host's answer to the dialog.
    useDmsJob(c.type, QByteArray("SuppressProfileMessages=") + (c.suppressMessages ? "True" : "False") +
                          "\r\nEDRMSBarcodeName=\"Records\"\r\nTRIMDatabase=\"45\"");
    document(QStringLiteral("Doc.tif"), {11});
    host.outcome = c.outcome;
    // The previous document's record does not name this one.
    Profiling().SavedRecordUri = QStringLiteral("7");
    // Stale values are planted on purpose. The host writes the record globals only when it files,
    // so finding them empty after a cancelled dialog shows that the delivery itself cleared them.
    // Without that, a sheet or a message could carry the record of the previous document.
    Profiling().SavedRecordNumber = QStringLiteral("OLD/1");

    // The result is not looked at here, as TrimCleanUpTable already ties it to the outcome.
    deliver(QStringLiteral("Doc.tif"));

    ASSERT_EQ(host.dialogs.size(), 1);
    EXPECT_EQ(host.dialogs[0].trimContext, c.trimContext);
    EXPECT_EQ(host.sheets, c.sheet ? QStringList{QStringLiteral("Records|45|100|D24/17")} : QStringList());
    if (c.outcome != Profile_Code::kDmsSaved) {
        EXPECT_TRUE(Profiling().SavedRecordUri.isEmpty());
        EXPECT_TRUE(Profiling().SavedRecordNumber.isEmpty());
    }
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
}

// TRIM50 asks for the context variant of the dialog and TRIM43 for the other one. The sheet needs
// both a filed record and messages that are not suppressed: FiledMessagesSuppressed files its
// record and still shows none.
INSTANTIATE_TEST_SUITE_P(
    Types, TrimDialogTable,
    ::testing::Values(TrimDialogCase{"ContextFiled", "TRIM50", 1, false, true, true},
                      TrimDialogCase{"Trim43Filed", "TRIM43", 1, false, false, true},
                      TrimDialogCase{"FiledMessagesSuppressed", "TRIM50", 1, true, true, false},
                      TrimDialogCase{"Cancelled", "TRIM50", 2, false, true, false},
                      TrimDialogCase{"NotSaved", "TRIM43", 0, false, false, false}),
    [](const ::testing::TestParamInfo<TrimDialogCase>& info) { return std::string(info.param.name); });

TEST_F(DmsDestinationTest, TrimOfOneFilePerPageFilesTheFirstPageOnly)
{
    useDmsJob("TRIM50", "MultiPage=False\r\nPageNumberFormat=\"000\"");
    const QString source = document(QStringLiteral("Doc.tif"), {11, 12, 13});
    const QList<QByteArray> pages = TiffTestFiles::fingerprints(source);

    QString target;
    ASSERT_TRUE(deliver(QStringLiteral("Doc.tif"), &target));

    ASSERT_EQ(host.dialogs.size(), 1);
    EXPECT_EQ(host.dialogs[0].path, outFile(QStringLiteral("Doc001.tif")));
    // Three pages went in, and the dialog's file must hold exactly the first. Comparing with
    // mid(0, 1) checks both the count and the content.
    EXPECT_EQ(host.dialogs[0].pages, pages.mid(0, 1));
    EXPECT_EQ(target, outFile(QStringLiteral("Doc001.tif")));
    ASSERT_EQ(host.rows.size(), 1);
    EXPECT_EQ(host.rows[0].outputFileName, QStringLiteral("Doc001.tif"));
    EXPECT_EQ(host.rows[0].integrationType, QStringLiteral("TRIM50"));
    // The source leaves the cache as a whole once the first page is filed, the second and third
    // page included.
    EXPECT_TRUE(dmsFilesIn(cache).isEmpty()) << dmsFilesIn(cache).join(u',').toStdString();
}

// A file of the output folder under the document's name is not replaced, nor deleted by a
// cancelled dialog: the dialog gets the document under a free name.
TEST_F(DmsDestinationTest, TrimNeverReplacesAFileOfTheOutputFolder)
{
    // AutoCreateSubVersions is the switch under which a taken name leads to a free one, so the
    // test has to set it beside the file that is already there.
    useDmsJob("TRIM50", "AutoCreateSubVersions=True");
    ASSERT_FALSE(tmp.write(QStringLiteral("out/Doc.tif"), "the operator's own file").isEmpty());
    document(QStringLiteral("Doc.tif"), {11});
    host.outcome = Profile_Code::kDmsNotFiled;

    EXPECT_FALSE(deliver(QStringLiteral("Doc.tif")));

    ASSERT_EQ(host.dialogs.size(), 1);
    EXPECT_NE(host.dialogs[0].path, outFile(QStringLiteral("Doc.tif")));
    EXPECT_EQ(TempFolder::read(outFile(QStringLiteral("Doc.tif"))), QByteArray("the operator's own file"));
    // The clean-up after a cancelled dialog deletes the file the dialog was given. The list must
    // therefore hold just the operator's file: a second entry would be a copy left behind, and an
    // empty list would mean the wrong file was deleted.
    EXPECT_EQ(dmsFilesIn(out), QStringList{QStringLiteral("Doc.tif")}) << "the cancelled copy went";
}

// ---- DocuShare: the profile dialog and the clean-up by its outcome ---------------------

class DocuShareCleanUpTable : public DmsDestinationTest, public ::testing::WithParamInterface<CleanUpCase>
{
};

// Runs the same scenario as the TRIM clean-up table through the other dialog. The rows can share
// CleanUpCase because both destinations follow the same rules for the outcomes 0, 1 and 2.
TEST_P(DocuShareCleanUpTable, TheDialogGetsACopyAndItsOutcomeDecidesWhatIsLeft)
{
    const CleanUpCase& c = GetParam();
    const auto flag = [](bool on) { return on ? QByteArray("True") : QByteArray("False"); };
    useDmsJob("DOCUSHARE", "OutputCopyOfDocument=" + flag(c.copyOfDocument) + "\r\nDeleteAfterSave=" +
                               flag(c.deleteAfterSave) + "\r\nOCREachDocument=" + flag(c.ocrEachDocument));
    const QString source = document(QStringLiteral("Doc.tif"), {11, 12});
    const QList<QByteArray> pages = TiffTestFiles::fingerprints(source);
    const QString ocrText = outFile(QStringLiteral("Doc_ocr.txt"));
    ASSERT_FALSE(tmp.write(QStringLiteral("out/Doc_ocr.txt"), "the OCR text").isEmpty());
    host.outcome = c.outcome;

    const bool delivered = deliver(QStringLiteral("Doc.tif"), nullptr, ocrText);

    // An integration type sent down the TRIM branch would still open a dialog and could pass the
    // file checks, so the TRIM list is checked to be empty first.
    EXPECT_TRUE(host.dialogs.isEmpty()) << "no TRIM dialog";
    ASSERT_EQ(host.docuShareDialogs.size(), 1);
    EXPECT_EQ(host.docuShareDialogs[0].path, outFile(QStringLiteral("Doc.tif")));
    EXPECT_EQ(host.docuShareDialogs[0].pages, pages) << "the dialog files the whole document";
    EXPECT_EQ(delivered, c.outcome == Profile_Code::kDmsSaved);
    EXPECT_EQ(host.rows.size(), delivered ? 1 : 0);
    EXPECT_EQ(QFileInfo::exists(outFile(QStringLiteral("Doc.tif"))), c.target);
    EXPECT_EQ(QFileInfo::exists(FileSystem::BuildPath(copies, QStringLiteral("Doc.tif"))), c.copy);
    EXPECT_EQ(QFileInfo::exists(ocrText), c.ocrText);
    EXPECT_EQ(QFileInfo::exists(source), c.source);
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
}

// CancelledWithOcr and Failed have the same switches and differ only in the OCR text: a cancelled
// upload removes it, while a failed one keeps it. The source survives in both.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, DocuShareCleanUpTable,
    ::testing::Values(
        // name, outcome, copy, delete, ocr;          target, copy, ocr text, source
        CleanUpCase{"Failed", 0, true, true, true, false, false, true, true},
        CleanUpCase{"Uploaded", 1, false, false, false, true, false, true, false},
        CleanUpCase{"UploadedEverySwitch", 1, true, true, true, false, true, false, false},
        CleanUpCase{"Cancelled", 2, false, false, false, false, false, true, true},
        CleanUpCase{"CancelledWithOcr", 2, true, true, true, false, false, false, true}),
    [](const ::testing::TestParamInfo<CleanUpCase>& info) { return std::string(info.param.name); });

// A file of the output folder under the document's name is neither replaced nor removed:
// the dialog gets the copy under a free name.
TEST_F(DmsDestinationTest, DocuShareNeverReplacesAFileOfTheOutputFolder)
{
    useDmsJob("DOCUSHARE", "AutoCreateSubVersions=True");
    ASSERT_FALSE(tmp.write(QStringLiteral("out/Doc.tif"), "the operator's own file").isEmpty());
    document(QStringLiteral("Doc.tif"), {11});
    // The failed outcome is used here, where the matching TRIM test uses the cancelled one. Both
    // end in a removal of the staged copy, which must not touch the file that was there before.
    host.outcome = Profile_Code::kDmsNotSaved;

    EXPECT_FALSE(deliver(QStringLiteral("Doc.tif")));

    ASSERT_EQ(host.docuShareDialogs.size(), 1);
    EXPECT_NE(host.docuShareDialogs[0].path, outFile(QStringLiteral("Doc.tif")));
    EXPECT_EQ(TempFolder::read(outFile(QStringLiteral("Doc.tif"))), QByteArray("the operator's own file"));
    EXPECT_EQ(dmsFilesIn(out), QStringList{QStringLiteral("Doc.tif")}) << "the failed copy went";
}

// ---- ODMA ------------------------------------------------------------------------------

// A destination whose system is not there: the operator is told and the document stays.
struct RefusalCase
{
    // One destination whose system cannot be reached: the integration type that selects it and the
    // exact message the operator gets.
    const char* name;
    QByteArray type;
    const char* prompt;
};

class DmsRefusalTable : public DmsDestinationTest, public ::testing::WithParamInterface<RefusalCase>
{
};

// No store is set up in this fixture, so the connector finds no system to talk to. The delivery
// has to stop with one message, before anything is recorded as saved and with nothing left in the
// output folder.
TEST_P(DmsRefusalTable, ASystemThatIsNotThereKeepsTheDocument)
{
    const RefusalCase& c = GetParam();
    useDmsJob(c.type);
    const QString source = document(QStringLiteral("Doc.tif"), {11, 12});
    const QList<QByteArray> pages = TiffTestFiles::fingerprints(source);

    EXPECT_FALSE(deliver(QStringLiteral("Doc.tif")));

    EXPECT_EQ(boxes.prompts(), QStringList{QString::fromLatin1(c.prompt)});
    EXPECT_FALSE(doc.DocumentSaved);
    EXPECT_TRUE(host.rows.isEmpty());
    EXPECT_EQ(TiffTestFiles::fingerprints(source), pages);
    EXPECT_TRUE(dmsFilesIn(out).isEmpty()) << dmsFilesIn(out).join(u',').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Connectors, DmsRefusalTable, ::testing::Values(RefusalCase{"Odma", "ODMA", "ODMA Set DMS Failed!"}),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) {
                             // The row's name becomes the end of the test's name. GoogleTest
                             // accepts only letters, digits and underscores there and wants each
                             // name once, so new rows need names without blanks or dashes.
                             return std::string(info.param.name);
                         });

// ---- Hummingbird DM and DOCS Open over the DM client stand-in ---------------------------

class DmStoreDestinationTest : public DmsDestinationTest
{
protected:
    // Builds a DM library on disk and makes it the current one, in that order, as a library can
    // only be added to a store that exists and be made current once it is there. The user JSMITH
    // given here is what the author token turns into later.
    void SetUp() override
    {
        DmsDestinationTest::SetUp();
        QString error;
        ASSERT_TRUE(store.create(&error)) << error.toStdString();
        ASSERT_TRUE(store.addLibrary(QStringLiteral("DOCSLIB"), &error)) << error.toStdString();
        ASSERT_TRUE(store.makeCurrent(QStringLiteral("DOCSLIB"), QStringLiteral("JSMITH"), &error))
            << error.toStdString();
        InstallDmClientWindows();
        // The hook captures this fixture, so it has to be taken out again before the fixture is
        // destroyed. The hook that was there before is kept for TearDown.
        previousModal = MsgBoxTesting::setModalHook([this](QWidget& window) { return answerForm(window); });
        // Whether DOCS Open runs is process-wide state. Starting from "not running" lets a test
        // see the destination start the client.
        DocsOpen::Testing::setRunning(false);
    }
    void TearDown() override
    {
        MsgBoxTesting::setModalHook(previousModal);
        Dm::SetClientWindows(nullptr);
        // The failing call is static and belongs to no single store object, so one left set would
        // make the client calls of later tests fail too.
        Dm::HummingbirdDmStore::setFailingCall(QString());
        DocsOpen::Testing::setRunning(false);
        DmsDestinationTest::TearDown();
    }
    // The DM client's profile form: the typed DOCNAME (when the test gave one), then OK, or
    // Cancel when the test says so. The attributes it was opened with are kept.
    int answerForm(QWidget& window)
    {
        // The hook gets every modal window. One that is not the DM profile form is answered with 0
        // and leaves no trace in the lists below.
        auto* form = qobject_cast<DmProfile_Form*>(&window);
        if (!form) return 0;
        // The attributes are copied before a name is typed, so formAttributes holds what the
        // destination proposed and not what the operator made of it.
        formAttributes << form->attributes();
        formApplications << form->txtApplicationId->text();
        // Setting the text needs a form that has a field called txt_DOCNAME, because findChild
        // returns null when there is none and the result is used unchecked. With no typed name the
        // field keeps the proposed value.
        if (!typedName.isEmpty())
            form->findChild<QLineEdit*>(QStringLiteral("txt_DOCNAME"))->setText(typedName);
        (cancelForm ? form->Cancel_Button : form->OK_Button)->click();
        // The click runs the button's handler before it returns, so the form already has its
        // result here, and that becomes the answer of the modal call.
        return form->result();
    }
    QList<Dm::StoredDocument> stored() const { return store.documents(); }

    // The folder has to be declared before the store. Members are initialised in the order of
    // declaration, and the store's path is built from the folder.
    TempFolder storeFolder;
    Dm::HummingbirdDmStore store{storeFolder.file(QStringLiteral("dm"))};
    ModalHook previousModal;
    QString typedName;
    bool cancelForm = false;
    // One entry is added for each form shown, so the size of this list is also the number of times
    // the operator saw the form.
    QList<QList<std::pair<QString, QString>>> formAttributes;
    QStringList formApplications;
};

// Follows the job's profile keys all the way into the stored document: tokens are replaced, the
// form is accepted as proposed, and the library record, the kept file in the output folder and the
// audit row are compared with the result.
TEST_F(DmStoreDestinationTest, DmFilesTheDocumentWithTheJobsProfileValuesOnTheAcceptedForm)
{
    // The tokens behave differently by field. In DOCNAME they are case-sensitive, so %AUTHOR_ID%
    // becomes JSMITH while %author_id% is left standing, whereas the AUTHOR_ID field accepts the
    // lower-case form and gets JSMITH. %FILENAME% gives Doc.tif with its extension.
    useDmsJob("POWERDOCS40", "ProfileAppName=\"IMAGING\"\r\nProfileDOCNAME=\"%AUTHOR_ID% %FILENAME% "
                             "%BARCODE% %author_id%\"\r\nProfileAUTHOR_ID=\"%author_id%\"\r\n"
                             "ProfileTYPIST_ID=\"%IMPORT_DIRNAME%\"\r\nProfileTYPE_ID=\"LETTER\"\r\n"
                             "ProfileSTORAGE=\"A\"");
    // The source for %BARCODE%, and the line after it the one for %IMPORT_DIRNAME%. Both must be
    // set before deliver, as the tokens are replaced during the delivery.
    Barcodes().FoundBarcodeValue = QStringLiteral("BC-9");
    Startup().InputSubFolder = QStringLiteral("incoming");
    const QString source = document(QStringLiteral("Doc.tif"), {11, 12});
    const QList<QByteArray> pages = TiffTestFiles::fingerprints(source);

    QString target;
    ASSERT_TRUE(deliver(QStringLiteral("Doc.tif"), &target)) << boxes.prompts().join(u'|').toStdString();

    ASSERT_EQ(formAttributes.size(), 1) << "the operator saw the client's profile form";
    EXPECT_EQ(formApplications, QStringList{QStringLiteral("IMAGING")});
    const QList<Dm::StoredDocument> documents = stored();
    ASSERT_EQ(documents.size(), 1);
    const Dm::StoredDocument& filed = documents[0];
    EXPECT_EQ(filed.library, QStringLiteral("DOCSLIB"));
    EXPECT_EQ(filed.applicationId, QStringLiteral("IMAGING"));
    EXPECT_EQ(filed.attribute(QStringLiteral("DOCNAME")), QStringLiteral("JSMITH Doc.tif BC-9 %author_id%"))
        << "the DOCNAME tokens match as written";
    EXPECT_EQ(filed.attribute(QStringLiteral("AUTHOR_ID")), QStringLiteral("JSMITH"));
    EXPECT_EQ(filed.attribute(QStringLiteral("TYPIST_ID")), QStringLiteral("incoming"));
    EXPECT_EQ(filed.attribute(QStringLiteral("TYPE_ID")), QStringLiteral("LETTER"));
    EXPECT_EQ(filed.attribute(QStringLiteral("STORAGE")), QStringLiteral("A"));
    ASSERT_EQ(filed.versions.size(), 1);
    EXPECT_TRUE(filed.versions[0].registered);
    EXPECT_EQ(TiffTestFiles::fingerprints(filed.versions[0].file), pages);
    // The file handed to the DM client has this fixed name in the output folder instead of
    // Doc.tif, and the returned target names that file.
    EXPECT_EQ(target, outFile(QStringLiteral("NEW DOCUMENT.TIF")));
    EXPECT_EQ(dmsFilesIn(out), QStringList{QStringLiteral("NEW DOCUMENT.TIF")}) << "kept without DeleteAfterSave";
    EXPECT_TRUE(dmsFilesIn(cache).isEmpty()) << dmsFilesIn(cache).join(u',').toStdString();
    ASSERT_EQ(host.rows.size(), 1);
    EXPECT_EQ(host.rows[0].integrationType, QStringLiteral("POWERDOCS40"));
}

TEST_F(DmStoreDestinationTest, DmDateAndTimeTokensTakeTheirFormats)
{
    // Both tokens sit in one value with a blank between them, and the form is hidden so that the
    // stored name is exactly the replaced text.
    useDmsJob("POWERDOCS40", "ProfileAppName=\"IMAGING\"\r\nProfileDOCNAME=\"%DATE% %TIME%\"\r\nProfileHIDEFORM=True");
    document(QStringLiteral("Doc.tif"), {11});
    const QDate day = QDate::currentDate();
    ASSERT_TRUE(deliver(QStringLiteral("Doc.tif")));
    ASSERT_EQ(stored().size(), 1);
    const QString name = stored()[0].attribute(QStringLiteral("DOCNAME"));
    // The blank at the end of the format is the one between the two tokens, so this check also
    // proves that the date stops after the day.
    EXPECT_TRUE(name.startsWith(day.toString(QStringLiteral("yyyy/MM/dd ")))) << name.toStdString();
    // The time itself cannot be predicted, so only its shape is checked: two digits each for
    // hours, minutes and seconds at the very end of the name.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(" \\d\\d:\\d\\d:\\d\\d$")).match(name).hasMatch())
        << name.toStdString();
}

struct DmCase
{
    // One row of the DM table. The job's extra keys, the operator's Cancel and the client call to
    // refuse go in, and the remaining fields describe the result. forms counts the profile forms
    // shown, which tells a refusal before the form from one after it.
    const char* name;
    QByteArray keys;
    bool cancel;
    const char* failingCall;
    // What comes of it.
    bool delivered;
    int forms;
    const char* applicationId; // of the filed document ("" when none is filed)
    bool secure;               // the filed file is a secure TIFF
    const char* message;       // the start of the one message shown ("" for none)
};

class DmDestinationTable : public DmStoreDestinationTest, public ::testing::WithParamInterface<DmCase>
{
};

TEST_P(DmDestinationTable, FilesOrKeepsTheDocument)
{
    const DmCase& c = GetParam();
    useDmsJob("POWERDOCS40", c.keys);
    cancelForm = c.cancel;
    // Set only now, after SetUp has built the library, so that the refusal meets the delivery and
    // not the preparation.
    Dm::HummingbirdDmStore::setFailingCall(QString::fromLatin1(c.failingCall));
    const QString source = document(QStringLiteral("Doc.tif"), {11, 12});
    const QList<QByteArray> pages = TiffTestFiles::fingerprints(source);

    EXPECT_EQ(deliver(QStringLiteral("Doc.tif")), c.delivered);

    EXPECT_EQ(formAttributes.size(), c.forms);
    const QList<Dm::StoredDocument> documents = stored();
    // The two branches are the whole contract: either one document with one version is in the
    // library and the source has left the cache, or the library and the output folder are empty
    // and the source still has its pages.
    if (c.delivered) {
        ASSERT_EQ(documents.size(), 1);
        EXPECT_EQ(documents[0].applicationId, QLatin1String(c.applicationId));
        ASSERT_EQ(documents[0].versions.size(), 1);
        const QString file = documents[0].versions[0].file;
        EXPECT_EQ(Image_Code::IsSecureTiff(file), c.secure);
        // The page comparison is left to the plain files. For a secure TIFF the test is content
        // with the kind of file checked above.
        if (!c.secure) {
            EXPECT_EQ(TiffTestFiles::fingerprints(file), pages);
        }
        EXPECT_FALSE(QFileInfo::exists(source));
    } else {
        EXPECT_TRUE(documents.isEmpty()) << "nothing is left in the library";
        EXPECT_EQ(TiffTestFiles::fingerprints(source), pages) << "the document stays in the cache";
        EXPECT_TRUE(dmsFilesIn(out).isEmpty()) << dmsFilesIn(out).join(u',').toStdString();
    }
    EXPECT_EQ(doc.DocumentSaved, c.delivered);
    const QStringList shown = boxes.prompts();
    if (QByteArray(c.message).isEmpty()) {
        EXPECT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();
    } else {
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].startsWith(QLatin1String(c.message))) << shown[0].toStdString();
    }
    // Holds for both results: the staged file must never be left in the cache, where it could be
    // taken for a document still to be delivered.
    EXPECT_FALSE(dmsFilesIn(cache).contains(QStringLiteral("NEW DOCUMENT.TIF")));
}

// Both texts are compared with what the operator sees, so their wording and odd punctuation have
// to stay exactly as they are. The blank-name text is used for DM and for DOCS Open, the other one
// for DOCS Open only.
const char* const kDocsNotStored = "DOCS Open did not take the document; it has not been stored.";
const char* const kBlankAppName =
    "The DOCS Application Name must not be blank!. Please configure this DOCS setting properly";

// A secure TIFF and a PDF job each replace the configured IMAGING with an application ID of their
// own. A refused RegisterFile comes when a profile has already been saved, so the empty library
// expected there means the profile was taken back. RefusedValueFilesNothing does not hide the form
// and still counts none, because the values are set before the form opens.
INSTANTIATE_TEST_SUITE_P(
    Cases, DmDestinationTable,
    ::testing::Values(
        DmCase{"HiddenFormSavesWithoutIt", "ProfileAppName=\"IMAGING\"\r\nProfileHIDEFORM=True", false, "", true, 0,
               "IMAGING", false, ""},
        DmCase{"SecureTiffFilesAsVelmora", "ProfileAppName=\"IMAGING\"\r\nUseSecureTIFFormat=True", false, "",
               true, 1, "VELMORA", true, ""},
        DmCase{"PdfFilesAsAcrobat",
               "ProfileAppName=\"IMAGING\"\r\nProfileFileType=\"PDF\"\r\nProfileHIDEFORM=True", false, "", true,
               0, "ACROBAT", false, ""},
        DmCase{"CancelledFormFilesNothing", "ProfileAppName=\"IMAGING\"", true, "", false, 1, "", false, ""},
        DmCase{"BlankAppNameIsRefused", "ProfileAppName=\"\"", false, "", false, 0, "", false, kBlankAppName},
        DmCase{"BlankAppNameIsRefusedForSecureTiff", "ProfileAppName=\"\"\r\nUseSecureTIFFormat=True", false, "",
               false, 0, "", false, kBlankAppName},
        DmCase{"RefusedProfileFilesNothing", "ProfileAppName=\"IMAGING\"\r\nProfileHIDEFORM=True", false, "Save",
               false, 0, "", false, "The document could not be filed in the DM library: "},
        DmCase{"UnwrittenFileRemovesTheProfile", "ProfileAppName=\"IMAGING\"\r\nProfileHIDEFORM=True", false,
               "RegisterFile", false, 0, "", false, "The document could not be filed in the DM library: "},
        DmCase{"RefusedValueFilesNothing", "ProfileAppName=\"IMAGING\"\r\nProfileTYPE_ID=\"LETTER\"", false,
               "SetAttribute", false, 0, "", false, "The document could not be filed in the DM library: "}),
    [](const ::testing::TestParamInfo<DmCase>& info) { return std::string(info.param.name); });

TEST_F(DmStoreDestinationTest, DmWithoutAClientKeepsTheDocumentAndSaysWhy)
{
    // Undoes the configuration SetUp made, so the delivery finds no DM client at all. The message
    // begins as it does for a refused call, and the document stays in the cache.
    ASSERT_TRUE(Dm::HummingbirdDmStore::unconfigure());
    useDmsJob("POWERDOCS40", "ProfileAppName=\"IMAGING\"\r\nProfileHIDEFORM=True");
    const QString source = document(QStringLiteral("Doc.tif"), {11});

    EXPECT_FALSE(deliver(QStringLiteral("Doc.tif")));

    ASSERT_EQ(boxes.prompts().size(), 1);
    EXPECT_TRUE(boxes.prompts()[0].startsWith(QStringLiteral("The document could not be filed in the DM library: ")))
        << boxes.prompts()[0].toStdString();
    EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_TRUE(dmsFilesIn(out).isEmpty()) << dmsFilesIn(out).join(u',').toStdString();
}

// With both switches on the staged file is removed from the output folder, and a copy of it stays
// in the copies folder. That copy bears the staged name, NEW DOCUMENT.TIF, and not the name of the
// source.
TEST_F(DmStoreDestinationTest, DmWithDeleteAfterSaveLeavesNoStagedFile)
{
    useDmsJob("POWERDOCS40", "ProfileAppName=\"IMAGING\"\r\nProfileHIDEFORM=True\r\nDeleteAfterSave=True\r\n"
                             "OutputCopyOfDocument=True");
    const QString source = document(QStringLiteral("Doc.tif"), {11});
    const QList<QByteArray> pages = TiffTestFiles::fingerprints(source);

    ASSERT_TRUE(deliver(QStringLiteral("Doc.tif")));

    EXPECT_TRUE(dmsFilesIn(out).isEmpty()) << dmsFilesIn(out).join(u',').toStdString();
    EXPECT_TRUE(dmsFilesIn(cache).isEmpty()) << dmsFilesIn(cache).join(u',').toStdString();
    EXPECT_EQ(dmsFilesIn(copies), QStringList{QStringLiteral("NEW DOCUMENT.TIF")});
    EXPECT_EQ(TiffTestFiles::fingerprints(FileSystem::BuildPath(copies, QStringLiteral("NEW DOCUMENT.TIF"))), pages);
}

// DOCS Open: the client is started when it is not running, the profile form names the
// document after its file, and the library holds what was copied over the client's file.
TEST_F(DmStoreDestinationTest, DocsOpenFilesTheDocumentAndClosesIt)
{
    useDmsJob("DOCSOPEN39X", "ProfileAppName=\"IMAGING\"");
    const QString source = document(QStringLiteral("Doc.tif"), {11, 12});
    const QList<QByteArray> pages = TiffTestFiles::fingerprints(source);
    // Guards the check after the delivery: if the client already counted as running here, the
    // later 1 would prove nothing about it having been started.
    ASSERT_EQ(DocsOpen::IsRunning(), 0);

    QString target;
    ASSERT_TRUE(deliver(QStringLiteral("Doc.tif"), &target)) << boxes.prompts().join(u'|').toStdString();

    EXPECT_EQ(DocsOpen::IsRunning(), 1);
    EXPECT_EQ(target, outFile(QStringLiteral("Doc.tif")));
    ASSERT_EQ(formAttributes.size(), 1);
    // The proposed name is the file name without its extension, and it has to be the first
    // attribute. value(0) gives an empty pair for an empty list, so a missing attribute fails the
    // comparison instead of ending the run.
    EXPECT_EQ(formAttributes[0].value(0), std::make_pair(QStringLiteral("DOCNAME"), QStringLiteral("Doc")));
    const QList<Dm::StoredDocument> documents = stored();
    ASSERT_EQ(documents.size(), 1);
    EXPECT_EQ(documents[0].applicationId, QStringLiteral("IMAGING"));
    ASSERT_EQ(documents[0].versions.size(), 1);
    // DOCS Open hands out a checked-out file that the destination overwrites with the document.
    // Only the check-in brings those pages into the library, so the count of 1 and the page
    // comparison below belong together.
    EXPECT_EQ(documents[0].versions[0].checkIns, 1) << "closed: the client's file was checked in";
    EXPECT_EQ(TiffTestFiles::fingerprints(documents[0].versions[0].file), pages);
    // Unlike the DM destination, this one keeps the document's own name in the output folder.
    EXPECT_EQ(dmsFilesIn(out), QStringList{QStringLiteral("Doc.tif")});
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_TRUE(doc.DocumentSaved);
}

struct DocsOpenCase
{
    // One way for DOCS Open not to file. There is no column for the result, because every row
    // expects the document to stay, and the rows differ just in the cause and in the message.
    const char* name;
    QByteArray keys;
    bool cancel;
    const char* failingCall;
    bool configured;
    const char* message; // the one message shown ("" for none)
};

class DocsOpenTable : public DmStoreDestinationTest, public ::testing::WithParamInterface<DocsOpenCase>
{
};

// Whatever stops the delivery, the same state must follow: nothing saved or recorded, the source
// with all its pages, and no target in the output folder.
TEST_P(DocsOpenTable, NotFiledKeepsTheDocumentAndLeavesNoTarget)
{
    const DocsOpenCase& c = GetParam();
    if (!c.configured) {
        ASSERT_TRUE(Dm::HummingbirdDmStore::unconfigure());
    }
    useDmsJob("DOCSOPEN39X", c.keys);
    cancelForm = c.cancel;
    Dm::HummingbirdDmStore::setFailingCall(QString::fromLatin1(c.failingCall));
    const QString source = document(QStringLiteral("Doc.tif"), {11, 12});
    const QList<QByteArray> pages = TiffTestFiles::fingerprints(source);

    EXPECT_FALSE(deliver(QStringLiteral("Doc.tif")));

    EXPECT_FALSE(doc.DocumentSaved);
    EXPECT_TRUE(host.rows.isEmpty());
    EXPECT_EQ(TiffTestFiles::fingerprints(source), pages);
    EXPECT_TRUE(dmsFilesIn(out).isEmpty()) << dmsFilesIn(out).join(u',').toStdString();
    // The library is read only while it is still the configured one, since the NoClient row has
    // taken the configuration away.
    if (c.configured) {
        EXPECT_TRUE(stored().isEmpty());
    }
    // The whole list is compared, so a second message or a changed ending fails the row.
    // DmDestinationTable looks at the beginning of its message only.
    EXPECT_EQ(boxes.prompts(), QByteArray(c.message).isEmpty() ? QStringList()
                                                               : QStringList{QString::fromLatin1(c.message)});
}

// A cancelled form is the operator's own choice and therefore silent. The three refused calls each
// name the step that failed, and for a refused value also the attribute, DOCNAME. A missing client
// gets the general text.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocsOpenTable,
    ::testing::Values(
        DocsOpenCase{"FormCancelled", "ProfileAppName=\"IMAGING\"", true, "", true, ""},
        DocsOpenCase{"RefusedProfile", "ProfileAppName=\"IMAGING\"", false, "Save", true,
                     "DOCS Open did not store the document: the library did not store the profile"},
        DocsOpenCase{"UnwrittenFile", "ProfileAppName=\"IMAGING\"", false, "RegisterFile", true,
                     "DOCS Open did not store the document: the library did not take the "
                     "document's file"},
        DocsOpenCase{"RefusedValue", "ProfileAppName=\"IMAGING\"", false, "SetAttribute", true,
                     "DOCS Open did not store the document: the library refused the value of DOCNAME"},
        DocsOpenCase{"NoClient", "ProfileAppName=\"IMAGING\"", false, "", false, kDocsNotStored},
        DocsOpenCase{"BlankAppName", "ProfileAppName=\"\"", false, "", true, kBlankAppName}),
    [](const ::testing::TestParamInfo<DocsOpenCase>& info) { return std::string(info.param.name); });

// DOCS Open gives the checked-out copy's path in a buffer of 144 characters. A path the
// buffer cannot hold whole is not written to: no stray file at the cut path, the operator is
// told, and the library keeps the document as it was saved.
TEST_F(DmStoreDestinationTest, DocsOpenPathLongerThanItsBufferIsNotWrittenTo)
{
    // The long folder names are there to push the path of the checked-out copy past the buffer
    // wherever the temporary folder lies. The length is checked further down, once the real path
    // is known.
    const QString deep = storeFolder.file(QStringLiteral("a-folder-name-long-enough-to-matter/") +
                                          QString(60, u'x') + QStringLiteral("/dm"));
    Dm::HummingbirdDmStore longStore(deep);
    QString error;
    // makeCurrent puts this store in place of the fixture's, so the results have to be read from
    // longStore and not through stored(). The chain stops at the first step that fails, which
    // leaves that step's text in error.
    ASSERT_TRUE(longStore.create(&error) && longStore.addLibrary(QStringLiteral("DOCSLIB"), &error) &&
                longStore.makeCurrent(QStringLiteral("DOCSLIB"), QStringLiteral("JSMITH"), &error))
        << error.toStdString();
    useDmsJob("DOCSOPEN39X", "ProfileAppName=\"IMAGING\"");
    const QString source = document(QStringLiteral("Doc.tif"), {11, 12});
    const QList<QByteArray> pages = TiffTestFiles::fingerprints(source);

    // The delivery still counts as done: the save has already put the whole document into the
    // library, and just the client's local copy is missing.
    EXPECT_TRUE(deliver(QStringLiteral("Doc.tif")));

    const QList<Dm::StoredDocument> documents = longStore.documents();
    ASSERT_EQ(documents.size(), 1);
    EXPECT_EQ(TiffTestFiles::fingerprints(documents[0].versions[0].file), pages);
    const QStringList local = longStore.localFiles();
    ASSERT_EQ(local.size(), 1);
    // A precondition of the test. The buffer also needs room for the terminating null, so at 144
    // characters it holds a path of up to 143, and one of 144 or more no longer fits.
    ASSERT_GE(local[0].size(), DocsOpen::kBufferSize) << "the copy's path does not fit the buffer";
    // The path as a truncated buffer would give it, the first 143 characters. A file under that
    // name would mean the document was copied to the wrong place.
    const QString cut = local[0].left(DocsOpen::kBufferSize - 1);
    EXPECT_FALSE(QFileInfo::exists(cut)) << "a stray file at the cut path " << cut.toStdString();
    ASSERT_EQ(boxes.prompts().size(), 1);
    EXPECT_TRUE(boxes.prompts()[0].startsWith(QStringLiteral("The document was stored in DOCS Open, but its "
                                                             "checked-out copy was not written")))
        << boxes.prompts()[0].toStdString();
}

TEST_F(DmStoreDestinationTest, DocsOpenOfAPdfJobFilesAsAcrobat)
{
    useDmsJob("DOCSOPEN39X", "ProfileAppName=\"IMAGING\"\r\nProfileFileType=\"PDF\"");
    // Written through tmp rather than document, which makes TIFF files. The relative path leads
    // into the same folder as cache, where deliver looks for it.
    ASSERT_FALSE(tmp.write(QStringLiteral("CacheOutput/Doc.pdf"), "%PDF-1.4 a document\n").isEmpty());

    ASSERT_TRUE(deliver(QStringLiteral("Doc.pdf"))) << boxes.prompts().join(u'|').toStdString();

    const QList<Dm::StoredDocument> documents = stored();
    ASSERT_EQ(documents.size(), 1);
    EXPECT_EQ(documents[0].applicationId, QStringLiteral("ACROBAT"));
    // The content is compared byte by byte, as there are no TIFF pages to take fingerprints from.
    EXPECT_EQ(TempFolder::read(documents[0].versions[0].file), QByteArray("%PDF-1.4 a document\n"));
}

// ---- Every call of the profile refused in turn -----------------------------------------

// A profiled document goes into the DM library (the job's values on the client's form, a
// typed name), through DOCS Open (a typed name), or through ODMA, with each call of the
// client refused in turn. Filed, the library holds all of it as the clean run filed it; not
// filed, the library is as it was and the document keeps every page for another try.
class DmsProfileRefusalSweep : public DmStoreDestinationTest
{
protected:
    void TearDown() override
    {
        StandInStore::AnyStandIn().clear();
        DmStoreDestinationTest::TearDown();
    }
    // Describes one delivery for the sweep to repeat. The lambdas capture the fixture, so the road
    // must not be used after the test has ended.
    RefusalSweep::Road road(const char* name, const QStringList& storeFolders)
    {
        RefusalSweep::Road r;
        r.name = name;
        r.storeFolders = storeFolders;
        r.reset = [] {};
        r.run = [this] {
            // Filed runs leave their target in the output folder, as these jobs do not delete
            // after saving. Without this clearing the next run would find its name taken and no
            // longer be the same delivery.
            for (const QString& file : dmsFilesIn(out))
                QFile::remove(FileSystem::BuildPath(out, file));
            // Written anew for each run, because a filed run takes the source out of the cache.
            const QString source = document(QStringLiteral("Doc.tif"), {11, 12});
            const QList<QByteArray> pages = TiffTestFiles::fingerprints(source);
            RefusalSweep::Outcome outcome;
            outcome.stored = deliver(QStringLiteral("Doc.tif"));
            // A run that did not file is the one that must still have the source whole. After a
            // filed run the source is expected to be gone and is not read.
            if (!outcome.stored && TiffTestFiles::fingerprints(source) != pages)
                outcome.keptWhatFailed = ::testing::AssertionFailure() << "the document lost its pages";
            return outcome;
        };
        return r;
    }
};

TEST_F(DmsProfileRefusalSweep, DmFilesTheWholeProfileOrNothing)
{
    // Brings several profile values into play, one of them through a token, so that there are more
    // client calls to refuse than a bare application name would need.
    useDmsJob("POWERDOCS40", "ProfileAppName=\"IMAGING\"\r\nProfileAUTHOR_ID=\"%AUTHOR_ID%\"\r\n"
                             "ProfileTYPE_ID=\"LETTER\"\r\nProfileSTORAGE=\"A\"");
    typedName = QStringLiteral("Invoice 7");
    RefusalSweep::Road r = road("Hummingbird DM profile", {storeFolder.path()});
    // Called for a filed run with the text of what was added to the library. The typed name, the
    // author and the type have to be found somewhere in it, and the one document must have both
    // pages in its latest version.
    r.checkStored = [this](const QStringList& added) {
        const QList<Dm::StoredDocument> documents = stored();
        ASSERT_EQ(documents.size(), 1);
        for (const char* value : {"Invoice 7", "JSMITH", "LETTER"})
            EXPECT_TRUE(added.join(u'\n').contains(QLatin1String(value))) << value;
        ASSERT_FALSE(documents[0].versions.isEmpty());
        EXPECT_EQ(TiffTestFiles::fingerprints(documents[0].versions.back().file).size(), 2);
    };
    const RefusalSweep::Figures figures = RefusalSweep::Sweep(r);
    // A sweep in which no refusal ever took hold would pass without having tested anything, so at
    // least one failed row is demanded.
    EXPECT_GT(figures.failedRows, 0);
}

TEST_F(DmsProfileRefusalSweep, DocsOpenFilesTheWholeProfileOrNothing)
{
    useDmsJob("DOCSOPEN39X", "ProfileAppName=\"IMAGING\"");
    typedName = QStringLiteral("Invoice 7");
    RefusalSweep::Road r = road("DOCS Open profile", {storeFolder.path()});
    // The save stores the document whole; a refused close leaves only the client's copy
    // checked out (logged), the library's document as filed.
    r.volatileColumns = {QStringLiteral("versions.check_ins")};
    // The typed name is looked for because it differs from the proposed "Doc". Finding it shows
    // that the operator's change on the form reached the library.
    r.checkStored = [this](const QStringList& added) {
        const QList<Dm::StoredDocument> documents = stored();
        ASSERT_EQ(documents.size(), 1);
        EXPECT_TRUE(added.join(u'\n').contains(QStringLiteral("Invoice 7"))) << "the typed name";
        ASSERT_FALSE(documents[0].versions.isEmpty());
        EXPECT_EQ(TiffTestFiles::fingerprints(documents[0].versions.back().file).size(), 2);
    };
    const RefusalSweep::Figures figures = RefusalSweep::Sweep(r);
    EXPECT_GT(figures.failedRows, 0);
}

TEST_F(DmsProfileRefusalSweep, OdmaFilesTheWholeDocumentOrNothing)
{
    // This test needs a store of its own, in a folder apart from the DM library of the fixture.
    // The folder is declared first so that it outlives the store.
    TempFolder odmaFolder;
    Odma::OdmaStore odma(odmaFolder.file(QStringLiteral("odma")));
    QString error;
    ASSERT_TRUE(odma.create(&error) &&
                odma.addSystem(QStringLiteral("MHODMA"), QStringLiteral("Document Library"), {}, &error) &&
                odma.makeCurrent(&error))
        << error.toStdString();
    // The ID of the last ODMA document is global, and SetUp does not reset it, so one from an
    // earlier test is removed here.
    Startup().LastODMADocID.clear();
    useDmsJob("ODMA", "ODMADestination=\"MHODMA\"");
    RefusalSweep::Road r = road("ODMA profile", {odmaFolder.file(QStringLiteral("odma"))});
    // Captures the local store by reference, which holds because Sweep runs inside this test.
    // Besides the one document with both pages, no working file may be left open after a filed
    // run.
    r.checkStored = [&](const QStringList&) {
        const QList<Odma::StoredDocument> documents = odma.documents(QStringLiteral("MHODMA"));
        ASSERT_EQ(documents.size(), 1);
        ASSERT_FALSE(documents[0].versions.isEmpty());
        EXPECT_EQ(TiffTestFiles::fingerprints(documents[0].versions.back()).size(), 2);
        EXPECT_TRUE(odma.openWorkingFiles().isEmpty());
    };
    const RefusalSweep::Figures figures = RefusalSweep::Sweep(r);
    EXPECT_GT(figures.failedRows, 0);
    // The fixture's TearDown resets the failing call of the DM store by name, so the one of the
    // ODMA store is cleared here.
    Odma::OdmaStore::setFailingCall(QString());
}

} // namespace
