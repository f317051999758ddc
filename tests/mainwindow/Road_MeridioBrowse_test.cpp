// The Meridio browses of the index panel as the operator uses them: a ZDX job of integration
// type MERIDIO whose fields browse categories, keywords or record containers (with the hidden
// " ID" partner field, or without one), a document loaded and F4 pressed, then the field's
// browse button. The module's windows list what the web services (over HTTPS on 127.0.0.1)
// hold; what the operator picks is written into the field and its partner.

#include "forms/dms/MeridioClientWindows.h"
#include "forms/dms/TrimClientWindows.h"
#include "foundation/StartupGlobals.h"
#include "indexing/IndexingGlobals.h"
#include "mainwindow/Main_Form.h"
#include "output/ProfileGlobals.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "support/MeridioDialogAnswers.h"
#include "support/MeridioTestServer.h"
#include "support/ProfileWindowTestBase.h"
#include "support/StateWait.h"
#include "support/Text.h"
#include "support/TrimDialogAnswers.h"
#include "zdx/entry/IndexPanel.h"

#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class RoadMeridioBrowse : public ProfileWindowTestBase
{
protected:
    void SetUp() override
    {
        ProfileWindowTestBase::SetUp();
        if (HasFatalFailure()) return;
        InstallMeridioClientWindows(); // as start-up installs them
        ASSERT_TRUE(server.start());
    }
    void TearDown() override
    {
        Indexing() = IndexingGlobals{};
        ProfileWindowTestBase::TearDown();
    }

    struct FieldKind
    {
        int browseType; // 1 category, 2 keywords, 3 containers
        bool partner;
    };
    // A ZDX job whose MERIDIO ZDX has one field per kind given (a partner " ID" field right
    // after each field that has one), a document loaded and the first field processed.
    void indexWith(const QList<FieldKind>& kinds, const QString& serverName = QString(), bool allowPlainHttp = false)
    {
        useSettings("\r\n[ZDX]\r\nZDXNames=\"Forms\"\r\nLastZDXName=\"Forms\"\r\n",
                    "IntegrationType=\"ZDX\"\r\nZDXName=\"Forms\"\r\nDefOutputDirectory=\"" + out.toUtf8() + "\"\r\n");
        Indexing() = IndexingGlobals{};
        Profiling().DocumentIndexed = false;
        Startup().FirstDocumentOfBatch = false;
        ZDX_Class& z = *root->CurrentZDX();
        z.setEDRMSIntegrationType(q("MERIDIO"));
        z.setMeridioServer(serverName.isNull() ? server.serverName() : serverName);
        z.setMeridioUser(MeridioTestServer::user());
        z.setMeridioPassword(MeridioTestServer::password());
        z.setMeridioAllowPlainHttp(allowPlainHttp);
        for (const FieldKind& kind : kinds) {
            const int32_t index = z.Fields().Count();
            ASSERT_TRUE(z.Fields().AddNew(index, -1));
            ZDX_Field_Class& f = *z.Fields().item_index(index);
            f.setName(QStringLiteral("Field %1").arg(index + 1));
            f.setMeridioBrowseType(kind.browseType);
            if (kind.partner) z.Fields().CreatePartnerIfNeeded(index);
            fieldOf.append(index);
        }
        loadBilevel(q("doc.tif"), seeds(1));
        QSignalSpy processed(panel(), &IndexPanel::fieldProcessed);
        pressProfile();
        ASSERT_TRUE(form->fraZDX->isVisibleTo(form.get()));
        ASSERT_TRUE(caughtOrWait(processed)) << "the first field was not processed";
    }
    IndexPanel* panel() { return form->indexPanel; }
    // The operator walks to the k-th field given to indexWith and presses its browse button.
    void browse(int k)
    {
        while (panel()->PanelFieldIndex() < fieldOf[k])
            panel()->NextZone_Button->click();
        ASSERT_EQ(panel()->PanelFieldIndex(), fieldOf[k]);
        QPushButton* button = panel()->cmdBrowseFolder[fieldOf[k]];
        ASSERT_TRUE(button->isVisibleTo(form.get())) << "field " << fieldOf[k] << " shows no browse button";
        button->click();
    }
    QString value(int k) { return form->FieldValue(fieldOf[k]); }
    QString partner(int k) { return form->FieldValue(fieldOf[k] + 1); }

    MeridioTestServer server;
    QList<int32_t> fieldOf; // the field index of each kind given
};

} // namespace

TEST_F(RoadMeridioBrowse, CategoryAndContainerWithAndWithoutPartner)
{
    indexWith({{1, true}, {3, true}, {1, false}, {3, false}});
    ASSERT_EQ(fieldOf, (QList<int32_t>{0, 2, 4, 5})) << "a partner field follows each field that has one";
    TrimDialogAnswerer answers;
    answers.pick(q("Finance")).pick(q("Board Minutes")).pick(q("Human Resources")).pick(q("Contracts 2026"));
    browse(0);
    EXPECT_EQ(value(0), q("Finance"));
    EXPECT_EQ(partner(0), q("7"));
    EXPECT_EQ(answers.lastListed(), (QStringList{q("Finance"), q("Human Resources")}));
    browse(1);
    EXPECT_EQ(value(1), q("Board Minutes"));
    EXPECT_EQ(partner(1), q("502"));
    EXPECT_EQ(answers.lastListed(), (QStringList{q("Board Minutes"), q("Contracts 2026")}));
    browse(2);
    EXPECT_EQ(value(2), q("8")) << "without a partner the field takes the id";
    browse(3);
    EXPECT_EQ(value(3), q("501"));
    EXPECT_EQ(answers.captions(), (QStringList{q("Meridio Categories"), q("Meridio Record Containers"),
                                               q("Meridio Categories"), q("Meridio Record Containers")}));
    EXPECT_EQ(answers.pending(), 0);

    // A cancelled window changes nothing.
    answers.cancel();
    browse(3);
    EXPECT_EQ(value(3), q("501"));
    // The windows' places are kept for the next time.
    EXPECT_GE(RequireSettings().MeridioLookupRight(), 0);
    EXPECT_GE(RequireSettings().MeridioBrowseRight(), 0);
    EXPECT_EQ(server.services.store().liveSessions(), 0) << "each browse logs off";
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'|').toStdString();
    EXPECT_FALSE(Startup().IndexingBusy);
}

