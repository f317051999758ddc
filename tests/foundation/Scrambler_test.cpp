/*
 * Checks that EncryptString and DecryptString undo each other, that damaged scrambled text gives
 * an empty text, and which texts ScramblerCanHold accepts. A scrambled text is the sum of the
 * character codes in hex, a dash, then two hex digits for each character: its Windows code plus
 * its position, counted from 1. That sum must fit in one byte, which is what limits the length and
 * the characters of a password.
 */
#include "foundation/Scrambler.h"

#include <gtest/gtest.h>

TEST(Scrambler, KnownTextsAndRoundTrips)
{
    // The codes 97 + 98 + 99 make 294, hex 126; then 97 + 1 = 62, 98 + 2 = 64 and 99 + 3 = 66 in
    // hex.
    EXPECT_EQ(EncryptString(QStringLiteral("abc")), QStringLiteral("126-626466"));
    // Blanks are part of a password: a leading or trailing one is scrambled like any other
    // character (32 + position), so the scrambled text itself has none.
    EXPECT_EQ(EncryptString(QStringLiteral(" ab ")), QStringLiteral("103-21636524"));
    EXPECT_EQ(EncryptString(QString()), QString());
    for (const QString& plain : {QStringLiteral("abc"), QStringLiteral("P@ssw0rd!"),
                                 QStringLiteral("Café €uro"), QStringLiteral("x"), QStringLiteral("  abc "),
                                 QStringLiteral(" "), QStringLiteral("   "), QStringLiteral("pass word  ")})
        EXPECT_EQ(DecryptString(EncryptString(plain)), plain) << '"' << plain.toStdString() << '"';
}

TEST(Scrambler, InvalidScrambledTextsGiveEmptyText)
{
    // In turn: no dash, an odd number of digits, no characters, a sum that does not match, a sum
    // that is not hex, digits that are not hex, no sum, and nothing at all.
    for (const char* bad :
         {"126626466", "126-62646", "126-", "127-626466", "zz-626466", "126-6264GG", "-626466", ""})
        EXPECT_EQ(DecryptString(QString::fromLatin1(bad)), QString()) << bad;
    // Blanks around the scrambled text are ignored.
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
        {QStringLiteral("  ") + QChar(0xFC), true},       // 252 + 3 = 255: leading blanks count
        {QStringLiteral("   ") + QChar(0xFC), false},     // 252 + 4 wraps
    };
    for (const auto& c : cases) {
        QString why;
        EXPECT_EQ(ScramblerCanHold(c.text, &why), c.holds) << c.text.toStdString();
        // A reason is given exactly when the text is refused.
        EXPECT_EQ(why.isEmpty(), c.holds);
        if (c.holds)
            EXPECT_EQ(DecryptString(EncryptString(c.text)), c.text) << c.text.toStdString();
        else
            EXPECT_FALSE(why.contains(c.text)) << "the message never repeats the password";
    }
}
