// Capture stations at work on one library at once, each a program of its own driving the
// real batch windows (QT_QPA_PLATFORM=offscreen) on a "-BATCH" start: they take batches
// from the batch list for QA, save them with File > Save, mark them as QA'd, delete them
// from the list as their holder, make them again in the batch details window with an
// imported image, and unlock what others hold. Two relays stand in front of one
// PostgreSQL library, and stations are killed (SIGKILL) at random. Each station writes a
// journal line before each action and one when the program reports how it went, with the
// checksum of the image it wrote; after every round the library's rows, the batch images
// and the journals are compared: no name has two rows, every row's image is there with the
// row's page count, a write reported done is in the row and its image, and the image of a
// batch a station holds is the one that station saw or wrote.
//
// The run is a few rounds; VELMORA_STRESS_SECONDS makes it longer (the figures are
// printed at the end), VELMORA_STRESS_SEED repeats a run, VELMORA_STRESS_KEEP keeps the
// journals in a folder.

#include "audit/admin/Batch_Form.h"
#include "audit/admin/Processing_Form.h"
#include "audit/library/BatchImage.h"
#include "audit/library/BatchListRules.h"
#include "audit/library/DocsGlobals.h"
#include "audit/library/Docs_Code.h"
#include "forms/Import_Form.h"
#include "mainwindow/BatchListRoadTest.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/imaging/ImageFiles.h"
#include "support/RelayTestServer.h"
#include "support/StateWait.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>

#include <unistd.h>

