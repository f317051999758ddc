// The command line as given to the program: "--help" and "-h" print the start modes and
// options and end, an unknown option is named and ends the program with a failure, both
// before any window (or the application itself) exists; file names, start modes and the
// toolkit's own options go on into start-up as before.
#include "mainwindow/Main_Form.h"
#include "platform/imaging/ImageFiles.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "startup/Globals_Code.h"
#include "startup/StartUpTestSupport.h"
#include "startup/StartupCommandLine.h"
#include "startup/VelmoraProcess.h"
#include "support/MsgBoxRecorder.h"
#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {
using StartupCommandLine::Action;

// The modes and options of the start-up sequence, as the usage must name them.
const char* const kUsageWords[] = {"-VIEW",  "-SCAN",    "-IMPORT", "-ROUTE", "-UPLOAD",    "BUTTON", "-EDIT",
                                   "-BATCH", "-NOBATCH", "-NODOCS", "-DEBUG", "-DEBUGFILE", "--help", "-h"};

struct VerdictCase
{
    const char* name;
    QStringList arguments;
    Action action;
    const char* option; // the option named when refused
};

class CommandLineVerdictTest : public ::testing::TestWithParam<VerdictCase>
{
};

TEST_P(CommandLineVerdictTest, HelpUnknownOptionsAndEverythingElse)
{
    const VerdictCase& c = GetParam();
    const StartupCommandLine::Verdict verdict = StartupCommandLine::Check(c.arguments);
    EXPECT_EQ(verdict.action, c.action);
    EXPECT_EQ(verdict.option, QString::fromLatin1(c.option));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineVerdictTest,
    ::testing::Values(
        VerdictCase{"Help", {"--help"}, Action::Help, ""}, VerdictCase{"ShortHelp", {"-h"}, Action::Help, ""},
        VerdictCase{"HelpAfterAMode", {"-SCAN", "--HELP"}, Action::Help, ""},
        VerdictCase{"UnknownLongOption", {"--bogus"}, Action::Refuse, "--bogus"},
        VerdictCase{"UnknownAfterAFile", {"/tmp/a.tif", "-x"}, Action::Refuse, "-x"},
        VerdictCase{"ButtonHasNoDashForm", {"-BUTTON", "1"}, Action::Refuse, "-BUTTON"},
        VerdictCase{"NoFile", {}, Action::Start, ""},
        VerdictCase{"BareFile", {"/no/such/folder/scan.tif"}, Action::Start, ""},
        VerdictCase{"ViewFile", {"-VIEW", "/tmp/a b.pdf"}, Action::Start, ""},
        VerdictCase{"ModesInAnyCase", {"-debugfile", "scan", "Colour Scan"}, Action::Start, ""},
        VerdictCase{"EveryMode",
                    {"-NODOCS", "NODOCS", "-DEBUG", "DEBUG",   "-IMPORT", "IMPORT",   "-SCAN",
                     "SCAN",    "-ROUTE", "ROUTE",  "-UPLOAD", "UPLOAD",  "BUTTON",   "-VIEW",
                     "VIEW",    "-EDIT",  "EDIT",   "-BATCH",  "BATCH",   "-NOBATCH", "NOBATCH"},
                    Action::Start,
                    ""},
        VerdictCase{"ANegativeNumber", {"BUTTON", "-1"}, Action::Start, ""},
        VerdictCase{"ToolkitOptionsWithTheirValues",
                    {"-platform", "offscreen", "--style", "fusion", "-reverse", "-stylesheet=a.qss", "-SCAN",
                     "Scan Documents"},
                    Action::Start,
                    ""},
        VerdictCase{"AToolkitValueIsNoOption", {"-qwindowtitle", "-odd title"}, Action::Start, ""}),
    [](const ::testing::TestParamInfo<VerdictCase>& info) { return std::string(info.param.name); });

TEST(CommandLineTest, AFileWhoseNameStartsWithADashStaysAFile)
{
    TempFolder folder;
    folder.write(QStringLiteral("-scan-001.tif"), "x");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    // A file name once the file exists; an option (refused) while it does not.
    EXPECT_EQ(StartupCommandLine::Check({QStringLiteral("-scan-001.tif")}).action, Action::Start);
    EXPECT_EQ(StartupCommandLine::Check({QStringLiteral("-scan-002.tif")}).action, Action::Refuse);
    QDir::setCurrent(previous);
}

// Every word the usage names is one the start-up takes: it sets its mode, and takes the
// argument after it.
struct ModeCase
{
    const char* commandLine;
    bool VelmoraSettings_Class::*mode;
    QString VelmoraSettings_Class::*argument; // null: a mode without argument
    const char* value;
};

