// The scan session: sessions over the scripted scanner into the working document: refusals,
// the pages-to-scan count, manual duplex for a new document, append and insert, failed
// acquisitions, the replace warning over a separator and the output prompt.

#include "foundation/Trap.h"
#include "capture/CaptureGlobals.h"
#include "capture/ScanImport_Code_Negotiate.h"
#include "forms/JobOutputSettings_Prompt.h"
#include "forms/Job_Form.h"
#include "forms/SelectPages_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/StatusDisplay_Form.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/scan/ScriptedScanner.h"
#include "platform/scan/TwainControl.h"
#include "support/MainFormTestBase.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

// ---- Sessions over the scripted scanner ----------------------------------------------------

namespace {
// A main window whose scanner is a scripted document scanner ("scripted:0", feeder
// selected) and whose current job scans with it, without the clean-up chain.
class ScanSession : public MainFormTestBase
{
protected:
    // The script is filled before the factory is set, and the factory asks for the scanner through
    // scanner(), so a test can still change the script until the window first needs its scanner.
    void SetUp() override
    {
        MainFormTestBase::SetUp();
        // A fatal assertion in the base's SetUp ends just that function, so the failure has to be
        // looked up here before the rest builds on a window that may not exist.
        if (HasFatalFailure()) return;
        script = ScriptedScanner::documentScanner();
        script.values.insert(QStringLiteral("source"), QStringLiteral("ADF Front"));
        // The factory holds a pointer to this fixture, so it must not outlive the test; TearDown
        // replaces it with an empty one.
        Main_Form::setScanBackendFactory([this] { return scanner(); });
        useScanJob(QByteArray());
        // The capture state and the current scanner name are shared by the whole process. They are
        // reset here so that a session of an earlier test cannot decide this one.
        Capture() = CaptureGlobals{};
        ScanImport_Code::ResetCurrentScannerName();
    }
    // The base is torn down first, while the factory and the scanner still exist. After that the
    // factory is emptied, the fixture's share of the scanner is dropped and the capture state goes
    // back to its defaults.
    void TearDown() override
    {
        MainFormTestBase::TearDown();
        Main_Form::setScanBackendFactory({});
        m_scanner.reset();
        Capture() = CaptureGlobals{};
    }
    // The job "Scan" with these keys, and the scripted scanner's feeder without the
    // clean-up chain unless they say otherwise (the first of two equal keys counts).
    void useScanJob(const QByteArray& keys)
    {
        // The caller's keys go in front because the first of two equal keys counts: "Scanner=Gone
        // Scanner 9000" wins over the "Scanner=scripted:0" that follows. The line break at the
        // start ends the caller's last key, so callers need not end it themselves.
        useJob(keys + "\r\nScanner=scripted:0\r\nUseADF=True\r\nImageEnhancementEnabled=0\r\n");
    }
    // The scanner of the window's scanning component: made from the script on first use.
    std::shared_ptr<ScanBackend> scanner()
    {
        // The script is used at the first call and the same scanner is handed out afterwards. A
        // test that changes the script after that point has to call restartWithScript() for the
        // change to count.
        if (!m_scanner) m_scanner = std::make_shared<ScriptedScanner>(script);
        return m_scanner;
    }
    // A new window whose scanner follows the script as it is now.
    void restartWithScript()
    {
        // The old window goes before the new one is built; a plain assignment would construct the
        // second window while the first still lives. Dropping m_scanner in between makes the next
        // scanner() call build from the present script.
        form.reset();
        m_scanner.reset();
        form = std::make_unique<Main_Form>();
    }
    // The texts of the messages shown since the first count requests (only the critical
    // ones: not the load prompts of the scanner's configuration).
    QStringList textsSince(qsizetype first, bool criticalOnly = false) const
    {
        // The value for first is the size of the request list before the step under test, which is
        // also the index of the first new request. The mask drops the other bits of the style, so
        // a critical message with further flags still counts. No new request gives an empty list.
        QStringList texts;
        for (qsizetype i = first; i < boxes.requests().size(); ++i)
            if (!criticalOnly || (boxes.requests()[i].style & 0x70) == MsgBoxStyle::Critical)
                texts << boxes.requests()[i].prompt;
        return texts;
    }
    // Decoded pages of a file.
    static QList<QImage> imagesOf(const QString& path)
    {
        // Pages are numbered from 1. A page that cannot be read fails the test but is still
        // appended, so list positions stay in step with page numbers. The common one-bit format
        // lets images from different files be compared directly.
        QList<QImage> images;
        const int pages = ImageFiles::pageCount(path);
        for (int page = 1; page <= pages; ++page) {
            PixImage image;
            EXPECT_TRUE(ImageFiles::readPage(path, page, &image, nullptr)) << page;
            images.append(image.toQImage().convertToFormat(QImage::Format_Mono));
        }
        return images;
    }
    // The pages of the working file named by the seeds whose pages they are (0 when
    // the page is none of them).
    QList<int> workingSeeds(const QMap<int, QImage>& known) const
    {
        // Pages are matched by exact image equality, so a page that clean-up has altered in a
        // single dot comes out as 0. For the same reason 0 cannot serve as a seed. The map runs in
        // ascending order and the first match wins.
        QList<int> seeds;
        for (const QImage& image : imagesOf(workingFile())) {
            int seed = 0;
            for (auto it = known.begin(); it != known.end() && seed == 0; ++it)
                if (it.value() == image) seed = it.key();
            seeds.append(seed);
        }
        return seeds;
    }
    // Writes bilevel pages of the seeds into one file and remembers each page's image.
    QString pagesFile(const QString& name, const QList<int>& seeds)
    {
        // The images are read back from the written file instead of being taken from the
        // generator, so both sides of a later comparison have gone through the same decoder.
        // Repeating a seed replaces its entry in known.
        const QString path = bilevelTiff(name, seeds);
        const QList<QImage> images = imagesOf(path);
        for (int i = 0; i < seeds.size() && i < images.size(); ++i)
            known.insert(seeds[i], images[i]);
        return path;
    }
    bool asked(const QString& start) const
    {
        // This searches the messages of the whole test, not just those of the last step. Comparing
        // the start alone lets a message end in text that varies, such as a path.
        for (const MsgBoxRequest& r : boxes.requests())
            if (r.prompt.startsWith(start)) return true;
        return false;
    }
    QString boxTexts() const
    {
        QStringList texts;
        for (const MsgBoxRequest& r : boxes.requests())
            texts << r.prompt;
        return texts.join(QStringLiteral(" | "));
    }

