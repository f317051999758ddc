// libFuzzer target for loading saved annotations: the input is the byte block kept with a
// page, and also read as the text of a page's annotation tag (base64 of that block).
// Loading must refuse or accept without crashing; what loads must save and load again to
// the same bytes, and a refused load must leave the model as it was. What loads is also
// carried through the page edits' geometry (a turn, a mirror, a resize, a crop), as an
// imported page's annotations are, and must still save loadably. The tag text is also what
// a page that leaves is burnt from (a small page of each depth), what a crop keeps on the page
// and what tells two pages' black-outs apart: none of these may crash on it.

#include "platform/annotate/AnnotationBurn.h"
#include "platform/annotate/AnnotationGeometry.h"
#include "platform/annotate/AnnotationStore.h"
#include "platform/annotate/AnnotationTag.h"

#include <QByteArray>
#include <QImage>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    {
        const QString text = QString::fromLatin1(bytes);
        const QSize page(170, 220);
        const QRect marked = AnnotationGeometry::MarkedArea(text, page);
        if (!marked.isNull() && !QRect(QPoint(0, 0), page).contains(marked)) __builtin_trap();
        (void)AnnotationBurn::seenAlike(text, text, AnnotationBurn::OutgoingMarks::BlackOuts);
        (void)AnnotationBurn::seenAlike(text, QString(), AnnotationBurn::OutgoingMarks::Every);
        for (const QImage::Format format :
             {QImage::Format_Mono, QImage::Format_Grayscale8, QImage::Format_RGB32}) {
            QImage image(page, format);
            image.fill(Qt::white);
            const QImage before = image;
            bool burnt = false;
            if (!AnnotationBurn::pageAsSeen(image, text, AnnotationBurn::OutgoingMarks::BlackOuts,
                                            AnnotationPainter::BurnDepth::PageDepth, &burnt, nullptr) &&
                image != before)
                __builtin_trap(); // a page that cannot be burnt is left as it was
        }
    }
    {
        AnnotationModel tagged;
        tagged.createLayer(QStringLiteral("kept"));
        const QByteArray kept = AnnotationStore::save(tagged);
        if (!AnnotationTag::fromTagText(QString::fromLatin1(bytes), tagged)) {
            if (AnnotationStore::save(tagged) != kept) __builtin_trap();
        } else {
            AnnotationModel again;
            if (!AnnotationTag::fromTagText(AnnotationTag::toTagText(tagged), again)) __builtin_trap();
            const QSize page(1700, 2200);
            for (const QTransform& t :
                 {AnnotationGeometry::Rotation(page, page.transposed(), 90),
                  AnnotationGeometry::Rotation(page, page, 3), AnnotationGeometry::Mirror(page),
                  AnnotationGeometry::Scaling(page, QSize(17, 22)),
                  AnnotationGeometry::Crop(QPoint(40, 60))}) {
                QString text = AnnotationTag::toTagText(tagged);
                if (!AnnotationGeometry::TransformTagText(text, t)) __builtin_trap();
                AnnotationModel moved;
                if (!AnnotationTag::fromTagText(text, moved)) __builtin_trap();
            }
        }
    }
    AnnotationModel model;
    model.createLayer(QStringLiteral("kept"));
    const QByteArray before = AnnotationStore::save(model);
    if (!AnnotationStore::load(bytes, model)) {
        if (AnnotationStore::save(model) != before) __builtin_trap(); // a refused load changes nothing
        return 0;
    }
    const QByteArray saved = AnnotationStore::save(model);
    AnnotationModel again;
    if (!AnnotationStore::load(saved, again)) __builtin_trap();  // what loads saves loadably
    if (AnnotationStore::save(again) != saved) __builtin_trap(); // and the same again
    return 0;
}
