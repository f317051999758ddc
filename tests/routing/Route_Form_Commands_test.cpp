// The Routing Admin window's route commands: New and Copy with the name prompt, Delete,
// the restriction modes (a window opened to run routes stores no route values), Close,
// Explorer, the folder browse buttons, File Types and the barcode settings buttons.
#include "forms/ImportFileType_Form.h"
#include "routing/RouteAdminTest.h"

#include <QGroupBox>
#include <QListWidget>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class RouteFormCommandsTest : public RouteAdminTest
{
protected:
    void SetUp() override
    {
        RouteAdminTest::SetUp();
        useRoutes("Test;_Default;Invoices;Invoices 2",
                  "\r\n[Routing_Invoices]\r\nPollingInterval=17\r\nRoutingRules=\"Paid;UNMATCHED\"\r\n"
                  "\r\n[Routing_Invoices_Paid]\r\nTargetPath=\"/paid\"\r\n"
                  "\r\n[Routing_Invoices 2]\r\nPollingInterval=18\r\n");
    }
    static QString prompt(const QString& offered)
    {
        return QStringLiteral("Save Routing Type As|Enter a Routing Type name for these settings|") + offered;
    }
    // New with the name typed, then Cancel when asked again: the one box's text. The name
    // is asked again with it shown, and no route is added.
    QString refusedAtNew(const QString& name)
    {
        Route_Form form;
        const QStringList before = entries(*form.cmbRoutingName);
        MsgBoxRecorder answered;
        asked.clear();
        names = {name};
        form.New_Button->click();
        EXPECT_EQ(asked, (QStringList{prompt(QString()), prompt(name)})) << "asked again with the name shown";
        EXPECT_EQ(entries(*form.cmbRoutingName), before);
        EXPECT_EQ(freshRouteNames(), before);
        EXPECT_EQ(answered.prompts().size(), 1) << answered.prompts().join(u'|').toStdString();
        return answered.prompts().value(0);
    }
};

