// A view-mode start names the file to show on the command line: a file that cannot be
// opened is reported by name with the reason, instead of an empty window.
#include "foundation/Debug_Code.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_Form.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/ini/ProfileFile.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "startup/Globals_Code.h"
#include "startup/StartUpTestSupport.h"
#include "startup/StartupWindows.h"
#include "support/MsgBoxRecorder.h"
#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {
struct ViewStartCase
{
    const char* name;
    const char* reason; // the start of the reason shown, "" when the file opens
};

class ViewStartTest : public StartUpRunTest<::testing::TestWithParam<ViewStartCase>>
{
protected:
    static QString viewStartDataFolder()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               QStringLiteral("/Pellinor/Velmora");
    }
    void SetUp() override
    {
        QDir(viewStartDataFolder()).removeRecursively();
        StartUpRunTest::SetUp();
    }
    QString make(const std::string& name)
    {
        if (name == "Missing") return files.file(QStringLiteral("missing.tif"));
        if (name == "TextNamedTif") return files.write(QStringLiteral("text.tif"), "Only text.\n");
        if (name == "Empty") return files.write(QStringLiteral("empty.tif"), QByteArray());
        if (name == "Folder") {
            QDir().mkpath(files.file(QStringLiteral("folder.tif")));
            return files.file(QStringLiteral("folder.tif"));
        }
        const QString path = files.file(QStringLiteral("pages.tif"));
        EXPECT_TRUE(TiffTestFiles::writeBilevel(path, {1, 2, 3}));
        if (name == "Truncated") {
            QFile cut(path);
            cut.resize(cut.size() / 3);
        }
        return path;
    }

    TempFolder files;
    MsgBoxRecorder boxes{MsgBoxResult::OK};
};

TEST_P(ViewStartTest, TellsWhichFileCouldNotBeOpened)
{
    const ViewStartCase& c = GetParam();
    const QString file = make(c.name);
    int exitCode = -1;
    ASSERT_TRUE(Globals_Code::StartUp(QStringLiteral("-VIEW ") + file, &exitCode, program.path()));
    Main_Form* main = Main_Form::instance();
    ASSERT_NE(main, nullptr);

    QStringList prompts;
    for (const MsgBoxRequest& request : boxes.requests())
        prompts << request.prompt;
    const QString reason = QString::fromLatin1(c.reason);
    if (reason.isEmpty()) {
        EXPECT_TRUE(main->isDocumentLoaded());
        EXPECT_EQ(ImageFiles::pageCount(RequireUserSettings().TempFilePath(0)), 3);
        EXPECT_FALSE(prompts.join(u'\n').contains(QStringLiteral("could not be opened")));
        return;
    }
    EXPECT_FALSE(main->isDocumentLoaded());
    const QString head = QStringLiteral("The file ") + file + QStringLiteral(" could not be opened.");
    bool told = false;
    for (const QString& prompt : prompts)
        told = told || (prompt.startsWith(head) && prompt.contains(reason));
    EXPECT_TRUE(told) << prompts.join(QStringLiteral("\n--\n")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Files, ViewStartTest,
                         ::testing::Values(ViewStartCase{"Missing", "does not exist"},
                                           ViewStartCase{"TextNamedTif", "not an image file"},
                                           ViewStartCase{"Truncated", "cannot be read as an image"},
                                           ViewStartCase{"Empty", "is empty"},
                                           ViewStartCase{"Folder", "is a folder"}, ViewStartCase{"Good", ""}),
                         [](const ::testing::TestParamInfo<ViewStartCase>& info) {
                             return std::string(info.param.name);
                         });
} // namespace
