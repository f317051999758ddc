// Annotation layers of the page in view: the names of new layers, branding the current
// layer into the page (1-bit, grey and colour pages, with and without colour allowed,
// asked or not), closing the annotation tools before indexing, the layers window, the
// band selecting annotations, Undo after a page edit, and the annotations kept with each
// page of the working file (across a close and open, a page deletion, a damaged tag, and
// on the thumbnails).

#include "foundation/Trap.h"
#include "capture/Image_Code_Layers.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Layers_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/annotate/AnnotationGeometry.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PageView.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "support/MainFormTestBase.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// The fixture loads small generated pages, changes the annotations through the live model or the
// form, and then looks in two places: the page in view and the working file. The two can differ
// until the page is written back, which the tests bring about by setting doc.mbChanged and then
// saving or jumping to another page. Many tests return on HasFatalFailure after loading, because a
// failed ASSERT inside a helper leaves only that helper and the test body would go on without a
// document.
class AnnotationLayersTest : public MainFormTestBase
{
protected:
    AnnotationLayersTest() : MainFormTestBase(MsgBoxResult::Yes) {}

    void loadPageList(const QList<PixImage>& pages, const QString& name = QStringLiteral("pages.tif"))
    {
        loadPageImages(pages, name);
    }
    // Pages are 200 by 150 pixels at 200 dpi, and the probe points and rectangles of the tests are
    // chosen for that size. The branding test also checks that the resolution is still 200
    // afterwards.
    static PixImage whitePage(int bits, QColor fill = Qt::white)
    {
        PixImage page = PixImage::blank(200, 150, bits, fill);
        page.setResolution(200, 200);
        return page;
    }
    // This is a reference to the model of the view, so a change made through it is a change to the
    // annotations of the page shown. Appending this way does not set doc.mbChanged, which is why
    // the tests set it themselves when the page has to be written back.
    AnnotationModel& model() { return form->notNotate->model(); }
    // An opaque rectangle of one colour (border and inside).
    static Annotation filledRectangle(const QRect& bounds, QColor colour)
    {
        // Border and inside get the same colour, so a probe on the item's first pixel must give
        // the same result as one in its middle.
        Annotation item = Annotation::withBounds(AnnotationKind::Rectangle, bounds);
        item.style().backStyle = BackStyle::Opaque;
        item.style().fillColour = colour;
        item.style().penColour = colour;
        return item;
    }
    // The probe reads the image held by the page control and not what is painted on the screen. An
    // annotation lying over the page does not show up here until it is burnt in.
    QColor viewPixel(int x, int y) const { return form->picImageControl.image().toQImage().pixelColor(x, y); }
    // Pages are counted from 1. The tags come from the file on disk, so a change that is still
    // only in the model is not seen. A failed read is reported by EXPECT, and the caller goes on
    // with whatever tags were filled in.
    ImageFiles::PageTags fileTags(int page) const
    {
        PixImage image;
        ImageFiles::PageTags tags;
        EXPECT_TRUE(ImageFiles::readPage(workingFile(), page, &image, &tags, nullptr));
        return tags;
    }
    // Like fileTags this reads the page afresh from the working file, so it shows whether a burnt
    // item was really written back and not just drawn into the page in view.
    QColor filePixel(int page, int x, int y) const
    {
        PixImage image;
        EXPECT_TRUE(ImageFiles::readPage(workingFile(), page, &image, nullptr, nullptr));
        return image.toQImage().pixelColor(x, y);
    }
    static const QString kBrandQuestion;
    static const QString kEmptyLayer;
};

const QString AnnotationLayersTest::kBrandQuestion =
    QStringLiteral("Permanently burn the most recent layer's annotations into the image?");
const QString AnnotationLayersTest::kEmptyLayer =
    QStringLiteral("There are no new active annotations, please add an annotation first!");

TEST_F(AnnotationLayersTest, ANewLayerIsNamedAfterItsDateAndTimeOrTheLibraryUser)
{
    loadPageList({whitePage(1)});
    if (HasFatalFailure()) return;
    // A fixed clock makes the name predictable. With 3 February 2009 the expected "03/02/09" also
    // settles that the day comes before the month, and 14:05:09 that the parts are padded to two
    // digits.
    form->layerClock = [] { return QDateTime(QDate(2009, 2, 3), QTime(14, 5, 9)); };
    const int32_t id = form->GetNewLayer();
    ASSERT_NE(id, 0);
    EXPECT_EQ(model().currentLayerId(), id);
    EXPECT_EQ(model().layer(id)->name(), QStringLiteral("03/02/09 | 14:05:09"));
    EXPECT_FALSE(form->mbLoadingAnnotations);

    // A document-management mode names it after the library user of the library's user
    // table (the EDIT road checks the name); with no table loaded there is no name.
    Startup().IsNoDocsMode = false;
    const int32_t library = form->GetNewLayer();
    // The date and the separator stay when there is no user name, so the expected name ends in a
    // blank.
    EXPECT_EQ(model().layer(library)->name(), QStringLiteral("03/02/09 | "));
}

TEST_F(AnnotationLayersTest, LoadingADocumentGivesItsPageATopLayerUnlessTheJobIsAZdxJob)
{
    loadPageList({whitePage(1)});
    if (HasFatalFailure()) return;
    EXPECT_EQ(model().layerCount(), 1);
    EXPECT_NE(model().currentLayerId(), 0);

    // The job has to be switched before the load, since it is while loading that the page does or
    // does not get its first layer.
    useJob("IntegrationType=ZDX");
    loadPageList({whitePage(1)}, QStringLiteral("zdx.tif"));
    if (HasFatalFailure()) return;
    EXPECT_EQ(model().layerCount(), 0) << "the old document's layers went, and ZDX jobs get none";
    const int32_t made = form->GetTopOrNewLayer(model());
    EXPECT_EQ(made, model().currentLayerId()) << "a new layer, made current";
    EXPECT_EQ(model().layerCount(), 1);
    const int32_t top = model().firstLayerId();
    // The second layer is newer and has become the current one, yet GetTopOrNewLayer must still
    // give the id taken before it was made. So it goes by the model's order and not by which layer
    // is current.
    form->GetNewLayer();
    EXPECT_EQ(form->GetTopOrNewLayer(model()), top) << "the first layer, not a new one";
}

