// libFuzzer target for the TRIM Context reference forms that index values carry: record
// barcodes (decoded for each kind against two database ids), base-36 digits, index dates and
// title templates. Input: text, a newline, then a second text (the container of the title,
// and the database id the barcode is checked against).

#include "connectors/common/UploadGlobals.h"
#include "connectors/trim_context/TRIM_Code.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype split = input.indexOf('\n');
    const QString text = QString::fromUtf8(split < 0 ? input : input.left(split));
    const QString other = split < 0 ? QString() : QString::fromUtf8(input.mid(split + 1));

    // The Upload Admin window counts as on screen: a refused barcode is logged, not shown.
    UploadState().DialogVisible = true;
    for (const QString& kind : {QStringLiteral("R"), QStringLiteral("L")}) {
        (void)TRIM_Code::DecodeTRIMRecordBarcode(kind, QStringLiteral("45"), text);
        (void)TRIM_Code::DecodeTRIMRecordBarcode(kind, other.left(2), text);
    }
    for (const int32_t base : {36, 2, 16, 37, 0})
        if (const std::optional<int32_t> value = TRIM_Code::ParseBaseNumber(text, base)) {
            (void)TRIM_Code::FormatBaseNumber(*value, base);
            (void)TRIM_Code::BuildTRIMUri(QStringLiteral("R"), QStringLiteral("45"), QString::number(*value));
        }
    (void)TRIM_Code::BuildTRIMUri(QStringLiteral("R"), other, text);
    (void)TRIM_Code::Format_TRIM_Date(text);
    (void)TRIM_Code::BuildTRIMTitle(text, QDateTime(QDate(2008, 3, 1), QTime(9, 30, 5)), other, other);
    (void)TRIM_Code::ExtractTRIMLocation(text); // no connection: the reference is only read
    return 0;
}
