// The secure TIFF file form: a marker in front of an unchanged TIFF file.

#include "capture/Image_Code_SecureTiff.h"
#include "settings/UserSettings_Class.h"
#include "support/CaptureSettingsTest.h"
#include "support/LoggedTest.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <memory>

using namespace Image_Code;

namespace {
// The text takes 57 bytes, its closing blank included, and the form feed is byte 57, counting from
// 0, so the marker is 58 bytes long. The tests build their secured files from this copy rather
// than from SecureTiffMarker(), so a change to the real marker makes them fail.
const QByteArray kMarker = QByteArray("Dornhaven 6 Secured TIF Format - Only Viewable by Ostrel ") + '\x0C';

// TIFF-like bytes of the given size: a little-endian header, then every byte value,
// NUL, form feed and bytes above 0x7F among them.
QByteArray tiffBytes(qsizetype size)
{
    // The explicit length is needed: without it the constructor would stop at the first NUL, after
    // "II*".
    QByteArray bytes("II*\0\x08\0\0\0", 8);
    bytes.reserve(size);
    // A fixed, non-zero seed gives the same bytes on each run, so a test can call tiffBytes again
    // with the same size instead of keeping the first result. A zero seed would stay zero through
    // the shifts below.
    uint32_t x = 2463534242u;
    while (bytes.size() < size) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes += char(x & 0xFF);
    }
    // Cuts the header short when size is below 8, as the loop is then skipped.
    return bytes.left(size);
}

// The user, group and other bits of a file's access rights.
QFileDevice::Permissions accessOf(const QString& path)
{
    // Qt keeps the owner's rights in 0x7000 and those of the user, group and others in 0x0777. The
    // mask drops the owner bits, so expected values name ReadUser and WriteUser but not ReadOwner
    // and WriteOwner.
    return QFileInfo(path).permissions() & 0x0777;
}

// Every file under a folder (hidden ones too), as paths relative to it, sorted.
QStringList filesUnder(const QString& folder)
{
    // Hidden and System are asked for so that a forgotten work file shows up even with a leading
    // dot or as a broken link. Folders are not listed, and an empty one leaves no trace in the
    // result. The sort is needed because the iterator promises no order.
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

// The file helpers of the tests, over a fixture that has a fresh folder `tmp`.
template <typename Fixture> class SecureTiffFiles : public Fixture
{
protected:
    QString plain(const char* name = "scan.tif", qsizetype size = 4000) const
    {
        // Members of the base are reached through this-> because the base is a template parameter;
        // a bare tmp would not be looked up there.
        return this->tmp.write(QString::fromLatin1(name), tiffBytes(size));
    }
    QString secured(const char* name, const QByteArray& marker, const QByteArray& content) const
    {
        return this->tmp.write(QString::fromLatin1(name), marker + content);
    }
    QStringList errorLines() const
    {
        // A logged line starts with its level and a bar. Only level 1 is picked, so the level 2
        // line that LoadSecureTiff writes for a file that is not secure does not count as an
        // error.
        QStringList out;
        for (const QString& line : this->logged())
            if (line.startsWith(QStringLiteral("1|"))) out << line;
        return out;
    }
};

class LoggedTestWithFolder : public LoggedTest
{
protected:
    TempFolder tmp;
};

using SecureTiffTest = SecureTiffFiles<LoggedTestWithFolder>;

// The work file of LoadSecureTiff lives in the user's cache folder: a root settings
// object whose data folder holds the cache.
using SecureTiffCacheTest = SecureTiffFiles<CaptureSettingsTest>;
} // namespace

TEST_F(SecureTiffTest, MarkerIsTheTextAndAFormFeed)
{
    EXPECT_EQ(SecureTiffMarker(), kMarker);
    EXPECT_EQ(SecureTiffMarker().size(), 58);
}

