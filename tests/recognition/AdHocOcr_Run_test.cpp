// A run of the OCR window's reading: the areas the operator draws are read, and a page whose
// areas could not be chosen is no page read as empty.
#include "ZoneReadingFixture.h"
#include "recognition/OCR_Code_AdHoc.h"
#include "recognition/OCR_Code_Page.h"
#include "support/MsgBoxRecorder.h"

using namespace OCR_Code;

namespace {
// Runs RunAdHocOCR on a drawn form page, with a callback standing in for the operator who marks
// the areas. The callback writes the area into Recognition().DefinedZones, the run reads it, and
// the text comes back through the sink. The callback is not held by the fixture, so TearDown
// clears it before the next test.
class AdHocOcrRunTest : public ZoneReadingTest
{
protected:
    void TearDown() override
    {
        SetZoneDesigner({});
        ZoneReadingTest::TearDown();
    }
    AdHocRunResult run(const QString& file, QString* text)
    {
        AdHocOptions options;
        // Automatic zoning is off, so the areas have to come from the zone designer.
        options.autoZone = false;
        AdHocSink sink;
        sink.insertText = [text](const QString& t) { *text += t; };
        return RunAdHocOCR(file, options, sink);
    }
};
} // namespace

TEST_F(AdHocOcrRunTest, APageWhoseAreasCannotBeChosenIsNotReadAsEmpty)
{
    const ZoneFormPages::Form form = ZoneFormPages::drawForm(10, 2);
    const QString file = writeScan("letter.tif", {ZoneFormPages::templatePage(form)});
    const QRect zone = form.fields[0].zone;
    const struct
    {
        const char* name;
        bool window;
        AdHocRunResult result;
        bool read;
    } cases[] = {{"the operator draws the area", true, AdHocRunResult::Completed, true},
                 {"no window to draw it in", false, AdHocRunResult::Failed, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.window)
            SetZoneDesigner([zone] {
                // QRect::right() and bottom() name the last pixel inside, so 1 is added to give
                // the edge just past it: left 100 and width 50 give right() 149, written as 150.
                Recognition().DefinedZones = QStringLiteral("%1,%2,%3,%4")
                                                 .arg(zone.left())
                                                 .arg(zone.top())
                                                 .arg(zone.right() + 1)
                                                 .arg(zone.bottom() + 1);
            });
        else
            SetZoneDesigner({});
        MsgBoxRecorder boxes;
        QString text;
        EXPECT_EQ(run(file, &text), c.result);
        EXPECT_EQ(text.contains(form.fields[0].value), c.read) << text.toStdString();
        // ASSERT_ stops here on an empty list, since last() needs at least one prompt.
        ASSERT_FALSE(boxes.prompts().isEmpty());
        EXPECT_EQ(boxes.prompts().last().startsWith(QStringLiteral("OCR Completed")), c.read)
            << boxes.prompts().last().toStdString();
    }
}
