// A document's index file carried along when the document is copied or renamed.

#include "support/LoggedTest.h"
#include "support/TempFolder.h"
#include "support/Text.h"
#include "zdx/model/ZDX_Code_IndexFiles.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
class ZdxIndexFileTest : public LoggedTest
{
protected:
    TempFolder tmp;
    QString in(const char* name) const { return tmp.file(q("in/") + q(name)); }
    QString out(const char* name) const { return tmp.file(q("out/") + q(name)); }
    void SetUp() override
    {
        LoggedTest::SetUp();
        QDir().mkpath(tmp.file(q("in")));
        QDir().mkpath(tmp.file(q("out")));
    }
};

TEST_F(ZdxIndexFileTest, CopyTakesTheIndexFileAlongUnchanged)
{
    tmp.write(q("in/Doc 1.txt"), "\"Doc 1.tif\",\"17\"\r\n");
    EXPECT_TRUE(ZDX_Code::CopyZDXIndexFile(in("Doc 1.tif"), out("New.tif")));
    EXPECT_EQ(TempFolder::read(out("New.txt")), QByteArray("\"Doc 1.tif\",\"17\"\r\n"));
    EXPECT_TRUE(QFile::exists(in("Doc 1.txt")));

    // An existing copy is overwritten; no index file, nothing happens.
    tmp.write(q("in/Doc 1.txt"), "second");
    EXPECT_TRUE(ZDX_Code::CopyZDXIndexFile(in("Doc 1.tif"), out("New.tif")));
    EXPECT_EQ(TempFolder::read(out("New.txt")), QByteArray("second"));
    EXPECT_TRUE(ZDX_Code::CopyZDXIndexFile(in("None.tif"), out("None.tif")));
    EXPECT_FALSE(QFile::exists(out("None.txt")));
}

TEST_F(ZdxIndexFileTest, UpdateRenamesTheFirstMentionOfTheImage)
{
    const struct
    {
        const char* image;
        const char* content;
        const char* updated;
    } cases[] = {
        // The file name in any letter case; only the first mention. The new name keeps its
        // case, so it names the file that exists.
        {"Scan 7.TIF", "\"SCAN 7.tif\",\"Scan 7.TIF\",A\r\n", "\"New Name.tif\",\"Scan 7.TIF\",A\r\n\r\n"},
        // Then the base name with ".tif", then with ".pdf".
        {"Scan 7.jpg", "x,scan 7.tif,scan 7.pdf\r\n", "x,New Name.tif,scan 7.pdf\r\n\r\n"},
        {"Scan 7.jpg", "x,Scan 7.PDF\r\n", "x,New Name.tif\r\n\r\n"},
        // No mention: the index file stays as it was and is still copied.
        {"Scan 7.tif", "x,other.tif", "x,other.tif"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        const QString index = tmp.write(q("in/Scan 7.txt"), c.content);
        QFile::remove(out("New Name.txt")); // the copy never replaces one
        EXPECT_TRUE(
            ZDX_Code::UpdateAndCopyZDXIndexFile(tmp.file(q("in/") + q(c.image)), out("New Name.tif")));
        EXPECT_EQ(TempFolder::read(index), QByteArray(c.updated));
        EXPECT_EQ(TempFolder::read(out("New Name.txt")), QByteArray(c.updated));
        EXPECT_FALSE(QFile::exists(index + u'~'));
    }
}

TEST_F(ZdxIndexFileTest, FailedStepsAreLoggedAndReported)
{
    // The copy's folder does not exist: the update still happens, the copy is logged and
    // reported not made.
    const QString index = tmp.write(q("in/A.txt"), "A.tif");
    clearLog();
    EXPECT_FALSE(ZDX_Code::UpdateAndCopyZDXIndexFile(in("A.tif"), tmp.file(q("missing/B.tif"))));
    EXPECT_EQ(TempFolder::read(index), QByteArray("B.tif\r\n"));
    EXPECT_FALSE(QFile::exists(tmp.file(q("missing/B.txt"))));
    EXPECT_TRUE(texts().join(u'\n').contains(q("ZDX_Code.UpdateAndCopyZDXIndexFile")))
        << texts().join(u'\n').toStdString();

    clearLog();
    EXPECT_FALSE(ZDX_Code::CopyZDXIndexFile(in("A.tif"), tmp.file(q("missing/B.tif"))));
    EXPECT_TRUE(texts().join(u'\n').contains(q("ZDX_Code.CopyZDXIndexFile")));
}
} // namespace
