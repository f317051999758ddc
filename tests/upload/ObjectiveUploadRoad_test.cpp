// The Objective uploads as an administrator runs them: the real start on a fresh data folder
// from the shipped settings, Admin "&Upload", a new upload type made in the Upload Admin window
// (destination "Objective70" or "Objective63", the server and login, the mapping rows, the
// index file picked with the input-file box), Apply, then Run. Each row becomes a document of
// the library stand-in's store in the folder path its row names (made as needed), with its
// catalogue data and, under 7.0, a workflow; a row whose catalogue fails leaves nothing in
// Objective, and the upload type's "keep" box decides what happens to the local files.

#include "connectors/objective/Objective70_Code.h"
#include "forms/InputBox_Dialog.h"
#include "support/ObjectiveTestStore.h"
#include "support/RoadTest.h"
#include "support/TiffTestFiles.h"
#include "upload/admin/Upload_Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using Objective::ObjectiveStore;
using Objective::StoredObject;

namespace {

// Gives each test its own library store with one catalogue and one workflow, and the helpers that
// write an index file and drive the Upload Admin window.
class RoadObjectiveUpload : public RoadTest
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base class only returns from its own SetUp, so it has to be asked
        // for here before the store is used.
        RoadTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(objective.ok()) << objective.error().toStdString();
        // The field names must be the same as those the tests map, since a row's catalogue values
        // are later looked up by them.
        catalogue = objective.store.addCatalogue(QStringLiteral("Document Type Catalogue"),
                                                 {QStringLiteral("Invoice Number"), QStringLiteral("Client")});
        workflow = objective.store.addWorkflow(QStringLiteral("Approval"));
        // An empty id means that the store could not make the item, and the store's own error is
        // then shown.
        ASSERT_FALSE(catalogue.isEmpty() || workflow.isEmpty()) << objective.store.lastError().toStdString();
    }
    void TearDown() override
    {
        // The disconnect is called on the class, not on an object of the fixture, so nothing here
        // would end the connection by itself. It runs after every test, also after those that use
        // Objective63.
        Objective70_Code::DisconnectObjective70();
        RoadTest::TearDown();
    }

    // Chooses an entry as a user would. Qt does not send `activated` when code sets the index, so
    // the signal is sent by hand for whatever listens to it.
    static void pick(QComboBox* list, const QString& text)
    {
        const int index = list->findText(text);
        // Returns only from this helper; the caller goes on with the list unchanged, and the test
        // is marked as failed.
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
        Q_EMIT list->activated(index);
    }

    // The index file: column 1 the document, 2 the name, 3 the folder path, 4 the invoice
    // number, 5 the client (with a comma), 6 the workflow.
    QString writeIndex(int rows, const QString& folderOf, QHash<QString, QByteArray>* images)
    {
        QByteArray index;
        // Rows count from 1, so the number in a file name, a document name and an invoice number
        // is the row number that the tests use.
        for (int n = 1; n <= rows; ++n) {
            const QString name = QStringLiteral("docs/d%1.tif").arg(n);
            const QString document = picked.file(QStringLiteral("batch/") + name);
            // The folder has to exist before the image can be written into it.
            QDir().mkpath(QFileInfo(document).absolutePath());
            // The numbers differ from row to row, 41 and 81 for row 1 and 42 and 82 for row 2, so
            // that a file stored under the wrong row can be noticed by its bytes.
            EXPECT_TRUE(TiffTestFiles::writeBilevel(document, {40 + n, 80 + n}));
            (*images)[name] = TempFolder::read(document);
            // The year is 2020 plus the row number modulo 2: rows 1 and 3 go to 2021, rows 2 and 4
            // to 2020. Four rows thus share two folders, which shows whether a folder is made
            // again for a later row.
            const QStringList columns{name,
                                      QStringLiteral("Invoice %1").arg(n),
                                      folderOf + QString::number(2020 + n % 2),
                                      QStringLiteral("INV-%1").arg(n),
                                      QStringLiteral("Smith; John"),
                                      workflow + QStringLiteral(" || || Scan")};
            // The cells are joined with bare commas and no quotes, so a comma inside a cell would
            // shift the columns after it.
            index += columns.join(u',').toUtf8() + "\r\n";
        }
        return picked.write(QStringLiteral("batch/batch.txt"), index);
    }

    // Makes the upload type in the Upload Admin window and runs it; the status line after.
    template <typename Panel> QString runUploadType(Main_Form* main, const QString& destination, Panel panel)
    {
        // Stays empty if the window is never handled or Run is not enabled, and the caller's check
        // of the status then fails.
        QString status;
        // Both window handlers are set up before the menu item is used, because the windows are
        // worked from inside them. The name typed here also becomes the name of the log file.
        onWindow<InputBox_Dialog>([](InputBox_Dialog& box) {
            box.txtInput->setText(QStringLiteral("Into Objective"));
            box.accept();
        });
        onWindow<Upload_Form>([&](Upload_Form& w) {
            w.show();
            w.New_Button->click();
            // The destination is chosen before `panel` fills in the fields that belong to it.
            pick(w.cmbEDRMSType, destination);
            // With halting off, the rows after a failed one are still uploaded.
            w.chkHaltOnError->setChecked(false);
            // The index in the list is the column number: the first mapping row takes column 1,
            // the document, and the second takes column 2, the name. The panels therefore start
            // their own mapping at row 2.
            w.cmbInputFieldList[0]->setCurrentIndex(1);
            w.cmbInputFieldList[1]->setCurrentIndex(2);
            panel(w);
            // Has to be set before the browse button is clicked, as this is the file that the
            // input-file box is to give.
            files = {picked.file(QStringLiteral("batch/batch.txt"))};
            w.cmdInputBrowse->click();
            w.cmdApply->click();
            // Run must be enabled once Apply has been clicked. A failure here leaves only this
            // handler, not the test.
            ASSERT_TRUE(w.cmdRun->isEnabled());
            w.cmdRun->click();
            // Read inside the handler, while the window is at hand, and straight after the click,
            // so the run has to be over when the click returns.
            status = w.txtStatus->text();
        });
        EXPECT_TRUE(use(main->menus->Admin_MenuItem[3]));
        return status;
    }

    ObjectiveTestStore objective;
    QString catalogue;
    // The id of the workflow, which `writeIndex` puts at the front of column 6.
    QString workflow;
};

