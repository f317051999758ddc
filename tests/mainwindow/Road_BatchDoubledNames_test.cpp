// A library whose batch names were doubled before its unique key on NAME: an older
// program's inserts made two rows of one name. The batch list's commands act on the row the
// operator chose in the list (its SYSTEM_ID), never on the other row of the name, and the
// operator is told once, when the list opens, that the key is missing and how to add it.

#include "mainwindow/BatchListRoadTest.h"

#include "audit/library/BatchListRules.h"
#include "audit/library/BatchTable_Class.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"

#include <QFile>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace road_batch_doubled_names {
using namespace batch_list_road;

const QString kNameKeyTitle = QStringLiteral("Batch Names");

// The README's indented line that starts with prefix (its steps for the unique key).
QString readmeLine(const QString& prefix)
{
    QFile readme(QStringLiteral(VELMORA_SOURCE_DIR "/README.md"));
    if (!readme.open(QIODevice::ReadOnly)) return QString();
    for (const QByteArray& line : readme.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (text.startsWith(prefix)) return text;
    }
    return QString();
}

// One command on one doubled name: the chosen row is the second of the name (the one an
// older program added), the first row keeps its holder (none, or BOB at the other station).
struct DoubledCase
{
    QString name;
    QString qaComplete; // both rows
    bool otherHeldByBob;
    bool chosenHeldByCarol;
};

const DoubledCase kOpen{"DUPOPEN", "N", false, false};
const DoubledCase kView{"DUPVIEW", "N", false, false};
const DoubledCase kMarkQAd{"DUPQA", "N", false, false};
const DoubledCase kProfile{"DUPPROF", "Y", false, false};
const DoubledCase kDelete{"DUPDEL", "N", true, false};
const DoubledCase kUnlock{"DUPUNLOCK", "N", true, true};

class RoadBatchDoubledNames : public RoadBatchList, public ::testing::WithParamInterface<RelayLibrary>
{
protected:
    // A library made before the unique key: the key the relay gives a new library is not
    // there, and each name has its first row as the batch details window makes it, with its
    // image, and a second row by the older program's insert.
    bool seedDoubled(const DoubledCase& c)
    {
        if (!addBatch(SeedBatch{c.name, 3, "ALICE", "ADA", "ADA", c.qaComplete, ""})) return false;
        const QString ada = QString::number(systemIds.at(QStringLiteral("ADA")));
        const QString alice = QString::number(systemIds.at(QStringLiteral("ALICE")));
        const bool sqlServer = GetParam().dialect == RelayDialect::SqlServer;
        const QString insert =
            sqlServer
                ? QStringLiteral(
                      "INSERT INTO DOCSADM.SI_BATCH (QA_COMPLETE,USERTO,QA_USER,PAGES, MESSAGE,USERFROM,"
                      "INUSEBY,NAME,SYSTEM_ID,CREATED, CREATEDTIME) VALUES ('N',%1,%1,9,'second',%2,0,"
                      "'%3',0,GETDATE(), CONVERT(CHAR(8),GETDATE(),8))")
                : QStringLiteral(
                      "INSERT INTO DOCSADM.SI_BATCH (QA_COMPLETE,USERTO,QA_USER,PAGES, MESSAGE,USERFROM,"
                      "INUSEBY,NAME, CREATED) VALUES ('N',%1,%1,9,'second',%2,0,'%3', "
                      "TO_DATE(TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS'), 'DD/MM/YYYY HH24:MI:SS'))");
        auto run = [this](const QString& sql) {
            if (library.seed.run(sql)) return true;
            failure = library.seed.failure();
            return false;
        };
        if (!run(insert.arg(ada, alice, c.name))) return false;
        const QString rows = QStringLiteral(" WHERE NAME='") + c.name + u'\'';
        if (!run(QStringLiteral("UPDATE DOCSADM.SI_BATCH SET MESSAGE='first', QA_COMPLETE='") + c.qaComplete +
                 QStringLiteral("' WHERE NAME='") + c.name + QStringLiteral("' AND PAGES=3")) ||
            !run(QStringLiteral("UPDATE DOCSADM.SI_BATCH SET QA_COMPLETE='") + c.qaComplete + u'\'' + rows))
            return false;
        first[c.name] = libraryValue(QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.SI_BATCH") + rows +
                                     QStringLiteral(" AND MESSAGE='first'"));
        chosen[c.name] = libraryValue(QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.SI_BATCH") + rows +
                                      QStringLiteral(" AND MESSAGE='second'"));
        if (first[c.name].isEmpty() || chosen[c.name].isEmpty() || first[c.name] == chosen[c.name]) {
            failure = QStringLiteral("no two rows of ") + c.name;
            return false;
        }
        auto hold = [&](const QString& systemId, const char* user) {
            return run(QStringLiteral("UPDATE DOCSADM.SI_BATCH SET INUSEBY=") +
                       QString::number(systemIds.at(QString::fromLatin1(user))) +
                       QStringLiteral(", INUSEAT='") + kOtherWorkstation +
                       QStringLiteral("' WHERE SYSTEM_ID=") + systemId);
        };
        if (c.otherHeldByBob && !hold(first[c.name], "BOB")) return false;
        if (c.chosenHeldByCarol && !hold(chosen[c.name], "CAROL")) return false;
        return true;
    }

