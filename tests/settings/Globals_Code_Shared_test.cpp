// The shared procedures of Globals_Code: folder check, undo copy, cache output folder,
// user lists and font-size scaling; and the constant lists.

#include "foundation/Application_Constants.h"
#include "foundation/Collection.h"
#include "foundation/Debug_Code.h"
#include "foundation/Public_Variables.h"
#include "settings/Globals_Code_Shared.h"
#include "support/CaptureSettingsTest.h"
#include "support/LoggedTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <limits>

using namespace Globals_Code;

// ---- ValidateFolderPath

class ValidateFolderPathTest : public LoggedTest
{
protected:
    // GoogleTest builds a new fixture object for each test, so folders made by one test are not
    // seen by the next.
    TempFolder tmp;
};

TEST_F(ValidateFolderPathTest, AnExistingFolderNeedsNoQuestion)
{
    MsgBoxRecorder boxes;
    EXPECT_TRUE(ValidateFolderPath(tmp.path(), "Output folder"));
    // A trailing slash must not make an existing folder look missing.
    EXPECT_TRUE(ValidateFolderPath(tmp.path() + "/", "Output folder"));
    EXPECT_TRUE(boxes.requests().isEmpty());
}

TEST_F(ValidateFolderPathTest, AMissingFolderIsCreatedWithItsParentsOnlyWhenTheUserSaysYes)
{
    // Two levels are missing: the walk up finds the test folder.
    const QString folder = tmp.file("batches/incoming");
    const QString question = "Scan folder \"" + folder + "\" does not exist.\r\n\r\nCreate it?";
    {
        // The inner blocks end one recorder's life before the next begins, so each answer is
        // counted on its own.
        MsgBoxRecorder boxes(MsgBoxResult::No);
        EXPECT_FALSE(ValidateFolderPath(folder, "Scan folder"));
        ASSERT_EQ(boxes.requests().size(), 1);
        EXPECT_EQ(boxes.requests()[0].prompt, question);
        EXPECT_EQ(boxes.requests()[0].style, MsgBoxStyle::Question + MsgBoxStyle::YesNo);
        // Looks at the outer level, because a half-done creation would leave "batches" behind even
        // without "incoming".
        EXPECT_FALSE(QFileInfo::exists(tmp.file("batches")));
    }
    {
        MsgBoxRecorder boxes(MsgBoxResult::Yes);
        EXPECT_TRUE(ValidateFolderPath(folder, "Scan folder"));
        ASSERT_EQ(boxes.requests().size(), 1);
        EXPECT_EQ(boxes.requests()[0].prompt, question);
        EXPECT_TRUE(QFileInfo(folder).isDir());
    }
    // Neither answer counts as an error: declining returns false without a log entry.
    EXPECT_TRUE(logged().isEmpty());
}

TEST_F(ValidateFolderPathTest, AFolderWithNoExistingParentGetsAWarningAndNoOffer)
{
    // A drive letter or a share that does not exist here, and an empty setting.
    const QString folders[] = {"Q:\\NoSuchDrive\\Scans", "\\\\nosuchserver\\noshare\\Scans", ""};
    for (const QString& folder : folders) {
        // Yes is the prepared answer, so a wrongly made offer would be accepted; the single
        // request below, with the Exclamation style, shows that only the warning came up.
        MsgBoxRecorder boxes(MsgBoxResult::Yes);
        EXPECT_FALSE(ValidateFolderPath(folder, "Output folder")) << folder.toStdString();
        ASSERT_EQ(boxes.requests().size(), 1) << folder.toStdString();
        EXPECT_EQ(boxes.requests()[0].prompt, "Invalid Output folder \"" + folder + "\"");
        EXPECT_EQ(boxes.requests()[0].style, MsgBoxStyle::Exclamation);
        EXPECT_EQ(boxes.requests()[0].title, "Velmora");
        EXPECT_FALSE(QFileInfo::exists(folder));
    }
}

TEST_F(ValidateFolderPathTest, AFolderThatCannotBeCreatedIsReportedAndLogged)
{
    // A file stands where a parent folder would have to be made.
    tmp.write("blocked", "not a folder");
    // The parent of "blocked" exists, so the walk up succeeds and the question is still asked; the
    // failure comes only when the folder is made.
    const QString folder = tmp.file("blocked/inner");
    MsgBoxRecorder boxes(MsgBoxResult::Yes);
    EXPECT_FALSE(ValidateFolderPath(folder, "Backup folder"));
    // Request 0 is the question answered with Yes, request 1 the error that follows it.
    ASSERT_EQ(boxes.requests().size(), 2);
    EXPECT_EQ(boxes.requests()[1].prompt, "Error: Unable to create Backup folder \"" + folder + "\"");
    EXPECT_EQ(boxes.requests()[1].style, MsgBoxStyle::Critical);
    EXPECT_EQ(boxes.requests()[1].title, "Velmora");
    EXPECT_TRUE(
        loggedLine(Debug_Code::Error,
                   "Globals_Code.ValidateFolderPath: Unable to create Backup folder \"" + folder + "\""));
    // The failed attempt must leave the blocking file in place.
    EXPECT_TRUE(QFileInfo(tmp.file("blocked")).isFile());
}

