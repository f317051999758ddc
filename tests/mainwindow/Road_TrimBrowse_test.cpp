// The TRIM look-ups of the index panel as the operator uses them: a ZDX job whose fields
// have a TRIM look-up kind, a document loaded and F4 pressed, then the field's browse button.
// The look-up connects to the ZDX's TRIM database (the SDK stand-in's store), shows the SDK's
// pick-one list (answered as the operator would) or the Insert Action window, and the field
// shows what was chosen.

#include "connectors/TrimTestStore.h"
#include "connectors/trim_context/TRIM_Code.h"
#include "forms/dms/TrimClientWindows.h"
#include "foundation/StartupGlobals.h"
#include "indexing/IndexingGlobals.h"
#include "mainwindow/Main_Form.h"
#include "output/ProfileGlobals.h"
#include "settings/JobSettings_Class.h"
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

using TrimContext::TrimContextStore;

namespace {

class RoadTrimBrowse : public ProfileWindowTestBase
{
protected:
    void SetUp() override
    {
        ProfileWindowTestBase::SetUp();
        if (HasFatalFailure()) return;
        InstallTrimClientWindows(); // as start-up installs them
        ASSERT_TRUE(trim.seed());
        ASSERT_NE(trim.addRecord(q("File"), q("Accounts 2024"), q("ABC/123")), 0);
        ASSERT_NE(trim.addRecord(q("Document"), q("Scanned letter"), q("ELEC/1"),
                                 tmp.write(q("letter.tif"), "a stored document")),
                  0);
        QString error;
        ASSERT_TRUE(trim.store.addDatabase(q("TD"), q("Test Database"), &error)) << error.toStdString();
        ASSERT_NE(trim.store.addRecordType(q("TD"), q("Memo")), 0);
    }
    void TearDown() override
    {
        TRIM_Code::SetInsertActionWindow(nullptr);
        Indexing() = IndexingGlobals{};
        ProfileWindowTestBase::TearDown();
    }

    // A ZDX job whose ZDX (TRIM database databaseId) has one field per look-up kind given,
    // a document loaded and the first field processed.
    void indexWith(const QList<std::pair<int, QString>>& kindsAndLookupSets, const QString& databaseId = q("45"))
    {
        useSettings("\r\n[ZDX]\r\nZDXNames=\"Forms\"\r\nLastZDXName=\"Forms\"\r\n",
                    "IntegrationType=\"ZDX\"\r\nZDXName=\"Forms\"\r\nDefOutputDirectory=\"" + out.toUtf8() + "\"\r\n");
        Indexing() = IndexingGlobals{};
        Profiling().DocumentIndexed = false;
        Startup().FirstDocumentOfBatch = false;
        ZDX_Class& z = *root->CurrentZDX();
        z.setTRIMDatabaseName(databaseId);
        for (const auto& [kind, lookupSet] : kindsAndLookupSets) {
            ASSERT_TRUE(z.Fields().AddNew(z.Fields().Count(), -1));
            ZDX_Field_Class& f = *z.Fields().item_index(z.Fields().Count() - 1);
            f.setName(QStringLiteral("Field %1").arg(z.Fields().Count()));
            f.setTRIMBrowseButtonType(kind);
            f.setTRIMLookupSetName(lookupSet);
        }
        loadBilevel(q("doc.tif"), seeds(1));
        QSignalSpy processed(panel(), &IndexPanel::fieldProcessed);
        pressProfile();
        ASSERT_TRUE(form->fraZDX->isVisibleTo(form.get()));
        ASSERT_TRUE(caughtOrWait(processed)) << "the first field was not processed";
    }
    IndexPanel* panel() { return form->indexPanel; }
    // The operator presses the browse button of field i.
    void browse(int i)
    {
        QPushButton* button = panel()->cmdBrowseFolder[i];
        ASSERT_TRUE(button->isVisibleTo(form.get())) << "field " << i << " shows no browse button";
        button->click();
    }

    TrimTestStore trim;
};

} // namespace

// Kind 2 lists the database's records; a container the operator picks gives the field its
// number, a record with a document leaves the field as it was, and a cancelled list empties it.
TEST_F(RoadTrimBrowse, TheBrowseButtonPicksAContainerAndTheFieldShowsItsNumber)
{
    indexWith({{2, QString()}});
    TrimDialogAnswerer answers;
    answers.pick(q("ABC/123"));
    browse(0);
    EXPECT_EQ(form->FieldValue(0), q("ABC/123"));
    EXPECT_TRUE(answers.lastListed().contains(q("ELEC/1"))) << answers.lastListed().join(u'|').toStdString();
    EXPECT_EQ(Startup().ConnectedTRIMDatabase, q("45"));
    EXPECT_EQ(RequireSettings().CurrentJob()->TRIMDatabaseName(), q("45")) << "the job takes the ZDX's database";

    answers.pick(q("ELEC/1"));
    browse(0);
    EXPECT_EQ(form->FieldValue(0), q("ABC/123")) << "a record with a document is no container";

    answers.cancel();
    browse(0);
    EXPECT_EQ(form->FieldValue(0), QString());
    EXPECT_EQ(answers.pending(), 0);
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'|').toStdString();
    EXPECT_FALSE(Startup().IndexingBusy);
}

