// Profiling in BATCH mode as the operator walks it: the real "-BATCH" start on a library
// (each SQL dialect on its back end), a batch of the library opened in the main window as
// the batch list opens it, pages chosen on the thumbnails, then Profile (F4). The DM
// client's profile form is filled through its controls; the library then holds the new
// document with its profile values and the pages as its version, the batch row follows
// (fewer pages, or deleted with its image when every page went) and the batch audit has the
// row of the profiling. A profile form the operator cancels changes nothing.

#include "audit/admin/Processing_Form.h"
#include "audit/library/BatchTable_Class.h"
#include "capture/Pages_Code.h"
#include "forms/DmClientWindows.h"
#include "mainwindow/DocsModeTest.h"
#include "platform/annotate/Annotation.h"
#include "platform/annotate/AnnotationBurn.h"
#include "platform/annotate/AnnotationModel.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PageView.h"
#include "support/BlackOutChecks.h"
#include "support/RoadTest.h"
#include "support/TiffTestFiles.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {
namespace Dm = HummingbirdDm;

const QString kBatch = QStringLiteral("B1");

class RoadDocsProfile : public RoadTest, public testing::WithParamInterface<RelayLibrary>
{
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        DocsLibraryFixture::forgetWorkstation();
    }
    void TearDown() override
    {
        DocsLibraryFixture::forgetWorkstation();
        RoadTest::TearDown();
    }
    // The "-BATCH" start as ALICE (scan and profile user), then the batch B1 of four pages
    // (300 .. 360 wide) in the library's batch table and folder, opened in the main window.
    // Null when the library could not be made (skipReason then tells whether to skip).
    Main_Form* openBatch()
    {
        bool skip = false;
        const QString why = library.prepare(GetParam(), QStringLiteral("ALICE"), &skip);
        if (!why.isEmpty()) {
            (skip ? skipReason : failure) = why;
            return nullptr;
        }
        if (!library.addUser(QStringLiteral("ALICE"), QStringLiteral("Alice Archer"),
                             {QStringLiteral("VELMORA_SCAN"), QStringLiteral("VELMORA_PROFILE")}) ||
            !library.seed.addConfig(QStringLiteral("Batch_Location"), batchFolder.path())) {
            failure = library.seed.failure();
            return nullptr;
        }
        DocsLibraryFixture::seedingDone();
        Main_Form* main = start(QStringLiteral("-BATCH"));
        if (!main) {
            failure = QStringLiteral("no main window: ") + boxes.prompts().join(u'|');
            return nullptr;
        }
        BatchTable_Class batch;
        batch.setBatch_ID(kBatch);
        batch.setPages(QStringLiteral("4"));
        batch.setScannedBy(QStringLiteral("ALICE"));
        batch.setInUseBy(QStringLiteral("ALICE"));
        batch.setMessage(QStringLiteral("Scanned"));
        if (!batch.Create()) {
            failure = QStringLiteral("the batch row was not made");
            return nullptr;
        }
        const QString pages = tiffOfWidths(QStringLiteral("scan.tif"), {300, 320, 340, 360});
        if (!blackedOut.isEmpty() && !putBlackOuts(pages)) return nullptr;
        QFile::copy(pages, batchImage());
        // Opened for profiling, as the batch list's Profile opens a batch.
        main->show();
        main->doc.mbProfile = true;
        main->gxLoadImageFile(batchImage(), kBatch, 1);
        return main;
    }
    QString batchImage() const { return batchFolder.file(kBatch + QStringLiteral(".tif")); }
    // The pages of blackedOut saved with a black-out over kBlackOut, as the scan station left
    // them in the batch's image.
    bool putBlackOuts(const QString& pages)
    {
        const QString marked = pages + QStringLiteral(".marked");
        for (int page = 1; page <= 4; ++page) {
            PixImage image;
            ImageFiles::PageTags tags;
            QString why;
            if (!ImageFiles::readPage(pages, page, &image, &tags, &why)) {
                failure = why;
                return false;
            }
            if (blackedOut.contains(page)) tags.insert(AnnotationTag::kTiffTag, BlackOutChecks::blackOutTag(kBlackOut));
            ImageFiles::SaveOptions options;
            options.compression = ImageFiles::TiffCompression::G4;
            options.append = page > 1;
            if (!ImageFiles::writePage(marked, image, tags, options, &why)) {
                failure = why;
                return false;
            }
        }
        return QFile::remove(pages) && QFile::rename(marked, pages);
    }
    static inline const QRect kBlackOut{20, 40, 200, 80};
    // The batch's row and its audit rows, as the library holds them.
    QString batchPages() const
    {
        return library.seed.first(QStringLiteral("SELECT PAGES FROM DOCSADM.SI_BATCH WHERE NAME='") + kBatch +
                                  u'\'');
    }
    QString batchRows() const
    {
        return library.seed.first(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.SI_BATCH WHERE NAME='") +
                                  kBatch + u'\'');
    }
    QString auditOf(const QString& column) const
    {
        return library.seed.first(QStringLiteral("SELECT ") + column +
                                  QStringLiteral(" FROM DOCSADM.SI_AUDIT WHERE BATCH_ID='") + kBatch + u'\'');
    }
    QString auditRowCount() const { return auditOf(QStringLiteral("COUNT(*)")); }
    // The batch audit row of the profiled document (the batch's own update follows it).
    QString profileAuditOf(const QString& column) const
    {
        return library.seed.first(QStringLiteral("SELECT ") + column +
                                  QStringLiteral(" FROM DOCSADM.SI_AUDIT WHERE ACTION=4 AND BATCH_ID='") + kBatch +
                                  u'\'');
    }
    // Ctrl+click on a thumbnail box, as the operator chooses pages.
    static void chooseThumbnail(Main_Form& main, int box) { clickThumbnail(main, box, Qt::ControlModifier); }
    // The profile form is answered: the document's name typed, then OK (or Cancel).
    void answerProfileForm(const QString& name, bool accept)
    {
        onWindow<DmProfile_Form>([this, name, accept](DmProfile_Form& form) {
            ++profileForms;
            if (auto* edit = form.findChild<QLineEdit*>(QStringLiteral("txt_DOCNAME"))) edit->setText(name);
            (accept ? form.OK_Button : form.Cancel_Button)->click();
        });
    }

    mutable DocsLibraryFixture library;
    TempFolder batchFolder;
    QString skipReason, failure;
    int profileForms = 0;
    QList<int> blackedOut; // pages of the batch saved with a black-out
};

