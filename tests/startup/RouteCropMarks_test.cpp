// Routing's border crop ("Crop Border" with 0 pixels: the white margins found by the page's
// pixels) on a letter that carries a mark, started as the operator starts routing
// ("velmora -ROUTE Desk" on a fresh data folder from the shipped settings): the mark is
// content the operator saw, so the routed page keeps it on the page, its size kept, where
// it lay beside the text. The row without a mark is the control: the margins go.
#include "platform/annotate/AnnotationBurn.h"
#include "platform/annotate/AnnotationModel.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/ocr/OcrEngineTestPages.h"
#include "routing/admin/Route_Form.h"
#include "routing/engine/RoutingPickup.h"
#include "startup/RoutingStartUpTest.h"
#include "support/BlackOutChecks.h"
#include "support/MarksKept.h"
#include "support/MsgBoxRecorder.h"
#include "support/TempFolder.h"
#include "support/TestPages.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {
// Named apart: the test programs compile several test files as one.
namespace route_crop_marks {

enum class Mark {
    None,
    BlackOutInTheMargin,    // in the white well below the text
    BlackOutOverTheTextTop, // over the first words of the text, reaching into the margin
    NoteInTheMargin,        // a sticky note in the white left of the text
};

struct Row
{
    const char* name;
    Mark mark;
};

const QSize kPageSize(1275, 1650);

QByteArray quoted(const QString& path)
{
    return "\"" + path.toUtf8() + "\"";
}

QStringList filesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Where the row's mark lies on a page whose text takes text.
QRect markArea(Mark m, const QRect& text)
{
    switch (m) {
    case Mark::None:
        return QRect();
    case Mark::BlackOutInTheMargin:
        return QRect(text.left() + 40, text.bottom() + 300, 400, 90);
    case Mark::BlackOutOverTheTextTop:
        return QRect(text.left() - 20, text.top() - 80, text.width() / 2, 140);
    case Mark::NoteInTheMargin:
        return QRect(text.left() - 120, text.top() + 100, 90, 90);
    }
    return QRect();
}

class RouteCropMarks : public RoutingStartUpTest, public ::testing::WithParamInterface<Row>
{
protected:
    MsgBoxRecorder boxes{MsgBoxResult::OK};
    TempFolder source, logs, targets;
};

TEST_P(RouteCropMarks, TheBorderCropKeepsTheMarksOnThePage)
{
    const Row& row = GetParam();
    const QString target = targets.file(QStringLiteral("out"));
    QByteArray cfg = shippedSettings();
    cfg +=
        "\r\n[Routing]\r\nRoutingNames=\"_Default;Desk\"\r\n\r\n[Routing_Desk]\r\nRoutingType=1\r\n"
        "OCR_Engine=0\r\nPollingInterval=1\r\nHaltOnError=False\r\nOutputDensityH=0\r\nOutputDensityV=0\r\n"
        "SeparatorType=3\r\nCropBorder=True\r\nCropBorderPixels=0\r\nSourcePath=" +
        quoted(source.path()) + "\r\nAuditPath=" + quoted(logs.file(QStringLiteral("audit"))) +
        "\r\nErrorPath=" + quoted(logs.file(QStringLiteral("errors"))) +
        "\r\nRoutingRules=\"UNMATCHED\"\r\n\r\n[Routing_Desk_UNMATCHED]\r\nOutputFormat=0\r\nTargetPath=" +
        quoted(target) + "\r\n";
    shipSettings(cfg);
    // A letter page: a block of text in the middle of white margins.
    OcrEngineTestPages::Page letter = OcrEngineTestPages::render(
        OcrEngineTestPages::textLines(8, 5, 21), OcrEngineTestPages::font(QStringLiteral("DejaVu Serif"), 12),
        1, 0, kPageSize, QPoint(300, 300));
    letter.image.setResolution(300, 300);
    const QRect text = MarksKept::darkBox(letter.image);
    const QRect placed = markArea(row.mark, text);
    ASSERT_TRUE(placed.isNull() || QRect(QPoint(0, 0), kPageSize).contains(placed));
    ImageFiles::PageTags tags;
    if (row.mark != Mark::None) {
        AnnotationModel model;
        model.createLayer(QStringLiteral("01/12/26 | 09:30:00"));
        if (row.mark == Mark::NoteInTheMargin) {
            Annotation note = Annotation::withBounds(AnnotationKind::StickyNote, placed);
            note.setText(QStringLiteral("Checked"));
            model.append(note);
        } else {
            model.append(BlackOutChecks::blackOut(placed));
        }
        tags.insert(AnnotationTag::kTiffTag, AnnotationTag::toTagText(model));
    }
    ASSERT_TRUE(ImageFiles::writePage(source.file(QStringLiteral("letter.tif")), letter.image, tags,
                                      ImageFiles::SaveOptions()));

    SettledRun run;
    ASSERT_NO_FATAL_FAILURE(routeDeskUntilSettled(
        source.path(), [](Route_Form& w) { return w.lblRouteCount->text() != QStringLiteral("Routed: 0"); },
        run));
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    EXPECT_TRUE(run.settled) << run.count.toStdString() << ", " << run.status.toStdString();
    EXPECT_EQ(run.count, QStringLiteral("Routed: 1"));

    const QString routed = QDir(target).filePath(QStringLiteral("letter.tif"));
    PixImage image;
    ImageFiles::PageTags out;
    ASSERT_TRUE(ImageFiles::readPage(routed, 1, &image, &out)) << filesOf(target).join(u'|').toStdString();
    EXPECT_LT(image.width(), kPageSize.width()) << "the white margins went";
    const QList<Annotation> marks = MarksKept::marksOf(out);
    // The routed copy left the program: its black-outs are burnt into it and are not text.
    QList<QRect> burnt;
    for (const Annotation& mark : marks)
        if (AnnotationBurn::hidesWhatItCovers(mark)) {
            burnt << mark.bounds();
            EXPECT_GE(BlackOutChecks::darkShare(TestPages::pixels(image), mark.bounds()), 0.99);
        }
    const QRect routedText = MarksKept::darkBox(image, burnt);
    ASSERT_EQ(routedText.size(), text.size()) << "the text is all there";
    if (row.mark == Mark::None) {
        EXPECT_TRUE(marks.isEmpty());
        return;
    }
    ASSERT_EQ(marks.size(), 1) << "the mark goes out with its page";
    EXPECT_TRUE(MarksKept::keptBeside(marks[0].bounds(), placed, routedText, text,
                                      QSize(image.width(), image.height())));
}

INSTANTIATE_TEST_SUITE_P(Rows, RouteCropMarks,
                         ::testing::Values(Row{"NoMark", Mark::None},
                                           Row{"BlackOutInTheMargin", Mark::BlackOutInTheMargin},
                                           Row{"BlackOutOverTheTextTop", Mark::BlackOutOverTheTextTop},
                                           Row{"NoteInTheMargin", Mark::NoteInTheMargin}),
                         [](const ::testing::TestParamInfo<Row>& i) { return std::string(i.param.name); });

} // namespace route_crop_marks
} // namespace
