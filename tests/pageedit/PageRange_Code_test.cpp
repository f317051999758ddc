// Page-range edits without a window: the range answers, the value questions, the resize
// sizes and the rebuild of a real multi-page TIFF that changes only the pages in range.

#include "pageedit/PageRange_Code.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/TiffFile.h"
#include "support/LoggedTest.h"
#include "support/TempFolder.h"
#include "support/TestPages.h"
#include "support/TiffTestFiles.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace PageRange_Code;

namespace {

// Decides page-range edits from typed answers and carries them out on a file. The first tests feed
// answer texts or codes, with page sizes or counts, into functions that return a range, a verdict
// or a size. The fixture then writes a five-page TIFF for each test and passes it to RebuildPages,
// which hands the pages in range to a callback and writes the result to a second file. Source and
// result are compared in two ways: raw strips show that a page was carried over without being
// encoded again, decoded pixels show what an edit did.
TEST(PageRangeRules, RangeAnswersSelectPages)
{
    struct Case
    {
        int32_t answer;
        bool batch;
        int32_t selected;
        std::optional<QList<int32_t>> pages; // of 6, viewing page 3; none: cancelled
    };
    // FirstDoc narrows the range only in batch mode with a selection: 2 selected gives pages 1 and
    // 2, while 0 selected, or no batch, gives all six. An answer of 0 cancels just as CancelRange
    // does.
    const Case cases[] = {
        {Current, true, 2, QList<int32_t>{3}},
        {FirstDoc, true, 2, QList<int32_t>{1, 2}},
        {FirstDoc, true, 0, QList<int32_t>{1, 2, 3, 4, 5, 6}},
        {FirstDoc, false, 2, QList<int32_t>{1, 2, 3, 4, 5, 6}},
        {AllDocs, true, 2, QList<int32_t>{1, 2, 3, 4, 5, 6}},
        {CancelRange, true, 2, std::nullopt},
        {0, true, 2, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<PageRange> range = RangeForAnswer(c.answer, 6, 3, c.batch, c.selected);
        ASSERT_EQ(range.has_value(), c.pages.has_value()) << c.answer;
        if (!range) continue;
        QList<int32_t> in;
        // Probes from 0 to 7, one number past either end of the six pages, so a range that reaches
        // outside the document fails too.
        for (int32_t p = 0; p <= 7; ++p)
            if (range->contains(p)) in << p;
        EXPECT_EQ(in, *c.pages) << c.answer << " batch " << c.batch << " selected " << c.selected;
    }
}

// The sign carries the direction: 90 is worded as Left and -90 as Right. 2.5 has no wording of its
// own and falls to Other.
TEST(PageRangeRules, RotatePromptsNameTheTurn)
{
    EXPECT_EQ(RotatePrompt(90), "Rotate pages (90 Left) .... Choose page range?:");
    EXPECT_EQ(RotatePrompt(-90), "Rotate pages (90 Right) .... Choose page range?:");
    EXPECT_EQ(RotatePrompt(180), "Rotate pages (180) .... Choose page range?:");
    EXPECT_EQ(RotatePrompt(2.5), "Rotate pages (Other) .... Choose page range?:");
}

// Answers on a page of 100 x 200 pixels.
TEST(PageRangeRules, EraseBorderAnswers)
{
    struct Case
    {
        const char* answer;
        Verdict verdict;
        int32_t value;
    };
    // The limit is the smaller side: 101 is too large although the page is 200 high. The text is
    // not trimmed, so " 3" is asked again, unlike " 10 " in the remove-border answers. A number
    // that overflows int32_t still counts as TooLarge, with its value held at the maximum.
    const Case cases[] = {
        {"", Verdict::Cancel, 0},
        {"-1", Verdict::Accept, -1},
        {"0", Verdict::Accept, 0},
        {"2", Verdict::Accept, 2},
        {"1", Verdict::Accept, 1},
        {"100", Verdict::Accept, 100},
        {"101", Verdict::TooLarge, 101},
        {"abc", Verdict::AskAgain, 0},
        {"-5", Verdict::AskAgain, 0},
        {"1.5", Verdict::AskAgain, 0},
        {" 3", Verdict::AskAgain, 0},
        {"-2", Verdict::AskAgain, 0},
        {"99999999999999999", Verdict::TooLarge, std::numeric_limits<int32_t>::max()},
    };
    for (const Case& c : cases) {
        const ValueVerdict v = EraseBorderAnswer(QString::fromLatin1(c.answer), 100, 200);
        EXPECT_EQ(v.verdict, c.verdict) << c.answer;
        EXPECT_EQ(v.value, c.value) << c.answer;
        // Asking again needs a reason to show, so this verdict must come with a note.
        if (v.verdict == Verdict::AskAgain) {
            EXPECT_FALSE(v.note.isEmpty()) << c.answer;
        }
    }
}

TEST(PageRangeRules, RemoveBorderAnswers)
{
    struct Case
    {
        const char* answer;
        Verdict verdict;
        int32_t value;
    };
    // Here blanks are trimmed, and -1 to -3 are accepted as well as 0 to 100. A negative number
    // below that is asked again but keeps its value (-4 stays -4), whereas text that is no whole
    // number gives 0. "1E2" is refused even though it could be read as 100.
    const Case cases[] = {
        {"", Verdict::Cancel, 0},      {"   ", Verdict::Cancel, 0},     {" 10 ", Verdict::Accept, 10},
        {"0", Verdict::Accept, 0},     {"-1", Verdict::Accept, -1},     {"-2", Verdict::Accept, -2},
        {"-3", Verdict::Accept, -3},   {"-4", Verdict::AskAgain, -4},   {"-5", Verdict::AskAgain, -5},
        {"abc", Verdict::NotWhole, 0}, {"1.5", Verdict::NotWhole, 0},   {"1E2", Verdict::NotWhole, 0},
        {"100", Verdict::Accept, 100}, {"101", Verdict::TooLarge, 101},
    };
    for (const Case& c : cases) {
        const ValueVerdict v = RemoveBorderAnswer(QString::fromLatin1(c.answer), 100, 200);
        EXPECT_EQ(v.verdict, c.verdict) << c.answer;
        EXPECT_EQ(v.value, c.value) << c.answer;
    }
}

TEST(PageRangeRules, ResizeTargets)
{
    struct Case
    {
        const char* answer;
        int width, height;
        double dpi;
        std::optional<QSize> size;
    };
    // A paper name is inches times resolution, whatever the page measures: Legal at 100 dpi is 8.5
    // x 14 inches, so 850 x 1400. The page's own sides only choose the orientation. A plain number
    // is a percentage of the page: 150 on 100 x 200 gives 150 x 300.
    const Case cases[] = {
        {"a4", 1700, 2200, 200, QSize(1652, 2338)},     // 8.26 x 11.69 inches
        {"A4", 2200, 1700, 200, QSize(2338, 1652)},     // landscape: the sides swap
        {"Legal", 1700, 2200, 100, QSize(850, 1400)},   //
        {"LETTER", 1000, 1000, 300, QSize(2550, 3300)}, // square counts as portrait
        {"a0", 100, 200, 10, QSize(331, 468)},          //
        {"A7", 100, 200, 100, QSize(295, 413)},         //
        {"150", 100, 200, 200, QSize(150, 300)},        //
        {"50", 5, 7, 200, QSize(2, 4)},                 // 2.5 and 3.5: halves to even
        {"x", 100, 200, 200, std::nullopt},             //
        {"", 100, 200, 200, std::nullopt},              //
        {"0", 100, 200, 200, std::nullopt},             //
        {"-50", 100, 200, 200, std::nullopt},           //
        {"A4", 100, 200, 0, std::nullopt},              // no resolution: no paper size
        {"A8", 100, 200, 200, std::nullopt},            //
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResizeTarget(QString::fromLatin1(c.answer), c.width, c.height, c.dpi, c.dpi), c.size)
            << c.answer << " on " << c.width << "x" << c.height;
        // This check looks at the text alone, so "0", "-50" and A4 without a resolution pass it
        // although ResizeTarget gives no size; a true here does not promise one. The QByteArray
        // wrapping makes the comparison go by content, not by pointer.
        EXPECT_EQ(IsResizeAnswer(QString::fromLatin1(c.answer)),
                  QByteArray(c.answer) != "x" && QByteArray(c.answer) != "" && QByteArray(c.answer) != "A8")
            << c.answer;
    }
}

class RangeEditRebuildTest : public LoggedTest
{
protected:
    void SetUp() override
    {
        LoggedTest::SetUp();
        source = tmp.file(QStringLiteral("doc.tif"));
        target = tmp.file(QStringLiteral("rebuilt.tif"));
        ASSERT_TRUE(TiffTestFiles::writeBilevel(source, {11, 12, 13, 14, 15}));
    }
    // Reads the strips without decoding them. The check is an EXPECT because ASSERT cannot be used
    // in a function that returns a value.
    static QList<QByteArray> strips(const QString& file, int page)
    {
        QList<QByteArray> list;
        EXPECT_TRUE(TiffFile::readRawStrips(file, page, &list));
        return list;
    }
    // A page that cannot be read gives a null image, which then differs from any real page in the
    // comparison.
    static QImage pixels(const QString& file, int page)
    {
        PixImage image;
        if (!ImageFiles::readPage(file, page, &image, nullptr)) return QImage();
        return TestPages::pixels(image);
    }
    // Overwrites the compressed data of a page with zeros.
    void damage(int page)
    {
        const QList<uint64_t> offsets = TiffTestFiles::stripOffsets(source, page);
        // Only the first offset is overwritten below, so the page must consist of a single strip.
        ASSERT_EQ(offsets.size(), 1);
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Writing in place keeps the file's length and offsets, so the other pages can still be
        // found.
        ASSERT_TRUE(file.seek(qint64(offsets[0])));
        file.write(QByteArray(64, '\0'));
    }

