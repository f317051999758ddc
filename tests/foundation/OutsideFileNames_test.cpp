// Names from outside become local names only as a cleaned base name inside the chosen
// folder, and never the name of a file that is there.

#include "foundation/OutsideFileNames.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>

#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

// Each outside name is cut to what follows its last slash or backslash. Of what remains, each
// character such as < or a line break becomes one underscore, blanks and trailing points go, and
// an empty result becomes "file". Brackets, %, # and a leading dash pass unchanged.
TEST(OutsideFileNames, CleanBaseName)
{
    struct Case
    {
        QString outside;
        QString local;
    };
    // The limit counts bytes, not characters: the expected 125 letters take 250 bytes and ".tif" 4
    // more, 254 in all. One more letter would give 256, so the stem is cut between whole
    // characters and the extension is kept.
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
    // A folder takes up a name just as a file does, so "b" must come back as "b (2)".
    QDir(dir.path()).mkdir(QStringLiteral("b"));
    EXPECT_EQ(OutsideFileNames::FreeLocalPath(dir.path(), QStringLiteral("c.tif")),
              dir.file(QStringLiteral("c.tif")));
    // The name is cleaned before the search: "x/../a.tif" becomes "a.tif", which is taken, as is
    // "a (2).tif", so the count goes on to 3.
    EXPECT_EQ(OutsideFileNames::FreeLocalPath(dir.path(), QStringLiteral("x/../a.tif")),
              dir.file(QStringLiteral("a (3).tif")));
    EXPECT_EQ(OutsideFileNames::FreeLocalPath(dir.path(), QStringLiteral("b")),
              dir.file(QStringLiteral("b (2)")));

    // A name at the length limit still gets a free, shorter-stemmed variant.
    const QString longName = QString(251, u'x') + QStringLiteral(".tif");
    dir.write(longName, "3");
    const QString free = OutsideFileNames::FreeLocalPath(dir.path(), longName);
    // The number " (2)" needs 4 characters, so the stem shrinks from 251 to 247 and the whole name
    // stays at 247 + 4 + 4 = 255.
    EXPECT_EQ(QFileInfo(free).fileName(), QString(247, u'x') + QStringLiteral(" (2).tif"));
    // The call gives back a path but creates nothing there.
    EXPECT_FALSE(QFileInfo::exists(free));
}

// Files of one name set aside into one folder at the same moment (workstations sharing an
// error folder): each keeps its own free name and nothing is replaced; a move to another file
// system (here /dev/shm, where there is one) leaves no copy behind.
TEST(OutsideFileNames, MovesToAFreeNameNeverReplaceAFileMovedThereMeanwhile)
{
    TempFolder target;
    constexpr int kFiles = 24;
    // Each mover has its own folder with a file of the same name. The file holds the mover's
    // number, so the contents tell later which files survived.
    std::vector<std::unique_ptr<TempFolder>> sources;
    for (int i = 0; i < kFiles; ++i) {
        sources.push_back(std::make_unique<TempFolder>());
        sources.back()->write(QStringLiteral("scan.tif"), QByteArray::number(i));
    }
    std::vector<std::thread> movers;
    // Sized before the threads start: each thread writes only its own element and the vector does
    // not grow meanwhile, so no lock is needed.
    std::vector<QString> moved(kFiles);
    for (int i = 0; i < kFiles; ++i)
        movers.emplace_back([&, i] {
            // One error text per thread; a shared one would be written by several at once.
            QString error;
            moved[i] = OutsideFileNames::MoveToFreeLocalPath(sources[i]->file(QStringLiteral("scan.tif")),
                                                             target.path(), &error);
        });
    // The results may be read only after every thread has ended.
    for (std::thread& t : movers)
        t.join();
    // A set of contents, not a count of names: a replaced file would leave fewer than 24 different
    // numbers.
    QSet<QByteArray> contents;
    for (const QString& name : QDir(target.path()).entryList(QDir::Files))
        contents.insert(TempFolder::read(target.file(name)));
    EXPECT_EQ(contents.size(), kFiles) << "every file kept";
    for (int i = 0; i < kFiles; ++i) {
        EXPECT_FALSE(moved[i].isEmpty());
        EXPECT_FALSE(QFileInfo::exists(sources[i]->file(QStringLiteral("scan.tif"))));
    }

    // The rest needs a second file system; without one the test ends here, passed.
    if (!QFileInfo(QStringLiteral("/dev/shm")).isWritable()) return;
    QTemporaryDir other(QStringLiteral("/dev/shm/velmora-move-XXXXXX"));
    ASSERT_TRUE(other.isValid());
    const QString file = other.filePath(QStringLiteral("scan.tif"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("across");
    f.close();
    QString error;
    const QString path = OutsideFileNames::MoveToFreeLocalPath(file, target.path(), &error);
    EXPECT_EQ(TempFolder::read(path), QByteArray("across")) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
    // Hidden entries are listed too, because a leftover whose name begins with a point would
    // otherwise be missed.
    EXPECT_TRUE(
        QDir(target.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".~")).isEmpty());
}
