// Remove Border's automatic crops (answers 0 and -3) find the page's content by its pixels;
// the marks on the page are content the operator sees as well. The real start on a fresh
// data folder from the shipped settings, a document of two text pages opened with File >
// Open, a mark on page 1 (saved in the file's annotation tag, or just drawn with the
// palette), then Remove Border from the page popup (the page in view) or the toolbar's
// "RemoveBorder" (every page). Page 1 is left and looked at again, and the working file read:
// the white margins went, and the mark is on the page, its size kept, where it lay beside
// the text. Rows without a mark are the control.

#include "forms/CustomMsgBox2_Dialog.h"
#include "forms/InputBox_Dialog.h"
#include "mainwindow/MarkedPageRoad.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/imaging/ImageFiles.h"
#include "support/BlackOutChecks.h"
#include "support/MarksKept.h"
#include "support/TestPages.h"

#include <gtest/gtest.h>

namespace {
// Named apart: the test programs compile several test files as one.
namespace crop_marks {

enum class Road {
    RemoveBorder,    // page popup "Remove Border"
    RemoveBorderAll, // toolbar "RemoveBorder", all documents
};

enum class Mark {
    None,
    BlackOutInTheMargin,    // in the white margin above and left of the text
    BlackOutOverTheTextTop, // over the text's first lines, reaching up into the margin
    NoteInTheMargin,        // a sticky note in the margin
};

struct Row
{
    const char* name;
    Road road;
    const char* answer; // "0" automatic, "-3" a tenth of an inch then automatic
    Mark mark;
    bool drawn; // drawn with the palette (else saved in the file's tag)
};

const QRect kText(200, 300, 200, 200); // the letter page's text

QRect markArea(Mark m)
{
    switch (m) {
    case Mark::None:
        return QRect();
    case Mark::BlackOutInTheMargin:
        return QRect(40, 40, 150, 60);
    case Mark::BlackOutOverTheTextTop:
        return QRect(kText.left() - 10, kText.top() - 60, kText.width() + 20, 100);
    case Mark::NoteInTheMargin:
        return QRect(60, 120, 120, 80);
    }
    return QRect();
}

Annotation markOf(Mark m)
{
    if (m == Mark::NoteInTheMargin) {
        Annotation note = Annotation::withBounds(AnnotationKind::StickyNote, markArea(m));
        note.setText(QStringLiteral("Checked"));
        return note;
    }
    return BlackOutChecks::blackOut(markArea(m));
}

class RoadCropMarks : public MarkedPageRoad, public testing::WithParamInterface<Row>
{
protected:
    // Two 1-bit text pages, 600 x 800 at 200 dpi; page 1 carries the row's mark in its tag
    // when it is saved with the file.
    QString writeDocument(const Row& row)
    {
        const QString path = picked.file(QStringLiteral("letter.tif"));
        for (int p = 1; p <= 2; ++p) {
            ImageFiles::PageTags tags;
            if (p == 1 && row.mark != Mark::None && !row.drawn) {
                AnnotationModel model;
                model.createLayer(QStringLiteral("01/12/26 | 09:30:00"));
                model.append(markOf(row.mark));
                tags.insert(AnnotationTag::kTiffTag, AnnotationTag::toTagText(model));
            }
            ImageFiles::SaveOptions options;
            options.append = p > 1;
            EXPECT_TRUE(ImageFiles::writePage(path, MarksKept::letterPage(), tags, options));
        }
        return path;
    }

    // The mark drawn on the page in view, as the palette adds it.
    void draw(Main_Form& main, Mark mark)
    {
        QAction* tools = main.menus->button(QStringLiteral("Tools"));
        if (!main.paletteOpen()) {
            if (tools->isChecked()) ASSERT_TRUE(use(tools));
            ASSERT_TRUE(use(tools));
        }
        ASSERT_TRUE(use(
            main.paletteButton(QString::fromLatin1(mark == Mark::NoteInTheMargin ? "Sticky" : "Rectangle"))));
        AnnotationModel& model = main.notNotate->model();
        const int32_t id = model.append(markOf(mark));
        ASSERT_NE(id, 0);
        Q_EMIT main.notNotate->annotateEvent(AnnotationTools::kItemAdded, id);
        ASSERT_TRUE(main.doc.mbChanged) << "the mark changed the page";
        // As the palette placed it (a new note takes room for its text).
        ASSERT_NE(model.item(id), nullptr);
        placed = model.item(id)->bounds();
    }

    QRect placed; // where the mark lies before the crop
};

TEST_P(RoadCropMarks, TheCropKeepsTheMarksOnThePage)
{
    const Row& row = GetParam();
    const QString document = writeDocument(row);
    placed = markArea(row.mark);
    ASSERT_FALSE(HasFatalFailure());
    Main_Form* main = openDocument(document);
    ASSERT_NE(main, nullptr);
    if (row.drawn) ASSERT_NO_FATAL_FAILURE(draw(*main, row.mark));

    const QString answer = QString::fromLatin1(row.answer);
    onWindow<InputBox_Dialog>([answer](InputBox_Dialog& w) {
        w.txtInput->setText(answer);
        w.accept();
    });
    if (row.road == Road::RemoveBorder) {
        ASSERT_TRUE(use(main->menus->mnuCropBorder));
    } else {
        onWindow<CustomMsgBox2_Dialog>([](CustomMsgBox2_Dialog& w) { w.cmdButton[2]->click(); });
        ASSERT_TRUE(use(main->menus->button(QStringLiteral("RemoveBorder"))));
    }
    QCoreApplication::processEvents();

    // The page left and looked at again: the working file keeps what the operator saw.
    PixImage page;
    ImageFiles::PageTags tags;
    ASSERT_NO_FATAL_FAILURE(leaveAndReadPageOne(*main, &page, &tags));
    ASSERT_NO_FATAL_FAILURE(
        MarksKept::expectLetterCroppedKeeping(workingFile(), row.mark == Mark::None ? QRect() : placed));
}

std::vector<Row> rows()
{
    static std::vector<std::string> names;
    names.reserve(64); // the rows keep pointers into it
    std::vector<Row> all;
    const std::vector<std::pair<const char*, Road>> roads{{"RemoveBorder", Road::RemoveBorder},
                                                          {"RemoveBorderAll", Road::RemoveBorderAll}};
    const std::vector<std::pair<const char*, const char*>> answers{{"Auto", "0"}, {"TenthThenAuto", "-3"}};
    const std::vector<std::pair<const char*, Mark>> marks{
        {"BlackOutInTheMargin", Mark::BlackOutInTheMargin},
        {"BlackOutOverTheTextTop", Mark::BlackOutOverTheTextTop},
        {"NoteInTheMargin", Mark::NoteInTheMargin}};
    for (const auto& [roadName, road] : roads)
        for (const auto& [answerName, answer] : answers) {
            names.push_back(std::string(roadName) + answerName + "NoMark");
            all.push_back(Row{names.back().c_str(), road, answer, Mark::None, false});
            for (const auto& [markName, mark] : marks)
                for (const bool drawn : {false, true}) {
                    names.push_back(std::string(roadName) + answerName + markName +
                                    (drawn ? "Drawn" : "Saved"));
                    all.push_back(Row{names.back().c_str(), road, answer, mark, drawn});
                }
        }
    return all;
}

INSTANTIATE_TEST_SUITE_P(EveryRoad, RoadCropMarks, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.name);
                         });

} // namespace crop_marks
} // namespace