// Row i of a panel: the name (from the list, or typed), the type and the input column.
template <typename Names, typename Types>
void mapRow(Names& names, Types& types, Upload_Form& w, int i, const QString& name, const QString& type, int column)
{
    // A name that the list offers is selected; any other is typed into the box.
    if (names[i]->findText(name) >= 0)
        names[i]->setCurrentIndex(names[i]->findText(name));
    else
        names[i]->setEditText(name);
    // A type that is not in the list leaves the present choice as it is and reports nothing,
    // unlike `pick`.
    const int t = types[i]->findText(type);
    if (t >= 0) types[i]->setCurrentIndex(t);
    w.cmbInputFieldList[i]->setCurrentIndex(column);
}

} // namespace

// The failure is placed between good rows, so the test sees both that row 3 leaves nothing behind
// and that row 4 is still stored.
TEST_F(RoadObjectiveUpload, SevenDotZeroRowsGoIntoFoldersMadeAsNeededAndAFailedCatalogueLeavesNothing)
{
    const int rows = 4;
    const int failingRow = 3;
    QHash<QString, QByteArray> images;
    writeIndex(rows, QStringLiteral("\\Accounts\\"), &images);
    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    // Two catalogue fields a row: the first field of the failing row is refused.
    ObjectiveStore::setFailingCall(QStringLiteral("ObjPBSetCatFieldValue:%1").arg(2 * (failingRow - 1) + 1));
    const QString status = runUploadType(main, QStringLiteral("Objective70"), [&](Upload_Form& w) {
        w.txtObjective70Server->setText(QStringLiteral("Objective"));
        w.txtObjective70Port->setText(QStringLiteral("8008"));
        w.txtObjective70Userid->setText(QLatin1String(ObjectiveTestStore::kLogin));
        w.txtObjective70Password->setText(QLatin1String(ObjectiveTestStore::kPassword));
        w.txtObjective70DocType->setText(QStringLiteral("Document"));
        // With the box cleared, the local file of a stored row is deleted, while that of the
        // failed row has to stay.
        w.KeepUploadFile_CheckBox->setChecked(false);
        mapRow(w.cmbObjective70FieldName, w.cmbObjective70FieldType, w, 2, QStringLiteral("parent folder"),
               QStringLiteral("String"), 3);
        mapRow(w.cmbObjective70FieldName, w.cmbObjective70FieldType, w, 3, QStringLiteral("Invoice Number"),
               QStringLiteral("String"), 4);
        mapRow(w.cmbObjective70FieldName, w.cmbObjective70FieldType, w, 4, QStringLiteral("Client"),
               QStringLiteral("String"), 5);
        mapRow(w.cmbObjective70FieldName, w.cmbObjective70FieldType, w, 5, QStringLiteral("run workflow"),
               QStringLiteral("String"), 6);
    });
    EXPECT_EQ(status, QStringLiteral("Upload completed with errors."));
    EXPECT_EQ(complaints(), QStringList()) << "the window is on screen: the reasons go to the log";

    const QList<StoredObject> docs = objective.store.documents();
    // Three of the four rows are stored. The files and the workflow slips are counted as well,
    // since a document could be gone while its file or slip remained.
    ASSERT_EQ(docs.size(), rows - 1);
    EXPECT_EQ(objective.store.storedFiles().size(), rows - 1) << "the failed row's file is not in Objective";
    EXPECT_EQ(objective.store.slips().size(), rows - 1);
    for (int n = 1; n <= rows; ++n) {
        SCOPED_TRACE(n);
        const QString name = QStringLiteral("docs/d%1.tif").arg(n);
        const QString local = picked.file(QStringLiteral("batch/") + name);
        // Looked up by name, because the missing row shifts the positions of the documents after
        // it.
        auto found = std::find_if(docs.begin(), docs.end(), [&](const StoredObject& d) {
            return d.name == QStringLiteral("Invoice %1").arg(n);
        });
        if (n == failingRow) {
            EXPECT_EQ(found, docs.end());
            EXPECT_TRUE(QFileInfo::exists(local)) << "a failed row keeps its file";
            // There is no document for this row, so the checks below must not use `found`.
            continue;
        }
        ASSERT_NE(found, docs.end());
        EXPECT_EQ(found->parentId, objective.store.folderAt(QStringLiteral("\\Accounts\\%1").arg(2020 + n % 2)));
        EXPECT_EQ(found->catalogueValue(QStringLiteral("Invoice Number")), QStringLiteral("INV-%1").arg(n));
        EXPECT_EQ(found->catalogueValue(QStringLiteral("Client")), QStringLiteral("Smith; John"));
        // Compared with the bytes kept by `writeIndex`, as the local file no longer exists after
        // the run.
        EXPECT_EQ(TempFolder::read(found->storedFile), images.value(name));
        EXPECT_FALSE(QFileInfo::exists(local)) << "the run deletes a stored row's document";
    }
    EXPECT_EQ(objective.store.children(objective.store.folderAt(QStringLiteral("\\Accounts"))).size(), 2)
        << "each folder of the path is made once";

    // The log lies beside the index file and bears the name of the upload type.
    const QString log =
        QString::fromUtf8(TempFolder::read(picked.file(QStringLiteral("batch/Into Objective.log"))));
    EXPECT_EQ(log.count(QStringLiteral(" - upload completed")), rows - 1) << log.toStdString();
    // The reason must stand in the log once, with the row's document and the refused call, so the
    // failed row is neither repeated nor passed over.
    EXPECT_EQ(log.count(QStringLiteral("docs/d3.tif - Could not upload. Update Catalogue Data error: The Objective "
                                       "server refused the call ObjPBSetCatFieldValue")),
              1)
        << log.toStdString();
}

