// Kills of the operator's own road: the start "-IMPORT" of a job that takes the operator's
// file into the working document and deletes it after importing, then F4, which profiles
// every page as a document of its own into the output folder. The road runs in a child
// process (this test program, started again) that is ended by SIGKILL, either at a named
// step (a hook there writes a mark and waits; the kill comes once the mark is there) or
// at a moment drawn from a seeded generator. Then the real next start runs on the same
// data folder and its recovery question is answered Yes or No.
//
// After each trial every page is in exactly one place: the output folder, the file the
// next start offers back (the recovery folder), the Deleted folder (pages the operator
// refused), or the input file that was never consumed. No page is delivered twice (no
// "(1)" copy, no delivered page offered again), and the input file is there exactly when
// its pages were not recovered.

#include "forms/Import_Form.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/TiffFile.h"
#include "startup/StartUpTestSupport.h"
#include "support/FileDialogAnswers.h"
#include "support/MsgBoxRecorder.h"
#include "support/PdfReadBack.h"
#include "support/StateWait.h"
#include "support/StepChild.h"
#include "support/TempFolder.h"
#include "support/TestPages.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>
#include <random>

namespace {

const QString kKillTrialChild = QStringLiteral("ProfileDeliveryKillChild.ImportsAndProfiles");

// A road of the operator's: how profiling is started and what the job writes.
struct ProfileRoad
{
    const char* name;
    const char* command = "F4"; // "F4", "menu" (Image > Profile) or "button" (the toolbar's Profile)
    const char* output = "MultiPage=True\r\nProfileFileType=\"TIF\"\r\n";
    int pages = 3; // pages of the imported file
    int pagesPerDocument = 1;
    bool discardFirstPage = false; // the first page of each document is left out
};
const ProfileRoad kProfileRoads[] = {
    {.name = "F4Tiff"},
    {.name = "MenuPdf", .command = "menu", .output = "MultiPage=True\r\nProfileFileType=\"PDF\"\r\n"},
    {.name = "ButtonTiffPageFiles",
     .command = "button",
     .output = "MultiPage=False\r\nProfileFileType=\"TIF\"\r\nPageNumberFormat=\"_0\"\r\n",
     .pages = 4,
     .pagesPerDocument = 2},
    {.name = "F4DiscardFirstPage", .pages = 4, .pagesPerDocument = 2, .discardFirstPage = true},
};

QString killTrialDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Pellinor/Velmora");
}

// Each page of the imported file is as wide as no other; its shape (width per mille of its
// height) tells it apart in a TIFF and in a PDF alike.
constexpr int kKillTrialHeight = 500;
int killTrialWidth(int page)
{
    return 640 + 48 * page;
}
int killTrialShape(int page)
{
    return qRound(1000.0 * killTrialWidth(page) / kKillTrialHeight);
}

// The shapes of the pages of every TIFF and PDF directly in folder.
QList<int> killTrialWidthsIn(const QString& folder, QStringList* names = nullptr)
{
    QList<int> shapes;
    ImageControl control;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.tif"), QStringLiteral("*.pdf")},
                                                      QDir::Files, QDir::Name)) {
        if (names) *names << name;
        const QString path = folder + u'/' + name;
        if (name.endsWith(QLatin1String(".pdf"))) {
            for (const QSizeF& size : PdfReadBack::read(path).pageSizes)
                shapes << qRound(1000.0 * size.width() / size.height());
            continue;
        }
        const int pages = TiffFile::pageCount(path);
        for (int p = 1; p <= pages; ++p)
            if (control.load(path, p)) shapes << qRound(1000.0 * control.width() / control.height());
    }
    return shapes;
}

