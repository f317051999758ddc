/*
 * Checks how the root settings object loads, upgrades, locks and saves its settings, using real
 * files in a temporary folder. A typical test seeds the file, builds a root with makeRoot, calls
 * Load and then compares getters, recorded upgrade signals or the raw bytes left on disk. Three
 * things outlive a single root: the ProfileFile cache, the user settings file outside the
 * temporary folder, and the root registered through InstallSettings. The fixture resets the first
 * two before a test; the registration ends with InstallSettings(nullptr) or with the root's own
 * destruction.
 */
#include "foundation/AppError.h"
#include "foundation/SettingsStore_Class.h"
#include "platform/ini/ProfileFile.h"
#include "settings/JobSettings_Class.h"
#include "settings/JobsSettings_Collection.h"
#include "settings/Report_Class.h"
#include "settings/RootSettings.h"
#include "settings/Route_Class.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "support/LoggedTest.h"
#include "support/TempFolder.h"
#include "support/TestEnv.h"
#include "support/Text.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
class RootSettings : public LoggedTest
{
protected:
    void SetUp() override
    {
        LoggedTest::SetUp();
        // The cache and the user file are shared by all tests of this process, so values left by
        // an earlier test could otherwise be read as this one's.
        ProfileFile::DropCache();
        QFile::remove(userFile());
    }
    QString path() const { return tmp.file(q("Velmora.cfg")); }
    QByteArray fileBytes() const { return TempFolder::read(path()); }
    void writeFile(const QByteArray& bytes) { tmp.write(q("Velmora.cfg"), bytes); }
    // Lies under TestEnv::root() and not in tmp, so it does not go away with the temporary folder;
    // tests that depend on its absence must remove it.
    static QString userFile() { return TestEnv::root() + q("/config/Pellinor/Velmora/Velmora.cfg"); }

    // A root object on the test's settings file, as start-up makes it.
    std::unique_ptr<VelmoraSettings_Class> makeRoot(const char* commandLine = "")
    {
        auto root = std::make_unique<VelmoraSettings_Class>(q(commandLine));
        // The file name has to be set before Load, which is left to the caller so that a test can
        // still change flags such as setUseRegistry first.
        root->MainStore().setFileName(path());
        // Connected before Load because the upgrade signals are raised during it. The lambdas
        // capture the fixture and have no context object, so the root must not outlive the
        // fixture.
        QObject::connect(root.get(), &VelmoraSettings_Class::StartingUpgrade,
                         [this](const QString& v) { upgrades << q("start ") + v; });
        QObject::connect(root.get(), &VelmoraSettings_Class::FinishedUpgrade,
                         [this] { upgrades << q("finish"); });
        return root;
    }

    TempFolder tmp;
    // Signal log in order of arrival: one upgrade pass gives "start <version>" and then "finish",
    // and an empty list means that no pass ran.
    QStringList upgrades;
};

// A version-1 style file: current settings, three jobs, one of them current.
const QByteArray kCurrentFile = "[Settings]\r\nSettingsVersion=\"1.0.0\"\r\nScreenCount=2\r\n"
                                "KodakKeyName1=\"Rear\"\r\nSettingNames=\"Invoices;Letters;_Default\"\r\n"
                                "LastSettingName=\"Letters\"\r\n\r\n"
                                "[Settings_Letters]\r\nDensity=200\r\n";
} // namespace