// ---- CreateUndoFile and ClearCacheOutputFolder

class WorkingFilesTest : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        // Has to follow the base SetUp, otherwise the tests that expect an empty log would fail on
        // lines they did not cause.
        clearLog(); // the lines of the settings load
    }
    QString workFile() const { return root->UserSettings().TempFilePath(0); }
    QString undoFile() const { return root->UserSettings().UndoFilePath(); }
    // Returns void because ASSERT_TRUE needs that; a failed open leaves only this helper, and the
    // calling test runs on. The parent folders are made first, since the cache folders need not
    // exist yet. The QFile destructor closes the file, so the bytes are on disk before the caller
    // goes on.
    static void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(WorkingFilesTest, TheUndoFileBecomesACopyOfTheWorkingFile)
{
    write(workFile(), "current pages");
    // The old copy is 30 bytes and the new one 13, so overwriting without truncating would leave a
    // 17-byte tail and fail the comparison.
    write(undoFile(), "older undo copy that is longer");
    CreateUndoFile();
    EXPECT_EQ(TempFolder::read(undoFile()), "current pages");
    EXPECT_EQ(TempFolder::read(workFile()), "current pages");
    EXPECT_TRUE(logged().isEmpty());
}

TEST_F(WorkingFilesTest, WithoutAWorkingFileNoUndoFileIsLeft)
{
    // An undo file with no working file beside it belongs to an earlier state, so CreateUndoFile
    // must delete it, not keep it.
    write(undoFile(), "stale undo copy");
    CreateUndoFile();
    EXPECT_FALSE(QFileInfo::exists(undoFile()));
    CreateUndoFile(); // neither file there: nothing to do
    EXPECT_FALSE(QFileInfo::exists(undoFile()));
    EXPECT_TRUE(logged().isEmpty());
}

