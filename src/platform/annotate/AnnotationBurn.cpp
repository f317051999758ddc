/*
 * Turns the annotations saved with a page into pixels of that page. Tag text is parsed into a
 * model, outgoing() cuts a copy of it down to the marks that leave with the page, and the painter
 * draws those into a QImage. hasOutgoingMarks() and seenAlike() take the same path of parsing and
 * filtering, so they judge by the marks a burn would draw. Where an ImageControl holds the page,
 * its image or tag is changed only after the steps that can fail have succeeded.
 */
#include "platform/annotate/AnnotationBurn.h"

#include "platform/annotate/AnnotationLayer.h"
#include "platform/annotate/AnnotationModel.h"
#include "platform/annotate/AnnotationPainter.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/imaging/ImageControl.h"

#include <optional>

namespace AnnotationBurn {
bool burnInto(const AnnotationModel& model, ImageControl& control, AnnotationPainter::BurnDepth depth)
{
    if (!control.hasImage()) return false;
    QImage page = control.image().toQImage();
    if (!AnnotationPainter::burn(model, page, depth)) return false;
    // The painter worked on a QImage taken from the control; a failed burn or conversion returns
    // before assignImage(), leaving the control's page untouched.
    PixImage burnt = PixImage::fromQImage(page);
    if (burnt.isNull()) return false;
    // Must come before assignImage(): the values are read from the page that call replaces.
    burnt.setResolution(control.xResolution(), control.yResolution());
    burnt.setResolutionUnit(control.resolutionUnit());
    control.assignImage(burnt);
    return true;
}

bool hidesWhatItCovers(const Annotation& item)
{
    switch (item.kind()) {
    case AnnotationKind::Rectangle:
    case AnnotationKind::Ellipse:
    case AnnotationKind::Stamp:
        return item.style().backStyle == BackStyle::Opaque;
    // Text, sticky notes, pictures and strokes land here whatever their back style, so they stay
    // behind under BlackOuts.
    default:
        return false;
    }
}

AnnotationModel outgoing(const AnnotationModel& model, OutgoingMarks marks)
{
    AnnotationModel out = model;
    for (const int32_t id : out.layerIds()) {
        AnnotationLayer* layer = out.layer(id);
        if (!layer) continue;
        // The painter leaves out hidden layers, so a black-out on one would otherwise be lost from
        // the burn.
        layer->setVisible(true);
        if (marks == OutgoingMarks::BlackOuts) {
            QList<int32_t> others;
            for (const Annotation& item : layer->items())
                if (!hidesWhatItCovers(item)) others.append(item.id());
            for (const int32_t item : others)
                static_cast<void>(
                    layer->removeItem(item)); // false only for an id not on the layer; taken from it above
        }
        out.unselectAll(id);
    }
    return out;
}

namespace {
[[nodiscard]] bool readTag(const QString& tagText, AnnotationModel& model, QString* error)
{
    if (tagText.isEmpty()) return true;
    return AnnotationTag::fromTagText(tagText, model, error);
}
} // namespace

bool hasOutgoingMarks(const QString& tagText, OutgoingMarks marks)
{
    if (tagText.isEmpty()) return false;
    AnnotationModel model;
    if (!readTag(tagText, model, nullptr)) return true;
    return outgoing(model, marks).hasAnnotations();
}

bool seenAlike(const QString& tagText, const QString& otherTagText, OutgoingMarks marks)
{
    if (tagText == otherTagText) return true;
    // The marks that go out, as they are saved; none at all (no layer or empty ones) alike.
    const auto going = [marks](const QString& text) -> std::optional<QString> {
        AnnotationModel model;
        if (!readTag(text, model, nullptr)) return std::nullopt;
        const AnnotationModel out = outgoing(model, marks);
        return out.hasAnnotations() ? AnnotationTag::toTagText(out) : QString();
    };
    // An unreadable text gives nullopt, one without outgoing marks an empty string. Under
    // BlackOuts a tag holding just a line thus equals an empty tag, while two different unreadable
    // texts never match.
    const std::optional<QString> one = going(tagText);
    const std::optional<QString> other = going(otherTagText);
    return one && other && *one == *other;
}

bool pageAsSeen(QImage& page, const QString& tagText, OutgoingMarks marks, AnnotationPainter::BurnDepth depth,
                bool* burnt, QString* error)
{
    if (burnt) *burnt = false;
    AnnotationModel saved;
    if (!readTag(tagText, saved, error)) return false;
    const AnnotationModel model = outgoing(saved, marks);
    // Nothing to burn counts as success: the page is untouched and *burnt stays false.
    if (!model.hasAnnotations()) return true;
    if (!AnnotationPainter::burn(model, page, depth)) {
        if (error) *error = QStringLiteral("The page's annotations could not be burnt into it");
        return false;
    }
    if (burnt) *burnt = true;
    return true;
}

bool burnPageTag(ImageControl& control, QString* error, OutgoingMarks marks)
{
    const std::optional<QString> text = control.tagValue(AnnotationTag::kTiffTag);
    if (!text) return true;
    AnnotationModel model;
    if (!AnnotationTag::fromTagText(*text, model, error)) return false;
    const AnnotationModel burnt = outgoing(model, marks);
    // When no mark goes out the burn is skipped, yet the tag is still removed below: under
    // BlackOuts a page with just a line loses that line without a pixel changing. A failed burn
    // returns before the tag is deleted.
    if (burnt.hasAnnotations() && !burnInto(burnt, control)) {
        if (error) *error = QStringLiteral("The page's annotations could not be burnt into it");
        return false;
    }
    // False only when the tag was not there; it was read above.
    static_cast<void>(control.deleteTag(AnnotationTag::kTiffTag));
    return true;
}
} // namespace AnnotationBurn
