// The batch details window as the operator uses it in BATCH mode: the real "-BATCH" start on
// a library behind the SQL relay stand-in (each SQL dialect on its back end), SANE's test
// scanner as the workstation's scanner. A new batch is typed in, the scanner chosen, pages
// scanned through the job window and saved: the library then holds the batch row and the
// job's output folder the batch image. Save refuses what the batch may not be; an edited
// batch is renamed by Update and let go; closing the main window while the batch window is
// loaded only hides it.

#include "OperatorInput.h"
#include "audit/admin/Batch_Form.h"
#include "audit/admin/Configuration_Form.h"
#include "audit/admin/Processing_Form.h"
#include "audit/library/BatchTable_Class.h"
#include "audit/library/Docs_Code.h"
#include "forms/Import_Form.h"
#include "forms/Job_Form.h"
#include "forms/SelectPages_Form.h"
#include "forms/SelectSource_Form.h"
#include "mainwindow/DocsModeTest.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/ImageFiles.h"
#include "support/HoldingProxy.h"
#include "support/ImmutableFile.h"
#include "support/SaneRoadTest.h"
#include "support/TestPages.h"
#include "support/TiffTestFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// What Save says when the batch's pages went before it.
const QString kPagesGone =
    QStringLiteral("The pages of this batch are no longer open, so nothing was saved.  "
                   "Please Import Image or Scan the batch again.");

