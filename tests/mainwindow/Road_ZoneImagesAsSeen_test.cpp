// Zone images of a submitted document show the page as the operator sees it: a ZDX job on a
// fresh data folder, a letter whose page carries a black-out (saved with the page, or drawn
// just before F4), F4, a value keyed and Submit. The field that uses its
// zone as an image writes that zone beside the index file; whatever its type, the black-out
// is in its pixels where it lies on the zone, its words are not in OCR of the image, a
// black-out beside the zone does not land in it, another mark stays out of its pixels, and a
// TIFF carries the page's marks in its tag moved with the cut.

#include "capture/Image_Code_PagesAsSeen.h"
#include "foundation/ZoneRect.h"
#include "indexing/IndexingGlobals.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/annotate/Annotation.h"
#include "platform/annotate/AnnotationLayer.h"
#include "platform/annotate/AnnotationModel.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/ocr/OcrEngine.h"
#include "platform/ocr/OcrEnginePool.h"
#include "platform/ocr/OcrEngineTestPages.h"
#include "settings/RootSettings.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "support/BlackOutChecks.h"
#include "support/PdfReadBack.h"
#include "support/PdfTestFiles.h"
#include "support/ProfileWindowTestBase.h"
#include "zdx/entry/IndexPanel.h"

#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The letter: four lines; the zone takes the second to the fourth.
const QList<QStringList> kZoneLetter = {
    {QStringLiteral("invoice"), QStringLiteral("number"), QStringLiteral("account")},
    {QStringLiteral("delivery"), QStringLiteral("address"), QStringLiteral("street")},
    {QStringLiteral("salary"), QStringLiteral("warehouse"), QStringLiteral("insurance")},
    {QStringLiteral("thank"), QStringLiteral("you"), QStringLiteral("please")},
};

// Where the black-out lies.
enum class ZoneCover {
    None,          // no black-out: the zone as the page shows it
    WholeZone,     // over the whole zone and a little round it
    PartOfZone,    // over the zone's middle line
    BesideZone,    // over the first line, above the zone (where an unmoved tag lands on the image)
    OutlineInZone, // no black-out: a hollow rectangle round the zone's middle line
};
// How the page carries it.
enum class ZoneWay {
    Saved,    // in the page's annotation tag when the document is opened
    DrawnNow, // drawn with the palette just before F4, the page not saved since
};

struct ZoneRow
{
    const char* type; // the field's zone image type
    ZoneCover cover;
    ZoneWay way;
};

const char* zoneCoverName(ZoneCover c)
{
    switch (c) {
    case ZoneCover::None:
        return "NoBlackOut";
    case ZoneCover::WholeZone:
        return "WholeZone";
    case ZoneCover::PartOfZone:
        return "PartOfZone";
    case ZoneCover::BesideZone:
        return "BesideZone";
    case ZoneCover::OutlineInZone:
        return "OutlineInZone";
    }
    return "";
}

class ZoneImagesAsSeenTest : public ProfileWindowTestBase, public ::testing::WithParamInterface<ZoneRow>
{
protected:
    void TearDown() override
    {
        Indexing() = IndexingGlobals{};
        ProfileWindowTestBase::TearDown();
    }

    static OcrEngineTestPages::Page letterPage()
    {
        return OcrEngineTestPages::render(kZoneLetter,
                                          OcrEngineTestPages::font(QStringLiteral("DejaVu Sans"), 12), 1, 0,
                                          QSize(1275, 1650));
    }
    static QRect lineBox(const OcrEngineTestPages::Page& page, int first, int last)
    {
        QRect box;
        for (const auto& word : page.words)
            if (word.line >= first && word.line <= last) box = box.united(word.box);
        return box;
    }

    // A ZDX job "Scan" of one-page documents whose ZDX "Forms" has a keyed field and a
    // field that writes its zone as an image of the type.
    void useZoneImageJob(const QString& type)
    {
        useSettings("\r\n[ZDX]\r\nZDXNames=\"Forms\"\r\nLastZDXName=\"Forms\"\r\n",
                    "IntegrationType=\"ZDX\"\r\nZDXName=\"Forms\"\r\nDefOutputDirectory=\"" + out.toUtf8() +
                        "\"\r\nUseBatchScanning=True\r\nUseFixedPageCount=True\r\nFixedPageCount=1\r\n");
        Indexing() = IndexingGlobals{};
        Profiling().DocumentIndexed = false;
        ZDX_Class& z = *root->CurrentZDX();
        z.setSuppressZDXMessages(true);
        for (const char* name : {"Invoice No", "Signed Part"}) {
            ASSERT_TRUE(z.Fields().AddNew(z.Fields().Count(), -1));
            z.Fields().item_index(z.Fields().Count() - 1)->setName(QString::fromLatin1(name));
        }
        ZDX_Field_Class& image = *z.Fields().item_index(1);
        image.setUseZoneAsImage(true);
        image.setZoneImageOutputType(type);
        image.SetZoneRect(
            ZoneRect{zone.left(), zone.left() + zone.width(), zone.top(), zone.top() + zone.height()});
    }