TEST_F(RoadMeridioBrowse, KeywordsWithAPartnerKeepNamesAndEntriesWithoutOneTheIds)
{
    indexWith({{2, true}, {2, false}});
    MeridioKeywordAnswerer keywords;
    keywords.tick({q("Alpha"), q("Beta")});
    browse(0);
    // The picker lists by name; Alpha (12) comes before Beta (7).
    EXPECT_EQ(value(0), q("Alpha | Beta"));
    EXPECT_EQ(partner(0), q("Alpha:$:12|Beta:$:7"));

    // The partner's entries are ticked when the picker opens again.
    keywords.tick({q("Gamma")});
    browse(0);
    EXPECT_EQ(keywords.preselected().last(), (QStringList{q("Alpha"), q("Beta")}));
    EXPECT_EQ(value(0), q("Gamma"));
    EXPECT_EQ(partner(0), q("Gamma:$:30"));

    keywords.tick({q("Beta"), q("Gamma")});
    browse(1);
    EXPECT_EQ(keywords.preselected().last(), QStringList()) << "no partner, nothing preselected";
    EXPECT_EQ(value(1), q("7|30"));

    // Nothing picked, or cancelled: nothing changes.
    keywords.tick({});
    browse(1);
    keywords.cancel();
    browse(1);
    EXPECT_EQ(value(1), q("7|30"));
    EXPECT_EQ(keywords.pending(), 0);
    EXPECT_EQ(server.services.store().liveSessions(), 0);
}

TEST_F(RoadMeridioBrowse, APlainHttpServerIsRefusedUnlessTheZdxAllowsIt)
{
    MeridioTestServer plain;
    ASSERT_TRUE(plain.start(/*plain*/ true));
    indexWith({{1, true}}, q("http://") + plain.serverName());
    TrimDialogAnswerer answers;
    answers.pick(q("Finance"));
    browse(0);
    EXPECT_EQ(value(0), QString()) << "no window, nothing written";
    EXPECT_EQ(answers.pending(), 1);
    EXPECT_TRUE(plain.services.requests().isEmpty()) << "the log-on never left the workstation";
    ASSERT_EQ(prompts().size(), 1) << prompts().join(u'|').toStdString();
    EXPECT_TRUE(prompts()[0].contains(q("is plain HTTP"))) << prompts()[0].toStdString();

    root->CurrentZDX()->setMeridioAllowPlainHttp(true);
    browse(0);
    EXPECT_EQ(value(0), q("Finance"));
    EXPECT_EQ(partner(0), q("7"));
}

// The services refuse the log-on or the list: no window opens, nothing is written, and the
// operator is told with the services' reason, never left with a button that did nothing.
TEST_F(RoadMeridioBrowse, ARefusedLogOnOrListIsTold)
{
    indexWith({{1, true}, {3, true}});
    struct Case
    {
        const char* refused; // the services' call refused; "" none
        int k;               // the field browsed
        const char* told;    // how the box begins; "" none
    };
    const Case cases[] = {
        {"", 0, ""},
        {"Categories", 0, "The Meridio categories could not be listed: "},
        {"LogOn", 0, "Failed to connect to Meridio with  user name '"},
        {"Containers", 1, "The Meridio containers could not be listed: "},
        {"LogOn", 1, "Failed to connect to Meridio with  user name '"},
    }; // in field order: the operator walks forward
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.refused) + " " + std::to_string(c.k));
        form->setFieldValue(fieldOf[c.k], QString());
        const qsizetype before = prompts().size();
        server.services.failing().set(QString::fromLatin1(c.refused));
        TrimDialogAnswerer answers;
        answers.pick(c.k == 0 ? q("Finance") : q("Board Minutes"));
        browse(c.k);
        server.services.failing().clear();
        if (!*c.told) {
            EXPECT_EQ(answers.pending(), 0);
            EXPECT_EQ(prompts().size(), before) << prompts().join(u'|').toStdString();
            continue;
        }
        EXPECT_EQ(answers.pending(), 1) << "no window opens";
        EXPECT_EQ(value(c.k), QString()) << "nothing is written";
        ASSERT_EQ(prompts().size(), before + 1) << "the refusal was told to no one";
        EXPECT_TRUE(prompts().last().startsWith(QLatin1String(c.told))) << prompts().last().toStdString();
        EXPECT_TRUE(prompts().last().size() > qsizetype(qstrlen(c.told)) + 2)
            << "the services' reason is missing: " << prompts().last().toStdString();
    }
    EXPECT_EQ(server.services.store().liveSessions(), 0) << "each browse logs off";
}