TEST_F(AnnotationLayersTest, ClearingTheWorkingAnnotationsDeletesOnlyTheCurrentLayer)
{
    loadPageList({whitePage(1)});
    if (HasFatalFailure()) return;
    const int32_t older = model().currentLayerId();
    model().append(filledRectangle(QRect(10, 10, 20, 20), Qt::black));
    const int32_t current = form->GetNewLayer();
    model().append(filledRectangle(QRect(50, 50, 20, 20), Qt::black));
    // A non-zero id is planted so that the check for 0 further down shows a real reset and not a
    // value that was 0 all along.
    form->CurrentZoneAnnotationID = 7;
    form->ClearWorkingAnnotations();
    EXPECT_EQ(model().layer(current), nullptr);
    ASSERT_NE(model().layer(older), nullptr);
    EXPECT_EQ(model().annotationCount(), 0);
    EXPECT_EQ(form->CurrentZoneAnnotationID, 0);
    EXPECT_TRUE(form->notNotate->interactive());

    // Without a current layer it only clears.
    ASSERT_TRUE(model().setCurrentLayer(0));
    // Layer id 0 means that no layer is current. The call then has no layer to delete, and the
    // older one must not be taken in its place.
    form->ClearWorkingAnnotations();
    EXPECT_NE(model().layer(older), nullptr);
}