TEST_F(RootSettings, FreshFileIsUpgradedOnceAndThenHoldsTheRunningVersion)
{
    {
        // The inner scope destroys this root before the second one is built, so the second load
        // depends on the saved file and not on a live object.
        auto root = makeRoot();
        ASSERT_TRUE(root->Load());
        // With no file there is no stored version, which is treated as an old one: the pass runs
        // and announces itself as "3.0.X".
        EXPECT_EQ(upgrades, (QStringList{q("start 3.0.X"), q("finish")}));
        const QByteArray saved = fileBytes();
        EXPECT_TRUE(saved.contains("[INFO]\r\nName=Velmora\r\nVersion=1.0.0\r\n")) << saved.toStdString();
        EXPECT_TRUE(saved.contains("ScreenCount=1\r\n")) << "root keys are always written";
        EXPECT_TRUE(saved.contains("KodakKeyName0=\"Current_i40_0\"\r\nKodakKeyName1=\"Current_i40_1\"\r\n"));
        EXPECT_TRUE(saved.contains("MeridioBrowseBottom=-1\r\n"));
    }
    upgrades.clear();
    // Without this the second root could be served from cached contents, and the test would not
    // show that the version reached the disk.
    ProfileFile::DropCache();
    auto again = makeRoot();
    ASSERT_TRUE(again->Load());
    EXPECT_TRUE(upgrades.isEmpty()) << "a file saved by this version is not upgraded again";
}

TEST_F(RootSettings, CurrentFileLoadsRootKeysAndCurrentItems)
{
    writeFile(kCurrentFile);
    auto root = makeRoot();
    ASSERT_TRUE(root->Load());
    EXPECT_TRUE(upgrades.isEmpty());
    EXPECT_EQ(root->ScreenCount(), 2);
    // The file holds only KodakKeyName1, so index 0 falls back to its built-in default while index
    // 1 takes the stored "Rear". A missing key must not disturb its neighbours.
    EXPECT_EQ(root->KodakKeyName(0), q("Current_i40_0"));
    EXPECT_EQ(root->KodakKeyName(1), q("Rear"));
    ASSERT_NE(root->CurrentJob(), nullptr);
    EXPECT_EQ(root->CurrentJob()->name(), q("Letters"));
    EXPECT_EQ(root->CurrentJob()->Density(), 200);
}

TEST_F(RootSettings, PersonalJobGivesDefaultsAndWritesNothing)
{
    // Switching the batch interface off is what selects the personal job; the file names no
    // current job.
    writeFile("[Settings]\r\nSettingsVersion=\"1.0.0\"\r\nUse Batch Scanning Interface=False\r\n");
    auto root = makeRoot();
    ASSERT_TRUE(root->Load());
    JobSettings_Class* job = root->CurrentJob();
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->name(), q("Personal_Job"));
    EXPECT_EQ(root->CurrentJob(), job) << "one personal job for the root's life";
    const QByteArray before = fileBytes();
    // AutoSave is on when the density changes, which is the case where a write would be expected.
    // The new value must stay in memory and leave the file byte for byte the same.
    job->setAutoSave(true);
    job->setDensity(600);
    EXPECT_EQ(job->Density(), 600);
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(RootSettings, OverrideKeysLockTheirValuesButTheOtherKeysStillLoadAndSave)
{
    // An <name>Override key does two things: it supplies the value and locks it. One is True and
    // the other False, to show that the lock comes from the key being present and not from its
    // value.
    writeFile(QByteArray(kCurrentFile)
                  .replace("ScreenCount=2\r\n",
                           "ScreenCount=2\r\nAddAuditStampOverride=True\r\nForceQAOverride=False\r\n"));
    auto root = makeRoot();
    ASSERT_TRUE(root->Load());
    EXPECT_EQ(root->ScreenCount(), 2) << "the lock must not stop the other keys";
    EXPECT_TRUE(root->LockAddAuditStamp);
    // The locked values are read with AutoLoad on, since ForceQA must still answer False and
    // AddAuditStamp True in that mode. It is switched off again before the setters are tried.
    root->setAutoLoad(true);
    EXPECT_TRUE(root->AddAuditStamp());
    EXPECT_FALSE(root->ForceQA());
    EXPECT_TRUE(root->LockForceQA);
    root->setAutoLoad(false);
    // The unary plus turns each lambda into a plain function pointer; the two lambdas have
    // different types and could not share one initializer list otherwise. Each call assigns the
    // opposite of the locked value.
    for (auto set : {+[](VelmoraSettings_Class& r) { r.setAddAuditStamp(false); },
                     +[](VelmoraSettings_Class& r) { r.setForceQA(true); }}) {
        try {
            set(*root);
            ADD_FAILURE() << "a locked value was assigned";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), -100001);
            EXPECT_TRUE(e.description().endsWith(q(" - override is set")));
        }
    }
    // An unlocked key in the same section must still make the full trip: 2 in the file, 3 in
    // memory, 3 in the file after saving.
    root->setScreenCount(3);
    ASSERT_TRUE(root->Save(false));
    EXPECT_TRUE(fileBytes().contains("ScreenCount=3\r\n"));
    EXPECT_TRUE(fileBytes().contains("AddAuditStampOverride=True\r\n")) << "the override stays as it was";
}