class RoadBatchDetails : public SaneRoadTest, public testing::WithParamInterface<RelayLibrary>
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

    // The "-BATCH" start as ALICE (scan user) on a library where BOB checks and CAROL
    // profiles. Null when the library could not be made (skipReason tells whether to skip).
    Main_Form* startBatchMode()
    {
        bool skip = false;
        const QString why = library.prepare(GetParam(), QStringLiteral("ALICE"), &skip);
        if (!why.isEmpty()) {
            (skip ? skipReason : failure) = why;
            return nullptr;
        }
        alice = library.seed.addUser(QStringLiteral("ALICE"), QStringLiteral("Alice Archer"),
                                     {QStringLiteral("VELMORA_SCAN")});
        bob = library.seed.addUser(QStringLiteral("BOB"), QStringLiteral("Bob Baker"),
                                   {QStringLiteral("VELMORA_SCAN")});
        carol = library.seed.addUser(QStringLiteral("CAROL"), QStringLiteral("Carol Cooper"),
                                     {QStringLiteral("VELMORA_PROFILE")});
        if (!alice || !bob || !carol ||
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
        // The workstation's job feeds the test scanner's pages from its feeder.
        RequireSettings().CurrentJob()->setUseADF(true);
        RequireSettings().CurrentJob()->setImageEnhancementEnabled(0);
        return main;
    }
    // The batch list's Create: the batch details window shown, set to a new batch.
    Batch_Form* createBatchWindow()
    {
        Processing_Form* list = Processing_Form::instance();
        if (!list || !list->cmdCreate->isEnabled()) return nullptr;
        list->cmdCreate->click();
        return Batch_Form::instance();
    }
    // A batch row as another workstation left it: scanned by one user, to be checked by
    // another, profiled by CAROL.
    static ::testing::AssertionResult seedBatch(const QString& name, int pages, const QString& scannedBy,
                                                const QString& qaUser, const QString& message = QString())
    {
        BatchTable_Class seed;
        seed.setBatch_ID(name);
        seed.setPages(QString::number(pages));
        seed.setScannedBy(scannedBy);
        seed.setQAUser(qaUser);
        seed.setProfileUser(QStringLiteral("CAROL"));
        if (!message.isEmpty()) seed.setMessage(message);
        if (seed.Create()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the batch " << name.toStdString() << " could not be made";
    }
    // A batch of five pages that ALICE holds at this computer under the given tag, with its
    // image (one page 500 wide) in the batch folder.
    ::testing::AssertionResult seedHeldHere(const QString& name, const QString& tag)
    {
        if (!seedBatch(name, 5, QStringLiteral("ALICE"), QStringLiteral("BOB")))
            return ::testing::AssertionFailure() << "no batch " << name.toStdString();
        if (!library.seed.run(
                QStringLiteral("UPDATE DOCSADM.SI_BATCH SET INUSEBY=%1, INUSEAT='%2' WHERE NAME='%3'")
                    .arg(alice)
                    .arg(tag, name)))
            return ::testing::AssertionFailure() << library.seed.failure().toStdString();
        if (!QFile::copy(tiffOfWidths(name + QStringLiteral(".tif"), {500}), batchImage(name)))
            return ::testing::AssertionFailure() << "no image for " << name.toStdString();
        return ::testing::AssertionSuccess();
    }
    // The list read again, then a click on the batch's row, as the operator picks it.
    static ::testing::AssertionResult pickBatch(const QString& name)
    {
        Processing_Form* list = Processing_Form::instance();
        list->RefreshBatchList(false);
        QTableWidget* grid = list->grdBatch;
        for (int row = 0; row < grid->rowCount(); ++row) {
            if (grid->item(row, 0)->text() != name) continue;
            grid->scrollToItem(grid->item(row, 0));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualItemRect(grid->item(row, 0)).center());
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << name.toStdString() << " is not listed";
    }
    static QStringList listedBatches()
    {
        QStringList names;
        QTableWidget* grid = Processing_Form::instance()->grdBatch;
        for (int row = 0; row < grid->rowCount(); ++row)
            names << grid->item(row, 0)->text();
        return names;
    }
    // Select Scanner, answered with SANE's test scanner.
    void selectTestScanner(Batch_Form& window)
    {
        onWindow<SelectSource_Form>([](SelectSource_Form& d) {
            const QList<QListWidgetItem*> test =
                d.Sources_List->findItems(QStringLiteral("test:0"), Qt::MatchExactly);
            ASSERT_EQ(test.size(), 1);
            d.Sources_List->setCurrentItem(test.front());
            d.OK_Button->click();
        });
        window.cmdSelect->click();
    }
    // Scan: the job window opens for the pages still missing and the operator presses Scan.
    void scan(Batch_Form& window)
    {
        onWindow<Job_Form>([this](Job_Form& w) {
            asked << w.PagesToScan();
            actions << w.ActionName();
            w.Scan_Button->click();
        });
        window.cmdScanDelete->click();
    }
    // Name, page count and the three users of a new batch typed in.
    void fillIn(Batch_Form& window, const QString& name, const QString& count)
    {
        typeAsOperator(window.txtName, name);
        typeAsOperator(window.txtCount, count);
        chooseEntry(window.cboUserFrom, QStringLiteral("Alice Archer"));
        chooseEntry(window.cboQAUser, QStringLiteral("Bob Baker"));
        chooseEntry(window.cboUser, QStringLiteral("Carol Cooper"));
    }

    QString batchValue(const QString& name, const QString& column) const
    {
        return library.seed.first(QStringLiteral("SELECT ") + column +
                                  QStringLiteral(" FROM DOCSADM.SI_BATCH WHERE NAME='") + name + u'\'');
    }
    QString batchUser(const QString& name, const QString& column) const
    {
        return library.seed.first(
            QStringLiteral("SELECT P.USER_ID FROM DOCSADM.SI_BATCH B, DOCSADM.PEOPLE P WHERE B.") + column +
            QStringLiteral("=P.SYSTEM_ID AND B.NAME='") + name + u'\'');
    }
    QString auditValue(const QString& name, const QString& column) const
    {
        return library.seed.first(QStringLiteral("SELECT ") + column +
                                  QStringLiteral(" FROM DOCSADM.SI_AUDIT WHERE BATCH_ID='") + name + u'\'');
    }
    QString batchImage(const QString& name) const { return batchFolder.file(name + QStringLiteral(".tif")); }
    // The error boxes shown, from the request numbered from on.
    QStringList errors(qsizetype from = 0) const
    {
        QStringList texts;
        const QList<MsgBoxRequest>& requests = boxes.requests();
        for (qsizetype i = from; i < requests.size(); ++i)
            if ((requests[i].style & 0x70) == MsgBoxStyle::Critical) texts << requests[i].prompt;
        return texts;
    }

    mutable DocsLibraryFixture library;
    TempFolder batchFolder;
    QString skipReason, failure;
    int alice = 0, bob = 0, carol = 0;
    QList<int32_t> asked;
    QStringList actions;
};

#define START_BATCH_MODE(main)                                                                               \
    Main_Form* main = startBatchMode();                                                                      \
    if (!main && !skipReason.isEmpty()) GTEST_SKIP() << skipReason.toStdString();                            \
    ASSERT_NE(main, nullptr) << failure.toStdString()

TEST_P(RoadBatchDetails, ANewBatchIsScannedAndSavedAndTheWindowWaitsForTheNext)
{
    START_BATCH_MODE(main);
    // Start-up registered the main window as the batch windows' host.
    EXPECT_EQ(BatchWindows::Host(), static_cast<BatchWindowHost*>(main));
    Batch_Form* window = createBatchWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(Processing_Form::instance()->isEnabled()) << "the list waits for the batch window";
    EXPECT_TRUE(Startup().BatchFormLoaded);
    EXPECT_EQ(window->windowTitle(), QApplication::applicationName() + QStringLiteral(" - Batch Details"));
    // Admin > Configuration > Separator Page opens the separator page settings.
    bool separatorSettings = false;
    onWindow<Configuration_Form>([&](Configuration_Form& d) {
        separatorSettings = true;
        d.reject();
    });
    window->mnuSeparatorPage->trigger();
    EXPECT_TRUE(separatorSettings);
    // The current user is the scan user from the start.
    EXPECT_EQ(window->cboUserFrom->currentText(), QStringLiteral("Alice Archer"));
    // The name is typed in capitals; quotes and the bar do not go in.
    typeAsOperator(window->txtName, QStringLiteral("inv'0\"4|2"));
    EXPECT_EQ(window->txtName->text(), QStringLiteral("INV042"));
    typeAsOperator(window->txtCount, QStringLiteral("5x"));
    EXPECT_EQ(window->txtCount->text(), QStringLiteral("5"));
    chooseEntry(window->cboQAUser, QStringLiteral("Bob Baker"));
    chooseEntry(window->cboUser, QStringLiteral("Carol Cooper"));
    EXPECT_FALSE(window->cmdSaveUpdate->isEnabled()) << "nothing scanned yet";
    selectTestScanner(*window);
    EXPECT_EQ(window->sourcePanel(), QStringLiteral("Scanner: test:0"));
    ASSERT_TRUE(window->cmdScanDelete->isEnabled());
    scan(*window);

    EXPECT_EQ(asked, QList<int32_t>{5});
    EXPECT_EQ(actions, QStringList{QStringLiteral("APPEND")});
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
    EXPECT_EQ(window->countPanel(), QStringLiteral("Pages: 5"));
    EXPECT_TRUE(window->cmdSaveUpdate->isEnabled());
    EXPECT_TRUE(window->cmdView->isEnabled());
    // "View After Acquire" showed the scanned batch in the main window.
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->doc.mcBatchName, QStringLiteral("INV042"));

    window->cmdSaveUpdate->click();
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
    EXPECT_EQ(batchValue(QStringLiteral("INV042"), QStringLiteral("PAGES")), QStringLiteral("5"));
    EXPECT_EQ(batchValue(QStringLiteral("INV042"), QStringLiteral("QA_COMPLETE")), QStringLiteral("N"));
    EXPECT_EQ(batchUser(QStringLiteral("INV042"), QStringLiteral("USERFROM")), QStringLiteral("ALICE"));
    EXPECT_EQ(batchUser(QStringLiteral("INV042"), QStringLiteral("QA_USER")), QStringLiteral("BOB"));
    EXPECT_EQ(batchUser(QStringLiteral("INV042"), QStringLiteral("USERTO")), QStringLiteral("CAROL"));
    // A new batch is held by nobody; its creation writes no batch audit row.
    EXPECT_EQ(batchUser(QStringLiteral("INV042"), QStringLiteral("INUSEBY")), QString());
    EXPECT_EQ(auditValue(QStringLiteral("INV042"), QStringLiteral("COUNT(*)")), QStringLiteral("0"));
    ASSERT_TRUE(QFileInfo::exists(batchImage(QStringLiteral("INV042"))));
    EXPECT_EQ(ImageFiles::pageCount(batchImage(QStringLiteral("INV042"))), 5);
    EXPECT_FALSE(QFileInfo::exists(workingFile())) << "the pages are in the batch image";

    // The window stays for the next batch: the scan user kept, the rest empty.
    ASSERT_EQ(Batch_Form::instance(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(window->txtName->text().isEmpty());
    EXPECT_TRUE(window->txtCount->text().isEmpty());
    EXPECT_TRUE(window->countPanel().isEmpty());
    EXPECT_EQ(window->cboUserFrom->currentText(), QStringLiteral("Alice Archer"));
    EXPECT_EQ(window->cboQAUser->currentIndex(), -1);
    EXPECT_EQ(window->cboUser->currentIndex(), -1);
    EXPECT_FALSE(window->cmdSaveUpdate->isEnabled());
    EXPECT_FALSE(window->cmdScanDelete->isEnabled()) << "the next batch needs its details first";
    EXPECT_FALSE(window->cmdImport->isEnabled());
    EXPECT_TRUE(window->chkViewAfterScan->isEnabled());

    // Exit: nothing is asked, the window goes and the batch list is usable again.
    window->cmdExit->click();
    EXPECT_EQ(Batch_Form::instance(), nullptr);
    EXPECT_FALSE(Startup().BatchFormLoaded);
    ASSERT_NE(Processing_Form::instance(), nullptr);
    EXPECT_TRUE(Processing_Form::instance()->isEnabled());
    EXPECT_TRUE(listedBatches().contains(QStringLiteral("INV042")))
        << listedBatches().join(u' ').toStdString();
}

TEST_P(RoadBatchDetails, SaveRefusesWhatTheBatchMayNotBeAndKeepsTheFields)
{
    START_BATCH_MODE(main);
    Batch_Form* window = createBatchWindow();
    ASSERT_NE(window, nullptr);
    fillIn(*window, QStringLiteral("INV100"), QStringLiteral("2"));
    selectTestScanner(*window);

    struct Refusal
    {
        const char* situation;
        std::function<void()> before;
        QString message;
        QWidget* focus;
    };
    const QString pagesError =
        QStringLiteral("Batch Page Count does not match the number of pages actually "
                       "scanned.  Please check the Batch Page Count and the scanned images.");
    const QList<Refusal> refusals = {
        {"nothing scanned", [] {},
         QStringLiteral("You have not scanned anything.  Please scan a document or Exit."), nullptr},
        {"page count differs from the scanned pages",
         [&] {
             scan(*window);
             typeAsOperator(window->txtCount, QStringLiteral("3"));
         },
         pagesError, window->txtCount},
        {"scan user as QA user",
         [&] {
             typeAsOperator(window->txtCount, QStringLiteral("2"));
             chooseEntry(window->cboQAUser, QStringLiteral("Alice Archer"));
         },
         QStringLiteral(
             "The scan user is not permitted to QA their own scans.  Please select another QA user."),
         window->cboQAUser},
        // What the relay could not bring back would empty every workstation's batch list:
        // typed (the key filter lets it through) or pasted past the filter.
        {"message holding the relay's terminator, typed",
         [&] {
             chooseEntry(window->cboQAUser, QStringLiteral("Bob Baker"));
             typeAsOperator(window->txtMessage, QStringLiteral("see EOT__EOT"));
         },
         QStringLiteral(
             "The message cannot be stored in the library: it holds \"EOT__EOT\". Please change the "
             "message."),
         window->txtMessage},
        {"message holding the separator, pasted",
         [&] { window->txtMessage->setText(QStringLiteral("a||b")); },
         QStringLiteral("The message cannot be stored in the library: it holds \"||\". Please change the "
                        "message."),
         window->txtMessage},
        {"message holding a line break, pasted",
         [&] { window->txtMessage->setText(QStringLiteral("first\nDELETE FROM DOCSADM.SI_BATCH")); },
         QStringLiteral(
             "The message cannot be stored in the library: it holds a line break. Please change the "
             "message."),
         window->txtMessage},
        {"name that would leave the batch folder, typed",
         [&] {
             window->txtMessage->clear();
             typeAsOperator(window->txtName, QStringLiteral("../escape"));
         },
         QStringLiteral(
             "The batch name \"../ESCAPE\" cannot name the batch's image in the batch folder: a file "
             "name cannot hold \"/\", \"\\\", < > : \" | ? *, a control character or blanks around it, "
             "nor be \".\" or \"..\". Please change the batch name."),
         window->txtName},
        {"name ending with a bar, pasted",
         [&] {
             window->txtMessage->clear();
             window->txtName->setText(QStringLiteral("INV100|"));
         },
         QStringLiteral(
             "The batch name cannot be stored in the library: it ends with \"|\". Please change the "
             "batch name."),
         window->txtName},
        {"name taken by another workstation meanwhile",
         [&] {
             window->txtName->setText(QStringLiteral("INV100"));
             chooseEntry(window->cboQAUser, QStringLiteral("Bob Baker"));
             ASSERT_TRUE(
                 library.seed.run(QStringLiteral("INSERT INTO DOCSADM.SI_BATCH (NAME, PAGES, QA_COMPLETE) "
                                                 "VALUES ('INV100', 7, 'N')")))
                 << library.seed.failure().toStdString();
         },
         QStringLiteral(
             "A batch by this name has just been created by another person. Please change the batch name."),
         window->txtName},
        // A batch of the name this user holds at this computer is another batch, whether a
        // killed session left it (a lock naming this computer only, as older programs
        // wrote it) or another copy of the program that runs here holds it.
        {"name of a batch this user holds here, left by a killed session",
         [&] {
             window->txtName->setText(QStringLiteral("HELD1"));
             ASSERT_TRUE(seedHeldHere(QStringLiteral("HELD1"), BatchTable_Class::Workstation()));
         },
         QStringLiteral(
             "A batch by this name has just been created by another person. Please change the batch name."),
         window->txtName},
        {"name of a batch this user holds in another copy of the program here",
         [&] {
             window->txtName->setText(QStringLiteral("HELD2"));
             ASSERT_TRUE(seedHeldHere(QStringLiteral("HELD2"),
                                      BatchTable_Class::Workstation() + QStringLiteral("#1.1")));
         },
         QStringLiteral(
             "A batch by this name has just been created by another person. Please change the batch name."),
         window->txtName},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.situation);
        refusal.before();
        const QString name = window->txtName->text(), count = window->txtCount->text(),
                      qa = window->cboQAUser->currentText(), panel = window->countPanel();
        const qsizetype seen = boxes.requests().size();
        window->cmdSaveUpdate_Click();
        EXPECT_EQ(errors(seen), QStringList{refusal.message});
        if (refusal.focus) {
            EXPECT_EQ(window->focusWidget(), refusal.focus);
        }
        EXPECT_EQ(window->txtName->text(), name);
        EXPECT_EQ(window->txtCount->text(), count);
        EXPECT_EQ(window->cboQAUser->currentText(), qa);
        EXPECT_EQ(window->countPanel(), panel);
        EXPECT_FALSE(window->mbSaved);
    }
    // Nothing of this batch went into the library but the other workstation's row.
    EXPECT_EQ(batchValue(QStringLiteral("INV100"), QStringLiteral("PAGES")), QStringLiteral("7"));
    for (const QString& held : {QStringLiteral("HELD1"), QStringLiteral("HELD2")}) {
        SCOPED_TRACE(held.toStdString());
        EXPECT_EQ(batchValue(held, QStringLiteral("PAGES")), QStringLiteral("5"));
        EXPECT_EQ(batchValue(held, QStringLiteral("INUSEBY")), QString::number(alice)) << "still held";
        EXPECT_EQ(TiffTestFiles::pageWidths(batchImage(held)), (QList<int>{500})) << "its image stays";
    }
    EXPECT_FALSE(QFileInfo::exists(batchImage(QStringLiteral("INV100"))));
    EXPECT_EQ(ImageFiles::pageCount(workingFile()), 2) << "the scanned pages wait for another name";

    // Another name: the batch is saved.
    typeAsOperator(window->txtName, QStringLiteral("INV101"));
    const qsizetype seen = boxes.requests().size();
    window->cmdSaveUpdate->click();
    EXPECT_TRUE(errors(seen).isEmpty()) << errors(seen).join(u'|').toStdString();
    EXPECT_EQ(batchValue(QStringLiteral("INV101"), QStringLiteral("PAGES")), QStringLiteral("2"));
    EXPECT_EQ(ImageFiles::pageCount(batchImage(QStringLiteral("INV101"))), 2);
}

// The batch row is written but its image cannot be (a folder stands where it would go):
// the operator is told, and the scanned pages are kept in a file of their own that neither
// the next batch nor the window's close empties.
TEST_P(RoadBatchDetails, PagesWhoseBatchImageCannotBeWrittenAreKept)
{
    START_BATCH_MODE(main);
    struct Case
    {
        const char* situation;
        QString name;
        int pages;
    };
    ASSERT_TRUE(seedBatch(QStringLiteral("OLD2"), 3, QStringLiteral("ALICE"), QStringLiteral("BOB")));
    ASSERT_TRUE(QFile::copy(tiffOfWidths(QStringLiteral("old2.tif"), {300, 320, 340}),
                            batchImage(QStringLiteral("OLD2"))));
    const QList<Case> cases = {{"a new batch", QStringLiteral("INV200"), 2},
                               {"an edited batch renamed by Update", QStringLiteral("NEW2"), 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        ASSERT_TRUE(QDir().mkpath(batchImage(c.name)));
        Batch_Form* window = nullptr;
        if (c.name == QLatin1String("INV200")) {
            window = createBatchWindow();
            ASSERT_NE(window, nullptr);
            fillIn(*window, c.name, QString::number(c.pages));
            selectTestScanner(*window);
            scan(*window);
        } else {
            ASSERT_TRUE(pickBatch(QStringLiteral("OLD2")));
            Processing_Form::instance()->cmdOpen->click();
            window = Batch_Form::instance();
            ASSERT_NE(window, nullptr);
            typeAsOperator(window->txtName, c.name);
        }
        ASSERT_TRUE(window->cmdSaveUpdate->isEnabled());
        const qsizetype seen = boxes.requests().size();
        window->cmdSaveUpdate->click();

        const QString kept =
            QDir(RequireUserSettings().DeleteDirectory()).filePath(c.name + QStringLiteral(".tif"));
        EXPECT_EQ(errors(seen), QStringList{QStringLiteral("The batch image could not be written as ") +
                                            batchImage(c.name) +
                                            QStringLiteral(".  The scanned pages are kept in ") + kept});
        EXPECT_EQ(batchValue(c.name, QStringLiteral("PAGES")), QString::number(c.pages));
        if (Batch_Form* open = Batch_Form::instance()) open->cmdExit->click();
        EXPECT_EQ(Batch_Form::instance(), nullptr);
        EXPECT_EQ(ImageFiles::pageCount(kept), c.pages) << "the pages exist nowhere else";
    }
}

// The library refuses the new batch's insert (the relay's error reply, through a proxy in
// front of it): no row and no image are made, the operator is told the batch and the
// library's words, and the scanned pages stay for another Save, which, with the library
// taking it, makes the batch (the control).
TEST_P(RoadBatchDetails, ANewBatchTheLibraryRefusesIsNotMadeAndItsPagesStayForAnotherSave)
{
    START_BATCH_MODE(main);
    HoldingProxy proxy(library.relay->port());
    ASSERT_TRUE(proxy.start());
    QString error;
    ASSERT_TRUE(Docs_Code::WriteRelayServer(QStringLiteral("127.0.0.1"), quint16(proxy.port()), &error))
        << error.toStdString();
    Docs_Code::CloseTarvixConnection();
    Batch_Form* window = createBatchWindow();
    ASSERT_NE(window, nullptr);
    fillIn(*window, QStringLiteral("INV300"), QStringLiteral("5"));
    selectTestScanner(*window);
    scan(*window);
    ASSERT_TRUE(window->cmdSaveUpdate->isEnabled());
    const QString reason = QStringLiteral("String or binary data would be truncated.");
    proxy.refuse(DocsLibraryFixture::kLibrary.toLatin1() + ":INSERT INTO DOCSADM.SI_BATCH",
                 "ERROR " + reason.toUtf8() + "EOT__EOT");
    const qsizetype seen = boxes.requests().size();
    window->cmdSaveUpdate->click();

    EXPECT_EQ(proxy.refused(), 1);
    const QStringList told = errors(seen);
    ASSERT_EQ(told.size(), 1) << told.join(u'|').toStdString();
    EXPECT_TRUE(told.first().contains(QStringLiteral("The batch INV300 was not made: ")) &&
                told.first().contains(reason))
        << told.first().toStdString();
    EXPECT_EQ(batchValue(QStringLiteral("INV300"), QStringLiteral("COUNT(*)")), QStringLiteral("0"));
    EXPECT_FALSE(QFileInfo::exists(batchImage(QStringLiteral("INV300"))));
    EXPECT_EQ(ImageFiles::pageCount(workingFile()), 5) << "the pages stay for another Save";
    ASSERT_EQ(Batch_Form::instance(), window);
    EXPECT_TRUE(window->cmdSaveUpdate->isEnabled());

    // The library takes it now.
    proxy.refuse(QByteArray(), QByteArray());
    window->cmdSaveUpdate->click();
    EXPECT_TRUE(errors(seen + 1).isEmpty()) << errors(seen + 1).join(u'|').toStdString();
    EXPECT_EQ(batchValue(QStringLiteral("INV300"), QStringLiteral("PAGES")), QStringLiteral("5"));
    EXPECT_EQ(batchUser(QStringLiteral("INV300"), QStringLiteral("INUSEBY")), QString());
    EXPECT_EQ(ImageFiles::pageCount(batchImage(QStringLiteral("INV300"))), 5);
}

TEST_P(RoadBatchDetails, AnEditedBatchIsRenamedByUpdateAndLetGo)
{
    START_BATCH_MODE(main);
    ASSERT_TRUE(seedBatch(QStringLiteral("OLD1"), 3, QStringLiteral("ALICE"), QStringLiteral("BOB"),
                          QStringLiteral("urgent")));
    const QString pages = tiffOfWidths(QStringLiteral("old1.tif"), {300, 320, 340});
    ASSERT_TRUE(QFile::copy(pages, batchImage(QStringLiteral("OLD1"))));
    // The batch list's Open: the batch locked for the user and shown in edit mode.
    ASSERT_TRUE(pickBatch(QStringLiteral("OLD1")));
    Processing_Form::instance()->cmdOpen->click();
    Batch_Form* window = Batch_Form::instance();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(batchUser(QStringLiteral("OLD1"), QStringLiteral("INUSEBY")), QStringLiteral("ALICE"));
    EXPECT_EQ(window->txtName->text(), QStringLiteral("OLD1"));
    EXPECT_EQ(window->txtCount->text(), QStringLiteral("3"));
    EXPECT_EQ(window->cboUserFrom->currentText(), QStringLiteral("Alice Archer"));
    EXPECT_EQ(window->cboQAUser->currentText(), QStringLiteral("Bob Baker"));
    EXPECT_EQ(window->cboUser->currentText(), QStringLiteral("Carol Cooper"));
    EXPECT_EQ(window->txtMessage->text(), QStringLiteral("urgent"));
    EXPECT_EQ(window->cmdSaveUpdate->text(), QStringLiteral("&Update"));
    EXPECT_EQ(window->countPanel(), QStringLiteral("Pages: 3"));
    EXPECT_FALSE(window->cmdSaveUpdate->isEnabled()) << "nothing changed yet";

    // A name another batch has disables Update; the loaded name enables it again.
    ASSERT_TRUE(library.seed.run(
        QStringLiteral("INSERT INTO DOCSADM.SI_BATCH (NAME, PAGES, QA_COMPLETE) VALUES ('TAKEN', 1, 'N')")));
    typeAsOperator(window->txtName, QStringLiteral("taken"));
    EXPECT_FALSE(window->cmdSaveUpdate->isEnabled());
    typeAsOperator(window->txtMessage, QStringLiteral("urgent!"));
    EXPECT_FALSE(window->cmdSaveUpdate->isEnabled()) << "the name may not be saved";
    typeAsOperator(window->txtName, QStringLiteral("OLD1"));
    EXPECT_TRUE(window->cmdSaveUpdate->isEnabled());

    typeAsOperator(window->txtName, QStringLiteral("new1"));
    ASSERT_TRUE(window->cmdSaveUpdate->isEnabled());
    window->cmdSaveUpdate->click();
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
    EXPECT_EQ(Batch_Form::instance(), nullptr) << "Update closes the window";
    EXPECT_EQ(batchValue(QStringLiteral("OLD1"), QStringLiteral("COUNT(*)")), QStringLiteral("0"));
    EXPECT_EQ(batchValue(QStringLiteral("NEW1"), QStringLiteral("PAGES")), QStringLiteral("3"));
    EXPECT_EQ(batchValue(QStringLiteral("NEW1"), QStringLiteral("MESSAGE")), QStringLiteral("urgent!"));
    // The rename is in the batch audit, and nobody holds the batch any more.
    EXPECT_EQ(auditValue(QStringLiteral("NEW1"), QStringLiteral("ACTION")), QStringLiteral("5"));
    EXPECT_EQ(batchUser(QStringLiteral("NEW1"), QStringLiteral("INUSEBY")), QString());
    EXPECT_EQ(ImageFiles::pageCount(batchImage(QStringLiteral("NEW1"))), 3);
    EXPECT_FALSE(Startup().BatchFormLoaded);
    EXPECT_FALSE(main->isVisible());
    // The list shows the new name and is usable again.
    EXPECT_TRUE(Processing_Form::instance()->isEnabled());
    EXPECT_TRUE(listedBatches().contains(QStringLiteral("NEW1")));
    EXPECT_FALSE(listedBatches().contains(QStringLiteral("OLD1")));
}

TEST_P(RoadBatchDetails, ClosingTheMainWindowWhileTheBatchWindowIsLoadedOnlyHidesIt)
{
    START_BATCH_MODE(main);
    Batch_Form* window = createBatchWindow();
    ASSERT_NE(window, nullptr);
    fillIn(*window, QStringLiteral("HIDE1"), QStringLiteral("2"));
    selectTestScanner(*window);
    scan(*window);
    ASSERT_TRUE(main->isVisible()) << "View After Acquire shows the scanned pages";
    EXPECT_FALSE(window->chkViewAfterScan->isEnabled());

    main->close();
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(window->chkViewAfterScan->isEnabled());
    EXPECT_EQ(ImageFiles::pageCount(workingFile()), 2) << "the batch's pages wait for its Save";
    EXPECT_EQ(Batch_Form::instance(), window);
    EXPECT_EQ(main->doc.mcBatchName, QStringLiteral("HIDE1")) << "the window stays loaded with its batch";

    // View shows them again under the batch's name; Save stores them.
    window->cmdView->click();
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->isDocumentLoaded());
    EXPECT_EQ(main->doc.mcBatchName, QStringLiteral("HIDE1"));
    window->cmdSaveUpdate->click();
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
    EXPECT_EQ(ImageFiles::pageCount(batchImage(QStringLiteral("HIDE1"))), 2);
}

TEST_P(RoadBatchDetails, ClosingTheMainWindowOnABatchLetsTheBatchGo)
{
    START_BATCH_MODE(main);
    ASSERT_TRUE(seedBatch(QStringLiteral("QA1"), 1, QStringLiteral("BOB"), QStringLiteral("ALICE")));
    const QString pages = tiffOfWidths(QStringLiteral("qa.tif"), {300});
    ASSERT_TRUE(QFile::copy(pages, batchImage(QStringLiteral("QA1"))));
    // The batch list's View/QA: the batch locked for the user and opened for QA.
    ASSERT_TRUE(pickBatch(QStringLiteral("QA1")));
    Processing_Form::instance()->cmdView->click();
    ASSERT_TRUE(main->isVisible());
    ASSERT_TRUE(main->doc.mbQA);
    ASSERT_EQ(batchUser(QStringLiteral("QA1"), QStringLiteral("INUSEBY")), QStringLiteral("ALICE"));

    main->close();
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(batchUser(QStringLiteral("QA1"), QStringLiteral("INUSEBY")), QString())
        << "the batch is let go";
    EXPECT_TRUE(main->doc.mcBatchName.isEmpty()) << "the next load starts afresh";
    EXPECT_FALSE(main->doc.mbQA);
    ASSERT_NE(Processing_Form::instance(), nullptr);
    EXPECT_TRUE(Processing_Form::instance()->isEnabled());
    EXPECT_TRUE(Processing_Form::instance()->isVisible());
}

TEST_P(RoadBatchDetails, ClosingWithUnsavedChangesAsksAndARefusedSaveKeepsTheWindow)
{
    START_BATCH_MODE(main);
    Batch_Form* window = createBatchWindow();
    ASSERT_NE(window, nullptr);
    fillIn(*window, QStringLiteral("ASK1"), QStringLiteral("2"));
    selectTestScanner(*window);
    scan(*window);
    typeAsOperator(window->txtCount, QStringLiteral("3"));
    ASSERT_TRUE(window->cmdSaveUpdate->isEnabled());
    const QString question = QStringLiteral("Do you want to save the changes you made to this batch?");

    // Cancel keeps the window; Yes runs Save, which refuses the count: the window stays.
    for (const int answer : {MsgBoxResult::Cancel, MsgBoxResult::Yes}) {
        SCOPED_TRACE(answer);
        const qsizetype seen = boxes.requests().size();
        boxes.queueAnswer(answer);
        window->close();
        ASSERT_GT(boxes.requests().size(), seen);
        EXPECT_EQ(boxes.requests()[seen].prompt, question);
        EXPECT_EQ(boxes.requests()[seen].style & 0x70, MsgBoxStyle::Information);
        EXPECT_EQ(Batch_Form::instance(), window);
        EXPECT_TRUE(window->isVisible());
    }
    EXPECT_EQ(errors().last(),
              QStringLiteral("Batch Page Count does not match the number of pages actually "
                             "scanned.  Please check the Batch Page Count and the scanned images."));
    EXPECT_EQ(batchValue(QStringLiteral("ASK1"), QStringLiteral("COUNT(*)")), QStringLiteral("0"));

    // No closes it without saving; the scanned pages go with it.
    boxes.queueAnswer(MsgBoxResult::No);
    window->close();
    EXPECT_EQ(Batch_Form::instance(), nullptr);
    EXPECT_EQ(batchValue(QStringLiteral("ASK1"), QStringLiteral("COUNT(*)")), QStringLiteral("0"));
    EXPECT_FALSE(QFileInfo::exists(workingFile()));
}

TEST_P(RoadBatchDetails, TheBatchListGoesDownAndComesBackWithTheWindow)
{
    START_BATCH_MODE(main);
    Batch_Form* window = createBatchWindow();
    ASSERT_NE(window, nullptr);
    Processing_Form* list = Processing_Form::instance();
    ASSERT_NE(list, nullptr);
    window->showMinimized();
    EXPECT_TRUE(list->isMinimized());
    window->showNormal();
    EXPECT_FALSE(list->isMinimized());
}

TEST_P(RoadBatchDetails, ImportedPagesBecomeTheBatchAndAreSaved)
{
    START_BATCH_MODE(main);
    Batch_Form* window = createBatchWindow();
    ASSERT_NE(window, nullptr);
    fillIn(*window, QStringLiteral("IMP1"), QStringLiteral("3"));
    ASSERT_TRUE(window->cmdImport->isEnabled()) << "no scanner is needed to import";
    files = {tiffOfWidths(QStringLiteral("letters.tif"), {300, 320, 340})};
    onWindow<Import_Form>([](Import_Form& w) { w.Import_Button->click(); });
    window->cmdImport->click();

    EXPECT_TRUE(files.isEmpty()) << "the file dialog was shown";
    EXPECT_EQ(window->countPanel(), QStringLiteral("Pages: 3"));
    EXPECT_TRUE(window->cmdSaveUpdate->isEnabled());
    EXPECT_TRUE(window->cmdView->isEnabled());
    EXPECT_EQ(main->doc.mcBatchName, QStringLiteral("IMP1")) << "loaded under the batch window's name";
    EXPECT_TRUE(main->isVisible()) << "View After Acquire";
    window->cmdSaveUpdate->click();
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
    EXPECT_EQ(TiffTestFiles::pageWidths(batchImage(QStringLiteral("IMP1"))), (QList<int>{300, 320, 340}));
    EXPECT_EQ(batchValue(QStringLiteral("IMP1"), QStringLiteral("PAGES")), QStringLiteral("3"));
}

// File > Close in the main window while Batch Details makes the batch only puts the window
// out of sight, as closing it does: the pages wait in the working file and Save stores them.
TEST_P(RoadBatchDetails, FileCloseInTheMainWindowKeepsTheImportedPagesForSave)
{
    START_BATCH_MODE(main);
    Batch_Form* window = createBatchWindow();
    ASSERT_NE(window, nullptr);
    fillIn(*window, QStringLiteral("CLOSE1"), QStringLiteral("3"));
    files = {tiffOfWidths(QStringLiteral("letters.tif"), {300, 320, 340})};
    onWindow<Import_Form>([](Import_Form& w) { w.Import_Button->click(); });
    window->cmdImport->click();
    ASSERT_EQ(window->countPanel(), QStringLiteral("Pages: 3"));
    ASSERT_TRUE(main->isVisible()) << "View After Acquire";

    const qsizetype seen = boxes.requests().size();
    ASSERT_TRUE(use(main->menus->mnuClose));
    EXPECT_EQ(boxes.prompts().mid(seen), QStringList()) << "nothing is asked";
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320, 340}))
        << "the batch's pages wait for its Save";
    EXPECT_EQ(Batch_Form::instance(), window);
    EXPECT_EQ(window->countPanel(), QStringLiteral("Pages: 3"));

    window->cmdSaveUpdate->click();
    EXPECT_EQ(errors(seen), QStringList());
    EXPECT_EQ(batchValue(QStringLiteral("CLOSE1"), QStringLiteral("PAGES")), QStringLiteral("3"));
    EXPECT_EQ(TiffTestFiles::pageWidths(batchImage(QStringLiteral("CLOSE1"))), (QList<int>{300, 320, 340}));
    EXPECT_FALSE(QFileInfo::exists(workingFile())) << "the pages are in the batch image";
    EXPECT_TRUE(window->txtName->text().isEmpty()) << "the window waits for the next batch";
}