// Copy proposes the first free "name n"; the copy takes the source's settings and rules,
// is added at the end of the list and becomes the current route.
TEST_F(RouteFormCommandsTest, CopyProposesTheFirstFreeNumberAndSelectsTheCopy)
{
    Route_Form form;
    chooseRoute(form, QStringLiteral("Invoices"));
    names.push_back(QStringLiteral("Invoices 3"));
    form.Copy_Button->click();
    EXPECT_EQ(asked, QStringList{prompt(QStringLiteral("Invoices 3"))});
    EXPECT_EQ(entries(*form.cmbRoutingName).last(), QStringLiteral("Invoices 3"));
    EXPECT_EQ(form.cmbRoutingName->currentText(), QStringLiteral("Invoices 3"));
    EXPECT_EQ(form.txtPollingInterval->text(), QStringLiteral("17"));
    EXPECT_EQ(RequireUserSettings().LastRoutingName(), QStringLiteral("Invoices 3"));
    Route_Class* copy = freshRoute(QStringLiteral("Invoices 3"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->PollingInterval(), 17);
    EXPECT_EQ(copy->RoutingRules().names(), (QStringList{"Paid", "UNMATCHED"}));
}

// New proposes nothing; the answer loses the characters a name cannot hold.
TEST_F(RouteFormCommandsTest, NewCleansTheTypedName)
{
    Route_Form form;
    names.push_back(QStringLiteral("Pay/ables*"));
    form.New_Button->click();
    EXPECT_EQ(asked, QStringList{prompt(QString())});
    EXPECT_EQ(form.cmbRoutingName->currentText(), QStringLiteral("Payables"));
    EXPECT_TRUE(freshRouteNames().contains(QStringLiteral("Payables")));

    // Blanks around the answer are trimmed off, not stored.
    names.push_back(QStringLiteral("  Spaced Out  "));
    form.New_Button->click();
    EXPECT_EQ(form.cmbRoutingName->currentText(), QStringLiteral("Spaced Out"));
    EXPECT_TRUE(freshRouteNames().contains(QStringLiteral("Spaced Out")));
    EXPECT_TRUE(boxes.prompts().isEmpty());
}

// A name in use in any case is refused and asked again with that name shown.
TEST_F(RouteFormCommandsTest, ANameInUseInOtherCaseIsAskedAgain)
{
    Route_Form form;
    names = {QStringLiteral("_DEFAULT"), QStringLiteral("Other")};
    form.New_Button->click();
    EXPECT_EQ(boxes.prompts(),
              QStringList{QStringLiteral("Route name _DEFAULT is already in use, try another name")});
    EXPECT_EQ(boxes.requests().value(0).style & 0xF0, MsgBoxStyle::Exclamation);
    EXPECT_EQ(asked, (QStringList{prompt(QString()), prompt(QStringLiteral("_DEFAULT"))}));
    EXPECT_EQ(form.cmbRoutingName->currentText(), QStringLiteral("Other"));
}

// Names the settings file cannot hold are refused with the reason and asked again; Cancel
// then adds nothing.
TEST_F(RouteFormCommandsTest, NamesTheSettingsFileCannotHoldAreRefused)
{
    const QStringList refused{QStringLiteral("Semi;colon"),     QStringLiteral("[Bracket"),
                              QStringLiteral("Bracket]"),       QStringLiteral("Equal=s"),
                              QStringLiteral("Tab\tcharacter"), QStringLiteral("Quote'd")};
    for (const QString& name : refused) {
        SCOPED_TRACE(name.toStdString());
        const QString said = refusedAtNew(name);
        EXPECT_TRUE(said.startsWith(QStringLiteral("Route name ") + name + u' ')) << said.toStdString();
        EXPECT_TRUE(said.endsWith(QStringLiteral(", try another name"))) << said.toStdString();
    }
}

// A route name becomes file names (the route's lock, the pickup's claim folder with the
// computer's name): one too long for a file name is refused with the reason and asked
// again; the longest accepted name runs.
TEST_F(RouteFormCommandsTest, NamesTooLongForTheRoutesFilesAreRefused)
{
    const int longest = 255 - 74; // in bytes of UTF-8
    for (const QString& name :
         {QString(250, u'R'), QString(145, QChar(0xE9)) /* 290 bytes */, QString(longest + 1, u'R')}) {
        SCOPED_TRACE(name.toUtf8().size());
        EXPECT_EQ(refusedAtNew(name),
                  QStringLiteral("Route name ") + name +
                      QStringLiteral(" is too long (at most 181 bytes of UTF-8, as a file name made from it "
                                     "can be no longer than 255), try another name"));
    }
    Route_Form form;
    const QString name(longest, u'R');
    names = {name};
    form.New_Button->click();
    EXPECT_EQ(form.cmbRoutingName->currentText(), name);
    form.txtPollingInterval->setText(QStringLiteral("30"));
    MsgBoxRecorder run;
    form.cmdStartRouting->click();
    EXPECT_TRUE(run.prompts().isEmpty()) << run.prompts().join(u'|').toStdString();
    EXPECT_TRUE(form.HoldsRouteLock());
    EXPECT_TRUE(RoutingState().RoutingActive);
    form.cmdStopRouting->click();
}

// A route whose name an older settings file holds but routing's files cannot (over 181
// bytes) is not started: the box says why, not that another process routes it.
TEST_F(RouteFormCommandsTest, ARouteNameTooLongForItsFilesSaysWhyItCannotRun)
{
    const QByteArray name(190, 'R');
    useRoutes("Test;_Default;" + name, "\r\n[Routing_" + name + "]\r\nPollingInterval=30\r\n");
    Route_Form form;
    chooseRoute(form, QString::fromLatin1(name));
    MsgBoxRecorder run;
    form.cmdStartRouting->click();
    ASSERT_EQ(run.prompts().size(), 1) << run.prompts().join(u'|').toStdString();
    EXPECT_EQ(
        run.prompts()[0],
        QStringLiteral("Route name ") + QString::fromLatin1(name) +
            QStringLiteral(" is too long (at most 181 bytes of UTF-8, as a file name made from it can be "
                           "no longer than 255), so it cannot be routed; copy it under a shorter name"));
    EXPECT_FALSE(form.HoldsRouteLock());
    EXPECT_FALSE(RoutingState().RoutingActive);
}

// "_Default" cannot be deleted; Delete asks with OK and Cancel (Cancel the default); Cancel
// keeps the route; OK purges it and selects the entry before it, or the new first entry.
TEST_F(RouteFormCommandsTest, DeleteRefusesTheDefaultAsksAndSelectsTheEntryBefore)
{
    Route_Form form;
    chooseRoute(form, QStringLiteral("_Default"));
    form.Delete_Button->click();
    EXPECT_EQ(boxes.prompts(),
              QStringList{QStringLiteral("You are not allowed to delete the default entry from the list")});
    EXPECT_EQ(entries(*form.cmbRoutingName).size(), 4);

    MsgBoxRecorder cancel(MsgBoxResult::Cancel);
    chooseRoute(form, QStringLiteral("Invoices"));
    form.Delete_Button->click();
    ASSERT_EQ(cancel.requests().size(), 1);
    EXPECT_EQ(cancel.requests()[0].prompt,
              QStringLiteral(
                  "Are you sure you want to delete routing type \"Invoices\" and all associated rules ? "));
    EXPECT_EQ(cancel.requests()[0].style,
              MsgBoxStyle::OKCancel + MsgBoxStyle::Exclamation + MsgBoxStyle::DefaultButton2);
    EXPECT_TRUE(freshRouteNames().contains(QStringLiteral("Invoices")));

    MsgBoxRecorder ok(MsgBoxResult::OK);
    form.Delete_Button->click();
    EXPECT_EQ(entries(*form.cmbRoutingName), (QStringList{"Test", "_Default", "Invoices 2"}));
    EXPECT_EQ(form.cmbRoutingName->currentText(), QStringLiteral("_Default")) << "the entry before";
    EXPECT_FALSE(freshRouteNames().contains(QStringLiteral("Invoices")));
    EXPECT_FALSE(settingsFile().contains("[Routing_Invoices]"));
    EXPECT_FALSE(settingsFile().contains("[Routing_Invoices_Paid]")) << "its rules go with it";

    chooseRoute(form, QStringLiteral("Test"));
    form.Delete_Button->click();
    EXPECT_EQ(entries(*form.cmbRoutingName), (QStringList{"_Default", "Invoices 2"}));
    EXPECT_EQ(form.cmbRoutingName->currentText(), QStringLiteral("_Default")) << "the new first entry";
    EXPECT_EQ(RequireUserSettings().LastRoutingName(), QStringLiteral("_Default"));
}

// The restriction modes: what is shown and what can be changed.
TEST_F(RouteFormCommandsTest, RestrictionModesHideAndDisable)
{
    struct Mode
    {
        int mode;
        bool commandsShown, listEnabled, tabsEnabled;
    };
    for (const Mode m : {Mode{0, true, false, true}, Mode{1, false, false, false},
                         Mode{2, false, true, false}, Mode{-1, true, true, true}}) {
        SCOPED_TRACE(m.mode);
        Route_Form form;
        onModal = [&](QWidget& w) {
            EXPECT_EQ(&w, &form);
            for (QPushButton* b : {form.New_Button, form.Copy_Button, form.Delete_Button, form.cmdSave})
                EXPECT_EQ(!b->isHidden(), m.commandsShown) << b->objectName().toStdString();
            EXPECT_EQ(form.cmbRoutingName->isEnabled(), m.listEnabled);
            for (QGroupBox* frame : std::as_const(form.fraRouteOptions))
                EXPECT_EQ(frame->isEnabled(), m.tabsEnabled) << frame->objectName().toStdString();
            EXPECT_FALSE(form.cmdStartRouting->isHidden());
            EXPECT_FALSE(form.CmdExit->isHidden());
            return int(QDialog::Rejected);
        };
        form.ShowRestricted(m.mode);
        EXPECT_EQ(form.RestrictionMode(), m.mode);
        EXPECT_EQ(form.RouteEditable(), m.mode != 1 && m.mode != 2);
    }
}

// A window opened to run routes (modes 1 and 2) stores no route values when it closes or
// starts routing, even with a control changed behind the restriction; its place is kept.
TEST_F(RouteFormCommandsTest, ARunOnlyWindowStoresNoRouteValues)
{
    useRoutes("Test;_Default",
              "\r\n[Routing_Test_A]\r\nTargetPath=\"/a\"\r\n\r\n[Routing_Test_B]\r\nTargetPath=\"/b\"\r\n",
              "RoutingRules=\"A;B;UNMATCHED\"\r\nPollingInterval=0");
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        const QList<QByteArray> before = sectionLines("Routing_");
        {
            Route_Form form;
            onModal = [&](QWidget&) {
                form.txtPollingInterval->setText(QStringLiteral("45"));
                form.RouteType_OptionButton[2]->setChecked(true); // a Folder route would lose its rules
                form.cmdStartRouting->click();
                form.cmdStopRouting->click();
                form.CmdExit->click();
                return form.result();
            };
            form.ShowRestricted(mode);
        }
        EXPECT_EQ(sectionLines("Routing_"), before);
        Route_Class* stored = freshRoute();
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->RoutingRules().names(), (QStringList{"A", "B", "UNMATCHED"}));
        EXPECT_TRUE(settingsFile().contains("Route_Left")) << "the window's place is stored";
    }
}

