// The Objective browse buttons of the index panel as the operator uses them: a ZDX job whose
// ZDX names the Objective server (the library stand-in's store) and whose fields have an
// Objective browse type, a document loaded and F4 pressed, then the field's browse button.
// The browse logs on, shows the folder tree or a chooser (answered as the operator would) and
// the field shows what was chosen.

#include "connectors/objective/Objective63_Code.h"
#include "connectors/objective/Objective70_Code.h"
#include "forms/dms/ObjectiveBrowseWindows.h"
#include "forms/dms/ObjectiveBrowse_Form.h"
#include "forms/dms/ObjectiveGroupUserBrowse_Form.h"
#include "forms/dms/ObjectiveTreeNodes.h"
#include "forms/dms/ObjectiveWorkflowBrowse_Form.h"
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

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>

#include <gtest/gtest.h>

using Objective::ObjectiveStore;

namespace {

struct BrowseField
{
    int browseType;
    QString parentFolder;
    QString workflowTypes;
};

class RoadObjectiveBrowse : public ProfileWindowTestBase
{
protected:
    RoadObjectiveBrowse() : ProfileWindowTestBase(MsgBoxResult::OK) {}

    void SetUp() override
    {
        ProfileWindowTestBase::SetUp();
        if (HasFatalFailure()) return;
        InstallObjectiveBrowseWindows(); // as start-up installs them
        ASSERT_TRUE(objective.ok()) << objective.error().toStdString();
        ObjectiveStore& store = objective.store;
        finance = store.addFolder(q("fA0"), q("Finance"));
        invoices = store.addFolder(finance, q("Invoices"));
        team = store.addGroup(q("Finance Team"));
        ann = store.addUser(q("Ann Lee"), {team});
        invoiceType = store.addObjectType(q("Invoice"));
        approve = store.addWorkflow(q("Approve Invoice"), {invoiceType});
        ASSERT_FALSE(finance.isEmpty() || invoices.isEmpty() || team.isEmpty() || ann.isEmpty() ||
                     invoiceType.isEmpty() || approve.isEmpty())
            << store.lastError().toStdString();
    }
    void TearDown() override
    {
        Objective70_Code::DisconnectObjective70();
        Objective63_Code::DisconnectObjective63();
        Indexing() = IndexingGlobals{};
        ProfileWindowTestBase::TearDown();
    }

    // A ZDX job whose ZDX logs on to the store with that version and has one field per entry,
    // a document loaded and the first field processed.
    void indexWith(const QList<BrowseField>& fields, const QString& version = q("7.0"),
                   const QString& password = QLatin1String(ObjectiveTestStore::kPassword))
    {
        useSettings("\r\n[ZDX]\r\nZDXNames=\"Forms\"\r\nLastZDXName=\"Forms\"\r\n",
                    "IntegrationType=\"ZDX\"\r\nZDXName=\"Forms\"\r\nDefOutputDirectory=\"" + out.toUtf8() + "\"\r\n");
        Indexing() = IndexingGlobals{};
        Profiling().DocumentIndexed = false;
        Startup().FirstDocumentOfBatch = false;
        ZDX_Class& z = *root->CurrentZDX();
        z.setObjectiveVersion(version);
        z.setObjectiveServer(QLatin1String(ObjectiveTestStore::kServer));
        z.setObjectivePort(QString::number(ObjectiveTestStore::kPort));
        z.setObjectiveUserid(QLatin1String(ObjectiveTestStore::kLogin));
        z.setObjectivePassword(password);
        for (const BrowseField& field : fields) {
            ASSERT_TRUE(z.Fields().AddNew(z.Fields().Count(), -1));
            ZDX_Field_Class& f = *z.Fields().item_index(z.Fields().Count() - 1);
            f.setName(QStringLiteral("Field %1").arg(z.Fields().Count()));
            f.setObjectiveBrowseButtonType(field.browseType);
            f.setObjectiveParentFolder(field.parentFolder);
            f.setObjectiveWorkflowObjectTypes(field.workflowTypes);
        }
        loadBilevel(q("doc.tif"), seeds(1));
        QSignalSpy processed(panel(), &IndexPanel::fieldProcessed);
        pressProfile();
        ASSERT_TRUE(form->fraZDX->isVisibleTo(form.get()));
        ASSERT_TRUE(caughtOrWait(processed)) << "the first field was not processed";
    }
    IndexPanel* panel() { return form->indexPanel; }
    // The operator walks to field i and presses its browse button.
    void browse(int i)
    {
        while (panel()->PanelFieldIndex() < i)
            panel()->NextZone_Button->click();
        ASSERT_EQ(panel()->PanelFieldIndex(), i);
        QPushButton* button = panel()->cmdBrowseFolder[i];
        ASSERT_TRUE(button->isVisibleTo(form.get())) << "field " << i << " shows no browse button";
        button->click();
    }