TEST(CommandLineTest, EveryModeOfTheUsageIsOneTheStartUpTakes)
{
    const QString usage = StartupCommandLine::Usage(QStringLiteral("velmora"));
    for (const char* word : kUsageWords)
        EXPECT_TRUE(usage.contains(QString::fromLatin1(word))) << word;
    const ModeCase cases[] = {
        {"-VIEW \"a b.tif\"", &VelmoraSettings_Class::ViewMode,
         &VelmoraSettings_Class::AutoStartViewModeFilename, "a b.tif"},
        {"scan.tif", &VelmoraSettings_Class::ViewMode, &VelmoraSettings_Class::AutoStartViewModeFilename,
         "scan.tif"},
        {"-SCAN \"Colour Scan\"", &VelmoraSettings_Class::ScanMode,
         &VelmoraSettings_Class::AutoStartScanModeJobType, "Colour Scan"},
        {"import \"Import Files\"", &VelmoraSettings_Class::ImportMode,
         &VelmoraSettings_Class::AutoStartImportModeJobType, "Import Files"},
        {"-ROUTE Mail", &VelmoraSettings_Class::RouteMode, &VelmoraSettings_Class::AutoStartRouteModeJobType,
         "Mail"},
        {"-UPLOAD Archive", &VelmoraSettings_Class::UploadMode,
         &VelmoraSettings_Class::AutoStartUploadModeJobType, "Archive"},
        {"BUTTON 3", &VelmoraSettings_Class::ButtonMode, nullptr, ""},
        {"-EDIT doc.tif", &VelmoraSettings_Class::EditMode, &VelmoraSettings_Class::DocumentPath, "doc.tif"},
        {"-BATCH", &VelmoraSettings_Class::BatchMode, nullptr, ""},
        {"-NOBATCH", &VelmoraSettings_Class::NoBatchMode, nullptr, ""},
        {"-NODOCS", &VelmoraSettings_Class::NoDocsMode, nullptr, ""},
    };
    for (const ModeCase& c : cases) {
        const QString line = QString::fromLatin1(c.commandLine);
        EXPECT_EQ(StartupCommandLine::Check(line.split(u' ')).action, Action::Start) << c.commandLine;
        VelmoraSettings_Class root(line);
        EXPECT_TRUE(root.*c.mode) << c.commandLine;
        if (c.argument) {
            EXPECT_EQ(root.*c.argument, QString::fromLatin1(c.value)) << c.commandLine;
        }
    }
}

// File names and modes go through the real start-up as before the check.
class CommandLineStartTest : public StartUpRunTest<>
{
protected:
    void SetUp() override
    {
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
             QStringLiteral("/Pellinor/Velmora"))
            .removeRecursively();
        StartUpRunTest::SetUp();
    }
    TempFolder files;
    MsgBoxRecorder boxes{MsgBoxResult::OK};
};

TEST_F(CommandLineStartTest, AFileNamedAloneOrAfterViewOpensInTheWindow)
{
    const QString file = files.file(QStringLiteral("two pages.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(file, {1, 2}));
    const QStringList lines[] = {{file}, {QStringLiteral("-view"), file}, {file, QStringLiteral("-DEBUG")}};
    for (const QStringList& arguments : lines) {
        ASSERT_EQ(StartupCommandLine::Check(arguments).action, Action::Start);
        QStringList quoted;
        for (const QString& a : arguments)
            quoted << (a.contains(u' ') ? u'"' + a + u'"' : a);
        int exitCode = -1;
        ASSERT_TRUE(Globals_Code::StartUp(quoted.join(u' '), &exitCode, program.path()))
            << quoted.join(u' ').toStdString();
        Main_Form* main = Main_Form::instance();
        ASSERT_NE(main, nullptr);
        EXPECT_TRUE(main->isDocumentLoaded()) << quoted.join(u' ').toStdString();
        EXPECT_EQ(ImageFiles::pageCount(RequireUserSettings().TempFilePath(0)), 2);
        Globals_Code::ReleaseGlobals();
    }
    for (const MsgBoxRequest& r : boxes.requests())
        EXPECT_FALSE(r.prompt.contains(QStringLiteral("could not be opened"))) << r.prompt.toStdString();
}

// The built program itself: the usage on standard output with success, an unknown
// option named on standard error with a failure. Neither needs a display: the program
// runs without one (a window or the application would end it with the toolkit's error),
// and it leaves no data folder behind.
struct ProcessCase
{
    const char* name;
    QStringList arguments;
    int exitCode;
    const char* out; // a part of standard output ("" when it must be empty)
    const char* err; // a part of standard error ("" when it must be empty)
};

class CommandLineProcessTest : public ::testing::TestWithParam<ProcessCase>
{
};

TEST_P(CommandLineProcessTest, AnswersWithoutStarting)
{
    const ProcessCase& c = GetParam();
    TempFolder home;
    QProcessEnvironment env = VelmoraProcess::environment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.file(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral("config")));

    const VelmoraProcess::Result r = VelmoraProcess::run(c.arguments, env);
    ASSERT_TRUE(r.finished) << VelmoraProcess::program().toStdString() << ": " << r.err.toStdString();
    EXPECT_EQ(r.status, QProcess::NormalExit) << r.err.toStdString();
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
    const QString out = QString::fromLatin1(c.out), err = QString::fromLatin1(c.err);
    if (out.isEmpty()) {
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    } else {
        EXPECT_TRUE(r.out.contains(out)) << r.out.toStdString();
    }
    if (err.isEmpty()) {
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    } else {
        EXPECT_TRUE(r.err.contains(err)) << r.err.toStdString();
    }
    if (c.exitCode == 0) {
        for (const char* word : kUsageWords)
            EXPECT_TRUE(r.out.contains(QString::fromLatin1(word))) << word;
    }
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("data/Pellinor")))) << "start-up did not run";
}

INSTANTIATE_TEST_SUITE_P(
    Program, CommandLineProcessTest,
    ::testing::Values(ProcessCase{"Help", {"--help"}, 0, "Usage: velmora", ""},
                      ProcessCase{"ShortHelp", {"-h"}, 0, "Start modes:", ""},
                      ProcessCase{"HelpBesideAFile", {"scan.tif", "--help"}, 0, "-VIEW FILE", ""},
                      ProcessCase{"UnknownOption",
                                  {"--bogus"},
                                  StartupCommandLine::kUsageExitCode,
                                  "",
                                  "velmora: unknown option \"--bogus\""},
                      ProcessCase{"UnknownOptionAfterAMode",
                                  {"-SCAN", "Scan Documents", "-fast"},
                                  StartupCommandLine::kUsageExitCode,
                                  "",
                                  "unknown option \"-fast\""}),
    [](const ::testing::TestParamInfo<ProcessCase>& info) { return std::string(info.param.name); });
} // namespace
