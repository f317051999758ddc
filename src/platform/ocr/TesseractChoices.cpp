/*
 * Walks the engine's alternatives for one symbol and keeps the most confident single character
 * that differs from the one read.
 */
#include "platform/ocr/TesseractChoices.h"

#include <tesseract/ltrresultiterator.h>
#include <tesseract/resultiterator.h>

namespace TesseractChoices {

Ocr::Rival strongestRival(const tesseract::ResultIterator& symbol, const QString& read)
{
    Ocr::Rival rival;
    tesseract::ChoiceIterator choice(symbol);
    // The first choice is the one read.
    while (choice.Next()) {
        // The text belongs to the iterator and must not be freed here.
        const char* text = choice.GetUTF8Text();
        if (!text) continue;
        const QString t = QString::fromUtf8(text);
        // Size counts UTF-16 units, so choices of several characters are passed over.
        if (t.size() != 1 || t == read || choice.Confidence() <= rival.confidence) continue;
        rival.character = t[0];
        rival.confidence = choice.Confidence();
    }
    return rival;
}

} // namespace TesseractChoices