// Between the import and Save the operator works in the main window. Pages that are still
// there are stored; pages that went are not: Save says so, stores nothing (no row, no
// image) and keeps the details, and Scan then brings in the whole batch again.
TEST_P(RoadBatchDetails, SaveStoresTheBatchOnlyWhileItsPagesAreThere)
{
    START_BATCH_MODE(main);
    Batch_Form* window = createBatchWindow();
    ASSERT_NE(window, nullptr);
    selectTestScanner(*window);
    const QString letters = tiffOfWidths(QStringLiteral("letters.tif"), {300, 320, 340});
    // Import Image's window (shown once pages are open) imports what the file dialog gives.
    onWindow<Import_Form>([](Import_Form& w) { w.Import_Button->click(); });
    onWindow<SelectPages_Form>([](SelectPages_Form& w) {
        w.FirstPage_UpDown->setValue(1);
        w.LastPage_UpDown->setValue(3);
        w.OK_Button->click();
    });
    struct Way
    {
        const char* situation;
        QString batch;
        std::function<void()> act;
        bool pagesStay;
    };
    const QList<Way> ways = {
        {"every page deleted through Delete Pages", QStringLiteral("GONE1"),
         [&] { ASSERT_TRUE(use(main->menus->mnuDeletePages)); }, false},
        {"a second Import Image whose file dialog was cancelled", QStringLiteral("KEPT1"),
         [&] {
             files.clear();
             window->cmdImport->click();
         },
         true},
        {"the main window closed", QStringLiteral("KEPT2"), [&] { main->close(); }, true},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.situation);
        fillIn(*window, way.batch, QStringLiteral("3"));
        files = {letters};
        window->cmdImport->click();
        ASSERT_EQ(window->countPanel(), QStringLiteral("Pages: 3"));
        way.act();
        const qsizetype seen = boxes.requests().size();
        window->cmdSaveUpdate->click();

        if (!way.pagesStay) {
            EXPECT_EQ(errors(seen), QStringList{kPagesGone});
            EXPECT_EQ(batchValue(way.batch, QStringLiteral("COUNT(*)")), QStringLiteral("0"));
            EXPECT_FALSE(QFileInfo::exists(batchImage(way.batch)));
            ASSERT_EQ(Batch_Form::instance(), window) << "the window stays for another try";
            EXPECT_EQ(window->txtName->text(), way.batch);
            EXPECT_EQ(window->txtCount->text(), QStringLiteral("3"));
            EXPECT_EQ(window->cboQAUser->currentText(), QStringLiteral("Bob Baker"));
            EXPECT_EQ(window->cboUser->currentText(), QStringLiteral("Carol Cooper"));
            EXPECT_TRUE(window->countPanel().isEmpty()) << "no pages are counted";
            EXPECT_FALSE(window->cmdSaveUpdate->isEnabled());
            EXPECT_FALSE(window->cmdView->isEnabled());
            // Scan asks for the whole batch again, and Save stores what it brought.
            asked.clear();
            scan(*window);
            EXPECT_EQ(asked, QList<int32_t>{3});
            ASSERT_EQ(window->countPanel(), QStringLiteral("Pages: 3"));
            window->cmdSaveUpdate->click();
            EXPECT_EQ(errors(seen), QStringList{kPagesGone});
            EXPECT_EQ(batchValue(way.batch, QStringLiteral("PAGES")), QStringLiteral("3"));
            EXPECT_EQ(ImageFiles::pageCount(batchImage(way.batch)), 3);
        } else {
            EXPECT_EQ(errors(seen), QStringList());
            EXPECT_EQ(batchValue(way.batch, QStringLiteral("PAGES")), QStringLiteral("3"));
            EXPECT_EQ(TiffTestFiles::pageWidths(batchImage(way.batch)), (QList<int>{300, 320, 340}));
        }
        EXPECT_EQ(batchValue(way.batch, QStringLiteral("INUSEBY")), QStringLiteral("0"))
            << "free for the others";
        EXPECT_FALSE(QFileInfo::exists(workingFile()));
        EXPECT_TRUE(window->txtName->text().isEmpty()) << "the window waits for the next batch";
    }
}

