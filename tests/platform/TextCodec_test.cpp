/*
 * Checks that a text decodes as UTF-8 when its bytes are valid UTF-8 and as Windows-1252
 * otherwise, and that bare line feeds gain a carriage return. A table of byte strings runs through
 * one parameterised test; the line-end checks need no table.
 */
#include "platform/text/TextCodec.h"

#include <gtest/gtest.h>

struct DecodeCase
{
    // Becomes the GoogleTest case name, so it must be unique in the table and hold letters, digits
    // and underscores.
    const char* what;
    QByteArray bytes;
    QString text;
};

// Names the case in test output.
void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.what;
}

class TextCodecDecodeTest : public ::testing::TestWithParam<DecodeCase>
{
};

TEST_P(TextCodecDecodeTest, Decodes)
{
    EXPECT_EQ(TextCodec::decode(GetParam().bytes), GetParam().text);
}

// The letter e after a byte escape is written as \x65: a plain e is a hex digit and would be taken
// into the escape before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextCodecDecodeTest,
    ::testing::Values(DecodeCase{"ascii", "plain text", "plain text"}, DecodeCase{"empty", "", ""},
                      DecodeCase{"utf8", "Gr\xc3\xbc\xc3\x9f\x65 \xe2\x82\xac \xf0\x9f\x93\x84",
                                 QString::fromUtf8("Grüße € 📄")},
                      DecodeCase{"bom_dropped", "\xef\xbb\xbf\x61", "a"},
                      DecodeCase{"cp1252_letters", "Gr\xfc\xdf\x65", QString::fromUtf8("Grüße")},
                      DecodeCase{"cp1252_high_range", "\x80\x85\x8a\x91\x92\x93\x94\x96\x97\x99\x9f",
                                 QString::fromUtf8("€…Š‘’“”–—™Ÿ")},
                      DecodeCase{"cp1252_undefined_bytes", "\x81\x8d\x8f\x90\x9d",
                                 QString(QChar(0x81)) + QChar(0x8D) + QChar(0x8F) + QChar(0x90) +
                                     QChar(0x9D)},
                      // Not UTF-8 although close to it: the whole text is read as Windows-1252.
                      DecodeCase{"overlong_sequence", "\xc0\xaf", QString::fromUtf8("À¯")},
                      DecodeCase{"encoded_surrogate", "\xed\xa0\x80", QString::fromUtf8("í\xc2\xa0€")},
                      DecodeCase{"cut_off_at_end", "ok \xc3", QString::fromUtf8("ok Ã")},
                      DecodeCase{"one_bad_byte_in_utf8", "\xc3\xa9 \xe9", QString::fromUtf8("Ã© é")}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(TextCodecTest, ToCrLfAddsTheMissingCarriageReturns)
{
    // The line feed after b already has its carriage return and must not get a second one.
    EXPECT_EQ(TextCodec::toCrLf("a\nb\r\nc\n"), "a\r\nb\r\nc\r\n");
    EXPECT_EQ(TextCodec::toCrLf("\n\n"), "\r\n\r\n");
    // A carriage return on its own is not a line end here and stays as it is.
    EXPECT_EQ(TextCodec::toCrLf("a\rb"), "a\rb");
    EXPECT_EQ(TextCodec::toCrLf(""), "");
}
