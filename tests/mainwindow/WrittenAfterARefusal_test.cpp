// A write of a batch the library does not take leaves nothing behind for the next write.
// ALICE renames B9 to B2 in the batch details window while another station (a program of
// its own, with its own relay connection) makes B2 first: her Update is refused. Every
// later write of her session (the details window's Update of another batch, Mark as QA'd,
// profiling some pages of a batch) is written as if the refusal had never been.
//
// Profiling files the document in the DM library before the batch's pages are trimmed by a
// held write of the batch. When that write is not made (here the library refuses every
// statement on the batch, through a proxy in front of the relay, from the moment the
// profile form is accepted), the document is taken out of the library again and the batch keeps its
// pages: the next profiler files them once.

#include "capture/Pages_Code.h"
#include "forms/DmClientWindows.h"
#include "foundation/Collection.h"
#include "mainwindow/BatchListRoadTest.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/dms/hummingbird/HummingbirdDmStore.h"
#include "platform/imaging/ImageFiles.h"
#include "support/HoldingProxy.h"
#include "support/StationProcess.h"
#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace road_batch_rename_refused {
using namespace batch_list_road;
namespace Dm = HummingbirdDm;

// B9: ALICE renames it. B1: she edits it afterwards. QA7: she checks it. PRO7: QA'd, she
// profiles it.
const QList<SeedBatch> kBatches = {
    {"B9", 3, "ALICE", "BOB", "CAROL", "N", ""},
    {"B1", 3, "ALICE", "BOB", "CAROL", "N", ""},
    {"QA7", 3, "ALICE", "ALICE", "CAROL", "N", ""},
    {"PRO7", 4, "BOB", "BOB", "ALICE", "Y", ""},
};

class RoadBatchRenameRefused : public RoadBatchList
{
protected:
    // Nobody holds the batch.
    bool free(const QString& batch) const
    {
        const QString holder = batchColumn(batch, QStringLiteral("INUSEBY"));
        return holder.isEmpty() || holder == QLatin1String("0");
    }
    // The images of the seeded batches: each page tells itself apart by its width.
    ::testing::AssertionResult seedImages()
    {
        for (const SeedBatch& b : kBatches) {
            QList<int> widths;
            for (int page = 0; page < b.pages; ++page)
                widths << 300 + 20 * page;
            QFile::remove(batchImage(b.name));
            if (!QFile::copy(tiffOfWidths(b.name + QStringLiteral(".tif"), widths), batchImage(b.name)))
                return ::testing::AssertionFailure() << "no image of " << b.name.toStdString();
        }
        return ::testing::AssertionSuccess();
    }
    // Exactly the pages of these thumbnail boxes (from 0) chosen for profiling, by Ctrl+click
    // as the operator chooses them (a batch opened for profiling comes with every page chosen).
    static void choosePages(Main_Form& main, const QList<int>& boxes)
    {
        const int pages = ImageFiles::pageCount(main.doc.mcFileName);
        for (int box = 0; box < pages; ++box) {
            // A page chosen with the batch but not marked yet is marked by the first click.
            for (int click = 0; click < 2 && chosenPages().contains(box + 1) != boxes.contains(box); ++click)
                clickThumbnail(main, box, Qt::ControlModifier);
        }
    }
    static QList<int> chosenPages()
    {
        QList<int> pages;
        const Collection& selected = Pages_Code::SelectedPages();
        for (int32_t i = 1; i <= selected.Count(); ++i)
            pages << selected.Item(i).toInt();
        std::sort(pages.begin(), pages.end());
        return pages;
    }
    QList<Dm::StoredDocument> filed() const { return library.store->documents(DocsLibraryFixture::kLibrary); }
    // The pages of the documents filed, by width, in filing order.
    QList<int> filedPageWidths() const
    {
        QList<int> widths;
        for (const Dm::StoredDocument& d : filed())
            for (const Dm::StoredVersion& v : d.versions)
                widths << TiffTestFiles::pageWidths(v.file);
        return widths;
    }
    static QList<int> pageWidths(const QString& tiff) { return TiffTestFiles::pageWidths(tiff); }
    // ALICE opens B9 in the batch details window and types B2; the other station makes B2
    // before she clicks Update, which is refused; she leaves the window without saving.
    void refusedRename(Processing_Form& list)
    {
        ASSERT_TRUE(clickRow(list, QStringLiteral("B9")));
        list.cmdOpen->click();
        Batch_Form* window = Batch_Form::instance();
        ASSERT_NE(window, nullptr) << complaints().join(u'|').toStdString();
        typeInto(window->txtName, QStringLiteral("B2"));
        ASSERT_TRUE(window->cmdSaveUpdate->isEnabled());

        StationProcess bob;
        ASSERT_TRUE(bob.start(DocsLibraryFixture::kLibrary, QStringLiteral("BOB"), kOtherWorkstation))
            << bob.failure().toStdString();
        ASSERT_EQ(bob.ask(QStringLiteral("create B2")), QStringLiteral("made B2")) << bob.log().toStdString();

        const qsizetype told = complaints().size();
        window->cmdSaveUpdate->click();
        EXPECT_EQ(complaints().mid(told),
                  QStringList{QStringLiteral("The batch B2 was not written: the library did not take the change (a "
                                             "batch named B2 exists). Nothing was written to the batch or its image "
                                             "after it.")});
        EXPECT_EQ(batchColumn(QStringLiteral("B9"), QStringLiteral("PAGES")), QStringLiteral("3"));
        EXPECT_EQ(batchColumn(QStringLiteral("B2"), QStringLiteral("COUNT(*)")), QStringLiteral("1"));
        EXPECT_EQ(batchColumn(QStringLiteral("B2"), QStringLiteral("MESSAGE")).left(8),
                  QStringLiteral("made at "));
        ASSERT_EQ(Batch_Form::instance(), window);
        boxes.queueAnswer(MsgBoxResult::No); // "Do you want to save the changes ...?"
        window->cmdExit->click();
        ASSERT_EQ(Batch_Form::instance(), nullptr);
        EXPECT_TRUE(free(QStringLiteral("B9")));
    }
};

