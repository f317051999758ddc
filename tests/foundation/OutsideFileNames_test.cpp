// Names from outside become local names only as a cleaned base name inside the chosen
// folder, and never the name of a file that is there.

#include "foundation/OutsideFileNames.h"
#include "support/TempFolder.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(OutsideFileNames, CleanBaseName)
{
    struct Case
    {
        QString outside;
        QString local;
    };
    const QString longStem(300, u'é'); // 600 bytes of UTF-8
    const Case cases[] = {
        {QStringLiteral("scan(1).tif"), QStringLiteral("scan(1).tif")},
        {QStringLiteral("[draft] #2 50% -x.tif"), QStringLiteral("[draft] #2 50% -x.tif")},
        {QStringLiteral("-leading.tif"), QStringLiteral("-leading.tif")},
        {QStringLiteral("Ärger 東京.pdf"), QStringLiteral("Ärger 東京.pdf")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral("..\\..\\Windows\\win.ini"), QStringLiteral("win.ini")},
        {QStringLiteral("/abs/path/a.tif"), QStringLiteral("a.tif")},
        {QStringLiteral("a<b>c:d\"e|f?g*h.tif"), QStringLiteral("a_b_c_d_e_f_g_h.tif")},
        {QStringLiteral("line\r\nbreak\t.tif"), QStringLiteral("line__break_.tif")},
        {QStringLiteral("  blanks and points . . "), QStringLiteral("blanks and points")},
        {QStringLiteral("name..."), QStringLiteral("name")},
        {QStringLiteral(".."), QStringLiteral("file")},
        {QStringLiteral("dir/"), QStringLiteral("file")},
        {QString(), QStringLiteral("file")},
        {longStem + QStringLiteral(".tif"), QString(125, u'é') + QStringLiteral(".tif")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutsideFileNames::CleanBaseName(c.outside), c.local) << c.outside.toStdString();
}

TEST(OutsideFileNames, FreeLocalPathNeverNamesAnExistingFile)
{
    TempFolder dir;
    dir.write(QStringLiteral("a.tif"), "1");
    dir.write(QStringLiteral("a (2).tif"), "2");
    QDir(dir.path()).mkdir(QStringLiteral("b"));
    EXPECT_EQ(OutsideFileNames::FreeLocalPath(dir.path(), QStringLiteral("c.tif")),
              dir.file(QStringLiteral("c.tif")));
    EXPECT_EQ(OutsideFileNames::FreeLocalPath(dir.path(), QStringLiteral("x/../a.tif")),
              dir.file(QStringLiteral("a (3).tif")));
    EXPECT_EQ(OutsideFileNames::FreeLocalPath(dir.path(), QStringLiteral("b")),
              dir.file(QStringLiteral("b (2)")));

    // A name at the length limit still gets a free, shorter-stemmed variant.
    const QString longName = QString(251, u'x') + QStringLiteral(".tif");
    dir.write(longName, "3");
    const QString free = OutsideFileNames::FreeLocalPath(dir.path(), longName);
    EXPECT_EQ(QFileInfo(free).fileName(), QString(247, u'x') + QStringLiteral(" (2).tif"));
    EXPECT_FALSE(QFileInfo::exists(free));
}
