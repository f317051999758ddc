// A mark branded into a page stays to be seen whatever the page's depth. A yellow highlight and
// a yellow sticky note (beside a red line and a black-out, whose look no depth takes away) are
// drawn on a 1-bit, a grey and a colour page and branded: by the job's "Brand Annotations Into
// Images" while profiling to a TIFF and to a PDF, and by the palette's "Brand" before File >
// Save As an image PDF and before Print onto the PDF printer. In the pixels that went out the
// mark's area is changed: a light colour on a 1-bit page is laid down as a pattern of dots, as
// a 1-bit printer prints it, and the print under a highlight stays.

#include "forms/Print_Dialog.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/annotate/Annotation.h"
#include "platform/annotate/AnnotationModel.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PageView.h"
#include "platform/print/PagePrinter.h"
#include "settings/UserSettings_Class.h"
#include "support/BlackOutChecks.h"
#include "support/PdfTestFiles.h"
#include "support/ProfileWindowTestBase.h"

#include <QAction>
#include <QFileDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QRadioButton>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

enum class BrandedMark { Highlight, Note, RedLine, BlackOut };
enum class BrandedRoad { ProfileTiff, ProfilePdf, SaveAsPdf, Print };

struct BrandedRow
{
    BrandedMark mark;
    int bits; // the page's depth
    BrandedRoad road;
};

const char* nameOf(BrandedMark mark)
{
    switch (mark) {
    case BrandedMark::Highlight: return "yellow highlight";
    case BrandedMark::Note: return "yellow sticky note";
    case BrandedMark::RedLine: return "red line";
    case BrandedMark::BlackOut: return "black-out";
    }
    return "?";
}
const char* nameOf(BrandedRoad road)
{
    switch (road) {
    case BrandedRoad::ProfileTiff: return "profiled TIFF";
    case BrandedRoad::ProfilePdf: return "profiled PDF";
    case BrandedRoad::SaveAsPdf: return "Brand then Save As PDF";
    case BrandedRoad::Print: return "Brand then Print";
    }
    return "?";
}

bool brandedProfiles(BrandedRoad road)
{
    return road == BrandedRoad::ProfileTiff || road == BrandedRoad::ProfilePdf;
}

class BrandedMarksTable : public ProfileWindowTestBase, public ::testing::WithParamInterface<BrandedRow>
{
protected:
    BrandedMarksTable() : ProfileWindowTestBase(MsgBoxResult::Yes) {}

    void SetUp() override
    {
        ProfileWindowTestBase::SetUp();
        if (HasFatalFailure()) return;
        printed = tmp.file(QStringLiteral("printed.pdf"));
        PagePrinter::setOutputFileForTests(printed);
    }
    void TearDown() override
    {
        PagePrinter::setOutputFileForTests(QString());
        ProfileWindowTestBase::TearDown();
    }

    int answerModal(QWidget& window) override
    {
        QCoreApplication::processEvents();
        if (auto* dialog = qobject_cast<QFileDialog*>(&window)) {
            for (const QString& filter : dialog->nameFilters())
                if (filter.startsWith(QStringLiteral("PDF [Image Only]"))) dialog->selectNameFilter(filter);
            dialog->selectFile(saveAs);
            return int(QDialog::Accepted);
        }
        if (auto* print = qobject_cast<Print_Dialog*>(&window)) {
            // The page as it is now: the branded mark is in its pixels.
            print->optAnnotations[Print_Dialog::NoAnnotations]->click();
            print->Print_Button->click();
            return print->result();
        }
        if (qobject_cast<QPrintDialog*>(&window)) return int(QDialog::Accepted);
        return int(QDialog::Rejected);
    }

