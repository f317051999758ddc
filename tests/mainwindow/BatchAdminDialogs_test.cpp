// The batch administration dialogs as the operator uses them on a "-BATCH" start against a
// library (the relay stand-in over each SQL dialect's back end): the grid refresh rate,
// the batch settings of this PC and of the whole library, and the separator page settings.
// Each is driven through its controls; Save or OK writes, Cancel leaves everything as it was.

#include "audit/admin/AdminSettings_Form.h"
#include "audit/admin/BatchWindowHost.h"
#include "audit/admin/Batch_Form.h"
#include "audit/admin/Configuration_Form.h"
#include "audit/admin/Processing_Form.h"
#include "audit/admin/RefreshRate_Form.h"
#include "audit/library/BatchTable_Class.h"
#include "foundation/Debug_Code.h"
#include "foundation/SettingsStore_Class.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/DocsModeTest.h"
#include "mainwindow/Main_FormMenus.h"
#include "support/SaneTestConfig.h"
#include "support/RoadTest.h"
#include "support/TiffTestFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class BatchAdminDialogs : public RoadTest, public testing::WithParamInterface<RelayLibrary>
{
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        // The batch windows ask SANE whether a scanner is chosen: SANE loads the test
        // configuration's backend only, not every backend installed on the machine.
        sane.use();
        DocsLibraryFixture::forgetWorkstation();
    }
    void TearDown() override
    {
        // A batch details window the list opened goes with the test.
        if (Batch_Form* window = Batch_Form::instance()) delete window;
        DocsLibraryFixture::forgetWorkstation();
        sane.restore();
        RoadTest::TearDown();
    }
    // A person of the library with the VELMORA groups.
    struct Person
    {
        QString userId, fullName;
        QStringList groups;
    };
    // The "-BATCH" start as ALICE with the groups given, on a library whose batch folder is
    // batchFolder. False when the library could not be made (skipReason says whether to skip).
    bool startBatch(const QStringList& groups)
    {
        return startBatchAs(QStringLiteral("ALICE"),
                            {{QStringLiteral("ALICE"), QStringLiteral("Alice Archer"), groups}});
    }
    // The "-BATCH" start as the user, on a library of these people holding librarySettings.
    bool startBatchAs(const QString& userId, const QList<Person>& people)
    {
        bool skip = false;
        const QString why = library.prepare(GetParam(), userId, &skip);
        if (!why.isEmpty()) {
            (skip ? skipReason : failure) = why;
            return false;
        }
        for (const Person& p : people)
            if (!library.addUser(p.userId, p.fullName, p.groups)) {
                failure = library.seed.failure();
                return false;
            }
        for (const auto& [setting, value] : librarySettings)
            if (!library.seed.addConfig(setting, value)) {
                failure = library.seed.failure();
                return false;
            }
        DocsLibraryFixture::seedingDone();
        if (!start(QStringLiteral("-BATCH")) || !Processing_Form::instance()) {
            failure = QStringLiteral("no batch window: ") + boxes.prompts().join(u'|');
            return false;
        }
        return true;
    }
    // The batch list's Admin menu item as the operator picks it; act works on the dialog
    // it shows modally and leaves it.
    template <typename Dialog> void fromAdminMenu(QAction* item, std::function<void(Dialog&)> act)
    {
        bool shown = false;
        onWindow<Dialog>([&](Dialog& dialog) {
            shown = true;
            act(dialog);
        });
        ASSERT_TRUE(use(item));
        EXPECT_TRUE(shown) << item->text().toStdString();
    }
    void refreshRateDialog(std::function<void(RefreshRate_Form&)> act)
    {
        fromAdminMenu<RefreshRate_Form>(Processing_Form::instance()->mnuAdmin_RefreshRate, act);
    }
    void settingsDialog(std::function<void(AdminSettings_Form&)> act)
    {
        fromAdminMenu<AdminSettings_Form>(Processing_Form::instance()->mnuAdmin_Settings, act);
    }
    QString configValue(const QString& setting) const
    {
        return library.seed.first(QStringLiteral("SELECT VALUE FROM DOCSADM.SI_CONFIG WHERE SETTING='") +
                                  setting + u'\'');
    }
    QString configRows() const
    {
        return library.seed.first(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.SI_CONFIG"));
    }
    // Each setting of the table with the number of its rows: "Batch_Location 1", ...
    QStringList rowsPerSetting() const
    {
        QStringList out;
        for (const char* name :
             {"Batch_Location", "Edit_SaveNewVersion", "Show_RotateOther", "UseSecureTIFFormat"}) {
            const QString setting = QString::fromLatin1(name);
            const QString rows = library.seed.first(
                QStringLiteral("SELECT COUNT(*) FROM DOCSADM.SI_CONFIG WHERE SETTING='") + setting + u'\'');
            out << setting + u' ' + rows;
        }
        return out;
    }
    static JobSettings_Class& job() { return *RequireSettings().CurrentJob(); }
    // The user's settings file as the next session reads it.
    static QByteArray userSettingsFile()
    {
        return TempFolder::read(RequireSettings().UserSettingsStore().FileName());
    }

    mutable DocsLibraryFixture library;
    SaneTestConfig sane;
    TempFolder batchFolder;
    // The library's settings when the program starts (a test may change them first).
    QList<std::pair<QString, QString>> librarySettings{
        {QStringLiteral("Batch_Location"), batchFolder.path()},
        {QStringLiteral("Show_RotateOther"), QStringLiteral("FALSE")},
        {QStringLiteral("Edit_SaveNewVersion"), QStringLiteral("TRUE")}};
    QString skipReason, failure;
};

