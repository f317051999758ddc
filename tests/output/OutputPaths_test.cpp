/*
 * Tables of inputs and expected results pin down output path handling from single names up to
 * whole paths. Cleaning repairs text where it can, while the path check refuses whatever is still
 * unfit, so callers clean first and check afterwards. The two cleaning tests work on strings
 * alone. The path tests run against a real Output folder, because links can only be resolved on
 * disk.
 */
#include "output/OutputPaths.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// Every folder and file name taken from barcodes, input files and operator answers is
// made safe by one cleaning rule, and every output path is checked to stay inside the
// output folder.

namespace {
// Reads up to the terminating null, so no case built with it can hold U+0000 inside its text.
QString u16(const char16_t* text)
{
    return QString::fromUtf16(text);
}
} // namespace

TEST(OutputPathsClean, OneNameKeepsOnlyWhatAFileNameMayHold)
{
    struct Case
    {
        QString text;
        QString cleaned;
    };
    // The test for "." and ".." applies to what is left after removal and trimming: "./" loses its
    // slash, " .. " its spaces, and both end up empty. In "../../etc/passwd" three slashes go and
    // the two pairs of dots run together as "....etcpasswd", which refers to no parent folder.
    const Case cases[] = {
        {u16(u"Invoice 2024"), u16(u"Invoice 2024")},
        {u16(u"A/B:C"), u16(u"ABC")},
        {u16(u"..\\..\\etc"), u16(u"....etc")}, // no separator left: one harmless name
        {u16(u"../../etc/passwd"), u16(u"....etcpasswd")},
        {u16(u"<a>|\"b\"?*"), u16(u"ab")},
        {u16(u"a\tb\nc\u0001d\u007fe\u0085f"), u16(u"abcdef")}, // C0, DEL and C1 controls
        {u16(u"  Doc  "), u16(u"Doc")},
        {u16(u"R\u00e9sum\u00e9 \u65e5\u672c"), u16(u"R\u00e9sum\u00e9 \u65e5\u672c")},
        {u16(u"..."), u16(u"...")}, // a name, not a reference to a folder
        // Nothing left that names a file or folder of its own.
        {u16(u".."), QString()},
        {u16(u"."), QString()},
        {u16(u" .. "), QString()},
        {u16(u"./"), QString()},
        {u16(u"/"), QString()},
        {u16(u"\\"), QString()},
        {u16(u"\u0001\u0002"), QString()},
        {u16(u"   "), QString()},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutputPaths::CleanComponent(c.text), c.cleaned) << c.text.toStdString();
}

TEST(OutputPathsClean, SubFolderLevelsAreCleanedOneByOneAndALevelThatVanishesIsRefused)
{
    struct Case
    {
        QString subFolder;
        bool ok;
        QString cleaned;
    };
    // Both separators split levels, and the result starts each level with "/": "a\b:c" gives the
    // levels "a" and "b:c", hence "/a/bc". Empty levels, as in "/a//b/", are dropped, but a level
    // with text that cleans to nothing refuses the whole sub folder, since skipping it would file
    // documents in a different folder.
    const Case cases[] = {
        {QString(), true, QString()},         {u16(u"\\B12\\D34"), true, u16(u"/B12/D34")},
        {u16(u"/a//b/"), true, u16(u"/a/b")}, {u16(u"a\\b:c"), true, u16(u"/a/bc")},
        {u16(u"/a/../b"), false, QString()},  {u16(u"\\..\\..\\etc"), false, QString()},
        {u16(u"/./x"), false, QString()},     {u16(u"/a/\u0001/b"), false, QString()},
    };
    for (const Case& c : cases) {
        // Preset so that a successful call which never writes its result fails, even where the
        // expected result is empty.
        QString cleaned = QStringLiteral("unchanged");
        QString reason;
        EXPECT_EQ(OutputPaths::CleanSubFolder(c.subFolder, &cleaned, &reason), c.ok)
            << c.subFolder.toStdString();
        if (c.ok)
            EXPECT_EQ(cleaned, c.cleaned) << c.subFolder.toStdString();
        else
            EXPECT_TRUE(reason.contains(QStringLiteral("cannot be used"))) << reason.toStdString();
    }
}

class OutputPathsCheck : public ::testing::Test
{
protected:
    // A failed assertion here makes gtest skip the test body, so no check runs without its folder.
    void SetUp() override { ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("Output"))); }
    QString folder() const { return tmp.file(QStringLiteral("Output")); }
    TempFolder tmp;
};

