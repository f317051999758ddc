// The DocuShare browse button of the index panel as the operator uses it: a ZDX job whose
// fields carry DocuShare options, a document loaded and F4 pressed, then the field's browse
// button. The browse logs on with the ZDX's DocuShare settings (the client stand-in's store),
// shows the client's collection chooser, the new-collection name box, the save-action window
// or the document picker (answered as the operator would), and the field shows the target
// text the upload writer reads.

#include "connectors/DocushareTestStore.h"
#include "forms/InputBox_Dialog.h"
#include "forms/dms/AppendToDocushareFile_Form.h"
#include "forms/dms/DocuShareClientWindows.h"
#include "forms/dms/DocuShareDialogs.h"
#include "forms/dms/DocuShareSaveAction_Form.h"
#include "foundation/StartupGlobals.h"
#include "indexing/IndexingGlobals.h"
#include "mainwindow/Main_Form.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "support/DocuShareClientAnswers.h"
#include "support/ProfileWindowTestBase.h"
#include "support/StateWait.h"
#include "support/Text.h"
#include "zdx/entry/IndexPanel.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The DocuShare options of one field.
struct DsOptions
{
    // Every option starts off, so a test names only the ones it turns on. Designated initialisers
    // must follow this member order, hence .prepend before .append in the last test.
    bool browseFolder = false, prepend = false, append = false, createFolder = false, replace = false;
};

// A test calls indexWith to reach the first field, queues what the operator will answer, and then
// calls browse. Answers come from two places: answerModal below serves the name box, the
// save-action window and the picker, while a DocuShareClientAnswerer made in the test serves the
// client's collection chooser.
class RoadDocuShareBrowse : public ProfileWindowTestBase
{
protected:
    void SetUp() override
    {
        ProfileWindowTestBase::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the check is
        // needed to stop here as well.
        if (HasFatalFailure()) return;
        InstallDocuShareClientWindows(); // as start-up installs them
        InstallDocuShareWindows();
        ASSERT_TRUE(ds.seed());
    }
    void TearDown() override
    {
        // The indexing state is global and outlives the fixture, so it goes back to its defaults
        // before the base takes the window down.
        Indexing() = IndexingGlobals{};
        ProfileWindowTestBase::TearDown();
    }
    // Picks the answer by the window's type and works the window's own controls, so their click
    // handlers run as they would for the operator. A window of another type is rejected.
    int answerModal(QWidget& window) override
    {
        if (auto* box = qobject_cast<InputBox_Dialog*>(&window)) {
            inputTitles << box->windowTitle();
            // With no name queued the box is cancelled. Otherwise each box uses up one name, so
            // several browses can be queued in order.
            if (newCollectionNames.isEmpty()) return QDialog::Rejected;
            box->txtInput->setText(newCollectionNames.takeFirst());
            box->accept();
            return QDialog::Accepted;
        }
        if (auto* actions = qobject_cast<DocuShareSaveAction_Form*>(&window)) {
            ++saveActionWindows;
            // A negative choice presses Cancel. Any other value is used directly as an index into
            // the option buttons, so it must be one the window has.
            if (chosenAction < 0) {
                actions->Cancel_Button->click();
            } else {
                actions->SaveAction_OptionButton[chosenAction]->setChecked(true);
                actions->Next_Button->click();
            }
            return actions->result();
        }
        if (auto* picker = qobject_cast<AppendToDocushareFile_Form*>(&window)) {
            pickerCaptions << picker->windowTitle();
            // This opens the collection chooser from inside the picker, so a test must have queued
            // a chooser answer before it browses. The loop below reads the contents list as soon
            // as the click returns.
            picker->cmdDSBrowseFolder->click();
            for (int i = 0; i < picker->lstDSFolderContents->count(); ++i) {
                // An entry's text goes on after the title, so the title is matched together with
                // the space behind it: "Plan.tif" does not match an entry starting "Plan.tiff".
                // The empty check keeps a cleared title from matching an entry that starts with a
                // space.
                if (!pickedTitle.isEmpty() && picker->lstDSFolderContents->item(i)->text().startsWith(pickedTitle + u' ')) {
                    picker->lstDSFolderContents->setCurrentRow(i);
                    // Setting the current row from code does not emit itemClicked, so the signal
                    // is sent by hand for the picker to see a click.
                    Q_EMIT picker->lstDSFolderContents->itemClicked(picker->lstDSFolderContents->item(i));
                    picker->cmdSelectFile->click();
                    return picker->result();
                }
            }
            // Reached when the title is empty or no entry has it. A misspelt title therefore shows
            // up only in the test's later expectations, not as a failure here.
            picker->cmdClose->click();
            return picker->result();
        }
        return QDialog::Rejected;
    }

