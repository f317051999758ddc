// libFuzzer target for the Meridio and Domino values index rows and settings carry: the
// KEYWORD IDS value (entries "name:$:id" or plain ids, joined by "|"), the numbers and 32-bit
// whole numbers of typed rows, and the server name a service address is made from.
// Input: a text, a newline, then a second text (the server name).

#include "connectors/meridio/Meridio_Code.h"
#include "foundation/Common_Functions_Text.h"
#include "platform/dms/meridio/MeridioTransport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype split = input.indexOf('\n');
    const QString value = QString::fromUtf8(split < 0 ? input : input.left(split));
    const QString server = split < 0 ? QString() : QString::fromUtf8(input.mid(split + 1));

    // An accepted value gives at most one id for each "|"-separated part, names no part it
    // refused, and its ids written back as plain ids read as the same list. A refused value
    // names the part it refused: one part (no "|" in it) that is no 32-bit whole number.
    QString bad;
    const std::optional<QList<int32_t>> ids = Meridio_Code::KeywordIdList(value, &bad);
    if (ids) {
        if (ids->size() > value.count(QLatin1Char('|')) + 1 || !bad.isEmpty()) std::abort();
        QStringList written;
        for (const int32_t id : *ids)
            written << QString::number(id);
        const std::optional<QList<int32_t>> again =
            Meridio_Code::KeywordIdList(written.join(QLatin1Char('|')));
        if (!again || *again != *ids) std::abort();
    } else {
        int32_t id = 0;
        if (bad.isEmpty() || bad.contains(QLatin1Char('|')) || Common_Functions::WholeNumberValue(bad, &id))
            std::abort();
    }

    // An address always ends with the service path it was asked for.
    const QString address = Meridio::ServiceAddress(server, "/dmws/meridiodmws.asmx");
    if (!address.endsWith(QLatin1String("/dmws/meridiodmws.asmx"))) std::abort();
    (void)Meridio_Code::PropertyKind(value);

    // A whole number read is a number too, and one that is no number gives no whole number.
    double number = 0;
    const bool isNumber = Common_Functions::ToLocaleNumber(value, &number);
    int32_t whole = 0;
    if (Common_Functions::WholeNumberValue(value, &whole) && !isNumber) std::abort();
    return 0;
}
