// Routing's split by white separator sheets ("velmora -ROUTE Desk", the route splitting at
// every page at least 99 % white) reads each page as the operator sees it. The letter's
// middle page holds one short line of words: without a mark it is a white sheet and the
// letter goes as two documents; under a saved black-out the operator sees a page with a
// black box on it, so the letter goes whole, the black-out with its page.
#include "pageedit/Separators_Code.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/ocr/OcrEngineTestPages.h"
#include "routing/admin/Route_Form.h"
#include "routing/engine/RoutingPickup.h"
#include "startup/RoutingStartUpTest.h"
#include "support/BlackOutChecks.h"
#include "support/MsgBoxRecorder.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace route_separator_sheets {
namespace {

const QSize kPageSize(1275, 1650);

class RouteSeparatorSheetsAsSeen : public RoutingStartUpTest, public ::testing::WithParamInterface<bool>
{
protected:
    // Three pages: text, one short line of words (under a black-out when covered), text.
    void writeLetter(const QString& path, bool covered)
    {
        const QFont f = OcrEngineTestPages::font(QStringLiteral("DejaVu Serif"), 12);
        const QList<QList<QStringList>> pages = {
            OcrEngineTestPages::textLines(24, 6, 11),
            {{QStringLiteral("salary"), QStringLiteral("warehouse")}},
            OcrEngineTestPages::textLines(24, 6, 12),
        };
        for (int p = 1; p <= 3; ++p) {
            OcrEngineTestPages::Page page = OcrEngineTestPages::render(pages[p - 1], f, 1, 0, kPageSize);
            page.image.setResolution(300, 300);
            ImageFiles::PageTags tags;
            if (p == 2 && covered) {
                QRect area;
                for (const auto& word : page.words)
                    area = area.united(word.box);
                area.adjust(-40, -40, 40, 40);
                tags.insert(AnnotationTag::kTiffTag, BlackOutChecks::blackOutTag(area));
            }
            ImageFiles::SaveOptions options;
            options.compression = ImageFiles::TiffCompression::G4;
            options.append = p > 1;
            ASSERT_TRUE(ImageFiles::writePage(path, page.image, tags, options));
        }
    }

    MsgBoxRecorder boxes{MsgBoxResult::OK};
    TempFolder source, logs, targets;
};

TEST_P(RouteSeparatorSheetsAsSeen, AWhiteSheetIsOneTheOperatorSeesWhite)
{
    const bool covered = GetParam();
    const QString target = targets.file(QStringLiteral("out"));
    QByteArray cfg = shippedSettings();
    cfg +=
        "\r\n[Routing]\r\nRoutingNames=\"_Default;Desk\"\r\n\r\n[Routing_Desk]\r\nRoutingType=1\r\n"
        "OCR_Engine=0\r\nPollingInterval=1\r\nHaltOnError=False\r\nOutputDensityH=0\r\nOutputDensityV=0\r\n"
        "SeparatorType=1\r\nSeperatorPageWhitePercent=9900\r\nSourcePath=" +
        quotedPath(source.path()) + "\r\nAuditPath=" + quotedPath(logs.file(QStringLiteral("audit"))) +
        "\r\nErrorPath=" + quotedPath(logs.file(QStringLiteral("errors"))) +
        "\r\nRoutingRules=\"UNMATCHED\"\r\n\r\n[Routing_Desk_UNMATCHED]\r\nOutputFormat=0\r\nTargetPath=" +
        quotedPath(target) + "\r\n";
    shipSettings(cfg);
    // The bare pixels of the middle page are those of a white sheet in both rows.
    const QString bare = logs.file(QStringLiteral("bare.tif"));
    writeLetter(bare, false);
    writeLetter(source.file(QStringLiteral("letter.tif")), covered);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Separators_Code::isSeparatorPage(bare, 2, 99.0));
    ASSERT_FALSE(Separators_Code::isSeparatorPage(bare, 1, 99.0));

    SettledRun run;
    ASSERT_NO_FATAL_FAILURE(routeDeskUntilSettled(
        source.path(), [](Route_Form& w) { return w.lblRouteCount->text() != QStringLiteral("Routed: 0"); },
        run));
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    EXPECT_TRUE(run.settled) << run.count.toStdString() << ", " << run.status.toStdString();
    EXPECT_EQ(run.count, covered ? QStringLiteral("Routed: 1") : QStringLiteral("Routed: 2"));
    EXPECT_TRUE(filesIn(logs.file(QStringLiteral("errors"))).isEmpty());
    const QStringList out = filesIn(target);
    int pages = 0;
    for (const QString& f : out)
        pages += ImageFiles::pageCount(QDir(target).filePath(f));
    if (!covered) {
        EXPECT_EQ(out.size(), 2) << out.join(u'|').toStdString();
        EXPECT_EQ(pages, 2) << "the white sheet goes";
        return;
    }
    ASSERT_EQ(out.size(), 1) << "the page with the black-out is no separator: "
                             << out.join(u'|').toStdString();
    EXPECT_EQ(pages, 3) << "no page is lost";
    ImageFiles::PageTags tags;
    EXPECT_TRUE(ImageFiles::readPageTags(QDir(target).filePath(out.value(0)), 2, &tags));
    EXPECT_TRUE(tags.contains(AnnotationTag::kTiffTag)) << "the black-out goes out with its page";
}

INSTANTIATE_TEST_SUITE_P(Rows, RouteSeparatorSheetsAsSeen, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? std::string("SavedBlackOut") : std::string("NoMark");
                         });

} // namespace
} // namespace route_separator_sheets