    // A ZDX job whose ZDX logs on as user with password, one field per options given, a
    // document loaded and the first field processed.
    void indexWith(const QList<DsOptions>& fields, const QString& user = q("alice"),
                   const QString& password = q("secret"))
    {
        // These settings name "Forms" as the last ZDX used and must be in place before
        // CurrentZDX() is asked for below.
        useSettings("\r\n[ZDX]\r\nZDXNames=\"Forms\"\r\nLastZDXName=\"Forms\"\r\n",
                    "IntegrationType=\"ZDX\"\r\nZDXName=\"Forms\"\r\nDefOutputDirectory=\"" + out.toUtf8() + "\"\r\n");
        Indexing() = IndexingGlobals{};
        Profiling().DocumentIndexed = false;
        Startup().FirstDocumentOfBatch = false;
        ZDX_Class& z = *root->CurrentZDX();
        z.setDocuShareServerURL(DocushareTestStore::kAddress);
        z.setDocuShareUserid(user);
        z.setDocuSharePassword(password);
        for (const DsOptions& o : fields) {
            // The new field goes in at the end, so it is the item at Count() - 1 afterwards. The
            // name uses the count after adding: the field at index 0 is "Field 1".
            ASSERT_TRUE(z.Fields().AddNew(z.Fields().Count(), -1));
            ZDX_Field_Class& f = *z.Fields().item_index(z.Fields().Count() - 1);
            f.setName(QStringLiteral("Field %1").arg(z.Fields().Count()));
            f.setBrowseDocushareFolder(o.browseFolder);
            f.setPrependDocushareFile(o.prepend);
            f.setAppendDocushareFile(o.append);
            f.setCreateDocushareFolder(o.createFolder);
            f.setReplaceDocushareFile(o.replace);
        }
        loadBilevel(q("doc.tif"), seeds(1));
        // The spy is made before the key is pressed, because the signal may already come during
        // the press; caughtOrWait accepts it either way.
        QSignalSpy processed(panel(), &IndexPanel::fieldProcessed);
        pressProfile();
        ASSERT_TRUE(form->fraZDX->isVisibleTo(form.get()));
        ASSERT_TRUE(caughtOrWait(processed)) << "the first field was not processed";
    }
    IndexPanel* panel() { return form->indexPanel; }
    void browse(int i)
    {
        // The index counts fields from 0. A failed ASSERT here leaves only this helper and the
        // test carries on after it.
        QPushButton* button = panel()->cmdBrowseFolder[i];
        ASSERT_TRUE(button->isVisibleTo(form.get())) << "field " << i << " shows no browse button";
        button->click();
    }
    JobSettings_Class& job() { return *RequireSettings().CurrentJob(); }

    DocushareTestStore ds;
    QStringList newCollectionNames;
    QStringList inputTitles;
    // The save-action window's answer (-1: Cancel), the picker's title ("" closes it).
    int chosenAction = -1;
    // Counts over the whole test and is not reset between browses, as is pickerCaptions below;
    // later expectations are therefore totals.
    int saveActionWindows = 0;
    QString pickedTitle;
    QStringList pickerCaptions;
};

} // namespace