// An edited batch whose pages were all deleted in the main window is not renamed by Update:
// the row and the image in the batch folder stay as they were, and Exit lets the batch go.
TEST_P(RoadBatchDetails, UpdateLeavesAnEditedBatchWhosePagesWereDeletedAsItWas)
{
    START_BATCH_MODE(main);
    ASSERT_TRUE(seedBatch(QStringLiteral("OLD3"), 3, QStringLiteral("ALICE"), QStringLiteral("BOB")));
    ASSERT_TRUE(QFile::copy(tiffOfWidths(QStringLiteral("old3.tif"), {300, 320, 340}),
                            batchImage(QStringLiteral("OLD3"))));
    ASSERT_TRUE(pickBatch(QStringLiteral("OLD3")));
    Processing_Form::instance()->cmdOpen->click();
    Batch_Form* window = Batch_Form::instance();
    ASSERT_NE(window, nullptr);
    window->cmdView->click();
    ASSERT_TRUE(main->isVisible());
    onWindow<SelectPages_Form>([](SelectPages_Form& w) {
        w.FirstPage_UpDown->setValue(1);
        w.LastPage_UpDown->setValue(3);
        w.OK_Button->click();
    });
    ASSERT_TRUE(use(main->menus->mnuDeletePages));
    typeAsOperator(window->txtName, QStringLiteral("NEW3"));
    ASSERT_TRUE(window->cmdSaveUpdate->isEnabled());

    const qsizetype seen = boxes.requests().size();
    window->cmdSaveUpdate->click();
    EXPECT_EQ(errors(seen), QStringList{kPagesGone});
    EXPECT_EQ(Batch_Form::instance(), window);
    EXPECT_EQ(window->txtName->text(), QStringLiteral("NEW3"));
    EXPECT_EQ(batchValue(QStringLiteral("NEW3"), QStringLiteral("COUNT(*)")), QStringLiteral("0"));
    EXPECT_EQ(batchValue(QStringLiteral("OLD3"), QStringLiteral("PAGES")), QStringLiteral("3"));
    EXPECT_FALSE(QFileInfo::exists(batchImage(QStringLiteral("NEW3"))));
    EXPECT_EQ(TiffTestFiles::pageWidths(batchImage(QStringLiteral("OLD3"))), (QList<int>{300, 320, 340}));

    window->cmdExit->click();
    EXPECT_EQ(Batch_Form::instance(), nullptr);
    EXPECT_EQ(batchUser(QStringLiteral("OLD3"), QStringLiteral("INUSEBY")), QString())
        << "the batch is let go";
    EXPECT_EQ(TiffTestFiles::pageWidths(batchImage(QStringLiteral("OLD3"))), (QList<int>{300, 320, 340}));
}