#define START_ADMIN_BATCH(groups)                                                                            \
    if (!startBatch(groups) && !skipReason.isEmpty()) GTEST_SKIP() << skipReason.toStdString();              \
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString()

const QStringList kDialogScanUser{QStringLiteral("VELMORA_SCAN")};
const QStringList kDialogAdministrator{QStringLiteral("VELMORA_ADMIN")};
// The library's table after an administrator's Save: each setting the dialog writes in one row.
const QStringList kOneRowEach{"Batch_Location 1", "Edit_SaveNewVersion 1", "Show_RotateOther 1",
                              "UseSecureTIFFormat 1"};

// ---- Grid refresh rate ------------------------------------------------------------------

struct RefreshRateCase
{
    const char* name;
    const char* typed;  // keys the operator types into the emptied box
    const char* pasted; // or a text put in whole (as a paste), when not null
    const char* shown;  // the box afterwards
    bool saveEnabled;
    int savedRate; // RefreshRate after Save (-1: Save does nothing)
};

const RefreshRateCase kRefreshRateCases[] = {
    {"ThirtyMinutes", "30", nullptr, "30", true, 30},
    {"ZeroSwitchesTheRefreshOff", "0", nullptr, "0", true, 0},
    {"LettersAreRefused", "1a2", nullptr, "12", true, 12},
    {"ANegativeNumberBecomesZero", nullptr, "-5", "0", true, 0},
    {"TextThatIsNoNumberCannotBeSaved", nullptr, "ab", "ab", false, -1},
    {"AnEmptyBoxCannotBeSaved", "", nullptr, "", false, -1},
};

TEST_P(BatchAdminDialogs, TheRefreshRateIsSavedAndRestartsTheCountdown)
{
    START_ADMIN_BATCH(kDialogScanUser);
    Processing_Form& list = *Processing_Form::instance();
    for (const RefreshRateCase& c : kRefreshRateCases) {
        SCOPED_TRACE(c.name);
        RequireUserSettings().setRefreshRate(15);
        list.mnMinutesToRefresh = 7;
        bool saveEnabled = false;
        QString shown;
        int result = -1;
        refreshRateDialog([&](RefreshRate_Form& form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Grid Refresh Rate"));
            EXPECT_EQ(form.Minutes_TextBox->text(), QStringLiteral("15"));
            form.Minutes_TextBox->clear();
            if (c.pasted)
                form.Minutes_TextBox->setText(QString::fromLatin1(c.pasted));
            else
                QTest::keyClicks(form.Minutes_TextBox, QString::fromLatin1(c.typed));
            shown = form.Minutes_TextBox->text();
            saveEnabled = form.Save_Button->isEnabled();
            QTest::mouseClick(form.Save_Button, Qt::LeftButton);
            if (form.result() != QDialog::Accepted) form.Cancel_Button->click();
            result = form.result();
        });
        EXPECT_EQ(shown, QString::fromLatin1(c.shown));
        EXPECT_EQ(saveEnabled, c.saveEnabled);
        if (c.savedRate < 0) {
            EXPECT_EQ(result, QDialog::Rejected);
            EXPECT_EQ(RequireUserSettings().RefreshRate(), 15);
            EXPECT_EQ(list.mnMinutesToRefresh, 7);
        } else {
            EXPECT_EQ(result, QDialog::Accepted);
            EXPECT_EQ(RequireUserSettings().RefreshRate(), c.savedRate);
            EXPECT_EQ(list.mnMinutesToRefresh, c.savedRate);
            EXPECT_TRUE(userSettingsFile().contains("Refresh_Rate=" + QByteArray::number(c.savedRate)));
        }
    }
}

