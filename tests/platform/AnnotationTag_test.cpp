// The annotations of a page kept in its private TIFF tag: the tag text, refused texts,
// the tag carried through writing, reading, copying and editing the page's file, and
// whether two tags show the page alike to a reader of it as it is seen.
#include "platform/annotate/AnnotationBurn.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/TiffFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// Builds the same two layers afresh at each call, a shown one with a green rectangle and a hidden
// one with a text, so two builds can be compared with each other. The rectangle names no layer, so
// it has to be appended while the first layer is the only one there.
AnnotationModel twoLayerModel()
{
    AnnotationModel model;
    model.createLayer(QStringLiteral("03/02/09 | 14:05:09"));
    Annotation box = Annotation::withBounds(AnnotationKind::Rectangle, QRect(10, 20, 30, 40));
    box.style().fillColour = Qt::green;
    model.append(box);
    const int32_t second = model.createLayer(QStringLiteral("second"));
    Annotation text = Annotation::withBounds(AnnotationKind::Text, QRect(5, 5, 100, 20));
    // The ë lies outside ASCII, so it tests both the check that the tag is plain ASCII and the
    // check that the text comes back unchanged.
    text.setText(QStringLiteral("Zoë's note"));
    model.append(text, second);
    model.layer(second)->setVisible(false);
    return model;
}

// Compares in an order that keeps the lookups valid: equal id lists come first, so each id of a
// also names a layer of b, and equal counts come before the items, so the index i fits both lists.
// The order of layers and of items counts as well as their content.
bool sameModel(const AnnotationModel& a, const AnnotationModel& b)
{
    if (a.layerIds() != b.layerIds() || a.currentLayerId() != b.currentLayerId()) return false;
    for (int32_t id : a.layerIds()) {
        const AnnotationLayer* x = a.layer(id);
        const AnnotationLayer* y = b.layer(id);
        if (x->name() != y->name() || x->visible() != y->visible() || x->count() != y->count()) return false;
        for (int i = 0; i < x->count(); ++i)
            if (!x->items().at(i).sameContent(y->items().at(i))) return false;
    }
    return true;
}

PixImage page()
{
    PixImage image = PixImage::blank(64, 48, 1, Qt::white);
    image.setResolution(200, 200);
    return image;
}

// Reads one page, counted from 1, and returns its annotation tag. A failed read is recorded with
// EXPECT, because ASSERT cannot be used in a function that returns a value. An empty result stands
// for a page without the tag.
QString tagOf(const QString& file, int pageNumber)
{
    PixImage image;
    ImageFiles::PageTags tags;
    EXPECT_TRUE(ImageFiles::readPage(file, pageNumber, &image, &tags, nullptr));
    return tags.value(AnnotationTag::kTiffTag);
}

TEST(AnnotationTag, TheTagTextGivesTheSameLayersBack)
{
    const AnnotationModel model = twoLayerModel();
    const QString text = AnnotationTag::toTagText(model);
    ASSERT_FALSE(text.isEmpty());
    for (QChar c : text)
        ASSERT_LT(c.unicode(), 128) << "plain ASCII for a text tag";
    AnnotationModel back;
    QString error;
    ASSERT_TRUE(AnnotationTag::fromTagText(text, back, &error)) << error.toStdString();
    EXPECT_TRUE(sameModel(model, back));

    EXPECT_TRUE(AnnotationTag::toTagText(AnnotationModel()).isEmpty()) << "no layers: no tag";
    // The model still holds the two layers of the round trip here, so a count of zero shows that
    // reading an empty text clears what was there.
    ASSERT_TRUE(AnnotationTag::fromTagText(QString(), back));
    EXPECT_EQ(back.layerCount(), 0);
}