    // The operator's part in the next Objective window; windows nobody answers are closed.
    std::function<void(QWidget&)> operatorActs;
    QStringList windowsShown;
    int answerModal(QWidget& window) override
    {
        windowsShown << window.objectName();
        auto* dialog = qobject_cast<QDialog*>(&window);
        if (operatorActs) operatorActs(window);
        return dialog ? dialog->result() : int(QDialog::Rejected);
    }

    static QTreeWidgetItem* node(QTreeWidget& tree, const QString& key)
    {
        for (QTreeWidgetItemIterator it(&tree); *it; ++it)
            if (ObjectiveTreeNodes::Key(*it) == key) return *it;
        return nullptr;
    }
    static void select(QTreeWidget& tree, const QString& key)
    {
        QTreeWidgetItem* n = node(tree, key);
        ASSERT_NE(n, nullptr) << key.toStdString();
        tree.setCurrentItem(n);
    }

    ObjectiveTestStore objective;
    QString finance, invoices, team, ann, invoiceType, approve;
};

} // namespace

// The tree picks a folder and the field shows its id; the next time the operator makes a
// folder in the tree and picks it; a tree closed without a choice leaves the field as it was.
TEST_F(RoadObjectiveBrowse, TheTreePicksAFolderAndCreatesOneWhenAsked)
{
    indexWith({{1, finance + q(" || Finance"), QString()}});
    operatorActs = [&](QWidget& w) {
        auto& tree = dynamic_cast<ObjectiveBrowse_Form&>(w);
        select(*tree.tvwObjective, invoices);
        tree.cmdSelectFile->click();
    };
    browse(0);
    EXPECT_EQ(form->FieldValue(0), invoices);
    EXPECT_EQ(windowsShown, QStringList{q("ObjectiveBrowse_Form")});

    operatorActs = [&](QWidget& w) {
        auto& tree = dynamic_cast<ObjectiveBrowse_Form&>(w);
        select(*tree.tvwObjective, invoices);
        tree.mnuCreateFolder->trigger();
        tree.txtFolderName->setText(q("Paid"));
        tree.cmdCreateFolder->click();
        const QString made = objective.store.childId(invoices, q("Paid"));
        ASSERT_FALSE(made.isEmpty()) << "the folder was not made";
        select(*tree.tvwObjective, made);
        tree.cmdSelectFile->click();
    };
    browse(0);
    const QString paid = objective.store.childId(invoices, q("Paid"));
    ASSERT_FALSE(paid.isEmpty());
    EXPECT_EQ(form->FieldValue(0), paid);
    Objective::StoredObject folder;
    ASSERT_TRUE(objective.store.object(paid, &folder));
    EXPECT_EQ(folder.objectTypeId, q("dotdA12"));

    operatorActs = [&](QWidget& w) {
        auto& tree = dynamic_cast<ObjectiveBrowse_Form&>(w);
        select(*tree.tvwObjective, finance);
        tree.cmdClose->click();
    };
    browse(0);
    EXPECT_EQ(form->FieldValue(0), paid) << "a closed tree keeps the field";
    EXPECT_EQ(ObjectiveStore::callCount(q("ObjPBConnectObjective")), 1) << "the 7.0 log-on is kept";
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'|').toStdString();
    EXPECT_FALSE(Startup().IndexingBusy);
}

// The choosers pick a user, a group and a workflow; the fields show the ids and the packed
// workflow value.
TEST_F(RoadObjectiveBrowse, TheChoosersPickAUserAGroupAndAWorkflow)
{
    indexWith({{3, QString(), QString()}, {2, QString(), QString()}, {4, QString(), q("Invoice")}});
    operatorActs = [&](QWidget& w) {
        auto& chooser = dynamic_cast<ObjectiveGroupUserBrowse_Form&>(w);
        select(*chooser.tvwObjective, team);
        Q_EMIT chooser.tvwObjective->itemDoubleClicked(node(*chooser.tvwObjective, team), 0);
        select(*chooser.tvwObjective, ann);
        chooser.cmdSelectGroupUser->click();
    };
    browse(0);
    EXPECT_EQ(form->FieldValue(0), ann);

    operatorActs = [&](QWidget& w) {
        auto& chooser = dynamic_cast<ObjectiveGroupUserBrowse_Form&>(w);
        select(*chooser.tvwObjective, team);
        chooser.cmdSelectGroupUser->click();
    };
    browse(1);
    EXPECT_EQ(form->FieldValue(1), team);

    operatorActs = [&](QWidget& w) {
        auto& chooser = dynamic_cast<ObjectiveWorkflowBrowse_Form&>(w);
        ASSERT_EQ(chooser.Workflow_Combobox->currentText(), q("Approve Invoice")) << "the one type lists at once";
        chooser.SlipComment_Textbox->setText(q("Please approve"));
        chooser.Save_Button->click();
    };
    browse(2);
    EXPECT_EQ(form->FieldValue(2), approve + q(" ||  || invoice || Please approve"));
    EXPECT_EQ(windowsShown, (QStringList{q("ObjectiveGroupUserBrowse_Form"), q("ObjectiveGroupUserBrowse_Form"),
                                         q("ObjectiveWorkflowBrowse_Form")}));

    operatorActs = [&](QWidget& w) { dynamic_cast<ObjectiveWorkflowBrowse_Form&>(w).Cancel_Button->click(); };
    browse(2);
    EXPECT_EQ(form->FieldValue(2), approve + q(" ||  || invoice || Please approve")) << "a cancelled chooser keeps it";
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'|').toStdString();
}