// The library ran the new batch's insert but its reply was lost on the way back: the Save
// finds its own row and completes, with one row of the name, the image written and the
// batch free for the others.
TEST_P(RoadBatchDetails, ASaveWhoseReplyWasLostMakesOneRowAndCompletes)
{
    START_BATCH_MODE(main);
    Batch_Form* window = createBatchWindow();
    ASSERT_NE(window, nullptr);
    fillIn(*window, QStringLiteral("LOST1"), QStringLiteral("3"));
    files = {tiffOfWidths(QStringLiteral("letters.tif"), {300, 320, 340})};
    onWindow<Import_Form>([](Import_Form& w) { w.Import_Button->click(); });
    window->cmdImport->click();
    ASSERT_EQ(window->countPanel(), QStringLiteral("Pages: 3"));
    ASSERT_TRUE(library.relay->cutReplyTo("INSERT"));

    window->cmdSaveUpdate->click();

    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
    EXPECT_EQ(batchValue(QStringLiteral("LOST1"), QStringLiteral("COUNT(*)")), QStringLiteral("1"));
    EXPECT_EQ(batchValue(QStringLiteral("LOST1"), QStringLiteral("PAGES")), QStringLiteral("3"));
    EXPECT_EQ(batchValue(QStringLiteral("LOST1"), QStringLiteral("INUSEBY")), QStringLiteral("0"));
    EXPECT_EQ(TiffTestFiles::pageWidths(batchImage(QStringLiteral("LOST1"))), (QList<int>{300, 320, 340}));
    EXPECT_FALSE(QFileInfo::exists(workingFile())) << "the pages are in the batch image";
    EXPECT_TRUE(window->txtName->text().isEmpty()) << "the window waits for the next batch";
}