    // Tests edit this freely; a scanner that already exists is replaced through
    // restartWithScript().
    ScriptedScanner::Script script;
    // Collects the pages of every pagesFile() call in a test, so documents and feeds need
    // different seeds to be told apart in the result.
    QMap<int, QImage> known;

private:
    // Shared with whoever asked the factory for it, so resetting this member alone does not
    // destroy a scanner that a window still holds.
    std::shared_ptr<ScriptedScanner> m_scanner;
};

// The same with a manual-duplex job: fronts 11, 12, 13 on the first pass (the feeder
// then runs empty), the turned stack gives the backs 23, 22, 21.
class ScanSessionDuplex : public ScanSession
{
protected:
    // The job of the base fixture is replaced by one with the duplex keys. Ten pages are asked for
    // while the tests feed three fronts, so the empty feeder ends the pass, not the page limit.
    void SetUp() override
    {
        ScanSession::SetUp();
        if (HasFatalFailure()) return;
        useScanJob("ScannerHasManualDuplex=True\r\nUseManualDuplex=True\r\nPagesToScan=10\r\n");
    }
    void feed(const QList<int>& fronts, const QList<int>& backs)
    {
        // The empty entries are where the feeder runs empty: one ends the front pass, the other
        // the back pass. The backs are given in the order they are fed, last sheet first, so
        // fronts 11, 12, 13 with backs 23, 22, 21 belong together as 11/21, 12/22 and 13/23.
        script.pages = {pagesFile(QStringLiteral("fronts.tif"), fronts), QString(),
                        pagesFile(QStringLiteral("backs.tif"), backs), QString()};
    }
};
} // namespace

TEST_F(ScanSession, RefusalsChangeNothing)
{
    // The scanner tells whether it is online.
    ScanOption online;
    // The option is reported by the scanner but cannot be set, so its state comes from the
    // script's values, which each case below changes under the same name.
    online.name = Twain::DeviceOptionName(Twain::CAP_DEVICEONLINE);
    online.type = ScanOption::Type::Int;
    online.settable = false;
    script.options.append(online);
    loadBilevel(QStringLiteral("doc.tif"), seeds(2));
    const QList<QByteArray> before = TiffTestFiles::fingerprints(workingFile());
    // The first case is refused because of a job key although the device reports itself online;
    // the second has no extra key and is refused because of the device's own answer.
    const struct
    {
        const char* jobKeys;
        bool online;
        const char* message;
    } cases[] = {
        {"EnableScannerProcessing=False", true,
         "Scanner is offline or unplugged! Please fix the problem and restart Velmora"},
        {"", false,
         "Scanner is offline! Please fix the scanner problem by:\r\n\r\n1. Make sure the scanner is plugged "
         "in"},
    };
    for (const auto& c : cases) {
        script.values.insert(online.name, c.online ? 1.0 : 0.0);
        // The new window is needed for the changed online value to reach the scanner. Document and
        // job are set up again after it, so that each case starts from the same two pages whose
        // fingerprints were taken before the loop.
        restartWithScript();
        loadBilevel(QStringLiteral("doc.tif"), seeds(2));
        useScanJob(c.jobKeys);
        // Counted after the restart, the loading and the choice of the job, so the single expected
        // text can come from StartScanning() alone.
        const qsizetype first = boxes.requests().size();
        // The spy is made inside the loop because the restart has destroyed the previous window
        // together with its scanning component.
        QSignalSpy delivered(&form->twnTwain(), &TwainControl::PostScan);
        EXPECT_FALSE(form->StartScanning(0, 1)) << c.message;
        const QStringList texts = textsSince(first);
        // This has to be a fatal check, as the next line reads the first text and would run past
        // an empty list.
        ASSERT_EQ(texts.size(), 1) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts[0].startsWith(QString::fromUtf8(c.message))) << texts[0].toStdString();
        EXPECT_EQ(boxes.requests().last().style, MsgBoxStyle::Critical);
        EXPECT_EQ(delivered.count(), 0);
        EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), before);
        EXPECT_FALSE(form->doc.mbScanningMode);
        EXPECT_TRUE(form->isDocumentLoaded());
    }
    // The same scanner online scans.
    script.values.insert(online.name, 1.0);
    // The job is still the one of the second case, without extra keys, so it is the online value
    // that now lets the session through.
    script.pages = {pagesFile(QStringLiteral("feed.tif"), {71})};
    restartWithScript();
    QSignalSpy delivered(&form->twnTwain(), &TwainControl::PostScan);
    EXPECT_TRUE(form->StartScanning(0, 1));
    EXPECT_EQ(delivered.count(), 1);
}