TEST_F(SecureTiffTest, OnlyAFileStartingWithTheMarkerInAnyCaseIsSecure)
{
    struct Case
    {
        const char* why;
        QByteArray bytes;
        bool secure;
    };
    // Index 56 is the blank that ends the text and 57 the form feed. Changing one at a time shows
    // that the comparison runs to the last byte and that ignoring case does not stretch to other
    // white space.
    QByteArray otherSpacing = kMarker;
    otherSpacing[56] = '\t';
    QByteArray noFormFeed = kMarker;
    noFormFeed[57] = '\n';
    const Case cases[] = {
        {"plain TIFF", tiffBytes(4000), false},
        {"marker alone", kMarker, true},
        {"marker and TIFF", kMarker + tiffBytes(100), true},
        {"marker in upper case", kMarker.toUpper() + tiffBytes(100), true},
        {"marker in lower case", kMarker.toLower() + tiffBytes(100), true},
        {"marker one byte short", kMarker.left(57), false},
        {"empty", QByteArray(), false},
        {"blank at the end replaced", otherSpacing + tiffBytes(10), false},
        {"form feed replaced", noFormFeed + tiffBytes(10), false},
        {"marker after a byte", ' ' + kMarker, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The same path is written anew for each case, so an answer remembered by file name would
        // show up as a failure.
        EXPECT_EQ(IsSecureTiff(tmp.write(QStringLiteral("case.tif"), c.bytes)), c.secure);
    }
    // A file that is too short, or even empty, is an ordinary "no": nothing at all may be logged
    // for it, at any level.
    EXPECT_TRUE(logged().isEmpty()) << logged().join(u'\n').toStdString();
}

TEST_F(SecureTiffTest, AFileThatCannotBeReadIsNotSecureAndIsLogged)
{
    // A folder with a TIFF name exists but cannot be read as a file, so it has to give another
    // message than the missing path.
    QDir().mkdir(tmp.file(QStringLiteral("folder.tif")));
    EXPECT_FALSE(IsSecureTiff(tmp.file(QStringLiteral("missing.tif"))));
    EXPECT_FALSE(IsSecureTiff(tmp.file(QStringLiteral("folder.tif"))));
    const QStringList errors = errorLines();
    // ASSERT rather than EXPECT, as the lines below index into the list.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("1|Image_Code.IsSecureTiff: File not found: ")))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[1].startsWith(QStringLiteral("1|Image_Code.IsSecureTiff: Not a file: ")))
        << errors[1].toStdString();
}

TEST_F(SecureTiffTest, SaveThenLoadGivesBackTheOriginalByteForByte)
{
    // Sizes around the copy buffer of one MiB too.
    for (const qsizetype size :
         {qsizetype(8), qsizetype(4000), qsizetype(1) << 20, (qsizetype(5) << 19) + 3}) {
        SCOPED_TRACE(size);
        const QByteArray original = tiffBytes(size);
        const QString source = tmp.write(QStringLiteral("source.tif"), original);
        const QString target = tmp.file(QStringLiteral("secure.tif"));

        ASSERT_TRUE(SaveSecureTiff(source, target));
        EXPECT_EQ(TempFolder::read(source), original) << "the source is not changed";
        EXPECT_EQ(TempFolder::read(target), kMarker + original);
        EXPECT_TRUE(IsSecureTiff(target));

        // Loading works in place: the secured file itself becomes the plain TIFF. The next round
        // then saves over that file, so saving onto an existing target is covered here too.
        ASSERT_TRUE(LoadSecureTiff(target));
        EXPECT_EQ(TempFolder::read(target), original);
        EXPECT_FALSE(IsSecureTiff(target));
    }
    EXPECT_EQ(filesUnder(tmp.path()),
              (QStringList{QStringLiteral("secure.tif"), QStringLiteral("source.tif")}))
        << "no work files are left behind";
    EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}

TEST_F(SecureTiffTest, SaveReplacesAnExistingDestinationAndKeepsItsAccessRights)
{
    const QString source = plain();
    const QString target = tmp.write(QStringLiteral("old.tif"), "an older file");
    // The rights are chosen to differ from usual defaults: the group may read and others may do
    // nothing. If the target were replaced by a new file without its rights being carried over,
    // the check at the end would notice.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                      QFileDevice::WriteUser | QFileDevice::ReadGroup);

    ASSERT_TRUE(SaveSecureTiff(source, target));
    EXPECT_EQ(TempFolder::read(target), kMarker + tiffBytes(4000));
    EXPECT_EQ(accessOf(target), QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadGroup);
}

TEST_F(SecureTiffTest, SaveRefusesBadSourcesAndTargetsAndChangesNothing)
{
    const QString source = plain();
    const QString other = tmp.write(QStringLiteral("other.tif"), "keep me");
    // The folder serves three cases: as a source, as a target, and as the detour in
    // "sub/../scan.tif", which only resolves if it exists.
    QDir().mkdir(tmp.file(QStringLiteral("sub")));
    QFile::link(source, tmp.file(QStringLiteral("link.tif")));

    struct Case
    {
        QString source, target;
        const char* error; // start of the logged text
    };
    // The first four rows reach one file by the same path, by a detour and through a link on
    // either side. Comparing the path texts would catch the first row only, and writing would then
    // destroy the source while it is being read.
    const Case cases[] = {
        {source, source, "cannot be written over itself"},
        {source, tmp.path() + QStringLiteral("/sub/../scan.tif"), "cannot be written over itself"},
        {source, tmp.file(QStringLiteral("link.tif")), "cannot be written over itself"},
        {tmp.file(QStringLiteral("link.tif")), source, "cannot be written over itself"},
        {tmp.file(QStringLiteral("missing.tif")), other, "File not found: "},
        {tmp.file(QStringLiteral("sub")), other, "Not a file: "},
        {source, tmp.file(QStringLiteral("sub")), "Not a file: "},
        {source, tmp.file(QStringLiteral("no/such/folder/x.tif")), "Cannot create a file beside "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        clearLog();
        EXPECT_FALSE(SaveSecureTiff(c.source, c.target));
        const QStringList errors = errorLines();
        // Exactly one error for each refusal: the cause is logged once and not again by a caller
        // further up.
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("1|Image_Code.SaveSecureTiff: ")))
            << errors[0].toStdString();
        EXPECT_TRUE(errors[0].contains(QString::fromLatin1(c.error))) << errors[0].toStdString();
    }
    EXPECT_EQ(TempFolder::read(source), tiffBytes(4000));
    EXPECT_EQ(TempFolder::read(other), QByteArray("keep me"));
    // The link is listed as a file, while the empty folder "sub" is not. A work file left by a
    // refused save would appear here as a further name.
    EXPECT_EQ(filesUnder(tmp.path()), (QStringList{QStringLiteral("link.tif"), QStringLiteral("other.tif"),
                                                   QStringLiteral("scan.tif")}));
}

