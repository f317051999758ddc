// A batch's whole life on one workstation in BATCH mode, as the operator walks it on the
// real "-BATCH" start against a library behind the SQL relay stand-in, with SANE's test
// scanner: the batch is made in the batch details window (scanned, saved), checked page by
// page in the main window and marked as QA'd, then profiled into the library. After each
// step the library's batch row and batch audit rows say what happened.

#include "audit/admin/BatchWindowHost.h"
#include "audit/admin/Batch_Form.h"
#include "audit/admin/Processing_Form.h"
#include "audit/library/BatchTable_Class.h"
#include "audit/library/DocsGlobals.h"
#include "capture/Pages_Code.h"
#include "forms/DmClientWindows.h"
#include "forms/Job_Form.h"
#include "forms/SelectSource_Form.h"
#include "mainwindow/DocsModeTest.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PageView.h"
#include "support/SaneRoadTest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {
const QString kLifeBatch = QStringLiteral("LIFE1");

class RoadBatchLife : public SaneRoadTest, public testing::WithParamInterface<RelayLibrary>
{
protected:
    void SetUp() override
    {
        SaneRoadTest::SetUp();
        DocsLibraryFixture::forgetWorkstation();
    }
    void TearDown() override
    {
        if (Batch_Form* window = Batch_Form::instance()) delete window;
        DocsLibraryFixture::forgetWorkstation();
        SaneRoadTest::TearDown();
    }
    // The "-BATCH" start as ALICE, who checks and profiles; BOB scans.
    Main_Form* startBatchMode()
    {
        bool skip = false;
        const QString why = library.prepare(GetParam(), QStringLiteral("ALICE"), &skip);
        if (!why.isEmpty()) {
            (skip ? skipReason : failure) = why;
            return nullptr;
        }
        if (!library.addUser(QStringLiteral("ALICE"), QStringLiteral("Alice Archer"),
                             {QStringLiteral("VELMORA_SCAN"), QStringLiteral("VELMORA_PROFILE")}) ||
            !library.addUser(QStringLiteral("BOB"), QStringLiteral("Bob Baker"),
                             {QStringLiteral("VELMORA_SCAN")}) ||
            !library.seed.addConfig(QStringLiteral("Batch_Location"), batchFolder.path())) {
            failure = library.seed.failure();
            return nullptr;
        }
        DocsLibraryFixture::seedingDone();
        Main_Form* main = start(QStringLiteral("-BATCH"));
        if (!main || !Processing_Form::instance()) {
            failure = QStringLiteral("no batch window: ") + boxes.prompts().join(u'|');
            return nullptr;
        }
        // The workstation's job feeds the test scanner's pages from its feeder.
        RequireSettings().CurrentJob()->setUseADF(true);
        RequireSettings().CurrentJob()->setImageEnhancementEnabled(0);
        // The test scanner's nearly blank sheets would read as separator sheets: the job
        // keeps each scan as one document and the workstation ignores separator sheets.
        RequireSettings().CurrentJob()->setUseBatchScanning(false);
        RequireUserSettings().setIgnoreFieldSeparators(true);
        return main;
    }
    static void type(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        QTest::keyClicks(box, text);
    }
    static void choose(QComboBox* list, const QString& fullName)
    {
        const int at = list->findText(fullName);
        ASSERT_GE(at, 0) << fullName.toStdString();
        list->setCurrentIndex(at);
    }
    // The list read again and the batch's row clicked, then one of the list's buttons.
    static void fromList(QPushButton* Processing_Form::*button)
    {
        Processing_Form* list = Processing_Form::instance();
        list->RefreshBatchList(false);
        QTableWidget* grid = list->grdBatch;
        for (int row = 0; row < grid->rowCount(); ++row)
            if (grid->item(row, 0)->text() == kLifeBatch)
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                  grid->visualItemRect(grid->item(row, 0)).center());
        ASSERT_TRUE((list->*button)->isEnabled());
        (list->*button)->click();
    }
    QString batchValue(const QString& column) const
    {
        return library.seed.first(QStringLiteral("SELECT ") + column +
                                  QStringLiteral(" FROM DOCSADM.SI_BATCH WHERE NAME='") + kLifeBatch + u'\'');
    }
    QString batchUser(const QString& column) const
    {
        return library.seed.first(
            QStringLiteral("SELECT P.USER_ID FROM DOCSADM.SI_BATCH B, DOCSADM.PEOPLE P WHERE B.") + column +
            QStringLiteral("=P.SYSTEM_ID AND B.NAME='") + kLifeBatch + u'\'');
    }
    // The batch audit's actions of the batch, in the order written.
    QString auditActions() const
    {
        QStringList actions;
        for (int action = 0; action <= 8; ++action) {
            const QString count =
                library.seed.first(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.SI_AUDIT WHERE BATCH_ID='") +
                                   kLifeBatch + QStringLiteral("' AND ACTION=") + QString::number(action));
            for (int i = 0; i < count.toInt(); ++i)
                actions << QString::number(action);
        }
        return actions.join(u',');
    }
    QString batchImage() const { return batchFolder.file(kLifeBatch + QStringLiteral(".tif")); }

    mutable DocsLibraryFixture library;
    TempFolder batchFolder;
    QString skipReason, failure;
};