#define OPEN_BATCH(main)                                                                                     \
    Main_Form* main = openBatch();                                                                           \
    if (!main && !skipReason.isEmpty()) GTEST_SKIP() << skipReason.toStdString();                            \
    ASSERT_NE(main, nullptr) << failure.toStdString()

TEST_P(RoadDocsProfile, ChosenPagesAreFiledAndTheBatchKeepsTheRest)
{
    OPEN_BATCH(main);
    // A batch opened for profiling comes with every page chosen: Ctrl+click takes pages 3
    // and 4 out.
    ASSERT_EQ(Pages_Code::SelectedPages().Count(), 4);
    chooseThumbnail(*main, 2);
    chooseThumbnail(*main, 3);
    ASSERT_EQ(Pages_Code::SelectedPages().Count(), 2);
    answerProfileForm(QStringLiteral("Invoice 7"), true);

    ASSERT_TRUE(use(main->menus->mnuProfile));

    EXPECT_EQ(profileForms, 1);
    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
    const QList<Dm::StoredDocument> documents = library.store->documents(DocsLibraryFixture::kLibrary);
    ASSERT_EQ(documents.size(), 1);
    const Dm::StoredDocument& filed = documents.first();
    EXPECT_EQ(filed.attribute(QStringLiteral("DOCNAME")), QStringLiteral("Invoice 7"));
    ASSERT_EQ(filed.versions.size(), 1);
    EXPECT_TRUE(filed.versions.first().registered);
    EXPECT_EQ(TiffTestFiles::pageWidths(filed.versions.first().file), (QList<int>{300, 320}));

    // The rest of the batch stays open, in the batch's image and row.
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{340, 360}));
    EXPECT_EQ(TiffTestFiles::pageWidths(batchImage()), (QList<int>{340, 360}));
    EXPECT_EQ(batchPages(), QStringLiteral("2"));
    EXPECT_EQ(profileAuditOf(QStringLiteral("ACTION")), QStringLiteral("4"));
    EXPECT_EQ(profileAuditOf(QStringLiteral("MESSAGE")),
              QStringLiteral("2 pages have been profiled.  2 pages remaining.  Document number is:  ") +
                  QString::number(filed.number));
    EXPECT_EQ(profileAuditOf(QStringLiteral("USER_ID")).isEmpty(), false);
}