// The list's minute timer after a saved rate: 0 leaves the list as it is however many
// minutes pass; a rate of 1 refreshes it at the next minute, so a batch another workstation
// made since shows up.
TEST_P(BatchAdminDialogs, ZeroStopsTheRefreshAndANewRateRestartsTheCountdown)
{
    START_ADMIN_BATCH(kDialogScanUser);
    Processing_Form& list = *Processing_Form::instance();
    const auto listed = [&list] {
        QStringList names;
        for (int r = 0; r < list.grdBatch->rowCount(); ++r)
            names << list.grdBatch->item(r, 0)->text();
        return names;
    };
    // A minute passes: the list's timer fires.
    const auto minutePasses = [&list] {
        ASSERT_TRUE(QMetaObject::invokeMethod(list.timRefreshRate, "timeout", Qt::DirectConnection));
    };
    const auto saveRate = [this](const char* minutes) {
        refreshRateDialog([minutes](RefreshRate_Form& form) {
            form.Minutes_TextBox->clear();
            QTest::keyClicks(form.Minutes_TextBox, QString::fromLatin1(minutes));
            form.Save_Button->click();
        });
    };
    saveRate("0");
    BatchTable_Class late;
    late.setBatch_ID(QStringLiteral("LATE"));
    late.setPages(QStringLiteral("1"));
    late.setScannedBy(QStringLiteral("ALICE"));
    late.setQAUser(QStringLiteral("ALICE"));
    late.setQA_Complete(QStringLiteral("N"));
    ASSERT_TRUE(late.Create());
    for (int minute = 0; minute < 20; ++minute)
        minutePasses();
    EXPECT_FALSE(listed().contains(QStringLiteral("LATE")));
    EXPECT_EQ(list.mnMinutesToRefresh, 0);

    saveRate("1");
    EXPECT_EQ(list.mnMinutesToRefresh, 1);
    minutePasses();
    EXPECT_TRUE(listed().contains(QStringLiteral("LATE")));
}

TEST_P(BatchAdminDialogs, TheRefreshRateUpDownStepsTheMinutesAndCancelKeepsTheRate)
{
    START_ADMIN_BATCH(kDialogScanUser);
    RequireUserSettings().setRefreshRate(15);
    Processing_Form::instance()->mnMinutesToRefresh = 4;
    refreshRateDialog([](RefreshRate_Form& form) {
        EXPECT_EQ(form.Save_Button->toolTip(), QStringLiteral("Accept changes, close this screen"));
        EXPECT_EQ(form.Cancel_Button->toolTip(), QStringLiteral("Ignore changes, close this screen"));
        EXPECT_TRUE(form.Save_Button->isDefault());
        form.Minutes_UpDown->stepUp();
        EXPECT_EQ(form.Minutes_TextBox->text(), QStringLiteral("16"));
        form.Cancel_Button->click();
    });
    EXPECT_EQ(RequireUserSettings().RefreshRate(), 15);
    EXPECT_EQ(Processing_Form::instance()->mnMinutesToRefresh, 4);
}