    // White paper with a line of print where the highlight's lower half goes.
    static PixImage paper(int bits)
    {
        QImage canvas(kPage, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        p.fillRect(kPrint, Qt::black);
        p.end();
        PixImage page = PixImage::fromQImage(bits == 1    ? canvas.convertToFormat(QImage::Format_Mono)
                                             : bits == 8 ? canvas.convertToFormat(QImage::Format_Grayscale8)
                                                         : canvas.convertToFormat(QImage::Format_RGB888));
        page.setResolution(200, 200);
        return page;
    }

    // The mark as the palette's tool makes it.
    static Annotation markOf(BrandedMark mark)
    {
        switch (mark) {
        case BrandedMark::Highlight: {
            Annotation a = Annotation::withPoints(AnnotationKind::Highlight, {QPoint(200, 400), QPoint(700, 400)});
            a.style().penColour = Qt::yellow;
            a.style().penWidth = 40;
            a.style().penFill = PenFill::Translucent;
            return a;
        }
        case BrandedMark::Note: {
            Annotation a = Annotation::withBounds(AnnotationKind::StickyNote, QRect(200, 550, 400, 200));
            a.setText(QStringLiteral("Call back"));
            a.style().backStyle = BackStyle::Opaque;
            a.style().backColour = Qt::yellow;
            a.style().textColour = Qt::black;
            a.style().penWidth = 0;
            a.style().font.pointSize = 10;
            return a;
        }
        case BrandedMark::RedLine: {
            Annotation a = Annotation::withPoints(AnnotationKind::Line, {QPoint(200, 850), QPoint(700, 850)});
            a.style().penColour = Qt::red;
            a.style().penWidth = 30;
            return a;
        }
        case BrandedMark::BlackOut: return BlackOutChecks::blackOut(QRect(200, 1000, 400, 80));
        }
        return Annotation(AnnotationKind::Rectangle);
    }
    // Where the mark must show, once drawn: the middle of a stroke's band, the part of a note
    // below its text, the inside of a black-out.
    static QRect lookAt(BrandedMark mark, const QRect& b)
    {
        switch (mark) {
        case BrandedMark::Highlight: return QRect(b.left() + 20, 384, b.width() - 40, 16); // above the print
        case BrandedMark::RedLine: return QRect(b.left() + 20, b.center().y() - 10, b.width() - 40, 20);
        case BrandedMark::Note: return QRect(b.left() + 10, b.top() + 110, b.width() - 20, 70);
        case BrandedMark::BlackOut: return b.adjusted(6, 6, -6, -6);
        }
        return b;
    }

    // The share of the area's pixels that are no longer white paper (nor the page's print).
    static double changedShare(const QImage& got, const QRect& area, const QRect& print)
    {
        qint64 changed = 0, all = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                if (!got.rect().contains(x, y) || print.contains(x, y)) continue;
                ++all;
                changed += qGray(got.pixel(x, y)) <= 235;
            }
        return all ? double(changed) / double(all) : 0.0;
    }

    static constexpr QSize kPage{1000, 1300};
    static constexpr QRect kPrint{150, 414, 700, 6};
    QString printed, saveAs;
};

