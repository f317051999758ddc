// Opening a large multi-page TIFF written by another program, as the operator does it
// (File > Open on the real start): the file is converted into the system's form, and page 1
// is in view as soon as it is converted while the other pages convert behind it. Until the
// whole document is in, the count panel says how many pages are coming and the window's
// commands wait; then the window shows the whole document, every page right. Cancel in the
// progress window while page 1 is shown opens nothing.

#include "forms/Progress_Dialog.h"
#include "mainwindow/Main_FormDocumentRules.h"
#include "platform/imaging/PageView.h"
#include "support/RoadTest.h"
#include "support/TiffTestFiles.h"

#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include <tiffio.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace {
constexpr int kPages = 10;
constexpr uint32_t kHeight = 2000;

int widthOf(int page)
{
    return 2600 + 8 * page;
}

// A file as another program writes it: bilevel pages stored uncompressed (so each is
// encoded anew as G4), no Software or DateTime tag, each page told apart by its width; at
// 10 pages of about 650 KB it is large enough for the conversion to show its progress.
void writeForeignTiff(const QString& path)
{
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
    ASSERT_NE(t, nullptr);
    for (int p = 1; p <= kPages; ++p) {
        const uint32_t width = uint32_t(widthOf(p));
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, kHeight);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 64);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.0f);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, 300.0f);
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        std::vector<uint8_t> row((width + 7) / 8);
        for (uint32_t y = 0; y < kHeight; ++y) {
            // Lines of word-like strokes, different on every page.
            for (size_t x = 0; x < row.size(); ++x)
                row[x] = (y / 20) % 3 == 0 && (x + size_t(p)) % 9 < 6 ? uint8_t(0xCC) : uint8_t(0);
            TIFFWriteScanline(t, row.data(), y, 0);
        }
        TIFFWriteDirectory(t);
    }
    TIFFClose(t);
}

// What the window showed the first time page 1 was in view during the open.
struct FirstSight
{
    QList<int> workingPages; // widths of the working file's pages then
    QString countPanel;
    bool menusEnabled = true;
    bool toolbarEnabled = true;
    bool thumbnail1 = false;
    bool thumbnail2 = false;
    int viewedPage = 0;
};

class RoadOpenForeignTiff : public RoadTest
{
protected:
    // Runs File > Open on file; while it runs, watch is called at every pass of the event
    // loop once page 1 is in view (the first pass is recorded in sight).
    void openWatching(Main_Form* main, const QString& file, const std::function<void()>& watch = {})
    {
        QTimer sampler;
        sampler.setInterval(0);
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            if (!main->isDocumentLoaded() || !main->picImage->hasImage()) return;
            if (!sight) {
                FirstSight s;
                s.workingPages = TiffTestFiles::pageWidths(workingFile());
                s.countPanel = main->statusPanelText(Main_Form::StatusPanel::Count);
                s.menusEnabled = main->menuBar()->isEnabled();
                s.toolbarEnabled = main->menus->tbrToolbar->isEnabled();
                s.thumbnail1 = main->picThumb[0]->isVisible() && main->thumbnailPage(0) == 1;
                s.thumbnail2 = main->picThumb[1]->isVisible();
                s.viewedPage = main->doc.mnViewedPage;
                sight = s;
            }
            if (watch) watch();
        });
        sampler.start();
        files = {file};
        ASSERT_TRUE(use(main->menus->mnuOpenImage));
        sampler.stop();
    }
    std::optional<FirstSight> sight;
};

TEST_F(RoadOpenForeignTiff, PageOneIsShownWhileTheRestConvertsThenTheWholeDocument)
{
    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    const QString file = picked.file(QStringLiteral("from-another-program.tif"));
    writeForeignTiff(file);
    ASSERT_GE(QFileInfo(file).size(), Main_FormDocumentRules::kLargeTiffBytes);
    const QByteArray bytes = TempFolder::read(file);

    openWatching(main, file);

    ASSERT_TRUE(sight.has_value()) << "page 1 was never in view during the open";
    // Page 1 came first, alone: the other pages were still converting.
    EXPECT_EQ(sight->workingPages, QList<int>{widthOf(1)});
    EXPECT_EQ(sight->viewedPage, 1);
    EXPECT_TRUE(sight->thumbnail1);
    EXPECT_FALSE(sight->thumbnail2) << "no thumbnail of a page not yet converted";
    EXPECT_EQ(sight->countPanel, QStringLiteral("Pages: %1 (converting)").arg(kPages));
    EXPECT_FALSE(sight->menusEnabled) << "commands must wait for the whole document";
    EXPECT_FALSE(sight->toolbarEnabled) << "commands must wait for the whole document";

    // The whole document, every page in order, in the system's form; the window's
    // commands are back.
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    ASSERT_TRUE(main->isDocumentLoaded());
    QList<int> widths;
    for (int p = 1; p <= kPages; ++p)
        widths << widthOf(p);
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), widths);
    QString software;
    ASSERT_TRUE(TiffFile::readTag(workingFile(), kPages, 305, &software));
    EXPECT_TRUE(software.startsWith(QStringLiteral("Velmora"))) << software.toStdString();
    EXPECT_EQ(main->statusPanelText(Main_Form::StatusPanel::Count), QStringLiteral("Pages: %1").arg(kPages));
    EXPECT_EQ(main->doc.mnViewedPage, 1);
    EXPECT_TRUE(main->picThumb[4]->isVisible());
    EXPECT_EQ(main->thumbnailPage(4), 5);
    EXPECT_TRUE(main->menuBar()->isEnabled());
    EXPECT_TRUE(main->menus->tbrToolbar->isEnabled());
    EXPECT_FALSE(main->doc.IsBusy);
    EXPECT_EQ(TempFolder::read(file), bytes) << "the operator's file is only read";

    // The page strip runs to the last page now.
    main->JumpToPage(kPages, false);
    EXPECT_EQ(main->doc.mnViewedPage, kPages);
}

TEST_F(RoadOpenForeignTiff, CancelWhilePageOneIsShownOpensNothing)
{
    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    const QString file = picked.file(QStringLiteral("from-another-program.tif"));
    writeForeignTiff(file);
    bool cancelled = false;
    openWatching(main, file, [&] {
        if (cancelled) return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<Progress_Dialog*>(w); progress && progress->isVisible()) {
                progress->Cancel_Button->click();
                cancelled = true;
            }
    });
    ASSERT_TRUE(sight.has_value());
    ASSERT_TRUE(cancelled) << "no progress window while page 1 was shown";
    EXPECT_FALSE(main->isDocumentLoaded());
    EXPECT_FALSE(main->picImage->hasImage());
    EXPECT_FALSE(QFileInfo::exists(workingFile())) << "page 1 alone is no document";
    EXPECT_TRUE(main->menuBar()->isEnabled());
    EXPECT_TRUE(main->menus->tbrToolbar->isEnabled());
    EXPECT_FALSE(main->doc.IsBusy);
    EXPECT_TRUE(QFileInfo::exists(file));
}
} // namespace
