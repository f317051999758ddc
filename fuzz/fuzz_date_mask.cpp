// libFuzzer target for the date-mask parser and the date and number formatter.
// Input: text, a newline, then the mask (used as date mask and as number format); text and
// mask together also go through the date-token replacement.

#include "foundation/Common_Functions_Dates.h"
#include "platform/text/FormatText.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype split = input.indexOf('\n');
    const QString text = QString::fromUtf8(split < 0 ? input : input.left(split));
    const QString mask = split < 0 ? QString() : QString::fromUtf8(input.mid(split + 1));

    QDateTime parsed;
    const bool ok = Common_Functions::ParseDateByFormat(text, mask, parsed);

    const QDateTime fixed(QDate(2024, 3, 5), QTime(14, 7, 9));
    (void)FormatText::formatDate(ok ? parsed : fixed, mask);
    (void)Common_Functions::ReplaceUserSpecifiedDate(fixed, text + mask, QStringLiteral("<<S3("),
                                                     QStringLiteral(")>>"));

    // The number: the text when it reads as one, else the raw bytes of the input's start.
    bool isNumber = false;
    double value = text.toDouble(&isNumber);
    if (!isNumber && size >= sizeof(double)) std::memcpy(&value, data, sizeof(double));
    (void)FormatText::formatNumber(value, mask);
    (void)FormatText::formatNumber(-value, mask);
    return 0;
}