// A library without the batch table's workstation column: Save says which column is
// missing and how to add it, and keeps the pages for another try.
TEST_P(RoadBatchDetails, ALibraryWithoutTheWorkstationColumnSaysSoOnSave)
{
    START_BATCH_MODE(main);
    Batch_Form* window = createBatchWindow();
    ASSERT_NE(window, nullptr);
    fillIn(*window, QStringLiteral("COL1"), QStringLiteral("3"));
    files = {tiffOfWidths(QStringLiteral("letters.tif"), {300, 320, 340})};
    onWindow<Import_Form>([](Import_Form& w) { w.Import_Button->click(); });
    window->cmdImport->click();
    ASSERT_EQ(window->countPanel(), QStringLiteral("Pages: 3"));
    ASSERT_TRUE(library.seed.run(QStringLiteral("ALTER TABLE DOCSADM.SI_BATCH DROP COLUMN INUSEAT")))
        << library.seed.failure().toStdString();

    window->cmdSaveUpdate->click();

    ASSERT_EQ(errors().size(), 1) << errors().join(u'|').toStdString();
    EXPECT_TRUE(errors().first().startsWith(
        QStringLiteral("The library's batch table DOCSADM.SI_BATCH has no column INUSEAT")))
        << errors().first().toStdString();
    EXPECT_TRUE(errors().first().contains(QStringLiteral("INUSEAT VARCHAR2(64)")));
    EXPECT_EQ(batchValue(QStringLiteral("COL1"), QStringLiteral("COUNT(*)")), QStringLiteral("0"));
    EXPECT_EQ(ImageFiles::pageCount(workingFile()), 3) << "the pages wait for another try";
    EXPECT_FALSE(window->mbSaved);
}