// Close stops routing and saves the route and the window's place.
TEST_F(RouteFormCommandsTest, CloseStopsRoutingAndSavesTheRoute)
{
    useRoutes("Test;_Default", QByteArray(), "PollingInterval=30");
    {
        Route_Form form;
        form.cmdStartRouting->click();
        ASSERT_TRUE(form.Polling_Timer->isActive());
        form.txtErrorPath->setText(errors.file(QStringLiteral("other")));
        // The button is disabled while routing runs; the engine's monitor can enable it.
        form.EnableButtons();
        form.CmdExit->click();
        EXPECT_FALSE(RoutingState().RoutingActive);
        EXPECT_FALSE(form.Polling_Timer->isActive());
        EXPECT_EQ(form.result(), int(QDialog::Rejected));
    }
    ASSERT_NE(freshRoute(), nullptr);
    EXPECT_EQ(freshRoute()->ErrorPath(), errors.file(QStringLiteral("other")));
    EXPECT_TRUE(settingsFile().contains("Route_Left"));
}

// Explorer stops routing, then opens the logging folder with the desktop.
TEST_F(RouteFormCommandsTest, ExplorerStopsRoutingAndOpensTheLoggingFolder)
{
    useRoutes("Test;_Default", QByteArray(), "PollingInterval=30");
    Route_Form form;
    form.cmdStartRouting->click();
    ASSERT_TRUE(form.Polling_Timer->isActive());
    // The button is disabled while routing runs; the engine's monitor can enable it.
    form.EnableButtons();
    form.cmdExplorer->click();
    EXPECT_FALSE(form.Polling_Timer->isActive());
    EXPECT_FALSE(RoutingState().RoutingActive);
    EXPECT_EQ(opened, QStringList{QUrl::fromLocalFile(audit.path()).toString()});
}

