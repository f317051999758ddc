// The WorkSite browses of the index panel as the operator uses them: a ZDX job whose fields
// have a WorkSite browse type, a document loaded and F4 pressed, then the field's browse
// button. Type 1 shows the client's folder-browse window and the field gets the folder's id;
// types 2 to 4 show the lookup window over the ZDX's database and the field gets the id of
// the entry selected. Cancelling leaves the field as it was.

#include "forms/dms/WorkSite8XFolderBrowse.h"
#include "foundation/StartupGlobals.h"
#include "indexing/IndexingGlobals.h"
#include "mainwindow/Main_Form.h"
#include "output/ProfileGlobals.h"
#include "settings/RootSettings.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "support/ProfileWindowTestBase.h"
#include "support/StateWait.h"
#include "support/Text.h"
#include "support/WorkSiteTestStore.h"
#include "support/WorkSiteWindowAnswers.h"
#include "zdx/entry/IndexPanel.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace {

class RoadWorkSiteBrowse : public ProfileWindowTestBase
{
protected:
    void SetUp() override
    {
        ProfileWindowTestBase::SetUp();
        if (HasFatalFailure()) return;
        InstallWorkSiteClientWindows(); // as start-up installs it
        FillWorkSiteTestStore(store);
    }
    void TearDown() override
    {
        Indexing() = IndexingGlobals{};
        ProfileWindowTestBase::TearDown();
    }
    int answerModal(QWidget& window) override
    {
        shown << window.objectName();
        if (answers.empty()) return ProfileWindowTestBase::answerModal(window);
        const auto answer = std::move(answers.front());
        answers.pop_front();
        return answer(window);
    }

    struct FieldSetup
    {
        int browseType;
        const char* custom = "1";
        const char* parent = "0";
    };
    // A ZDX job whose ZDX connects to WSPROD as jsmith with one field per setup, a document
    // loaded and the first field processed.
    void indexWith(const QList<FieldSetup>& fields)
    {
        useSettings("\r\n[ZDX]\r\nZDXNames=\"Forms\"\r\nLastZDXName=\"Forms\"\r\n",
                    "IntegrationType=\"ZDX\"\r\nZDXName=\"Forms\"\r\nDefOutputDirectory=\"" + out.toUtf8() + "\"\r\n");
        Indexing() = IndexingGlobals{};
        Profiling().DocumentIndexed = false;
        Startup().FirstDocumentOfBatch = false;
        ZDX_Class& z = *root->CurrentZDX();
        z.setWorkSite8XServer(q("WSPROD"));
        z.setWorkSite8XUserid(q("jsmith"));
        z.setWorkSite8XPassword(q("s3cret"));
        z.setWorkSite8XDatabase(q("ACTIVE"));
        for (const FieldSetup& setup : fields) {
            ASSERT_TRUE(z.Fields().AddNew(z.Fields().Count(), -1));
            ZDX_Field_Class& f = *z.Fields().item_index(z.Fields().Count() - 1);
            f.setName(QStringLiteral("Field %1").arg(z.Fields().Count()));
            f.setWorkSite8XBrowseButtonType(setup.browseType);
            f.setWorkSite8XCustomAttribute(q(setup.custom));
            f.setWorkSite8XParentCustomAttribute(q(setup.parent));
        }
        loadBilevel(q("doc.tif"), seeds(1));
        QSignalSpy processed(panel(), &IndexPanel::fieldProcessed);
        pressProfile();
        ASSERT_TRUE(form->fraZDX->isVisibleTo(form.get()));
        ASSERT_TRUE(caughtOrWait(processed)) << "the first field was not processed";
    }
    IndexPanel* panel() { return form->indexPanel; }
    // The operator goes on to field i (Next) and presses its browse button.
    void browse(int i)
    {
        for (int step = 0; step < 8 && panel()->PanelFieldIndex() < i; ++step)
            panel()->NextZone_Button->click();
        ASSERT_EQ(panel()->PanelFieldIndex(), i);
        QPushButton* button = panel()->cmdBrowseFolder[i];
        ASSERT_TRUE(button->isVisibleTo(form.get())) << "field " << i << " shows no browse button";
        button->click();
    }
    // The next lookup window is answered so.
    void answerLookup(WorkSiteLookupAnswer& answer)
    {
        answers.push_back([&answer](QWidget& w) { return AnswerWorkSiteLookup(w, answer); });
    }