TEST_F(WorkingFilesTest, ClearingTheCacheOutputFolderDeletesEveryFileButKeepsFolders)
{
    const QString output = root->UserSettings().CacheOutputFolder();
    // The names cover an upper-case extension, no extension and a leading dot, so a delete that
    // filters by pattern would miss some; the last one sits in a subfolder and must survive.
    for (const char* name : {"doc1.pdf", "DOC2.TIF", "no_extension", ".hidden", "sub/kept.tif"})
        write(output + "/" + name, "x");
    write(workFile(), "working pages"); // beside the output folder: not touched
    ClearCacheOutputFolder();
    // QDir::Hidden is needed here: without it a leftover ".hidden" would not be listed on Unix and
    // the check would pass wrongly.
    EXPECT_EQ(QDir(output).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_TRUE(QFileInfo::exists(output + "/sub/kept.tif"));
    EXPECT_TRUE(QFileInfo::exists(workFile()));
}

TEST_F(WorkingFilesTest, AMissingCacheOutputFolderIsNotCreated)
{
    const QString output = root->UserSettings().CacheOutputFolder();
    // Guards the premise: if loading the settings had already made the folder, the check after the
    // call would prove nothing.
    ASSERT_FALSE(QFileInfo::exists(output));
    ClearCacheOutputFolder();
    EXPECT_FALSE(QFileInfo::exists(output));
    EXPECT_TRUE(logged().isEmpty());
}

// ---- IsUserInList

TEST(IsUserInList, FindsTheKeyWithoutRegardToCase)
{
    // Add takes the item first and the key second; the third entry has no key at all.
    Collection users;
    users.Add(QStringLiteral("J Smith"), QStringLiteral("jsmith"));
    users.Add(QStringLiteral("Administrator"), QStringLiteral("ADMIN"));
    users.Add(QStringLiteral("no key"));
    EXPECT_TRUE(IsUserInList(users, "jsmith"));
    EXPECT_TRUE(IsUserInList(users, "JSmith"));
    EXPECT_TRUE(IsUserInList(users, "admin"));
    EXPECT_FALSE(IsUserInList(users, "J Smith")); // an item, not a key
    EXPECT_FALSE(IsUserInList(users, "nobody"));
    EXPECT_FALSE(IsUserInList(users, "")); // never matches the unkeyed item
    EXPECT_FALSE(IsUserInList(Collection(), "jsmith"));
}

// ---- FudgeFontSize and UnfudgeFontSize

TEST(FontSizeScaling, RoundsHalvesToTheEvenNeighbour)
{
    // The first result is the size times 4, the second the size divided by 4, both rounded to
    // whole numbers. Each size is a multiple of 1/8, which a double holds exactly, so the halves
    // are true ties. Rounding halves away from zero would give 11 for 10.5 and 3 for 2.5, where 10
    // and 2 are expected.
    const struct
    {
        double size;
        int32_t fudged;
        int32_t unfudged;
    } cases[] = {
        {2.625, 10, 1}, // 10.5 -> 10; 0.65625 -> 1
        {2.875, 12, 1}, // 11.5 -> 12
        {2.375, 10, 1}, // 9.5 -> 10
        {10, 40, 2},    // 2.5 -> 2
        {14, 56, 4},    // 3.5 -> 4
        {6, 24, 2},     // 1.5 -> 2
        {9, 36, 2},     // 2.25 -> 2
        {11, 44, 3},    // 2.75 -> 3
        {-2.625, -10, -1}, {0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FudgeFontSize(c.size), c.fudged) << c.size;
        EXPECT_EQ(UnfudgeFontSize(c.size), c.unfudged) << c.size;
    }
}

// Separate from the plain TEST above because these cases need the log access of LoggedTest.
class FontSizeOutOfRange : public LoggedTest
{
};

TEST_F(FontSizeOutOfRange, GivesZeroAndIsLogged)
{
    // Four times 1e12 is far beyond the int32_t limit of 2147483647, in either direction; NaN and
    // infinity have no integer value at all.
    const double sizes[] = {std::numeric_limits<double>::quiet_NaN(), 1e12, -1e12,
                            std::numeric_limits<double>::infinity()};
    for (double size : sizes) {
        // Cleared on each pass, so the count of one holds for each size and not for the sum.
        clearLog();
        EXPECT_EQ(FudgeFontSize(size), 0) << size;
        EXPECT_EQ(logged().size(), 1) << size;
    }
    clearLog();
    // Dividing does not rescue this size: 1e12 / 4 is 2.5e11, still too large for int32_t.
    EXPECT_EQ(UnfudgeFontSize(1e12), 0);
    ASSERT_EQ(logged().size(), 1);
    // The entry carries the name of the function that was called, so the two scalings can be told
    // apart in the log.
    EXPECT_TRUE(logged()[0].startsWith("1|Globals_Code.UnfudgeFontSize: "));
}

// ---- Constant lists

TEST(ConstantLists, SpecialFieldNamesByIndex)
{
    const QStringList expected = {"(Output File Name)", "(Operator Name)",   "(Date Processed)",
                                  "(Time Processed)",   "(Pages Processed)", "(Import File Name)",
                                  "(Import Path Name)", "(Computer Name)"};
    EXPECT_EQ(Application_Constants::GetSpecialFieldNames(), expected);
    // Ties the lookup by index to the list, so the two cannot drift apart in order.
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Application_Constants::GetSpecialFieldName(i), expected[i]);
    // -1 and 8 lie just outside the valid range 0 to 7. QString compares null and empty as equal,
    // so either result passes.
    EXPECT_EQ(Application_Constants::GetSpecialFieldName(-1), QString());
    EXPECT_EQ(Application_Constants::GetSpecialFieldName(8), QString());
}

TEST(ConstantLists, DictionaryLanguages)
{
    // List equality includes the order, so moving an entry fails here just as a changed spelling
    // does.
    EXPECT_EQ(Application_Constants::GetDictionaryLanguages(),
              QStringList({"Custom", "Dutch", "English AUS", "English UK", "English US", "French", "None"}));
}

TEST(ConstantLists, DateFormatMasks)
{
    const QStringList& masks = Public_Variables::GetDateFormatList();
    const QStringList expected = {
        "DDMMYY",     "MMDDYY",     "YYMMDD",     "YYDDMM",     "DD-MM-YY",   "MM-DD-YY",   "YY-MM-DD",
        "YY-DD-MM",   "DD/MM/YY",   "MM/DD/YY",   "YY/MM/DD",   "YY/DD/MM",   "DDMMYYYY",   "MMDDYYYY",
        "YYYYMMDD",   "YYYYDDMM",   "DD-MM-YYYY", "MM-DD-YYYY", "YYYY-MM-DD", "YYYY-DD-MM", "DD/MM/YYYY",
        "MM/DD/YYYY", "YYYY/MM/DD", "YYYY/DD/MM", "DDMMMYY",    "DDMMMYYYY"};
    // 26 is four orders of day, month and year, times three separators (none, dash, slash), times
    // two year lengths, which makes 24, plus the two masks with MMM. Checking the size first gives
    // a plain message when a mask is added or lost.
    EXPECT_EQ(masks.size(), 26);
    EXPECT_EQ(masks, expected);
}