// The user settings share the main file only in the plain interactive start with the workstation
// switch absent. Setting the switch to False, or giving any of the command lines listed here,
// moves them to the user's own file; "-BATCH" does so even with the switch set to True.
TEST_F(RootSettings, UserSettingsFileFollowsTheWorkstationSwitchAndTheMode)
{
    const struct
    {
        const char* commandLine;
        const char* workstationKey;
        bool ownFile;
    } cases[] = {
        {"", "", false},
        {"", "UseWorkstationSettings=False\r\n", true},
        {"-BATCH", "UseWorkstationSettings=True\r\n", true},
        {"-EDIT doc.tif", "", true},
        {"x.tif", "", true},
    };
    for (const auto& c : cases) {
        ProfileFile::DropCache();
        // A case with its own file may leave that file behind, and the next case would then start
        // from it.
        QFile::remove(userFile());
        writeFile("[Settings]\r\nSettingsVersion=\"1.0.0\"\r\n" + QByteArray(c.workstationKey));
        auto root = makeRoot(c.commandLine);
        ASSERT_TRUE(root->Load()) << c.commandLine;
        EXPECT_EQ(root->UserFilepath() == userFile(), c.ownFile) << c.commandLine << " " << c.workstationKey;
        // Compares addresses, not file names: when shared, the user settings must use the very
        // same store object as the root, not a second store opened on the same file.
        EXPECT_EQ(root->UserSettings().SettingsStore() == &root->MainStore(), !c.ownFile) << c.commandLine;
    }
}

TEST_F(RootSettings, SaveWritesDefaultsInfoAndRootKeysButNotTheUserSettingsUnlessAsked)
{
    writeFile(kCurrentFile + "\r\n[JOB DEFAULTS]\r\nDensity=300\r\n");
    auto root = makeRoot();
    ASSERT_TRUE(root->Load());
    // Changes the user settings in memory only, so the two saves below can be told apart:
    // Save(false) must leave "Letters" in the file, Save(true) must replace it with "Invoices".
    root->UserSettings().setLastSettingName(q("Invoices"));
    ASSERT_TRUE(root->Save(false));
    QByteArray saved = fileBytes();
    EXPECT_TRUE(saved.contains("[INFO]\r\n"));
    EXPECT_TRUE(saved.contains("LastSettingName=\"Letters\""))
        << "the user settings are saved only with saveAll";
    ASSERT_TRUE(root->Save(true));
    saved = fileBytes();
    EXPECT_TRUE(saved.contains("LastSettingName=\"Invoices\"")) << saved.toStdString();
}

TEST_F(RootSettings, LoadAndSavePutBackTheBulkModeAndFlagsTheyFound)
{
    writeFile(kCurrentFile);
    auto root = makeRoot();
    FastINI_Class& ini = root->MainStore().INIFile();
    // Both starting states are needed: with one alone, code that simply forces the mode on or off
    // at the end would pass as well.
    for (const bool bulk : {true, false}) {
        SCOPED_TRACE(bulk ? "bulk saving on before" : "bulk saving off before");
        ini.setBulkSave(bulk);
        root->setAutoLoad(true);
        ASSERT_TRUE(root->Load());
        EXPECT_EQ(ini.BulkSave(), bulk);
        EXPECT_TRUE(root->AutoLoad());
        root->setAutoSave(true);
        ASSERT_TRUE(root->Save(true));
        EXPECT_EQ(ini.BulkSave(), bulk);
        EXPECT_TRUE(root->AutoSave());
        // AutoLoad was still on after Load; it must be off once AutoSave has been set and Save has
        // run.
        EXPECT_FALSE(root->AutoLoad());
        root->setAutoSave(false);
    }
}

