// The QAS address look-up of the index panel as the operator uses it: a ZDX job whose field
// has the QAS look-up, a document loaded and F4 pressed, then the field's browse button. The
// address interface starts once, its search window (answered as the operator would) lists the
// addresses, and the field shows the picked address's lines joined by ", ". Closing the main
// window shuts the interface down, once, and only when a look-up started it; so does the
// close of a session that ends.

#include "connectors/qas/QAS_Code.h"
#include "forms/dms/QasSearchWindow.h"
#include "foundation/StartupGlobals.h"
#include "indexing/IndexingGlobals.h"
#include "mainwindow/Main_Form.h"
#include "output/ProfileGlobals.h"
#include "platform/dms/qas/QasStore.h"
#include "settings/RootSettings.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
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

class RoadQasLookup : public ProfileWindowTestBase
{
protected:
    void SetUp() override
    {
        ProfileWindowTestBase::SetUp();
        if (HasFatalFailure()) return;
        InstallQasSearchWindow(); // as start-up installs it
        QString error;
        ASSERT_TRUE(store.create(&error)) << error.toStdString();
        ASSERT_TRUE(store.addAddress({q("1 High St"), q("Springfield"), q("3000")}, &error)) << error.toStdString();
        ASSERT_TRUE(store.addAddress({q("22 Low Rd"), q("Shelbyville")}, &error));
        ASSERT_TRUE(store.makeCurrent(&error)) << error.toStdString();
        Qas::QasStore::resetCounts();
        QAS_Code::QAS_Terminate();
        Qas::QasStore::resetCounts();
    }
    void TearDown() override
    {
        QAS_Code::QAS_Terminate();
        Qas::QasStore::setFailingCall(QString());
        Indexing() = IndexingGlobals{};
        ProfileWindowTestBase::TearDown();
    }
    // A ZDX job whose ZDX has one field per QAS browse type given, a document loaded and the
    // first field processed.
    void indexWith(const QList<int>& browseTypes)
    {
        useSettings("\r\n[ZDX]\r\nZDXNames=\"Forms\"\r\nLastZDXName=\"Forms\"\r\n",
                    "IntegrationType=\"ZDX\"\r\nZDXName=\"Forms\"\r\nDefOutputDirectory=\"" + out.toUtf8() + "\"\r\n");
        Indexing() = IndexingGlobals{};
        Profiling().DocumentIndexed = false;
        Startup().FirstDocumentOfBatch = false;
        ZDX_Class& z = *root->CurrentZDX();
        for (const int type : browseTypes) {
            ASSERT_TRUE(z.Fields().AddNew(z.Fields().Count(), -1));
            ZDX_Field_Class& f = *z.Fields().item_index(z.Fields().Count() - 1);
            f.setName(QStringLiteral("Field %1").arg(z.Fields().Count()));
            f.setQAS_BrowseType(type);
        }
        loadBilevel(q("doc.tif"), seeds(1));
        QSignalSpy processed(form->indexPanel, &IndexPanel::fieldProcessed);
        pressProfile();
        ASSERT_TRUE(form->fraZDX->isVisibleTo(form.get()));
        ASSERT_TRUE(caughtOrWait(processed)) << "the first field was not processed";
    }
    void browse(int i)
    {
        QPushButton* button = form->indexPanel->cmdBrowseFolder[i];
        ASSERT_TRUE(button->isVisibleTo(form.get())) << "field " << i << " shows no browse button";
        button->click();
    }
    // A job with one QAS field, the field filled with the address "22 Low Rd, Shelbyville"
    // picked in the search window as answers answers it.
    void fillTheFieldWithAnAddress(TrimDialogAnswerer& answers)
    {
        ASSERT_NO_FATAL_FAILURE(indexWith({1}));
        answers.pick(q("22 Low Rd, Shelbyville"));
        ASSERT_NO_FATAL_FAILURE(browse(0));
        ASSERT_EQ(form->FieldValue(0), q("22 Low Rd, Shelbyville"));
    }

    TempFolder qas;
    Qas::QasStore store{qas.file(QStringLiteral("qas"))};
};

} // namespace

TEST_F(RoadQasLookup, ThePickedAddressFillsTheFieldAndTheInterfaceStartsOnce)
{
    indexWith({1});
    TrimDialogAnswerer answers;
    answers.pick(q("1 High St, Springfield, 3000"));
    browse(0);
    EXPECT_EQ(form->FieldValue(0), q("1 High St, Springfield, 3000"));
    EXPECT_EQ(answers.captions(), QStringList{q(QAS_Code::kQasWindowTitle)});
    EXPECT_EQ(answers.lastListed(), (QStringList{q("1 High St, Springfield, 3000"), q("22 Low Rd, Shelbyville")}));

    answers.cancel();
    browse(0);
    EXPECT_EQ(form->FieldValue(0), q("1 High St, Springfield, 3000")) << "a search without a pick keeps the value";
    EXPECT_EQ(answers.pending(), 0);
    EXPECT_EQ(Qas::QasStore::startups(), 1);
    EXPECT_EQ(Qas::QasStore::shutdowns(), 0) << "the interface stays started between look-ups";
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'|').toStdString();
}

TEST_F(RoadQasLookup, AnotherBrowseTypeStartsTheInterfaceButSearchesNothing)
{
    indexWith({2});
    TrimDialogAnswerer answers; // no answer queued: a search window would be cancelled and counted
    browse(0);
    EXPECT_TRUE(answers.captions().isEmpty());
    EXPECT_EQ(form->FieldValue(0), QString());
    EXPECT_EQ(Qas::QasStore::startups(), 1);
}

