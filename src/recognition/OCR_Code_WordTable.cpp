/*
 * Turns recognised words into entries of a table made of parallel lists, where one index holds a
 * word's text, position, kind and confidence. Both AddOcrWord forms end in the one that takes a
 * table, and it passes each text through StoredOcrWordText first. The table's count is the next
 * free index, not the number of words, and entries start at 1.
 */
#include "recognition/OCR_Code_WordTable.h"

#include <QCoreApplication>
#include <QThread>

namespace PDF_Code {

QString StoredOcrWordText(const QString& text)
{
    QString word = text;
    word.remove(QChar(1));
    static const QStringList punctuation{QStringLiteral(".."), QStringLiteral(",,"), QStringLiteral(".,"),
                                         QStringLiteral(",."), QStringLiteral(","),  QStringLiteral(", "),
                                         QStringLiteral(" ,"), QStringLiteral("."),  QStringLiteral(". "),
                                         QStringLiteral(" ."), QStringLiteral(".'"), QStringLiteral("'"),
                                         QStringLiteral(" '"), QStringLiteral("' ")};
    if (punctuation.contains(word)) return QStringLiteral(" ");
    // Three or more marks blank the whole text: "..." becomes one blank, while "1.234,5" has two
    // and is kept.
    if (word.size() > 2 && word.contains(QLatin1Char('.'))) {
        const auto marks = std::count_if(word.cbegin(), word.cend(), [](QChar c) {
            return c == QLatin1Char('.') || c == QLatin1Char(',');
        });
        if (marks > 2) return QStringLiteral(" ");
    }
    return word;
}

void AddOcrWord(OCRWordTableRecord& table, int32_t /*pageNumber*/, const QString& text, int32_t left,
                int32_t top, int32_t width, int32_t height, const QString& kind, bool questionable,
                int32_t confidence)
{
    // A count of 0 is taken as 1, so entry 0 is never written here.
    const int32_t i = std::max<int32_t>(table.OCRWordCount, 1);
    // With an upper bound of 1000, index 1001 grows the lists to 2000, so most calls need no
    // growth.
    if (i > table.upperBound()) table.growTo(std::max(i, table.upperBound() + 1000));
    table.OCRWordText[i] = StoredOcrWordText(text);
    table.OCRWordLeft[i] = QString::number(left);
    table.OCRWordTop[i] = QString::number(top);
    table.OCRWordWidth[i] = QString::number(width);
    table.OCRWordHeight[i] = QString::number(height);
    table.OCRWordKind[i] = kind;
    table.OCRWordConfidence[i] = confidence;
    table.OCRWordQuestionable[i] = questionable ? -1 : 0;
    table.OCRWordCount = i + 1;
}

void AddOcrWord(int32_t pageNumber, const QString& text, int32_t left, int32_t top, int32_t width,
                int32_t height, const QString& kind, bool questionable, int32_t confidence)
{
    AddOcrWord(OCRWordTable(), pageNumber, text, left, top, width, height, kind, questionable, confidence);
    // Events run only on the application's own thread. Their handlers can run before this returns,
    // so the entry is stored first.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        QCoreApplication::processEvents();
}

// An index outside 1 to the upper bound is ignored. The punctuation rule of StoredOcrWordText is
// not applied, so "." stays "." here.
void SetOcrWordText(int32_t index, const QString& text)
{
    OCRWordTableRecord& table = OCRWordTable();
    if (index < 1 || index > table.upperBound()) return;
    QString word = text;
    word.remove(QChar(1));
    table.OCRWordText[index] = word;
}
} // namespace PDF_Code
