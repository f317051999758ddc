// libFuzzer target for the Meridio and Domino values index rows and settings carry: the
// KEYWORD IDS value (entries "name:$:id" or plain ids, joined by "|"), the numbers and 32-bit
// whole numbers of typed rows, and the server name a service address is made from.
// Input: a text, a newline, then a second text (the server name).

#include "connectors/meridio/Meridio_Code.h"
#include "foundation/Common_Functions_Text.h"
#include "platform/dms/meridio/MeridioTransport.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype split = input.indexOf('\n');
    const QString value = QString::fromUtf8(split < 0 ? input : input.left(split));
    const QString server = split < 0 ? QString() : QString::fromUtf8(input.mid(split + 1));

    // At most one id for each "|"-separated part.
    const QList<int32_t> ids = Meridio_Code::KeywordIdList(value);
    if (ids.size() > value.count(QLatin1Char('|')) + 1) std::abort();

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