TEST_F(ScanSession, ScannerNotAmongTheSourcesIsRefusedAndLeavesNone)
{
    // This key stands before the fixture's own Scanner key and therefore wins, naming a source
    // that the scripted scanner does not offer.
    useScanJob("Scanner=Gone Scanner 9000");
    loadBilevel(QStringLiteral("doc.tif"), seeds(2));
    const QList<QByteArray> before = TiffTestFiles::fingerprints(workingFile());
    EXPECT_FALSE(form->StartScanning(0, 1));
    // The list is counted from the start of the test, so this also shows that choosing the job and
    // loading the document raised no message.
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt,
              QStringLiteral("Invalid scanner selected!. Please select a valid scanner!"));
    EXPECT_EQ(ScanImport_Code::GetCurrentScannerName(), QStringLiteral("NONE"));
    // The job keeps the scanner it names; the control's own source does not replace it.
    EXPECT_EQ(RequireSettings().CurrentJob()->Scanner(), QStringLiteral("Gone Scanner 9000"));
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), before);
}

TEST_F(ScanSession, PagesToScanBelowOneStillScansOnePageAndKeepsTheRange)
{
    // Five sheets are more than two sessions of one page can use up, so a count of 1 comes from
    // the page limit and not from an empty feeder.
    script.pages = {pagesFile(QStringLiteral("feed.tif"), {31, 32, 33, 34, 35})};
    // The value 7 differs from both requests and from the one page that is scanned, so an
    // overwritten count would show whichever of them was stored.
    form->doc.mnNumPages = 7;
    for (int pages : {0, -3}) {
        // A new spy for each turn starts at zero; a shared one would show 2 after the second
        // session.
        QSignalSpy delivered(&form->twnTwain(), &TwainControl::PostScan);
        EXPECT_TRUE(form->StartScanning(0, pages)) << boxTexts().toStdString();
        EXPECT_EQ(delivered.count(), 1) << pages;
        EXPECT_EQ(form->doc.mnNumPages, 7) << pages;
        EXPECT_FALSE(form->doc.mbScanningMode);
    }
}

TEST_F(ScanSession, FailedAcquisitionShowsItsCodeUnlessCancelled)
{
    const struct
    {
        ScanStatus failure;
        const char* message; // empty: no message
    } cases[] = {
        {ScanStatus::Jammed, "Unable to acquire.  Error code is:20"},
        {ScanStatus::CoverOpen, "Unable to acquire.  Error code is:24"},
        {ScanStatus::Cancelled, ""},
    };
    for (const auto& c : cases) {
        script.pages = {pagesFile(QStringLiteral("feed.tif"), {41, 42, 43})};
        // The second of the three sheets fails, so one page has already been delivered when the
        // session breaks off.
        script.failReadAt = 2;
        script.readFailure = c.failure;
        restartWithScript();
        const qsizetype first = boxes.requests().size();
        // The result is true even for a jam: it tells that the session was started, not that the
        // pages arrived. The failure itself has to be read from the messages.
        EXPECT_TRUE(form->StartScanning(0, 3)) << c.message;
        // Joining an empty list gives an empty string, so one comparison covers the cancelled case
        // too. A second message would add a separator and fail the check.
        EXPECT_EQ(textsSince(first).join(u'|'), QString::fromUtf8(c.message));
        EXPECT_FALSE(form->doc.mbScanningMode);
        EXPECT_FALSE(form->doc.IsBusy);
        EXPECT_FALSE(QFileInfo::exists(RequireUserSettings().TempFilePath(7)))
            << "the finishing call stores the pages";
    }
}

TEST_F(ScanSession, ReplacingASeparatorAsksFirst)
{
    form->gxLoadImageFile(pagesFile(QStringLiteral("doc.tif"), {1, 2, 3, 4, 5}), QString(), 1, false, true);
    ASSERT_TRUE(form->isDocumentLoaded());
    Collection separators;
    // Page 3 is made the separator, so the two ranges below fall on either side of the rule: pages
    // 2 and 3 touch it, pages 4 and 5 do not.
    separators.Add(3, QStringLiteral("3"));
    Pages_Code::SetSeparatorPages(std::move(separators));
    const QList<QByteArray> before = TiffTestFiles::fingerprints(workingFile());
    script.pages = {pagesFile(QStringLiteral("feed.tif"), {51, 52})};
    form->doc.ActionName = QStringLiteral("REPLACE");
    boxes.queueAnswer(MsgBoxResult::Cancel);
    QSignalSpy delivered(&form->twnTwain(), &TwainControl::PostScan);
    // Starting at page 2 with two pages covers 2 and 3. The queued Cancel answers the warning, and
    // the session ends before a sheet is drawn, which leaves 51 and 52 for the second attempt.
    EXPECT_FALSE(form->StartScanning(2, 2));
    ASSERT_FALSE(boxes.requests().isEmpty());
    EXPECT_EQ(
        boxes.requests()[0].prompt,
        QStringLiteral("WARNING: One (or more) of the pages that you have selected to replace is a separator "
                       "page - this will merge 2 (or more) documents - Continue?"));
    EXPECT_EQ(delivered.count(), 0);
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), before);
    EXPECT_FALSE(form->doc.mbScanningMode);

    // A range without the separator is scanned without the question.
    const qsizetype asked = boxes.requests().size();
    // The action is still REPLACE from above. Start 4 with two pages replaces 4 and 5, so 1, 2, 3,
    // 4, 5 becomes 1, 2, 3, 51, 52. In this test the name asked is a local count that hides the
    // fixture's method.
    EXPECT_TRUE(form->StartScanning(4, 2));
    EXPECT_EQ(textsSince(asked, true), QStringList()) << boxTexts().toStdString();
    EXPECT_EQ(delivered.count(), 2);
    EXPECT_EQ(workingSeeds(known), (QList<int>{1, 2, 3, 51, 52}));
}