// Each case goes the whole way from the question through the burning to the written file. The
// table shows the rule: a coloured item makes a 1-bit or 8-bit page 24-bit when the job allows
// colour. Without that permission the page keeps its depth and the item is burnt black, even on a
// page that is already 24-bit.
TEST_F(AnnotationLayersTest, BrandingBurnsExactlyTheCurrentLayersItemsByTheColourRule)
{
    struct Case
    {
        const char* name;
        int pageBits;
        QColor itemColour;
        const char* jobKeys;
        int bitsAfter;
        QColor inside; // a pixel under the branded item afterwards
    };
    const Case cases[] = {
        {"bitonal page, red item, colour allowed: 24-bit", 1, Qt::red, "BrandAnnotationsAllowColour=True", 24,
         Qt::red},
        {"bitonal page, red item, no colour: stays bitonal", 1, Qt::red, "", 1, Qt::black},
        {"grey page, black item: stays grey", 8, Qt::black, "", 8, Qt::black},
        {"grey page, red item, colour allowed: 24-bit", 8, Qt::red, "BrandAnnotationsAllowColour=True", 24,
         Qt::red},
        {"colour page, yellow item, no colour: burnt black", 24, Qt::yellow, "", 24, Qt::black},
        {"colour page, yellow item, colour allowed: yellow", 24, Qt::yellow,
         "BrandAnnotationsAllowColour=True", 24, Qt::yellow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useJob(c.jobKeys);
        boxes.queueAnswer(MsgBoxResult::Yes);
        // The 24-bit page gets a tinted paper instead of white, so the later comparisons with
        // paper also show that branding leaves the page's own colours alone.
        loadPageList({whitePage(c.pageBits, c.pageBits == 24 ? QColor(200, 220, 240) : QColor(Qt::white))},
                     QStringLiteral("brand%1.tif").arg(c.pageBits));
        if (HasFatalFailure()) return;
        // The point (5, 5) lies outside both rectangles drawn below, so it gives the colour of
        // untouched paper for this case.
        const QColor paper = viewPixel(5, 5);
        // An older layer's item is not branded.
        const int32_t older = model().currentLayerId();
        const int32_t olderItem = model().append(filledRectangle(QRect(120, 20, 30, 30), Qt::black));
        const int32_t current = form->GetNewLayer();
        model().append(filledRectangle(QRect(20, 20, 40, 30), c.itemColour));
        // The number of prompts is taken after the load, so that mid(asked) holds just the prompts
        // raised by the branding and not those of earlier cases.
        const qsizetype asked = boxes.prompts().size();

        form->BrandCurrentLayer();

        EXPECT_EQ(boxes.prompts().mid(asked), QStringList{kBrandQuestion});
        EXPECT_EQ(form->picImageControl.bitsPerPixel(), c.bitsAfter);
        // The rectangle starts at 20 and is 40 wide and 30 high, so it covers x 20 to 59 and y 20
        // to 49. The probe at (30, 30) is inside, (20, 20) is its corner and (60, 30) is the first
        // pixel past it.
        EXPECT_EQ(viewPixel(30, 30), c.inside);
        EXPECT_EQ(viewPixel(20, 20), c.inside) << "the item's first pixel";
        EXPECT_EQ(viewPixel(60, 30), paper) << "the pixel after its right edge";
        // The older item covers x 120 to 149 and y 20 to 49, so this point would turn black if
        // branding took in more than the current layer.
        EXPECT_EQ(viewPixel(130, 30), paper) << "the older layer's item stays an annotation";
        EXPECT_EQ(viewPixel(5, 5), paper);
        EXPECT_DOUBLE_EQ(form->picImageControl.xResolution(), 200);
        // Branding empties the layer but does not delete it, so the current layer id stays usable
        // for further drawing.
        ASSERT_NE(model().layer(current), nullptr) << "the branded layer stays, empty";
        EXPECT_EQ(model().layer(current)->count(), 0);
        EXPECT_NE(model().item(olderItem), nullptr);
        EXPECT_TRUE(model().layer(older)->visible());
        EXPECT_TRUE(model().layer(older)->active());
        EXPECT_TRUE(form->doc.mbChanged);
        EXPECT_TRUE(Startup().EditSaveNewVersion);
        // The flag sits in the startup globals and outlasts the case. Left set, it would make the
        // same check pass in the next case without any branding.
        Startup().EditSaveNewVersion = false;
        // Written back like an edited page.
        ASSERT_TRUE(form->SaveAnyChanges());
        const QColor saved = filePixel(1, 30, 30);
        // The differences of the three channels are added up, because the file may be compressed
        // with loss. A saved (250, 4, 6) against pure red gives 5 + 4 + 6 = 15 and passes, while
        // black against yellow gives 510 and fails.
        EXPECT_LT(std::abs(saved.red() - c.inside.red()) + std::abs(saved.green() - c.inside.green()) +
                      std::abs(saved.blue() - c.inside.blue()),
                  48)
            << "within the job's compression: " << saved.name().toStdString();
    }
}

// The question is left out in two cases, for a ZDX job and for a job that brands by itself, and in
// both the item is burnt without it. Where the question is asked, No must leave both the page and
// the annotation as they were.
TEST_F(AnnotationLayersTest, BrandingAsksUnlessTheJobBrandsByItselfOrIsAZdxJob)
{
    struct Case
    {
        const char* name;
        const char* jobKeys;
        int answer; // 0: no question expected
        bool burnt;
    };
    const Case cases[] = {
        {"asked, No", "", MsgBoxResult::No, false},
        {"asked, Yes", "", MsgBoxResult::Yes, true},
        {"ZDX job", "IntegrationType=ZDX", 0, true},
        {"brands by itself", "BrandAnnotationsIntoImages=True", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useJob(c.jobKeys);
        loadPageList({whitePage(1)}, QStringLiteral("ask.tif"));
        if (HasFatalFailure()) return;
        // A page of a ZDX job is loaded without a layer, so one is made here. For the other jobs
        // the call gives the layer that came with the load, and the same lines serve all the
        // cases.
        ASSERT_TRUE(model().setCurrentLayer(form->GetTopOrNewLayer(model())));
        model().append(filledRectangle(QRect(20, 20, 40, 30), Qt::black));
        // An answer is queued just where a question is expected, so none is left over to answer a
        // prompt of a later case.
        if (c.answer) boxes.queueAnswer(c.answer);
        const qsizetype asked = boxes.prompts().size();
        form->BrandCurrentLayer();
        // An expected answer of 0 turns into an empty list, so a question raised by a job that
        // should brand silently fails the test.
        EXPECT_EQ(boxes.prompts().mid(asked), c.answer ? QStringList{kBrandQuestion} : QStringList{});
        EXPECT_EQ(viewPixel(30, 30), c.burnt ? QColor(Qt::black) : QColor(Qt::white));
        // After No the item is still an annotation and counts as 1; after burning it has left the
        // model and the count is 0.
        EXPECT_EQ(model().annotationCount(), c.burnt ? 0 : 1);
        EXPECT_TRUE(model().currentLayer()->visible()) << "every layer is shown again";
    }
}

TEST_F(AnnotationLayersTest, BrandingAnEmptyLayerSaysSoUnlessTheJobBrandsByItself)
{
    loadPageList({whitePage(1)});
    if (HasFatalFailure()) return;
    const int32_t older = model().currentLayerId();
    // The older layer has an item and the new current layer has none. The message must come all
    // the same, because it depends on the current layer and not on whether the page has
    // annotations.
    model().append(filledRectangle(QRect(20, 20, 40, 30), Qt::black));
    form->GetNewLayer();
    form->BrandCurrentLayer();
    EXPECT_EQ(boxes.prompts(), QStringList{kEmptyLayer});
    // The mask cuts out one group of the style bits, so the comparison with Critical holds
    // whatever is set in the low four bits.
    EXPECT_EQ(boxes.requests().last().style & 0xF0, MsgBoxStyle::Critical);
    EXPECT_EQ(viewPixel(30, 30), QColor(Qt::white));
    EXPECT_TRUE(model().layer(older)->visible()) << "hidden for the brand, shown again";
    EXPECT_TRUE(model().layer(older)->active());
    EXPECT_FALSE(form->doc.mbChanged);

    useJob("BrandAnnotationsIntoImages=True");
    // The current layer is still the empty one from above, so the job setting is the single thing
    // that differs between the two calls.
    form->BrandCurrentLayer();
    EXPECT_EQ(boxes.prompts().size(), 1) << "no message when the job brands by itself";
}

// Closing without automatic branding keeps the item in the model and leaves the page white, but
// its layer ends up hidden and inactive. A caller that wants the annotations in view again has to
// show the layer itself.
TEST_F(AnnotationLayersTest, ClosingTheToolsWithoutAutomaticBrandingOnlyCloses)
{
    loadPageList({whitePage(1), whitePage(1)});
    if (HasFatalFailure()) return;
    model().append(filledRectangle(QRect(20, 20, 40, 30), Qt::red));
    // These lines put the form into the state it has with the tools in use: annotations pending,
    // the view interactive, the layers window open and both switches checked. Each of them is
    // checked again after the call.
    form->mbAnnotationsPending = true;
    form->notNotate->setInteractive(true);
    form->setLayersWindowShown(true);
    form->menus->button(QStringLiteral("Tools"))->setChecked(true);
    form->menus->mnuShowTool->setChecked(true);

    EXPECT_TRUE(form->BrandAndCloseAnnotationTools());

    EXPECT_TRUE(boxes.prompts().isEmpty());
    EXPECT_EQ(viewPixel(30, 30), QColor(Qt::white));
    EXPECT_EQ(model().annotationCount(), 1) << "nothing branded";
    EXPECT_FALSE(form->layersWindowVisible());
    // A null pointer means that the window was unloaded. Closing it by hand only hides it and
    // keeps the pointer, so the two ways of ending it can be told apart here.
    EXPECT_EQ(form->m_layersWindow, nullptr);
    EXPECT_FALSE(form->menus->button(QStringLiteral("Tools"))->isChecked());
    EXPECT_FALSE(form->menus->mnuShowTool->isChecked());
    EXPECT_FALSE(form->notNotate->interactive());
    EXPECT_FALSE(form->mbAnnotationsPending);
    EXPECT_TRUE(form->mbZoomMode);
    ASSERT_NE(model().currentLayer(), nullptr);
    EXPECT_FALSE(model().currentLayer()->active());
    EXPECT_FALSE(model().currentLayer()->visible());
}

TEST_F(AnnotationLayersTest, ClosingTheToolsWithAutomaticBrandingBrandsEveryPageWithoutAsking)
{
    useJob("BrandAnnotationsIntoImages=True\r\nUseBatchScanning=False");
    loadPageList({whitePage(1), whitePage(1)});
    if (HasFatalFailure()) return;
    model().append(filledRectangle(QRect(20, 20, 40, 30), Qt::black));
    // Marking the page as changed stands in for the view's events, which do not come when an item
    // is appended straight to the model.
    form->doc.mbChanged = true;
    form->mbAnnotationsPending = true;

    EXPECT_TRUE(form->BrandAndCloseAnnotationTools());

    EXPECT_TRUE(boxes.prompts().isEmpty());
    EXPECT_EQ(form->doc.mnViewedPage, 1) << "page 1 is shown again";
    EXPECT_EQ(filePixel(1, 30, 30), QColor(Qt::black)) << "branded and written back";
    EXPECT_EQ(filePixel(2, 30, 30), QColor(Qt::white));
    EXPECT_EQ(model().currentLayerId(), 0);
    EXPECT_FALSE(form->mbAnnotationsPending);

    // Annotations saved with a page in an earlier spell, on any of its layers, are burnt in
    // too, though nothing was added since the palette opened.
    form->JumpToPage(2, false);
    // Page 2 gets two layers with one item each. Burning just the current layer, as
    // BrandCurrentLayer does, would leave the first of them out.
    ASSERT_TRUE(model().setCurrentLayer(form->GetNewLayer()));
    model().append(filledRectangle(QRect(100, 20, 40, 30), Qt::black));
    ASSERT_TRUE(model().setCurrentLayer(form->GetNewLayer()));
    model().append(filledRectangle(QRect(20, 100, 40, 30), Qt::black));
    // With the page marked as changed, the jump to page 1 writes page 2 with its annotation tag.
    // From then on its annotations have to be found in the file, since the model holds those of
    // page 1.
    form->doc.mbChanged = true;
    form->JumpToPage(1, false);
    ASSERT_TRUE(fileTags(2).contains(AnnotationTag::kTiffTag));
    // Nothing is pending at this point, so the closing has to go by what is stored with the pages
    // and not by this flag alone.
    EXPECT_FALSE(form->mbAnnotationsPending);
    EXPECT_TRUE(form->BrandAndCloseAnnotationTools());
    EXPECT_EQ(form->doc.mnViewedPage, 1);
    // The two probes belong to different layers: (110, 30) lies in the rectangle from x 100 to
    // 139, and (30, 110) in the one from y 100 to 129.
    EXPECT_EQ(filePixel(2, 110, 30), QColor(Qt::black));
    EXPECT_EQ(filePixel(2, 30, 110), QColor(Qt::black));
    EXPECT_FALSE(fileTags(2).contains(AnnotationTag::kTiffTag)) << "no layer is left to go out twice";
    EXPECT_TRUE(boxes.prompts().isEmpty());
}

// The annotations travel in a tag of their page. The test follows that tag through a page jump, a
// close and open, a page deletion and at last its removal, and the page's own pixels must stay
// untouched on the way.
TEST_F(AnnotationLayersTest, AnnotationsSavedWithThePageComeBackAfterCloseAndOpenAndAPageDeletion)
{
    useJob("UseBatchScanning=False");
    loadPageList({whitePage(1), whitePage(1), whitePage(1)});
    if (HasFatalFailure()) return;
    form->JumpToPage(2, false);
    ASSERT_EQ(form->doc.mnViewedPage, 2);
    EXPECT_EQ(model().layerCount(), 0) << "the page has no layers of its own";
    form->GetNewLayer(); // as the palette opens on it
    const QString layerName = QStringLiteral("kept layer");
    model().currentLayer()->setName(layerName);
    model().append(filledRectangle(QRect(20, 20, 40, 30), Qt::red));
    model().append(Annotation::withPoints(AnnotationKind::Line, {QPoint(5, 100), QPoint(150, 120)}));
    // This is a copy and not a reference, so it keeps the drawn state after the jump and the close
    // have emptied the live model.
    const AnnotationModel drawn = model();
    form->doc.mbChanged = true; // as the control's events mark it

    form->JumpToPage(1, false);
    EXPECT_TRUE(fileTags(2).contains(AnnotationTag::kTiffTag));
    EXPECT_FALSE(fileTags(1).contains(AnnotationTag::kTiffTag));
    EXPECT_EQ(model().annotationCount(), 0) << "page 1 has none";

    // Closed and opened again from a copy of the document.
    const QString kept = tmp.file(QStringLiteral("kept.tif"));
    ASSERT_TRUE(QFile::copy(workingFile(), kept));
    ASSERT_TRUE(form->CloseDocument());
    EXPECT_EQ(model().layerCount(), 0);
    form->gxLoadImageFile(kept);
    ASSERT_TRUE(form->isDocumentLoaded());
    // The label is looked up each time the lambda is called, so both uses see the status bar as it
    // is then. A label without a picture counts as the sign being off.
    const auto annotateIcon = [this] {
        return !form->findChild<QLabel*>(QStringLiteral("staStatus_Annotate"))->pixmap().isNull();
    };
    EXPECT_FALSE(annotateIcon()) << "page 1 has no annotations";
    form->JumpToPage(2, false);
    ASSERT_EQ(model().annotationCount(), 2);
    EXPECT_TRUE(annotateIcon()) << "the status bar shows that the page is annotated";
    const AnnotationLayer* layer = model().layer(model().firstLayerId());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->name(), layerName);
    const AnnotationLayer* before = drawn.layer(drawn.firstLayerId());
    // Items are compared by position, so their order has to survive the file as well: the
    // rectangle first and the line second.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(layer->items().at(i).sameContent(before->items().at(i))) << i;
    EXPECT_EQ(form->picImageControl.bitsPerPixel(), 1) << "the page itself is untouched";
    EXPECT_EQ(viewPixel(30, 30), QColor(Qt::white));

    // Page 1 deleted: the annotated page is page 1 now and keeps its annotations.
    form->Delete_Pressed(1, 1);
    // Pages are numbered anew after the deletion, so the tag that was read from page 2 must now be
    // found on page 1.
    EXPECT_TRUE(fileTags(1).contains(AnnotationTag::kTiffTag));
    // Going to the other page and back makes the form load the annotations again, so the count
    // comes from the file and not from a model left in memory.
    form->JumpToPage(2, false);
    form->JumpToPage(1, false);
    EXPECT_EQ(model().annotationCount(), 2);

    // All the items removed: the page is written back without the tag.
    form->notNotate->clearAnnotations();
    // Removing the items does not write anything by itself here. The page has to be marked as
    // changed, and SaveAnyChanges then writes it without the tag.
    form->doc.mbChanged = true;
    ASSERT_TRUE(form->SaveAnyChanges());
    EXPECT_FALSE(fileTags(1).contains(AnnotationTag::kTiffTag));
}

TEST_F(AnnotationLayersTest, ADamagedAnnotationTagIsLoggedAndThePageStillShows)
{
    const QString path = tmp.file(QStringLiteral("damaged.tif"));
    ImageFiles::PageTags tags;
    tags.insert(AnnotationTag::kTiffTag, QStringLiteral("VkFOTgEAbm90IGFubm90YXRpb25z")); // "VANN" then junk
    ASSERT_TRUE(ImageFiles::writePage(path, whitePage(1), tags, ImageFiles::SaveOptions{}));
    // The log is emptied just before the load, so a matching line can only come from opening this
    // file.
    clearLog();
    form->gxLoadImageFile(path);
    ASSERT_TRUE(form->isDocumentLoaded());
    EXPECT_TRUE(form->picImageControl.hasImage());
    EXPECT_EQ(model().annotationCount(), 0);
    bool logged = false;
    // Both phrases have to stand in the same line of the log. Two lines with one phrase each would
    // not pass.
    for (const QString& line : texts())
        logged = logged || (line.contains(QLatin1String("annotation tag")) &&
                            line.contains(QLatin1String("shown without annotations")));
    EXPECT_TRUE(logged) << texts().join(u'\n').toStdString();
}

// The thumbnail of the annotated page is checked twice, first as it is after leaving the page and
// then after the strip has been built again from the file, because the two pictures are made at
// different moments.
TEST_F(AnnotationLayersTest, ThumbnailsShowThePagesAnnotations)
{
    useJob("UseBatchScanning=False");
    loadPageList({whitePage(1), whitePage(1)});
    if (HasFatalFailure()) return;
    // A red block over the whole left half of page 2.
    form->JumpToPage(2, false);
    // The page has no layer of its own yet, so one is made before the item is appended. The check
    // for a non-zero id makes sure that the item was taken.
    form->GetNewLayer();
    ASSERT_NE(model().append(filledRectangle(QRect(0, 0, 100, 150), Qt::red)), 0);
    form->doc.mbChanged = true;
    form->JumpToPage(1, false);
    // The box of the page left shows the annotations written with it.
    const QImage left2 = form->picThumb[1]->image().toQImage();
    ASSERT_FALSE(left2.isNull());
    // A quarter of the width at half the height is the middle of the red half. Red above 200 would
    // also be true of white paper, so green below 60 is needed too, and the margins leave room for
    // the scaling.
    EXPECT_GT(left2.pixelColor(left2.width() / 4, left2.height() / 2).red(), 200);
    EXPECT_LT(left2.pixelColor(left2.width() / 4, left2.height() / 2).green(), 60);
    // And so does a strip built from the file.
    form->DisplayThumbnails(form->doc.mcFileName, 1);
    // The boxes count from 0, so box 1 shows page 2 and box 0 the page without annotations, which
    // serves as the comparison.
    const QImage withAnnotations = form->picThumb[1]->image().toQImage();
    const QImage without = form->picThumb[0]->image().toQImage();
    ASSERT_FALSE(withAnnotations.isNull());
    const QColor left = withAnnotations.pixelColor(withAnnotations.width() / 4, withAnnotations.height() / 2);
    EXPECT_GT(left.red(), 200);
    EXPECT_LT(left.green(), 60);
    const QColor right =
        withAnnotations.pixelColor(withAnnotations.width() * 3 / 4, withAnnotations.height() / 2);
    EXPECT_GT(right.green(), 200) << "white paper on the right";
    const QColor plain = without.pixelColor(without.width() / 4, without.height() / 2);
    EXPECT_GT(plain.green(), 200);
}

// Undo has to merge two states. The item that was there before the rotation comes back exactly as
// it was, and the item drawn on the rotated page is kept but moved to where it lies on the upright
// page.
TEST_F(AnnotationLayersTest, UndoGivesBackTheAnnotationsOfThePageBeforeItsEdit)
{
    loadPageList({whitePage(1)});
    if (HasFatalFailure()) return;
    model().append(filledRectangle(QRect(20, 20, 40, 30), Qt::red));
    const AnnotationModel before = model();
    // The sizes before and after are kept because the rotation is computed from both: 200 by 150
    // upright, and the sides change places with a quarter turn.
    const QSize upright(form->picImageControl.width(), form->picImageControl.height());
    form->mnuRotate_Click(0);
    const QSize turned(form->picImageControl.width(), form->picImageControl.height());
    // Drawn on after the edit: it stays, and goes back with the page to where it lies on the
    // page as it was.
    const QRect drawn(60, 60, 10, 10);
    model().append(filledRectangle(drawn, Qt::blue));
    // The layer is hidden before the undo so that the last check can show that it comes back
    // visible.
    model().currentLayer()->setVisible(false);
    form->mnuUndo_Click();
    EXPECT_EQ(model().annotationCount(), 2);
    const AnnotationLayer* layer = model().currentLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->count(), 2);
    EXPECT_TRUE(layer->items().first().sameContent(before.currentLayer()->items().first()));
    // The expected place is worked out by running the 90 degree rotation backwards over the drawn
    // rectangle. Comparing with the rectangle as drawn would be wrong, since its coordinates
    // belong to the turned page.
    const QRect back =
        AnnotationGeometry::Rotation(upright, turned, 90).inverted().mapRect(QRectF(drawn)).toRect();
    EXPECT_EQ(layer->items().last().bounds(), back);
    EXPECT_EQ(layer->items().last().style().fillColour, QColor(Qt::blue));
    EXPECT_TRUE(layer->visible());
}

