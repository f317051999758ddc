// Undo of a page popup's edit takes back the edit, not the marks the operator drew after
// it: the real start on a fresh data folder from the shipped settings, a document of two
// text pages opened with File > Open, an edit of page 1 from the page popup, then a black-out
// drawn with the palette (in the white margin, or over the text), then the toolbar's Undo.
// Page 1 is left and looked at again, and the working file read: the page is as before the
// edit, and the black-out is on it, over what it covered when drawn (the text, or white
// margin only). Rows without a black-out are the control.

#include "forms/InputBox_Dialog.h"
#include "forms/InputZoom_Form.h"
#include "mainwindow/MarkedPageRoad.h"
#include "platform/annotate/AnnotationBurn.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/imaging/ImageFiles.h"
#include "support/BlackOutChecks.h"
#include "support/MarksKept.h"
#include "support/TestPages.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {
// Named apart: the test programs compile several test files as one.
namespace undo_marks {

enum class Edit {
    Mirror,
    TurnHalf,
    TurnLeft,
    Resize,
    RemoveBorder,
    Deskew,
    Despeckle,
    DespeckleRough,
    Invert
};

enum class Mark { None, BlackOutInTheMargin, BlackOutOverTheText };

struct Row
{
    const char* name;
    Edit edit;
    Mark mark;
};

const QSize kPage(600, 800);
const QRect kText(200, 300, 200, 200);

PixImage textPage()
{
    QImage canvas = TestPages::canvas(kPage.width(), kPage.height());
    TestPages::paintText(canvas, kText);
    return TestPages::page(canvas, 1);
}

// The box of the pixels that differ from the page's ground (its more common shade): where
// the text is, also on a negated page.
QRect contentBox(const PixImage& page)
{
    const QImage pixels = TestPages::pixels(page);
    qint64 dark = 0;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            dark += qGray(pixels.pixel(x, y)) < 128;
    const bool darkGround = dark * 2 > qint64(pixels.width()) * pixels.height();
    QRect box;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            if ((qGray(pixels.pixel(x, y)) < 128) != darkGround) box |= QRect(x, y, 1, 1);
    return box;
}

class UndoMarksRoad : public MarkedPageRoad
{
protected:
    // The page popup's item of the edit, with the answer it asks for (none: it asks nothing).
    void runEdit(Main_Form& main, Edit edit)
    {
        Main_FormMenus& m = *main.menus;
        const std::pair<QAction*, const char*> item = [&]() -> std::pair<QAction*, const char*> {
            switch (edit) {
            case Edit::Mirror:
                return {m.mnuMirror, nullptr};
            case Edit::TurnHalf:
                return {m.mnuRotate[2], nullptr};
            case Edit::TurnLeft:
                return {m.mnuRotate[1], nullptr};
            case Edit::Resize:
                return {m.mnuResize, "150"};
            case Edit::RemoveBorder:
                return {m.mnuCropBorder, "20"};
            case Edit::Deskew:
                return {m.mnuDeskew, nullptr};
            case Edit::Despeckle:
                return {m.mnuDespeckle, nullptr};
            case Edit::DespeckleRough:
                return {m.mnuDespeckleRough, nullptr};
            case Edit::Invert:
                return {m.mnuInvert, nullptr};
            }
            return {nullptr, nullptr};
        }();
        if (item.second) {
            const QString text = QString::fromLatin1(item.second);
            onWindow<InputBox_Dialog>([text](InputBox_Dialog& w) {
                w.txtInput->setText(text);
                w.accept();
            });
        }
        ASSERT_TRUE(use(item.first));
        QCoreApplication::processEvents();
    }