TEST_F(ScanSession, OutputPromptGivesTheRunItsFolderNameAndNumber)
{
    useScanJob("PromptForJobOutputSettings=True\r\nImageBaseFileName=Letter_\r\nImageBaseNumber=7");
    const QString folder = tmp.file(QStringLiteral("out"));
    QDir().mkpath(folder); // a missing one is offered for creation first
    QStringList shown;
    int answer = QDialog::Rejected;
    // One hook serves both runs: it captures answer by reference, so changing that variable later
    // switches from cancelling to filling in the form. Windows other than the prompt are rejected.
    MsgBoxTesting::setModalHook([&](QWidget& window) {
        auto* prompt = qobject_cast<JobOutputSettings_Prompt*>(&window);
        if (!prompt) return int(QDialog::Rejected);
        // The fields are recorded before anything is typed, so shown holds what the prompt offered
        // and not what the test entered.
        shown << prompt->DefaultOutputFolder_TextBox->text() << prompt->ImageBaseFilename_TextBox->text()
              << prompt->ImageNextNumber_TextBox->text();
        if (answer == QDialog::Rejected) return int(QDialog::Rejected);
        prompt->DefaultOutputFolder_TextBox->setText(folder);
        prompt->ImageBaseFilename_TextBox->setText(QStringLiteral("Invoice_"));
        // A number that is not one is refused with a message, and the prompt stays.
        prompt->ImageNextNumber_TextBox->setText(QStringLiteral("twelve"));
        // The first click must leave the prompt unaccepted because of the word in the number
        // field; the second, with 12, decides the result the hook returns.
        prompt->OK_Button->click();
        EXPECT_TRUE(prompt->result() != QDialog::Accepted);
        prompt->ImageNextNumber_TextBox->setText(QStringLiteral("12"));
        prompt->OK_Button->click();
        return prompt->result();
    });
    JobSettings_Class* job = RequireSettings().CurrentJob();
    // Taken before the prompt runs, because an accepted prompt writes the new folder into this
    // same job object.
    const QString storedFolder = job->DefOutputDirectory();

    // Cancelled: nothing is scanned.
    QSignalSpy delivered(&form->twnTwain(), &TwainControl::PostScan);
    script.pages = {pagesFile(QStringLiteral("feed.tif"), {61})};
    EXPECT_FALSE(form->StartScanning(0, 1));
    EXPECT_EQ(shown, (QStringList{storedFolder, QStringLiteral("Letter_"), QStringLiteral("7")}));
    EXPECT_EQ(delivered.count(), 0);

    answer = QDialog::Accepted;
    // The prompt is called directly here, without a session, so the job's values can be checked
    // without scanning a page.
    EXPECT_TRUE(form->PromptForJobOutputSettings());
    EXPECT_TRUE(asked(QStringLiteral("The next number must be a whole number")));
    EXPECT_EQ(job->DefOutputDirectory(), folder);
    EXPECT_EQ(job->ImageBaseFilename(), QStringLiteral("Invoice_"));
    EXPECT_EQ(job->ImageBaseNumber(), 12);
    // The stored job keeps its own values.
    useScanJob("PromptForJobOutputSettings=True\r\nImageBaseFileName=Letter_\r\nImageBaseNumber=7");
    // The job is fetched again because the pointer above was taken before the settings were chosen
    // anew.
    EXPECT_EQ(RequireSettings().CurrentJob()->ImageBaseNumber(), 7);

    // With a document shown the prompt is not asked.
    loadBilevel(QStringLiteral("doc.tif"), seeds(1));
    // The list still holds the texts of the two earlier prompts and must be emptied for the check
    // to mean that no third one opened.
    shown.clear();
    EXPECT_TRUE(form->PromptForJobOutputSettings());
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(ScanSession, JobRunReadsAChangedScannerFirstThenScansOnePage)
{
    // Both keys work against each other on purpose: five pages are asked for, but without the
    // feeder the session must stop after one. UseADF=False wins over the fixture's True because it
    // comes first.
    useScanJob("UseADF=False\r\nPagesToScan=5");
    script.pages = {pagesFile(QStringLiteral("feed.tif"), {81, 82, 83})};
    // Both folders are created beforehand so that the run does not depend on how a missing folder
    // is handled.
    QDir().mkpath(RequireSettings().CurrentJob()->DefInputDirectory());
    QDir().mkpath(RequireSettings().CurrentJob()->DefOutputDirectory());
    // A flag shared by the whole process; the run must both act on it, seen in detectScannerFirst,
    // and clear it once the scanner has been read.
    Startup().ScannerChanged = true;
    QSignalSpy delivered(&form->twnTwain(), &TwainControl::PostScan);
    EXPECT_TRUE(form->StartJob(QStringLiteral("Scan")));
    EXPECT_TRUE(form->lastJobRun().detectScannerFirst);
    EXPECT_FALSE(Startup().ScannerChanged) << "the capabilities were read";
    EXPECT_EQ(delivered.count(), 1) << "without the feeder a session of one page";
    EXPECT_FALSE(asked(QStringLiteral("Error detecting scanner"))) << boxTexts().toStdString();
}

TEST_F(ScanSessionDuplex, BacksGoBetweenTheFronts)
{
    // The backs must come out turned back into sheet order and interleaved. An append takes no
    // page number, while the insertion with first page 2 leaves page 1 in front and moves 2 and 3
    // behind the six scanned pages.
    const struct
    {
        const char* name;
        QString action;
        int documentPages; // 0: no document
        int firstPage;
        QList<int> expected;
    } cases[] = {
        {"new document", QString(), 0, 0, {11, 21, 12, 22, 13, 23}},
        {"append", QStringLiteral("APPEND"), 2, 0, {1, 2, 11, 21, 12, 22, 13, 23}},
        {"insert before page 2", QStringLiteral("INSERT"), 3, 2, {1, 11, 21, 12, 22, 13, 23, 2, 3}},
    };
    for (const auto& c : cases) {
        // The feed is set again for each case, before the restart, so every window gets a full
        // stack of fronts and backs.
        feed({11, 12, 13}, {23, 22, 21});
        restartWithScript();
        if (c.documentPages > 0) {
            QList<int> pages;
            for (int i = 1; i <= c.documentPages; ++i)
                pages << i;
            const QString path = pagesFile(QStringLiteral("doc.tif"), pages);
            form->gxLoadImageFile(path, QString(), 1, false, true);
            ASSERT_TRUE(form->isDocumentLoaded()) << c.name;
        }
        form->doc.ActionName = c.action;
        const qsizetype first = boxes.requests().size();
        EXPECT_TRUE(form->StartScanning(c.firstPage, 10)) << c.name;
        EXPECT_TRUE(textsSince(first, true).isEmpty())
            << c.name << ": " << textsSince(first).join(u'|').toStdString();
        EXPECT_EQ(workingSeeds(known), c.expected) << c.name;
        EXPECT_TRUE(form->isDocumentLoaded()) << c.name;
        EXPECT_FALSE(Capture().ManualDuplexBackPass && form->doc.mbScanningMode) << c.name;
        EXPECT_FALSE(StatusDisplay_Form::loaded()) << c.name;
    }
}

TEST_F(ScanSessionDuplex, UnequalPassesOrAFailedPassRestoreThePagesBeforeTheSession)
{
    // A failReadAt of 0 lets each read succeed. The value 6 hits the second back because the empty
    // feeder counts as a read: fronts are reads 1 to 3, the empty feeder is 4, and the backs begin
    // at 5.
    const struct
    {
        const char* name;
        int documentPages;
        QList<int> backs;
        int failReadAt;
        QStringList messages;
    } cases[] = {
        {"append, two backs for three fronts",
         2,
         {22, 21},
         0,
         {QStringLiteral("Scan Front Count != Scan Back Count, the pages will be deleted")}},
        {"new document, two backs for three fronts",
         0,
         {22, 21},
         0,
         {QStringLiteral("Scan Front Count != Scan Back Count, the pages will be deleted")}},
        {"append, a jam on the second back",
         2,
         {23, 22, 21},
         6,
         {QStringLiteral("Unable to acquire.  Error code is:20"),
          QStringLiteral("Incomplete Manual Duplex Scan - restoring pages to prescan state!")}},
        {"new document, a jam on the second front",
         0,
         {23, 22, 21},
         2,
         {QStringLiteral("Unable to acquire.  Error code is:20"),
          QStringLiteral("Incomplete Manual Duplex Scan - restoring pages to prescan state!")}},
    };
    for (const auto& c : cases) {
        feed({11, 12, 13}, c.backs);
        script.failReadAt = c.failReadAt;
        // Set for all cases, but it has an effect just where failReadAt names a read.
        script.readFailure = ScanStatus::Jammed;
        restartWithScript();
        // This is the state to be restored. It stays empty for a new document, where the working
        // file must be gone afterwards instead of holding no pages.
        QList<int> before;
        if (c.documentPages > 0) {
            for (int i = 1; i <= c.documentPages; ++i)
                before << i;
            form->gxLoadImageFile(pagesFile(QStringLiteral("doc.tif"), before), QString(), 1, false, true);
            form->doc.ActionName = QStringLiteral("APPEND");
        } else {
            form->doc.ActionName.clear();
        }
        const qsizetype first = boxes.requests().size();
        EXPECT_TRUE(form->StartScanning(0, 10)) << c.name;
        EXPECT_EQ(textsSince(first, true), c.messages) << c.name;
        if (before.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(workingFile())) << c.name;
            EXPECT_FALSE(form->isDocumentLoaded()) << c.name;
        } else {
            EXPECT_EQ(workingSeeds(known), before) << c.name;
        }
        // The restored pages count as the starting state, so the session must leave nothing to
        // undo.
        EXPECT_FALSE(form->menus->button(QStringLiteral("UndoAll"))->isEnabled()) << c.name;
        EXPECT_FALSE(form->doc.mbScanningMode) << c.name;
    }
}

