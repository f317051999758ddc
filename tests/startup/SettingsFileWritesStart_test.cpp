// What a start writes of the settings file: a first start writes it once (the shipped
// settings and what start-up adds to them, together); a start on a data folder the
// program left as it was writes nothing; a shipped file that is damaged is copied as it
// is and told of.
#include "mainwindow/Main_Form.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "startup/FreshStartTest.h"
#include "support/FileWrites.h"

#include <QDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class SettingsFileWritesStartTest : public FreshStartTest
{
protected:
    static QString cfg() { return dataFolder() + QStringLiteral("/Velmora.cfg"); }
};

// The file as it stands on disk: which file, when last changed, and what it holds.
struct FileState
{
    ino_t inode = 0;
    long long modifiedNs = 0;
    QByteArray bytes;
    bool operator==(const FileState&) const = default;
};

FileState stateOf(const QString& path)
{
    FileState state;
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        state.inode = st.st_ino;
        state.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    }
    state.bytes = TempFolder::read(path);
    return state;
}

} // namespace

TEST_F(SettingsFileWritesStartTest, AFirstStartWritesTheSettingsFileOnce)
{
    // The data folder is there, empty, so that its changes are seen from the start on.
    ASSERT_TRUE(QDir().mkpath(dataFolder()));
    FileWrites writes(cfg());
    ASSERT_TRUE(writes.watching());

    ASSERT_TRUE(start());
    ASSERT_NE(Main_Form::instance(), nullptr);
    EXPECT_EQ(writes.count(), 1) << "the shipped settings and start-up's changes in one write";

    // What that write holds: the shipped jobs, and what start-up added.
    const QByteArray written = TempFolder::read(cfg());
    EXPECT_TRUE(written.contains("[Settings_Barcode Separation]\r\n"));
    EXPECT_TRUE(written.contains("AppDataPath=\"" + QFile::encodeName(dataFolder()) + "\"\r\n"));
    EXPECT_TRUE(written.contains("PctWhiteBP=9970\r\n"));
    EXPECT_EQ(RequireUserSettings().LastSettingName(), QStringLiteral("Scan Documents"));
    EXPECT_EQ(boxes.prompts(), QStringList());
}

TEST_F(SettingsFileWritesStartTest, AStartOnAnUnchangedDataFolderWritesNothing)
{
    // A first start, and the operator's File > Exit, which saves what the session changed.
    ASSERT_TRUE(start());
    ASSERT_NO_FATAL_FAILURE(exitProgram());
    const FileState before = stateOf(cfg());
    ASSERT_FALSE(before.bytes.isEmpty());

    for (int round = 1; round <= 2; ++round) {
        FileWrites writes(cfg());
        ASSERT_TRUE(writes.watching());
        ASSERT_TRUE(start()) << round;
        ASSERT_NE(Main_Form::instance(), nullptr);
        EXPECT_EQ(writes.count(), 0) << "start " << round + 1;
        EXPECT_TRUE(stateOf(cfg()) == before)
            << "start " << round + 1 << ": the file was replaced or changed";
        // Released as the end of a session is, without a close that saves.
        Globals_Code::ReleaseGlobals();
        ProfileFile::DropCache();
    }
}

// A shipped settings file with a damaged line is copied as it is, so that the operator
// is told of it as of any damaged settings file, and it is kept beside the new one.
TEST_F(SettingsFileWritesStartTest, ADamagedShippedFileIsCopiedAsItIsAndToldOf)
{
    QByteArray shipped = shippedSettings();
    shipped.insert(shipped.indexOf("[Settings]\r\n") + 12, QByteArray("Junk=\x01\x02\r\n"));
    shipSettings(shipped);

    ASSERT_TRUE(start());
    ASSERT_NE(Main_Form::instance(), nullptr);
    const QStringList shown = boxes.prompts();
    ASSERT_EQ(shown.size(), 1) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(
        shown[0].startsWith(QStringLiteral("The settings file ") + cfg() + QStringLiteral(" is damaged.")))
        << shown[0].toStdString();
    EXPECT_EQ(TempFolder::read(cfg() + QStringLiteral(".damaged")), shipped);
    EXPECT_FALSE(TempFolder::read(cfg()).contains("Junk="));
    EXPECT_EQ(RequireUserSettings().LastSettingName(), QStringLiteral("Scan Documents"));
}