// Each refused text is read into a model that already has content, so a reader that cleared or
// half filled it before finding the error would fail the last comparison.
TEST(AnnotationTag, ABadTagIsRefusedWithItsReasonAndTheModelStaysAsItWas)
{
    struct Case
    {
        const char* name;
        QString text;
        const char* reason;
    };
    // Each text gets as far as the check it is meant for. The cut one keeps 40 characters, ten
    // whole groups of four, so it is still proper base64 and fails on its content. The long one is
    // made of a valid base64 letter, so only its length is at fault.
    const Case cases[] = {
        {"not base64", QStringLiteral("#not*base64!"), "not base64"},
        {"base64 of something else", QString::fromLatin1(QByteArray("hello world").toBase64()),
         "no readable annotations"},
        {"cut short", AnnotationTag::toTagText(twoLayerModel()).left(40), "no readable annotations"},
        {"too long", QString(AnnotationTag::kMaxTagChars + 4, QLatin1Char('A')), "more than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnnotationModel model = twoLayerModel();
        QString error;
        EXPECT_FALSE(AnnotationTag::fromTagText(c.text, model, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
        EXPECT_TRUE(sameModel(model, twoLayerModel()));
    }
}

// Follows one tag through a chain of files. The steps depend on each other: deleting page 1
// renumbers the file, so the reordered copy has to be made before it, and the image control loads
// page 1 because the tagged page has moved there by then.
TEST(AnnotationTag, TheTagGoesWithThePageThroughWritingCopyingAndEditing)
{
    TempFolder tmp;
    const QString text = AnnotationTag::toTagText(twoLayerModel());
    const QString file = tmp.file(QStringLiteral("three.tif"));
    ImageFiles::SaveOptions options;
    for (int p = 1; p <= 3; ++p) {
        ImageFiles::PageTags tags;
        // Only the middle page is tagged, so a tag that strays to a neighbour or is dropped shows
        // up.
        if (p == 2) tags.insert(AnnotationTag::kTiffTag, text);
        ASSERT_TRUE(ImageFiles::writePage(file, page(), tags, options));
        // The first write starts the file; from page 2 on the pages are added to it.
        options.append = true;
    }
    EXPECT_EQ(tagOf(file, 2), text);
    EXPECT_TRUE(tagOf(file, 1).isEmpty());
    // The tags alone, as readPage gives them, without the pages; no page 4.
    for (int p = 1; p <= 3; ++p) {
        // Reads the tags both ways, alone and along with the decoded page, and wants equal sets,
        // so the short way may neither lose nor invent a tag.
        ImageFiles::PageTags alone, decoded;
        PixImage unused;
        ASSERT_TRUE(ImageFiles::readPageTags(file, p, &alone)) << p;
        ASSERT_TRUE(ImageFiles::readPage(file, p, &unused, &decoded)) << p;
        EXPECT_EQ(alone, decoded) << p;
    }
    ImageFiles::PageTags none;
    EXPECT_FALSE(ImageFiles::readPageTags(file, 4, &none));

    // Pages copied without decoding keep it.
    const QString reordered = tmp.file(QStringLiteral("reordered.tif"));
    QString error;
    // Page 2 is written first, so the tag is expected on page 1 of the new file.
    ASSERT_TRUE(TiffFile::writePages(file, {2, 1}, reordered, &error)) << error.toStdString();
    EXPECT_EQ(tagOf(reordered, 1), text);
    ASSERT_TRUE(TiffFile::deletePage(file, 1, &error)) << error.toStdString();
    EXPECT_EQ(tagOf(file, 1), text);

    // A page loaded, changed and saved by an image control keeps it, and can drop it.
    ImageControl control;
    ASSERT_TRUE(control.load(file, 1));
    EXPECT_EQ(control.tagValue(AnnotationTag::kTiffTag), text);
    ASSERT_TRUE(control.negate());
    control.setSaveFileName(tmp.file(QStringLiteral("one.tif")));
    ASSERT_TRUE(control.save()) << control.lastError().toStdString();
    EXPECT_EQ(tagOf(tmp.file(QStringLiteral("one.tif")), 1), text);
    ASSERT_TRUE(control.deleteTag(AnnotationTag::kTiffTag));
    // Saves to the same name again; page 1 of that file must now come back without the tag, so the
    // earlier page may not linger in front of the new one.
    ASSERT_TRUE(control.save());
    EXPECT_TRUE(tagOf(tmp.file(QStringLiteral("one.tif")), 1).isEmpty());
    EXPECT_TRUE(control.addTag(AnnotationTag::kTiffTag, ImageControl::kTagTypeAscii, text));
}

// Whether two tag texts of a page show it alike where only the black-outs go out (what a
// reader of the page as seen goes by): the black-outs and their places decide, the other
// marks do not.
TEST(AnnotationTag, TwoTagsAreSeenAlikeWhenTheirBlackOutsAreTheSame)
{
    const QRect overValue(100, 100, 200, 50);
    // Makes the tag text of a one-layer model. An empty list still creates the layer, which gives
    // the row that sets an empty layer against no tag.
    const auto tag = [](const QList<Annotation>& items) {
        AnnotationModel model;
        model.createLayer(QStringLiteral("01/12/26 | 09:30:00"));
        for (const Annotation& item : items)
            model.append(item);
        return AnnotationTag::toTagText(model);
    };
    // A black-out here is a rectangle with an opaque back and a black fill; the rest of its style
    // stays at the defaults.
    const auto blackOut = [](const QRect& area) {
        Annotation item = Annotation::withBounds(AnnotationKind::Rectangle, area);
        item.style().backStyle = BackStyle::Opaque;
        item.style().fillColour = Qt::black;
        return item;
    };
    const Annotation highlight = Annotation::withPoints(AnnotationKind::Highlight, {{100, 120}, {300, 120}});
    const Annotation otherHighlight =
        Annotation::withPoints(AnnotationKind::Highlight, {{50, 400}, {400, 400}});
    const QString shown = tag({blackOut(overValue), highlight});
    struct Row
    {
        const char* name;
        QString one, other;
        bool alike;
    };
    // The changed black-outs come from the one at (100, 100) sized 200 x 50: moving it gives (100,
    // 700) with the same size, and resizing it takes 150 off the right, leaving 50 x 50. An
    // unreadable tag has to count as different, never as a tag without black-outs.
    const Row rows[] = {
        {"the same text", shown, shown, true},
        {"a highlight added", shown, tag({blackOut(overValue), highlight, otherHighlight}), true},
        {"the highlight removed", shown, tag({blackOut(overValue)}), true},
        {"no tag and a tag of highlights only", QString(), tag({highlight}), true},
        {"no tag and an empty layer", QString(), tag({}), true},
        {"the black-out moved", shown, tag({blackOut(overValue.translated(0, 600)), highlight}), false},
        {"the black-out resized", shown, tag({blackOut(overValue.adjusted(0, 0, -150, 0)), highlight}),
         false},
        {"the black-out removed", shown, tag({highlight}), false},
        {"a black-out drawn where there was none", QString(), tag({blackOut(overValue)}), false},
        {"a second black-out", shown, tag({blackOut(overValue), highlight, blackOut(QRect(0, 0, 10, 10))}),
         false},
        {"a tag that cannot be read", shown, QStringLiteral("not a tag!"), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(AnnotationBurn::seenAlike(row.one, row.other, AnnotationBurn::OutgoingMarks::BlackOuts),
                  row.alike);
        // The same pair the other way round: the answer must not depend on which tag comes first.
        EXPECT_EQ(AnnotationBurn::seenAlike(row.other, row.one, AnnotationBurn::OutgoingMarks::BlackOuts),
                  row.alike);
    }
    // Where every mark goes out, a highlight counts too.
    EXPECT_FALSE(
        AnnotationBurn::seenAlike(shown, tag({blackOut(overValue)}), AnnotationBurn::OutgoingMarks::Every));
}

} // namespace
