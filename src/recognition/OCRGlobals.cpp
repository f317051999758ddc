/*
 * Sizes the eight word lists in step, so that one index is valid in all of them, and holds the
 * global word table and run state, each built on first call.
 */
#include "recognition/OCRGlobals.h"

void OCRWordTableRecord::clearAndSize(int32_t upper)
{
    // Index 0 counts too: upper 100 gives 101 entries.
    const qsizetype n = upper + 1;
    OCRWordText = QStringList(n);
    OCRWordLeft = QStringList(n);
    OCRWordTop = QStringList(n);
    OCRWordWidth = QStringList(n);
    OCRWordHeight = QStringList(n);
    OCRWordKind = QStringList(n);
    OCRWordConfidence = QList<int32_t>(n, 0);
    OCRWordQuestionable = QList<int16_t>(n, 0);
}

void OCRWordTableRecord::growTo(int32_t upper)
{
    const qsizetype n = upper + 1;
    // A smaller upper changes nothing, so no stored word is cut off.
    if (n <= OCRWordText.size()) return;
    OCRWordText.resize(n);
    OCRWordLeft.resize(n);
    OCRWordTop.resize(n);
    OCRWordWidth.resize(n);
    OCRWordHeight.resize(n);
    OCRWordKind.resize(n);
    OCRWordConfidence.resize(n, 0);
    OCRWordQuestionable.resize(n, 0);
}

OCRWordTableRecord& OCRWordTable()
{
    static OCRWordTableRecord table;
    return table;
}

RecognitionGlobals& Recognition()
{
    static RecognitionGlobals globals;
    return globals;
}