TEST_F(RoadQasLookup, AnInterfaceThatIsNotInstalledIsToldAndTheNextLookupTriesAgain)
{
    indexWith({1});
    ASSERT_TRUE(Qas::QasStore::unconfigure());
    browse(0);
    ASSERT_EQ(prompts().size(), 1);
    EXPECT_TRUE(prompts()[0].startsWith(q("QAS Initialise Error: "))) << prompts()[0].toStdString();
    EXPECT_FALSE(QAS_Code::QASStarted());

    // A start the interface refuses is only logged; the field keeps its value.
    ASSERT_TRUE(store.makeCurrent());
    Qas::QasStore::setFailingCall(q("QAProWV_UIStartup"));
    browse(0);
    EXPECT_EQ(prompts().size(), 1);
    EXPECT_FALSE(QAS_Code::QASStarted());
    EXPECT_EQ(Qas::QasStore::shutdowns(), 1) << "a failed start shuts down with its code";

    Qas::QasStore::setFailingCall(QString());
    TrimDialogAnswerer answers;
    answers.pick(q("22 Low Rd, Shelbyville"));
    browse(0);
    EXPECT_EQ(form->FieldValue(0), q("22 Low Rd, Shelbyville"));
}

// An address of which one line cannot be read is not written as if it were whole (the other
// lines joined): the field keeps its value and the operator is told which line is missing.
TEST_F(RoadQasLookup, AnAddressWithALineThatCannotBeReadIsNotWritten)
{
    TrimDialogAnswerer answers;
    ASSERT_NO_FATAL_FAILURE(fillTheFieldWithAnAddress(answers));

    const struct
    {
        int line; // 1-based: the line the interface cannot give
    } cases[] = {{1}, {2}, {3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const qsizetype before = prompts().size();
        Qas::QasStore::setFailingCall(q("QAProWV_UIGetResult"), c.line - 1, /*onlyOnce*/ true);
        answers.pick(q("1 High St, Springfield, 3000"));
        browse(0);
        EXPECT_EQ(form->FieldValue(0), q("22 Low Rd, Shelbyville")) << "the field keeps its value";
        ASSERT_EQ(prompts().size(), before + 1) << prompts().join(u'|').toStdString();
        EXPECT_EQ(prompts().last(), QStringLiteral("The address picked could not be read in full (line %1 of 3 is "
                                                   "missing); the field is unchanged.")
                                        .arg(c.line));
    }

    // Read whole, the same address is written.
    Qas::QasStore::setFailingCall(QString());
    answers.pick(q("1 High St, Springfield, 3000"));
    browse(0);
    EXPECT_EQ(form->FieldValue(0), q("1 High St, Springfield, 3000"));
}

// A search or a count the interface refuses is no "nothing picked": the operator is told which
// call failed, and the field keeps its value.
TEST_F(RoadQasLookup, ARefusedSearchIsToldAndTheFieldKeepsItsValue)
{
    TrimDialogAnswerer answers;
    ASSERT_NO_FATAL_FAILURE(fillTheFieldWithAnAddress(answers));

    const struct
    {
        const char* call;
        bool windowShown; // the search window comes up before the call fails
    } cases[] = {{"QAProWV_UISearch", false}, {"QAProWV_UIResultCount", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const qsizetype before = prompts().size();
        Qas::QasStore::setFailingCall(q(c.call));
        if (c.windowShown) answers.pick(q("1 High St, Springfield, 3000"));
        browse(0);
        Qas::QasStore::setFailingCall(QString());
        EXPECT_EQ(form->FieldValue(0), q("22 Low Rd, Shelbyville")) << "the field keeps its value";
        ASSERT_EQ(prompts().size(), before + 1) << prompts().join(u'|').toStdString();
        EXPECT_TRUE(prompts().last().startsWith(QStringLiteral("The address search failed (") + q(c.call)))
            << prompts().last().toStdString();
        EXPECT_TRUE(prompts().last().endsWith(QStringLiteral("; the field is unchanged.")));
    }
}

// Closing the main window is the last thing each of these does: each is a suite of its own.
class RoadQasClose : public RoadQasLookup
{
};
class RoadQasCloseUnused : public RoadQasLookup
{
};
class RoadQasEndSession : public RoadQasLookup
{
};

TEST_F(RoadQasClose, ClosingTheMainWindowShutsTheInterfaceDownOnce)
{
    indexWith({1});
    TrimDialogAnswerer answers;
    answers.pick(q("22 Low Rd, Shelbyville"));
    browse(0);
    ASSERT_TRUE(QAS_Code::QASStarted());
    form->close();
    EXPECT_EQ(Qas::QasStore::shutdowns(), 1);
    EXPECT_FALSE(QAS_Code::QASStarted());
}

TEST_F(RoadQasCloseUnused, ClosingWithoutALookupMakesNoCall)
{
    indexWith({1});
    form->close();
    EXPECT_EQ(Qas::QasStore::startups(), 0);
    EXPECT_EQ(Qas::QasStore::shutdowns(), 0);
}

// A session that ends (the program told to stop) closes the window without questions; the
// interface is shut down all the same.
TEST_F(RoadQasEndSession, AnEndingSessionShutsTheInterfaceDownToo)
{
    indexWith({1});
    TrimDialogAnswerer answers;
    answers.pick(q("22 Low Rd, Shelbyville"));
    browse(0);
    ASSERT_TRUE(QAS_Code::QASStarted());
    form->EndSession();
    EXPECT_EQ(Qas::QasStore::shutdowns(), 1);
    EXPECT_FALSE(QAS_Code::QASStarted());
}