// Save is the default button and Cancel the cancel button, also while the minutes box,
// which takes digits only, has the keyboard.
TEST_P(BatchAdminDialogs, EnterInTheMinutesSavesAndEscapeCancels)
{
    START_ADMIN_BATCH(kDialogScanUser);
    RequireUserSettings().setRefreshRate(15);
    for (const bool enter : {false, true}) {
        SCOPED_TRACE(enter ? "Enter" : "Escape");
        int result = -1;
        refreshRateDialog([&](RefreshRate_Form& form) {
            form.show();
            form.Minutes_TextBox->setFocus();
            form.Minutes_TextBox->clear();
            QTest::keyClicks(form.Minutes_TextBox, QStringLiteral("45"));
            QTest::keyClick(form.Minutes_TextBox, enter ? Qt::Key_Return : Qt::Key_Escape);
            result = form.result();
        });
        EXPECT_EQ(result, enter ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(RequireUserSettings().RefreshRate(), enter ? 45 : 15);
    }
}

// ---- Batch settings ---------------------------------------------------------------------

TEST_P(BatchAdminDialogs, AUserWhoIsNoAdministratorCannotUseTheEnterprisePage)
{
    START_ADMIN_BATCH(kDialogScanUser);
    settingsDialog([](AdminSettings_Form& form) {
        EXPECT_EQ(form.windowTitle(), QApplication::applicationName() + QStringLiteral(" - Settings"));
        EXPECT_EQ(form.Settings_SSTab->currentIndex(), 0);
        EXPECT_EQ(form.Settings_SSTab->tabText(0), QStringLiteral("PC"));
        EXPECT_EQ(form.Settings_SSTab->tabText(1), QStringLiteral("Enterprise"));
        EXPECT_FALSE(form.Settings_SSTab->isTabEnabled(1));
        for (QWidget* w :
             std::initializer_list<QWidget*>{form.ShowRotateMenuOther_CheckBox, form.SaveNewVersion_CheckBox,
                                             form.UseSecureTIFFormat_CheckBox, form.NetImageCache_Label,
                                             form.NetImageCache_TextBox, form.NetImageCache_Button})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_TRUE(form.ShowAllUserBatches_CheckBox->isEnabled());
        EXPECT_TRUE(form.DeleteImagesDirectory_TextBox->isReadOnly());
        EXPECT_TRUE(form.NetImageCache_TextBox->isReadOnly());
        form.Cancel_Button->click();
    });
}

TEST_P(BatchAdminDialogs, AnAdministratorSavesThePCAndTheLibrarySettings)
{
    START_ADMIN_BATCH(kDialogAdministrator);
    TempFolder chosen;
    const QString cache = chosen.file(QStringLiteral("cache"));
    QDir().mkpath(cache);
    const QString deleted = chosen.file(QStringLiteral("deleted"));
    QDir().mkpath(deleted);
    ASSERT_EQ(configValue(QStringLiteral("Edit_SaveNewVersion")), QStringLiteral("TRUE"));
    ASSERT_TRUE(Startup().EditSaveNewVersion);
    const bool showAll = RequireUserSettings().ShowAllUsersBatches();

    settingsDialog([&](AdminSettings_Form& form) {
        EXPECT_TRUE(form.Settings_SSTab->isTabEnabled(1));
        // What the program holds when the dialog opens.
        EXPECT_EQ(form.NetImageCache_TextBox->text(), batchFolder.path());
        EXPECT_FALSE(form.ShowRotateMenuOther_CheckBox->isChecked());
        EXPECT_TRUE(form.SaveNewVersion_CheckBox->isChecked());
        EXPECT_TRUE(form.NetImageCache_Button->isEnabled());

        form.ShowAllUserBatches_CheckBox->click();
        form.FitToWindow_CheckBox->setChecked(true);
        form.DontFindSeparators_CheckBox->setChecked(true);
        form.ProfileAppName_TextBox->setText(QStringLiteral("  Filing  "));
        // Each Browse button opens the folder chooser in its box's folder.
        files = {deleted};
        form.DeleteImagesDirectory_Button->click();
        EXPECT_EQ(form.DeleteImagesDirectory_TextBox->text(), deleted);
        files = {cache};
        form.NetImageCache_Button->click();
        EXPECT_EQ(dialogFolder, QDir(batchFolder.path()).absolutePath());
        EXPECT_EQ(form.NetImageCache_TextBox->text(), cache);
        form.Settings_SSTab->setCurrentIndex(1);
        form.ShowRotateMenuOther_CheckBox->click();
        form.SaveNewVersion_CheckBox->click();
        form.UseSecureTIFFormat_CheckBox->click();
        // "Per User Sub Directories" only shows the library's flag.
        form.PerUserDirectories_CheckBox->click();
        form.Save_Button->click();
    });

    UserSettings_Class& user = RequireUserSettings();
    EXPECT_EQ(user.ShowAllUsersBatches(), !showAll);
    EXPECT_TRUE(user.FitToWindow());
    EXPECT_TRUE(user.IgnoreFieldSeparators());
    EXPECT_EQ(user.DeleteDirectory(), deleted);
    EXPECT_EQ(RequireSettings().ProfileAppName(), QStringLiteral("Filing"));
    // The library's settings, which every workstation reads when it starts.
    EXPECT_EQ(configValue(QStringLiteral("Batch_Location")), cache);
    EXPECT_EQ(configValue(QStringLiteral("Show_RotateOther")), QStringLiteral("TRUE"));
    EXPECT_EQ(configValue(QStringLiteral("Edit_SaveNewVersion")), QStringLiteral("FALSE"));
    EXPECT_EQ(configValue(QStringLiteral("UseSecureTIFFormat")), QStringLiteral("TRUE"));
    // This workstation follows at once: batch images go to and come from the new folder.
    EXPECT_EQ(job().DefOutputDirectory(), cache);
    EXPECT_TRUE(job().UseSecureTIFFormat());
    EXPECT_TRUE(Startup().ShowRotateOther);
    EXPECT_FALSE(Startup().EditSaveNewVersion);
    EXPECT_FALSE(Startup().PerUserSubDirs);
    EXPECT_EQ(configValue(QStringLiteral("PerUserSubDirs")), QString());
    // The settings the library held were updated in their rows; the one it lacked was added.
    EXPECT_EQ(rowsPerSetting(), kOneRowEach);
    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
}

// Two users of one library: BOB scans at this workstation, which read the batch folder when
// it started; ALICE, the administrator, then moves the batch folder at hers (her Save sends
// the update below over her own relay connection). BOB's Save keeps his PC settings and
// writes none of the library's: her folder stays, and the table keeps its one row.
TEST_P(BatchAdminDialogs, ANonAdministratorsSaveLeavesTheAdministratorsBatchFolder)
{
    librarySettings = {{QStringLiteral("Batch_Location"), batchFolder.path()}};
    if (!startBatchAs(QStringLiteral("BOB"),
                      {{QStringLiteral("ALICE"), QStringLiteral("Alice Archer"), kDialogAdministrator},
                       {QStringLiteral("BOB"), QStringLiteral("Bob Baker"), kDialogScanUser}}) &&
        !skipReason.isEmpty())
        GTEST_SKIP() << skipReason.toStdString();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    ASSERT_EQ(job().DefOutputDirectory(), batchFolder.path());
    const bool secure = job().UseSecureTIFFormat();

    TempFolder moved;
    ASSERT_TRUE(library.seed.run(QStringLiteral("UPDATE DOCSADM.SI_CONFIG SET VALUE='") + moved.path() +
                                 QStringLiteral("' WHERE SETTING = 'Batch_Location'")))
        << library.seed.failure().toStdString();

    const bool fit = RequireUserSettings().FitToWindow();
    settingsDialog([&](AdminSettings_Form& form) {
        EXPECT_FALSE(form.Settings_SSTab->isTabEnabled(1));
        EXPECT_EQ(form.NetImageCache_TextBox->text(), batchFolder.path());
        form.FitToWindow_CheckBox->setChecked(!fit);
        form.Save_Button->click();
    });

    EXPECT_EQ(RequireUserSettings().FitToWindow(), !fit);
    EXPECT_EQ(configValue(QStringLiteral("Batch_Location")), moved.path());
    EXPECT_EQ(rowsPerSetting(), (QStringList{"Batch_Location 1", "Edit_SaveNewVersion 0",
                                             "Show_RotateOther 0", "UseSecureTIFFormat 0"}));
    // This workstation goes on as it started.
    EXPECT_EQ(job().DefOutputDirectory(), batchFolder.path());
    EXPECT_EQ(job().UseSecureTIFFormat(), secure);
    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
}

// The administrator's Save while the library does not answer the look-up of one setting
// (the relay cuts its reply): whether the library holds that setting is not known, so it is
// not written (never a second row beside the one it holds); the log and the operator are
// told. The other settings are written as always, each in its one row.
TEST_P(BatchAdminDialogs, ASettingWhoseRowCouldNotBeLookedUpIsNotWrittenAndTheOperatorIsTold)
{
    START_ADMIN_BATCH(kDialogAdministrator);
    // No refresh of the list gets between the look-up and its cut reply.
    Processing_Form::instance()->timRefreshRate->stop();
    TempFolder chosen;
    Debug_Code::setIsDebugMode(true);
    Debug_Code::SetLogLevel(0); // errors
    const size_t logged = Debug_Code::lines().size();
    settingsDialog([&](AdminSettings_Form& form) {
        files = {chosen.path()};
        form.NetImageCache_Button->click();
        ASSERT_EQ(form.NetImageCache_TextBox->text(), chosen.path());
        form.ShowRotateMenuOther_CheckBox->click();
        // The first request of the Save is the look-up of "Batch_Location".
        ASSERT_TRUE(library.relay->cutNextReply());
        form.Save_Button->click();
    });

    EXPECT_EQ(rowsPerSetting(), kOneRowEach);
    EXPECT_EQ(configValue(QStringLiteral("Batch_Location")), batchFolder.path());
    EXPECT_EQ(configValue(QStringLiteral("Show_RotateOther")), QStringLiteral("TRUE"));
    EXPECT_EQ(complaints(), QStringList{QStringLiteral("These settings could not be saved in the library: "
                                                       "Batch_Location. The reason is in the log; please "
                                                       "save them again.")});
    QStringList lines;
    for (size_t i = logged; i < Debug_Code::lines().size(); ++i)
        lines << Debug_Code::lines()[i].text;
    EXPECT_FALSE(lines.filter(QStringLiteral("ConfigTable_Class.gxSetValue"))
                     .filter(QStringLiteral("\"Batch_Location\" was not written"))
                     .isEmpty())
        << lines.join(u'|').toStdString();

    // Saved again, with the library answering, the setting goes into its row.
    settingsDialog([&](AdminSettings_Form& form) {
        EXPECT_EQ(form.NetImageCache_TextBox->text(), chosen.path());
        form.Save_Button->click();
    });
    EXPECT_EQ(configValue(QStringLiteral("Batch_Location")), chosen.path());
    EXPECT_EQ(rowsPerSetting(), kOneRowEach);
}

TEST_P(BatchAdminDialogs, CancelLeavesTheSettingsAndTheLibraryAsTheyWere)
{
    START_ADMIN_BATCH(kDialogAdministrator);
    const QString rows = configRows();
    const QByteArray before = userSettingsFile();
    const bool showAll = RequireUserSettings().ShowAllUsersBatches();
    settingsDialog([&](AdminSettings_Form& form) {
        form.ShowAllUserBatches_CheckBox->click();
        form.ProfileAppName_TextBox->setText(QStringLiteral("Never"));
        form.ShowRotateMenuOther_CheckBox->click();
        form.Cancel_Button->click();
    });
    EXPECT_EQ(RequireUserSettings().ShowAllUsersBatches(), showAll);
    EXPECT_NE(RequireSettings().ProfileAppName(), QStringLiteral("Never"));
    EXPECT_FALSE(Startup().ShowRotateOther);
    EXPECT_EQ(configRows(), rows);
    EXPECT_EQ(configValue(QStringLiteral("Show_RotateOther")), QStringLiteral("FALSE"));
    EXPECT_EQ(userSettingsFile(), before);
}

// ---- Separator pages from the batch details window -------------------------------------

// The batch list's Create shows the batch details window; its "Admin" > "Configuration" >
// "Separator Page" shows the separator settings, which OK writes into the current job.
TEST_P(BatchAdminDialogs, TheBatchDetailsWindowShowsTheSeparatorSettings)
{
    START_ADMIN_BATCH(kDialogScanUser);
    JobSettings_Class& current = job();
    current.setSeperatorPageWhitePercent(1000);
    current.setUseBarcodeAsFileName(true);
    Processing_Form::instance()->cmdCreate->click();
    Batch_Form* details = Batch_Form::instance();
    ASSERT_NE(details, nullptr);
    bool blankFirst = false;
    onWindow<Configuration_Form>([&](Configuration_Form& form) {
        blankFirst = form.chkUseBlank->isChecked() && !form.chkUseBarcode->isChecked();
        form.txtPct->setText(QStringLiteral("80"));
        form.cmdOK->click();
    });
    ASSERT_TRUE(use(details->mnuSeparatorPage));
    EXPECT_TRUE(modals.contains(QStringLiteral("Configuration_Form")));
    EXPECT_TRUE(blankFirst) << "blank separators, whatever the job stores";
    EXPECT_EQ(current.SeperatorPageWhitePercent(), 8000);
    EXPECT_FALSE(current.UseBarcodeAsFileName());
}

// ---- Separator pages of a batch opened for profiling -----------------------------------

// While the main window shows a batch opened for profiling, "Refresh displayed thumbnails"
// loads the work file again after OK (the view goes back to page 1); unchecked, the
// document stays as it is. Either way the main window is usable again.
TEST_P(BatchAdminDialogs, RefreshingTheThumbnailsLoadsTheProfiledBatchAgain)
{
    START_ADMIN_BATCH(kDialogScanUser);
    Main_Form* main = Main_Form::instance();
    ASSERT_NE(main, nullptr);
    const QString pages = tiffOfWidths(QStringLiteral("batch.tif"), {300, 320, 340});
    for (const bool refresh : {true, false}) {
        SCOPED_TRACE(refresh ? "refreshed" : "not refreshed");
        // Opened for profiling, as the batch list's Profile opens a batch.
        main->show();
        main->doc.mbProfile = true;
        main->gxLoadImageFile(pages, QStringLiteral("B1"), 1);
        main->picThumb_Click(2);
        ASSERT_EQ(main->doc.mnViewedPage, 3);
        BatchWindows::Host()->SetMainWindowEnabled(false);
        bool offered = false;
        // As the batch details window's menu shows the dialog.
        onWindow<Configuration_Form>([&](Configuration_Form& form) {
            offered = form.chkRefresh->isEnabled() && form.chkRefresh->isChecked();
            form.chkRefresh->setChecked(refresh);
            form.cmdOK->click();
        });
        Configuration_Form dialog;
        ShowModal(dialog);
        EXPECT_TRUE(offered);
        EXPECT_TRUE(main->isEnabled());
        EXPECT_TRUE(main->doc.mbProfile);
        EXPECT_EQ(main->doc.mnViewedPage, refresh ? 1 : 3);
        EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320, 340}));
    }
}