// The same road for the other destination, with the keep box ticked. The workflow column is in the
// index file but is not mapped to a field here.
TEST_F(RoadObjectiveUpload, SixDotThreeRowsKeepTheirFilesWhenTheUploadTypeSaysSo)
{
    const int rows = 2;
    QHash<QString, QByteArray> images;
    writeIndex(rows, QStringLiteral("\\Archive\\"), &images);
    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    const QString status = runUploadType(main, QStringLiteral("Objective63"), [&](Upload_Form& w) {
        w.txtObjective63Server->setText(QStringLiteral("Objective"));
        w.txtObjective63Port->setText(QStringLiteral("8008"));
        w.txtObjective63Userid->setText(QLatin1String(ObjectiveTestStore::kLogin));
        w.txtObjective63Password->setText(QLatin1String(ObjectiveTestStore::kPassword));
        w.txtObjective63DocType->setText(QStringLiteral("Document"));
        w.KeepUploadFile_CheckBox->setChecked(true);
        mapRow(w.cmbObjective63FieldName, w.cmbObjective63FieldType, w, 2, QStringLiteral("parent folder"),
               QStringLiteral("String"), 3);
        mapRow(w.cmbObjective63FieldName, w.cmbObjective63FieldType, w, 3, QStringLiteral("Invoice Number"),
               QStringLiteral("String"), 4);
        mapRow(w.cmbObjective63FieldName, w.cmbObjective63FieldType, w, 4, QStringLiteral("Client"),
               QStringLiteral("String"), 5);
    });
    EXPECT_EQ(status, QStringLiteral("Upload completed."));
    const QList<StoredObject> docs = objective.store.documents();
    // Stops the test on a wrong count, because the loop reads the documents by position.
    ASSERT_EQ(docs.size(), rows);
    for (int n = 1; n <= rows; ++n) {
        SCOPED_TRACE(n);
        // No row fails here, so document n - 1 is expected to be row n.
        const StoredObject& d = docs[n - 1];
        EXPECT_EQ(d.name, QStringLiteral("Invoice %1").arg(n));
        EXPECT_EQ(d.parentId, objective.store.folderAt(QStringLiteral("\\Archive\\%1").arg(2020 + n % 2)));
        EXPECT_EQ(d.catalogueValue(QStringLiteral("Invoice Number")), QStringLiteral("INV-%1").arg(n));
        EXPECT_EQ(d.catalogueValue(QStringLiteral("Client")), QStringLiteral("Smith; John"));
        EXPECT_TRUE(QFileInfo::exists(picked.file(QStringLiteral("batch/docs/d%1.tif").arg(n))))
            << "KeepUploadFile keeps the document";
    }
    // The two counts are compared with each other, so the test does not fix how many logins a run
    // may take.
    EXPECT_EQ(ObjectiveStore::callCount(QStringLiteral("ObjPBConnectObjective")),
              ObjectiveStore::callCount(QStringLiteral("ObjPBDisconnectObjective")))
        << "every 6.3 row ends logged off";
}