TEST_F(ScanSession, ScanMenuOpensTheJobWindowWithItsActionAndPage)
{
    form->gxLoadImageFile(pagesFile(QStringLiteral("doc.tif"), {1, 2, 3, 4, 5}), QString(), 1, false, true);
    ASSERT_TRUE(form->isDocumentLoaded());
    form->mnPopupThumb = 2; // the popup menu of the second thumbnail
    // The feeder's pages (the window reads the scanner when it opens, so it is made now).
    script.pages = {pagesFile(QStringLiteral("feed.tif"), {91, 92})};
    struct Seen
    {
        QString windowAction, documentAction, start, pages;
    };
    QList<Seen> seen;
    bool scan = false;
    // The hook notes the action twice, from the window and from the document, because the two are
    // set separately and must agree while the window is open. It presses Scan once the scan flag
    // is set.
    MsgBoxTesting::setModalHook([&](QWidget& window) {
        auto* job = qobject_cast<Job_Form*>(&window);
        if (!job) return int(QDialog::Rejected);
        seen.append({job->ActionName(), form->doc.ActionName, job->StartingPage_TextBox->text(),
                     job->PagesToScan_TextBox->text()});
        if (scan) job->Scan_Button->click();
        return job->result() == QDialog::Accepted ? job->result() : int(QDialog::Rejected);
    });
    // The popup's page 2 is offered as the start for items 2, 3 and 4, while item 0 uses the page
    // in view, which is 1. Item 2 opens without an action name.
    const struct
    {
        int item;
        Seen expected;
    } cases[] = {
        {2, {QString(), QString(), QStringLiteral("2"), QStringLiteral("1")}},
        {3, {QStringLiteral("INSERT"), QStringLiteral("INSERT"), QStringLiteral("2"), QStringLiteral("1")}},
        {4, {QStringLiteral("REPLACE"), QStringLiteral("REPLACE"), QStringLiteral("2"), QStringLiteral("1")}},
        // New Document with a document shown: the page in view.
        {0, {QString(), QString(), QStringLiteral("1"), QStringLiteral("1")}},
    };
    for (const auto& c : cases) {
        seen.clear();
        form->mnuScan_Click(c.item);
        ASSERT_EQ(seen.size(), 1) << c.item;
        EXPECT_EQ(seen[0].windowAction, c.expected.windowAction) << c.item;
        EXPECT_EQ(seen[0].documentAction, c.expected.documentAction) << c.item;
        EXPECT_EQ(seen[0].start, c.expected.start) << c.item;
        EXPECT_EQ(seen[0].pages, c.expected.pages) << c.item;
        // The action must not outlast the window, or a cancelled INSERT would colour the next
        // session.
        EXPECT_TRUE(form->doc.ActionName.isEmpty()) << c.item;
    }
    EXPECT_EQ(workingSeeds(known), (QList<int>{1, 2, 3, 4, 5})) << "cancelled: nothing scanned";

    // Scan in the window inserts the page before the popup's page.
    scan = true;
    // The window offers one page, so of the two sheets in the feeder 91 alone is inserted, before
    // page 2.
    form->menus->mnuInsertSelected->trigger();
    EXPECT_EQ(workingSeeds(known), (QList<int>{1, 91, 2, 3, 4, 5}));
    EXPECT_TRUE(form->doc.ActionName.isEmpty());
}