// Each folder browse button starts at its box's folder with its title; the chosen folder
// replaces the box's text, and Cancel keeps it.
TEST_F(RouteFormCommandsTest, FolderBrowseButtonsFillTheirBoxes)
{
    struct Browse
    {
        const char* button;
        const char* box;
        QString title;
    };
    const QList<Browse> rows{{"cmdImportDir", "txtSourcePath", "Inbound Documents Source Directory"},
                             {"cmdImportDir2", "txtOutboundFaxesPath", "Outbound Faxes Source Directory"},
                             {"cmdAuditPath", "txtAuditPath", "Select Routing Audit Path"},
                             {"cmdErrorPath", "txtErrorPath", "Select Routing Error Path"}};
    Route_Form form;
    for (const Browse& row : rows) {
        SCOPED_TRACE(row.button);
        auto* button = control<QPushButton>(form, QLatin1String(row.button));
        auto* box = control<QLineEdit>(form, QLatin1String(row.box));
        ASSERT_TRUE(button && box);
        const QString start = box->text();
        const QString chosen = targets.file(QLatin1String(row.button));
        QDir().mkpath(chosen);
        asked.clear();
        button->click();
        EXPECT_EQ(asked, QStringList{row.title + u'|' + start});
        EXPECT_EQ(box->text(), start) << "Cancel keeps the text";
        folders.push_back(chosen);
        button->click();
        EXPECT_EQ(box->text(), chosen);
    }
}