TEST_P(BrandedMarksTable, TheMarksAreaIsChangedInWhatWentOut)
{
    const BrandedRow row = GetParam();
    QByteArray keys = "DefOutputDirectory=\"" + out.toUtf8() + "\"\r\n";
    if (brandedProfiles(row.road)) keys += "BrandAnnotationsIntoImages=True\r\n";
    if (row.road == BrandedRoad::ProfilePdf) keys += "ProfileFileType=\"PDF\"\r\n";
    useSettings(QByteArray(), keys);
    ASSERT_TRUE(Audit_Code::PrepareAuditDatabase());
    RequireUserSettings().setUseBatchScanningInterface(brandedProfiles(row.road));
    loadPageImages({paper(row.bits)}, QStringLiteral("page.tif"));
    ASSERT_EQ(form->picImageControl.bitsPerPixel(), row.bits);

    // "Tools", and the mark drawn on the page in view.
    QAction* tools = form->menus->button(QStringLiteral("Tools"));
    tools->setEnabled(true);
    if (!tools->isChecked()) tools->trigger();
    ASSERT_TRUE(tools->isChecked());
    AnnotationModel& model = form->notNotate->model();
    if (!model.currentLayer()) form->GetNewLayer();
    const int32_t id = model.append(markOf(row.mark));
    Q_EMIT form->notNotate->annotateEvent(AnnotationTools::kItemAdded, id);
    ASSERT_NE(model.item(id), nullptr);
    const QRect area = lookAt(row.mark, model.item(id)->bounds());
    const QRect print = kPrint;

    QImage got;
    QRect look = area, printLook = print;
    if (brandedProfiles(row.road)) {
        pressProfile();
        const QStringList made = QDir(out).entryList(QDir::Files, QDir::Name);
        ASSERT_EQ(made.size(), 1) << made.join(u'|').toStdString() << " " << prompts().join(u'|').toStdString();
        const QString file = QDir(out).filePath(made.first());
        if (row.road == BrandedRoad::ProfilePdf) {
            ASSERT_TRUE(TempFolder::read(file).startsWith("%PDF"));
            got = PdfTestFiles::popplerRender(file, 0, 200);
        } else {
            PixImage image;
            ASSERT_TRUE(ImageFiles::readPage(file, 1, &image, nullptr));
            EXPECT_EQ(image.bitsPerPixel() == 1, row.bits == 1) << "the page keeps its depth";
            got = image.toQImage();
        }
    } else {
        // The palette's "Brand": the current layer burnt into the page for good.
        QAction* brand = form->tbrToolbar1->findChild<QAction*>(QStringLiteral("tbrToolbar1_Brand"));
        ASSERT_NE(brand, nullptr);
        ASSERT_TRUE(brand->isEnabled());
        brand->trigger();
        ASSERT_EQ(model.item(id), nullptr) << "branded into the page";
        if (row.road == BrandedRoad::SaveAsPdf) {
            saveAs = tmp.file(QStringLiteral("saved.pdf"));
            form->menus->mnuSaveImageAs->trigger();
            ASSERT_TRUE(TempFolder::read(saveAs).startsWith("%PDF")) << prompts().join(u'|').toStdString();
            got = PdfTestFiles::popplerRender(saveAs, 0, 200);
        } else {
            form->menus->button(QStringLiteral("Print"))->trigger();
            ASSERT_TRUE(QFileInfo::exists(printed)) << prompts().join(u'|').toStdString();
            got = PdfTestFiles::popplerRender(printed, 0, 72);
            look = BlackOutChecks::onPrintedSheet(area, kPage);
            printLook = QRect(); // the area lies clear of the print
        }
    }
    ASSERT_FALSE(got.isNull());
    got = got.convertToFormat(QImage::Format_RGB32);
    const double share = changedShare(got, look, printLook);
    EXPECT_GT(share, 0.15) << "the " << nameOf(row.mark) << " vanished: " << share * 100 << " % of its area changed";
    if (row.mark == BrandedMark::BlackOut) EXPECT_GT(BlackOutChecks::darkShare(got, look), 0.97);
    if (row.mark == BrandedMark::Highlight && row.road != BrandedRoad::Print)
        EXPECT_GT(BlackOutChecks::darkShare(got, QRect(250, 415, 400, 4)), 0.97)
            << "the print under the highlight stays";
}

std::vector<BrandedRow> brandedRows()
{
    std::vector<BrandedRow> rows;
    for (BrandedMark mark : {BrandedMark::Highlight, BrandedMark::Note, BrandedMark::RedLine, BrandedMark::BlackOut})
        for (int bits : {1, 8, 24})
            for (BrandedRoad road : {BrandedRoad::ProfileTiff, BrandedRoad::ProfilePdf, BrandedRoad::SaveAsPdf, BrandedRoad::Print})
                rows.push_back({mark, bits, road});
    return rows;
}

std::string brandedRowName(const ::testing::TestParamInfo<BrandedRow>& info)
{
    std::string name = std::string(nameOf(info.param.mark)) + "_" + std::to_string(info.param.bits) + "bit_" +
                       nameOf(info.param.road);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryDepth, BrandedMarksTable, ::testing::ValuesIn(brandedRows()), brandedRowName);

} // namespace
