// The Objective 7.0 log-on of the index panel as the operator meets it: a ZDX job whose ZDX
// is of integration type Objective 7.0, a document loaded and F4 pressed. Selecting the ZDX
// logs on to the ZDX's server (the library stand-in's store) with the ZDX's login, or through
// the login window when the ZDX has none; a log-on that fails is only logged, indexing goes
// on, and closing the main window drops the connection.

#include "connectors/objective/Objective70_Code.h"
#include "forms/Password_Form.h"
#include "forms/dms/ObjectiveLoginDialog.h"
#include "foundation/Debug_Code.h"
#include "foundation/StartupGlobals.h"
#include "indexing/IndexingGlobals.h"
#include "mainwindow/Main_Form.h"
#include "output/ProfileGlobals.h"
#include "settings/RootSettings.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "support/ObjectiveTestStore.h"
#include "support/ProfileWindowTestBase.h"
#include "support/StateWait.h"
#include "support/Text.h"
#include "zdx/entry/IndexPanel.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

using Objective::ObjectiveStore;

namespace {

class RoadObjectiveLogon : public ProfileWindowTestBase
{
protected:
    void SetUp() override
    {
        ProfileWindowTestBase::SetUp();
        if (HasFatalFailure()) return;
        Objective70_Code::DisconnectObjective70();
        ObjectiveLoginDialog::Install(); // as start-up installs it
        ASSERT_TRUE(objective.ok()) << objective.error().toStdString();
        Debug_Code::setIsDebugMode(true);
        Debug_Code::SetLogLevel(4);
    }
    void TearDown() override
    {
        Objective70_Code::DisconnectObjective70();
        Objective70_Code::SetLoginDialog({});
        Indexing() = IndexingGlobals{};
        Debug_Code::setIsDebugMode(false);
        ProfileWindowTestBase::TearDown();
    }

    // The login window is answered with this login (none: cancelled).
    int answerModal(QWidget& window) override
    {
        auto* login = qobject_cast<Password_Form*>(&window);
        if (!login) return ProfileWindowTestBase::answerModal(window);
        ++loginWindows;
        if (typedLogin.isEmpty()) return int(QDialog::Rejected);
        login->User_Textbox->setText(typedLogin);
        login->Password_TextBox->setText(typedPassword);
        return int(QDialog::Accepted);
    }

    // A ZDX job whose ZDX "Forms" is of integration type Objective with that version and
    // login, one field, a document loaded and F4 pressed.
    void indexWith(const QString& version, const QString& user, const QString& password)
    {
        useSettings("\r\n[ZDX]\r\nZDXNames=\"Forms\"\r\nLastZDXName=\"Forms\"\r\n",
                    "IntegrationType=\"ZDX\"\r\nZDXName=\"Forms\"\r\nDefOutputDirectory=\"" + out.toUtf8() + "\"\r\n");
        Indexing() = IndexingGlobals{};
        Profiling().DocumentIndexed = false;
        Startup().FirstDocumentOfBatch = false;
        ZDX_Class& z = *root->CurrentZDX();
        z.setEDRMSIntegrationType(q("Objective"));
        z.setObjectiveVersion(version);
        z.setObjectiveServer(q("Objective"));
        z.setObjectivePort(q("8008"));
        z.setObjectiveUserid(user);
        z.setObjectivePassword(password);
        ASSERT_TRUE(z.Fields().AddNew(z.Fields().Count(), -1));
        z.Fields().item_index(0)->setName(q("Reference"));
        loadBilevel(q("doc.tif"), seeds(1));
        QSignalSpy processed(form->indexPanel, &IndexPanel::fieldProcessed);
        pressProfile();
        ASSERT_TRUE(caughtOrWait(processed)) << "indexing did not go on to the first field";
    }
    static QStringList errorLines()
    {
        QStringList lines;
        for (const auto& line : Debug_Code::lines())
            if (line.level == Debug_Code::Error) lines << line.text;
        return lines;
    }
    static int logOns() { return ObjectiveStore::callCount(q("ObjPBConnectObjective")); }
    // The close ends the process (it asks the application to quit): the later tests of this
    // program run on, so the request is taken back by letting the application loop run once.
    static void forgetEndOfProcess()
    {
        Startup().ProcessEndRequested = false;
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    ObjectiveTestStore objective;
    QString typedLogin, typedPassword;
    int loginWindows = 0;
};

} // namespace

TEST_F(RoadObjectiveLogon, SelectingTheZdxLogsOnWithItsLoginAndClosingDropsIt)
{
    indexWith(q("7.0"), q(ObjectiveTestStore::kLogin), q(ObjectiveTestStore::kPassword));
    EXPECT_TRUE(Objective70_Code::IsConnected()) << Objective70_Code::ObjectiveErrorText().toStdString();
    EXPECT_EQ(Startup().ObjectiveConnectionKey, q("Objective;8008;") + q(ObjectiveTestStore::kLogin));
    EXPECT_EQ(logOns(), 1);
    EXPECT_EQ(loginWindows, 0);
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'|').toStdString();

    form->close();
    EXPECT_FALSE(Objective70_Code::IsConnected()) << "closing the main window drops the connection";
    EXPECT_EQ(ObjectiveStore::callCount(q("ObjPBDisconnectObjective")), 1);
    forgetEndOfProcess();
}

TEST_F(RoadObjectiveLogon, AZdxWithoutALoginAsksForOne)
{
    typedLogin = q(ObjectiveTestStore::kLogin);
    typedPassword = q(ObjectiveTestStore::kPassword);
    indexWith(q("7.0"), QString(), QString());
    EXPECT_EQ(loginWindows, 1);
    EXPECT_TRUE(Objective70_Code::IsConnected()) << Objective70_Code::ObjectiveErrorText().toStdString();
}

TEST_F(RoadObjectiveLogon, AFailedLogOnIsOnlyLoggedAndIndexingGoesOn)
{
    indexWith(q("7.0"), q(ObjectiveTestStore::kLogin), q("not the password"));
    EXPECT_FALSE(Objective70_Code::IsConnected());
    const QStringList errors = errorLines();
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors.last().startsWith(q("Login error: "))) << errors.join(u'\n').toStdString();
    for (const auto& line : Debug_Code::lines())
        EXPECT_FALSE(line.text.contains(q("not the password"))) << line.text.toStdString();
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'|').toStdString();
}

TEST_F(RoadObjectiveLogon, OtherVersionsDoNotLogOn)
{
    indexWith(q("6.3"), q(ObjectiveTestStore::kLogin), q(ObjectiveTestStore::kPassword));
    EXPECT_FALSE(Objective70_Code::IsConnected());
    EXPECT_EQ(logOns(), 0);
}