    // What a command may change of a row, and what the other row of the name must keep.
    QStringList rowOf(const QString& systemId) const
    {
        QStringList out;
        for (const char* column : {"NAME", "INUSEBY", "INUSEAT", "PAGES", "MESSAGE", "QA_COMPLETE"})
            out << libraryValue(QStringLiteral("SELECT ") + QLatin1String(column) +
                                QStringLiteral(" FROM DOCSADM.SI_BATCH WHERE SYSTEM_ID=") + systemId);
        return out;
    }
    QString holderOf(const QString& systemId) const
    {
        return libraryValue(QStringLiteral("SELECT INUSEBY FROM DOCSADM.SI_BATCH WHERE SYSTEM_ID=") +
                            systemId);
    }
    QString rowsOf(const QString& name) const
    {
        return libraryValue(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.SI_BATCH WHERE NAME='") + name +
                            u'\'');
    }
    QString id(const char* user) const { return QString::number(systemIds.at(QString::fromLatin1(user))); }

    // A click on the listed row of that name and message.
    static ::testing::AssertionResult clickRowWith(Processing_Form& list, const QString& name,
                                                   const QString& message)
    {
        QTableWidget* grid = list.grdBatch;
        for (int r = 0; r < grid->rowCount(); ++r) {
            if (grid->item(r, BatchListRules::NameColumn)->text() != name ||
                grid->item(r, BatchListRules::MessageColumn)->text() != message)
                continue;
            grid->scrollToItem(grid->item(r, 0));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualItemRect(grid->item(r, 0)).center());
            return list.HighlightedRow() == r ? ::testing::AssertionSuccess()
                                              : ::testing::AssertionFailure() << "the click chose no row";
        }
        return ::testing::AssertionFailure()
               << name.toStdString() << " / " << message.toStdString() << " is not listed";
    }
    qsizetype nameKeyMessages() const
    {
        qsizetype n = 0;
        for (const MsgBoxRequest& r : boxes.requests())
            n += r.title == kNameKeyTitle;
        return n;
    }

    std::map<QString, QString> first, chosen;
};

