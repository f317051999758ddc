// Names the program cannot spell (bytes that are not UTF-8) are given one it can, where the
// file lies: the bytes read as Windows-1252, cut to the longest name, never over another file.

#include "platform/system/FileSystem.h"
#include "platform/system/ForeignNames.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
// Uses the system calls because a QString path cannot carry bytes that are not UTF-8. O_EXCL makes
// a name that is already there an error instead of a silent overwrite. A failed ASSERT leaves only
// this helper, not the test that called it.
void makeRaw(const QString& folder, const QByteArray& name, const QByteArray& bytes)
{
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0) << name.toHex().constData();
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
}

// Returns the names as the bytes readdir gives, undecoded, without "." and "..". They are sorted
// because readdir promises no order; a folder that cannot be opened gives an empty list.
QList<QByteArray> rawEntries(const QString& folder)
{
    QList<QByteArray> names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    while (const dirent* entry = dir ? ::readdir(dir) : nullptr) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..") names << name;
    }
    if (dir) ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

TEST(ForeignNames, NamesThatAreNotUtf8AreRespelledOnceAndNothingIsReplaced)
{
    const QByteArray longForeign = QByteArray(251, '\xE9') + ".tif"; // 255 bytes
    // Each E9 byte becomes a two-byte character, so the full spelling would take 251 * 2 + 4 = 506
    // bytes. The expected name comes from FitName itself; the size check in the loop holds it to
    // the limit independently.
    const QString longSpelled = FileSystem::FitName(QString(251, QChar(0xE9)), QStringLiteral(".tif"));
    struct Case
    {
        const char* label;
        QByteArray raw;
        QString spelled;   // its name afterwards
        QByteArray before; // a file already holding the spelled name ("" none)
    } const cases[] = {
        {"a lone byte", "caf\xE9.tif", QStringLiteral("caf\u00E9.tif"), ""},
        {"Windows-1252 quotes", "\x93quoted\x94.pdf", QStringLiteral("\u201Cquoted\u201D.pdf"), ""},
        {"the spelled name is taken", "caf\xE9.tif", QStringLiteral("caf\u00E9 (2).tif"), "caf\xC3\xA9.tif"},
        {"longer once spelled", longForeign, longSpelled, ""},
        {"UTF-8 with a line break stays", "line\nbreak \xC3\xA9.tif",
         QStringLiteral("line\nbreak \u00E9.tif"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        makeRaw(folder.path(), c.raw, "document");
        // The earlier file must be there before Respell runs, so that the wanted name is taken and
        // the document has to move on to "(2)".
        if (!c.before.isEmpty()) makeRaw(folder.path(), c.before, "earlier");
        QList<ForeignNames::Respelled> respelled;
        QList<ForeignNames::Unspelled> unspelled;
        QString error;
        ASSERT_TRUE(ForeignNames::Respell(folder.path(), &respelled, &unspelled, &error))
            << error.toStdString();
        EXPECT_TRUE(unspelled.isEmpty());
        const QString path = QDir(folder.path()).filePath(c.spelled);
        EXPECT_EQ(TempFolder::read(path), QByteArray("document"));
        EXPECT_LE(QFile::encodeName(c.spelled).size(), FileSystem::MaxNameBytes);
        if (!c.before.isEmpty())
            EXPECT_EQ(TempFolder::read(QDir(folder.path()).filePath(QFile::decodeName(c.before))),
                      QByteArray("earlier"));
        // A name is foreign when decoding and encoding it does not give the same bytes back. A
        // lone E9 is lost on the way, while the name with a line break is valid UTF-8, survives
        // the round trip and must not be reported.
        const bool foreign = QFile::encodeName(QFile::decodeName(c.raw)) != c.raw;
        ASSERT_EQ(respelled.size(), foreign ? 1 : 0);
        if (foreign) {
            EXPECT_EQ(respelled[0].path, path);
            EXPECT_EQ(respelled[0].shown, ForeignNames::Shown(c.raw));
        }
        // Once is enough: the next look finds nothing to do.
        respelled.clear();
        ASSERT_TRUE(ForeignNames::Respell(folder.path(), &respelled, &unspelled, &error));
        EXPECT_TRUE(respelled.isEmpty());
        // Counts the raw entries to show that the file was renamed, not copied: the foreign name
        // is gone and an earlier file is still there.
        EXPECT_EQ(rawEntries(folder.path()).size(), c.before.isEmpty() ? 1 : 2);
    }
}

TEST(ForeignNames, ShownNamesAreOneLineThatTellsEveryByte)
{
    // A byte that is not UTF-8 and a control character appear as hex in angle brackets, while a
    // valid U+00E9 stays readable. A real "<" is written as <3C>, so it cannot be mistaken for the
    // start of such a code; ">" needs no escape.
    EXPECT_EQ(ForeignNames::Shown(QByteArray("caf\xE9.tif")), QStringLiteral("caf<E9>.tif"));
    EXPECT_EQ(ForeignNames::Shown(QByteArray("a\r\nb \xC3\xA9.tif")),
              QStringLiteral("a<0D><0A>b \u00E9.tif"));
    EXPECT_EQ(ForeignNames::Shown(QByteArray("a<b>.tif")), QStringLiteral("a<3C>b>.tif"));
    EXPECT_EQ(ForeignNames::Shown(QStringLiteral("plain name.tif")), QStringLiteral("plain name.tif"));
}