INSTANTIATE_RELAY_LIBRARIES(Libraries, BatchAdminDialogs, mainRelayLibraries());

// ---- Separator pages --------------------------------------------------------------------

// The separator page settings from the main window's Admin "&Separator Page" (a stand-alone
// start on the shipped settings).
class SeparatorPageDialog : public RoadTest
{
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        main = start();
        ASSERT_NE(main, nullptr);
        main->show();
    }
    // The menu item as the operator picks it; act works on the dialog and leaves it. The
    // main window is disabled while the dialog shows.
    void openSeparatorSettings(const std::function<void(Configuration_Form&)>& act)
    {
        onWindow<Configuration_Form>([this, act](Configuration_Form& form) {
            mainEnabledMeanwhile = main->isEnabled();
            act(form);
        });
        ASSERT_TRUE(use(main->menus->Admin_MenuItem.value(0)));
        EXPECT_TRUE(modals.contains(QStringLiteral("Configuration_Form")));
    }
    static JobSettings_Class& job() { return *RequireSettings().CurrentJob(); }

    Main_Form* main = nullptr;
    bool mainEnabledMeanwhile = true;
};

TEST_F(SeparatorPageDialog, OpensWithBlankSeparatorsAndThePercentOfTheJob)
{
    job().setSeperatorPageWhitePercent(9050);
    job().setUseBarcodeAsFileName(true);
    RequireUserSettings().setBarcodeText(QStringLiteral("SEP"));
    openSeparatorSettings([](Configuration_Form& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Separator Page Configuration"));
        EXPECT_TRUE(form.chkUseBlank->isChecked());
        EXPECT_FALSE(form.chkUseBarcode->isChecked()) << "whatever the job stores";
        EXPECT_TRUE(form.txtPct->isEnabled());
        EXPECT_TRUE(form.spnUpDown->isEnabled());
        EXPECT_FALSE(form.txtBarcode->isEnabled());
        EXPECT_EQ(form.txtPct->text(), QLocale().toString(90.5));
        EXPECT_EQ(form.txtPctValue->text(), QStringLiteral("9050"));
        EXPECT_EQ(form.spnUpDown->value(), 9050);
        EXPECT_EQ(form.txtBarcode->text(), QStringLiteral("SEP"));
        EXPECT_FALSE(form.ChkUseBlackSeparator->isChecked());
        EXPECT_TRUE(form.chkRefresh->isChecked());
        EXPECT_FALSE(form.chkRefresh->isEnabled()) << "no batch is open for profiling";
        form.cmdCancel->click();
    });
    EXPECT_FALSE(mainEnabledMeanwhile);
    EXPECT_TRUE(main->isEnabled());
    // Cancel wrote nothing.
    EXPECT_EQ(job().SeperatorPageWhitePercent(), 9050);
    EXPECT_TRUE(job().UseBarcodeAsFileName());
}

