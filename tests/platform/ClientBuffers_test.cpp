// The one reading of the client libraries' text buffers (ODMA's ids and locations, QAS's
// address lines): the text before the first NUL, whatever follows it; a buffer filled to its
// end without a NUL is taken whole, without its trailing blanks.

#include "platform/dms/ClientBuffers.h"

#include <gtest/gtest.h>

TEST(ClientBuffers, TheTextEndsAtTheFirstNulOrAtTheLastNonBlank)
{
    struct Case
    {
        QByteArray buffer;
        QString text;
    } cases[] = {
        {QByteArray("D0000042\0\xCD\xCD", 11), QStringLiteral("D0000042")},
        {QByteArray("1 High St  \0  ", 14), QStringLiteral("1 High St  ")},
        {QByteArray("22 Low Rd     "), QStringLiteral("22 Low Rd")},
        {QByteArray("M\xC3\xBCller Str\0", 12), QStringLiteral("M\u00fcller Str")},
        {QByteArray("\0abc", 4), QString()},
        {QByteArray("    "), QString()},
        {QByteArray(), QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(ClientBuffers::Text(c.buffer), c.text) << c.buffer.toHex().toStdString();
}