TEST_F(RoadDocuShareBrowse, ACollectionChosenInTheClientsChooserBecomesTheFieldsTarget)
{
    indexWith({DsOptions{.browseFolder = true}});
    DocuShareClientAnswerer client;
    client.choose({q("Projects"), q("Alpha")});
    browse(0);
    // A collection target is the title, " -cf " and the collection's handle.
    EXPECT_EQ(form->FieldValue(0), QStringLiteral("Alpha -cf %1").arg(ds.alpha));
    EXPECT_EQ(job().LastDocuShareBrowseAction(), 0);
    EXPECT_EQ(job().DocuShareServerURL(), DocushareTestStore::kAddress) << "the job takes the ZDX's address";
    EXPECT_EQ(Startup().DocuShareUserName, q("alice"));
    EXPECT_EQ(client.lastRoots(), QStringList{q("Projects")});

    // A cancelled chooser leaves the field as it was.
    client.cancel();
    browse(0);
    EXPECT_EQ(form->FieldValue(0), QStringLiteral("Alpha -cf %1").arg(ds.alpha));
    // Nothing pending shows that the chooser did open the second time and took the cancel, so the
    // unchanged field is not just a browse that never ran.
    EXPECT_EQ(client.pending(), 0);
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'|').toStdString();
    EXPECT_FALSE(panel()->mbLastZDXWasDSBrowseButton);
    EXPECT_FALSE(Startup().IndexingBusy);
}

TEST_F(RoadDocuShareBrowse, ANewCollectionIsMadeUnlessOneOfThatNameIsThere)
{
    indexWith({DsOptions{.createFolder = true}});
    DocuShareClientAnswerer client;
    // A name that matches Alpha in another case reuses it.
    client.choose({q("Projects")});
    newCollectionNames = {q("ALPHA")};
    browse(0);
    // The field takes the stored title "Alpha", not the "ALPHA" that was typed, together with the
    // existing handle.
    EXPECT_EQ(form->FieldValue(0), QStringLiteral("Alpha -cf %1").arg(ds.alpha));
    EXPECT_EQ(inputTitles, QStringList{q("Create A DocuShare Folder")});

    client.choose({q("Projects")});
    newCollectionNames = {q("Beta")};
    browse(0);
    // The lookup is limited to children of Projects, so a collection made elsewhere would give 0
    // and fail below.
    const int32_t beta = ds.store.handleByTitle(DocushareTestStore::kAddress, q("Beta"), ds.projects);
    ASSERT_NE(beta, 0) << "the new collection is made under the chosen one";
    EXPECT_EQ(form->FieldValue(0), QStringLiteral("Beta -cf %1").arg(beta));

    // A blank name makes nothing.
    client.choose({q("Projects")});
    newCollectionNames = {q("  ")};
    browse(0);
    // The two are Alpha and the Beta made above; a third would mean that the blank name was filed.
    EXPECT_EQ(ds.store.children(DocushareTestStore::kAddress, ds.projects).size(), 2);
    EXPECT_EQ(form->FieldValue(0), QStringLiteral("Beta -cf %1").arg(beta));
    EXPECT_EQ(client.pending(), 0);
}

TEST_F(RoadDocuShareBrowse, TheBrowseLogsOnAsTheZdxsUserNotOnAnEarlierSession)
{
    indexWith({DsOptions{.browseFolder = true}}, q("bob"), q("wrong"));
    // Alice's session is open at the same address.
    ASSERT_EQ(Docushare_Code::CheckConnection(DocushareTestStore::kAddress, q("alice"), q("secret")),
              Docushare_Code::Connection::Ready);
    DocuShareClientAnswerer client;
    client.choose({q("Projects"), q("Alpha")});
    browse(0);
    EXPECT_EQ(form->FieldValue(0), QString());
    // Both messages are expected in this order: first the logon's own result, then the browse
    // giving up. Reusing Alice's open session would have shown neither.
    EXPECT_EQ(prompts(), (QStringList{q("Set Name and Address Logon failed with result: 1"),
                                      q("Unable to connect to the server")}));
    EXPECT_EQ(client.pending(), 1) << "no chooser without a logon";
}