namespace batch_stress {

using batch_list_road::RoadBatchList;

// What the parent hands each station.
const char* const kJournalVariable = "VELMORA_STRESS_JOURNAL";
const char* const kStopVariable = "VELMORA_STRESS_STOP";
const char* const kStationVariable = "VELMORA_STRESS_STATION";
const char* const kUserVariable = "VELMORA_STRESS_USER";
const char* const kPortVariable = "VELMORA_STRESS_RELAY_PORT";
const char* const kRunVariable = "VELMORA_STRESS_RUN";
const char* const kSeedVariable = "VELMORA_STRESS_STATION_SEED";
const char* const kBatchFolderVariable = "VELMORA_STRESS_BATCH_FOLDER";

// The people of the stress library: every one scans, checks and administers.
struct StressUser
{
    const char* id;
    const char* name;
};
const StressUser kStressUsers[] = {{"STRESSA", "Alice Stress"}, {"STRESSB", "Bob Stress"}};

// The few batch names every station works on, so that their steps meet.
const QStringList kNames = {QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3")};

qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString md5Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("-");
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

QString fullNameOf(const QString& id)
{
    for (const StressUser& u : kStressUsers)
        if (id == QLatin1String(u.id)) return QString::fromLatin1(u.name);
    return QString();
}

// ---------------------------------------------------------------------------------------
// The station: one run of this test program, started by the parent below.

class BatchStressStation : public RoadBatchList
{
protected:
    // Joins the library the parent made: this program's DM client logged on as the
    // station's user, its relay settings pointed at the station's relay; then the
    // "-BATCH" start and the list of everyone's batches.
    Processing_Form* join()
    {
        const QString user = qEnvironmentVariable(kUserVariable);
        library.store = std::make_unique<HummingbirdDm::HummingbirdDmStore>(library.storeFolder.path());
        QString error;
        if (!library.store->create(&error) || !library.store->addLibrary(DocsLibraryFixture::kLibrary, &error) ||
            !library.store->makeCurrent(DocsLibraryFixture::kLibrary, user, &error) ||
            !RelayTestServer::pointAt(qEnvironmentVariableIntValue(kPortVariable), &error)) {
            failure = error;
            return nullptr;
        }
        Processing_Form* list = startList();
        if (!list) return nullptr;
        RequireUserSettings().setShowAllUsersBatches(true);
        list->cmdQuery->click();
        return list;
    }

    // A journal line, on disk before the step it announces starts.
    void journal(const QString& text)
    {
        const QByteArray line = QByteArray::number(monotonicNs()) + ' ' + m_station.toLatin1() + ' ' +
                                QByteArray::number(m_run) + ' ' + text.toUtf8() + '\n';
        m_journal.write(line);
        m_journal.flush();
        ::fsync(m_journal.handle());
    }
    // What the program said went wrong since the box count was before: warnings and errors
    // that ask nothing.
    QStringList toldSince(qsizetype before) const
    {
        QStringList told;
        for (qsizetype i = before; i < boxes.requests().size(); ++i) {
            const MsgBoxRequest& r = boxes.requests().at(i);
            const int icon = r.style & 0x70;
            if ((r.style & 0x0F) == 0 && (icon == MsgBoxStyle::Critical || icon == MsgBoxStyle::Exclamation))
                told << QString(r.prompt).replace(u'\r', u' ').replace(u'\n', u' ');
        }
        return told;
    }
    void report(const QString& action, const QString& name, qsizetype before, const QString& done)
    {
        const QStringList told = toldSince(before);
        if (told.isEmpty())
            journal(QStringLiteral("done ") + action + u' ' + name + u' ' + done);
        else
            journal(QStringLiteral("refused ") + action + u' ' + name + QStringLiteral(" told=") +
                    told.join(QStringLiteral(" / ")));
    }
    // The list read again; the batch's row clicked when it is listed.
    int pick(Processing_Form& list, const QString& name)
    {
        list.cmdQuery->click();
        const int row = names(list).indexOf(name);
        if (row < 0) return -1;
        if (!clickRow(list, name)) return -1;
        return list.HighlightedRow();
    }

    // The batch details window's Create: the name, its users and pages imported from a file
    // whose pages tell this station and the counter (width and height), then Save.
    void create(Processing_Form& list, const QString& name)
    {
        const int pages = 1 + int(m_random() % 3);
        const int counter = ++m_counter;
        QList<int> widths;
        for (int p = 0; p < pages; ++p)
            widths << 320 + (counter % 400) + p;
        const QString file = tiffOfWidths(QStringLiteral("pages%1.tif").arg(counter), widths,
                                          200 + 20 * m_station.mid(2).toInt());
        // Either user checks it; the other one scanned it (nobody checks their own scans).
        const unsigned checker = m_random() % 2;
        const QString qaUser = fullNameOf(QString::fromLatin1(kStressUsers[checker].id));
        const QString scanUser = fullNameOf(QString::fromLatin1(kStressUsers[1 - checker].id));
        journal(QStringLiteral("begin create ") + name + QStringLiteral(" pages=%1 mark=%2.%3 qa=")
                                                           .arg(pages)
                                                           .arg(m_station)
                                                           .arg(counter) +
                QString(qaUser).replace(u' ', u'_'));
        const qsizetype before = boxes.requests().size();
        if (!list.cmdCreate->isEnabled()) {
            journal(QStringLiteral("refused create ") + name + QStringLiteral(" told=(Create is disabled)"));
            return;
        }
        list.cmdCreate->click();
        Batch_Form* window = Batch_Form::instance();
        if (!window || !window->isVisible()) {
            journal(QStringLiteral("refused create ") + name + QStringLiteral(" told=(no details window)"));
            return;
        }
        typeInto(window->txtName, name);
        typeInto(window->txtCount, QString::number(pages));
        chooseIn(window->cboUserFrom, scanUser);
        chooseIn(window->cboQAUser, qaUser);
        chooseIn(window->cboUser, qaUser);
        files = {file};
        onWindow<Import_Form>([](Import_Form& w) { w.Import_Button->click(); });
        window->cmdImport->click();
        // The name box warns as it is left when the name is taken at that moment; what counts
        // is Save's own word: a saved batch empties the window for the next one.
        const qsizetype beforeSave = boxes.requests().size();
        window->cmdSaveUpdate->click();
        const QStringList told = toldSince(beforeSave);
        if (told.isEmpty() && window->txtName->text().isEmpty())
            journal(QStringLiteral("done create ") + name + QStringLiteral(" md5=") + md5Of(imageOf(name)) +
                    QStringLiteral(" pages=%1").arg(pages));
        else
            journal(QStringLiteral("refused create ") + name + QStringLiteral(" told=") +
                    (told.isEmpty() ? QStringLiteral("(not saved) ") : QString()) +
                    told.join(QStringLiteral(" / ")) +
                    (before < beforeSave ? QStringLiteral(" (first: ") + toldSince(before).join(QStringLiteral(" / ")) + u')'
                                         : QString()));
        if (Batch_Form* open = Batch_Form::instance(); open && open->isVisible()) open->cmdExit->click();
    }

    // The batch list's View/QA on a batch this station's user is to check: held for QA.
    bool take(Processing_Form& list, const QString& name)
    {
        const int row = pick(list, name);
        if (row < 0) return false;
        const auto cellAt = [&](int c) { return list.grdBatch->item(row, c)->text(); };
        if (cellAt(BatchListRules::QACompleteColumn) != QLatin1String("N") ||
            cellAt(BatchListRules::QAUserColumn) != fullNameOf(m_user) ||
            !cellAt(BatchListRules::InUseByColumn).isEmpty() || !list.cmdView->isEnabled())
            return false;
        journal(QStringLiteral("begin take ") + name);
        const qsizetype before = boxes.requests().size();
        list.cmdView->click();
        Main_Form* main = Main_Form::instance();
        const bool held = main && main->isVisible() && main->doc.mbQA && main->doc.mcBatchName == name;
        if (held && toldSince(before).isEmpty()) {
            journal(QStringLiteral("done take ") + name + QStringLiteral(" md5=") + md5Of(workingFile()));
            return true;
        }
        journal(QStringLiteral("refused take ") + name + QStringLiteral(" told=") +
                (toldSince(before).isEmpty() ? QStringLiteral("(not opened for QA)")
                                             : toldSince(before).join(QStringLiteral(" / "))));
        // A batch shown without being held goes back to the list.
        if (main && main->isVisible()) use(main->menus->mnuClose);
        return false;
    }

    // The held batch: its first page turned and File > Save.
    bool save(Main_Form& main, const QString& name)
    {
        clickThumbnail(main, 0);
        journal(QStringLiteral("begin save ") + name);
        const qsizetype before = boxes.requests().size();
        use(main.menus->mnuRotate.value(1));
        use(main.menus->mnuSaveImage);
        report(QStringLiteral("save"), name, before,
               QStringLiteral("md5=") + md5Of(main.doc.mcFileName) +
                   QStringLiteral(" pages=%1").arg(ImageFiles::pageCount(main.doc.mcFileName)));
        return toldSince(before).isEmpty();
    }

    // Every page looked at, then "&Mark as QA'd": the batch is let go.
    bool markQAd(Main_Form& main, const QString& name)
    {
        const QString working = workingFile();
        const int pages = ImageFiles::pageCount(working);
        for (int box = 0; box < pages && box < 3; ++box)
            clickThumbnail(main, box);
        if (!Main_FormMenus::itemEnabled(main.menus->mnuMarkAsQAd)) return false;
        const QString md5 = md5Of(working);
        journal(QStringLiteral("begin qa ") + name + QStringLiteral(" md5=") + md5);
        const qsizetype before = boxes.requests().size();
        use(main.menus->mnuMarkAsQAd);
        report(QStringLiteral("qa"), name, before,
               QStringLiteral("md5=") + md5 + QStringLiteral(" pages=%1").arg(pages));
        return !main.isVisible();
    }

    // File > Close: the batch given back.
    void close(Main_Form& main, const QString& name)
    {
        journal(QStringLiteral("begin close ") + name);
        const qsizetype before = boxes.requests().size();
        use(main.menus->mnuClose);
        report(QStringLiteral("close"), name, before, QString());
    }

    // The batch list's Delete, confirmed: the station takes the batch and deletes it.
    void remove(Processing_Form& list, const QString& name)
    {
        if (pick(list, name) < 0 || !list.cmdDelete->isEnabled()) return;
        journal(QStringLiteral("begin delete ") + name);
        const qsizetype before = boxes.requests().size();
        boxes.queueAnswer(MsgBoxResult::Yes);
        list.cmdDelete->click();
        report(QStringLiteral("delete"), name, before, QString());
    }

    // The batch list's Unlock of a batch someone holds.
    void unlock(Processing_Form& list, const QString& name)
    {
        const int row = pick(list, name);
        if (row < 0 || list.grdBatch->item(row, BatchListRules::InUseByColumn)->text().isEmpty() ||
            !list.cmdUnlock->isEnabled())
            return;
        journal(QStringLiteral("begin unlock ") + name);
        const qsizetype before = boxes.requests().size();
        list.cmdUnlock->click();
        report(QStringLiteral("unlock"), name, before, QString());
    }

    // The batch's image in the library's batch folder.
    static QString imageOf(const QString& name)
    {
        return QDir(qEnvironmentVariable(kBatchFolderVariable)).filePath(name + QStringLiteral(".tif"));
    }
    static void typeInto(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    }
    static void chooseIn(QComboBox* list, const QString& fullName)
    {
        const int at = list->findText(fullName);
        if (at >= 0) list->setCurrentIndex(at);
    }

    QString m_station, m_user;
    int m_run = 0;
    int m_counter = 0;
    std::mt19937 m_random;
    QFile m_journal;
};

TEST_F(BatchStressStation, WorksOnTheLibraryUntilToldToStop)
{
    if (qEnvironmentVariableIsEmpty(kJournalVariable))
        GTEST_SKIP() << "a station of BatchStress, started by it";
    m_station = qEnvironmentVariable(kStationVariable);
    m_user = qEnvironmentVariable(kUserVariable);
    m_run = qEnvironmentVariableIntValue(kRunVariable);
    m_counter = m_run * 1000;
    m_random.seed(qEnvironmentVariable(kSeedVariable).toUInt());
    m_journal.setFileName(qEnvironmentVariable(kJournalVariable));
    ASSERT_TRUE(m_journal.open(QIODevice::WriteOnly | QIODevice::Append)) << m_journal.errorString().toStdString();
    const QString stopFile = qEnvironmentVariable(kStopVariable);

    Processing_Form* list = join();
    ASSERT_NE(list, nullptr) << failure.toStdString();
    journal(QStringLiteral("start pid=%1 user=").arg(QCoreApplication::applicationPid()) + m_user);

    QString held; // the batch this station holds for QA
    while (true) {
        Main_Form* main = Main_Form::instance();
        if (QFile::exists(stopFile)) {
            if (!held.isEmpty() && main && main->isVisible()) close(*main, held);
            break;
        }
        const QString name = kNames.at(int(m_random() % kNames.size()));
        if (!held.isEmpty()) {
            ASSERT_TRUE(main && main->isVisible()) << "the held batch's window went";
            const unsigned roll = m_random() % 10;
            bool stays = false;
            if (roll < 5)
                stays = save(*main, held);
            else if (roll < 9)
                stays = !markQAd(*main, held) && main->isVisible();
            // A refused write, or the end of the work: the batch is given back.
            if (!stays && main->isVisible()) close(*main, held);
            if (!stays) held.clear();
            continue;
        }
        const unsigned roll = m_random() % 20;
        if (roll < 5)
            create(*list, name);
        else if (roll < 13) {
            if (take(*list, name)) held = name;
        } else if (roll < 17)
            remove(*list, name);
        else
            unlock(*list, name);
    }
    journal(QStringLiteral("stopped"));
}

// ---------------------------------------------------------------------------------------
// The parent: the library, the stations, the kills and the checks.

// One action of a station as its journal tells it.
struct Action
{
    QString station;
    int run = 0;
    QString kind, name;
    qint64 begun = 0;
    qint64 ended = std::numeric_limits<qint64>::max(); // killed: it may have gone on to its end
    QString outcome; // "done", "refused" or "" (the station was killed before it was told)
    QString md5;
    int pages = -1;
    QString line; // the journal lines, for the report
};

struct Journals
{
    std::vector<Action> actions;
    std::map<qint64, std::pair<QString, int>> pids; // pid -> station, run
    std::set<std::pair<QString, int>> stopped;      // runs that ended when asked
};

QString valueOf(const QStringList& words, const QString& key)
{
    for (const QString& w : words)
        if (w.startsWith(key + u'=')) return w.mid(key.size() + 1);
    return QString();
}

Journals readJournals(const QStringList& files)
{
    Journals j;
    for (const QString& file : files) {
        const QList<QByteArray> lines = TempFolder::read(file).split('\n');
        std::optional<Action> open;
        const auto closeOpen = [&] {
            if (open) j.actions.push_back(*open);
            open.reset();
        };
        for (const QByteArray& raw : lines) {
            const QString line = QString::fromUtf8(raw);
            const QStringList w = line.split(u' ');
            if (w.size() < 4) continue;
            const QString event = w[3];
            if (event == QLatin1String("start")) {
                closeOpen();
                j.pids[valueOf(w, QStringLiteral("pid")).toLongLong()] = {w[1], w[2].toInt()};
            } else if (event == QLatin1String("stopped")) {
                closeOpen();
                j.stopped.insert({w[1], w[2].toInt()});
            } else if (event == QLatin1String("begin") && w.size() >= 6) {
                closeOpen();
                open = Action{w[1],
                              w[2].toInt(),
                              w[4],
                              w[5],
                              w[0].toLongLong(),
                              std::numeric_limits<qint64>::max(),
                              QString(),
                              valueOf(w, QStringLiteral("md5")),
                              -1,
                              line};
            } else if ((event == QLatin1String("done") || event == QLatin1String("refused")) && open &&
                       w.size() >= 6 && w[4] == open->kind && w[5] == open->name) {
                open->outcome = event;
                open->ended = w[0].toLongLong();
                const QString md5 = valueOf(w, QStringLiteral("md5"));
                if (!md5.isEmpty()) open->md5 = md5;
                const QString pages = valueOf(w, QStringLiteral("pages"));
                if (!pages.isEmpty()) open->pages = pages.toInt();
                open->line += QStringLiteral("\n      ") + line;
                closeOpen();
            }
        }
        closeOpen();
    }
    return j;
}

bool writesImage(const QString& kind)
{
    return kind == QLatin1String("create") || kind == QLatin1String("save") || kind == QLatin1String("qa") ||
           kind == QLatin1String("delete");
}

class BatchStress : public RoadBatchList
{
protected:
    struct Station
    {
        QString id, user;
        int port = 0;
        int run = 0;
        std::unique_ptr<QProcess> process;
        QString journal, stopFile, log;
    };

    // The library on the first relay, with the stress people and the batch folder, and a
    // second relay on the same database.
    bool makeLibrary()
    {
        bool skip = false;
        const QString why = library.prepare({RelayDialect::Oracle, RelayBackend::Postgres},
                                            QString::fromLatin1(kStressUsers[0].id), &skip);
        if (!why.isEmpty()) {
            (skip ? skipReason : failure) = why;
            return false;
        }
        for (const StressUser& u : kStressUsers)
            if (library.seed.addUser(QString::fromLatin1(u.id), QString::fromLatin1(u.name),
                                     {QStringLiteral("VELMORA_SCAN"), QStringLiteral("VELMORA_PROFILE"),
                                      QStringLiteral("VELMORA_ADMIN")}) == 0) {
                failure = library.seed.failure();
                return false;
            }
        if (!library.seed.addConfig(QStringLiteral("Batch_Location"), batchFolder.path())) {
            failure = library.seed.failure();
            return false;
        }
        second = std::make_unique<RelayTestServer>(library.relay->library());
        second->shareDatabase();
        if (!second->start()) {
            failure = second->failure();
            return false;
        }
        // The first relay's settings are this program's again (the second wrote its own).
        QString error;
        if (!RelayTestServer::pointAt(library.relay->port(), &error)) {
            failure = error;
            return false;
        }
        return true;
    }

    void startStation(Station& s)
    {
        ++s.run;
        s.process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kJournalVariable), s.journal);
        env.insert(QString::fromLatin1(kStopVariable), s.stopFile);
        env.insert(QString::fromLatin1(kStationVariable), s.id);
        env.insert(QString::fromLatin1(kUserVariable), s.user);
        env.insert(QString::fromLatin1(kPortVariable), QString::number(s.port));
        env.insert(QString::fromLatin1(kRunVariable), QString::number(s.run));
        env.insert(QString::fromLatin1(kSeedVariable), QString::number(m_random()));
        env.insert(QString::fromLatin1(kBatchFolderVariable), batchFolder.path());
        s.process->setProcessEnvironment(env);
        s.process->setProcessChannelMode(QProcess::MergedChannels);
        s.process->setStandardOutputFile(s.log, QIODevice::Append);
        s.process->start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--gtest_filter=BatchStressStation.WorksOnTheLibraryUntilToldToStop")});
        s.process->waitForStarted(kStateWaitMs);
    }
    static bool running(const Station& s) { return s.process && s.process->state() != QProcess::NotRunning; }
    static int journalLines(const Station& s) { return int(TempFolder::read(s.journal).count('\n')); }
    // Waits until the station's journal has at least lines lines; false when it ended first
    // or never got there.
    static bool waitForLines(Station& s, int lines)
    {
        QElapsedTimer clock;
        clock.start();
        while (journalLines(s) < lines) {
            if (!running(s) || clock.elapsed() > kStateWaitMs) return false;
            s.process->waitForFinished(10);
        }
        return true;
    }