    // The row's mark over the area: a black-out, or a hollow rectangle.
    static Annotation markOf(ZoneCover cover, const QRect& area)
    {
        if (cover != ZoneCover::OutlineInZone) return BlackOutChecks::blackOut(area);
        Annotation item = Annotation::withBounds(AnnotationKind::Rectangle, area);
        item.style().backStyle = BackStyle::Transparent;
        item.style().penColour = Qt::red;
        return item;
    }

    // "Tools" opens the palette, and the mark is drawn on the page in view.
    void drawMark(const Annotation& mark)
    {
        QAction* tools = form->menus->button(QStringLiteral("Tools"));
        tools->setEnabled(true);
        if (!tools->isChecked()) tools->trigger();
        ASSERT_TRUE(tools->isChecked());
        AnnotationModel& model = form->notNotate->model();
        if (!model.currentLayer()) form->GetNewLayer();
        const int32_t id = model.append(mark);
        Q_EMIT form->notNotate->annotateEvent(AnnotationTools::kItemAdded, id);
    }

    // The ways the zone image is looked at: another person's viewer (its pixels alone) and,
    // for a TIFF, the program itself (its annotation tag shown over them).
    struct View
    {
        const char* who;
        QImage image;
    };
    QList<View> viewsOf(const QString& file, const QString& type, QString* tag)
    {
        QList<View> views;
        if (type == QLatin1String("PDF")) {
            views.append({"rendered", PdfTestFiles::popplerRender(file, 0, 300)});
            const PdfReadBack::Document read = PdfReadBack::read(file);
            EXPECT_TRUE(read.loaded);
            for (const QString& word : kZoneLetter[2])
                if (coverWords()) EXPECT_FALSE(read.pageTexts.value(0).contains(word, Qt::CaseInsensitive));
            return views;
        }
        PixImage pixels;
        ImageFiles::PageTags tags;
        EXPECT_TRUE(ImageFiles::readPage(file, 1, &pixels, &tags)) << file.toStdString();
        views.append({"pixels", pixels.toQImage().convertToFormat(QImage::Format_RGB32)});
        *tag = tags.value(AnnotationTag::kTiffTag);
        if (type == QLatin1String("TIF")) {
            PixImage shown;
            EXPECT_TRUE(Image_Code::ReadPageAsSeen(file, 1, Image_Code::OutgoingMarks::Every, &shown));
            views.append({"shown by the program", shown.toQImage().convertToFormat(QImage::Format_RGB32)});
        }
        return views;
    }
    bool coverWords() const
    {
        return GetParam().cover == ZoneCover::WholeZone || GetParam().cover == ZoneCover::PartOfZone;
    }

    static QString ocrText(const QImage& image)
    {
        OcrEnginePool::Lease engine = OcrEnginePool::instance().acquire(QStringLiteral("eng"));
        EXPECT_TRUE(engine);
        if (!engine) return {};
        QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        PixImage page = PixImage::fromQImage(grey);
        page.setResolution(300, 300);
        const Ocr::PageResult read = engine->recognise(page, Ocr::PageMode);
        EXPECT_TRUE(read.ok) << read.error.toStdString();
        return Ocr::textOf(read.events);
    }

    QStringList outputFiles() const { return QDir(out).entryList(QDir::Files, QDir::Name); }

    QRect zone;
};