TEST_F(AnnotationLayersTest, UndoAllClosesTheLayersWindow)
{
    loadPageList({whitePage(1)});
    if (HasFatalFailure()) return;
    form->setLayersWindowShown(true);
    // The window must be seen open first, or the check after the undo would pass without anything
    // having been closed.
    ASSERT_TRUE(form->layersWindowVisible());
    form->mnuUndoAll_Click();
    EXPECT_FALSE(form->layersWindowVisible());
}

TEST_F(AnnotationLayersTest, ABandDrawnWithThePointerToolSelectsTheItemsItTouches)
{
    loadPageList({whitePage(1)});
    if (HasFatalFailure()) return;
    const int32_t inside = model().append(filledRectangle(QRect(20, 20, 40, 30), Qt::red));
    // The line runs along y 90 from x 0 to 199, so both its ends lie outside a band from 10 to
    // 100. It is selected only if the segment itself is tested against the band, not its end
    // points.
    const int32_t crossed =
        model().append(Annotation::withPoints(AnnotationKind::Line, {QPoint(0, 90), QPoint(199, 90)}));
    // This rectangle begins at (150, 120), beyond the band's corner at (100, 100), and must stay
    // unselected.
    const int32_t away = model().append(filledRectangle(QRect(150, 120, 20, 20), Qt::red));
    // Zoom mode is switched off and the pointer tool chosen before the press, because the drag is
    // meant to select items; mbSelectArea shows that the press was taken that way.
    form->mbZoomMode = false;
    form->notNotate->setTool(AnnotationTools::kPointer);
    form->picImage_MouseDown(Qt::LeftButton, {}, QPointF(10, 10));
    EXPECT_TRUE(form->mbSelectArea);
    form->picImage_MouseMove(Qt::LeftButton, {}, QPointF(100, 100));
    form->picImage_MouseUp(Qt::LeftButton, {}, QPointF(100, 100));
    EXPECT_FALSE(form->mbSelectArea);
    EXPECT_TRUE(model().item(inside)->selected());
    EXPECT_TRUE(model().item(crossed)->selected()) << "a segment through the band";
    EXPECT_FALSE(model().item(away)->selected());
}