TEST_F(RoadDocuShareBrowse, WithoutTheClientTheOperatorIsTold)
{
    indexWith({DsOptions{.browseFolder = true}});
    // Taken away only after the document is indexed, so it is the browse itself that finds no
    // client.
    EXPECT_TRUE(DocuShare::DocuShareStore::unconfigure());
    browse(0);
    EXPECT_EQ(prompts(), QStringList{q("Docushare Windows Client Software is not installed")});
    EXPECT_EQ(form->FieldValue(0), QString());
}

TEST_F(RoadDocuShareBrowse, APickedDocumentBecomesAReplaceTarget)
{
    // The title holds " - " on purpose, the same separator that the switch replaces in the entry's
    // text.
    const int32_t stored = ds.addDocument(ds.alpha, bilevelTiff(q("stored.tif"), seeds(1)), q("Plan - 2024.tif"));
    ASSERT_NE(stored, 0);
    indexWith({DsOptions{.replace = true}});
    DocuShareClientAnswerer client;

    client.choose({q("Projects"), q("Alpha")});
    pickedTitle = q("Plan - 2024.tif");
    browse(0);
    // The switch replaces every " - ": the writer takes the handle after the last one.
    EXPECT_EQ(form->FieldValue(0), QStringLiteral("Plan -rf 2024.tif -rf %1").arg(stored));
    EXPECT_EQ(saveActionWindows, 0) << "one option needs no choice";
    EXPECT_EQ(pickerCaptions, QStringList{q("Select DocuShare File to Replace:")});
    // Reads the text back to show that the extra switch does no harm: if the handle were 7, "Plan
    // -rf 2024.tif -rf 7" gives Replace and "7", not "2024.tif".
    const Docushare_Code::Target target = Docushare_Code::ParseTarget(form->FieldValue(0));
    EXPECT_EQ(target.kind, Docushare_Code::TargetKind::Replace);
    EXPECT_EQ(target.handle, QString::number(stored));

    // A closed picker empties the field.
    client.choose({q("Projects"), q("Alpha")});
    pickedTitle.clear();
    browse(0);
    // Unlike a cancelled chooser, which keeps the earlier target, closing the picker clears it.
    EXPECT_EQ(form->FieldValue(0), QString());
    EXPECT_EQ(client.pending(), 0);
}

TEST_F(RoadDocuShareBrowse, TheSaveActionWindowChoosesBetweenTheFieldsOptions)
{
    const int32_t stored = ds.addDocument(ds.alpha, bilevelTiff(q("stored.tif"), seeds(1)), q("Plan.tif"));
    ASSERT_NE(stored, 0);
    // Two options on one field are what bring up the save-action window.
    indexWith({DsOptions{.prepend = true, .append = true}});
    DocuShareClientAnswerer client;

    client.choose({q("Projects"), q("Alpha")});
    pickedTitle = q("Plan.tif");
    // Button 2 is the append choice, as the caption, the recorded action and the -af switch below
    // confirm.
    chosenAction = 2;
    browse(0);
    EXPECT_EQ(saveActionWindows, 1);
    EXPECT_EQ(job().LastDocuShareBrowseAction(), 2);
    EXPECT_EQ(pickerCaptions, QStringList{q("Select DocuShare File to Append To:")});
    EXPECT_EQ(form->FieldValue(0), QStringLiteral("Plan.tif -af %1").arg(stored));

    // Cancel in the save-action window: nothing else happens.
    chosenAction = -1;
    // No chooser answer is queued this time, since the cancel comes before a collection is asked
    // for.
    browse(0);
    EXPECT_EQ(saveActionWindows, 2);
    // The cancel is recorded as -1 over the earlier 2, although the field keeps its append target.
    EXPECT_EQ(job().LastDocuShareBrowseAction(), -1);
    // Still the one caption from the first browse, so the picker did not open again.
    EXPECT_EQ(pickerCaptions.size(), 1);
    EXPECT_EQ(form->FieldValue(0), QStringLiteral("Plan.tif -af %1").arg(stored));
    EXPECT_EQ(client.pending(), 0);
}
