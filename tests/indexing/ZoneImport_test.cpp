// The zone-exception file: its numbers, and damaged or oversized files refused with a
// reason instead of a crash.

#include "indexing/ZoneImport.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

TEST(ZoneImportTest, ReadsTheFieldNumbers)
{
    TempFolder tmp;
    QList<int32_t> numbers;
    QString error;
    // The line end after the last number must be accepted and must not add a number of its own.
    tmp.write(QStringLiteral("A123.ze"), "2,5\r\n");
    ASSERT_TRUE(ZoneImport::ReadZoneExceptions(tmp.file(QStringLiteral("A123.ze")), numbers, &error))
        << error.toStdString();
    EXPECT_EQ(numbers, (QList<int32_t>{2, 5}));
    // An empty file is valid and means no exceptions. The list still holds 2 and 5 from the first
    // read, so the check also shows that old numbers are dropped.
    tmp.write(QStringLiteral("empty.ze"), "");
    EXPECT_TRUE(ZoneImport::ReadZoneExceptions(tmp.file(QStringLiteral("empty.ze")), numbers, &error));
    EXPECT_TRUE(numbers.isEmpty());
}

TEST(ZoneImportTest, RefusesDamagedFiles)
{
    TempFolder tmp;
    // The list starts with a 9 so that the first refusal has something to clear; "2,x,5" must not
    // leave its leading 2 behind either.
    QList<int32_t> numbers{9};
    QString error;
    const struct
    {
        const char* name;
        // The binary row passes its length of 5 explicitly, since its first byte is a null and
        // would otherwise end the string at once.
        QByteArray bytes;
    } cases[] = {{"words.ze", "2,x,5"},
                 {"zero.ze", "0"},
                 {"huge.ze", "99999999999"},
                 {"binary.ze", QByteArray("\x00\xff\xfe,3", 5)},
                 {"large.ze", QByteArray(ZoneImport::kMaxZoneExceptionFileBytes + 1, '1')}};
    for (const auto& c : cases) {
        tmp.write(QString::fromLatin1(c.name), c.bytes);
        // Cleared for each row, so that a message from the row before cannot pass for this one's
        // reason.
        error.clear();
        EXPECT_FALSE(ZoneImport::ReadZoneExceptions(tmp.file(QString::fromLatin1(c.name)), numbers, &error))
            << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
        EXPECT_TRUE(numbers.isEmpty()) << c.name;
    }
    EXPECT_FALSE(ZoneImport::ReadZoneExceptions(tmp.file(QStringLiteral("missing.ze")), numbers, &error));
}
