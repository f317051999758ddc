/*
 * Writes a creation stamp to a file and reads it back through its status, then checks that a
 * missing file makes both calls fail with a reason that names the file.
 */
#include "platform/system/FileTimes.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

TEST(FileTimesTest, AStampComesBackAndAMissingFileSaysWhy)
{
    TempFolder tmp;
    const QString file = tmp.file(QStringLiteral("page.tif"));
    tmp.write(QStringLiteral("page.tif"), QByteArray("x"));
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1'000'000'000);
    QString error;
    if (!FileTimes::setCreationStamp(file, when, &error))
        GTEST_SKIP() << "this file system keeps no extended attributes: " << error.toStdString();
    const auto st = FileTimes::status(file, &error);
    ASSERT_TRUE(st.has_value());
    EXPECT_EQ(st->created(), when);

    const QString gone = tmp.file(QStringLiteral("gone.tif"));
    // Emptied before each failing call, so that the text checked can only come from that call.
    error.clear();
    EXPECT_FALSE(FileTimes::status(gone, &error).has_value());
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot read the status of ") + gone)) << error.toStdString();
    error.clear();
    EXPECT_FALSE(FileTimes::setCreationStamp(gone, when, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot write the creation stamp of ") + gone))
        << error.toStdString();
    // Without an error pointer the call must still just return false.
    EXPECT_FALSE(FileTimes::setCreationStamp(gone, when)) << "the reason is optional";
}
