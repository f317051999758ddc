#pragma once
// The engine's other choices for the shape of one symbol, for the readers that weigh them
// (a zone's reading, machine print in a field). The engine lists them only when
// "lstm_choice_mode" is 1.
#include "platform/ocr/OcrEngine.h"

namespace tesseract {
class ResultIterator;
}

namespace TesseractChoices {

// The strongest choice for the symbol at the iterator other than `read`, the one read.
Ocr::Rival strongestRival(const tesseract::ResultIterator& symbol, const QString& read);

} // namespace TesseractChoices