    // A library value of one batch.
    QString rowValue(const QString& name, const QString& column)
    {
        return library.seed.first(QStringLiteral("SELECT ") + column +
                                  QStringLiteral(" FROM DOCSADM.SI_BATCH WHERE NAME='") + name + u'\'');
    }

    // A fault found, counted once however many rounds still show it.
    void fault(const QString& kind, const QString& what)
    {
        const QString key = kind + u'|' + what.section(u':', 1);
        if (!m_seen.insert(key).second) return;
        ++m_faults[kind];
        if (m_faultLines[kind].size() < 8) m_faultLines[kind] << what;
    }

    // The library, the images and the journals, with every station stopped.
    void check(int round)
    {
        QStringList files;
        for (const Station& s : stations)
            files << s.journal;
        const Journals j = readJournals(files);
        const QString at = QStringLiteral("round %1: ").arg(round);
        for (const QString& name : kNames) {
            const int rows = rowValue(name, QStringLiteral("COUNT(*)")).toInt();
            const QString image = batchImage(name);
            const bool imageThere = QFileInfo::exists(image);
            const QString md5 = imageThere ? md5Of(image) : QString();
            if (rows > 1) fault(QStringLiteral("doubled"), at + name + QStringLiteral(" has %1 rows").arg(rows));

            // The last step that may have written the batch's row or image (a refused one
            // wrote nothing), and whether its station was killed before it was told how it
            // went: a Create killed before its image was written leaves its row held without
            // one, and an Unlock makes that row free.
            const Action* lastTouch = nullptr;
            for (const Action& a : j.actions)
                if (a.name == name && writesImage(a.kind) && a.outcome != QLatin1String("refused") &&
                    (!lastTouch || a.begun > lastTouch->begun))
                    lastTouch = &a;
            // The latest Create of the name that was not refused was killed: its row may have
            // gone in after any step begun since, without its image.
            const Action* lastCreate = nullptr;
            for (const Action& a : j.actions)
                if (a.name == name && a.kind == QLatin1String("create") && a.outcome != QLatin1String("refused") &&
                    (!lastCreate || a.begun > lastCreate->begun))
                    lastCreate = &a;
            const bool killedMidWrite =
                (lastTouch && lastTouch->outcome.isEmpty()) || (lastCreate && lastCreate->outcome.isEmpty());

            // The last steps on the batch, for a fault of its row or image.
            std::vector<const Action*> onName;
            for (const Action& a : j.actions)
                if (a.name == name && a.kind != QLatin1String("take") && a.kind != QLatin1String("close"))
                    onName.push_back(&a);
            std::sort(onName.begin(), onName.end(),
                      [](const Action* a, const Action* b) { return a->begun < b->begun; });
            QString lastSteps;
            for (size_t i = onName.size() > 6 ? onName.size() - 6 : 0; i < onName.size(); ++i)
                lastSteps += QStringLiteral("\n      ") + onName[i]->line;

            if (rows >= 1) {
                const int pages = rowValue(name, QStringLiteral("PAGES")).toInt();
                if (!imageThere && !killedMidWrite)
                    fault(QStringLiteral("row without image"), at + name + QStringLiteral(" has a row but no image after") + lastSteps);
                else if (imageThere && !killedMidWrite && ImageFiles::pageCount(image) != pages)
                    fault(QStringLiteral("pages differ"),
                          at + name + QStringLiteral(": PAGES %1, image %2 pages")
                                          .arg(pages)
                                          .arg(ImageFiles::pageCount(image)) +
                              lastSteps);

                // Held by a station that was killed: its image is the one that station took
                // or wrote since.
                const QString tag = rowValue(name, QStringLiteral("INUSEAT"));
                const qsizetype hash = tag.indexOf(u'#');
                if (hash >= 0 && rowValue(name, QStringLiteral("INUSEBY")) != QLatin1String("0")) {
                    const qint64 pid = tag.mid(hash + 1).section(u'.', 0, 0).toLongLong();
                    const auto holder = j.pids.find(pid);
                    if (holder != j.pids.end()) {
                        std::set<QString> own;
                        bool unknown = false;
                        for (const Action& a : j.actions) {
                            if (a.station != holder->second.first || a.run != holder->second.second ||
                                a.name != name)
                                continue;
                            if (a.kind == QLatin1String("take") && a.outcome == QLatin1String("done")) own.clear();
                            if (!a.md5.isEmpty()) own.insert(a.md5);
                            if (a.outcome.isEmpty() && a.kind != QLatin1String("qa")) unknown = true;
                        }
                        if (!unknown && !own.empty() && imageThere && !own.count(md5))
                            fault(QStringLiteral("holder's image changed"),
                                  at + name + QStringLiteral(" held by ") + holder->second.first +
                                      QStringLiteral(" (run %1, killed) has an image it neither took nor wrote")
                                          .arg(holder->second.second));
                    }
                }
            }

            // A save or QA mark reported done was made while its station held the batch: no
            // Unlock of the batch was done between its station's take and its start.
            for (const Action& w : j.actions) {
                if (w.name != name || w.outcome != QLatin1String("done") ||
                    (w.kind != QLatin1String("save") && w.kind != QLatin1String("qa")))
                    continue;
                const Action* taken = nullptr;
                for (const Action& a : j.actions)
                    if (a.station == w.station && a.run == w.run && a.name == name &&
                        a.kind == QLatin1String("take") && a.outcome == QLatin1String("done") &&
                        a.ended < w.begun && (!taken || a.ended > taken->ended))
                        taken = &a;
                if (!taken) continue;
                for (const Action& u : j.actions)
                    if (u.name == name && u.station != w.station && u.kind == QLatin1String("unlock") &&
                        u.outcome == QLatin1String("done") && u.begun > taken->ended && u.ended < w.begun) {
                        fault(QStringLiteral("done without the hold"),
                              at + QStringLiteral("\n      ") + w.line + QStringLiteral("\n    after\n      ") +
                                  u.line);
                        break;
                    }
            }

            // Every write reported done stands unless another write to the batch began after it.
            for (const Action& w : j.actions) {
                if (w.name != name || w.outcome != QLatin1String("done") || !writesImage(w.kind)) continue;
                // A delete is also undone by a batch made again that was under way while it
                // ran: that create may have found the name free once the row went.
                bool overtaken = false;
                for (const Action& a : j.actions)
                    overtaken = overtaken ||
                                (&a != &w && a.name == name && writesImage(a.kind) &&
                                 (a.begun > w.begun || (w.kind == QLatin1String("delete") &&
                                                        a.kind == QLatin1String("create") &&
                                                        a.outcome != QLatin1String("refused") && a.ended > w.begun)));
                if (overtaken) continue;
                const QString said = at + QStringLiteral("\n      ") + w.line;
                if (w.kind == QLatin1String("delete")) {
                    if (rows != 0)
                        fault(QStringLiteral("deleted batch still there"),
                              said + QStringLiteral("\n    the row: PAGES ") + rowValue(name, QStringLiteral("PAGES")) +
                                  QStringLiteral(", QA_COMPLETE ") + rowValue(name, QStringLiteral("QA_COMPLETE")) +
                                  QStringLiteral(", INUSEBY ") + rowValue(name, QStringLiteral("INUSEBY")) +
                                  QStringLiteral(", INUSEAT ") + rowValue(name, QStringLiteral("INUSEAT")) +
                                  QStringLiteral(", image ") + (imageThere ? md5 : QStringLiteral("none")) +
                                  QStringLiteral("; the last steps:") + lastSteps);
                    continue;
                }
                if (rows == 0) {
                    fault(QStringLiteral("batch lost"), said);
                    continue;
                }
                if (!imageThere)
                    fault(QStringLiteral("done write without image"), said);
                else if (!w.md5.isEmpty() && w.md5 != md5)
                    fault(QStringLiteral("done write not in the image"), said);
                if (w.pages >= 0 && rowValue(name, QStringLiteral("PAGES")).toInt() != w.pages)
                    fault(QStringLiteral("done write not in the row"),
                          said + QStringLiteral(" (PAGES ") + rowValue(name, QStringLiteral("PAGES")) + u')');
                if (w.kind == QLatin1String("qa") && rowValue(name, QStringLiteral("QA_COMPLETE")) != QLatin1String("Y"))
                    fault(QStringLiteral("QA mark lost"),
                          said + QStringLiteral(" (QA_COMPLETE ") + rowValue(name, QStringLiteral("QA_COMPLETE")) + u')');
            }
        }
        m_lastJournals = j;
    }

