// libFuzzer target for loading saved annotations: the input is the byte block kept with a
// page, and also read as the text of a page's annotation tag (base64 of that block).
// Loading must refuse or accept without crashing; what loads must save and load again to
// the same bytes, and a refused load must leave the model as it was.

#include "platform/annotate/AnnotationStore.h"
#include "platform/annotate/AnnotationTag.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    {
        AnnotationModel tagged;
        tagged.createLayer(QStringLiteral("kept"));
        const QByteArray kept = AnnotationStore::save(tagged);
        if (!AnnotationTag::fromTagText(QString::fromLatin1(bytes), tagged)) {
            if (AnnotationStore::save(tagged) != kept) __builtin_trap();
        } else {
            AnnotationModel again;
            if (!AnnotationTag::fromTagText(AnnotationTag::toTagText(tagged), again)) __builtin_trap();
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