    TempFolder tmp;
    QString source, target;
    // The second test reuses this control after a cancelled and a failed rebuild, so a later run
    // must not depend on what those left in it.
    ImageControl control;
};

// Pages out of range, and pages the operation left alone, keep their compressed bytes;
// changed pages are written anew with the operation's result.
TEST_F(RangeEditRebuildTest, OnlyChangedPagesAreWrittenAnew)
{
    const QByteArray before = TempFolder::read(source);
    QList<int32_t> seen;
    // The callback gives each outcome in turn: pages 1 and 2 are negated, 3 is left alone and 4
    // fails. Page 5 lies outside the range and must not reach the callback.
    const RebuildOutcome outcome = RebuildPages(
        control, source, target, PageRange{4, 0},
        [&](ImageControl& page, int32_t number) {
            seen << number;
            if (number == 3) return PageEdit::Unchanged;
            if (number == 4) return PageEdit::Failed;
            return page.negate() ? PageEdit::Changed : PageEdit::Failed;
        },
        false, false);
    // A page whose operation reports Failed does not stop the rebuild. It is listed in failedPages
    // and keeps its old bytes, while the whole still ends as Done.
    ASSERT_EQ(outcome.result, RebuildResult::Done) << outcome.error.toStdString();
    EXPECT_EQ(seen, (QList<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(outcome.changedPages, (QList<int32_t>{1, 2}));
    EXPECT_EQ(outcome.failedPages, (QList<int32_t>{4}));
    EXPECT_EQ(TempFolder::read(source), before);
    ASSERT_EQ(ImageFiles::pageCount(target), 5);
    for (int p : {3, 4, 5})
        EXPECT_EQ(strips(target, p), strips(source, p)) << p;
    // Negating the source page again here gives the expected pixels, so the check also covers a
    // loss in writing.
    for (int p : {1, 2}) {
        QImage negated = pixels(source, p);
        negated.invertPixels();
        EXPECT_EQ(pixels(target, p), negated) << p;
        PixImage page;
        ASSERT_TRUE(ImageFiles::readPage(target, p, &page, nullptr));
        EXPECT_EQ(page.bitsPerPixel(), 1) << p; // still bilevel, with the bilevel compression
    }
}

TEST_F(RangeEditRebuildTest, CancelAndUnreadablePagesLeaveNoResult)
{
    // Cancelled after page 2.
    RebuildOutcome outcome = RebuildPages(
        control, source, target, PageRange{5, 0},
        [](ImageControl& page, int32_t) { return page.mirror() ? PageEdit::Changed : PageEdit::Failed; },
        false, false, [](int32_t page) { return page < 2; });
    // The last callback returns false at page 2, which ends the run. Page 1 had been mirrored by
    // then, yet no target may remain.
    EXPECT_EQ(outcome.result, RebuildResult::Cancelled);
    EXPECT_FALSE(QFileInfo::exists(target));

    // A damaged page in range fails the rebuild; out of range it is carried over as it is.
    damage(4);
    const auto mirror = [](ImageControl& page, int32_t) {
        return page.mirror() ? PageEdit::Changed : PageEdit::Failed;
    };
    outcome = RebuildPages(control, source, target, PageRange{5, 0}, mirror, false, false);
    EXPECT_EQ(outcome.result, RebuildResult::Failed);
    EXPECT_FALSE(outcome.error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target));
    // The pattern and the Hidden flag also catch leftover working files whose names start like the
    // target's.
    EXPECT_TRUE(
        QDir(tmp.path()).entryList({QStringLiteral("rebuilt*")}, QDir::Files | QDir::Hidden).isEmpty());

    // PageRange{5, 2} leaves page 4 out, where {5, 0} took it in, so the same damage no longer
    // matters.
    outcome = RebuildPages(control, source, target, PageRange{5, 2}, mirror, false, false);
    ASSERT_EQ(outcome.result, RebuildResult::Done) << outcome.error.toStdString();
    EXPECT_EQ(strips(target, 4), strips(source, 4));
}

// Every page keeps its annotations, whether the command changed its pixels or not.
TEST_F(RangeEditRebuildTest, ChangedAndUnchangedPagesKeepTheirAnnotations)
{
    AnnotationModel model;
    model.createLayer(QStringLiteral("kept"));
    model.append(Annotation::withBounds(AnnotationKind::Rectangle, QRect(1, 2, 3, 4)));
    const QString text = AnnotationTag::toTagText(model);
    const QString annotated = tmp.file(QStringLiteral("annotated.tif"));
    QString error;
    ASSERT_TRUE(TiffFile::writePages(source, {1, 2, 3}, annotated, &error)) << error.toStdString();
    // Each turn takes the front page, tags it in a file of its own and puts it back at the end.
    // The order goes 1 2 3, 2 3 1, 3 1 2 and back to 1 2 3, so after three turns every page is
    // tagged and in its old place.
    for (int p = 1; p <= 3; ++p) {
        ImageControl page;
        ASSERT_TRUE(page.load(annotated, 1));
        ASSERT_TRUE(page.addTag(AnnotationTag::kTiffTag, ImageControl::kTagTypeAscii, text));
        page.setSaveFileName(tmp.file(QStringLiteral("one.tif")));
        ASSERT_TRUE(page.save());
        ASSERT_TRUE(TiffFile::deletePage(annotated, 1, &error));
        ASSERT_TRUE(TiffFile::insertPage(tmp.file(QStringLiteral("one.tif")), annotated, 3, &error));
    }
    // The three pages take three different ways: 1 is in range but unchanged, 2 is changed, and 3
    // is out of range.
    const RebuildOutcome outcome = RebuildPages(
        control, annotated, target, PageRange{2, 0},
        [](ImageControl& page, int32_t number) {
            if (number == 1) return PageEdit::Unchanged;
            return page.negate() ? PageEdit::Changed : PageEdit::Failed;
        },
        false, false);
    ASSERT_EQ(outcome.result, RebuildResult::Done) << outcome.error.toStdString();
    QStringList kept;
    for (int p = 1; p <= 3; ++p) {
        PixImage page;
        ImageFiles::PageTags tags;
        ASSERT_TRUE(ImageFiles::readPage(target, p, &page, &tags));
        // The tag must match the written text exactly. Collecting a word per page lets a failure
        // show which page lost its annotations.
        kept << (tags.value(AnnotationTag::kTiffTag) == text ? QStringLiteral("kept")
                                                             : QStringLiteral("gone"));
    }
    EXPECT_EQ(kept, (QStringList{"kept", "kept", "kept"}));
    EXPECT_EQ(outcome.changedPages, (QList<int32_t>{2}));
}

} // namespace