TEST_P(RoadDocsProfile, TheWholeBatchIsFiledAndTheBatchGoes)
{
    OPEN_BATCH(main);
    answerProfileForm(QStringLiteral("Contract"), true);

    ASSERT_TRUE(use(main->menus->mnuProfile));

    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
    const QList<Dm::StoredDocument> documents = library.store->documents(DocsLibraryFixture::kLibrary);
    ASSERT_EQ(documents.size(), 1);
    EXPECT_EQ(documents.first().attribute(QStringLiteral("DOCNAME")), QStringLiteral("Contract"));
    EXPECT_EQ(TiffTestFiles::pageWidths(documents.first().versions.first().file),
              (QList<int>{300, 320, 340, 360}));
    EXPECT_EQ(batchRows(), QStringLiteral("0"));
    EXPECT_FALSE(QFileInfo::exists(batchImage()));
    EXPECT_EQ(auditOf(QStringLiteral("MESSAGE")),
              QStringLiteral("4 pages have been profiled.  0 pages remaining.  Document number is:  ") +
                  QString::number(documents.first().number));
    // The main window closes; the batch window is what is left.
    EXPECT_FALSE(main->isVisible());
    ASSERT_NE(Processing_Form::instance(), nullptr);
    EXPECT_TRUE(Processing_Form::instance()->isVisible());
    EXPECT_FALSE(Globals_Code::ProcessEnded());
}

TEST_P(RoadDocsProfile, ACancelledProfileFormChangesNothing)
{
    OPEN_BATCH(main);
    chooseThumbnail(*main, 3); // pages 1 to 3 go
    answerProfileForm(QStringLiteral("Never"), false);

    ASSERT_TRUE(use(main->menus->mnuProfile));

    EXPECT_EQ(profileForms, 1);
    EXPECT_TRUE(library.store->documents().isEmpty());
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320, 340, 360}));
    EXPECT_EQ(TiffTestFiles::pageWidths(batchImage()), (QList<int>{300, 320, 340, 360}));
    EXPECT_EQ(batchPages(), QStringLiteral("4"));
    EXPECT_EQ(auditRowCount(), QStringLiteral("0"));
}

TEST_P(RoadDocsProfile, AVersionFileTheLibraryRefusesTakesTheProfileOutAgain)
{
    OPEN_BATCH(main);
    chooseThumbnail(*main, 3); // pages 1 to 3 go
    answerProfileForm(QStringLiteral("Refused"), true);
    Dm::HummingbirdDmStore::setFailingCall(QStringLiteral("RegisterFile"));

    ASSERT_TRUE(use(main->menus->mnuProfile));

    ASSERT_EQ(complaints().size(), 1) << complaints().join(u'|').toStdString();
    EXPECT_TRUE(
        complaints().first().startsWith(QStringLiteral("The document could not be filed in the library")));
    EXPECT_TRUE(library.store->documents().isEmpty()) << "the profile was removed";
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320, 340, 360}));
    EXPECT_EQ(batchPages(), QStringLiteral("4"));
    EXPECT_EQ(auditRowCount(), QStringLiteral("0"));
}