TEST_F(AnnotationLayersTest, TheCopyOfThePageCarriesItsAnnotations)
{
    loadPageList({whitePage(1)});
    if (HasFatalFailure()) return;
    model().append(filledRectangle(QRect(20, 20, 40, 30), Qt::black));
    // The copy is made as a picture with the items burnt in, while the page in view must stay as
    // it was, so the burning may not be done on the control's own image.
    form->mnuCopyItems_Click(0);
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.pixelColor(30, 30), QColor(Qt::black));
    // The rectangle ends at x 59, so x 70 is paper and shows that the copy is not simply black
    // throughout.
    EXPECT_EQ(copied.pixelColor(70, 30), QColor(Qt::white));
    EXPECT_EQ(viewPixel(30, 30), QColor(Qt::white)) << "the page itself keeps no burnt items";
}

// The second file is written without any tags. A count of 0 after opening it therefore means that
// the annotations of the first document were dropped and not carried over.
TEST_F(AnnotationLayersTest, OpeningAFileUnloadsTheLayersWindowAndShowsItsOwnAnnotations)
{
    loadPageList({whitePage(1)});
    if (HasFatalFailure()) return;
    model().append(filledRectangle(QRect(20, 20, 40, 30), Qt::red));
    form->setLayersWindowShown(true);
    ASSERT_TRUE(form->layersWindowVisible());
    const QString other = tmp.file(QStringLiteral("other.tif"));
    ASSERT_TRUE(ImageFiles::writePage(other, whitePage(1), {}, ImageFiles::SaveOptions{}));
    boxes.queueAnswer(MsgBoxResult::Yes);
    form->OpenImage(other);
    ASSERT_TRUE(form->isDocumentLoaded());
    EXPECT_EQ(form->m_layersWindow, nullptr);
    EXPECT_EQ(model().annotationCount(), 0) << "the annotations of the document shown before went with it";
}

