#pragma once
// The batch list window after a real "-BATCH" start on a library: the library's people
// (five users in the VELMORA groups), batches seeded as the batch details window writes
// them (with their QA flag, holder and image in the batch folder), and the operator's
// clicks on the list's rows and headers.

#include "OperatorInput.h"
#include "audit/admin/Batch_Form.h"
#include "audit/admin/Processing_Form.h"
#include "audit/library/BatchTable_Class.h"
#include "audit/library/DocsGlobals.h"
#include "audit/library/Docs_Code.h"
#include "capture/Pages_Code.h"
#include "foundation/Collection.h"
#include "mainwindow/DocsModeTest.h"
#include "mainwindow/Main_Form.h"
#include "platform/system/Shell.h"
#include "support/HoldingProxy.h"
#include "support/RoadTest.h"
#include "support/SaneTestConfig.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <ostream>

namespace batch_list_road {

// The library's people: user id, full name, groups.
struct Person
{
    const char* id;
    const char* name;
    QStringList groups;
};

inline const Person kPeople[] = {
    {"ALICE", "Alice Archer", {"VELMORA_SCAN", "VELMORA_PROFILE"}},
    {"BOB", "Bob Baker", {"VELMORA_SCAN", "VELMORA_PROFILE"}},
    {"CAROL", "Carol Cole", {"VELMORA_PROFILE"}},
    {"DAN", "Dan O'Brien", {"VELMORA_SCAN"}},
    {"ADA", "Ada Admin", {"VELMORA_ADMIN"}},
};

// A batch of the library: name, pages, scan, QA, profile user ids, QA flag, holder.
struct SeedBatch
{
    QString name;
    int pages;
    QString scan, qa, profile, qaComplete, inUse;
};

// The batches most cases list (names ascending).
inline const QList<SeedBatch> kBatches = {
    {"ALPHA", 3, "ALICE", "BOB", "CAROL", "N", ""}, {"ALPINE", 12, "BOB", "BOB", "BOB", "N", "BOB"},
    {"BRAVO", 1, "BOB", "ALICE", "CAROL", "N", ""}, {"CHARLIE", 7, "BOB", "CAROL", "ALICE", "Y", ""},
    {"DELTA", 20, "CAROL", "BOB", "BOB", "Y", ""},
};

// The batch buttons' states.
struct Buttons
{
    bool open, view, profile, del, unlock, email;
    bool operator==(const Buttons&) const = default;
};

class RoadBatchList : public RoadTest
{
protected:
    // From now on the program reaches the relay through the proxy.
    ::testing::AssertionResult throughProxy(HoldingProxy& proxy)
    {
        if (!proxy.start()) return ::testing::AssertionFailure() << "the proxy did not start";
        QString error;
        if (!Docs_Code::WriteRelayServer(QStringLiteral("127.0.0.1"), quint16(proxy.port()), &error))
            return ::testing::AssertionFailure() << error.toStdString();
        Docs_Code::CloseTarvixConnection();
        return ::testing::AssertionSuccess();
    }
    void SetUp() override
    {
        RoadTest::SetUp();
        // The batch windows ask SANE whether a scanner is chosen: SANE loads the test
        // configuration's backend only, not every backend installed on the machine.
        sane.use();
        DocsLibraryFixture::forgetWorkstation();
    }
    void TearDown() override
    {
        Shell::Testing::setHook({});
        // A batch details window the list opened goes with the test.
        if (Batch_Form* window = Batch_Form::instance()) delete window;
        DocsLibraryFixture::forgetWorkstation();
        sane.restore();
        RoadTest::TearDown();
    }