TEST_F(OutputPathsCheck, EscapeAttemptsAreRefusedAndCleanNamesStayInside)
{
    struct Case
    {
        QString subFolder;
        QString fileName;
        bool ok;
    };
    // Unfit names are refused here, not repaired: "a:b.tif" fails although cleaning would turn it
    // into "ab.tif". "...tif" passes because dots remain before its extension, whereas ".tif" has
    // nothing there. The 300-character names exceed the 255 that common file systems allow for one
    // name.
    const Case cases[] = {
        {QString(), u16(u"Doc.tif"), true},
        {u16(u"/B12/D34"), u16(u"Doc.tif"), true},
        {u16(u"\\B12"), u16(u"...tif"), true},
        {QString(), u16(u"../Doc.tif"), false},
        {QString(), u16(u"/etc/passwd"), false},
        {QString(), u16(u"a\\b.tif"), false},
        {QString(), u16(u".."), false},
        {QString(), u16(u"."), false},
        {QString(), QString(), false},
        {QString(), u16(u".tif"), false}, // no name before the extension
        {QString(), u16(u"a\u0001.tif"), false},
        {QString(), u16(u"a:b.tif"), false},
        {u16(u"/.."), u16(u"Doc.tif"), false},
        {u16(u"\\..\\.."), u16(u"Doc.tif"), false},
        {u16(u"/a/../../x"), u16(u"Doc.tif"), false},
        {u16(u"/a\u0007"), u16(u"Doc.tif"), false},
        {QString(), QString(300, u'x') + u16(u".tif"), false},
        {u16(u"/") + QString(300, u'y'), u16(u"Doc.tif"), false},
    };
    for (const Case& c : cases) {
        QString path;
        QString reason;
        const bool ok = OutputPaths::CheckOutputPath(folder(), c.subFolder, c.fileName, &path, &reason);
        EXPECT_EQ(ok, c.ok) << c.subFolder.toStdString() << " | " << c.fileName.toStdString();
        if (ok) {
            // The added slash keeps a sibling such as "Output2" from matching. The prefix alone
            // would still accept "Output/../Doc.tif", so StaysInside is asked as well.
            EXPECT_TRUE(path.startsWith(folder() + u'/')) << path.toStdString();
            EXPECT_TRUE(OutputPaths::StaysInside(folder(), path));
        } else {
            EXPECT_FALSE(reason.isEmpty());
        }
    }
}

TEST_F(OutputPathsCheck, InsideMeansBelowTheFolderItselfAfterDotsAndLinksAreResolved)
{
    // Shares its first letters with "Output", so a bare prefix comparison would wrongly count it
    // as inside.
    ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("Output2")));
    ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("Elsewhere")));
    ASSERT_TRUE(QDir(folder()).mkpath(QStringLiteral("Real")));
    // A link inside the output folder that leads out of it, and one that stays inside.
    ASSERT_TRUE(QFile::link(tmp.file(QStringLiteral("Elsewhere")), folder() + QStringLiteral("/Out")));
    ASSERT_TRUE(QFile::link(folder() + QStringLiteral("/Real"), folder() + QStringLiteral("/In")));

    struct Case
    {
        QString path;
        bool inside;
    };
    // "/a/../../Doc.tif" goes down one level and up two, ending beside the output folder.
    // "/Out/New/Doc.tif" shows that a link counts even when the folder below it does not exist
    // yet.
    const Case cases[] = {
        {folder() + QStringLiteral("/Doc.tif"), true},
        {folder() + QStringLiteral("/New/Deeper/Doc.tif"), true}, // folders not made yet
        {folder() + QStringLiteral("/In/Doc.tif"), true},
        {folder() + QStringLiteral("/Out/Doc.tif"), false},
        {folder() + QStringLiteral("/Out/New/Doc.tif"), false},
        {folder(), false},
        {folder() + QStringLiteral("/"), false},
        {folder() + QStringLiteral("/../Doc.tif"), false},
        {folder() + QStringLiteral("/a/../../Doc.tif"), false},
        {folder() + QStringLiteral("/..\\Doc.tif"), false}, // "\\" parts folders for the file calls too
        {folder() + QStringLiteral("/a\\..\\..\\Doc.tif"), false},
        {folder() + QStringLiteral("/a\\Doc.tif"), true},
        {tmp.file(QStringLiteral("Output2/Doc.tif")), false}, // a sibling whose name begins alike
        {QString(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutputPaths::StaysInside(folder(), c.path), c.inside) << c.path.toStdString();

    // "/Out" is a clean name, so only following the link reveals the escape. The path result is
    // optional and may be null.
    QString reason;
    EXPECT_FALSE(OutputPaths::CheckOutputPath(folder(), QStringLiteral("/Out"), QStringLiteral("Doc.tif"),
                                              nullptr, &reason));
    EXPECT_TRUE(reason.contains(QStringLiteral("outside the output folder"))) << reason.toStdString();
    // An empty output folder is refused, as there is nothing to stay inside.
    EXPECT_FALSE(
        OutputPaths::CheckOutputPath(QString(), QString(), QStringLiteral("Doc.tif"), nullptr, &reason));
}