TEST_F(RootSettings, JobDefaultsComeFromTheUserSettings)
{
    // AppDataPath is the base from which the job's folders are built: "/srv/capture" gives
    // "/srv/capture/Input" and "/srv/capture/Output". DefaultPagesToScan supplies the page count
    // for a job that stores none.
    writeFile(QByteArray(kCurrentFile)
                  .replace("ScreenCount=2\r\n", "ScreenCount=2\r\nAppDataPath=\"/srv/capture\"\r\n"
                                                "DefaultPagesToScan=25\r\n"));
    auto root = makeRoot();
    // Job defaults are looked up through the installed root, so installing must come before the
    // jobs are loaded.
    InstallSettings(root.get()); // as start-up does, before loading
    ASSERT_TRUE(root->Load());
    JobSettings_Class* job = root->CurrentJob();
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->DefInputDirectory(), q("/srv/capture/Input"));
    EXPECT_EQ(job->DefOutputDirectory(), q("/srv/capture/Output"));
    EXPECT_EQ(job->PagesToScan(), 25);
}

TEST_F(RootSettings, RouteToNamesListTheCurrentUsersJobsWithoutTheBuiltInOne)
{
    writeFile(kCurrentFile);
    auto root = makeRoot();
    ASSERT_TRUE(root->Load());
    // Loading a root does not register it. Until InstallSettings is called there is no current
    // user to ask, and the answer is an empty list, not an error.
    EXPECT_TRUE(JobsSettings_Collection::RouteToNames().isEmpty()) << "no root object registered yet";
    InstallSettings(root.get());
    JobsSettings_Collection other; // any collection answers for the current user's jobs
    // SettingNames holds "Invoices;Letters;_Default"; the built-in "_Default" is dropped and the
    // other two keep their order.
    EXPECT_EQ(other.RouteToNames(), (QStringList{q("Invoices"), q("Letters")}));
    InstallSettings(nullptr);
}

TEST_F(RootSettings, SaveThroughTheSettingsObjectInterfaceSavesAsTheRootDoes)
{
    writeFile(kCurrentFile);
    auto root = makeRoot();
    ASSERT_TRUE(root->Load());
    root->UserSettings().setLastSettingName(q("Invoices"));
    root->setScreenCount(4);
    // Calling through the base reference checks that the argument-free Save reaches the root's
    // full save. If only the generic key writing ran, the [INFO] section would be absent.
    SettingsObject& asObject = *root;
    ASSERT_TRUE(asObject.Save());
    const QByteArray saved = fileBytes();
    EXPECT_TRUE(saved.contains("[INFO]\r\n")) << "the root's own save, not only its keys";
    EXPECT_TRUE(saved.contains("ScreenCount=4\r\n"));
    EXPECT_TRUE(saved.contains("LastSettingName=\"Letters\"")) << "as Save(False): the user settings stay";
}