TEST_F(SeparatorPageDialog, OneSeparatorKindIsAlwaysChosen)
{
    openSeparatorSettings([](Configuration_Form& form) {
        form.chkUseBarcode->click();
        EXPECT_FALSE(form.chkUseBlank->isChecked());
        EXPECT_FALSE(form.txtPct->isEnabled());
        EXPECT_FALSE(form.spnUpDown->isEnabled());
        EXPECT_TRUE(form.txtBarcode->isEnabled());
        form.chkUseBarcode->click(); // unchecking barcodes chooses blank pages
        EXPECT_TRUE(form.chkUseBlank->isChecked());
        EXPECT_TRUE(form.txtPct->isEnabled());
        EXPECT_FALSE(form.txtBarcode->isEnabled());
        form.chkUseBlank->click(); // and unchecking blank pages chooses barcodes
        EXPECT_TRUE(form.chkUseBarcode->isChecked());
        EXPECT_TRUE(form.txtBarcode->isEnabled());
        form.cmdCancel->click();
    });
}

// A percentage beyond 100 (typed "250", or a number too large for the job's key, which
// would read as negative and switch the job to black separator pages) is refused on OK, and
// the job keeps its percentage.
TEST_F(SeparatorPageDialog, APercentageOutsideNoughtToAHundredIsRefused)
{
    job().setSeperatorPageWhitePercent(9050);
    for (const QString& typed : {QStringLiteral("250"), QStringLiteral("99999999"), QStringLiteral("100.5")}) {
        SCOPED_TRACE(typed.toStdString());
        const qsizetype seen = boxes.prompts().size();
        bool stayed = false;
        openSeparatorSettings([&](Configuration_Form& form) {
            form.txtPct->selectAll();
            QTest::keyClicks(form.txtPct, typed);
            form.cmdOK->click();
            stayed = form.result() != QDialog::Accepted;
            form.cmdCancel->click();
        });
        ASSERT_EQ(boxes.prompts().size(), seen + 1) << boxes.prompts().join(u'|').toStdString();
        EXPECT_EQ(boxes.prompts().last(), QStringLiteral("Percentage must be between 0 and 100, please re-enter."));
        EXPECT_TRUE(stayed) << "the dialog waits for a valid percentage";
        EXPECT_EQ(job().SeperatorPageWhitePercent(), 9050);
    }
    // 100 is a percentage.
    openSeparatorSettings([](Configuration_Form& form) {
        form.txtPct->selectAll();
        QTest::keyClicks(form.txtPct, QStringLiteral("100"));
        form.cmdOK->click();
    });
    EXPECT_EQ(job().SeperatorPageWhitePercent(), 10000);
}