    // The library with its people and the batch folder, the user me logged on to the DM
    // client. False with failure (or skipReason) when it could not be made.
    bool prepare(const QString& me, const RelayLibrary& relayLibrary = {})
    {
        bool skip = false;
        const QString why = library.prepare(relayLibrary, me, &skip);
        if (!why.isEmpty()) {
            (skip ? skipReason : failure) = why;
            return false;
        }
        for (const Person& p : kPeople) {
            const int id =
                library.seed.addUser(QString::fromLatin1(p.id), QString::fromUtf8(p.name), p.groups);
            if (id == 0) {
                failure = library.seed.failure();
                return false;
            }
            systemIds[QString::fromLatin1(p.id)] = id;
        }
        if (!library.seed.addConfig(QStringLiteral("Batch_Location"), batchFolder.path())) {
            failure = library.seed.failure();
            return false;
        }
        Docs_Code::ProbeDatabaseType();
        return true;
    }
    // A batch row as the batch details window writes it, with its flag and holder, and its
    // image in the batch folder.
    bool addBatch(const SeedBatch& b)
    {
        BatchTable_Class table;
        table.setBatch_ID(b.name);
        table.setPages(QString::number(b.pages));
        table.setScannedBy(b.scan);
        table.setQAUser(b.qa);
        table.setProfileUser(b.profile);
        table.setMessage(QStringLiteral("About ") + b.name);
        if (!table.Create()) {
            failure = QStringLiteral("no batch row ") + b.name;
            return false;
        }
        const QString holder =
            b.inUse.isEmpty() ? QStringLiteral("0") : QString::number(systemIds.at(b.inUse));
        if (!library.seed.run(
                QStringLiteral("UPDATE DOCSADM.SI_BATCH SET QA_COMPLETE='") + b.qaComplete +
                QStringLiteral("', INUSEBY=") + holder +
                (b.inUse.isEmpty() ? QString() : QStringLiteral(", INUSEAT='") + kOtherWorkstation + u'\'') +
                QStringLiteral(" WHERE NAME='") + QString(b.name).replace(u'\'', QStringLiteral("''")) +
                u'\'')) {
            failure = library.seed.failure();
            return false;
        }
        QFile::copy(tiffOfWidths(QStringLiteral("scan.tif"), {300 + b.pages}), batchImage(b.name));
        return true;
    }
    // The "-BATCH" start after seeding: the batch list it shows, or null.
    Processing_Form* startList()
    {
        DocsLibraryFixture::seedingDone();
        if (!start(QStringLiteral("-BATCH"))) {
            failure = QStringLiteral("the start failed: ") + boxes.prompts().join(u'|');
            return nullptr;
        }
        Processing_Form* list = Processing_Form::instance();
        if (!list) failure = QStringLiteral("no batch list");
        return list;
    }
    // The workstation the other workstation's locks (and the seeded ones) name.
    static inline const QString kOtherWorkstation = QStringLiteral("OTHER-WS");
    // Another workstation at work on the same library: the DM store tool, a program of
    // its own with its own relay connection, takes the batch's lock as the user at
    // kOtherWorkstation, as the batch list's Open does there. "held" or "refused", or why
    // the tool did not answer.
    QString lockFromAnotherWorkstation(const QString& batch, const QString& user) const
    {
        QProcess child;
        child.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("velmora-dm-store")),
                    {library.storeFolder.path(), QStringLiteral("lock"), DocsLibraryFixture::kLibrary, batch,
                     user, kOtherWorkstation});
        if (!child.waitForFinished(60000)) {
            child.kill();
            child.waitForFinished(5000);
            return QStringLiteral("the tool did not end: ") + child.errorString();
        }
        const QString answer = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        if (answer.isEmpty())
            return QStringLiteral("no answer: ") + QString::fromUtf8(child.readAllStandardError());
        return answer;
    }
    QString batchImage(const QString& name) const { return batchFolder.file(name + QStringLiteral(".tif")); }
    QString libraryValue(const QString& sql) const { return library.seed.first(sql); }
    // A column of the batch's row in the library.
    QString batchColumn(const QString& batch, const QString& column) const
    {
        return libraryValue(QStringLiteral("SELECT ") + column +
                            QStringLiteral(" FROM DOCSADM.SI_BATCH WHERE NAME='") + batch + u'\'');
    }
    // The pages chosen on the main window's thumbnails (boxes 0 to count - 1) for profiling.
    static void choosePages(Main_Form& main, int count)
    {
        for (int box = 0; box < count; ++box) {
            bool chosen = false;
            const Collection& selected = Pages_Code::SelectedPages();
            for (int32_t i = 1; i <= selected.Count(); ++i)
                chosen = chosen || selected.Item(i).toInt() == box + 1;
            if (!chosen) clickThumbnail(main, box, Qt::ControlModifier);
        }
    }

    // The Name column from the top.
    static QStringList names(const Processing_Form& list)
    {
        QStringList out;
        for (int r = 0; r < list.grdBatch->rowCount(); ++r)
            out << list.grdBatch->item(r, 0)->text();
        return out;
    }
    static QStringList column(const Processing_Form& list, int c)
    {
        QStringList out;
        for (int r = 0; r < list.grdBatch->rowCount(); ++r)
            out << list.grdBatch->item(r, c)->text();
        return out;
    }
    // A click on the batch's row, as the operator clicks it.
    static ::testing::AssertionResult clickRow(Processing_Form& list, const QString& name)
    {
        const int row = names(list).indexOf(name);
        if (row < 0) return ::testing::AssertionFailure() << name.toStdString() << " is not listed";
        QTableWidget* grid = list.grdBatch;
        grid->scrollToItem(grid->item(row, 0));
        const QRect cell = grid->visualItemRect(grid->item(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        return ::testing::AssertionSuccess();
    }
    static void clickHeader(Processing_Form& list, int c)
    {
        QHeaderView* header = list.grdBatch->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(c) + header->sectionSize(c) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    // The operator picks a filter from the filter box.
    static void chooseFilter(Processing_Form& list, int filter)
    {
        list.cboType->setCurrentIndex(filter);
        Q_EMIT list.cboType->activated(filter);
    }
    static void chooseUser(Processing_Form& list, const QString& fullName)
    {
        const int index = list.cboAdvQryUser->findText(fullName);
        ASSERT_GE(index, 0) << fullName.toStdString();
        list.cboAdvQryUser->setCurrentIndex(index);
    }
    static void typeInto(QLineEdit* box, const QString& text) { typeAsOperator(box, text); }
    static Buttons buttons(const Processing_Form& list)
    {
        return Buttons{list.cmdOpen->isEnabled(),   list.cmdView->isEnabled(),   list.cmdProfile->isEnabled(),
                       list.cmdDelete->isEnabled(), list.cmdUnlock->isEnabled(), list.cmdEmail->isEnabled()};
    }

    mutable DocsLibraryFixture library;
    SaneTestConfig sane;
    TempFolder batchFolder;
    std::map<QString, int> systemIds;
    QString skipReason, failure;
};

#define BATCH_LIST_PREPARE(me)                                                                               \
    if (!prepare(QString::fromLatin1(me))) {                                                                 \
        if (!skipReason.isEmpty()) GTEST_SKIP() << skipReason.toStdString();                                 \
        FAIL() << failure.toStdString();                                                                     \
    }

#define BATCH_LIST_SEED(list)                                                                                \
    for (const SeedBatch& b : list)                                                                          \
        ASSERT_TRUE(addBatch(b)) << failure.toStdString();

#define BATCH_LIST_PREPARE_ON(me, relayLibrary)                                                              \
    if (!prepare(QString::fromLatin1(me), relayLibrary)) {                                                   \
        if (!skipReason.isEmpty()) GTEST_SKIP() << skipReason.toStdString();                                 \
        FAIL() << failure.toStdString();                                                                     \
    }

#define BATCH_LIST_START(list)                                                                               \
    Processing_Form* list = startList();                                                                     \
    ASSERT_NE(list, nullptr) << failure.toStdString()

inline void PrintTo(const Buttons& b, std::ostream* os)
{
    *os << "open " << b.open << ", view " << b.view << ", profile " << b.profile << ", delete " << b.del
        << ", unlock " << b.unlock << ", email " << b.email;
}

} // namespace batch_list_road