    std::unique_ptr<RelayTestServer> second;
    std::vector<Station> stations;
    std::mt19937 m_random;
    std::map<QString, int> m_faults;
    std::set<QString> m_seen;
    std::map<QString, QStringList> m_faultLines;
    Journals m_lastJournals;
};

TEST_F(BatchStress, StationsKilledAtRandomKeepEveryHoldersWorkAndEveryWriteTheyWereToldWasDone)
{
    if (!makeLibrary()) {
        if (!skipReason.isEmpty()) GTEST_SKIP() << skipReason.toStdString();
        FAIL() << failure.toStdString();
    }
    const int seconds = qEnvironmentVariableIsSet("VELMORA_STRESS_SECONDS")
                            ? qEnvironmentVariableIntValue("VELMORA_STRESS_SECONDS")
                            : 25;
    const unsigned seed = qEnvironmentVariableIsSet("VELMORA_STRESS_SEED")
                              ? qEnvironmentVariable("VELMORA_STRESS_SEED").toUInt()
                              : unsigned(std::random_device{}());
    m_random.seed(seed);
    // Three stations: two of one user (at one computer, as two copies would be) and one of
    // the other, on both relays.
    // The journals and the stations' output stay in VELMORA_STRESS_KEEP when it names a
    // folder.
    TempFolder temp;
    const QDir work(qEnvironmentVariableIsEmpty("VELMORA_STRESS_KEEP") ? temp.path()
                                                                       : qEnvironmentVariable("VELMORA_STRESS_KEEP"));
    ASSERT_TRUE(work.mkpath(QStringLiteral(".")));
    const QString ids[] = {QStringLiteral("ST1"), QStringLiteral("ST2"), QStringLiteral("ST3")};
    for (int i = 0; i < 3; ++i) {
        Station s;
        s.id = ids[i];
        s.user = QString::fromLatin1(kStressUsers[i == 1 ? 1 : 0].id);
        s.port = i == 0 ? library.relay->port() : second->port();
        s.journal = work.filePath(s.id + QStringLiteral(".journal"));
        s.stopFile = work.filePath(s.id + QStringLiteral(".stop"));
        s.log = work.filePath(s.id + QStringLiteral(".log"));
        QFile::remove(s.journal);
        QFile::remove(s.log);
        stations.push_back(std::move(s));
    }

    QElapsedTimer clock;
    clock.start();
    int rounds = 0, kills = 0;
    QStringList stuck;
    while (rounds < 2 || clock.elapsed() < qint64(seconds) * 1000) {
        ++rounds;
        std::vector<int> linesAtStart;
        for (Station& s : stations) {
            QFile::remove(s.stopFile);
            if (!running(s)) startStation(s);
            linesAtStart.push_back(journalLines(s));
        }
        // One station, sometimes two, killed once its journal has grown by a random number
        // of lines (its next step is then under way, or about to be).
        const int victims = 1 + int(m_random() % 3 == 0);
        for (int v = 0; v < victims; ++v) {
            Station& s = stations[m_random() % stations.size()];
            if (!running(s)) continue;
            const int target = journalLines(s) + 2 + int(m_random() % 12);
            if (!waitForLines(s, target)) {
                stuck << s.id + QStringLiteral(" ended or stalled before it was killed: ") +
                             QString::fromUtf8(TempFolder::read(s.log).right(3000));
                break;
            }
            QThread::msleep(m_random() % 120);
            s.process->kill();
            s.process->waitForFinished(kStateWaitMs);
            ++kills;
        }
        // The others work on a little, then stop where they stand between steps.
        for (size_t i = 0; i < stations.size(); ++i)
            if (running(stations[i]) && !waitForLines(stations[i], linesAtStart[i] + 6) && running(stations[i]))
                stuck << stations[i].id + QStringLiteral(" made no progress");
        for (Station& s : stations)
            if (running(s)) {
                QFile stop(s.stopFile);
                EXPECT_TRUE(stop.open(QIODevice::WriteOnly)) << stop.errorString().toStdString();
            }
        for (Station& s : stations) {
            if (!running(s)) continue;
            if (!s.process->waitForFinished(kStateWaitMs)) {
                stuck << s.id + QStringLiteral(" did not stop");
                s.process->kill();
                s.process->waitForFinished(kStateWaitMs);
            } else if (s.process->exitCode() != 0) {
                stuck << s.id + QStringLiteral(" failed: ") + QString::fromUtf8(TempFolder::read(s.log).right(3000));
            }
        }
        check(rounds);
        if (!stuck.isEmpty()) break;
    }

    // The figures of the run.
    std::map<QString, std::map<QString, int>> byKind;
    for (const Action& a : m_lastJournals.actions)
        ++byKind[a.kind][a.outcome.isEmpty() ? QStringLiteral("killed") : a.outcome];
    std::cout << "[stress] seed " << seed << ", " << clock.elapsed() / 1000 << " s, " << rounds << " rounds, "
              << kills << " kills\n";
    for (const auto& [kind, outcomes] : byKind) {
        std::cout << "[stress]   " << kind.toStdString() << ":";
        for (const auto& [outcome, count] : outcomes)
            std::cout << " " << outcome.toStdString() << " " << count;
        std::cout << "\n";
    }
    // What the stations were told when a step was refused.
    std::map<QString, int> told;
    for (const Action& a : m_lastJournals.actions)
        if (a.outcome == QLatin1String("refused"))
            ++told[a.kind + QStringLiteral(": ") + a.line.section(QStringLiteral("told="), 1).left(70)];
    for (const auto& [what, count] : told)
        std::cout << "[stress]   refused " << count << " x " << what.toStdString() << "\n";
    QStringList faults;
    for (const auto& [kind, count] : m_faults) {
        std::cout << "[stress]   fault \"" << kind.toStdString() << "\": " << count << "\n";
        faults << QStringLiteral("%1 x%2:\n    ").arg(kind).arg(count) +
                      m_faultLines[kind].join(QStringLiteral("\n    "));
    }
    std::cout.flush();
    EXPECT_TRUE(stuck.isEmpty()) << stuck.join(u'\n').toStdString();
    EXPECT_TRUE(faults.isEmpty()) << "seed " << seed << "\n" << faults.join(u'\n').toStdString();
    EXPECT_GT(kills, 0);
    for (Station& s : stations)
        if (running(s)) {
            s.process->kill();
            s.process->waitForFinished(kStateWaitMs);
        }
}

} // namespace batch_stress