TEST_F(SeparatorPageDialog, ThePercentIsKeptInHundredthsAndTextThatIsNoNumberIsRefused)
{
    job().setSeperatorPageWhitePercent(1000);
    openSeparatorSettings([this](Configuration_Form& form) {
        EXPECT_EQ(form.txtPct->text(), QStringLiteral("10"));
        form.txtPct->selectAll();
        QTest::keyClicks(form.txtPct, QStringLiteral("12.5.x"));
        EXPECT_EQ(form.txtPct->text(), QLocale().toString(12.5)) << "one decimal point, digits only";
        EXPECT_EQ(form.txtPctValue->text(), QStringLiteral("1250"));
        EXPECT_EQ(form.spnUpDown->value(), 1250);
        form.spnUpDown->stepUp();
        EXPECT_EQ(form.txtPct->text(), QLocale().toString(13.5));
        EXPECT_EQ(form.txtPctValue->text(), QStringLiteral("1350"));
        // Emptied, the box changes nothing; a pasted text that is no number is refused.
        form.txtPct->clear();
        EXPECT_EQ(form.txtPctValue->text(), QStringLiteral("1350"));
        EXPECT_TRUE(boxes.prompts().isEmpty());
        form.txtPct->setText(QStringLiteral("abc"));
        EXPECT_EQ(boxes.prompts(), QStringList{QStringLiteral("Invalid number, please re-enter.")});
        EXPECT_EQ(form.txtPctValue->text(), QStringLiteral("1350"));
        form.cmdCancel->click();
    });
    EXPECT_EQ(job().SeperatorPageWhitePercent(), 1000);
}

TEST_F(SeparatorPageDialog, OKWritesTheJobAndTheBarcodeText)
{
    job().setSeperatorPageWhitePercent(1000);
    job().setUseBarcodeAsFileName(false);
    openSeparatorSettings([](Configuration_Form& form) {
        form.txtPct->setText(QStringLiteral("95"));
        form.chkUseBarcode->click();
        form.txtBarcode->setText(QStringLiteral("NEXTDOC"));
        form.cmdOK->click();
    });
    EXPECT_TRUE(main->isEnabled());
    EXPECT_EQ(job().SeperatorPageWhitePercent(), 9500);
    EXPECT_TRUE(job().UseBarcodeAsFileName());
    EXPECT_EQ(RequireUserSettings().BarcodeText(), QStringLiteral("NEXTDOC"));
    // Written as they were set: the job's file holds them.
    const QByteArray stored = TempFolder::read(RequireSettings().MainStore().FileName()) +
                              TempFolder::read(RequireSettings().UserSettingsStore().FileName());
    EXPECT_TRUE(stored.contains("PctWhite=9500"));
    EXPECT_TRUE(stored.contains("UseBarcodeAsFileName=True"));
}

} // namespace