TEST_F(ScanSession, WithoutTheBatchInterfaceInsertAndReplaceAskForThePagesFirst)
{
    useSettings("Use Batch Scanning Interface=False", QByteArray());
    // Two sheets for each session.
    script.pages = {pagesFile(QStringLiteral("feed.tif"), {91, 92}), QString(),
                    pagesFile(QStringLiteral("feed2.tif"), {93, 94}), QString()};
    form->gxLoadImageFile(pagesFile(QStringLiteral("doc.tif"), {1, 2, 3, 4, 5}), QString(), 1, false, true);
    ASSERT_TRUE(form->isDocumentLoaded());
    form->picThumb_Click(2); // page 3 is the last selected thumbnail
    struct Answer
    {
        bool ok = true;
        int32_t first = 0, last = 0;
    } answer;
    QStringList asked;
    // The hook records the title and the two numbers as offered, then cancels or enters the
    // prepared answer. The local list asked hides the fixture's method of that name.
    MsgBoxTesting::setModalHook([&](QWidget& window) {
        auto* pages = qobject_cast<SelectPages_Form*>(&window);
        if (!pages) return int(QDialog::Rejected);
        asked << QStringLiteral("%1 %2-%3")
                     .arg(pages->windowTitle())
                     .arg(pages->FirstPage_UpDown->Value())
                     .arg(pages->LastPage_UpDown->Value());
        if (!answer.ok) {
            pages->Cancel_Button->click();
            return int(QDialog::Rejected);
        }
        pages->FirstPage_UpDown->setValue(answer.first);
        pages->LastPage_UpDown->setValue(answer.last);
        pages->OK_Button->click();
        return int(QDialog::Accepted);
    });
    // Cancelled: nothing is scanned.
    answer.ok = false;
    QSignalSpy delivered(&form->twnTwain(), &TwainControl::PostScan);
    form->mnuInsertSelected_Click();
    EXPECT_EQ(delivered.count(), 0);
    // Insert before page 2; the feeder's two sheets.
    answer = {true, 2, 1};
    // For an insertion the second number is not the end of a range: the form offers 3-1, and the
    // answer 2-1 still takes both sheets of the feeder.
    form->mnuInsertSelected_Click();
    EXPECT_EQ(form->doc.ActionName, QStringLiteral("INSERT"));
    // The personal job runs the clean-up chain, so the scanned pages (0) are not the
    // feeder's pages bit for bit.
    EXPECT_EQ(workingSeeds(known), (QList<int>{1, 0, 0, 2, 3, 4, 5}));
    // Replace pages 4 and 5 (old pages 2 and 3).
    answer = {true, 4, 5};
    form->mnuReplaceSelected_Click();
    EXPECT_EQ(form->doc.ActionName, QStringLiteral("REPLACE"));
    // The answer 4 to 5 counts both ends: 5 - 4 + 1 = 2 pages.
    EXPECT_EQ(form->doc.mnNumPages, 2);
    EXPECT_EQ(workingSeeds(known), (QList<int>{1, 0, 0, 0, 0, 4, 5}));
    // The cancelled attempt adds nothing, and the insertion and the replacement deliver two pages
    // each.
    EXPECT_EQ(delivered.count(), 4);
    ASSERT_EQ(asked.size(), 3);
    EXPECT_TRUE(asked[0].endsWith(QStringLiteral(" 3-1"))) << asked[0].toStdString();
    EXPECT_TRUE(asked[1].endsWith(QStringLiteral(" 3-1"))) << asked[1].toStdString();
}

