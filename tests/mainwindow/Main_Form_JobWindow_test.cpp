// The job window from the main window's Scan menu. "&Reload": the edit of the page in view
// is written back, the job is saved with what the tabs show, and the working document is
// loaded again; a reload that fails the folder check leaves the window open and usable.
// With "Minimise Viewer During Scan" the main window is minimised while the job window is
// open; "&Close" gives the main window back its plain caption. A job that profiles through
// ODMA is offered the systems ODMA has registered.

#include "forms/Job_Form.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/dms/odma/OdmaStore.h"
#include "platform/imaging/ImageFiles.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "support/MainFormTestBase.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QComboBox>
#include <QKeySequence>
#include <QListWidget>
#include <QDir>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {
class JobWindowFromMainWindow : public MainFormTestBase
{
protected:
    int answerModal(QWidget& window) override
    {
        auto* job = qobject_cast<Job_Form*>(&window);
        if (!job) return int(QDialog::Rejected);
        ++opened;
        if (inWindow) inWindow(*job);
        return job->result();
    }
    QSize pageSize(int page) const
    {
        PixImage image;
        EXPECT_TRUE(ImageFiles::readPage(workingFile(), page, &image, nullptr));
        return image.toQImage().size();
    }
    std::function<void(Job_Form&)> inWindow;
    int opened = 0;
    TempFolder folders;
};

TEST_F(JobWindowFromMainWindow, ReloadSavesTheJobAndLoadsTheDocumentAgainWithTheEditInView)
{
    QDir().mkpath(folders.file(QStringLiteral("in")));
    QDir().mkpath(folders.file(QStringLiteral("out")));
    useJob("DefInputDirectory=\"" + folders.file(QStringLiteral("in")).toUtf8() +
           "\"\r\nDefOutputDirectory=\"" + folders.file(QStringLiteral("out")).toUtf8() + "\"");
    loadBilevel(QStringLiteral("doc.tif"), {1, 2, 3});
    const QSize upright = pageSize(1);
    form->menus->mnuRotate[1]->trigger(); // "+90" on page 1
    ASSERT_TRUE(form->doc.mbChanged);

    bool accepted = false;
    inWindow = [&](Job_Form& w) {
        EXPECT_TRUE(w.cmdReLoad->isEnabled());
        w.chkIEMirror->setChecked(true);
        w.cmdReLoad->click();
        accepted = w.result() == QDialog::Accepted;
    };
    form->mnuScan_Click(2);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(accepted) << boxes.prompts().join(u'|').toStdString();
    EXPECT_TRUE(RequireSettings().CurrentJob()->IEMirror());
    EXPECT_TRUE(TempFolder::read(tmp.file(QStringLiteral("Velmora.cfg"))).contains("IEMirror=True"));
    ASSERT_TRUE(form->isDocumentLoaded());
    EXPECT_FALSE(form->doc.mbChanged);
    EXPECT_EQ(ImageFiles::pageCount(workingFile()), 3);
    EXPECT_EQ(pageSize(1), upright.transposed()) << "the edit was written back before the reload";
}

TEST_F(JobWindowFromMainWindow, AReloadThatFailsTheFolderCheckLeavesTheWindowUsable)
{
    // The input folder does not exist, and the operator does not have it made.
    useJob("DefInputDirectory=\"" + folders.file(QStringLiteral("missing")).toUtf8() + "\"");
    loadBilevel(QStringLiteral("doc.tif"), {1, 2});
    bool closed = false;
    inWindow = [&](Job_Form& w) {
        QObject::connect(&w, &QDialog::rejected, [&] { closed = true; });
        w.cmdReLoad->click();
        EXPECT_NE(w.result(), QDialog::Accepted);
        EXPECT_TRUE(w.cmdReLoad->isEnabled());
        EXPECT_TRUE(w.Scan_Button->isEnabled());
        w.cmdExit->click();
    };
    form->mnuScan_Click(2);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(closed) << "Close still works after the failed reload";
    EXPECT_TRUE(boxes.prompts().join(u'|').contains(QStringLiteral("does not exist")))
        << boxes.prompts().join(u'|').toStdString();
    EXPECT_TRUE(form->isDocumentLoaded());
}

