/*
 * Drives the start-up hints window and the About window as a user would and checks what they show,
 * store and log. The hints tests click or close a window, then read the choice from the live
 * settings and again from the settings file through a second settings object. The About tests
 * install a settings object first, because the window takes its caption and labels from it while
 * being constructed. One test leaves the settings out to see how the window loads without them.
 */
#include "forms/About_Form.h"
#include "foundation/SettingsStore_Class.h"
#include "platform/ini/ProfileFile.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "startup/StartupHints_Form.h"
#include "support/CaptureSettingsTest.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

// ---------------------------------------------------------------------------------------
// Start-up hints.

namespace {
enum class CloseBy { Next, Escape, CloseBox };

struct HintsClose
{
    const char* name;
    // Serves as the value stored beforehand and as the state of the check box, so the expected
    // result is its negation: with true the file first says true, the box is ticked, and the file
    // must then say false.
    bool dontShow;
    CloseBy how;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HintsClose; otherwise a failure prints the raw bytes of the case.
void PrintTo(const HintsClose& c, std::ostream* os)
{
    *os << c.name;
}

class StartupHintsTest : public CaptureSettingsTest, public ::testing::WithParamInterface<HintsClose>
{
protected:
    // ShowStartupHints as the next start reads it from the file.
    bool showHintsAtNextStart()
    {
        // Without this the load could be answered from contents kept in memory, and the test would
        // not prove what is on disk.
        ProfileFile::DropCache();
        VelmoraSettings_Class next;
        next.MainStore().setFileName(tmp.file(QStringLiteral("Velmora.cfg")));
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(next.Load());
        return next.UserSettings().ShowStartupHints();
    }
};
} // namespace

TEST_P(StartupHintsTest, ClosingStoresWhetherTheHintsShowAgain)
{
    const HintsClose& c = GetParam();
    // The opposite of what the window is to store, so that the file has to change.
    root->UserSettings().setShowStartupHints(c.dontShow);
    ASSERT_TRUE(root->UserSettings().Save(false));
    ASSERT_EQ(showHintsAtNextStart(), c.dontShow);

    StartupHints_Form hints;
    hints.show();
    EXPECT_EQ(hints.windowTitle(), QStringLiteral("Velmora - Startup Hints"));
    hints.chkDontShow->setChecked(c.dontShow);
    switch (c.how) {
    case CloseBy::Next:
        QTest::mouseClick(hints.cmdNext, Qt::LeftButton);
        break;
    case CloseBy::Escape:
        QTest::keyClick(&hints, Qt::Key_Escape);
        break;
    case CloseBy::CloseBox:
        hints.close();
        break;
    }
    EXPECT_FALSE(hints.isVisible());
    // With AutoSave off, the new value in the file has to come from closing the window.
    EXPECT_FALSE(root->UserSettings().AutoSave());
    EXPECT_EQ(root->UserSettings().ShowStartupHints(), !c.dontShow);
    // Written at once: the file says so without any save of the settings.
    EXPECT_EQ(showHintsAtNextStart(), !c.dontShow);
}

INSTANTIATE_TEST_SUITE_P(Startup, StartupHintsTest,
                         ::testing::Values(HintsClose{"dont_show_next", true, CloseBy::Next},
                                           HintsClose{"show_again_next", false, CloseBy::Next},
                                           HintsClose{"dont_show_escape", true, CloseBy::Escape},
                                           HintsClose{"dont_show_close_box", true, CloseBy::CloseBox}),
                         [](const auto& info) { return std::string(info.param.name); });

using HintsWindowTest = CaptureSettingsTest;

// The buttons show their keys; " &Import Folder" closes the hints and asks for the folder
// import, which the start routine runs.
TEST_F(HintsWindowTest, HintButtonsShowTheirKeysAndImportFolderAsksForTheFolderImport)
{
    StartupHints_Form hints;
    hints.show();
    QStringList texts;
    for (QPushButton* b : hints.cmdHint) {
        texts << b->text();
        // The button at index 1 is held back because it closes the window; the visibility check
        // after the loop then shows that the other seven leave it open.
        if (b != hints.cmdHint.at(1)) QTest::mouseClick(b, Qt::LeftButton);
    }
    EXPECT_EQ(texts, (QStringList{"&Scan", " &Import Folder", "Import File", "F2", "F6", "F4", "File -> Open",
                                  "F1"}));
    EXPECT_TRUE(hints.isVisible());
    EXPECT_FALSE(hints.ImportFolderChosen());
    QTest::mouseClick(hints.cmdHint.at(1), Qt::LeftButton);
    EXPECT_FALSE(hints.isVisible());
    EXPECT_TRUE(hints.ImportFolderChosen());
    // Fatal, because the next check indexes the list.
    ASSERT_EQ(hints.lblHint.size(), 9);
    EXPECT_EQ(hints.lblHint[0]->text(),
              QStringLiteral("Are you a new user? These hints will help you get started!"));
    EXPECT_EQ(hints.findChild<QCheckBox*>(QStringLiteral("chkDontShow"))->text(),
              QStringLiteral("Don't show me these startup hints anymore"));
}

// ---------------------------------------------------------------------------------------
// About window.

namespace {
struct AboutMode
{
    const char* name;
    const char* commandLine;
    const char* caption;
};

void PrintTo(const AboutMode& m, std::ostream* os)
{
    *os << m.name;
}

class AboutTest : public LoggedTest
{
protected:
    void TearDown() override
    {
        // The tests install a pointer to a local of the test body, which is already destroyed
        // here, so the pointer is cleared before the base class tears down.
        InstallSettings(nullptr);
        LoggedTest::TearDown();
    }
};

// Keeps the parameter out of AboutTest, so that the plain TEST_F tests can use that fixture.
class AboutCaptionTest : public AboutTest, public ::testing::WithParamInterface<AboutMode>
{
};
} // namespace

TEST_P(AboutCaptionTest, CaptionNamesTheLibraryMode)
{
    // Declared before the form so that it outlives it.
    VelmoraSettings_Class settings(QString::fromUtf8(GetParam().commandLine));
    InstallSettings(&settings);
    About_Form about;
    EXPECT_EQ(about.windowTitle(), QString::fromUtf8(GetParam().caption));
}

INSTANTIATE_TEST_SUITE_P(
    Startup, AboutCaptionTest,
    ::testing::Values(AboutMode{"stand_alone", "", "Velmora - About Velmora"},
                      AboutMode{"scan", "-SCAN Invoices", "Velmora - About Velmora"},
                      AboutMode{"edit", "-EDIT Doc.tif", "Velmora - About Velmora for PowerDOCS"},
                      AboutMode{"batch", "-BATCH", "Velmora - About Velmora for PowerDOCS"},
                      AboutMode{"no_batch", "-NOBATCH", "Velmora - About Velmora Viewer"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AboutTest, ShowsComputerUserAndVersionWithTheReleaseDate)
{
    VelmoraSettings_Class settings;
    InstallSettings(&settings);
    About_Form about;
    EXPECT_EQ(about.lblComputer->text(), QStringLiteral("Running on PC:  ") + settings.ComputerName() +
                                             QStringLiteral("       Logged on as:  ") + settings.Username());
    // The numbers follow the build's version macros, but the date is fixed text and has to change
    // together with the form's.
    EXPECT_EQ(about.lblVersion->text(), QStringLiteral("Version:  %1.%2.%3    Released 14 March 2025")
                                            .arg(VELMORA_VERSION_MAJOR)
                                            .arg(VELMORA_VERSION_MINOR)
                                            .arg(VELMORA_VERSION_PATCH));
    about.show();
    QTest::mouseClick(about.cmdClose, Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
    // A QDialog that is merely closed reports Rejected, so this shows that the button accepts the
    // dialog.
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

TEST_F(AboutTest, FailedLoadStepIsLoggedAndTheNextStepsRun)
{
    // Without the settings the computer line cannot be had.
    About_Form about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Velmora - About Velmora"));
    EXPECT_TRUE(about.lblComputer->text().isEmpty());
    // The version label is filled although the computer label stayed empty, so one failed step
    // does not end the loading.
    EXPECT_TRUE(about.lblVersion->text().startsWith(QStringLiteral("Version:  ")));
    const QStringList errors = logged().filter(QStringLiteral("1|About_Form.Form_Load: "));
    // Exactly one entry means that no other step failed; being fatal, it also guards the index
    // below.
    ASSERT_EQ(errors.size(), 1) << logged().join(u'\n').toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("The settings are not loaded")));
}