TEST_F(AnnotationLayersTest, SelectedAreaToClipboardIsRefusedWhileAnnotationsAreActive)
{
    loadPageList({whitePage(1)});
    if (HasFatalFailure()) return;
    // No annotation is drawn in this test. The checked Tools button alone is enough for the copy
    // of an area to be refused, and unchecking it is enough to allow it.
    form->menus->button(QStringLiteral("Tools"))->setChecked(true);
    form->mnuCopyItems_Click(2);
    EXPECT_EQ(boxes.prompts(),
              QStringList{QStringLiteral("Unable to copy area on this image, as annotations are "
                                         "active.\r\nPlease copy area first before applying "
                                         "annotations to them!")});
    EXPECT_EQ(boxes.requests().last().style & 0xF0, MsgBoxStyle::Critical);
    // A refusal must leave neither flag set, or the next drag on the page could be taken as the
    // area to copy.
    EXPECT_FALSE(form->mbCopyAreaPending);
    EXPECT_FALSE(form->mbRubberBanding);

    form->menus->button(QStringLiteral("Tools"))->setChecked(false);
    form->mnuCopyItems_Click(2);
    EXPECT_TRUE(form->mbCopyAreaPending) << "armed once the annotation tools are closed";
}

// The three cases keep branding and closing apart. A job that brands does both, a job that does
// not brand still closes the tools, and a ZDX job does neither, even though its settings ask for
// branding.
TEST_F(AnnotationLayersTest, SettingUpIndexingBrandsPendingAnnotationsAndClosesTheTools)
{
    struct Case
    {
        const char* name;
        const char* jobKeys;
        bool branded;
        bool closed;
    };
    const Case cases[] = {
        {"not a ZDX job", "BrandAnnotationsIntoImages=True\r\nUseBatchScanning=False", true, true},
        {"a ZDX job",
         "BrandAnnotationsIntoImages=True\r\nUseBatchScanning=False\r\nIntegrationType=ZDX\r\n"
         "ZDXName=_Bypass",
         false, false},
        {"not branding", "UseBatchScanning=False", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useJob(c.jobKeys);
        loadPageList({whitePage(1)}, QStringLiteral("setup.tif"));
        if (HasFatalFailure()) return;
        ASSERT_TRUE(model().setCurrentLayer(form->GetTopOrNewLayer(model())));
        model().append(filledRectangle(QRect(20, 20, 40, 30), Qt::black));
        // The flag and the interactive view are set by hand as the starting state, so the checks
        // after SetupZDX show whether it closed the tools or left them alone.
        form->mbAnnotationsPending = true;
        form->notNotate->setInteractive(true);
        QString name;
        DropResult(form->SetupZDX(name), "the cases check the page and the tools, not whether the run goes on");
        EXPECT_EQ(viewPixel(30, 30), c.branded ? QColor(Qt::black) : QColor(Qt::white));
        EXPECT_EQ(form->notNotate->interactive(), !c.closed);
        EXPECT_EQ(form->mbAnnotationsPending, !c.closed);
        EXPECT_TRUE(boxes.prompts().isEmpty());
    }
}

TEST_F(AnnotationLayersTest, InsertingASeparatorBeforeAnAnnotatedPageKeepsItsAnnotations)
{
    useJob("UseBatchScanning=False");
    loadPageList({whitePage(1), whitePage(1)});
    if (HasFatalFailure()) return;
    // The separator sheet is put in the Samples folder under the user's application data, and the
    // folder is created first because writing the page needs it to exist.
    const QString samples = RequireUserSettings().ApplicationDataPath() + QStringLiteral("/Samples");
    ASSERT_TRUE(QDir().mkpath(samples));
    ASSERT_TRUE(ImageFiles::writePage(samples + QStringLiteral("/def_sep.tif"), whitePage(1, Qt::black), {},
                                      ImageFiles::SaveOptions{}));
    form->JumpToPage(2, false);
    form->GetNewLayer();
    ASSERT_NE(model().append(filledRectangle(QRect(20, 20, 40, 30), Qt::red)), 0);
    // The annotations are not yet written when the separator goes in. The insertion has to save
    // page 2 first, or they would be missing from the file afterwards.
    form->doc.mbChanged = true;
    form->setLayersWindowShown(true);

    form->mnuInsertSeparator_Click();

    // The sheet goes in before the page in view, so two pages become three, the sheet is page 2
    // and the annotated page moves on to 3.
    ASSERT_EQ(ImageFiles::pageCount(workingFile()), 3);
    EXPECT_FALSE(fileTags(2).contains(AnnotationTag::kTiffTag)) << "the separator sheet";
    EXPECT_TRUE(fileTags(3).contains(AnnotationTag::kTiffTag)) << "the annotated page, one further on";
    EXPECT_EQ(form->m_layersWindow, nullptr) << "the layers window went with the tools";
    form->JumpToPage(3, false);
    EXPECT_EQ(model().annotationCount(), 1);
}

// ---- the layers window ----

class LayersWindowTest : public AnnotationLayersTest
{
protected:
    // The pointer is null before the window is first shown and after it is unloaded. The helpers
    // list and rows go through it without a check, so call them only while the window exists.
    Layers_Form* window() const { return form->m_layersWindow; }
    QTreeWidget* list() const { return window()->Layers_ListView; }
    // A row is written as name, row number and check mark, for example "second|2|x" for a layer
    // that is shown and "second|2| " for a hidden one. One comparison thus covers order, numbering
    // and visibility.
    QStringList rows() const
    {
        QStringList texts;
        for (int i = 0; i < list()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = list()->topLevelItem(i);
            texts << row->text(0) + u'|' + row->text(Layers_Form::kRowNumberColumn) + u'|' +
                         (row->checkState(0) == Qt::Checked ? u'x' : u' ');
        }
        return texts;
    }
};

TEST_F(LayersWindowTest, ShowsTheLayersLastFirstWithTheirVisibilityAndSwitchesThem)
{
    loadPageList({whitePage(1)});
    if (HasFatalFailure()) return;
    model().currentLayer()->setName(QStringLiteral("first"));
    model().layer(form->GetNewLayer())->setName(QStringLiteral("second"));
    const int32_t third = form->GetNewLayer();
    model().layer(third)->setName(QStringLiteral("third"));
    // One layer is hidden before the window opens, so the list starts with a mixture and both
    // buttons have something to do.
    model().layer(third)->setVisible(false);
    form->show();
    form->setLayersWindowShown(true);
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->windowTitle(), QStringLiteral("Annotation Layers"));
    EXPECT_TRUE(window()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(window()->isModal());
    // The list runs against the order in the model: the layer made last is row 1, and the first
    // layer is the last row.
    EXPECT_EQ(rows(), (QStringList{"third|1| ", "second|2|x", "first|3|x"}));
    EXPECT_TRUE(window()->Show_Button->isEnabled());
    EXPECT_TRUE(window()->Hide_Button->isEnabled());

    window()->Hide_Button->click();
    EXPECT_EQ(rows(), (QStringList{"third|1| ", "second|2| ", "first|3| "}));
    EXPECT_TRUE(window()->Show_Button->isEnabled());
    // Show is enabled while at least one layer is hidden, and Hide while at least one is shown.
    // With every layer hidden just Show is left, and after Show it goes off in its turn.
    EXPECT_FALSE(window()->Hide_Button->isEnabled());
    EXPECT_FALSE(model().currentLayer()->active());

    window()->Show_Button->click();
    EXPECT_EQ(rows(), (QStringList{"third|1|x", "second|2|x", "first|3|x"}));
    EXPECT_FALSE(window()->Show_Button->isEnabled());
    for (int32_t id : model().layerIds())
        EXPECT_TRUE(model().layer(id)->visible() && model().layer(id)->active());

    // Unchecking a row hides that layer (and keeps it from editing).
    list()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    // Pending events run before the checks, so any part of the switch that is handled later is
    // done by then.
    QCoreApplication::processEvents();
    EXPECT_EQ(rows(), (QStringList{"third|1|x", "second|2| ", "first|3|x"}));
    // In the model the second layer is the one after the first. With three layers this is the
    // middle row of the reversed list too, which is the row that was unchecked.
    const AnnotationLayer* second = model().layer(model().nextLayerId(model().firstLayerId()));
    EXPECT_FALSE(second->visible());
    EXPECT_FALSE(second->active());
    EXPECT_TRUE(window()->Show_Button->isEnabled());
}

TEST_F(LayersWindowTest, APageWithoutLayersShowsAnEmptyListWithShowAndHideOff)
{
    // A ZDX job is used because its pages are loaded without layers; another job's page would
    // already have one row to show.
    useJob("IntegrationType=ZDX");
    loadPageList({whitePage(1)});
    if (HasFatalFailure()) return;
    ASSERT_EQ(model().layerCount(), 0);
    form->setLayersWindowShown(true);
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    EXPECT_FALSE(window()->Show_Button->isEnabled());
    EXPECT_FALSE(window()->Hide_Button->isEnabled());
}

TEST_F(LayersWindowTest, DeleteAsksThenDeletesEveryLayerAndWritesThePageBack)
{
    loadPageList({whitePage(1), whitePage(1)});
    if (HasFatalFailure()) return;
    model().append(filledRectangle(QRect(20, 20, 40, 30), Qt::red));
    form->doc.mbChanged = true;
    // The page is first saved with its tag. Without that, the missing tag at the end would prove
    // nothing about the deletion being written.
    ASSERT_TRUE(form->SaveAnyChanges());
    ASSERT_TRUE(fileTags(1).contains(AnnotationTag::kTiffTag));
    // A second layer is added, so the count must stay at 2 after No and fall to 0 after Yes;
    // deleting just the current layer would leave 1.
    form->GetNewLayer();
    form->setLayersWindowShown(true);

    boxes.queueAnswer(MsgBoxResult::No);
    window()->Delete_Button->click();
    EXPECT_EQ(boxes.prompts(), QStringList{QStringLiteral("Delete All layers?")});
    EXPECT_EQ(model().layerCount(), 2);
    EXPECT_TRUE(form->layersWindowVisible());

    boxes.queueAnswer(MsgBoxResult::Yes);
    window()->Delete_Button->click();
    EXPECT_EQ(boxes.prompts().size(), 2);
    EXPECT_EQ(model().layerCount(), 0);
    EXPECT_FALSE(form->layersWindowVisible());
    // No save is called here. The deletion itself has to write the page back, while the layers
    // window goes away.
    EXPECT_FALSE(fileTags(1).contains(AnnotationTag::kTiffTag)) << "the page was written back without layers";
}

// A deletion that cannot be written back at once stays pending: the page is written
// without its layers when it is next written back, and they do not come back.
TEST_F(LayersWindowTest, ADeleteThatCannotBeWrittenBackAtOnceStaysPending)
{
    useJob("UseBatchScanning=False");
    loadPageList({whitePage(1), whitePage(1)});
    if (HasFatalFailure()) return;
    model().append(filledRectangle(QRect(20, 20, 40, 30), Qt::red));
    form->doc.mbChanged = true;
    ASSERT_TRUE(form->SaveAnyChanges());
    ASSERT_TRUE(fileTags(1).contains(AnnotationTag::kTiffTag));
    form->setLayersWindowShown(true);
    // A folder where the write-back file goes: the page cannot be written there.
    const QString writeBack = cacheFolder() + QStringLiteral("/~Velmoratmp2.tif");
    // A folder under the name of the write-back file makes writing there fail, and the subfolder
    // in it keeps it from being removed as an empty one.
    ASSERT_TRUE(QDir().mkpath(writeBack + QStringLiteral("/x")));

    boxes.queueAnswer(MsgBoxResult::Yes);
    window()->Delete_Button->click();
    // The model is emptied even though the write failed, so the view and the file disagree for a
    // while. The changed mark is what carries the deletion over to the next write.
    EXPECT_EQ(model().layerCount(), 0);
    EXPECT_TRUE(fileTags(1).contains(AnnotationTag::kTiffTag)) << "not written yet";
    EXPECT_TRUE(form->doc.mbChanged) << "the deletion is still to be written";
    // The operator is told that the page in the document still has its layers.
    ASSERT_EQ(boxes.prompts().size(), 2) << boxes.prompts().join(u'|').toStdString();
    // Two prompts have come up by now, the question before the deletion at index 0 and the message
    // about the failed write at index 1.
    EXPECT_TRUE(boxes.prompts()[1].contains(QStringLiteral("the deleted layers are still in the document")))
        << boxes.prompts()[1].toStdString();

    // With the obstacle gone, leaving page 1 is enough to write it, because it is still marked as
    // changed. Nothing asks for the deletion a second time.
    ASSERT_TRUE(QDir(writeBack).removeRecursively());
    form->JumpToPage(2, false);
    EXPECT_FALSE(fileTags(1).contains(AnnotationTag::kTiffTag));
    // Coming back loads the page from the file, so 0 layers here means that the old ones were not
    // read in again.
    form->JumpToPage(1, false);
    EXPECT_EQ(model().layerCount(), 0);
}

TEST_F(LayersWindowTest, KeysInTheWindowMoveThroughThePages)
{
    useJob("UseBatchScanning=False");
    loadPageList({whitePage(1), whitePage(1), whitePage(1)});
    if (HasFatalFailure()) return;
    form->show();
    form->setLayersWindowShown(true);
    // The keys are sent to this line edit and not to the list. In the window it is the field that
    // turns them into page moves on the main form.
    QLineEdit* keys = window()->txtDummy;
    QTest::keyClick(keys, Qt::Key_End);
    EXPECT_EQ(form->doc.mnViewedPage, 3);
    // Up goes to the page before and Down to the one after, while End and Home go to page 3 and
    // page 1. Up on page 1 must change nothing.
    QTest::keyClick(keys, Qt::Key_Up);
    EXPECT_EQ(form->doc.mnViewedPage, 2);
    QTest::keyClick(keys, Qt::Key_Down);
    EXPECT_EQ(form->doc.mnViewedPage, 3);
    QTest::keyClick(keys, Qt::Key_Home);
    EXPECT_EQ(form->doc.mnViewedPage, 1);
    QTest::keyClick(keys, Qt::Key_Up);
    EXPECT_EQ(form->doc.mnViewedPage, 1) << "no page before the first";
}

TEST_F(LayersWindowTest, ClickingARowTogglesItsLayer)
{
    loadPageList({whitePage(1)});
    if (HasFatalFailure()) return;
    model().currentLayer()->setName(QStringLiteral("only"));
    form->show();
    form->setLayersWindowShown(true);
    ASSERT_EQ(rows(), QStringList{"only|1|x"});
    const QRect row = list()->visualItemRect(list()->topLevelItem(0));
    // The click falls four pixels from the row's right edge, away from the check box at its start,
    // so it is the click on the row that switches the layer.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(row.right() - 4, row.center().y()));
    QCoreApplication::processEvents();
    EXPECT_EQ(rows(), QStringList{"only|1| "});
    EXPECT_FALSE(model().currentLayer()->visible());
    // The focus should go back to the key field so that the page keys go on working after a click.
    // The second half lets the test pass where no widget has the focus at all.
    EXPECT_TRUE(window()->txtDummy->hasFocus() || !QApplication::focusWidget());
}

// The document is displayed again in edit mode with the window already open. The page must end up
// with one current layer, and the list has to follow with a single row.
TEST_F(LayersWindowTest, InEditModeThePageShownGetsALayerToDrawOnWhileTheWindowIsOpen)
{
    loadPageList({whitePage(1)});
    if (HasFatalFailure()) return;
    Startup().IsEditMode = true;
    form->setLayersWindowShown(true);
    form->DisplayDocument(form->doc.mcFileName, 1, true);
    EXPECT_EQ(model().layerCount(), 1);
    EXPECT_NE(model().currentLayerId(), 0);
    EXPECT_EQ(list()->topLevelItemCount(), 1);
}

TEST_F(LayersWindowTest, ClosingTheWindowHidesItAndSaysSo)
{
    loadPageList({whitePage(1)});
    if (HasFatalFailure()) return;
    form->show();
    form->setLayersWindowShown(true);
    // The spy is connected before the close, since it records just the signals sent after it was
    // made.
    QSignalSpy closed(window(), &Layers_Form::closedByOperator);
    window()->close();
    EXPECT_EQ(closed.size(), 1);
    EXPECT_FALSE(form->layersWindowVisible());
    ASSERT_NE(window(), nullptr) << "hidden, not unloaded";
    form->setLayersWindowShown(true);
    EXPECT_TRUE(form->layersWindowVisible());
    // Unloading destroys what closing merely hid: the form's pointer is null from here on, and the
    // window must not be used through an older pointer.
    form->unloadLayersWindow();
    EXPECT_EQ(window(), nullptr);
}

} // namespace