TEST_F(JobWindowFromMainWindow, TheViewerStepsAsideWhileTheWindowIsOpenAndCloseResetsItsCaption)
{
    RequireUserSettings().setMinimiseViewerDuringScan(true);
    loadBilevel(QStringLiteral("doc.tif"), {1, 2});
    bool minimised = false;
    inWindow = [&](Job_Form& w) {
        minimised = form->isMinimized();
        w.cmdExit->click();
    };
    form->mnuScan_Click(2);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(minimised);
    EXPECT_FALSE(form->isMinimized());
    EXPECT_EQ(form->windowTitle(), QApplication::applicationName() + QStringLiteral(" - Viewer"));
}
// Admin > Jobs (F6): after the module password (none set here) the job window opens for the
// administrator: titled " - Admin Jobs", every job and setting open; the job-button panel
// and polling hold off only while it is open.
TEST_F(JobWindowFromMainWindow, AdminJobsOpensTheWholeEditorForTheAdministrator)
{
    bool adminWhileOpen = false;
    inWindow = [&](Job_Form& w) {
        EXPECT_EQ(w.windowTitle(), QApplication::applicationName() + QStringLiteral(" - Admin Jobs"));
        EXPECT_TRUE(w.lstSettings->isEnabled());
        EXPECT_FALSE(w.New_Button->isHidden());
        EXPECT_FALSE(w.Delete_Button->isHidden());
        adminWhileOpen = Startup().AdminDialogOpen;
        w.cmdExit->click();
    };
    QAction* jobs = form->menus->Admin_MenuItem.value(1);
    ASSERT_TRUE(jobs);
    EXPECT_EQ(jobs->shortcut(), QKeySequence(Qt::Key_F6));
    jobs->setEnabled(true);
    jobs->trigger();
    EXPECT_EQ(opened, 1) << boxes.prompts().join(u'|').toStdString();
    EXPECT_TRUE(adminWhileOpen);
    EXPECT_FALSE(Startup().AdminDialogOpen);
}
TEST_F(JobWindowFromMainWindow, AnOdmaJobIsOfferedTheSystemsOdmaHasRegistered)
{
    TempFolder odma;
    Odma::OdmaStore store(odma.file(QStringLiteral("store")));
    QString error;
    ASSERT_TRUE(store.create(&error)) << error.toStdString();
    ASSERT_TRUE(store.addSystem(QStringLiteral("MHODMA"), QStringLiteral("Document Library"), {}, &error));
    ASSERT_TRUE(store.addSystem(QStringLiteral("OBJECTIV"), QStringLiteral("Records"), {}, &error));
    ASSERT_TRUE(store.makeCurrent(&error)) << error.toStdString();
    RequireSettings().CurrentJob()->setIntegrationType(QStringLiteral("ODMA"));
    QStringList offered;
    inWindow = [&](Job_Form& w) {
        w.cmdAdvancedOptions->click();
        for (int i = 0; i < w.lstODMADestinations->count(); ++i) offered << w.lstODMADestinations->item(i)->text();
        w.cmdExit->click();
    };
    QAction* jobs = form->menus->Admin_MenuItem.value(1);
    ASSERT_TRUE(jobs);
    jobs->setEnabled(true);
    jobs->trigger();
    EXPECT_EQ(opened, 1) << boxes.prompts().join(u'|').toStdString();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("MHODMA"), QStringLiteral("OBJECTIV")}));
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
}

// The job window over a loaded document (Scan, Append, Insert, Replace) is guarded as over a
// new one: with a job password in use, or the job-button interface, the operator keeps the
// job list and the Scan and Output settings only; without either the window is whole.
TEST_F(JobWindowFromMainWindow, AJobPasswordRestrictsTheWindowOverALoadedDocument)
{
    RequireUserSettings().setUseBatchScanningInterface(true);
    loadBilevel(QStringLiteral("doc.tif"), {1, 2});
    const struct
    {
        const char* guard;
        std::function<void(UserSettings_Class&)> set;
        bool restricted;
    } guards[] = {
        {"none", [](UserSettings_Class&) {}, false},
        {"job password", [](UserSettings_Class& u) { u.setScanPassword(QStringLiteral("scan")); }, true},
        {"administrator password for jobs",
         [](UserSettings_Class& u) {
             u.setAdminPassword(QStringLiteral("admin"));
             u.setModuleState(1);
         },
         true},
        {"job-button interface", [](UserSettings_Class& u) { u.setUseJobButtonInterface(true); }, true},
    };
    const int menuItems[] = {0, 2, 3, 4}; // "&New Document " (over the document), Append, Insert, Replace
    for (const auto& g : guards) {
        UserSettings_Class& user = RequireUserSettings();
        user.setScanPassword(QString());
        user.setAdminPassword(QString());
        user.setModuleState(0);
        user.setUseJobButtonInterface(false);
        g.set(user);
        for (int item : menuItems) {
            SCOPED_TRACE(std::string(g.guard) + ", Scan menu item " + std::to_string(item));
            ASSERT_TRUE(form->isDocumentLoaded());
            bool seen = false;
            inWindow = [&](Job_Form& w) {
                seen = true;
                EXPECT_EQ(w.New_Button->isHidden(), g.restricted);
                EXPECT_EQ(w.Delete_Button->isHidden(), g.restricted);
                EXPECT_TRUE(w.lstSettings->isEnabled());
                EXPECT_TRUE(w.FraJobSettings[0]->isEnabled()) << "Scan settings";
                EXPECT_TRUE(w.FraJobSettings[4]->isEnabled()) << "Output settings";
                EXPECT_EQ(w.FraJobSettings[1]->isEnabled(), !g.restricted) << "Import settings";
                EXPECT_EQ(w.FraJobSettings[3]->isEnabled(), !g.restricted) << "Profiling settings";
                w.cmdExit->click();
            };
            form->menus->mnuScan[item]->setEnabled(true);
            form->menus->mnuScan[item]->trigger();
            EXPECT_TRUE(seen);
        }
    }
}
} // namespace