// What the child and the parent share: the data folders, the input and output folders.
struct KillTrial
{
    QString xdgData, xdgConfig;
    QString in, out, marks;
    QString command;
    QString input() const { return in + QStringLiteral("/letter.tif"); }
    QString second() const { return in + QStringLiteral("/second.tif"); }
    QList<QPair<QString, QString>> environment(const QString& step, int occurrence) const
    {
        // (Under names of their own: the child's test program points the XDG variables at
        // folders of its own when the test starts.)
        return {{QStringLiteral("VELMORA_KILL_TRIAL_XDG_DATA_HOME"), xdgData},
                {QStringLiteral("VELMORA_KILL_TRIAL_XDG_CONFIG_HOME"), xdgConfig},
                {QStringLiteral("VELMORA_KILL_TRIAL_INPUT"), input()},
                {QStringLiteral("VELMORA_KILL_TRIAL_MARKS"), marks},
                {QStringLiteral("VELMORA_KILL_TRIAL_STEP"), step},
                {QStringLiteral("VELMORA_KILL_TRIAL_OCCURRENCE"), QString::number(occurrence)},
                {QStringLiteral("VELMORA_KILL_TRIAL_COMMAND"), command},
                {QStringLiteral("VELMORA_KILL_TRIAL_SECOND"), second()}};
    }
    QString mark(const QString& name) const { return marks + u'/' + name; }
};

class ProfileDeliveryKillTest : public StartUpRunTest<>
{
protected:
    void SetUp() override
    {
        removeDataFolders();
        StartUpRunTest::SetUp();
    }