TEST_P(ZoneImagesAsSeenTest, TheZoneImageShowsTheBlackOutWhereItIs)
{
    const ZoneRow row = GetParam();
    const QString type = QString::fromLatin1(row.type);
    const OcrEngineTestPages::Page page = letterPage();
    zone = lineBox(page, 1, 3).adjusted(-20, -20, 20, 20);
    QRect area; // the black-out on the page
    switch (row.cover) {
    case ZoneCover::None:
        break;
    case ZoneCover::WholeZone:
        area = zone.adjusted(-10, -10, 10, 10);
        break;
    case ZoneCover::PartOfZone:
    case ZoneCover::OutlineInZone:
        area = lineBox(page, 2, 2).adjusted(-6, -6, 6, 6);
        break;
    case ZoneCover::BesideZone:
        area = lineBox(page, 0, 0).adjusted(-6, -6, 6, -2);
        break;
    }
    ASSERT_FALSE(area.intersects(zone) && row.cover == ZoneCover::BesideZone);
    // Beside the zone, the black-out's place on the page falls inside the zone image: a tag
    // taken over unmoved would show it there.
    if (row.cover == ZoneCover::BesideZone) ASSERT_TRUE(area.intersects(QRect(QPoint(0, 0), zone.size())));
    // Only a black-out hides what it covers; another mark stays out of the pixels.
    const bool blackOut = row.cover != ZoneCover::None && row.cover != ZoneCover::OutlineInZone;
    useZoneImageJob(type);
    ASSERT_FALSE(HasFatalFailure());

    const QString letter = tmp.file(QStringLiteral("letter.tif"));
    const Annotation mark = markOf(row.cover, area);
    ImageFiles::PageTags tags;
    if (row.cover != ZoneCover::None && row.way == ZoneWay::Saved) {
        AnnotationModel saved;
        saved.createLayer(QStringLiteral("01/12/26 | 09:30:00"));
        saved.append(mark);
        tags.insert(AnnotationTag::kTiffTag, AnnotationTag::toTagText(saved));
    }
    ASSERT_TRUE(ImageFiles::writePage(letter, page.image, tags, ImageFiles::SaveOptions()));
    form->gxLoadImageFile(letter, QString(), 1, false, false);
    ASSERT_TRUE(form->isDocumentLoaded());
    if (row.cover != ZoneCover::None && row.way == ZoneWay::DrawnNow) {
        drawMark(mark);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(form->doc.mbChanged);
    }
    pressProfile();
    ASSERT_TRUE(form->fraZDX->isVisibleTo(form.get())) << prompts().join(u'|').toStdString();
    form->setFieldValue(0, QStringLiteral("1"));
    form->indexPanel->Submit_Button->click();

    const QStringList zones = QDir(out).entryList({QStringLiteral("*_z2.") + type.toLower()}, QDir::Files);
    ASSERT_EQ(zones.size(), 1) << outputFiles().join(u' ').toStdString() << " "
                               << prompts().join(u'|').toStdString();
    EXPECT_TRUE(
        QDir(out).entryList({QStringLiteral("*.tif~"), QStringLiteral("*.pdf~")}, QDir::Files).isEmpty());
    const QString file = QDir(out).filePath(zones[0]);

    const QImage bare = page.image.toQImage().convertToFormat(QImage::Format_RGB32).copy(zone);
    const QRect onImage = (area & zone).translated(-zone.topLeft()); // the black-out on the zone image
    QString tag;
    const QList<View> views = viewsOf(file, type, &tag);
    if (type == QLatin1String("TIF") && row.cover != ZoneCover::None) {
        // The program's TIFF keeps the mark in its tag, moved with the cut: where it lies on
        // the zone.
        AnnotationModel model;
        ASSERT_TRUE(AnnotationTag::fromTagText(tag, model)) << tag.toStdString();
        QList<QRect> placed;
        for (int32_t layer : model.layerIds())
            for (const Annotation& item : model.layer(layer)->items())
                placed << item.bounds();
        EXPECT_EQ(placed, QList<QRect>{area.translated(-zone.topLeft())}) << tag.toStdString();
    } else {
        EXPECT_TRUE(tag.isEmpty()) << tag.toStdString();
    }
    for (const View& view : views) {
        SCOPED_TRACE(view.who);
        ASSERT_EQ(view.image.size(), zone.size());
        if (blackOut && !onImage.isEmpty())
            EXPECT_GE(BlackOutChecks::darkShare(view.image, onImage.adjusted(4, 4, -4, -4)), 0.99)
                << "under the black-out at " << onImage.x() << "," << onImage.y() << " " << onImage.width()
                << "x" << onImage.height();
        const QString text = ocrText(view.image);
        if (coverWords())
            for (const QString& word : kZoneLetter[2])
                EXPECT_FALSE(text.contains(word, Qt::CaseInsensitive))
                    << word.toStdString() << " in " << text.toStdString();
        if (row.cover == ZoneCover::PartOfZone)
            // The lines round the black-out are still there to read.
            EXPECT_TRUE(text.contains(QStringLiteral("delivery"), Qt::CaseInsensitive)) << text.toStdString();
        if (row.cover == ZoneCover::None || row.cover == ZoneCover::BesideZone ||
            (row.cover == ZoneCover::OutlineInZone && view.who != std::string("shown by the program"))) {
            // The zone as the page shows it: nothing landed on it.
            EXPECT_NEAR(BlackOutChecks::darkShare(view.image, view.image.rect()),
                        BlackOutChecks::darkShare(bare, bare.rect()), 0.02);
            for (const QString& word : kZoneLetter[2])
                EXPECT_TRUE(text.contains(word, Qt::CaseInsensitive))
                    << word.toStdString() << " in " << text.toStdString();
        }
    }
}

std::vector<ZoneRow> zoneRows()
{
    std::vector<ZoneRow> rows;
    for (const char* type : {"PNG", "JPG", "TIF", "PDF", "BMP", "GIF"})
        for (ZoneCover cover : {ZoneCover::None, ZoneCover::WholeZone, ZoneCover::PartOfZone,
                                ZoneCover::BesideZone, ZoneCover::OutlineInZone}) {
            rows.push_back({type, cover, ZoneWay::Saved});
            if (cover != ZoneCover::None) rows.push_back({type, cover, ZoneWay::DrawnNow});
        }
    return rows;
}

std::string zoneRowName(const ::testing::TestParamInfo<ZoneRow>& info)
{
    return std::string(info.param.type) + "_" + zoneCoverName(info.param.cover) +
           (info.param.way == ZoneWay::Saved ? "_Saved" : "_DrawnNow");
}

INSTANTIATE_TEST_SUITE_P(TypesAndBlackOuts, ZoneImagesAsSeenTest, ::testing::ValuesIn(zoneRows()),
                         zoneRowName);

} // namespace