// The writes after the refused rename, each through its window.
enum class Later { DetailsUpdate, FileSave, MarkQAd, ProfileSomePages };

struct LaterWrite
{
    const char* name;
    Later road;
};

inline void PrintTo(const LaterWrite& write, std::ostream* os)
{
    *os << write.name;
}

const LaterWrite kLaterWrites[] = {
    // The details window names its own rename (or none) on every Update: the control row.
    {"TheDetailsWindowsUpdateOfAnotherBatch", Later::DetailsUpdate},
    {"FileSaveOfABatchOpenForQA", Later::FileSave},
    {"MarkAsQAd", Later::MarkQAd},
    {"ProfilingSomePagesOfAnotherBatch", Later::ProfileSomePages},
};

class RoadRenameThenWrite : public RoadBatchRenameRefused,
                            public ::testing::WithParamInterface<std::tuple<RelayLibrary, LaterWrite>>
{
};

TEST_P(RoadRenameThenWrite, EveryLaterWriteOfTheSessionIsWritten)
{
    const LaterWrite& later = std::get<1>(GetParam());
    BATCH_LIST_PREPARE_ON("ALICE", std::get<0>(GetParam()));
    BATCH_LIST_SEED(kBatches);
    ASSERT_TRUE(seedImages());
    BATCH_LIST_START(list);
    refusedRename(*list);
    if (HasFatalFailure()) return;
    const qsizetype told = complaints().size();

    switch (later.road) {
    case Later::DetailsUpdate: {
        ASSERT_TRUE(clickRow(*list, QStringLiteral("B1")));
        list->cmdOpen->click();
        Batch_Form* window = Batch_Form::instance();
        ASSERT_NE(window, nullptr) << complaints().join(u'|').toStdString();
        typeInto(window->txtMessage, QStringLiteral("checked"));
        ASSERT_TRUE(window->cmdSaveUpdate->isEnabled());
        window->cmdSaveUpdate->click();
        EXPECT_EQ(complaints().mid(told), QStringList{});
        EXPECT_EQ(Batch_Form::instance(), nullptr) << "Update closes the window";
        EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("MESSAGE")), QStringLiteral("checked"));
        EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("PAGES")), QStringLiteral("3"));
        EXPECT_TRUE(free(QStringLiteral("B1")));
        break;
    }
    case Later::FileSave: {
        ASSERT_TRUE(clickRow(*list, QStringLiteral("QA7")));
        list->cmdView->click();
        Main_Form* main = Main_Form::instance();
        ASSERT_TRUE(main && main->isVisible()) << complaints().join(u'|').toStdString();
        const QString alice = QString::number(systemIds.at(QStringLiteral("ALICE")));
        const QByteArray imageBefore = TempFolder::read(batchImage(QStringLiteral("QA7")));
        ASSERT_TRUE(use(main->menus->mnuRotate.value(1)));
        ASSERT_TRUE(use(main->menus->mnuSaveImage));
        EXPECT_EQ(complaints().mid(told), QStringList{});
        // The turned page is in the batch's image; the batch is still held for the check.
        EXPECT_NE(TempFolder::read(batchImage(QStringLiteral("QA7"))), imageBefore);
        EXPECT_EQ(pageWidths(batchImage(QStringLiteral("QA7"))).mid(1), (QList<int>{320, 340}));
        EXPECT_EQ(batchColumn(QStringLiteral("QA7"), QStringLiteral("PAGES")), QStringLiteral("3"));
        EXPECT_EQ(batchColumn(QStringLiteral("QA7"), QStringLiteral("MESSAGE")), QStringLiteral("About QA7"));
        EXPECT_EQ(batchColumn(QStringLiteral("QA7"), QStringLiteral("INUSEBY")), alice);
        EXPECT_TRUE(use(main->menus->mnuClose));
        EXPECT_TRUE(free(QStringLiteral("QA7")));
        break;
    }
    case Later::MarkQAd: {
        ASSERT_TRUE(clickRow(*list, QStringLiteral("QA7")));
        list->cmdView->click();
        Main_Form* main = Main_Form::instance();
        ASSERT_TRUE(main && main->isVisible()) << complaints().join(u'|').toStdString();
        for (int box = 0; box < 3; ++box)
            clickThumbnail(*main, box);
        ASSERT_TRUE(use(main->menus->mnuMarkAsQAd));
        EXPECT_EQ(complaints().mid(told), QStringList{});
        EXPECT_EQ(batchColumn(QStringLiteral("QA7"), QStringLiteral("QA_COMPLETE")), QStringLiteral("Y"));
        EXPECT_EQ(batchColumn(QStringLiteral("QA7"), QStringLiteral("MESSAGE")), QStringLiteral("About QA7"));
        EXPECT_TRUE(free(QStringLiteral("QA7")));
        break;
    }
    case Later::ProfileSomePages: {
        ASSERT_TRUE(clickRow(*list, QStringLiteral("PRO7")));
        list->cmdProfile->click();
        Main_Form* main = Main_Form::instance();
        ASSERT_TRUE(main && main->isVisible()) << complaints().join(u'|').toStdString();
        choosePages(*main, {0, 1});
        ASSERT_EQ(chosenPages(), (QList<int>{1, 2}));
        onWindow<DmProfile_Form>([](DmProfile_Form& form) { form.OK_Button->click(); });
        ASSERT_TRUE(use(main->menus->mnuProfile));
        EXPECT_EQ(complaints().mid(told), QStringList{});
        // Pages 1 and 2 are in the one document filed, pages 3 and 4 in the batch.
        EXPECT_EQ(filedPageWidths(), (QList<int>{300, 320}));
        EXPECT_EQ(pageWidths(batchImage(QStringLiteral("PRO7"))), (QList<int>{340, 360}));
        EXPECT_EQ(batchColumn(QStringLiteral("PRO7"), QStringLiteral("PAGES")), QStringLiteral("2"));
        EXPECT_EQ(batchColumn(QStringLiteral("PRO7"), QStringLiteral("MESSAGE")),
                  QStringLiteral("About PRO7"));
        ASSERT_TRUE(main->isVisible());
        EXPECT_TRUE(use(main->menus->mnuClose));
        EXPECT_TRUE(free(QStringLiteral("PRO7")));
        break;
    }
    }
    // The refused rename changed nothing: B9 is as it was, and B2 is the other station's.
    EXPECT_EQ(batchColumn(QStringLiteral("B9"), QStringLiteral("MESSAGE")), QStringLiteral("About B9"));
    EXPECT_EQ(batchColumn(QStringLiteral("B2"), QStringLiteral("COUNT(*)")), QStringLiteral("1"));
}

