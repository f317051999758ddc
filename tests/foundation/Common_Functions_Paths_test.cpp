/*
 * Checks path helpers that work on the text of a path. Most tests run the rows of a table through
 * one function and compare the exact string, so Windows, share and Unix forms are covered side by
 * side, and SCOPED_TRACE names the row that differs. No test creates a file. Two results depend on
 * the surroundings: the date stamp on the clock, and one IsSamePath check on the current folder.
 */
#include "foundation/Common_Functions_Paths.h"

#include "platform/text/FormatText.h"

#include <QDateTime>
#include <QDir>
#include <gtest/gtest.h>

using namespace Common_Functions;

namespace {
// The rows fill the fields by position, so their order matters. arg is the function's second
// argument (extension, suffix or base path) and stays "" where the function takes one.
struct PathCase
{
    QString path, arg, result;
};
} // namespace

TEST(CommonPathsNames, RemoveFileExtension)
{
    // Only the last point of the last component starts an extension: "a.b.c" gives "a.b", while
    // "C:\a.d\b" is unchanged because its point belongs to a folder.
    const PathCase cases[] = {
        {R"(C:\a\b.tif)", "", R"(C:\a\b)"},
        {"a.b.c", "", "a.b"},
        {"b", "", "b"},
        {"/home/u/b.tif", "", "/home/u/b"},
        {R"(a\b.tif)", "", R"(a\b)"}, // a relative path keeps its "\"
        {R"(C:\a.d\b)", "", R"(C:\a.d\b)"},
        {R"(\\srv\share\x.tif)", "", R"(\\srv\share\x)"},
        {R"(C:\x.tif)", "", R"(C:\x)"},
        {"/x.tif", "", "/x"},
        {"C:b.tif", "", "C:b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.path));
        EXPECT_EQ(RemoveFileExtension(c.path), c.result);
    }
}

TEST(CommonPathsNames, ChangeFileExtension)
{
    // Without an extension the new one is appended, so "/a.d/b" becomes "/a.d/b.pdf". Of
    // "b.tar.gz" only the last part is exchanged.
    const PathCase cases[] = {
        {"x.tif", "pdf", "x.pdf"},
        {"x.tif", ".pdf", "x.pdf"}, // no second point
        {"x.tif", "", "x"},         // extension removed
        {R"(C:\a\b.tif)", "", R"(C:\a\b)"},
        {R"(C:\a\b.tif)", "jpg", R"(C:\a\b.jpg)"},
        {"/a.d/b", "pdf", "/a.d/b.pdf"},
        {"/a/b.tar.gz", "zip", "/a/b.tar.zip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.path + " + " + c.arg));
        EXPECT_EQ(ChangeFileExtension(c.path, c.arg), c.result);
    }
}

TEST(CommonPathsNames, AddFileNameSuffix)
{
    const PathCase cases[] = {
        {R"(C:\a\b.tif)", "_2", R"(C:\a\b_2.tif)"},
        {R"(C:\a\b)", "_x", R"(C:\a\b_x.)"}, // a name without extension ends in a point
        {"/tmp/scan.pdf", "-1", "/tmp/scan-1.pdf"},
        {"scan.pdf", "", "scan.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.path + " + " + c.arg));
        EXPECT_EQ(AddFileNameSuffix(c.path, c.arg), c.result);
    }
}

TEST(CommonPathsNames, AddDateStampToFileNameUsesThePresentTime)
{
    const QString format = "yyyy\\-MM\\-dd";
    // The date is taken before and after the call because midnight may fall in between; the
    // stamped name has to fit one of the two.
    const QString before = FormatText::formatDate(QDateTime::currentDateTime(), format);
    const QString stamped = AddDateStampToFileName("/out/batch.tif", format);
    const QString after = FormatText::formatDate(QDateTime::currentDateTime(), format);
    EXPECT_TRUE(stamped == "/out/batch" + before + ".tif" || stamped == "/out/batch" + after + ".tif")
        << qPrintable(stamped);
}

TEST(CommonPathsNames, TidyFileNameUnderscores)
{
    // Leading underscores go and an inner run shrinks to one, but a single trailing one stays:
    // "__a___b_" becomes "a_b_".
    const PathCase cases[] = {
        {R"(C:\x\__a___b.tif)", "", R"(C:\x\a_b.tif)"},
        {"/x/__a___b_.tif", "", "/x/a_b_.tif"},
        {R"(C:\__x__\_a)", "", R"(C:\__x__\a)"}, // the folder part is left as it is
        {"a_b", "", "a_b"},
        {"___", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.path));
        EXPECT_EQ(TidyFileNameUnderscores(c.path), c.result);
    }
}

TEST(CommonPathsParts, SplitPathParts)
{
    struct Case
    {
        QString path;
        QStringList parts;
    };
    // The first element is reserved for the drive or share and is empty when there is none.
    // Doubled and trailing separators add no empty elements.
    const Case cases[] = {
        {R"(C:\a\b.tif)", {"C:", "a", "b.tif"}},
        {R"(C:\)", {"C:"}},
        {R"(a\b.tif)", {"", "a", "b.tif"}}, // relative: empty drive element
        {"/home/u/b.tif", {"", "home", "u", "b.tif"}},
        {R"(\\srv\share\a\b)", {R"(\\srv\share)", "a", "b"}},
        {R"(C:\a\\b\)", {"C:", "a", "b"}},
        {"C:/a/b", {"C:", "a", "b"}},
        {"", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.path));
        EXPECT_EQ(SplitPathParts(c.path), c.parts);
    }
}

TEST(CommonPathsParts, GetRelativePath)
{
    // The second path names a file, so its last component is dropped first: from "C:\a\b\f0.tif"
    // the way to "C:\a\c\f1.tif" leaves b and enters c. A bare root as base gives the path back
    // unchanged, and "\\srv\share" counts as a drive.
    const PathCase cases[] = {
        {R"(C:\a\c\f1.tif)", R"(C:\a\b\f0.tif)", R"(..\c\f1.tif)"},
        {R"(C:\a\b\f1.tif)", R"(C:\a\b\f0.tif)", "f1.tif"},
        {R"(c:\A\B\f1.tif)", R"(C:\a\b\f0.tif)", "f1.tif"},     // without regard to case
        {R"(D:\a\f1.tif)", R"(C:\a\f0.tif)", R"(D:\a\f1.tif)"}, // another drive: unchanged
        {R"(C:\a\b\c\f1.tif)", R"(C:\a\f0.tif)", R"(b\c\f1.tif)"},
        {R"(C:\f1.tif)", R"(C:\a\b\f0.tif)", R"(..\..\f1.tif)"},
        {R"(C:\a\f1.tif)", R"(C:\)", R"(C:\a\f1.tif)"},
        {"/home/u/docs/x.pdf", "/home/u/scans/y.pdf", "../docs/x.pdf"},
        {"/home/u/x.pdf", "/home/u/y.pdf", "x.pdf"},
        {"/a/d.tif", "/a/b/c/x.tif", "../../d.tif"},
        {"/a/b.tif", "/", "/a/b.tif"},
        {R"(\\srv\share\a\f1.tif)", R"(\\SRV\share\b\f0.tif)", R"(..\a\f1.tif)"},
        {R"(\\srv\one\f1.tif)", R"(\\srv\two\f0.tif)", R"(\\srv\one\f1.tif)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.path + " from " + c.arg));
        EXPECT_EQ(GetRelativePath(c.path, c.arg), c.result);
    }
}

TEST(CommonPathsParts, HasDriveName)
{
    EXPECT_TRUE(HasDriveName(R"(C:\x)"));
    EXPECT_TRUE(HasDriveName("c:"));
    EXPECT_TRUE(HasDriveName(R"(\\srv\share\x)"));
    EXPECT_FALSE(HasDriveName(R"(x\y.tif)"));
    EXPECT_FALSE(HasDriveName("/home/u/y.tif"));
    EXPECT_FALSE(HasDriveName(""));
}

TEST(CommonPathsParts, IsSamePathComparesAbsoluteForms)
{
    EXPECT_TRUE(IsSamePath("/a/./b", "/a/b", BinaryCompare));
    EXPECT_TRUE(IsSamePath("/a/x/../b/", "/a/b", BinaryCompare));
    EXPECT_FALSE(IsSamePath("/a/B", "/a/b", BinaryCompare));
    EXPECT_TRUE(IsSamePath("/a/B", "/a/b", TextCompare));
    EXPECT_TRUE(IsSamePath(R"(C:\a\..\b)", R"(C:\b)", BinaryCompare));
    EXPECT_TRUE(IsSamePath(R"(C:\A)", R"(c:\a)", TextCompare));
    // A relative path resolves against the current folder.
    EXPECT_TRUE(IsSamePath("x/y.tif", QDir::currentPath() + "/x/y.tif", BinaryCompare));
    // Holds unless the tests run with "/" as the current folder, where both paths would be the
    // same.
    EXPECT_FALSE(IsSamePath("x/y.tif", "/x/y.tif", BinaryCompare));
}
