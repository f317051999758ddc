/*
 * Turns the annotations of a page into tag text and back. Saving goes from the model through
 * AnnotationStore to base64, and loading runs the same steps in reverse, with a check after each
 * one. A model without layers and an empty text stand for each other in both directions.
 */
#include "platform/annotate/AnnotationTag.h"

#include "platform/annotate/AnnotationStore.h"

#include <QByteArray>

namespace AnnotationTag {
namespace {
[[nodiscard]] bool fail(QString* error, const QString& why)
{
    if (error) *error = why;
    return false;
}
} // namespace

QString toTagText(const AnnotationModel& model)
{
    if (model.layerCount() == 0) return QString();
    return QString::fromLatin1(AnnotationStore::save(model).toBase64());
}

bool fromTagText(const QString& text, AnnotationModel& model, QString* error)
{
    if (text.isEmpty()) {
        model.reset();
        return true;
    }
    // The length is tested before decoding allocates memory. Four base64 characters give three
    // bytes, so the 100663296 characters allowed decode to at most 72 MiB.
    if (text.size() > kMaxTagChars)
        return fail(error, QStringLiteral("the annotation tag holds %1 characters, more than the %2 allowed")
                               .arg(text.size())
                               .arg(kMaxTagChars));
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return fail(error, QStringLiteral("the annotation tag is not base64 text"));
    QString why;
    if (!AnnotationStore::load(*decoded, model, &why))
        return fail(error, QStringLiteral("the annotation tag holds no readable annotations: ") + why);
    return true;
}
} // namespace AnnotationTag