INSTANTIATE_TEST_SUITE_P(Roads, RoadRenameThenWrite,
                         ::testing::Combine(::testing::ValuesIn(mainRelayLibraries()),
                                            ::testing::ValuesIn(kLaterWrites)),
                         [](const ::testing::TestParamInfo<std::tuple<RelayLibrary, LaterWrite>>& info) {
                             return std::string(std::get<1>(info.param).name) + "On" +
                                    relayLibraryName(std::get<0>(info.param));
                         });

// Profiling pages 1 and 2 of PRO7 while the library refuses every statement on the batch
// from the moment the profile form is accepted: the document is taken out of the
// library again, the batch keeps its row, its four pages and ALICE's lock, and she is told
// once. Once the library takes the statements again, the next profile of the same pages
// files them once: every page is in the batch or in one document, never in two.
class RoadProfileBatchRefused : public RoadBatchRenameRefused,
                                public ::testing::WithParamInterface<RelayLibrary>
{
};

TEST_P(RoadProfileBatchRefused, TheFiledDocumentIsTakenBackAndTheNextProfilerFilesThePagesOnce)
{
    BATCH_LIST_PREPARE_ON("ALICE", GetParam());
    BATCH_LIST_SEED(kBatches);
    ASSERT_TRUE(seedImages());
    // The program reaches the relay through the proxy.
    HoldingProxy proxy(library.relay->port());
    ASSERT_TRUE(proxy.start());
    QString error;
    ASSERT_TRUE(Docs_Code::WriteRelayServer(QStringLiteral("127.0.0.1"), quint16(proxy.port()), &error))
        << error.toStdString();
    BATCH_LIST_START(list);
    const QString alice = QString::number(systemIds.at(QStringLiteral("ALICE")));
    const QByteArray imageBefore = TempFolder::read(batchImage(QStringLiteral("PRO7")));

    ASSERT_TRUE(clickRow(*list, QStringLiteral("PRO7")));
    list->cmdProfile->click();
    Main_Form* main = Main_Form::instance();
    ASSERT_TRUE(main && main->isVisible()) << complaints().join(u'|').toStdString();
    choosePages(*main, {0, 1});
    onWindow<DmProfile_Form>([&](DmProfile_Form& form) {
        proxy.refuse("VELMORA:", "ERROR Transaction was deadlocked and has been chosen as the victimEOT__EOT",
                     "PRO7");
        form.OK_Button->click();
    });
    qsizetype told = complaints().size();
    ASSERT_TRUE(use(main->menus->mnuProfile));
    const QStringList said = complaints().mid(told);
    ASSERT_EQ(said.size(), 1) << said.join(u'|').toStdString();
    EXPECT_TRUE(said.first().startsWith(QStringLiteral("The document could not be kept in the library: the "
                                                       "batch PRO7 could not be brought up to date")))
        << said.first().toStdString();
    EXPECT_GT(proxy.refused(), 0);
    proxy.refuse(QByteArray(), QByteArray());
    EXPECT_EQ(filed().size(), 0) << "the document was taken out again";
    EXPECT_EQ(TempFolder::read(batchImage(QStringLiteral("PRO7"))), imageBefore);
    EXPECT_EQ(batchColumn(QStringLiteral("PRO7"), QStringLiteral("PAGES")), QStringLiteral("4"));
    EXPECT_EQ(batchColumn(QStringLiteral("PRO7"), QStringLiteral("INUSEBY")), alice)
        << "the batch stays locked";
    EXPECT_EQ(batchColumn(QStringLiteral("PRO7"), QStringLiteral("COUNT(*)")), QStringLiteral("1"));
    EXPECT_FALSE(main->isVisible());

    // The next profiler (ALICE again: the list shows the batch in use by her, so she lets it
    // go first) files pages 1 and 2 once.
    ASSERT_TRUE(list->isEnabled());
    ASSERT_TRUE(clickRow(*list, QStringLiteral("PRO7")));
    EXPECT_FALSE(list->cmdProfile->isEnabled()) << "the list shows the batch in use";
    ASSERT_TRUE(list->cmdUnlock->isEnabled());
    list->cmdUnlock->click();
    ASSERT_TRUE(clickRow(*list, QStringLiteral("PRO7")));
    ASSERT_TRUE(list->cmdProfile->isEnabled());
    list->cmdProfile->click();
    main = Main_Form::instance();
    ASSERT_TRUE(main && main->isVisible()) << complaints().join(u'|').toStdString();
    EXPECT_EQ(ImageFiles::pageCount(main->doc.mcFileName), 4);
    choosePages(*main, {0, 1});
    onWindow<DmProfile_Form>([](DmProfile_Form& form) { form.OK_Button->click(); });
    told = complaints().size();
    ASSERT_TRUE(use(main->menus->mnuProfile));
    EXPECT_EQ(complaints().mid(told), QStringList{});
    EXPECT_EQ(filed().size(), 1);
    EXPECT_EQ(filedPageWidths(), (QList<int>{300, 320}));
    EXPECT_EQ(pageWidths(batchImage(QStringLiteral("PRO7"))), (QList<int>{340, 360}));
    EXPECT_EQ(batchColumn(QStringLiteral("PRO7"), QStringLiteral("PAGES")), QStringLiteral("2"));
    EXPECT_TRUE(use(main->menus->mnuClose));
    EXPECT_TRUE(free(QStringLiteral("PRO7")));
}

INSTANTIATE_RELAY_LIBRARIES(Libraries, RoadProfileBatchRefused, mainRelayLibraries());
} // namespace road_batch_rename_refused