    TempFolder ws;
    WorkSite::WorkSiteStore store{ws.file(q("store"))};
    std::deque<std::function<int(QWidget&)>> answers;
    QStringList shown;
};

} // namespace

TEST_F(RoadWorkSiteBrowse, TheFolderBrowsePutsThePickedFoldersIdIntoTheField)
{
    indexWith({{1}});
    QString title;
    answers.push_back([&](QWidget& w) { return AnswerWorkSiteFolderBrowse(w, q("F101"), &title); });
    browse(0);
    EXPECT_EQ(form->FieldValue(0), q("F101"));
    EXPECT_EQ(title, q("Select a folder"));

    answers.push_back([](QWidget& w) { return AnswerWorkSiteFolderBrowse(w, QString()); });
    browse(0);
    EXPECT_EQ(form->FieldValue(0), q("F101")) << "a cancelled browse keeps the field";
    EXPECT_EQ(shown, (QStringList{q("WorkSite8XFolderBrowse_Dialog"), q("WorkSite8XFolderBrowse_Dialog")}));
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'|').toStdString();
    EXPECT_FALSE(Startup().IndexingBusy);
}

TEST_F(RoadWorkSiteBrowse, AFolderBrowseThatCannotConnectSaysSo)
{
    indexWith({{1}});
    root->CurrentZDX()->setWorkSite8XServer(q("NOPE"));
    browse(0);
    EXPECT_EQ(prompts(), QStringList{q("Failed to connect to the Worksite Server NOPE")});
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(form->FieldValue(0), QString());
}

TEST_F(RoadWorkSiteBrowse, TheLookupsFillTheirFieldsWithTheSelectedId)
{
    indexWith({{2, "1"}, {2, "2", "1"}, {3}, {4}});
    const QString product = QCoreApplication::applicationName();

    WorkSiteLookupAnswer client{QString(), q("Acme Ltd")};
    answerLookup(client);
    browse(0);
    EXPECT_EQ(form->FieldValue(0), q("C1"));
    EXPECT_EQ(client.caption, product + q(" - WorkSite Custom Attribute Lookup"));
    EXPECT_EQ(client.listed, (QStringList{q("Acme Ltd"), q("Bolt plc")})) << "a value with a blank id is left out";

    // The matter lists only the values under the client the first field holds.
    WorkSiteLookupAnswer matter{q("a"), q("Acme lease")};
    answerLookup(matter);
    browse(1);
    EXPECT_EQ(matter.listed, (QStringList{q("Acme merger"), q("Acme lease")}));
    EXPECT_EQ(form->FieldValue(1), q("M3"));

    WorkSiteLookupAnswer user{q("smith"), q("Jane Smith")};
    answerLookup(user);
    browse(2);
    EXPECT_EQ(user.caption, product + q(" - WorkSite User Lookup"));
    EXPECT_EQ(form->FieldValue(2), q("jsmith"));

    WorkSiteLookupAnswer documentClass{q("ab"), q("Cross class")};
    answerLookup(documentClass);
    browse(3);
    EXPECT_EQ(documentClass.caption, product + q(" - WorkSite Class Lookup"));
    EXPECT_EQ(documentClass.listed, (QStringList{q("Alpha class"), q("Cross class")}));
    EXPECT_EQ(form->FieldValue(3), q("XAB"));

    WorkSiteLookupAnswer cancelled{q("ab"), QString()};
    answerLookup(cancelled);
    browse(3);
    EXPECT_EQ(form->FieldValue(3), q("XAB")) << "Cancel keeps the field's value";
    EXPECT_TRUE(cancelled.selectEnabled);
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'|').toStdString();
}