// Every kind writes its own text: a record's number, a record type, a classification's whole
// path, a location reference, a lookup item, a caveat, a level; a lookup set kind without a
// set name and kind 10 show nothing.
TEST_F(RoadTrimBrowse, EachKindWritesItsChoiceIntoTheField)
{
    const QString smithReference = q("Smith, John -lu ") + QString::number(trim.smith);
    const struct
    {
        int kind;
        QString lookupSet;
        QString picked; // the row chosen in the pick-one list; "" = no list shown
        QString value;  // what the field shows afterwards
    } cases[] = {
        {1, QString(), q("ELEC/1"), q("ELEC/1")},
        {3, QString(), q("File"), q("File")},
        {4, QString(), q("Administration - Finance"), q("Administration - Finance")},
        {5, QString(), q("Smith, John"), smithReference},
        {6, q("Colours"), q("Green"), q("Green")},
        {6, QString(), QString(), q("before")},
        {7, QString(), q("Staff Only"), q("Staff Only")},
        {8, QString(), q("Restricted"), q("Restricted")},
        {10, QString(), QString(), QString()},
    };
    QList<std::pair<int, QString>> fields;
    for (const auto& c : cases)
        fields << std::pair{c.kind, c.lookupSet};
    indexWith(fields);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.kind);
        // The operator walks on to the field: its browse button shows while it is in hand.
        if (i > 0) panel()->NextZone_Button->click();
        ASSERT_EQ(panel()->PanelFieldIndex(), i);
        form->setFieldValue(i, q("before"));
        TrimDialogAnswerer answers;
        if (!c.picked.isEmpty()) answers.pick(c.picked);
        browse(i);
        EXPECT_EQ(form->FieldValue(i), c.value);
        EXPECT_EQ(answers.captions().size(), c.picked.isEmpty() ? 0 : 1) << answers.captions().join(u'|').toStdString();
        EXPECT_EQ(answers.pending(), 0);
    }
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'|').toStdString();
}

// Record actions come from the Insert Action window: its text goes into the field, and a
// cancelled window empties it.
TEST_F(RoadTrimBrowse, ARecordActionComesFromTheInsertActionWindow)
{
    QStringList answers{q("Review || Smith, John -lu 1 || 1 || 2 || 3"), QString()};
    int shown = 0;
    TRIM_Code::SetInsertActionWindow([&](QWidget* owner) {
        ++shown;
        EXPECT_EQ(owner, form.get());
        return answers.takeFirst();
    });
    indexWith({{9, QString()}});
    browse(0);
    EXPECT_EQ(form->FieldValue(0), q("Review || Smith, John -lu 1 || 1 || 2 || 3"));
    browse(0);
    EXPECT_EQ(form->FieldValue(0), QString());
    EXPECT_EQ(shown, 2);
}

// The look-up connects to the ZDX's own database first; a database with one record type
// gives it without a list.
TEST_F(RoadTrimBrowse, TheZdxDatabaseIsConnectedFirstAndASingleRecordTypeNeedsNoList)
{
    ASSERT_TRUE(TRIM_Code::ConnectToTRIMDatabase(q("45"), false));
    indexWith({{3, QString()}}, q("TD"));
    TrimDialogAnswerer answers;
    browse(0);
    EXPECT_EQ(form->FieldValue(0), q("Memo"));
    EXPECT_TRUE(answers.captions().isEmpty()) << "no list for the one record type";
    ASSERT_NE(TRIM_Code::TRIMDatabase(), nullptr);
    EXPECT_EQ(TRIM_Code::TRIMDatabase()->id(), q("TD"));
    EXPECT_EQ(Startup().ConnectedTRIMDatabase, q("TD"));
}

// A connection dropped since the last look-up is made again; a database that cannot be
// reached is reported and the field keeps its value; a look-up that fails names its kind.
TEST_F(RoadTrimBrowse, LostUnreachableAndFailingLookUps)
{
    indexWith({{7, QString()}, {6, q("Sizes")}});
    form->setFieldValue(0, q("before"));
    {
        TrimDialogAnswerer answers;
        answers.pick(q("Staff Only"));
        browse(0);
        TrimContextStore::dropConnections();
        answers.pick(q("Staff Only"));
        form->setFieldValue(0, q("before"));
        browse(0);
        EXPECT_EQ(answers.pending(), 0);
    }
    EXPECT_EQ(form->FieldValue(0), q("Staff Only")) << "connected again and looked up";

    panel()->NextZone_Button->click();
    ASSERT_EQ(panel()->PanelFieldIndex(), 1);
    form->setFieldValue(1, q("kept"));
    browse(1);
    EXPECT_EQ(form->FieldValue(1), q("kept"));
    EXPECT_EQ(prompts(), QStringList{q("Fatal TRIM Error Searching For Lookup Set!")});

    QString error;
    ASSERT_TRUE(trim.store.setConnectRefused(q("45"), true, &error)) << error.toStdString();
    ASSERT_FALSE(TRIM_Code::ConnectToTRIMDatabase(q("45"), true));
    const qsizetype before = prompts().size();
    browse(1);
    EXPECT_EQ(form->FieldValue(1), q("kept"));
    // The refusal in the SDK's words, not as a client not started.
    const QString refused = q("Could not connect to TRIM database 45: The TRIM server refused the connection to "
                              "database 45");
    EXPECT_EQ(prompts().mid(before),
              (QStringList{q("Could not connect to the database. Ending session now.\r\n") + refused, refused}));
}