    // A fresh workstation: the shipped settings with the job "Import Files" set to delete
    // the imported file and to profile each page as a document of its own, in one run.
    void freshTrial(const ProfileRoad& road = kProfileRoads[0])
    {
        this->road = road;
        removeDataFolders();
        trial.xdgData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        trial.xdgConfig = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        trial.in = work.file(QStringLiteral("in%1").arg(trials));
        trial.out = work.file(QStringLiteral("out%1").arg(trials));
        trial.marks = work.file(QStringLiteral("marks%1").arg(trials));
        ++trials;
        for (const QString& folder : {trial.in, trial.out, trial.marks})
            QDir().mkpath(folder);
        QByteArray cfg = TempFolder::read(QStringLiteral(VELMORA_SOURCE_DIR "/resources/Default.cfg"));
        cfg.replace("LastSettingName=\"Scan Documents\"",
                    "LastSettingName=\"Import Files\"\r\nShowStartupHints=False");
        const QByteArray job = "[Settings_Import Files]\r\n";
        ASSERT_TRUE(cfg.contains(job));
        cfg.replace(job,
                    job + "DefInputDirectory=\"" + trial.in.toUtf8() + "\"\r\nDefOutputDirectory=\"" +
                        trial.out.toUtf8() +
                        "\"\r\nDeleteFileAfterImporting=True\r\nUseAutoProfiling=True\r\n"
                        "UseFixedPageCount=True\r\nFixedPageCount=" +
                        QByteArray::number(road.pagesPerDocument) +
                        "\r\nSuppressProfileMessages=True\r\nImageBaseFilename=\"Doc_\"\r\n"
                        "ImageBaseNumber=8\r\n" +
                        QByteArray(road.output) +
                        (road.discardFirstPage ? "DiscardFirstPage=True\r\nDiscardNumberOfPages=1\r\n" : ""));
        trial.command = QString::fromLatin1(road.command);
        QDir().mkpath(killTrialDataFolder());
        QFile file(killTrialDataFolder() + QStringLiteral("/Velmora.cfg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cfg);
        file.close();
        ImageControl control;
        control.setSaveFileName(trial.input());
        control.setSaveFileType(ImageControl::SaveFileType::Tiff);
        control.setTiffCompression(ImageControl::kTiffBilevel);
        for (int p = 0; p < road.pages; ++p) {
            control.assignImage(TestPages::textPage(killTrialWidth(p), kKillTrialHeight));
            control.setAppendOnSave(p > 0);
            ASSERT_TRUE(control.save()) << control.lastError().toStdString();
        }
    }

    // The child, killed once it marked the step's occurrence (or, with no step, once
    // killWhen holds).
    testing::AssertionResult runKilledAt(const QString& step, int occurrence)
    {
        const QString reached = trial.mark(QStringLiteral("reached"));
        return StepChild::RunKilledWhen(
            kKillTrialChild, killTrialDataFolder() + QStringLiteral("/Velmora.cfg"),
            [&] { return QFileInfo::exists(reached); }, trial.environment(step, occurrence));
    }
    // The import has begun: its first file (the conversion's) is in the cache.
    static bool importBegun()
    {
        return !QDir(killTrialDataFolder() + QStringLiteral("/Cache"))
                    .entryList({QStringLiteral("*Velmoratmp*")}, QDir::Files | QDir::Hidden)
                    .isEmpty();
    }
    // The child, killed the given time after its import began.
    testing::AssertionResult runKilledAfter(int milliseconds)
    {
        QElapsedTimer clock;
        const QString done = trial.mark(QStringLiteral("done"));
        return StepChild::RunKilledWhen(
            kKillTrialChild, killTrialDataFolder() + QStringLiteral("/Velmora.cfg"),
            [&] {
                if (!clock.isValid() && importBegun()) clock.start();
                return (clock.isValid() && clock.elapsed() >= milliseconds) || QFileInfo::exists(done);
            },
            trial.environment(QStringLiteral("-"), 0));
    }

    QString everything() const
    {
        QStringList files;
        for (const QString& root : {trial.xdgData, trial.out, trial.in, trial.marks}) {
            QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext())
                files << it.next();
        }
        return files.join(u'\n');
    }
    // What a kill left, before the next start.
    struct Left
    {
        bool workingFile = false;
        int delivered = 0;
    };
    Left left() const
    {
        Left l;
        l.workingFile = QFileInfo::exists(killTrialDataFolder() + QStringLiteral("/Cache/Velmoratmp.tif"));
        l.delivered = int(QDir(trial.out).entryList(QDir::Files).size());
        return l;
    }

    // The real next start on the same data folder, its recovery question answered; then
    // every page is counted where it is.
    void nextStartAndCount(int answer, const std::string& what)
    {
        SCOPED_TRACE(what);
        {
            MsgBoxRecorder boxes{answer};
            int exitCode = -1;
            ASSERT_TRUE(Globals_Code::StartUp(QString(), &exitCode, program.path()));
            recovery.clear();
            for (const MsgBoxRequest& request : boxes.requests())
                if (request.title == QStringLiteral("Velmora File Recovery")) recovery << request.prompt;
            Globals_Code::ReleaseGlobals();
            ProfileFile::DropCache();
            Debug_Code::Reset();
        }
        QStringList outputNames;
        const QList<int> output = killTrialWidthsIn(trial.out, &outputNames);
        const QList<int> offered = killTrialWidthsIn(killTrialDataFolder() + QStringLiteral("/Recovery"));
        const QList<int> refused = killTrialWidthsIn(killTrialDataFolder() + QStringLiteral("/Deleted"));
        const bool source = QFileInfo::exists(trial.input());
        const QString state = QStringLiteral("output %1 (%2), offered %3, refused %4, source %5; asked: %6")
                                  .arg(QString::number(output.size()), outputNames.join(u','),
                                       QString::number(offered.size()), QString::number(refused.size()),
                                       source ? QStringLiteral("there") : QStringLiteral("gone"),
                                       recovery.join(QStringLiteral(" | ")));
        for (const QString& name : outputNames)
            EXPECT_FALSE(name.contains(QRegularExpression(QStringLiteral("\\(\\d+\\)"))))
                << "a second copy: " << state.toStdString();
        for (int p = 0; p < road.pages; ++p) {
            const int w = killTrialShape(p);
            const int places =
                int(output.count(w)) + int(offered.count(w)) + int(refused.count(w)) + (source ? 1 : 0);
            // A discarded first page of a document goes nowhere once its document is out.
            if (road.discardFirstPage && p % road.pagesPerDocument == 0) {
                EXPECT_LE(places, 1) << "page " << p + 1 << ": " << state.toStdString();
                EXPECT_EQ(output.count(w), 0) << "page " << p + 1 << ": " << state.toStdString();
            } else {
                EXPECT_EQ(places, 1) << "page " << p + 1 << ": " << state.toStdString();
            }
        }
        // The source and the recovered pages never both go on.
        if (source) {
            EXPECT_TRUE(offered.isEmpty()) << state.toStdString();
            EXPECT_TRUE(output.isEmpty()) << state.toStdString();
        }
    }

    TempFolder work;
    KillTrial trial;
    ProfileRoad road = kProfileRoads[0];
    int trials = 0;
    QStringList recovery;
};

// The road in the child: -IMPORT "Import Files" with the operator's file chosen, then F4.
// At the named step's occurrence it marks the moment and waits to be killed; at the end of
// the road it marks that and waits too.
TEST(ProfileDeliveryKillChild, ImportsAndProfiles)
{
    if (StepChild::GivenSettingsFile().isEmpty()) GTEST_SKIP() << "run by ProfileDeliveryKillTest only";
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        qputenv(name, StepChild::GivenValue(QStringLiteral("VELMORA_KILL_TRIAL_") + QString::fromLatin1(name))
                          .toUtf8());
    const QString marks = StepChild::GivenValue(QStringLiteral("VELMORA_KILL_TRIAL_MARKS"));
    const QString step = StepChild::GivenValue(QStringLiteral("VELMORA_KILL_TRIAL_STEP"));
    const int occurrence = StepChild::GivenValue(QStringLiteral("VELMORA_KILL_TRIAL_OCCURRENCE")).toInt();
    const auto markAndWait = [&](const QString& name) {
        QFile mark(marks + u'/' + name);
        (void)mark.open(QIODevice::WriteOnly);
        mark.close();
        for (;;)
            QThread::sleep(1);
    };
    int seen = 0;
    Main_Form::SetStepHook([&](const QString& reached) {
        if (reached == step && ++seen == occurrence) markAndWait(QStringLiteral("reached"));
    });

    TempFolder program;
    QFile::copy(QStringLiteral(VELMORA_SOURCE_DIR "/resources/Default.cfg"), program.file("Default.cfg"));
    StartupWindows::setSplashWaitForTests(50);
    Globals_Code::setInstanceWaitForTests(20);
    const QString input = StepChild::GivenValue(QStringLiteral("VELMORA_KILL_TRIAL_INPUT"));
    // The first file chosen is the input; a second import (File > Import Image into the
    // open document, appended) chooses the second.
    const QString second = StepChild::GivenValue(QStringLiteral("VELMORA_KILL_TRIAL_SECOND"));
    int dialogs = 0;
    MsgBoxTesting::setModalHook([&](QWidget& window) {
        if (auto* importWindow = qobject_cast<Import_Form*>(&window)) {
            importWindow->Import_Button->click();
            return 0;
        }
        auto* dialog = qobject_cast<QFileDialog*>(&window);
        if (!dialog) return 0;
        FileDialogAnswers::selectFiles(*dialog, {dialogs++ == 0 ? input : second});
        return int(QDialog::Accepted);
    });
    MsgBoxRecorder boxes{MsgBoxResult::OK};
    int exitCode = -1;
    ASSERT_TRUE(Globals_Code::StartUp(QStringLiteral("-IMPORT \"Import Files\""), &exitCode, program.path()));
    Main_Form* main = Main_Form::instance();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(main->isDocumentLoaded()) << boxes.prompts().join(u'|').toStdString();
    // Profiling as the operator starts it.
    const QString command = StepChild::GivenValue(QStringLiteral("VELMORA_KILL_TRIAL_COMMAND"));
    ASSERT_TRUE(main->menus->mnuProfile->isEnabled());
    if (command == QLatin1String("import")) {
        main->menus->mnuImport->trigger();
    } else if (command == QLatin1String("menu")) {
        main->menus->mnuProfile->trigger();
    } else if (command == QLatin1String("button")) {
        QAction* button = main->menus->button(QStringLiteral("Profile"));
        ASSERT_NE(button, nullptr);
        button->trigger();
    } else {
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        QTest::keyClick(main, Qt::Key_F4);
    }
    markAndWait(QStringLiteral("done"));
}

class ProfileDeliveryKillRoadTest : public ProfileDeliveryKillTest,
                                    public ::testing::WithParamInterface<ProfileRoad>
{
};

TEST_P(ProfileDeliveryKillRoadTest, KillsAtEachStepDeliverEachPageOnceAndKeepTheSourceOrThePagesNeverBoth)
{
    const ProfileRoad& aimedRoad = GetParam();
    const int documents = aimedRoad.pages / aimedRoad.pagesPerDocument;
    // After each document is delivered, before its pages leave the working file; as the
    // last document's files are about to go in under their names; after the import's pages
    // are in the working file, before the imported file is deleted.
    QList<QPair<QString, int>> aims;
    for (int d = 1; d <= documents; ++d)
        aims << qMakePair(QStringLiteral("Delivered"), d);
    aims << qMakePair(QStringLiteral("GoingIn"), documents);
    aims << qMakePair(QStringLiteral("ImportedPagesIn"), 1);
    int aimed = 0;
    for (const auto& [step, occurrence] : aims)
        for (const int answer : {MsgBoxResult::Yes, MsgBoxResult::No}) {
            const std::string what = step.toStdString() + " #" + std::to_string(occurrence) +
                                     (answer == MsgBoxResult::Yes ? ", recovered" : ", not recovered");
            freshTrial(aimedRoad);
            if (HasFatalFailure()) return;
            ASSERT_TRUE(runKilledAt(step, occurrence)) << what;
            ++aimed;
            const Left l = left();
            ASSERT_TRUE(l.workingFile) << what << "\n" << everything().toStdString();
            if (step == QLatin1String("Delivered")) {
                ASSERT_GT(l.delivered, 0) << what;
            } else if (step == QLatin1String("ImportedPagesIn")) {
                ASSERT_TRUE(QFileInfo::exists(trial.input())) << what;
            }
            nextStartAndCount(answer, what);
            if (HasFatalFailure()) return;
            ASSERT_FALSE(recovery.isEmpty()) << what;
            if (step == QLatin1String("Delivered")) {
                // The delivered pages are not offered: the question (or, when nothing is left,
                // the notice) says they were taken out.
                EXPECT_TRUE(
                    recovery.join(u' ').contains(QStringLiteral("were taken out of the unfinished file")))
                    << recovery.join(u'|').toStdString();
            } else if (step == QLatin1String("GoingIn")) {
                // Nothing of the last document went in: its pages are offered again.
                EXPECT_FALSE(recovery.join(u' ').contains(QStringLiteral("were taken out")))
                    << recovery.join(u'|').toStdString();
            } else {
                EXPECT_TRUE(recovery.join(u' ').contains(trial.input())) << recovery.join(u'|').toStdString();
                EXPECT_EQ(QFileInfo::exists(trial.input()), answer == MsgBoxResult::No) << what;
            }
        }
    EXPECT_EQ(aimed, 2 * (documents + 2));
    std::cout << GetParam().name << ": " << aimed << " kills aimed (" << 2 * documents
              << " after a delivery, 2 as the last document's files were going in, 2 after the import's "
                 "pages were in)"
              << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Roads, ProfileDeliveryKillRoadTest, ::testing::ValuesIn(kProfileRoads),
                         [](const ::testing::TestParamInfo<ProfileRoad>& info) {
                             return std::string(info.param.name);
                         });

// File > Import Image into the open document, killed once the file's pages are appended
// and before the file is deleted: recovering keeps the pages and removes the file; not
// recovering keeps the earlier pages with the refused ones and the imported pages in
// their file alone.
TEST_F(ProfileDeliveryKillTest, AnImportIntoTheOpenDocumentKilledBeforeItsFileIsDeletedGoesOnOnce)
{
    for (const int answer : {MsgBoxResult::Yes, MsgBoxResult::No}) {
        const std::string what = answer == MsgBoxResult::Yes ? "recovered" : "not recovered";
        freshTrial();
        if (HasFatalFailure()) return;
        trial.command = QStringLiteral("import");
        // The second file: two pages as wide as no page of the first.
        ImageControl control;
        control.setSaveFileName(trial.second());
        control.setSaveFileType(ImageControl::SaveFileType::Tiff);
        control.setTiffCompression(ImageControl::kTiffBilevel);
        for (int p = 0; p < 2; ++p) {
            control.assignImage(TestPages::textPage(killTrialWidth(road.pages + p), kKillTrialHeight));
            control.setAppendOnSave(p > 0);
            ASSERT_TRUE(control.save()) << control.lastError().toStdString();
        }
        ASSERT_TRUE(runKilledAt(QStringLiteral("ImportedPagesIn"), 2)) << what;
        ASSERT_EQ(TiffFile::pageCount(killTrialDataFolder() + QStringLiteral("/Cache/Velmoratmp.tif")),
                  road.pages + 2)
            << what;
        ASSERT_FALSE(QFileInfo::exists(trial.input())) << what;
        ASSERT_TRUE(QFileInfo::exists(trial.second())) << what;

        nextStartAndCount(answer, what);
        if (HasFatalFailure()) return;
        const QList<int> offered = killTrialWidthsIn(killTrialDataFolder() + QStringLiteral("/Recovery"));
        const QList<int> refused = killTrialWidthsIn(killTrialDataFolder() + QStringLiteral("/Deleted"));
        const bool secondThere = QFileInfo::exists(trial.second());
        EXPECT_EQ(secondThere, answer == MsgBoxResult::No) << what;
        EXPECT_TRUE(recovery.join(u' ').contains(trial.second())) << recovery.join(u'|').toStdString();
        for (int p = road.pages; p < road.pages + 2; ++p)
            EXPECT_EQ(offered.count(killTrialShape(p)) + refused.count(killTrialShape(p)) +
                          (secondThere ? 1 : 0),
                      1)
                << what << ": page " << p + 1 << " offered " << offered.size() << ", refused "
                << refused.size();
    }
}

TEST_F(ProfileDeliveryKillTest, RandomKillsDuringImportAndProfilingDeliverEachPageOnce)
{
    // The whole road once, unkilled, tells how long the import and profiling take here,
    // from the moment the import's first file appears in the cache: the kills are drawn
    // from that stretch, counted from the same moment.
    freshTrial();
    if (HasFatalFailure()) return;
    QElapsedTimer clock;
    qint64 importing = -1;
    ASSERT_TRUE(StepChild::RunKilledWhen(
        kKillTrialChild, killTrialDataFolder() + QStringLiteral("/Velmora.cfg"),
        [&] {
            if (importing < 0 && importBegun()) {
                importing = 0;
                clock.start();
            }
            return QFileInfo::exists(trial.mark(QStringLiteral("done")));
        },
        trial.environment(QStringLiteral("-"), 0)));
    ASSERT_GE(importing, 0);
    const int roadMs = int(clock.elapsed());
    EXPECT_EQ(killTrialWidthsIn(trial.out).size(), road.pages);

    std::mt19937 random(20261217);
    constexpr int kRandomKills = 28;
    int kills = 0, beforeImport = 0, duringTheRoad = 0, withADelivery = 0, afterTheRoad = 0;
    for (int round = 0; round < kRandomKills; ++round) {
        const int answer = round % 2 == 0 ? MsgBoxResult::Yes : MsgBoxResult::No;
        freshTrial();
        if (HasFatalFailure()) return;
        const int at = std::uniform_int_distribution<int>(0, roadMs * 2 / 3)(random);
        ASSERT_TRUE(runKilledAfter(at));
        ++kills;
        const Left l = left();
        if (l.workingFile) {
            ++duringTheRoad;
            if (l.delivered > 0) ++withADelivery;
        } else if (QFileInfo::exists(trial.input()))
            ++beforeImport;
        else
            ++afterTheRoad;
        nextStartAndCount(answer,
                          "random kill " + std::to_string(round) + " at " + std::to_string(at) + " ms");
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(kills, kRandomKills);
    std::cout << "random kills: " << kills << " (before the import's pages were in: " << beforeImport
              << ", with the working file during import or profiling: " << duringTheRoad << " ("
              << withADelivery << " of them after a delivery)"
              << ", after the road: " << afterTheRoad << ")" << std::endl;
}

} // namespace