    // A black-out drawn with the palette on the page in view; where it was drawn.
    QRect draw(Main_Form& main, Mark mark)
    {
        const QRect text = contentBox(main.picImageControl.image());
        EXPECT_FALSE(text.isEmpty());
        // Over the text, or in the white above its left end.
        const QRect area = mark == Mark::BlackOutOverTheText ? text.adjusted(-4, -4, 4, 4)
                                                             : QRect(text.left(), text.top() - 60, 60, 40);
        EXPECT_GE(area.top(), 0);
        QAction* tools = main.menus->button(QStringLiteral("Tools"));
        if (!main.paletteOpen()) {
            if (tools->isChecked()) EXPECT_TRUE(use(tools));
            EXPECT_TRUE(use(tools));
        }
        EXPECT_TRUE(use(main.paletteButton(QStringLiteral("Rectangle"))));
        AnnotationModel& model = main.notNotate->model();
        const int32_t id = model.append(BlackOutChecks::blackOut(area));
        EXPECT_NE(id, 0);
        Q_EMIT main.notNotate->annotateEvent(AnnotationTools::kItemAdded, id);
        EXPECT_TRUE(main.doc.mbChanged) << "the black-out changed the page";
        return area;
    }

    // A document of two text pages opened with File > Open.
    Main_Form* openTextPages()
    {
        const QString document = picked.file(QStringLiteral("letter.tif"));
        for (int p = 1; p <= 2; ++p) {
            ImageFiles::SaveOptions options;
            options.append = p > 1;
            EXPECT_TRUE(ImageFiles::writePage(document, textPage(), {}, options));
        }
        return openDocument(document);
    }
};

class RoadUndoMarks : public UndoMarksRoad, public testing::WithParamInterface<Row>
{
};

TEST_P(RoadUndoMarks, UndoOfTheEditKeepsTheBlackOutDrawnAfterIt)
{
    const Row& row = GetParam();
    Main_Form* main = openTextPages();
    ASSERT_NE(main, nullptr);

    ASSERT_NO_FATAL_FAILURE(runEdit(*main, row.edit));
    if (row.mark != Mark::None) {
        draw(*main, row.mark);
        ASSERT_FALSE(HasFatalFailure());
    }
    ASSERT_TRUE(use(main->menus->button(QStringLiteral("Undo"))));
    QCoreApplication::processEvents();

    // The page left and looked at again: the working file keeps what the operator saw.
    PixImage page;
    ImageFiles::PageTags tags;
    ASSERT_NO_FATAL_FAILURE(leaveAndReadPageOne(*main, &page, &tags));
    ASSERT_EQ(QSize(page.width(), page.height()), kPage) << "the edit was taken back";
    const QRect text = contentBox(page);
    ASSERT_EQ(text, contentBox(textPage())) << "the edit was taken back";
    QList<Annotation> blackOuts;
    for (const Annotation& item : MarksKept::marksOf(tags))
        if (AnnotationBurn::hidesWhatItCovers(item)) blackOuts << item;
    if (row.mark == Mark::None) {
        EXPECT_TRUE(blackOuts.isEmpty());
        return;
    }
    ASSERT_EQ(blackOuts.size(), 1) << "the black-out drawn after the edit is still on the page";
    const QRect kept = blackOuts[0].bounds();
    EXPECT_TRUE(QRect(QPoint(0, 0), kPage).contains(kept))
        << "the black-out at " << kept.x() << "," << kept.y() << " " << kept.width() << "x" << kept.height();
    if (row.mark == Mark::BlackOutOverTheText) {
        EXPECT_TRUE(kept.contains(text)) << "the black-out still covers the text";
    } else {
        EXPECT_FALSE(kept.intersects(text)) << "the black-out is still in the white margin";
        EXPECT_GE(kept.width(), 30);
        EXPECT_GE(kept.height(), 20);
    }
}

std::vector<Row> rows()
{
    static std::vector<std::string> names;
    names.reserve(64); // the rows keep pointers into it
    std::vector<Row> all;
    const std::vector<std::pair<const char*, Edit>> edits{
        {"Mirror", Edit::Mirror},
        {"TurnHalf", Edit::TurnHalf},
        {"TurnLeft", Edit::TurnLeft},
        {"Resize", Edit::Resize},
        {"RemoveBorder", Edit::RemoveBorder},
        {"Deskew", Edit::Deskew},
        {"Despeckle", Edit::Despeckle},
        {"DespeckleRough", Edit::DespeckleRough},
        {"Invert", Edit::Invert},
    };
    const std::vector<std::pair<const char*, Mark>> marks{{"NoMark", Mark::None},
                                                          {"BlackOutInTheMargin", Mark::BlackOutInTheMargin},
                                                          {"BlackOutOverTheText", Mark::BlackOutOverTheText}};
    for (const auto& [editName, edit] : edits)
        for (const auto& [markName, mark] : marks) {
            names.push_back(std::string(editName) + "Then" + markName + "ThenUndo");
            all.push_back(Row{names.back().c_str(), edit, mark});
        }
    return all;
}

INSTANTIATE_TEST_SUITE_P(EveryEdit, RoadUndoMarks, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.name);
                         });

