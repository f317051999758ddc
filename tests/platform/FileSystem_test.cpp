/*
 * Checks path handling first as plain text, then against real files. The first three tests split,
 * join and clean Windows, UNC and native paths and compare strings, so the paths they name need
 * not exist. The last two write into a temporary folder: one asks whether two spellings reach one
 * file, the other replaces a file through a temporary one beside it, in the order create, write,
 * close, commit.
 */
#include "platform/system/FileSystem.h"
#include "platform/system/TempBeside.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QFileInfo>

#include <QDir>
#include <gtest/gtest.h>

TEST(FileSystemPaths, PartsOfWindowsAndNativePaths)
{
    // A UNC server and share together count as the drive, a bare drive root has neither parent nor
    // name, and a trailing slash is ignored. The extension starts at the last dot, so b.c.d splits
    // into b.c and d.
    const struct
    {
        const char* path;
        const char* drive;
        const char* parent;
        const char* name;
        const char* base;
        const char* ext;
    } cases[] = {
        {"C:\\a\\b.tif", "C:", "C:\\a", "b.tif", "b", "tif"},
        {"C:\\b.tif", "C:", "C:\\", "b.tif", "b", "tif"},
        {"C:\\", "C:", "", "", "", ""},
        {"\\\\srv\\share\\x\\y.pdf", "\\\\srv\\share", "\\\\srv\\share\\x", "y.pdf", "y", "pdf"},
        {"/a/b.c.d", "", "/a", "b.c.d", "b.c", "d"},
        {"/a/dir/", "", "/a", "dir", "dir", ""},
        {"/x", "", "/", "x", "x", ""},
        {"rel/name", "", "rel", "name", "name", ""},
        {"name", "", "", "name", "name", ""},
    };
    for (const auto& c : cases) {
        const QString p = QString::fromLatin1(c.path);
        EXPECT_EQ(FileSystem::GetDriveName(p), QString::fromLatin1(c.drive)) << c.path;
        EXPECT_EQ(FileSystem::GetParentFolderName(p), QString::fromLatin1(c.parent)) << c.path;
        EXPECT_EQ(FileSystem::GetFileName(p), QString::fromLatin1(c.name)) << c.path;
        EXPECT_EQ(FileSystem::GetBaseName(p), QString::fromLatin1(c.base)) << c.path;
        EXPECT_EQ(FileSystem::GetExtensionName(p), QString::fromLatin1(c.ext)) << c.path;
    }
}

TEST(FileSystemPaths, JoinKeepsThePathStyle)
{
    // The separator is added only where the folder does not already end in one, and an empty
    // folder adds none, so the name stays relative.
    EXPECT_EQ(FileSystem::BuildPath(QStringLiteral("C:\\a"), QStringLiteral("b")),
              QStringLiteral("C:\\a\\b"));
    EXPECT_EQ(FileSystem::BuildPath(QStringLiteral("C:\\"), QStringLiteral("b")), QStringLiteral("C:\\b"));
    EXPECT_EQ(FileSystem::BuildPath(QStringLiteral("/a/"), QStringLiteral("b")), QStringLiteral("/a/b"));
    EXPECT_EQ(FileSystem::BuildPath(QStringLiteral("/"), QStringLiteral("b")), QStringLiteral("/b"));
    EXPECT_EQ(FileSystem::BuildPath(QString(), QStringLiteral("b")), QStringLiteral("b"));
}

TEST(FileSystemPaths, AbsolutePathsKeepTheirRoot)
{
    // Surplus ".." steps stop at the root: C:\..\.. is still C:\, and a share cannot be climbed
    // out of either.
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"C:\\", "C:\\"},
        {"C:\\a\\..\\b", "C:\\b"},
        {"C:\\..\\..", "C:\\"},
        {"\\\\srv\\share\\x\\.\\y", "\\\\srv\\share\\x\\y"},
        {"\\\\srv\\share", "\\\\srv\\share"},
        {"\\\\srv\\share\\..", "\\\\srv\\share"},
        {"/a/./b/../c", "/a/c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileSystem::GetAbsolutePathName(QString::fromLatin1(c.in)), QString::fromLatin1(c.out))
            << c.in;
    EXPECT_EQ(FileSystem::GetAbsolutePathName(QStringLiteral("x/y")),
              QDir::currentPath() + QStringLiteral("/x/y"));
}

TEST(FileSystemPaths, SameFileAsTheFileSystemTellsIt)
{
    TempFolder tmp;
    tmp.write(QStringLiteral("A.tif"), "upper");
    // Needs a file system that tells case apart; elsewhere this write would replace A.tif and the
    // first case would fail.
    tmp.write(QStringLiteral("a.tif"), "lower");
    ASSERT_TRUE(QFile::link(tmp.file(QStringLiteral("A.tif")), tmp.file(QStringLiteral("link.tif"))));
    // On Linux a backslash is an ordinary character in a name, so this path matches only if
    // IsSameFile converts the separators itself.
    const QString backslashed = QString(tmp.file(QStringLiteral("A.tif"))).replace(u'/', u'\\');
    const struct
    {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"A.tif", "a.tif", false},     // two files on Linux
        {"A.tif", "A.tif", true},      //
        {"A.tif", "x/../A.tif", true}, // the same path spelt another way
        {"A.tif", "link.tif", true},   // a link reaches the same file
        {"missing", "missing", true},  // neither exists: the path decides
        {"missing", "MISSING", false}, //
        {"A.tif", "missing", false},   //
        {".", "sub/..", true},         // folders too
    };
    for (const auto& c : cases) {
        const QString a = tmp.file(QString::fromLatin1(c.a)), b = tmp.file(QString::fromLatin1(c.b));
        EXPECT_EQ(FileSystem::IsSameFile(a, b), c.same) << c.a << " " << c.b;
        // The answer must not depend on which path is given first.
        EXPECT_EQ(FileSystem::IsSameFile(b, a), c.same) << c.b << " " << c.a;
    }
    EXPECT_TRUE(FileSystem::IsSameFile(backslashed, tmp.file(QStringLiteral("link.tif"))));
}

// A file whose own name is as long as a name may be still gets its replacement written beside
// it: the temporary name is cut to fit.
TEST(TempBesideLongNames, ATargetOfTheLongestNameCanBeReplaced)
{
    TempFolder folder;
    // Both names come to exactly 255 bytes: 251 + 4, and 1 + 125 * 2 + 4, since U+00E9 takes two
    // bytes in UTF-8. The second shows that the limit counts bytes, not characters.
    for (const QString& name : {QString(251, u'n') + QStringLiteral(".tif"),
                                QStringLiteral("w") + QString(125, QChar(0xE9)) + QStringLiteral(".tif")}) {
        ASSERT_EQ(QFile::encodeName(name).size(), 255);
        const QString target = folder.write(name, "old");
        TempBeside temp(target);
        QString error;
        ASSERT_TRUE(temp.created(&error)) << error.toStdString();
        EXPECT_TRUE(QFileInfo(temp.path()).fileName().startsWith(u'.'));
        EXPECT_TRUE(temp.path().endsWith(QStringLiteral(".tmp")));
        QFile f(temp.path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("new");
        // QFile buffers what is written; closing it puts the bytes in the file before commit gives
        // it the target's name.
        f.close();
        ASSERT_TRUE(temp.commit(&error)) << error.toStdString();
        EXPECT_EQ(TempFolder::read(target), QByteArray("new"));
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        // Both rounds share the folder, so the target goes before the next round counts its files.
        QFile::remove(target);
    }
}