TEST_F(ScanSession, SummaryCountsTheBlankPagesTheSessionDeleted)
{
    // These keys come before the fixture's, so the clean-up chain that it normally switches off
    // runs here.
    useScanJob("ImageEnhancementEnabled=4\r\nIEDeleteBlankPages=True\r\nDisplayScanCount=True");
    // Ten sheets, the third and the eighth blank.
    const QString feed = pagesFile(QStringLiteral("feed.tif"), {1, 2, 4, 5, 6, 7, 9, 10});
    const QString blank = tmp.file(QStringLiteral("blank.tif"));
    PixImage white = PixImage::blank(1700, 2200, 1, Qt::white);
    white.setResolution(200, 200);
    ASSERT_TRUE(ImageFiles::writePage(blank, white, ImageFiles::PageTags(), ImageFiles::SaveOptions()));
    // The suffix after # picks one page of a file. With the blank file at places 3 and 8, the
    // eight seeds 1, 2, 4, 5, 6, 7, 9 and 10 each stand at the place of their own number.
    script.pages = {feed + QStringLiteral("#1"),
                    feed + QStringLiteral("#2"),
                    blank,
                    feed + QStringLiteral("#3"),
                    feed + QStringLiteral("#4"),
                    feed + QStringLiteral("#5"),
                    feed + QStringLiteral("#6"),
                    blank,
                    feed + QStringLiteral("#7"),
                    feed + QStringLiteral("#8")};
    EXPECT_TRUE(form->StartScanning(0, 10));
    ASSERT_FALSE(boxes.requests().isEmpty());
    EXPECT_EQ(boxes.requests().last().prompt,
              QStringLiteral("10 Pages Scanned. \r\n2 Blank Pages Deleted. \r\n\r\n8 Pages Retained. "));
    EXPECT_EQ(boxes.requests().last().style, MsgBoxStyle::Information);
    // Only the number of pages is compared, since clean-up may change the images: ten sheets less
    // two blanks leave eight.
    EXPECT_EQ(ImageFiles::pageCount(workingFile()), 8);
    EXPECT_FALSE(Capture().CaptureInProgress);
}

TEST_F(ScanSession, ToolbarButtonsAndTheInsertKeyStartTheirCommands)
{
    form->gxLoadImageFile(pagesFile(QStringLiteral("doc.tif"), {1, 2, 3}), QString(), 1, false, true);
    ASSERT_TRUE(form->isDocumentLoaded());
    QStringList actions;
    MsgBoxTesting::setModalHook([&](QWidget& window) {
        if (auto* job = qobject_cast<Job_Form*>(&window)) actions << job->ActionName();
        return int(QDialog::Rejected);
    });
    // The window is rejected each time, so all four commands run against the same three pages.
    // ScanAppend opens the window with an empty action, just like ScanNew.
    for (const char* key : {"ScanNew", "ScanAppend", "ScanInsert", "ScanReplace"})
        form->tbrToolbar_ButtonClick(QString::fromLatin1(key));
    EXPECT_EQ(actions,
              (QStringList{QString(), QString(), QStringLiteral("INSERT"), QStringLiteral("REPLACE")}));
    EXPECT_FALSE(form->doc.IsBusy);

    // Insert: New Document once per press; a held key or a second press before the key
    // goes up does not open it again.
    actions.clear();
    EXPECT_TRUE(form->Form_KeyDown(Qt::Key_Insert, Qt::NoModifier));
    DropResult(form->Form_KeyDown(Qt::Key_Insert, Qt::NoModifier, true), "what a held key does is seen in the actions");
    // The press is reported as handled although no window opens, so the return value alone cannot
    // tell the two apart; the count of actions does.
    EXPECT_TRUE(form->Form_KeyDown(Qt::Key_Insert, Qt::NoModifier));
    EXPECT_EQ(actions.size(), 1);
    // Stands in for the key going up, after which the next press opens the window again.
    form->ClearOneShotKeyFlags();
    EXPECT_TRUE(form->Form_KeyDown(Qt::Key_Insert, Qt::NoModifier));
    EXPECT_EQ(actions.size(), 2);
}