// Every road that offers Undo, then a black-out over the text drawn after it (branded into
// the page with the palette's "Brand", answered Yes, or left a mark), then the toolbar's
// Undo: whatever Undo takes back, the text stays hidden where the operator hid it. Undo of
// a brand gives the branded marks back as marks; Undo of an edit before the black-out keeps
// it over what it covered. The page is left and looked at again, and seen as the operator
// sees it: the page of the working file with the black-outs of its tag.
enum class Step { TurnRight, Mirror, Crop, ScaleToGrey, ZoomHundred, ZoomOther, BlackOut, Brand, Undo };

struct OfferedRow
{
    const char* name;
    std::vector<Step> steps;
};

class RoadUndoOffered : public UndoMarksRoad, public testing::WithParamInterface<OfferedRow>
{
protected:
    void run(Main_Form& main, Step step)
    {
        Main_FormMenus& m = *main.menus;
        switch (step) {
        case Step::TurnRight: // F12's item
            ASSERT_TRUE(use(m.mnuRotate[1]));
            break;
        case Step::Mirror:
            ASSERT_TRUE(use(m.mnuMirror));
            break;
        case Step::Crop: {
            // Around the text, which keeps its place beside the page's edges.
            const QRect text = contentBox(main.picImageControl.image());
            const QSize before(main.picImageControl.width(), main.picImageControl.height());
            ASSERT_TRUE(use(m.mnuCrop));
            dragArea(main, text.adjusted(-50, -50, 50, 50));
            ASSERT_LT(main.picImageControl.width() * main.picImageControl.height(),
                      before.width() * before.height())
                << "the page was cropped to the band";
            break;
        }
        case Step::ScaleToGrey:
            ASSERT_TRUE(use(m.mnuScaleToGrey));
            break;
        case Step::ZoomHundred:
            ASSERT_TRUE(use(m.mnuZoomPercentage[3]));
            break;
        case Step::ZoomOther:
            onWindow<InputZoom_Form>([](InputZoom_Form& w) {
                w.txtValue->clear();
                QTest::keyClicks(w.txtValue, QStringLiteral("150"));
                w.cmdOK->click();
            });
            ASSERT_TRUE(use(m.mnuZoomPercentage[5]));
            break;
        case Step::BlackOut:
            draw(main, Mark::BlackOutOverTheText);
            break;
        case Step::Brand: {
            QAction* brand = main.tbrToolbar1->findChild<QAction*>(QStringLiteral("tbrToolbar1_Brand"));
            boxes.queueAnswer(MsgBoxResult::Yes);
            ASSERT_TRUE(use(brand));
            ASSERT_EQ(main.notNotate->model().annotationCount(), 0) << "branded into the page";
            break;
        }
        case Step::Undo:
            ASSERT_TRUE(use(main.menus->button(QStringLiteral("Undo")))) << "Undo is offered";
            break;
        }
        QCoreApplication::processEvents();
    }
};