TEST_P(RoadBatchDoubledNames, EachCommandActsOnTheChosenRowAndTheMissingKeyIsToldOnce)
{
    BATCH_LIST_PREPARE_ON("ADA", GetParam());
    // The library made before the key: the relay's key taken away, then the rows inserted.
    ASSERT_TRUE(library.seed.run(QStringLiteral("DROP INDEX DOCSADM.SI_BATCH_NAME_KEY")))
        << library.seed.failure().toStdString();
    for (const DoubledCase& c : {kOpen, kView, kMarkQAd, kProfile, kDelete, kUnlock})
        ASSERT_TRUE(seedDoubled(c)) << failure.toStdString();
    // The batch checked for Mark as QA'd has two pages, each looked at before the mark.
    ASSERT_TRUE(QFile::remove(batchImage(kMarkQAd.name)));
    ASSERT_TRUE(
        QFile::copy(tiffOfWidths(QStringLiteral("dupqa.tif"), {300, 320}), batchImage(kMarkQAd.name)));
    ASSERT_TRUE(addBatch(SeedBatch{"SINGLE", 2, "ALICE", "ADA", "ADA", "N", ""})) << failure.toStdString();
    BATCH_LIST_START(list);

    // Told once, when the list opens: the doubled names, and the README's steps.
    ASSERT_EQ(nameKeyMessages(), 1) << boxes.prompts().join(u'|').toStdString();
    const QString told = [&] {
        for (const MsgBoxRequest& r : boxes.requests())
            if (r.title == kNameKeyTitle) return r.prompt;
        return QString();
    }();
    EXPECT_TRUE(told.startsWith(
        QStringLiteral("The library's batch table DOCSADM.SI_BATCH has no unique key on NAME")))
        << told.toStdString();
    for (const DoubledCase& c : {kOpen, kView, kMarkQAd, kProfile, kDelete, kUnlock})
        EXPECT_TRUE(told.contains(c.name + QStringLiteral(" (2 rows)"))) << c.name.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("SINGLE")));
    const QString findDoubled = readmeLine(QStringLiteral("SELECT NAME, COUNT(*)"));
    const QString addKey = readmeLine(QStringLiteral("CREATE UNIQUE INDEX"));
    ASSERT_FALSE(findDoubled.isEmpty());
    ASSERT_FALSE(addKey.isEmpty());
    EXPECT_TRUE(told.contains(findDoubled)) << told.toStdString();
    EXPECT_TRUE(told.contains(addKey)) << told.toStdString();

    const qsizetype listedRows = list->grdBatch->rowCount();
    ASSERT_EQ(listedRows, 13);

    // Open, then the details window's Update: the chosen row is held, written and let go.
    {
        SCOPED_TRACE("Open and Update");
        const QStringList other = rowOf(first[kOpen.name]);
        ASSERT_TRUE(clickRowWith(*list, kOpen.name, QStringLiteral("second")));
        list->cmdOpen->click();
        Batch_Form* window = Batch_Form::instance();
        ASSERT_NE(window, nullptr) << boxes.prompts().join(u'|').toStdString();
        EXPECT_EQ(holderOf(chosen[kOpen.name]), id("ADA"));
        EXPECT_EQ(rowOf(first[kOpen.name]), other);
        EXPECT_EQ(window->txtCount->text(), QStringLiteral("9")) << "the chosen row's record";
        EXPECT_EQ(window->txtMessage->text(), QStringLiteral("second"));
        typeInto(window->txtMessage, QStringLiteral("second, checked"));
        ASSERT_TRUE(window->cmdSaveUpdate->isEnabled());
        window->cmdSaveUpdate->click();
        EXPECT_EQ(Batch_Form::instance(), nullptr) << boxes.prompts().join(u'|').toStdString();
        EXPECT_EQ(libraryValue(QStringLiteral("SELECT MESSAGE FROM DOCSADM.SI_BATCH WHERE SYSTEM_ID=") +
                               chosen[kOpen.name]),
                  QStringLiteral("second, checked"));
        EXPECT_EQ(holderOf(chosen[kOpen.name]), QStringLiteral("0"));
        EXPECT_EQ(rowOf(first[kOpen.name]), other);
    }

    // View/QA, then Mark as QA'd: the chosen row is recorded as QA'd and let go.
    {
        SCOPED_TRACE("Mark as QA'd");
        const QStringList other = rowOf(first[kMarkQAd.name]);
        ASSERT_TRUE(clickRowWith(*list, kMarkQAd.name, QStringLiteral("second")));
        list->cmdView->click();
        Main_Form* main = Main_Form::instance();
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(main->doc.mbQA) << boxes.prompts().join(u'|').toStdString();
        clickThumbnail(*main, 1);
        clickThumbnail(*main, 0);
        ASSERT_TRUE(Main_FormMenus::itemEnabled(main->menus->mnuMarkAsQAd));
        const qsizetype seen = boxes.requests().size();
        ASSERT_TRUE(use(main->menus->mnuMarkAsQAd));
        EXPECT_EQ(boxes.requests().size(), seen) << boxes.prompts().join(u'|').toStdString();
        EXPECT_EQ(libraryValue(QStringLiteral("SELECT QA_COMPLETE FROM DOCSADM.SI_BATCH WHERE SYSTEM_ID=") +
                               chosen[kMarkQAd.name]),
                  QStringLiteral("Y"));
        EXPECT_EQ(libraryValue(QStringLiteral("SELECT PAGES FROM DOCSADM.SI_BATCH WHERE SYSTEM_ID=") +
                               chosen[kMarkQAd.name]),
                  QStringLiteral("2"));
        EXPECT_EQ(holderOf(chosen[kMarkQAd.name]), QStringLiteral("0"));
        EXPECT_EQ(rowOf(first[kMarkQAd.name]), other);
        EXPECT_TRUE(list->isEnabled());
    }

    // View/QA and Profile: the chosen row is held for the main window and given back by
    // File > Close.
    for (const auto& [c, button] :
         {std::pair{kView, &Processing_Form::cmdView}, std::pair{kProfile, &Processing_Form::cmdProfile}}) {
        SCOPED_TRACE(c.name.toStdString());
        const QStringList other = rowOf(first[c.name]);
        ASSERT_TRUE(clickRowWith(*list, c.name, QStringLiteral("second")));
        ASSERT_TRUE((list->*button)->isEnabled());
        (list->*button)->click();
        Main_Form* main = Main_Form::instance();
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(main->isVisible()) << boxes.prompts().join(u'|').toStdString();
        EXPECT_EQ(holderOf(chosen[c.name]), id("ADA"));
        EXPECT_EQ(rowOf(first[c.name]), other);
        ASSERT_TRUE(use(main->menus->mnuClose));
        EXPECT_EQ(holderOf(chosen[c.name]), QStringLiteral("0"));
        EXPECT_EQ(rowOf(first[c.name]), other);
        EXPECT_TRUE(list->isEnabled());
    }

    // Delete: the chosen row goes; the other row, its holder and the name's image stay.
    {
        SCOPED_TRACE("Delete");
        const QStringList other = rowOf(first[kDelete.name]);
        const QByteArray image = TempFolder::read(batchImage(kDelete.name));
        ASSERT_FALSE(image.isEmpty());
        ASSERT_TRUE(clickRowWith(*list, kDelete.name, QStringLiteral("second")));
        boxes.queueAnswer(MsgBoxResult::Yes);
        const qsizetype asked = boxes.requests().size();
        list->cmdDelete->click();
        EXPECT_EQ(boxes.requests().size(), asked + 1) << boxes.prompts().join(u'|').toStdString();
        EXPECT_EQ(rowsOf(kDelete.name), QStringLiteral("1"));
        EXPECT_EQ(rowOf(first[kDelete.name]), other);
        EXPECT_EQ(holderOf(first[kDelete.name]), id("BOB"));
        EXPECT_EQ(TempFolder::read(batchImage(kDelete.name)), image);
    }

    // Unlock: the chosen row's holder goes; the other row's stays.
    {
        SCOPED_TRACE("Unlock");
        const QStringList other = rowOf(first[kUnlock.name]);
        ASSERT_TRUE(clickRowWith(*list, kUnlock.name, QStringLiteral("second")));
        ASSERT_TRUE(list->cmdUnlock->isEnabled());
        list->cmdUnlock->click();
        EXPECT_EQ(holderOf(chosen[kUnlock.name]), QStringLiteral("0"));
        EXPECT_EQ(rowOf(first[kUnlock.name]), other);
        EXPECT_EQ(holderOf(first[kUnlock.name]), id("BOB"));
    }

    // The listed row of a name is deleted and the name made again before the operator's
    // Open: the new row is not taken for the one chosen; the list is read again, and the
    // new row is opened from it as any batch.
    {
        SCOPED_TRACE("a listed row made again");
        ASSERT_TRUE(clickRow(*list, QStringLiteral("SINGLE")));
        ASSERT_TRUE(library.seed.run(QStringLiteral("DELETE FROM DOCSADM.SI_BATCH WHERE NAME='SINGLE'")));
        ASSERT_TRUE(library.seed.run(QStringLiteral("INSERT INTO DOCSADM.SI_BATCH (NAME, PAGES, QA_COMPLETE, "
                                                    "USERFROM, QA_USER, USERTO, INUSEBY, MESSAGE) "
                                                    "VALUES ('SINGLE', 5, 'N', ") +
                                     id("ALICE") + u',' + id("ADA") + u',' + id("ADA") +
                                     QStringLiteral(", 0, 'made again')")))
            << library.seed.failure().toStdString();
        const qsizetype before = boxes.requests().size();
        list->cmdOpen->click();
        ASSERT_EQ(boxes.requests().size(), before + 1) << boxes.prompts().join(u'|').toStdString();
        EXPECT_EQ(
            boxes.requests().last().prompt,
            QStringLiteral("The batch SINGLE chosen in the list is no longer in the library: it was deleted "
                           "since the list was read, and a batch of that name made again.  Look at the list "
                           "again."));
        EXPECT_EQ(Batch_Form::instance(), nullptr);
        EXPECT_EQ(libraryValue(QStringLiteral("SELECT INUSEBY FROM DOCSADM.SI_BATCH WHERE NAME='SINGLE'")),
                  QStringLiteral("0"));
        EXPECT_TRUE(list->isEnabled());
    }

    // A name that is one row is worked on as before.
    EXPECT_EQ(rowsOf(QStringLiteral("SINGLE")), QStringLiteral("1"));
    ASSERT_TRUE(clickRowWith(*list, QStringLiteral("SINGLE"), QStringLiteral("made again")));
    list->cmdOpen->click();
    ASSERT_NE(Batch_Form::instance(), nullptr) << boxes.prompts().join(u'|').toStdString();
    EXPECT_EQ(libraryValue(QStringLiteral("SELECT INUSEBY FROM DOCSADM.SI_BATCH WHERE NAME='SINGLE'")),
              id("ADA"));
    Batch_Form::instance()->cmdExit->click();
    EXPECT_EQ(libraryValue(QStringLiteral("SELECT INUSEBY FROM DOCSADM.SI_BATCH WHERE NAME='SINGLE'")),
              QStringLiteral("0"));

    // Said once only, through every command and refresh.
    EXPECT_EQ(nameKeyMessages(), 1) << boxes.prompts().join(u'|').toStdString();

    // The README's steps: find the doubled names, keep one row of each, add the key. Its
    // CREATE UNIQUE INDEX line is SQL Server's and Oracle's (and PostgreSQL's) form: SQLite
    // names the schema on the index, not the table, so the stand-in on SQLite does not run it.
    ASSERT_FALSE(libraryValue(findDoubled).isEmpty());
    for (const DoubledCase& c : {kOpen, kView, kMarkQAd, kProfile, kUnlock})
        ASSERT_TRUE(library.seed.run(QStringLiteral("DELETE FROM DOCSADM.SI_BATCH WHERE SYSTEM_ID=") +
                                     chosen[c.name]))
            << library.seed.failure().toStdString();
    EXPECT_TRUE(libraryValue(findDoubled).isEmpty());
    if (GetParam().backend != RelayBackend::Postgres) return;
    ASSERT_TRUE(library.seed.run(addKey)) << library.seed.failure().toStdString();
    EXPECT_TRUE(RequireBatchTable().MissingNameKey().isEmpty());
    // The key holds: a second row of a name is refused.
    EXPECT_FALSE(library.seed.run(QStringLiteral(
        "INSERT INTO DOCSADM.SI_BATCH (NAME, PAGES, QA_COMPLETE) VALUES ('DUPOPEN', 1, 'N')")));
    EXPECT_EQ(rowsOf(kOpen.name), QStringLiteral("1"));
}

INSTANTIATE_TEST_SUITE_P(Libraries, RoadBatchDoubledNames, ::testing::ValuesIn(mainRelayLibraries()),
                         [](const ::testing::TestParamInfo<RelayLibrary>& info) {
                             return relayLibraryName(info.param);
                         });
} // namespace road_batch_doubled_names