// A value of the profile form that the library refuses files nothing and is told, where a
// cancelled form says nothing.
TEST_P(RoadDocsProfile, AFormValueTheLibraryRefusesFilesNothingAndIsTold)
{
    OPEN_BATCH(main);
    chooseThumbnail(*main, 3); // pages 1 to 3 go
    answerProfileForm(QStringLiteral("Refused"), true);
    Dm::HummingbirdDmStore::setFailingCall(QStringLiteral("SetAttribute"));

    ASSERT_TRUE(use(main->menus->mnuProfile));

    EXPECT_EQ(complaints(), QStringList{QStringLiteral("The document could not be filed in the library: the "
                                                       "library refused the value of DOCNAME")});
    EXPECT_TRUE(library.store->documents().isEmpty());
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320, 340, 360}));
    EXPECT_EQ(batchPages(), QStringLiteral("4"));
    EXPECT_EQ(auditRowCount(), QStringLiteral("0"));
}

// The library's readers do not know the program's annotation tag: the filed pages carry their
// black-out in their pixels (the tag stays, so the program still shows it). The batch's image
// is the program's own form: the pages left in it keep their black-out as the tag alone, over
// the pixels as they were scanned.
TEST_P(RoadDocsProfile, FiledPagesCarryTheirBlackOutsInTheirPixelsAndTheBatchKeepsTheTags)
{
    blackedOut = {1, 3};
    OPEN_BATCH(main);
    PixImage scanned;
    ASSERT_TRUE(ImageFiles::readPage(batchImage(), 3, &scanned, nullptr));
    chooseThumbnail(*main, 2);
    chooseThumbnail(*main, 3); // pages 1 and 2 go
    answerProfileForm(QStringLiteral("Letter"), true);

    ASSERT_TRUE(use(main->menus->mnuProfile));

    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
    const QList<Dm::StoredDocument> documents = library.store->documents(DocsLibraryFixture::kLibrary);
    ASSERT_EQ(documents.size(), 1);
    ASSERT_EQ(documents.first().versions.size(), 1);
    const QString filed = documents.first().versions.first().file;
    EXPECT_EQ(TiffTestFiles::pageWidths(filed), (QList<int>{300, 320}));
    const auto hasBlackOutTag = [](const ImageFiles::PageTags& tags) {
        AnnotationModel model;
        if (!AnnotationTag::fromTagText(tags.value(AnnotationTag::kTiffTag), model)) return false;
        for (int32_t layer : model.layerIds())
            for (const Annotation& item : model.layer(layer)->items())
                if (AnnotationBurn::hidesWhatItCovers(item) && item.bounds() == kBlackOut) return true;
        return false;
    };
    PixImage page;
    ImageFiles::PageTags tags;
    ASSERT_TRUE(ImageFiles::readPage(filed, 1, &page, &tags));
    EXPECT_GE(BlackOutChecks::darkShare(page.toQImage(), kBlackOut), 0.99);
    EXPECT_TRUE(hasBlackOutTag(tags)) << tags.value(AnnotationTag::kTiffTag).toStdString();

    // What is left of the batch: its former page 3 first, as it was scanned, the tag beside it.
    ASSERT_EQ(TiffTestFiles::pageWidths(batchImage()), (QList<int>{340, 360}));
    ASSERT_TRUE(ImageFiles::readPage(batchImage(), 1, &page, &tags));
    EXPECT_EQ(page.toQImage().convertToFormat(QImage::Format_RGB32),
              scanned.toQImage().convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(hasBlackOutTag(tags)) << tags.value(AnnotationTag::kTiffTag).toStdString();
}

INSTANTIATE_RELAY_LIBRARIES(Libraries, RoadDocsProfile, mainRelayLibraries());
} // namespace
