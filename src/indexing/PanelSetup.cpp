/*
 * Works out texts and sizes for setting up the index panel. The functions neither call one another
 * nor keep anything between calls, so their order of use is free. A semicolon parts the entries of
 * a list text, for SplitListText and FirstDefault alike.
 */
#include "indexing/PanelSetup.h"

#include "output/OutputPaths.h"

#include <algorithm>

namespace PanelSetup {

ValueList SplitListText(const QString& text, bool sorted)
{
    ValueList out;
    const QStringList parts = text.split(u';');
    // Counted before empty parts are dropped: "a;;b" gives 3 parts but two entries.
    out.parts = static_cast<int32_t>(parts.size());
    if (parts.size() < 2) {
        out.isValue = true;
        out.value = text;
        return out;
    }
    for (const QString& p : parts)
        if (!p.isEmpty()) out.entries << p;
    if (sorted)
        std::stable_sort(out.entries.begin(), out.entries.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
    return out;
}

QString IncrementRetained(const QString& value, int32_t step)
{
    if (value.isEmpty() || step == 0) return value;
    // The whole-number reading of the text: its leading sign and digits, 0 when none.
    const QString t = value.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) negative = t[i++] == u'-';
    qint64 n = 0;
    // Digits are taken only while n is below 2^40, which keeps the multiplication inside qint64.
    while (i < t.size() && t[i].isDigit() && n < (qint64(1) << 40))
        n = n * 10 + t[i++].digitValue();
    if (negative) n = -n;
    const qint64 result = n + step;
    const qsizetype width = value.size();
    // Zeros pad to the old width and a longer result is not cut: "0099" plus 1 gives "0100", "999"
    // plus 1 gives "1000".
    QString digits = QString::number(result < 0 ? -result : result).rightJustified(width, u'0');
    return result < 0 ? u'-' + digits : digits;
}

int32_t ValueBoxWidth(int32_t W, int32_t C, int32_t maxLength, bool hasList, int32_t listParts)
{
    // With W 3000, C 30 and maxLength 9 this gives 100 * 10 + 300 = 1300, or 1360 with a list.
    if (maxLength < C) return static_cast<int32_t>(double(W) / C * (maxLength + 1)) + (hasList ? 360 : 300);
    return hasList && listParts > 1 ? W - 245 : W;
}

QString MaskColumns(const QString& answer, int32_t start, int32_t end)
{
    if (answer.isEmpty()) return QString();
    const qsizetype from = std::max<qsizetype>(start, 1) - 1;
    // Columns are 1-based and inclusive: 2 to 4 of "ABCDEF" gives "BCD". An end before start gives
    // length 0 and so an empty text.
    const qsizetype length = std::max<qsizetype>(end - from, 0);
    return answer.mid(from, length);
}

QString CleanBatchName(const QString& answer)
{
    QString text = answer;
    text.remove(u'"');
    text.remove(u'\'');
    return OutputPaths::CleanComponent(text);
}

QString FirstDefault(const QString& text)
{
    const qsizetype at = text.indexOf(u';');
    return at < 0 ? text : text.left(at);
}

QString PageCountWarning(int32_t documentPages, int32_t templatePages, const QString& zdxName)
{
    if (templatePages < 1 || documentPages <= templatePages) return QString();
    const QString read = templatePages == 1
                             ? QStringLiteral("only page 1 is read")
                             : QStringLiteral("only pages 1 to %1 are read").arg(templatePages);
    // The first arg fills both places of %1, so the page count is passed once.
    return QStringLiteral("This document has %1 pages, but the ZDX type \"%2\" has %3 template %4: %5, and "
                          "all %1 pages are output as one document with one index record.")
        .arg(documentPages)
        .arg(zdxName)
        .arg(templatePages)
        .arg(templatePages == 1 ? QStringLiteral("page") : QStringLiteral("pages"))
        .arg(read);
}

} // namespace PanelSetup
