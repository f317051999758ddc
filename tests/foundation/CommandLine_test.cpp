/*
 * Feeds command lines to the settings class and compares the modes, start arguments and logging
 * that result. A table of cases runs through one parameterised test, which builds a fresh settings
 * object from the text and checks all nine mode letters, so a mode switched on by mistake fails as
 * well as one left off. Two further tests call ParseCommandLine on an existing object and look at
 * the captured log lines or at the log file on disk. The last one changes state shared through
 * Debug_Code, so it resets that before and after.
 */
#include "foundation/Debug_Code.h"
#include "settings/VelmoraSettings_Class.h"
#include "support/LoggedTest.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {
// An empty string or 0 in a row means that the setting must stay empty, not that it goes
// unchecked.
struct CommandLineCase
{
    const char* name;
    const char* commandLine;
    // Expected modes as letters: V view, I import, S scan, R route, U upload, B button, E edit, T batch, N
    // nobatch.
    const char* modes;
    // Blank text expects true, and the row with -NODOCS expects false, as do the edit and batch
    // rows.
    bool noDocs;
    const char* view;
    const char* scan;
    const char* import;
    const char* route;
    const char* upload;
    int button;
    const char* document;
};

// GoogleTest finds this through the struct's namespace, so the two must stay together; without it
// a failure shows raw bytes instead of the case name.
void PrintTo(const CommandLineCase& c, std::ostream* os)
{
    *os << c.name;
}

// A later argument overwrites an earlier one of the same mode. In two_modes, Job1 arrives while
// only scan is on; import then takes Job2 and after it Job3, so Job3 remains. In
// file_first_then_scan the bare path has already turned view on, so Job1 replaces that path and
// scan gets nothing.
const CommandLineCase kCases[] = {
    {"scan_with_dash", "-SCAN Invoices", "S", true, "", "Invoices", "", "", "", 0, ""},
    {"scan_without_dash", "scan Invoices", "S", true, "", "Invoices", "", "", "", 0, ""},
    {"button_with_dash_is_a_file", "-BUTTON", "V", true, "-BUTTON", "", "", "", "", 0, ""},
    {"file_first_then_scan", "C:\\a.tif -SCAN Job1", "VS", true, "Job1", "", "", "", "", 0, ""},
    {"two_modes", "-SCAN Job1 -IMPORT Job2 Job3", "SI", true, "", "Job1", "Job3", "", "", 0, ""},
    {"quoted_part_keeps_blanks", "-IMPORT \"My Job\"", "I", true, "", "", "My Job", "", "", 0, ""},
    {"bare_file", "\"/data/scans/page one.tif\"", "V", true, "/data/scans/page one.tif", "", "", "", "", 0,
     ""},
    {"view_switch", "-view x.tif", "V", true, "x.tif", "", "", "", "", 0, ""},
    // Every argument goes to the first mode of the list that is on: route before upload.
    {"route_then_upload", "ROUTE Daily -UPLOAD Nightly", "RU", true, "", "", "", "Nightly", "", 0, ""},
    {"button_number", "BUTTON 3", "B", true, "", "", "", "", "", 3, ""},
    {"button_not_a_number", "BUTTON x", "B", true, "", "", "", "", "", 0, ""},
    {"edit_document", "-EDIT Doc.tif", "E", false, "", "", "", "", "", 0, "Doc.tif"},
    {"batch", "batch", "T", false, "", "", "", "", "", 0, ""},
    {"nobatch_nodocs", "-NODOCS NOBATCH", "N", false, "", "", "", "", "", 0, ""},
    {"case_kept_in_arguments", "import MixedCase", "I", true, "", "", "MixedCase", "", "", 0, ""},
    {"empty", "   ", "", true, "", "", "", "", "", 0, ""},
};

class CommandLine : public ::testing::TestWithParam<CommandLineCase>
{
};
} // namespace

TEST_P(CommandLine, SetsTheStartModes)
{
    const CommandLineCase& c = GetParam();
    VelmoraSettings_Class settings(QString::fromUtf8(c.commandLine));
    const QString modes = QString::fromLatin1(c.modes);
    EXPECT_EQ(settings.ViewMode, modes.contains(u'V'));
    EXPECT_EQ(settings.ImportMode, modes.contains(u'I'));
    EXPECT_EQ(settings.ScanMode, modes.contains(u'S'));
    EXPECT_EQ(settings.RouteMode, modes.contains(u'R'));
    EXPECT_EQ(settings.UploadMode, modes.contains(u'U'));
    EXPECT_EQ(settings.ButtonMode, modes.contains(u'B'));
    EXPECT_EQ(settings.EditMode, modes.contains(u'E'));
    EXPECT_EQ(settings.BatchMode, modes.contains(u'T'));
    EXPECT_EQ(settings.NoBatchMode, modes.contains(u'N'));
    EXPECT_EQ(settings.NoDocsMode, c.noDocs);
    EXPECT_EQ(settings.AutoStartViewModeFilename, QString::fromUtf8(c.view));
    EXPECT_EQ(settings.AutoStartScanModeJobType, QString::fromUtf8(c.scan));
    EXPECT_EQ(settings.AutoStartImportModeJobType, QString::fromUtf8(c.import));
    EXPECT_EQ(settings.AutoStartRouteModeJobType, QString::fromUtf8(c.route));
    EXPECT_EQ(settings.AutoStartUploadModeJobType, QString::fromUtf8(c.upload));
    EXPECT_EQ(settings.AutoStartButtonModeNumber, c.button);
    EXPECT_EQ(settings.DocumentPath, QString::fromUtf8(c.document));
}

INSTANTIATE_TEST_SUITE_P(Examples, CommandLine, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class CommandLineLog : public LoggedTest
{
};

TEST_F(CommandLineLog, ButtonThatIsNoNumberIsIgnoredWithALogLine)
{
    VelmoraSettings_Class settings;
    // A bad number does not fail the parse: the mode still goes on and the number stays 0.
    EXPECT_TRUE(settings.ParseCommandLine(QStringLiteral("BUTTON x")));
    EXPECT_TRUE(settings.ButtonMode);
    EXPECT_EQ(settings.AutoStartButtonModeNumber, 0);
    EXPECT_TRUE(texts().filter(QStringLiteral("\"x\"")).size() == 1) << texts().join(u'\n').toStdString();
}

// The program's folder is read-only once installed: the log file goes to the log
// folder of the data folders, which start-up can write, and never beside the program.
TEST_F(CommandLineLog, DebugFileInLowerCaseStartsTheLogFileInTheDataLogFolder)
{
    TempFolder program;
    Debug_Code::Reset();
    VelmoraSettings_Class settings;
    // The folder starts empty, so whatever turns up in it was written during this test.
    settings.setApplicationPath(program.path());
    const QString logFile = settings.CommonDataFolder() + QStringLiteral("/Debug/Debug.log");
    // A log left by an earlier run could already hold the starting line and let the content check
    // pass.
    QFile::remove(logFile);
    EXPECT_TRUE(settings.ParseCommandLine(QStringLiteral("-debugfile")));
    EXPECT_TRUE(settings.DebugMode);
    EXPECT_TRUE(Debug_Code::IsDebugMode());
    EXPECT_TRUE(Debug_Code::fileLoggingOn());
    EXPECT_EQ(Debug_Code::logFilePath(), logFile);
    EXPECT_TRUE(TempFolder::read(logFile).contains("Starting Debug Window for"));
    EXPECT_TRUE(QDir(program.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
        << "nothing is written beside the program";
    Debug_Code::Reset();
}