TEST_P(RoadBatchDetails, SavingABatchOpenForQAWritesItsRowAndImage)
{
    START_BATCH_MODE(main);
    ASSERT_TRUE(seedBatch(QStringLiteral("QA2"), 2, QStringLiteral("BOB"), QStringLiteral("ALICE")));
    ASSERT_TRUE(
        QFile::copy(tiffOfWidths(QStringLiteral("qa2.tif"), {300, 320}), batchImage(QStringLiteral("QA2"))));
    ASSERT_TRUE(pickBatch(QStringLiteral("QA2")));
    Processing_Form::instance()->cmdView->click();
    ASSERT_TRUE(main->doc.mbQA);
    // The first page turned by the page menu's "+90", then Save.
    ASSERT_TRUE(use(main->menus->mnuRotate.value(1)));
    ASSERT_TRUE(use(main->menus->mnuSaveImage));

    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
    EXPECT_EQ(TiffTestFiles::pageWidths(batchImage(QStringLiteral("QA2"))), (QList<int>{400, 320}));
    EXPECT_EQ(batchValue(QStringLiteral("QA2"), QStringLiteral("PAGES")), QStringLiteral("2"));
    EXPECT_EQ(batchUser(QStringLiteral("QA2"), QStringLiteral("INUSEBY")), QStringLiteral("ALICE"))
        << "still open for QA";
    EXPECT_EQ(auditValue(QStringLiteral("QA2"), QStringLiteral("ACTION")), QStringLiteral("1"));
}

