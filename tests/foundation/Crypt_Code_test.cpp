/*
 * Checks MD5 digests from file to text: contents are written to a temporary folder, read back as
 * raw bytes and as hex text, and that text is put in place of a token in a string. The hex text is
 * expected in upper case both on its own and in the substitution. A missing file must give an
 * empty result at each of these levels, which keeps it apart from an empty file, whose digest is a
 * full one.
 */
#include "foundation/Crypt_Code.h"
#include "platform/system/SystemInfo.h"
#include "support/TempFolder.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

TEST(CryptCode, DigestsOfKnownContents)
{
    TempFolder tmp;
    const struct
    {
        QByteArray contents;
        // Null means the loop computes the expected digest with QCryptographicHash.
        const char* digest;
    } cases[] = {
        {QByteArray(), "D41D8CD98F00B204E9800998ECF8427E"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        // Larger than one hashing block: the blocks must be fed in order.
        {QByteArray(Crypt_Code::HashBlockSize + 17, 'a'), nullptr},
    };
    for (const auto& c : cases) {
        const QString path = tmp.write(QStringLiteral("f.bin"), c.contents);
        const QString expected =
            c.digest
                ? QString::fromLatin1(c.digest)
                : QString::fromLatin1(QCryptographicHash::hash(c.contents, QCryptographicHash::Md5).toHex())
                      .toUpper();
        EXPECT_EQ(Crypt_Code::GetFileMD5String(path), expected);
        EXPECT_EQ(Crypt_Code::GetMD5Hash(path).size(), 16);
    }
}

TEST(CryptCode, MissingFileGivesEmptyDigest)
{
    TempFolder tmp;
    EXPECT_EQ(Crypt_Code::GetFileMD5String(tmp.file(QStringLiteral("none"))), QString());
    EXPECT_TRUE(Crypt_Code::GetMD5Hash(tmp.file(QStringLiteral("none"))).isEmpty());
    // With no digest to insert the token is still removed, not left in the text.
    EXPECT_EQ(Crypt_Code::ReplaceWithFileMD5(QStringLiteral("id=<<MD5>>"), tmp.file(QStringLiteral("none")),
                                             QStringLiteral("<<MD5>>"), TextCompare),
              QStringLiteral("id="));
}

TEST(CryptCode, ReplacesEveryTokenWithoutRegardToCase)
{
    TempFolder tmp;
    const QString path = tmp.write(QStringLiteral("e"), QByteArray());
    EXPECT_EQ(Crypt_Code::ReplaceWithFileMD5(QStringLiteral("<<md5>>/<<MD5>>"), path,
                                             QStringLiteral("<<MD5>>"), TextCompare),
              QStringLiteral("D41D8CD98F00B204E9800998ECF8427E/D41D8CD98F00B204E9800998ECF8427E"));
    // BinaryCompare tells case apart, so the lower-case token stays.
    EXPECT_EQ(Crypt_Code::ReplaceWithFileMD5(QStringLiteral("<<md5>>"), path, QStringLiteral("<<MD5>>"),
                                             BinaryCompare),
              QStringLiteral("<<md5>>"));
}

TEST(CryptCode, HexTextIsUpperCaseWithoutSeparators)
{
    // The explicit length 3 keeps the leading zero byte, which would otherwise end the literal.
    EXPECT_EQ(Crypt_Code::ConvertByteArrayToHexString(QByteArray("\x00\x0f\xab", 3)),
              QStringLiteral("000FAB"));
    EXPECT_EQ(Crypt_Code::ConvertByteArrayToHexString(QByteArray()), QString());
}