#define START_BATCH_MODE(main)                                                                               \
    Main_Form* main = startBatchMode();                                                                      \
    if (!main && !skipReason.isEmpty()) GTEST_SKIP() << skipReason.toStdString();                            \
    ASSERT_NE(main, nullptr) << failure.toStdString()

TEST_P(RoadBatchLife, ABatchIsScannedCheckedAndProfiled)
{
    START_BATCH_MODE(main);

    // Made: the batch list's Create, then name, count, users, scanner, Scan and Save.
    Processing_Form::instance()->cmdCreate->click();
    Batch_Form* window = Batch_Form::instance();
    ASSERT_NE(window, nullptr);
    type(window->txtName, QStringLiteral("life1"));
    type(window->txtCount, QStringLiteral("3"));
    choose(window->cboUserFrom, QStringLiteral("Bob Baker"));
    choose(window->cboQAUser, QStringLiteral("Alice Archer"));
    choose(window->cboUser, QStringLiteral("Alice Archer"));
    type(window->txtMessage, QStringLiteral("first post"));
    onWindow<SelectSource_Form>([](SelectSource_Form& d) {
        d.Sources_List->setCurrentItem(
            d.Sources_List->findItems(QStringLiteral("test:0"), Qt::MatchExactly).value(0));
        d.OK_Button->click();
    });
    window->cmdSelect->click();
    onWindow<Job_Form>([](Job_Form& w) { w.Scan_Button->click(); });
    window->cmdScanDelete->click();
    ASSERT_EQ(window->countPanel(), QStringLiteral("Pages: 3"));
    window->cmdSaveUpdate->click();
    window->cmdExit->click();
    ASSERT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
    EXPECT_EQ(batchValue(QStringLiteral("PAGES")), QStringLiteral("3"));
    EXPECT_EQ(batchValue(QStringLiteral("QA_COMPLETE")), QStringLiteral("N"));
    EXPECT_EQ(batchValue(QStringLiteral("MESSAGE")), QStringLiteral("first post"));
    EXPECT_EQ(batchUser(QStringLiteral("USERFROM")), QStringLiteral("BOB"));
    EXPECT_EQ(batchUser(QStringLiteral("QA_USER")), QStringLiteral("ALICE"));
    EXPECT_EQ(batchUser(QStringLiteral("INUSEBY")), QString());
    EXPECT_EQ(auditActions(), QString()) << "making a batch writes no audit row";
    ASSERT_EQ(ImageFiles::pageCount(batchImage()), 3);
    EXPECT_TRUE(Processing_Form::instance()->isEnabled());

    // Checked: opened for QA, every page looked at, then "&Mark as QA'd".
    fromList(&Processing_Form::cmdView);
    ASSERT_TRUE(main->isVisible());
    ASSERT_TRUE(main->doc.mbQA);
    EXPECT_EQ(batchUser(QStringLiteral("INUSEBY")), QStringLiteral("ALICE"));
    for (int box = 0; box < 3; ++box)
        clickThumbnail(*main, box);
    ASSERT_TRUE(use(main->menus->mnuMarkAsQAd));
    ASSERT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
    EXPECT_EQ(batchValue(QStringLiteral("QA_COMPLETE")), QStringLiteral("Y"));
    EXPECT_EQ(batchUser(QStringLiteral("INUSEBY")), QString()) << "let go after the check";
    EXPECT_EQ(auditActions(), QStringLiteral("3"));
    EXPECT_FALSE(main->isVisible());

    // Profiled: the three pages chosen on the thumbnails and filed as one document; the
    // batch and its image go.
    fromList(&Processing_Form::cmdProfile);
    ASSERT_TRUE(main->isVisible());
    ASSERT_TRUE(main->doc.mbProfile);
    for (int box = 0; box < 3; ++box) {
        bool chosen = false;
        const Collection& selected = Pages_Code::SelectedPages();
        for (int32_t i = 1; i <= selected.Count(); ++i)
            chosen = chosen || selected.Item(i).toInt() == box + 1;
        if (!chosen) clickThumbnail(*main, box, Qt::ControlModifier);
    }
    ASSERT_EQ(Pages_Code::SelectedPages().Count(), 3);
    onWindow<DmProfile_Form>([](DmProfile_Form& form) {
        if (auto* edit = form.findChild<QLineEdit*>(QStringLiteral("txt_DOCNAME")))
            edit->setText(QStringLiteral("Life"));
        form.OK_Button->click();
    });
    ASSERT_TRUE(use(main->menus->mnuProfile));
    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
    const QList<HummingbirdDm::StoredDocument> documents =
        library.store->documents(DocsLibraryFixture::kLibrary);
    ASSERT_EQ(documents.size(), 1);
    EXPECT_EQ(ImageFiles::pageCount(documents.first().versions.first().file), 3);
    EXPECT_EQ(batchValue(QStringLiteral("COUNT(*)")), QStringLiteral("0"));
    EXPECT_FALSE(QFileInfo::exists(batchImage()));
    EXPECT_EQ(auditActions(), QStringLiteral("3,4"));
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(Processing_Form::instance()->isVisible());
    EXPECT_TRUE(Processing_Form::instance()->isEnabled());
}

INSTANTIATE_RELAY_LIBRARIES(Libraries, RoadBatchLife, mainRelayLibraries());
} // namespace
