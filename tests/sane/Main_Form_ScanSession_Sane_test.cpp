// The scan session end to end over SANE's test scanner: a job button scans the whole
// feeder into a new working document, and append, insert and replace put the scanned
// pages where they belong in a document that is shown.

#include "mainwindow/Main_FormMenus.h"
#include "platform/imaging/ImageFiles.h"
#include "support/MainFormTestBase.h"
#include "support/SaneTestConfig.h"
#include "support/StateWait.h"
#include "support/TestEnv.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTest>

namespace {
class ScanSessionSane : public MainFormTestBase
{
protected:
    void SetUp() override
    {
        m_sane.use();
        Main_Form::setScanBackendFactory({});
        MainFormTestBase::SetUp();
    }
    void TearDown() override
    {
        MainFormTestBase::TearDown();
        m_sane.restore();
    }
    // The settings with a job "Scan" on the first job button: the test scanner's feeder
    // in black and white, more pages asked for than the feeder holds.
    void useButtonJob(const QByteArray& settingsKeys)
    {
        form.reset();
        const QByteArray in = tmp.file(QStringLiteral("in")).toUtf8();
        const QByteArray out = tmp.file(QStringLiteral("out")).toUtf8();
        QDir().mkpath(QString::fromUtf8(in));
        QDir().mkpath(QString::fromUtf8(out));
        useSettings(settingsKeys, "Scanner=test:0\r\nUseADF=True\r\nPagesToScan=25\r\nUseColour=0\r\n"
                                  "Density=100\r\nImageEnhancementEnabled=0\r\nDisplayScanCount=True\r\n"
                                  "DefInputDirectory=\"" +
                                      in + "\"\r\nDefOutputDirectory=\"" + out + "\"\r\n");
        if (HasFatalFailure()) return;
        form = std::make_unique<Main_Form>();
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
    // Each page of the working file as the seed of the document page it is, or 0 for a
    // scanned page.
    QList<int> workingPages(const QList<int>& documentSeeds, const QString& documentFile) const
    {
        const QList<QImage> document = imagesOf(documentFile);
        QList<int> pages;
        for (const QImage& image : imagesOf(workingFile())) {
            const qsizetype i = document.indexOf(image);
            pages.append(i < 0 ? 0 : documentSeeds[i]);
        }
        return pages;
    }
    QStringList criticalMessages() const
    {
        QStringList texts;
        for (const MsgBoxRequest& r : boxes.requests())
            if ((r.style & 0x70) == MsgBoxStyle::Critical) texts << r.prompt;
        return texts;
    }

private:
    SaneTestConfig m_sane;
};
} // namespace

TEST_F(ScanSessionSane, JobButtonScansTheWholeFeederIntoANewDocument)
{
    useButtonJob("UseJobButtonInterface=True\r\nJobButtonNames=\"Scan\"");
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return form->JobButtons_Frame->isVisibleTo(form.get()); }, kStateWaitMs));
    form->Job_Button[0]->click();
    // The feeder's ten sheets, then the empty feeder ends the batch without a message.
    EXPECT_TRUE(criticalMessages().isEmpty()) << criticalMessages().join(u'|').toStdString();
    EXPECT_EQ(ImageFiles::pageCount(workingFile()), 10);
    ASSERT_TRUE(form->isDocumentLoaded());
    EXPECT_FALSE(form->JobButtons_Frame->isVisibleTo(form.get()));
    EXPECT_EQ(form->statusPanelText(Main_Form::StatusPanel::Count), QStringLiteral("Pages: 10"));
    EXPECT_EQ(form->doc.mnViewedPage, 1);
    EXPECT_FALSE(form->doc.mbScanningMode);
    EXPECT_TRUE(form->doc.SourceIsScan);
    EXPECT_FALSE(QFileInfo::exists(RequireUserSettings().TempFilePath(7)));
    // The summary, without a blank-page pass.
    ASSERT_FALSE(boxes.requests().isEmpty());
    EXPECT_EQ(boxes.requests().last().prompt, QStringLiteral("10 Pages Scanned. "));
    EXPECT_EQ(boxes.requests().last().style, MsgBoxStyle::Information);
}

TEST_F(ScanSessionSane, AppendInsertAndReplacePutThePagesInPlace)
{
    useButtonJob(QByteArray());
    const QList<int> seeds = {1, 2, 3, 4, 5};
    const struct
    {
        const char* action;
        int firstPage, pages;
        QList<int> expected; // 0: a scanned page
    } cases[] = {
        {"APPEND", 0, 2, {1, 2, 3, 4, 5, 0, 0}},
        {"INSERT", 3, 2, {1, 2, 0, 0, 3, 4, 5}},
        {"REPLACE", 2, 3, {1, 0, 0, 0, 5}},
    };
    for (const auto& c : cases) {
        const QString document = bilevelTiff(QStringLiteral("doc.tif"), seeds);
        form->gxLoadImageFile(document, QString(), 1, false, true);
        ASSERT_TRUE(form->isDocumentLoaded());
        form->doc.ActionName = QString::fromLatin1(c.action);
        EXPECT_TRUE(form->StartScanning(c.firstPage, c.pages)) << c.action;
        EXPECT_TRUE(criticalMessages().isEmpty())
            << c.action << ": " << criticalMessages().join(u'|').toStdString();
        EXPECT_EQ(workingPages(seeds, document), c.expected) << c.action;
        EXPECT_TRUE(form->isDocumentLoaded()) << c.action;
    }
}