// With Objective 6.3 the tree lists by search and the log-on ends with the browse; workflow
// browsing is refused with its message and the field keeps its value.
TEST_F(RoadObjectiveBrowse, Objective63BrowsesFoldersButNotWorkflows)
{
    indexWith({{1, QString(), QString()}, {4, QString(), QString()}}, q("6.3"));
    operatorActs = [&](QWidget& w) {
        auto& tree = dynamic_cast<ObjectiveBrowse_Form&>(w);
        select(*tree.tvwObjective, finance);
        Q_EMIT tree.tvwObjective->itemDoubleClicked(node(*tree.tvwObjective, finance), 0);
        select(*tree.tvwObjective, invoices);
        tree.cmdSelectFile->click();
    };
    browse(0);
    EXPECT_EQ(form->FieldValue(0), invoices);
    EXPECT_EQ(Objective63_Code::Library(), nullptr) << "the 6.3 log-on ends with the browse";

    operatorActs = {};
    form->setFieldValue(1, q("kept"));
    browse(1);
    EXPECT_EQ(form->FieldValue(1), q("kept"));
    EXPECT_EQ(prompts(), QStringList{q("Workflow browsing not available with Objective 6.3!")});
    EXPECT_EQ(windowsShown, QStringList{q("ObjectiveBrowse_Form")}) << "no workflow chooser under 6.3";
    EXPECT_EQ(Objective63_Code::Library(), nullptr);
}

// The folder tree opens on a folder whose children the library will not list, or one of
// which it will not give: the tree shows what it could read and the operator is told with the
// library's words, never shown a folder with fewer children as if that were all. Both versions.
TEST_F(RoadObjectiveBrowse, ARefusedListingOrChildOfTheTreeIsTold)
{
    ASSERT_FALSE(objective.store.addFolder(finance, q("Receipts")).isEmpty());
    struct Case
    {
        const char* version;
        const char* failing; // "" none
        int children;        // Finance's children the tree shows
        const char* told;    // how the box begins; "" none
    };
    const Case cases[] = {
        {"7.0", "", 2, ""},
        {"7.0", "ObjPBGetObjectChildren", 0, "The Objective library did not list the children of "},
        {"7.0", "ObjPBGetObjectAttr:1", 1, "The Objective library did not give 1 of the children of "},
        {"6.3", "", 2, ""},
        {"6.3", "ObjPBSearchObject2", 0, "The Objective search (any object) failed: "},
        {"6.3", "ObjPBGetObjectAttr:1", 1,
         "The Objective library did not give 1 of the 2 hits of its search (any object): "},
    };
    indexWith({{1, finance + q(" || Finance"), QString()}});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.failing);
        root->CurrentZDX()->setObjectiveVersion(QLatin1String(c.version));
        const qsizetype before = prompts().size();
        int shown = -1;
        operatorActs = [&](QWidget& w) {
            auto& tree = dynamic_cast<ObjectiveBrowse_Form&>(w);
            QTreeWidgetItem* top = node(*tree.tvwObjective, finance);
            shown = top ? top->childCount() : -1;
            tree.cmdClose->click();
        };
        ObjectiveStore::setFailingCall(QLatin1String(c.failing));
        browse(0);
        ObjectiveStore::setFailingCall(QString());
        EXPECT_EQ(shown, c.children);
        if (!*c.told) {
            EXPECT_EQ(prompts().size(), before) << prompts().join(u'|').toStdString();
            continue;
        }
        ASSERT_EQ(prompts().size(), before + 1) << prompts().join(u'|').toStdString();
        EXPECT_TRUE(prompts().last().startsWith(QLatin1String(c.told))) << prompts().last().toStdString();
        EXPECT_TRUE(prompts().last().contains(q("The Objective server refused"))) << prompts().last().toStdString();
    }
}

// A log-on the server refuses is told, no window opens and the field keeps its value.
TEST_F(RoadObjectiveBrowse, ARefusedLogOnOpensNoWindow)
{
    indexWith({{1, QString(), QString()}}, q("7.0"), q("wrong"));
    form->setFieldValue(0, q("kept"));
    browse(0);
    EXPECT_EQ(form->FieldValue(0), q("kept"));
    EXPECT_TRUE(windowsShown.isEmpty()) << windowsShown.join(u'|').toStdString();
    ASSERT_EQ(prompts().size(), 1);
    EXPECT_TRUE(prompts()[0].startsWith(q("Login error: "))) << prompts()[0].toStdString();
}