// The settings a new workstation is seeded with carry the running version, so the
// first start loads them as they are instead of running the upgrade pass over them.
TEST_F(RootSettings, ShippedDefaultCfgCarriesTheRunningVersionAndIsNotUpgraded)
{
    // Reads the real resource from the source tree, so a version change in the build without a
    // matching change in Default.cfg fails here.
    QFile shipped(q(VELMORA_SOURCE_DIR "/resources/Default.cfg"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray bytes = shipped.readAll();
    writeFile(bytes);
    auto root = makeRoot();
    root->MainStore().setUseRegistry(true); // as start-up reads the main file
    ASSERT_TRUE(root->Load());
    EXPECT_TRUE(upgrades.isEmpty()) << upgrades.join(u' ').toStdString();
    EXPECT_EQ(root->UserSettings().SettingsVersion(), QStringLiteral("%1.%2.%3")
                                                          .arg(VELMORA_VERSION_MAJOR)
                                                          .arg(VELMORA_VERSION_MINOR)
                                                          .arg(VELMORA_VERSION_PATCH));
    ASSERT_NE(root->CurrentJob(), nullptr);
    EXPECT_EQ(root->CurrentJob()->name(), q("Scan Documents"));
    int loaded = 0;
    // Counting loaded jobs guards the lazy start: an upgrade pass would load them all, a normal
    // start must stay below three.
    for (const auto& job : root->UserSettings().Jobs().items())
        loaded += job->isLoaded() ? 1 : 0;
    EXPECT_LT(loaded, 3) << "only what start-up needs is loaded, not every job";
}

// Files written by version 3 (or without any version) still go through the upgrade:
// every item loaded with its older keys turned into the present ones, and the whole
// file saved once with the running version, after which it loads without a pass.
TEST_F(RootSettings, OlderFilesAreUpgradedOnceWithTheirOlderKeys)
{
    // Only "3.0.0", stored or assumed, is shown as "3.0.X"; another version such as "3.0.5" is
    // shown as it stands.
    const struct
    {
        const char* versionLine;
        const char* shown;
    } cases[] = {
        {"SettingsVersion=\"3.0.5\"\r\n", "start 3.0.5"},
        {"SettingsVersion=\"3.0.0\"\r\n", "start 3.0.X"},
        {"", "start 3.0.X"}, // no version at all: the built-in "3.0.0"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        ProfileFile::DropCache();
        upgrades.clear();
        writeFile(
            QByteArray("[Settings]\r\n") + c.versionLine +
            "SettingNames=\"Letters;Invoices\"\r\nLastSettingName=\"Letters\"\r\n\r\n"
            "[Settings_Letters]\r\nDensity=200\r\nUseOCREngine1=False\r\nUseOP12=False\r\nUseOP14=True\r\n"
            "ForceSentenceCaseForFilename=True\r\n\r\n"
            "[Settings_Invoices]\r\nDensity=400\r\nImportZDXIndexFile=True\r\n");
        {
            auto root = makeRoot();
            root->MainStore().setUseRegistry(true);
            ASSERT_TRUE(root->Load());
            EXPECT_EQ(upgrades, (QStringList{q(c.shown), q("finish")}));
            // Old keys can only be converted in jobs that have been loaded, so the pass must load
            // every one, not just the current "Letters".
            for (const auto& job : root->UserSettings().Jobs().items())
                EXPECT_TRUE(job->isLoaded()) << job->name().toStdString();
        }
        const QByteArray saved = fileBytes();
        EXPECT_TRUE(saved.contains("SettingsVersion=\"1.0.0\"\r\n")) << saved.toStdString();
        EXPECT_FALSE(saved.contains("UseOP14") || saved.contains("UseOCREngine1"))
            << "older keys leave the file";
        EXPECT_FALSE(saved.contains("ImportZDXIndexFile"));
        EXPECT_FALSE(saved.contains("ForceSentenceCaseForFilename"));

        ProfileFile::DropCache();
        upgrades.clear();
        auto again = makeRoot();
        again->MainStore().setUseRegistry(true);
        ASSERT_TRUE(again->Load());
        EXPECT_TRUE(upgrades.isEmpty()) << "upgraded once only";
        auto letters = again->UserSettings().Jobs().Item(q("Letters"));
        auto invoices = again->UserSettings().Jobs().Item(q("Invoices"));
        ASSERT_TRUE(letters && invoices);
        // This second load runs no upgrade and so need not load every job; both are loaded
        // explicitly before their values are read.
        ASSERT_TRUE(letters->Load());
        ASSERT_TRUE(invoices->Load());
        EXPECT_EQ(letters->Density(), 200);
        // The older keys of each job, traced to the present ones: UseOCREngine1=False,
        // UseOP12=False and UseOP14=True give OCREngine 2, ForceSentenceCaseForFilename=True gives
        // ForceTitleCaseFilename, and for Invoices ImportZDXIndexFile=True gives InputSource 1.
        // The densities pass through unchanged.
        EXPECT_EQ(letters->OCREngine(), 2);
        EXPECT_TRUE(letters->ForceTitleCaseFilename());
        EXPECT_EQ(invoices->Density(), 400);
        EXPECT_EQ(invoices->InputSource(), 1);
    }
}

// Every accessor reports a missing root the same way: the Require forms raise error 91,
// the IfLoaded forms give null; installing a root makes them all answer with it, and a
// root that goes while installed leaves them reporting "not loaded" again.
TEST_F(RootSettings, AccessorsReportAMissingRootTheSameWayAndFollowTheInstalledOne)
{
    // Run once before any root is installed and once after the installed root is destroyed, so
    // both states are held to identical answers. The label tells which run failed.
    const auto notLoaded = [](const char* what) {
        EXPECT_EQ(SettingsIfLoaded(), nullptr) << what;
        EXPECT_EQ(UserSettingsIfLoaded(), nullptr) << what;
        EXPECT_EQ(CurrentJobIfLoaded(), nullptr) << what;
        for (auto require : {+[] { RequireSettings(); }, +[] { RequireUserSettings(); }}) {
            try {
                require();
                ADD_FAILURE() << what << ": a missing root was handed out";
            } catch (const AppError& e) {
                EXPECT_EQ(e.number(), 91) << what;
            }
        }
    };
    notLoaded("before start-up");

    writeFile(kCurrentFile);
    auto root = makeRoot();
    ASSERT_TRUE(root->Load());
    InstallSettings(root.get());
    EXPECT_EQ(&RequireSettings(), root.get());
    EXPECT_EQ(SettingsIfLoaded(), root.get());
    EXPECT_EQ(&RequireUserSettings(), &root->UserSettings());
    EXPECT_EQ(UserSettingsIfLoaded(), &root->UserSettings());
    ASSERT_NE(CurrentJobIfLoaded(), nullptr);
    EXPECT_EQ(CurrentJobIfLoaded(), root->CurrentJob());
    EXPECT_EQ(CurrentJobIfLoaded()->name(), q("Letters"));

    // Destroys the root without InstallSettings(nullptr) first; the accessors must notice this and
    // not hand out a dangling pointer.
    root.reset();
    notLoaded("after the root went");
}

// The stored kinds take their folders from the installed root's user settings, and from
// beside their own settings file while there is none.
TEST_F(RootSettings, StoredKindsTakeTheirFoldersFromTheInstalledUserSettings)
{
    writeFile(QByteArray(kCurrentFile)
                  .replace("ScreenCount=2\r\n", "ScreenCount=2\r\nAppDataPath=\"/srv/capture\"\r\n"));
    auto root = makeRoot();
    ASSERT_TRUE(root->Load());
    for (const bool installed : {false, true}) {
        // A store of its own per case: loading fills its defaults sections.
        const QString folder = tmp.file(installed ? q("Installed") : q("Missing"));
        // Expected base folder: without an installed root it is the folder of the store's own
        // file, with one it is the root's AppDataPath, and the store's folder no longer counts.
        const QString data = installed ? q("/srv/capture") : folder;
        SettingsStore_Class store;
        store.setFileName(folder + q("/Velmora.cfg"));
        InstallSettings(installed ? root.get() : nullptr);
        EXPECT_EQ(ApplicationDataPathOr(&store), data);
        EXPECT_EQ(Route_Class::RoutingFolder(&store), data + q("/Routing"));
        Report_Class report(q("Weekly"));
        report.setSettingsStore(&store);
        ASSERT_TRUE(report.Load());
        EXPECT_EQ(report.SelectedFolder(), data + q("/Reports")) << installed;
        JobSettings_Class job(q("Mail"));
        job.setSettingsStore(&store);
        ASSERT_TRUE(job.Load());
        EXPECT_EQ(job.DefInputDirectory(), data + q("/Input")) << installed;
        // The root's file has no DefaultPagesToScan, so the built-in 999 applies whether or not a
        // root is installed.
        EXPECT_EQ(job.PagesToScan(), 999) << installed;
    }
    InstallSettings(nullptr);
    // With neither a root nor a store there is nothing to derive a folder from, and the result is
    // an empty string.
    EXPECT_EQ(ApplicationDataPathOr(nullptr), QString());
}
