// Marks and page commands as the operator meets them: the real start on a fresh data folder
// from the shipped settings, a document of three text pages opened through File > Open, the
// palette opened with "Tools", a mark of each kind placed over the text of page 2 (on a layer
// shown or hidden), and every page command of the window's menus and keys, with the mark
// placed before the command and after it. Then the page is left (paged away and back) and
// the working file is read page by page: the mark is on the page that holds the text it was
// placed over, over that text, and on no other page; a mark of a deleted page is gone with it.
// Then the page leaves by a road: saved and opened again after a restart (every mark back
// where it was), or, for a black-out, saved as a PDF, printed or sent to the second viewer
// (dark over what it covers).

#include "forms/CustomMsgBox2_Dialog.h"
#include "forms/InputBox_Dialog.h"
#include "forms/Print_Dialog.h"
#include "forms/SelectPages_Form.h"
#include "mainwindow/Move_Form.h"
#include "mainwindow/Viewer_2.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PageView.h"
#include "support/BlackOutChecks.h"
#include "support/PdfTestFiles.h"
#include "support/PrintedToFile.h"
#include "support/RoadTest.h"
#include "support/TestPages.h"

#include <QRadioButton>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {
// Named apart: the test programs compile several test files as one.
namespace page_marks {

enum class Command {
    TurnPage,        // F12
    TurnLeft,        // F11
    TurnHalf,        // page popup "Rotate" > "180"
    CropArea,        // page popup "Edit" > "Crop Border", then a band round the text
    FlipPage,        // page popup "Mirror"
    RemoveBorder,    // page popup "Remove Border", 20 pixels
    Deskew,          // page popup "Deskew"
    Resize,          // page popup "Resize", 150 %
    Despeckle,       // page popup "Despeckle Fine"
    TurnAll,         // toolbar "Rotate+90", all documents
    RemoveBorderAll, // "Cleanup All Pages" > "Remove Border", all documents, 20 pixels
    MirrorAll,       // thumbnail popup "Mirror All", all documents
    ResizeAll,       // thumbnail popup "Resize All", all documents, 150 %
    DeskewAll,       // toolbar "Deskew", all documents
    DespeckleAll,    // toolbar "DespeckleFine", all documents
    EraseBorderAll,  // "Cleanup All Pages" > "Erase Border", all documents, 20 pixels
    ReversePages,    // "Reverse Pages"
    AppendSeparator, // "Append Separator"
    DeleteOther,     // Delete, page 1 chosen in Select Pages
    DeleteMarked,    // Delete, the page in view (the marked one)
    Move,            // "Move Pages": page 2 to page 1
    InsertSeparator, // "Insert Separator" before the page in view
    Undo,            // F12, then Undo (the mark placed before the turn or between turn and Undo)
};

enum class Mark { BlackOut, WhiteOut, Highlight, Line, Note, Stamp, Picture };

// After the page was left and looked at again, the page goes out: saved as a TIFF of the
// operator's and opened again after a restart, saved as a PDF, printed (to a PDF printer)
// sent to the second viewer, or profiled (F4) as a TIFF or a PDF into the job's output folder.
enum class Road { SaveAndReopen, SaveAsPdf, Print, SecondViewer, ProfileTiff, ProfilePdf };

struct Row
{
    const char* name;
    Command command;
    Mark mark;
    bool markFirst; // the mark is placed before the command (else after it)
    bool hidden;    // the mark is on a layer of its own that is hidden
    Road road;      // the road the page then leaves by
};

// Where the text of the document's page 2 is once the command ran (0: nowhere).
int pageOfMarkedText(Command c)
{
    switch (c) {
    case Command::DeleteOther:
    case Command::Move:
        return 1;
    case Command::DeleteMarked:
        return 0;
    case Command::InsertSeparator:
        return 3;
    default:
        return 2;
    }
}

AnnotationKind kindOf(Mark m)
{
    switch (m) {
    case Mark::BlackOut:
    case Mark::WhiteOut:
        return AnnotationKind::Rectangle;
    case Mark::Highlight:
        return AnnotationKind::Highlight;
    case Mark::Line:
        return AnnotationKind::Line;
    case Mark::Note:
        return AnnotationKind::StickyNote;
    case Mark::Stamp:
        return AnnotationKind::Stamp;
    case Mark::Picture:
        return AnnotationKind::Image;
    }
    return AnnotationKind::Rectangle;
}

// The box of the dark pixels of a page: where its text is.
QRect inkBox(const PixImage& page)
{
    const QImage pixels = TestPages::pixels(page);
    QRect box;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            if (qGray(pixels.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
    return box;
}

// The annotations a page of a file carries, every layer's.
QList<Annotation> marksOf(const QString& file, int page)
{
    ImageFiles::PageTags tags;
    PixImage image;
    if (!ImageFiles::readPage(file, page, &image, &tags)) return {};
    const auto text = tags.constFind(AnnotationTag::kTiffTag);
    if (text == tags.cend()) return {};
    AnnotationModel model;
    if (!AnnotationTag::fromTagText(*text, model, nullptr)) return {};
    QList<Annotation> all;
    for (const int32_t id : model.layerIds())
        all << model.layer(id)->items();
    return all;
}

class RoadPageMarks : public RoadTest, public testing::WithParamInterface<Row>
{
protected:
    // Three 1-bit pages, 600 x 800 at 200 dpi, each with a block of text at its own place,
    // opened with File > Open, or imported by the start with -IMPORT "Import Files" (for
    // the rows that profile the document).
    Main_Form* openDocument(bool imported)
    {
        document = picked.file(QStringLiteral("letters.tif"));
        ImageControl control;
        control.setSaveFileName(document);
        control.setSaveFileType(ImageControl::SaveFileType::Tiff);
        control.setTiffCompression(ImageControl::kTiffBilevel);
        const QList<QRect> text{QRect(80, 120, 200, 110), QRect(260, 330, 220, 110),
                                QRect(120, 520, 240, 110)};
        for (int i = 0; i < text.size(); ++i) {
            QImage canvas = TestPages::canvas(600, 800);
            TestPages::paintText(canvas, text[i]);
            control.assignImage(TestPages::page(canvas, 1));
            control.setAppendOnSave(i > 0);
            EXPECT_TRUE(control.save()) << control.lastError().toStdString();
        }
        if (imported) files = {document};
        Main_Form* main = start(imported ? QStringLiteral("-IMPORT \"Import Files\"") : QString());
        if (!main) return nullptr;
        // The separator sheet "Insert Separator" puts in: a white page.
        const QString samples = RequireUserSettings().ApplicationDataPath() + QStringLiteral("/Samples");
        QDir().mkpath(samples);
        QImage sheet = TestPages::canvas(600, 800);
        EXPECT_TRUE(ImageFiles::writePage(samples + QStringLiteral("/def_sep.tif"), TestPages::page(sheet, 1),
                                          {}, ImageFiles::SaveOptions()));
        if (!imported) {
            files = {document};
            EXPECT_TRUE(use(main->menus->mnuOpenImage));
        }
        EXPECT_TRUE(main->isDocumentLoaded()) << boxes.prompts().join(u'|').toStdString();
        return main;
    }

    // The mark placed over the text of the page in view, as the palette adds it.
    void placeMark(Main_Form& main, Mark mark, bool hidden)
    {
        const QRect text = inkBox(main.picImageControl.image());
        ASSERT_FALSE(text.isEmpty());
        const QRect over = text.adjusted(-4, -4, 4, 4);
        const int x = text.center().x(), y = text.center().y();
        Annotation item(AnnotationKind::Rectangle);
        switch (mark) {
        case Mark::BlackOut:
            item = BlackOutChecks::blackOut(over);
            break;
        case Mark::WhiteOut:
            item = BlackOutChecks::blackOut(over);
            item.style().fillColour = Qt::white;
            item.style().penColour = Qt::white;
            break;
        case Mark::Highlight:
        case Mark::Line:
            // Along the lines of text (down the page when the page was turned).
            item = Annotation::withPoints(
                kindOf(mark), text.width() >= text.height()
                                  ? QList<QPoint>{QPoint(text.left() + 10, y), QPoint(text.right() - 10, y)}
                                  : QList<QPoint>{QPoint(x, text.top() + 10), QPoint(x, text.bottom() - 10)});
            break;
        case Mark::Note:
        case Mark::Stamp:
            item = Annotation::withBounds(kindOf(mark), over);
            item.setText(mark == Mark::Note ? QStringLiteral("Checked") : QStringLiteral("PAID"));
            break;
        case Mark::Picture: {
            item = Annotation::withBounds(AnnotationKind::Image, over);
            QImage picture(40, 20, QImage::Format_RGB32);
            picture.fill(Qt::red);
            item.setImage(picture);
            break;
        }
        }
        // The tool chosen on the palette, which gives the page a layer to draw on.
        const char* tool = mark == Mark::Highlight ? "Highlight"
                           : mark == Mark::Line    ? "Line"
                           : mark == Mark::Note    ? "Sticky"
                                                   : "Rectangle";
        ASSERT_TRUE(use(main.paletteButton(QString::fromLatin1(tool))));
        AnnotationModel& model = main.notNotate->model();
        int32_t layer = 0;
        if (hidden) layer = model.createLayer(QStringLiteral("Checked by hand"));
        // As the palette adds what the operator drew: the item, then the control's event.
        const int32_t id = model.append(item, layer);
        ASSERT_NE(id, 0);
        Q_EMIT main.notNotate->annotateEvent(AnnotationTools::kItemAdded, id);
        if (hidden) {
            model.layer(layer)->setVisible(false);
            main.notNotate->update();
        }
        ASSERT_TRUE(main.doc.mbChanged) << "the mark changed the page";
    }

    void runCommand(Main_Form& main, Command c)
    {
        const auto allDocs = [this] {
            onWindow<CustomMsgBox2_Dialog>([](CustomMsgBox2_Dialog& w) { w.cmdButton[2]->click(); });
        };
        const auto answer = [this](const QString& text) {
            onWindow<InputBox_Dialog>([text](InputBox_Dialog& w) {
                w.txtInput->setText(text);
                w.accept();
            });
        };
        switch (c) {
        case Command::TurnPage:
        case Command::Undo:
            QTest::keyClick(&main, Qt::Key_F12);
            break;
        case Command::TurnLeft:
            QTest::keyClick(&main, Qt::Key_F11);
            break;
        case Command::TurnHalf:
            ASSERT_TRUE(use(main.menus->mnuRotate[2]));
            break;
        case Command::CropArea: {
            // Refused while the palette is open: the operator closes it first.
            QAction* tools = main.menus->button(QStringLiteral("Tools"));
            if (tools->isChecked()) ASSERT_TRUE(use(tools));
            ASSERT_TRUE(use(main.menus->mnuCrop));
            dragArea(main, QRect(200, 280, 360, 200));
            ASSERT_LT(main.picImageControl.width(), 600) << "the page was cropped to the band";
            break;
        }
        case Command::Resize:
            answer(QStringLiteral("150"));
            ASSERT_TRUE(use(main.menus->mnuResize));
            break;
        case Command::ResizeAll:
            allDocs();
            answer(QStringLiteral("150"));
            ASSERT_TRUE(use(main.menus->mnuResizeAll));
            break;
        case Command::MirrorAll:
            allDocs();
            ASSERT_TRUE(use(main.menus->mnuMirrorAll));
            break;
        case Command::DeskewAll:
            allDocs();
            ASSERT_TRUE(use(main.menus->button(QStringLiteral("Deskew"))));
            break;
        case Command::DespeckleAll:
            allDocs();
            ASSERT_TRUE(use(main.menus->button(QStringLiteral("DespeckleFine"))));
            break;
        case Command::EraseBorderAll:
            allDocs();
            answer(QStringLiteral("20"));
            ASSERT_TRUE(use(main.menus->mnuEraseBorderAll));
            break;
        case Command::ReversePages:
            ASSERT_TRUE(use(main.menus->mnuReversePages));
            break;
        case Command::AppendSeparator:
            ASSERT_TRUE(use(main.menus->mnuAppendSeparator));
            break;
        case Command::FlipPage:
            ASSERT_TRUE(use(main.menus->mnuMirror));
            break;
        case Command::RemoveBorder:
            answer(QStringLiteral("20"));
            ASSERT_TRUE(use(main.menus->mnuCropBorder));
            break;
        case Command::Deskew:
            ASSERT_TRUE(use(main.menus->mnuDeskew));
            break;
        case Command::Despeckle:
            ASSERT_TRUE(use(main.menus->mnuDespeckle));
            break;
        case Command::TurnAll:
            allDocs();
            ASSERT_TRUE(use(main.menus->button(QStringLiteral("Rotate+90"))));
            break;
        case Command::RemoveBorderAll:
            allDocs();
            answer(QStringLiteral("20"));
            ASSERT_TRUE(use(main.menus->mnuCropBorderAll));
            break;
        case Command::DeleteOther:
        case Command::DeleteMarked: {
            const QString page = c == Command::DeleteOther ? QStringLiteral("1") : QStringLiteral("2");
            onWindow<SelectPages_Form>([page](SelectPages_Form& w) {
                w.FirstPage_TextBox->setText(page);
                w.LastPage_TextBox->setText(page);
                w.OK_Button->click();
            });
            QTest::keyClick(&main, Qt::Key_Delete);
            break;
        }
        case Command::Move:
            onWindow<Move_Form>([](Move_Form& w) {
                w.txtStartingPage->setText(QStringLiteral("2"));
                w.txtNumPages->setText(QStringLiteral("1"));
                w.txtMoveToPage->setText(QStringLiteral("1"));
                w.cmdMove->click();
            });
            ASSERT_TRUE(use(main.menus->mnuMoveSelected));
            break;
        case Command::InsertSeparator:
            ASSERT_TRUE(use(main.menus->mnuInsertSeparator));
            break;
        }
        QCoreApplication::processEvents();
    }

    // The palette open and the page in view, as the operator has them to place a mark.
    void toPage(Main_Form& main, int page)
    {
        if (main.doc.mnViewedPage != page) clickThumbnail(main, page - 1);
        ASSERT_EQ(main.doc.mnViewedPage, page);
        QAction* tools = main.menus->button(QStringLiteral("Tools"));
        if (!main.paletteOpen()) {
            if (tools->isChecked()) ASSERT_TRUE(use(tools));
            ASSERT_TRUE(use(tools));
        }
        ASSERT_TRUE(main.paletteOpen());
    }

    QString document;
    PrintedToFile printed{picked.file(QStringLiteral("printed.pdf"))}; // what the print window prints
};

// The working file's pages as the program keeps them: the mark of the row on the page
// expected (0: none) only, over the text there.
void expectMarkOnItsPage(const Row& row, int expected)
{
    const QString file = RequireUserSettings().TempFilePath(0);
    const int pages = ImageFiles::pageCount(file);
    const AnnotationKind kind = kindOf(row.mark);
    for (int page = 1; page <= pages; ++page) {
        const QList<Annotation> marks = marksOf(file, page);
        int found = 0;
        for (qsizetype i = 0; i < marks.size(); ++i) {
            const Annotation& m = marks[i];
            if (m.kind() != kind) continue;
            ++found;
            EXPECT_EQ(page, expected) << "page " << page << " got the mark of another page";
            // (Whether its layer is still hidden is not asked: showing a page shows every
            // layer of it, and a page shown after a command can be written back so.)
            PixImage image;
            ASSERT_TRUE(ImageFiles::readPage(file, page, &image, nullptr));
            const QRect text = inkBox(image);
            if (AnnotationKinds::isPointKind(kind)) {
                // A stroke across the text, from near one end to near the other along its lines
                // (a new item is drawn a tenth wider, so its far end may lie a little past).
                QRect stroke;
                for (const QPoint& p : m.points())
                    stroke |= QRect(p, QSize(1, 1));
                const bool upright = text.width() >= text.height();
                const int length = upright ? text.width() : text.height();
                const QRect room = upright ? text.adjusted(-length / 8, 0, length / 8, 0)
                                           : text.adjusted(0, -length / 8, 0, length / 8);
                EXPECT_TRUE(room.contains(stroke) &&
                            (upright ? stroke.width() : stroke.height()) > length * 3 / 4)
                    << "stroke at (" << stroke.x() << ", " << stroke.y() << ", " << stroke.width() << " x "
                    << stroke.height() << ") is not across the text at (" << text.x() << ", " << text.y()
                    << ", " << text.width() << " x " << text.height() << ")";
            } else {
                EXPECT_TRUE(m.bounds().contains(text))
                    << "mark at (" << m.bounds().x() << ", " << m.bounds().y() << ", " << m.bounds().width()
                    << " x " << m.bounds().height() << ") does not cover the text at (" << text.x() << ", "
                    << text.y() << ", " << text.width() << " x " << text.height() << ")";
            }
        }
        EXPECT_EQ(found, page == expected ? 1 : 0) << "marks of the kind on page " << page;
    }
}

TEST_P(RoadPageMarks, TheMarkStaysOverWhatItMarkedOnItsPage)
{
    const Row& row = GetParam();
    const bool profiled = row.road == Road::ProfileTiff || row.road == Road::ProfilePdf;
    Main_Form* main = openDocument(profiled);
    ASSERT_NE(main, nullptr);
    ASSERT_NO_FATAL_FAILURE(toPage(*main, 2));

    if (row.markFirst) ASSERT_NO_FATAL_FAILURE(placeMark(*main, row.mark, row.hidden));
    ASSERT_NO_FATAL_FAILURE(runCommand(*main, row.command));
    const int expected = pageOfMarkedText(row.command);
    if (!row.markFirst) {
        ASSERT_GT(expected, 0);
        ASSERT_NO_FATAL_FAILURE(toPage(*main, expected));
        ASSERT_NO_FATAL_FAILURE(placeMark(*main, row.mark, row.hidden));
    }
    if (row.command == Command::Undo) ASSERT_TRUE(use(main->menus->button(QStringLiteral("Undo"))));

    // The page left and looked at again: what the operator saw is what the file keeps.
    const int pages = ImageFiles::pageCount(workingFile());
    ASSERT_GE(pages, 2);
    const int there = expected > 0 ? expected : 2;
    clickThumbnail(*main, there == 1 ? 1 : 0);
    clickThumbnail(*main, there - 1);
    ASSERT_EQ(main->doc.mnViewedPage, there);
    ASSERT_FALSE(main->doc.mbChanged) << "the page was written back";
    ASSERT_NO_FATAL_FAILURE(expectMarkOnItsPage(row, expected));
    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
    if (expected == 0) return;

    // Then the page leaves by a road: a black-out is dark over its text in what goes out,
    // every mark comes back where it was from the file saved.
    PixImage image;
    ASSERT_TRUE(ImageFiles::readPage(workingFile(), expected, &image, nullptr));
    const QRect text = inkBox(image);
    switch (row.road) {
    case Road::SaveAndReopen: {
        const QString saved = picked.file(QStringLiteral("letters-marked.tif"));
        files = {saved};
        ASSERT_TRUE(use(main->menus->mnuSaveImageAs));
        ASSERT_TRUE(QFileInfo::exists(saved)) << complaints().join(u'|').toStdString();
        main = restartAndOpen(main, saved);
        ASSERT_NE(main, nullptr) << complaints().join(u'|').toStdString();
        ASSERT_NO_FATAL_FAILURE(expectMarkOnItsPage(row, expected));
        break;
    }
    case Road::SaveAsPdf: {
        const QString pdf = picked.file(QStringLiteral("letters.pdf"));
        files = {pdf};
        ASSERT_TRUE(use(main->menus->mnuSaveImageAs));
        ASSERT_TRUE(QFileInfo::exists(pdf)) << complaints().join(u'|').toStdString();
        const QImage rendered = PdfTestFiles::popplerRender(pdf, expected - 1, 200);
        ASSERT_EQ(rendered.size(), QSize(image.width(), image.height()));
        EXPECT_GT(BlackOutChecks::darkShare(rendered, text), 0.97);
        // The batch-scanning interface opens the PDF saved as the working document, and asks
        // for the PDF import resolution the job leaves unset: that question is no complaint.
        const QString resolution =
            QStringLiteral("Unable to determine the resolution of the imported image!");
        for (const QString& c : complaints())
            EXPECT_TRUE(c.startsWith(resolution)) << c.toStdString();
        return;
    }
    case Road::Print: {
        onWindow<Print_Dialog>([](Print_Dialog& d) {
            d.optAnnotations[Print_Dialog::NoAnnotations]->click();
            d.Print_Button->click();
        });
        onWindow<QPrintDialog>([](QPrintDialog& w) { w.setResult(QDialog::Accepted); });
        ASSERT_TRUE(use(main->menus->button(QStringLiteral("Print"))));
        ASSERT_TRUE(QFileInfo::exists(printed.file())) << complaints().join(u'|').toStdString();
        const QImage sheet = PdfTestFiles::popplerRender(printed.file(), expected - 1, 72);
        EXPECT_GT(BlackOutChecks::darkShare(
                      sheet, BlackOutChecks::onPrintedSheet(text, QSize(image.width(), image.height()))),
                  0.97);
        break;
    }
    case Road::ProfileTiff:
    case Road::ProfilePdf: {
        JobSettings_Class* job = RequireSettings().CurrentJob();
        ASSERT_NE(job, nullptr);
        if (row.road == Road::ProfilePdf) job->setProfileFileType(QStringLiteral("PDF"));
        const QString output = job->DefOutputDirectory();
        ASSERT_TRUE(use(main->menus->mnuProfile));
        const QStringList written = QDir(output).entryList(QDir::Files, QDir::Name);
        ASSERT_EQ(written.size(), 1) << complaints().join(u'|').toStdString();
        const QString file = QDir(output).filePath(written[0]);
        QImage page;
        if (row.road == Road::ProfilePdf) {
            page = PdfTestFiles::popplerRender(file, expected - 1, 200);
        } else {
            PixImage out;
            ImageFiles::PageTags tags;
            ASSERT_TRUE(ImageFiles::readPage(file, expected, &out, &tags));
            page = TestPages::pixels(out);
            // A TIFF may keep the black-out as its annotation, so the program still shows it.
            const auto tag = tags.constFind(AnnotationTag::kTiffTag);
            if (BlackOutChecks::darkShare(page, text) < 0.97 && tag != tags.cend()) {
                AnnotationModel kept;
                ASSERT_TRUE(AnnotationTag::fromTagText(*tag, kept, nullptr));
                bool covers = false;
                for (const int32_t id : kept.layerIds())
                    for (const Annotation& a : kept.layer(id)->items())
                        covers =
                            covers || (a.kind() == AnnotationKind::Rectangle && a.bounds().contains(text));
                EXPECT_TRUE(covers) << "the profiled TIFF's black-out is off its text";
                break;
            }
        }
        ASSERT_EQ(page.size(), QSize(image.width(), image.height()));
        EXPECT_GT(BlackOutChecks::darkShare(page, text), 0.97);
        break;
    }
    case Road::SecondViewer: {
        main->mnuSendPageTo2ndViewer_Click(0);
        PixImage sent;
        ASSERT_TRUE(ImageFiles::readPage(Viewer_2::HandOverFile(), 1, &sent, nullptr));
        ASSERT_EQ(QSize(sent.width(), sent.height()), QSize(image.width(), image.height()));
        EXPECT_GT(BlackOutChecks::darkShare(TestPages::pixels(sent), text), 0.97);
        break;
    }
    }
    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
}

std::vector<Row> rows()
{
    // Every command in both orders; the mark kinds and layers taken in turn, so that every
    // kind meets single-page, range and file commands, on a layer shown and hidden.
    const std::vector<std::pair<const char*, Command>> commands{
        {"TurnPage", Command::TurnPage},
        {"TurnLeft", Command::TurnLeft},
        {"TurnHalf", Command::TurnHalf},
        {"CropArea", Command::CropArea},
        {"FlipPage", Command::FlipPage},
        {"RemoveBorder", Command::RemoveBorder},
        {"Deskew", Command::Deskew},
        {"Resize", Command::Resize},
        {"Despeckle", Command::Despeckle},
        {"TurnAll", Command::TurnAll},
        {"RemoveBorderAll", Command::RemoveBorderAll},
        {"MirrorAll", Command::MirrorAll},
        {"ResizeAll", Command::ResizeAll},
        {"DeskewAll", Command::DeskewAll},
        {"DespeckleAll", Command::DespeckleAll},
        {"EraseBorderAll", Command::EraseBorderAll},
        {"ReversePages", Command::ReversePages},
        {"AppendSeparator", Command::AppendSeparator},
        {"DeleteOther", Command::DeleteOther},
        {"DeleteMarked", Command::DeleteMarked},
        {"Move", Command::Move},
        {"InsertSeparator", Command::InsertSeparator},
        {"Undo", Command::Undo},
    };
    const std::vector<std::pair<const char*, Mark>> marks{
        {"BlackOut", Mark::BlackOut}, {"WhiteOut", Mark::WhiteOut}, {"Highlight", Mark::Highlight},
        {"Line", Mark::Line},         {"Note", Mark::Note},         {"Stamp", Mark::Stamp},
        {"Picture", Mark::Picture},
    };
    const std::vector<std::pair<const char*, Road>> roads{{"SaveAndReopen", Road::SaveAndReopen},
                                                          {"SaveAsPdf", Road::SaveAsPdf},
                                                          {"Print", Road::Print},
                                                          {"SecondViewer", Road::SecondViewer},
                                                          {"ProfileTiff", Road::ProfileTiff},
                                                          {"ProfilePdf", Road::ProfilePdf}};
    size_t roadTurn = 0;
    static std::vector<std::string> names;
    names.reserve(commands.size() * 4); // the rows keep pointers into it
    std::vector<Row> all;
    size_t turn = 0;
    for (const auto& [commandName, command] : commands)
        for (const bool markFirst : {true, false}) {
            if (!markFirst && command == Command::DeleteMarked) continue;
            // Each command once with a black-out and once with another kind in turn.
            for (const bool blackOut : {true, false}) {
                const auto& [markName, mark] = blackOut ? marks[0] : marks[1 + turn % (marks.size() - 1)];
                const bool hidden = !blackOut && (turn / (marks.size() - 1)) % 2 == 1;
                if (!blackOut) ++turn;
                // A black-out goes out by each road in turn; the other marks are kept as
                // annotations, which the saved TIFF brings back. A separator put in makes two
                // documents of one, which profile apart: those rows leave by the next road
                // that is no profile.
                size_t pick = roadTurn++ % roads.size();
                if (command == Command::InsertSeparator)
                    while (roads[pick].second == Road::ProfileTiff || roads[pick].second == Road::ProfilePdf)
                        pick = (pick + 1) % roads.size();
                const Road road = blackOut ? roads[pick].second : Road::SaveAndReopen;
                const char* roadName = blackOut ? roads[pick].first : "SaveAndReopen";
                names.push_back(std::string(markName) + (hidden ? "OnAHiddenLayer" : "") +
                                (markFirst ? "Then" : "After") + commandName + "Then" + roadName);
                all.push_back(Row{names.back().c_str(), command, mark, markFirst, hidden, road});
            }
        }
    return all;
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, RoadPageMarks, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.name);
                         });

} // namespace page_marks
} // namespace