TEST_P(RoadBatchDetails, TheMainWindowShowsItsAdminMenuWithTheOptionsAndAuditReporting)
{
    START_BATCH_MODE(main);
    main->show();
    EXPECT_TRUE(main->menus->mnuAdmin->menuAction()->isVisible());
    ASSERT_GE(main->menus->Options_MenuItem.size(), 2);
    EXPECT_TRUE(main->menus->Options_MenuItem[0]->isVisible()) << "Options";
    EXPECT_TRUE(main->menus->Options_MenuItem[1]->isVisible()) << "Audit Reporting";
}

TEST_P(RoadBatchDetails, ABatchOfSeparatorSheetsOnlyGoesWhenTheOperatorAgrees)
{
    START_BATCH_MODE(main);
    ASSERT_TRUE(seedBatch(QStringLiteral("SEP1"), 2, QStringLiteral("BOB"), QStringLiteral("ALICE")));
    // Two black sheets, as the test scanner gives them: every page reads as a separator
    // sheet.
    ImageControl control;
    control.setSaveFileName(batchImage(QStringLiteral("SEP1")));
    control.setSaveFileType(ImageControl::SaveFileType::Tiff);
    control.setTiffCompression(ImageControl::kTiffBilevel);
    for (int i = 0; i < 2; ++i) {
        QImage sheet = TestPages::canvas(600, 800);
        sheet.fill(Qt::black);
        control.assignImage(TestPages::page(sheet, 1));
        control.setAppendOnSave(i > 0);
        ASSERT_TRUE(control.save()) << control.lastError().toStdString();
    }
    ASSERT_TRUE(pickBatch(QStringLiteral("SEP1")));
    boxes.queueAnswer(MsgBoxResult::Yes);
    Processing_Form::instance()->cmdView->click();

    ASSERT_TRUE(boxes.prompts().contains(QStringLiteral(
        "All remaining pages appear to be separators.  Do you wish to delete the remainder of this batch?")))
        << boxes.prompts().join(u'|').toStdString();
    EXPECT_EQ(batchValue(QStringLiteral("SEP1"), QStringLiteral("COUNT(*)")), QStringLiteral("0"));
    EXPECT_FALSE(listedBatches().contains(QStringLiteral("SEP1"))) << "the list was read again";
    EXPECT_TRUE(Processing_Form::instance()->isEnabled());
}

// The working file still holds the pages of an earlier scan and cannot be removed (the
// immutable attribute): the batch list's Create says so and opens no batch window, so no
// new batch is scanned onto those pages and stored with them. Once the file can go,
// Create opens the window on an empty working file (the control).
TEST_P(RoadBatchDetails, CreateStartsNoBatchOnAWorkingFileThatCannotBeEmptied)
{
    START_BATCH_MODE(main);
    ASSERT_TRUE(QFile::copy(tiffOfWidths(QStringLiteral("left.tif"), {410, 420}), workingFile()));
    ImmutableFile stuck(workingFile());
    if (!stuck.active()) GTEST_SKIP() << stuck.reason().toStdString();
    Processing_Form* list = Processing_Form::instance();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->cmdCreate->isEnabled());
    const qsizetype seen = boxes.requests().size();
    list->cmdCreate->click();

    const QStringList told = errors(seen);
    ASSERT_EQ(told.size(), 1) << told.join(u'|').toStdString();
    EXPECT_TRUE(told.first().contains(QStringLiteral("A new batch cannot be started: the working file ") +
                                      workingFile()))
        << told.first().toStdString();
    EXPECT_TRUE(Batch_Form::instance() == nullptr || !Batch_Form::instance()->isVisible())
        << "no batch window for a new batch";
    EXPECT_TRUE(list->isEnabled()) << "the list stays usable";
    EXPECT_EQ(ImageFiles::pageCount(workingFile()), 2);

    stuck.release();
    list->cmdCreate->click();
    EXPECT_EQ(errors(seen).size(), 1) << errors(seen).join(u'|').toStdString();
    ASSERT_NE(Batch_Form::instance(), nullptr);
    EXPECT_TRUE(Batch_Form::instance()->isVisible());
    EXPECT_FALSE(QFileInfo::exists(workingFile())) << "the new batch starts from an empty working file";
}

// A new batch is saved (its row and its image), but its pages cannot be removed from the
// working file afterwards: the operator is told the batch was saved and why no next batch
// can start, and the window closes rather than scan the next batch onto those pages.
TEST_P(RoadBatchDetails, ASavedBatchWhosePagesCannotLeaveTheWorkingFileClosesTheWindow)
{
    START_BATCH_MODE(main);
    Batch_Form* window = createBatchWindow();
    ASSERT_NE(window, nullptr);
    fillIn(*window, QStringLiteral("INV400"), QStringLiteral("5"));
    // The pages stay out of the main window: the Save reads them from the working file.
    if (window->chkViewAfterScan->isChecked()) window->chkViewAfterScan->click();
    selectTestScanner(*window);
    scan(*window);
    ASSERT_TRUE(window->cmdSaveUpdate->isEnabled());
    ASSERT_EQ(ImageFiles::pageCount(workingFile()), 5);
    ImmutableFile stuck(workingFile());
    if (!stuck.active()) GTEST_SKIP() << stuck.reason().toStdString();
    const qsizetype seen = boxes.requests().size();
    window->cmdSaveUpdate->click();

    EXPECT_EQ(batchValue(QStringLiteral("INV400"), QStringLiteral("PAGES")), QStringLiteral("5"));
    EXPECT_EQ(ImageFiles::pageCount(batchImage(QStringLiteral("INV400"))), 5);
    const QStringList told = errors(seen);
    ASSERT_EQ(told.size(), 1) << told.join(u'|').toStdString();
    EXPECT_TRUE(told.first().startsWith(
        QStringLiteral("The batch INV400 was saved, but its pages could not be removed from the working "
                       "file ") +
        workingFile()))
        << told.first().toStdString();
    EXPECT_EQ(Batch_Form::instance(), nullptr) << "no next batch in this window";
    ASSERT_NE(Processing_Form::instance(), nullptr);
    EXPECT_TRUE(Processing_Form::instance()->isEnabled());
    EXPECT_TRUE(listedBatches().contains(QStringLiteral("INV400")));
}

INSTANTIATE_RELAY_LIBRARIES(Libraries, RoadBatchDetails, mainRelayLibraries());
} // namespace