TEST_P(RoadUndoOffered, UndoNeverUncoversTheTextABlackOutHid)
{
    Main_Form* main = openTextPages();
    ASSERT_NE(main, nullptr);
    for (const Step step : GetParam().steps) {
        ASSERT_NO_FATAL_FAILURE(run(*main, step));
        ASSERT_FALSE(HasFailure());
    }

    PixImage page;
    ImageFiles::PageTags tags;
    ASSERT_NO_FATAL_FAILURE(leaveAndReadPageOne(*main, &page, &tags));
    // Where the page is dark: its text, and a black-out branded into it.
    const QRect text = contentBox(page);
    ASSERT_FALSE(text.isEmpty());
    QImage seen = TestPages::pixels(page);
    ASSERT_TRUE(AnnotationBurn::pageAsSeen(seen, tags.value(AnnotationTag::kTiffTag),
                                           AnnotationBurn::OutgoingMarks::BlackOuts));
    EXPECT_GE(BlackOutChecks::darkShare(seen, text), 0.99)
        << "the text is seen again at " << text.x() << "," << text.y() << " " << text.width() << "x"
        << text.height() << " (" << MarksKept::marksOf(tags).size() << " marks on the page)";
}

std::vector<OfferedRow> offeredRows()
{
    using S = Step;
    return {
        {"TurnThenBlackOutThenBrandThenUndo", {S::TurnRight, S::BlackOut, S::Brand, S::Undo}},
        {"MirrorThenBlackOutThenBrandThenUndo", {S::Mirror, S::BlackOut, S::Brand, S::Undo}},
        {"TurnThenBlackOutThenUndo", {S::TurnRight, S::BlackOut, S::Undo}},
        {"ZoomOtherThenBlackOutThenUndo", {S::ZoomOther, S::BlackOut, S::Undo}},
        {"ZoomOtherThenBlackOutThenBrandThenUndo", {S::ZoomOther, S::BlackOut, S::Brand, S::Undo}},
        {"TurnThenZoomOtherThenBlackOutThenBrandThenUndo",
         {S::TurnRight, S::ZoomOther, S::BlackOut, S::Brand, S::Undo}},
        {"TurnThenZoomHundredThenZoomOtherThenBlackOutThenUndo",
         {S::TurnRight, S::ZoomHundred, S::ZoomOther, S::BlackOut, S::Undo}},
        {"TurnThenZoomHundredThenZoomOtherThenBlackOutThenBrandThenUndo",
         {S::TurnRight, S::ZoomHundred, S::ZoomOther, S::BlackOut, S::Brand, S::Undo}},
        {"CropThenZoomOtherThenBlackOutThenUndo", {S::Crop, S::ZoomOther, S::BlackOut, S::Undo}},
        {"TurnThenCropThenZoomOtherThenBlackOutThenUndo",
         {S::TurnRight, S::Crop, S::ZoomOther, S::BlackOut, S::Undo}},
        {"CropThenZoomOtherThenBlackOutThenBrandThenUndo",
         {S::Crop, S::ZoomOther, S::BlackOut, S::Brand, S::Undo}},
        {"ScaleToGreyThenBlackOutThenBrandThenUndo", {S::ScaleToGrey, S::BlackOut, S::Brand, S::Undo}},
        {"TurnThenBlackOutThenBrandThenBlackOutThenBrandThenUndo",
         {S::TurnRight, S::BlackOut, S::Brand, S::BlackOut, S::Brand, S::Undo}},
    };
}

INSTANTIATE_TEST_SUITE_P(EveryRoadToUndo, RoadUndoOffered, testing::ValuesIn(offeredRows()),
                         [](const testing::TestParamInfo<OfferedRow>& info) {
                             return std::string(info.param.name);
                         });

} // namespace undo_marks
} // namespace