TEST_F(SecureTiffTest, LoadLeavesAFileThatIsNotSecureAsItIs)
{
    // An ordinary TIFF, a marker lacking its last byte and an empty file: the last two are shorter
    // than the marker and must not be cut or rewritten.
    for (const QByteArray& bytes : {tiffBytes(4000), kMarker.left(57), QByteArray()}) {
        SCOPED_TRACE(bytes.size());
        clearLog();
        const QString path = tmp.write(QStringLiteral("scan.tif"), bytes);
        EXPECT_FALSE(LoadSecureTiff(path));
        EXPECT_EQ(TempFolder::read(path), bytes);
        // The whole log is compared, so this one level 2 line must be the only one. A missing
        // file, checked below, is a level 1 error instead.
        EXPECT_EQ(logged(), QStringList{QStringLiteral("2|Image_Code.LoadSecureTiff: '") + path +
                                        QStringLiteral("' is not a secure TIFF file; it is left as it is")});
    }
    clearLog();
    EXPECT_FALSE(LoadSecureTiff(tmp.file(QStringLiteral("missing.tif"))));
    ASSERT_EQ(errorLines().size(), 1);
    EXPECT_TRUE(errorLines()[0].startsWith(QStringLiteral("1|Image_Code.LoadSecureTiff: File not found: ")));
}

TEST_F(SecureTiffTest, LoadAcceptsTheMarkerInAnyCase)
{
    const QString path = secured("upper.tif", kMarker.toUpper(), tiffBytes(300));
    ASSERT_TRUE(LoadSecureTiff(path));
    EXPECT_EQ(TempFolder::read(path), tiffBytes(300));
}

TEST_F(SecureTiffCacheTest, LoadLeavesOtherFilesOfTheCacheAloneAndNoWorkFileBehind)
{
    // The checks on the cache folder mean something only if the settings really point there, so
    // this is settled first.
    ASSERT_EQ(root->UserSettings().CachePath(), data.file(QStringLiteral("Cache")));
    // The name a work file once had: a file of that name belongs to someone else now.
    const QString dcf = data.write(QStringLiteral("Cache/dcf"), "not ours");
    const QString path = secured("scan.tif", kMarker, tiffBytes(5000));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                    QFileDevice::WriteUser);
    // Taken after the test's own files are written, so that any difference later comes from the
    // load.
    const QStringList tempBefore = filesUnder(QDir::tempPath());

    ASSERT_TRUE(LoadSecureTiff(path));
    EXPECT_EQ(TempFolder::read(path), tiffBytes(5000));
    // The result has to carry the rights of the secured file, not those the work file was created
    // with.
    EXPECT_EQ(accessOf(path), QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_EQ(TempFolder::read(dcf), QByteArray("not ours"));
    // The cache holds just the foreign file again: the work file is gone, and dcf was neither
    // reused nor removed.
    EXPECT_EQ(filesUnder(data.path()), QStringList{QStringLiteral("Cache/dcf")});
    EXPECT_EQ(filesUnder(QDir::tempPath()), tempBefore);
    EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}

TEST_F(SecureTiffCacheTest, WithoutACacheFolderTheWorkFileGoesToTheTemporaryFolder)
{
    // The load must still succeed without the folder, and the check below makes sure that it does
    // not create it on the way.
    QDir(data.file(QStringLiteral("Cache"))).removeRecursively();
    const QString path = secured("scan.tif", kMarker, tiffBytes(700));
    ASSERT_TRUE(LoadSecureTiff(path));
    EXPECT_EQ(TempFolder::read(path), tiffBytes(700));
    EXPECT_FALSE(QFileInfo::exists(data.file(QStringLiteral("Cache"))))
        << "the cache folder is not made here";
    EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}