// File Types edits the route's three file-type properties, which the next save stores.
TEST_F(RouteFormCommandsTest, FileTypesChangeTheRouteAndTheSaveStoresThem)
{
    useRoutes("Test;_Default", QByteArray(), "FilesToImport=\"*.tif|*.pdf\"\r\nFilesToDelete=\"*.tmp\"");
    Route_Form form;
    QStringList shownImport, shownDelete;
    onModal = [&](QWidget& w) {
        auto* types = qobject_cast<ImportFileType_Form*>(&w);
        if (!types) return int(QDialog::Rejected);
        shownImport = types->ImportFiles();
        shownDelete = types->DeleteFiles();
        types->ImportFile_TextBox->setText(QStringLiteral("*.png"));
        types->AddImportFile_Button_Click();
        types->UnsupportedFileType_ComboBox->setCurrentIndex(2);
        types->OK_Button_Click();
        return types->result();
    };
    form.FileTypes_Command->click();
    EXPECT_EQ(shownImport, (QStringList{"*.tif", "*.pdf"}));
    EXPECT_EQ(shownDelete, QStringList{QStringLiteral("*.tmp")});
    form.cmdSave->click();
    Route_Class* stored = freshRoute();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->FilesToImport(), QStringLiteral("*.tif|*.pdf|*.png"));
    EXPECT_EQ(stored->FilesToDelete(), QStringLiteral("*.tmp"));
    EXPECT_EQ(stored->TreatUnsupportedFilesAs(), 2);
}

// Both barcode buttons open the route's barcode settings.
TEST_F(RouteFormCommandsTest, BothBarcodeButtonsOpenTheRoutesBarcodeSettings)
{
    useRoutes("Test;_Default", QByteArray(), "RoutingType=0\r\nSeparatorType=2");
    Route_Form form;
    form.BarcodeSettings_Button->click();
    form.Barcode_Settings_Button->click();
    EXPECT_EQ(asked, (QStringList{"BarcodeSettings_Form|Document Barcode Settings",
                                  "BarcodeSettings_Form|Document Barcode Settings"}));
}

} // namespace

namespace {
// A settings file with no route of its own, and one whose route has no rule: the window
// opens, every command runs, and the window still shows "_Default" and "UNMATCHED".
class RouteFormEmptyTest : public RouteAdminTest
{
};

TEST_F(RouteFormEmptyTest, NoRoutesOrNoRulesEveryCommandRuns)
{
    for (const QByteArray& names : {QByteArray(), QByteArray("Test")}) {
        SCOPED_TRACE(names.toStdString());
        useRoutes(names, QByteArray(), "RoutingRules=\"\"");
        Route_Form form;
        form.Copy_Button->click();
        form.New_Button->click();
        form.Delete_Button->click();
        form.cmdSave->click();
        form.cmdSaveRule->click();
        form.NewRule_Button->click();
        form.CopyRule_Button->click();
        form.cmdDeleteRule->click();
        form.cmdOrderRules->click();
        form.cmdImportRulesList->click();
        form.FileTypes_Command->click();
        form.RouteType_OptionButton[2]->click();
        form.cmdSave->click();
        EXPECT_TRUE(entries(*form.cmbRoutingName).contains(QStringLiteral("_Default")));
        EXPECT_EQ(entries(*form.cmbRoutingRule).value(0), QStringLiteral("UNMATCHED"));
        form.CmdExit->click();
    }
}
} // namespace