TEST_F(ScanSession, ScannersOwnDialogSessionRefusesWithoutAScannerOrSession)
{
    useSettings("Use Batch Scanning Interface=False", QByteArray());
    // The first case offers no source at all but would open without error; the second offers the
    // source and fails on opening. Each message therefore has a single cause.
    const struct
    {
        QStringList sources;
        ScanStatus openFailure;
        const char* message;
    } cases[] = {
        {{},
         ScanStatus::Good,
         "You do not appear to have any TWAIN compatible scanners installed on your system!"},
        {{QStringLiteral("scripted:0")},
         ScanStatus::DeviceBusy,
         "Unable to communicate with the selected scanner.  Please check your scanner, or select another "
         "one."},
    };
    for (const auto& c : cases) {
        script.sourceNames = c.sources;
        script.openFailure = c.openFailure;
        script.pages = {pagesFile(QStringLiteral("feed.tif"), {95})};
        restartWithScript();
        const qsizetype first = boxes.requests().size();
        QSignalSpy delivered(&form->twnTwain(), &TwainControl::PostScan);
        // With the batch interface off, this item starts the session straight away instead of
        // opening the job window, so the messages come from the scanner's own path.
        form->mnuScan_Click(2);
        EXPECT_EQ(textsSince(first), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(delivered.count(), 0);
        EXPECT_FALSE(form->isDocumentLoaded());
        // The lock is a count, so a refusal that returned early without giving it back would leave
        // it above zero.
        EXPECT_EQ(form->IsProcessingLocked, 0) << "the lock is given back";
    }
    // A working scanner: the appended page becomes the document, the job takes the
    // control's source as its scanner.
    script.sourceNames = {QStringLiteral("scripted:0")};
    script.openFailure = ScanStatus::Good;
    restartWithScript();
    form->mnuScan_Click(2);
    EXPECT_EQ(form->doc.ActionName, QStringLiteral("APPEND"));
    EXPECT_EQ(ImageFiles::pageCount(workingFile()), 1);
    EXPECT_TRUE(form->isDocumentLoaded());
    EXPECT_TRUE(form->doc.SourceIsScan);
    EXPECT_EQ(form->statusPanelText(Main_Form::StatusPanel::Source), QStringLiteral("Scanner: scripted:0"));
}

TEST_F(ScanSession, PagesAnEarlierBatchCouldNotStoreAreMovedAsideNotDeleted)
{
    // An earlier batch left two pages it could not store in the session page file.
    const QString sessionFile = RequireUserSettings().TempFilePath(7);
    const QString leftOver = pagesFile(QStringLiteral("leftover.tif"), {61, 62});
    ASSERT_TRUE(QFile::copy(leftOver, sessionFile));
    // Read before the session, because the file is moved away during it and its place is needed
    // for the new pages.
    const QList<QImage> before = imagesOf(sessionFile);
    script.pages = {pagesFile(QStringLiteral("feed.tif"), {31, 32})};

    EXPECT_TRUE(form->StartScanning(0, 2)) << boxTexts().toStdString();

    const QStringList kept = QDir(cacheFolder()).entryList({QStringLiteral("Unstored scan pages *.tif")});
    ASSERT_EQ(kept.size(), 1) << boxTexts().toStdString();
    // The kept pages are compared image by image, so a file that was merely created under the
    // expected name would not pass.
    EXPECT_EQ(imagesOf(cacheFolder() + u'/' + kept[0]), before);
    EXPECT_TRUE(asked(QStringLiteral("Scanned pages that could not be stored earlier were moved to ")));
    EXPECT_EQ(workingSeeds(known), (QList<int>{31, 32}));
}

// The scanner's pages arrive while the page in view holds an edit that cannot be written
// back (a folder stands where the write-back's one-page file goes): they are not stored over
// it. The operator is told once, the edit stays in view, the document keeps its pages, and
// the scanned pages wait in the session page file.
TEST_F(ScanSession, ScannedPagesWaitWhenTheEditInViewCannotBeWrittenBack)
{
    form->gxLoadImageFile(pagesFile(QStringLiteral("doc.tif"), {1, 2, 3}), QString(), 1, false, true);
    ASSERT_TRUE(form->isDocumentLoaded());
    // Kept from before the turn, so that the swapped width and height can later prove that the
    // edit is still in view.
    const QSize before(form->picImageControl.width(), form->picImageControl.height());
    form->menus->mnuRotate[1]->trigger(); // "+90" on page 1
    ASSERT_TRUE(form->doc.mbChanged);
    const QString writeBack = RequireUserSettings().TempFilePath(2);
    ASSERT_TRUE(QDir().mkpath(writeBack));
    // The file inside keeps the folder from being empty, so a plain removal of the directory fails
    // and the place stays blocked.
    QFile held(QDir(writeBack).filePath(QStringLiteral("held")));
    ASSERT_TRUE(held.open(QIODevice::WriteOnly));

    script.pages = {pagesFile(QStringLiteral("feed.tif"), {91, 92})};
    MsgBoxTesting::setModalHook([&](QWidget& window) {
        auto* job = qobject_cast<Job_Form*>(&window);
        if (!job) return int(QDialog::Rejected);
        // Two pages are scanned so that the single message checked below shows the operator is
        // told once for the session, not once per page.
        job->PagesToScan_TextBox->setText(QStringLiteral("2"));
        job->Scan_Button->click();
        return job->result();
    });
    const qsizetype first = boxes.requests().size();
    form->mnPopupThumb = 2;
    form->menus->mnuInsertSelected->trigger();

    const QStringList told = textsSince(first, true);
    ASSERT_EQ(told.size(), 1) << boxTexts().toStdString();
    EXPECT_TRUE(told.front().startsWith(
        QStringLiteral("The changes to the page in view could not be written into the document")));
    const QString sessionFile = RequireUserSettings().TempFilePath(7);
    EXPECT_TRUE(told.front().contains(sessionFile)) << told.front().toStdString();
    EXPECT_EQ(workingSeeds(known), (QList<int>{1, 2, 3}));
    EXPECT_TRUE(form->doc.mbChanged);
    // A turn by 90 degrees swaps width and height. Together with the unchanged pages in the
    // working file, this shows that the edit was neither written nor thrown away.
    EXPECT_EQ(QSize(form->picImageControl.width(), form->picImageControl.height()), before.transposed());
    // Both scanned pages must still be there, since the message names this file as the place where
    // they wait.
    EXPECT_EQ(ImageFiles::pageCount(sessionFile), 2);
}