// A year folder that stands behind thousands of siblings (more than one children list of the
// library holds) is found and filed into: the run makes no second "2020" or "2021".
TEST_F(RoadObjectiveUpload, RowsGoIntoAnExistingFolderAmongThousandsOfSiblings)
{
    const int rows = 2;
    QStringList months;
    // Gives "Month 0001" to "Month 4200", names that cannot be mistaken for a year folder.
    for (int n = 1; n <= 4200; ++n)
        months << QStringLiteral("Month %1").arg(n, 4, 10, QLatin1Char('0'));
    const QString accounts = objective.store.addFolder(QStringLiteral("fA0"), QStringLiteral("Accounts"));
    ASSERT_EQ(objective.store.addFolders(accounts, months).size(), months.size())
        << objective.store.lastError().toStdString();
    // Added after the months, so that they stand behind them. The order matters too: 2020 is at
    // index 0 and 2021 at index 1.
    const QStringList years = objective.store.addFolders(accounts, {QStringLiteral("2020"), QStringLiteral("2021")});
    ASSERT_EQ(years.size(), 2);
    QHash<QString, QByteArray> images;
    writeIndex(rows, QStringLiteral("\\Accounts\\"), &images);
    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    // Only the parent folder is mapped, as this test is about finding the folder and checks no
    // catalogue data.
    const QString status = runUploadType(main, QStringLiteral("Objective70"), [&](Upload_Form& w) {
        w.txtObjective70Server->setText(QStringLiteral("Objective"));
        w.txtObjective70Port->setText(QStringLiteral("8008"));
        w.txtObjective70Userid->setText(QLatin1String(ObjectiveTestStore::kLogin));
        w.txtObjective70Password->setText(QLatin1String(ObjectiveTestStore::kPassword));
        w.txtObjective70DocType->setText(QStringLiteral("Document"));
        mapRow(w.cmbObjective70FieldName, w.cmbObjective70FieldType, w, 2, QStringLiteral("parent folder"),
               QStringLiteral("String"), 3);
    });
    EXPECT_EQ(status, QStringLiteral("Upload completed."));
    const QList<StoredObject> docs = objective.store.documents();
    ASSERT_EQ(docs.size(), rows);
    for (int n = 1; n <= rows; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(docs[n - 1].name, QStringLiteral("Invoice %1").arg(n));
        // Row 1 was written with 2021 and 1 % 2 picks index 1; row 2 was written with 2020 and
        // picks index 0. Comparing ids rather than names tells the existing folder from a new one
        // of the same name.
        EXPECT_EQ(docs[n - 1].parentId, years[n % 2]);
    }
    // The folders made for the setup do not count here, so the run itself must not have asked for
    // one.
    EXPECT_EQ(ObjectiveStore::callCount(QStringLiteral("ObjPBAddFolder")), 0);
    // 4200 months and two years make 4202 children, the same as before the run.
    EXPECT_EQ(objective.store.children(accounts).size(), months.size() + 2) << "no second year folder";
}
