// The scan session: its rules (manual-duplex interleave, start position, failures, the
// summary), and sessions over the scripted scanner into the working document: refusals,
// the pages-to-scan count, manual duplex for a new document, append and insert, failed
// acquisitions, the replace warning over a separator and the output prompt.

#include "capture/CaptureGlobals.h"
#include "capture/ScanImport_Code_Negotiate.h"
#include "forms/JobOutputSettings_Prompt.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Main_FormScanSessionRules.h"
#include "mainwindow/StatusDisplay_Form.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/scan/ScriptedScanner.h"
#include "platform/scan/TwainControl.h"
#include "support/MainFormTestBase.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace SSR = Main_FormScanSessionRules;

// ---- Rules ------------------------------------------------------------------------------

TEST(ScanSessionRules, InterleavePutsEachBackAfterItsFront)
{
    const struct
    {
        int pageCount, firstFront, fronts;
        QList<int> order;
    } cases[] = {
        // New document, three sheets: F1 F2 F3 B3 B2 B1 -> F1 B1 F2 B2 F3 B3.
        {6, 1, 3, {1, 6, 2, 5, 3, 4}},
        // Appended after two pages.
        {6, 3, 2, {1, 2, 3, 6, 4, 5}},
        // Inserted before page 2 of three: the old pages 2 and 3 stay behind the backs.
        {7, 2, 2, {1, 2, 5, 3, 4, 6, 7}},
        {2, 1, 1, {1, 2}},
        // The file does not hold both passes there, or nothing was scanned.
        {5, 1, 3, {}},
        {4, 0, 2, {}},
        {4, 1, 0, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SSR::InterleavedPageOrder(c.pageCount, c.firstFront, c.fronts), c.order)
            << c.pageCount << " pages, fronts from " << c.firstFront;
    // The first front follows the pages counted for an append or a new document, and is
    // the first page itself for insert and replace.
    EXPECT_EQ(SSR::FirstFrontPage(QString(), 0), 1);
    EXPECT_EQ(SSR::FirstFrontPage(QStringLiteral("APPEND"), 4), 5);
    EXPECT_EQ(SSR::FirstFrontPage(QStringLiteral("INSERT"), 4), 4);
    EXPECT_EQ(SSR::FirstFrontPage(QStringLiteral("REPLACE"), 4), 4);
}

TEST(ScanSessionRules, StartPositionAndFirstNewPage)
{
    EXPECT_EQ(SSR::StartPosition(3, QStringLiteral("Pages: 12")), 3);
    EXPECT_EQ(SSR::StartPosition(0, QStringLiteral("Pages: 12")), 12);
    EXPECT_EQ(SSR::StartPosition(0, QString()), 0);
    EXPECT_EQ(SSR::StartPosition(0, QStringLiteral("Pages: ")), 0);
    EXPECT_EQ(SSR::FirstNewPageIndex(QStringLiteral("INSERT"), 3, 9), 2);
    EXPECT_EQ(SSR::FirstNewPageIndex(QStringLiteral("REPLACE"), 0, 9), 0);
    EXPECT_EQ(SSR::FirstNewPageIndex(QStringLiteral("APPEND"), 3, 9), 9);
    EXPECT_EQ(SSR::FirstNewPageIndex(QString(), 0, 0), 0);
}

TEST(ScanSessionRules, AcquisitionFailuresByConditionCodeAndSource)
{
    using F = SSR::AcquireFailure;
    const QString other = QStringLiteral("Scanner: scripted:0");
    const QString dr3020 = QStringLiteral("Scanner: CFM-TWAIN DR-3020");
    const QString canon = QStringLiteral("Scanner: Canon DR-5080C TWAIN");
    const struct
    {
        int code, number;
        QString source;
        F outcome;
    } cases[] = {
        {0, 1001, dr3020, F::Ignore},         {0, 1001, other, F::EndQuietly},
        {0, 1000, other, F::EndQuietly}, // a cancel
        {5, 1001, canon, F::IgnoreLogged},    {5, 1001, other, F::EndQuietly},
        {11, 1001, other, F::IgnoreLogged},   {20, 1001, other, F::EndWithMessage},
        {29, 1001, canon, F::EndWithMessage}, {20, 1000, other, F::EndQuietly}, // cancelled by the operator
    };
    for (const auto& c : cases)
        EXPECT_EQ(SSR::ClassifyAcquireFailure(c.code, c.number, c.source), c.outcome)
            << c.code << " " << c.number << " " << c.source.toStdString();
    EXPECT_EQ(SSR::UnableToAcquireText(20), QStringLiteral("Unable to acquire.  Error code is:20"));
    EXPECT_EQ(
        SSR::OvercomeLogText(5),
        QStringLiteral("TWAIN source encountered an error 5 , but it was able to overcome the error itself"));
    EXPECT_EQ(
        SSR::OvercomeLogText(11),
        QStringLiteral("TWAIN source encountered an error 11, but it was able to overcome the error itself"));
}

TEST(ScanSessionRules, SummaryCountsScannedDeletedAndRetainedPages)
{
    const struct
    {
        int scanned, blank, separators;
        const char* text;
    } cases[] = {
        {10, 2, 0, "10 Pages Scanned. \r\n2 Blank Pages Deleted. \r\n\r\n8 Pages Retained. "},
        {1, -1, 0, "1 Page Scanned. "},
        {5, 0, 0, "5 Pages Scanned. \r\n0 Blank Pages Deleted. \r\n\r\n5 Pages Retained. "},
        {4, -1, 1, "4 Pages Scanned. \r\n1 Duplicate Separator Page Deleted. \r\n\r\n3 Pages Retained. "},
        {3, 1, 1,
         "3 Pages Scanned. \r\n1 Blank Page Deleted. \r\n1 Duplicate Separator Page Deleted. \r\n\r\n1 Page "
         "Retained. "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SSR::ScanSummaryText(c.scanned, c.blank, c.separators), QString::fromUtf8(c.text))
            << c.text;
}

TEST(ScanSessionRules, OfflineMessageHasItsSixLines)
{
    const QStringList lines = SSR::OfflineText().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("Scanner is offline! Please fix the scanner problem by:"));
    EXPECT_TRUE(lines[1].isEmpty());
    EXPECT_EQ(lines[4], QStringLiteral("3. Then use <SELECT SCANNER> to reselect the scanner"));
    EXPECT_TRUE(lines[5].endsWith(QStringLiteral("Pages To Scan are correct.       ")));
}

TEST(ScanSessionRules, ManualDuplexNeedsScannerAndJobButNoMultiFunctionDevice)
{
    EXPECT_TRUE(SSR::IsManualDuplex(true, true, false));
    EXPECT_FALSE(SSR::IsManualDuplex(true, true, true));
    EXPECT_FALSE(SSR::IsManualDuplex(false, true, false));
    EXPECT_FALSE(SSR::IsManualDuplex(true, false, false));
}

// ---- Sessions over the scripted scanner ----------------------------------------------------

namespace {
// A main window whose scanner is a scripted document scanner ("scripted:0", feeder
// selected) and whose current job scans with it, without the clean-up chain.
class ScanSession : public MainFormTestBase
{
protected:
    void SetUp() override
    {
        MainFormTestBase::SetUp();
        if (HasFatalFailure()) return;
        script = ScriptedScanner::documentScanner();
        script.values.insert(QStringLiteral("source"), QStringLiteral("ADF Front"));
        Main_Form::setScanBackendFactory([this] { return scanner(); });
        useScanJob(QByteArray());
        Capture() = CaptureGlobals{};
        ScanImport_Code::ResetCurrentScannerName();
    }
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
        useJob(keys + "\r\nScanner=scripted:0\r\nUseADF=True\r\nImageEnhancementEnabled=0\r\n");
    }
    // The scanner of the window's scanning component: made from the script on first use.
    std::shared_ptr<ScanBackend> scanner()
    {
        if (!m_scanner) m_scanner = std::make_shared<ScriptedScanner>(script);
        return m_scanner;
    }
    // A new window whose scanner follows the script as it is now.
    void restartWithScript()
    {
        form.reset();
        m_scanner.reset();
        form = std::make_unique<Main_Form>();
    }
    // The texts of the messages shown since the first count requests.
    QStringList textsSince(qsizetype first) const
    {
        QStringList texts;
        for (qsizetype i = first; i < boxes.requests().size(); ++i)
            texts << boxes.requests()[i].prompt;
        return texts;
    }
    // Decoded pages of a file.
    static QList<QImage> imagesOf(const QString& path)
    {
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
        const QString path = bilevelTiff(name, seeds);
        const QList<QImage> images = imagesOf(path);
        for (int i = 0; i < seeds.size() && i < images.size(); ++i)
            known.insert(seeds[i], images[i]);
        return path;
    }
    bool asked(const QString& start) const
    {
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

    ScriptedScanner::Script script;
    QMap<int, QImage> known;

private:
    std::shared_ptr<ScriptedScanner> m_scanner;
};

} // namespace

TEST_F(ScanSession, RefusalsChangeNothing)
{
    // The scanner tells whether it is online.
    ScanOption online;
    online.name = Twain::DeviceOptionName(Twain::CAP_DEVICEONLINE);
    online.type = ScanOption::Type::Int;
    online.settable = false;
    script.options.append(online);
    loadBilevel(QStringLiteral("doc.tif"), seeds(2));
    const QList<QByteArray> before = TiffTestFiles::fingerprints(workingFile());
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
        restartWithScript();
        loadBilevel(QStringLiteral("doc.tif"), seeds(2));
        useScanJob(c.jobKeys);
        const qsizetype first = boxes.requests().size();
        QSignalSpy delivered(&form->twnTwain(), &TwainControl::PostScan);
        EXPECT_FALSE(form->StartScanning(0, 1)) << c.message;
        const QStringList texts = textsSince(first);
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
    script.pages = {pagesFile(QStringLiteral("feed.tif"), {71})};
    restartWithScript();
    QSignalSpy delivered(&form->twnTwain(), &TwainControl::PostScan);
    EXPECT_TRUE(form->StartScanning(0, 1));
    EXPECT_EQ(delivered.count(), 1);
}

TEST_F(ScanSession, ScannerNotAmongTheSourcesIsRefusedAndLeavesNone)
{
    useScanJob("Scanner=Gone Scanner 9000");
    loadBilevel(QStringLiteral("doc.tif"), seeds(2));
    const QList<QByteArray> before = TiffTestFiles::fingerprints(workingFile());
    EXPECT_FALSE(form->StartScanning(0, 1));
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
    script.pages = {pagesFile(QStringLiteral("feed.tif"), {31, 32, 33, 34, 35})};
    form->doc.mnNumPages = 7;
    for (int pages : {0, -3}) {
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
        script.failReadAt = 2;
        script.readFailure = c.failure;
        restartWithScript();
        const qsizetype first = boxes.requests().size();
        EXPECT_TRUE(form->StartScanning(0, 3)) << c.message;
        EXPECT_EQ(textsSince(first).join(u'|'), QString::fromUtf8(c.message));
        EXPECT_FALSE(form->doc.mbScanningMode);
        EXPECT_FALSE(form->doc.IsBusy);
        EXPECT_FALSE(QFileInfo::exists(RequireUserSettings().TempFilePath(7)))
            << "the finishing call stores the pages";
    }
}

TEST_F(ScanSession, ReplacingASeparatorAsksFirst)
{
    loadBilevel(QStringLiteral("doc.tif"), seeds(5), true);
    Collection separators;
    separators.Add(3, QStringLiteral("3"));
    Pages_Code::SetSeparatorPages(std::move(separators));
    const QList<QByteArray> before = TiffTestFiles::fingerprints(workingFile());
    script.pages = {pagesFile(QStringLiteral("feed.tif"), {51, 52})};
    form->doc.ActionName = QStringLiteral("REPLACE");
    boxes.queueAnswer(MsgBoxResult::Cancel);
    QSignalSpy delivered(&form->twnTwain(), &TwainControl::PostScan);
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
    EXPECT_TRUE(form->StartScanning(4, 2));
    EXPECT_EQ(boxes.requests().size(), asked) << boxTexts().toStdString();
    EXPECT_EQ(delivered.count(), 2);
}

TEST_F(ScanSession, OutputPromptGivesTheRunItsFolderNameAndNumber)
{
    useScanJob("PromptForJobOutputSettings=True\r\nImageBaseFileName=Letter_\r\nImageBaseNumber=7");
    const QString folder = tmp.file(QStringLiteral("out"));
    QStringList shown;
    int answer = QDialog::Rejected;
    MsgBoxTesting::setModalHook([&](QWidget& window) {
        auto* prompt = qobject_cast<JobOutputSettings_Prompt*>(&window);
        if (!prompt) return int(QDialog::Rejected);
        shown << prompt->DefaultOutputFolder_TextBox->text() << prompt->ImageBaseFilename_TextBox->text()
              << prompt->ImageNextNumber_TextBox->text();
        if (answer == QDialog::Rejected) return int(QDialog::Rejected);
        prompt->DefaultOutputFolder_TextBox->setText(folder);
        prompt->ImageBaseFilename_TextBox->setText(QStringLiteral("Invoice_"));
        // A number that is not one is refused with a message, and the prompt stays.
        prompt->ImageNextNumber_TextBox->setText(QStringLiteral("twelve"));
        prompt->OK_Button->click();
        EXPECT_TRUE(prompt->result() != QDialog::Accepted);
        prompt->ImageNextNumber_TextBox->setText(QStringLiteral("12"));
        prompt->OK_Button->click();
        return prompt->result();
    });
    JobSettings_Class* job = RequireSettings().CurrentJob();
    const QString storedFolder = job->DefOutputDirectory();

    // Cancelled: nothing is scanned.
    QSignalSpy delivered(&form->twnTwain(), &TwainControl::PostScan);
    script.pages = {pagesFile(QStringLiteral("feed.tif"), {61})};
    EXPECT_FALSE(form->StartScanning(0, 1));
    EXPECT_EQ(shown, (QStringList{storedFolder, QStringLiteral("Letter_"), QStringLiteral("7")}));
    EXPECT_EQ(delivered.count(), 0);

    answer = QDialog::Accepted;
    EXPECT_TRUE(form->PromptForJobOutputSettings());
    EXPECT_TRUE(asked(QStringLiteral("The next number must be a whole number")));
    EXPECT_EQ(job->DefOutputDirectory(), folder);
    EXPECT_EQ(job->ImageBaseFilename(), QStringLiteral("Invoice_"));
    EXPECT_EQ(job->ImageBaseNumber(), 12);
    // The stored job keeps its own values.
    useScanJob("PromptForJobOutputSettings=True\r\nImageBaseFileName=Letter_\r\nImageBaseNumber=7");
    EXPECT_EQ(RequireSettings().CurrentJob()->ImageBaseNumber(), 7);

    // With a document shown the prompt is not asked.
    loadBilevel(QStringLiteral("doc.tif"), seeds(1));
    shown.clear();
    EXPECT_TRUE(form->PromptForJobOutputSettings());
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(ScanSession, JobRunReadsAChangedScannerFirstThenScansOnePage)
{
    useScanJob("UseADF=False\r\nPagesToScan=5");
    script.pages = {pagesFile(QStringLiteral("feed.tif"), {81, 82, 83})};
    QDir().mkpath(RequireSettings().CurrentJob()->DefInputDirectory());
    QDir().mkpath(RequireSettings().CurrentJob()->DefOutputDirectory());
    Startup().ScannerChanged = true;
    QSignalSpy delivered(&form->twnTwain(), &TwainControl::PostScan);
    EXPECT_TRUE(form->StartJob(QStringLiteral("Scan")));
    EXPECT_TRUE(form->lastJobRun().detectScannerFirst);
    EXPECT_FALSE(Startup().ScannerChanged) << "the capabilities were read";
    EXPECT_EQ(delivered.count(), 1) << "without the feeder a session of one page";
    EXPECT_FALSE(asked(QStringLiteral("Error detecting scanner"))) << boxTexts().toStdString();
}
