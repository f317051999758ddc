#include "foundation/Scrambler.h"

#include <gtest/gtest.h>

TEST(Scrambler, KnownTextsAndRoundTrips)
{
    EXPECT_EQ(EncryptString(QStringLiteral("abc")), QStringLiteral("126-626466"));
    EXPECT_EQ(EncryptString(QStringLiteral("  abc ")), QStringLiteral("126-626466")) << "blanks are trimmed";
    EXPECT_EQ(EncryptString(QString()), QString());
    EXPECT_EQ(EncryptString(QStringLiteral("   ")), QString());
    for (const QString& plain : {QStringLiteral("abc"), QStringLiteral("P@ssw0rd!"),
                                 QStringLiteral("Café €uro"), QStringLiteral("x")})
        EXPECT_EQ(DecryptString(EncryptString(plain)), plain);
}

TEST(Scrambler, InvalidScrambledTextsGiveEmptyText)
{
    for (const char* bad :
         {"126626466", "126-62646", "126-", "127-626466", "zz-626466", "126-6264GG", "-626466", ""})
        EXPECT_EQ(DecryptString(QString::fromLatin1(bad)), QString()) << bad;
    EXPECT_EQ(DecryptString(QStringLiteral(" 126-626466 ")), QStringLiteral("abc"));
    EXPECT_EQ(DecryptString(QStringLiteral("126-626466")), QStringLiteral("abc"));
}

TEST(Scrambler, RefusesWhatItCannotHold)
{
    const struct
    {
        QString text;
        bool holds;
    } cases[] = {
        {QStringLiteral("abc"), true},
        {QString(QChar(0xFE)), true},                     // 254 + 1 = 255
        {QString(QChar(0xFF)), false},                    // 255 + 1 wraps
        {QStringLiteral("a") + QChar(0xFD) + u'b', true}, // 253 + 2 = 255
        {QStringLiteral("ab") + QChar(0xFD), false},      // 253 + 3 wraps
        {QString(158, u'a'), true},                       // 97 + 158 = 255 at the last
        {QString(159, u'a'), false},                      // 97 + 159 = 256
        {QStringLiteral("日本"), false},                  // not in the Windows code page
        {QStringLiteral("€"), true},                      // 0x80 in the Windows code page
    };
    for (const auto& c : cases) {
        QString why;
        EXPECT_EQ(ScramblerCanHold(c.text, &why), c.holds) << c.text.toStdString();
        EXPECT_EQ(why.isEmpty(), c.holds);
        if (c.holds)
            EXPECT_EQ(DecryptString(EncryptString(c.text)), c.text.trimmed()) << c.text.toStdString();
        else
            EXPECT_FALSE(why.contains(c.text)) << "the message never repeats the password";
    }
}
