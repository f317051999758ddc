// The Hummingbird DM upload as an administrator runs it: the real start on a fresh data
// folder from the shipped settings, Admin "&Upload", a new upload type made in the Upload
// Admin window (destination HummingbirdDM, its application id and mapping rows, the index file
// picked with the input-file box), Apply, then Run. Each row arrives in the library of the DM
// client stand-in as a document with its attributes and its file, or fails with its reason in
// the upload log.

#include "forms/InputBox_Dialog.h"
#include "platform/dms/hummingbird/HummingbirdDmStore.h"
#include "support/RoadTest.h"
#include "support/TiffTestFiles.h"
#include "upload/admin/Upload_Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using HummingbirdDm::HummingbirdDmStore;
using HummingbirdDm::StoredDocument;

namespace {

// Each test writes its index file and images, starts the program and calls setUpAndRun, which
// drives the Upload Admin window through handlers. The test passes in what to do once the new type
// is applied, and later compares three results: the documents in the store, the upload log, and
// the status text read while the window was open. The store is opened by SetUp in a folder apart
// from the batch files.
class RoadHummingbirdUpload : public RoadTest
{
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        // An ASSERT that fails in the base SetUp leaves only that function, so this one has to
        // stop by itself.
        if (HasFatalFailure()) return;
        QString error;
        // The order matters: the store must exist before a library is added, and the library
        // before it is made current.
        ASSERT_TRUE(store.create(&error)) << error.toStdString();
        ASSERT_TRUE(store.addLibrary(QStringLiteral("DOCSLIB"), &error)) << error.toStdString();
        ASSERT_TRUE(store.makeCurrent(QStringLiteral("DOCSLIB"), QStringLiteral("SCANNER"), &error))
            << error.toStdString();
    }
    // The failing call is static state that outlives the test. Clearing it here as well keeps a
    // test that stopped half way from breaking the next one.
    void TearDown() override
    {
        HummingbirdDmStore::setFailingCall(QString());
        RoadTest::TearDown();
    }

    // Chooses an entry as the operator would. setCurrentIndex does not raise activated, which Qt
    // keeps for choices by the user, so it is emitted by hand for the form's handlers to run. A
    // text that is not in the list gives index -1 and fails here instead of silently clearing the
    // choice.
    static void pick(QComboBox* list, const QString& text)
    {
        const int index = list->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
        Q_EMIT list->activated(index);
    }
    // Mapping row i of the Hummingbird DM panel, fed by input column `column`.
    static void mapRow(Upload_Form& w, int i, const QString& name, const QString& type, const QString& length,
                       bool mandatory, int column)
    {
        // The field name is typed in as free text; the type has to be one of the list's entries
        // and so goes through pick.
        w.cmbPowerDOCSFieldName[i]->setEditText(name);
        pick(w.cmbPowerDOCSFieldType[i], type);
        w.txtPowerDOCSFieldLength[i]->setText(length);
        w.chkPowerDOCSFieldMandatory[i]->setChecked(mandatory);
        // Entry n of this list is input column n, so the first entry, 0, is not a column.
        w.cmbInputFieldList[i]->setCurrentIndex(column);
    }
    // A new upload type "Into The Library" sending to the DM library: the document in column
    // 1, the title in column 2, AUTHOR_ID in 3, a Boolean in 4, a dd.mm.yyyy date in 5 and a
    // mandatory reference in 6. Run over the index file as often as `runs` says.
    void setUpAndRun(Main_Form* main, const QString& indexFile, bool haltOnError,
                     const std::function<void(Upload_Form&)>& runs)
    {
        // Both handlers have to be in place before the menu item at the end is used, because the
        // windows open from there. This one answers the request for a name that the New button
        // raises.
        onWindow<InputBox_Dialog>([](InputBox_Dialog& box) {
            box.txtInput->setText(QStringLiteral("Into The Library"));
            box.accept();
        });
        onWindow<Upload_Form>([&](Upload_Form& w) {
            w.show(); // on screen, as the modal window is for the operator
            w.New_Button->click();
            // Shows that the typed name became the current type; without it the values below would
            // go into another one.
            ASSERT_EQ(w.cmbUploadTypes->currentText(), QStringLiteral("Into The Library"));
            pick(w.cmbEDRMSType, QStringLiteral("HummingbirdDM"));
            w.txtPowerDOCSAPP_ID->setText(QStringLiteral("IMAGING"));
            w.chkHaltOnError->setChecked(haltOnError);
            // Rows 0 and 1 are the fixed ones, document and title, and need nothing but their
            // column. The free mapping rows start at 2, so here row i takes column i + 1.
            w.cmbInputFieldList[0]->setCurrentIndex(1);
            w.cmbInputFieldList[1]->setCurrentIndex(2);
            mapRow(w, 2, QStringLiteral("AUTHOR_ID"), QStringLiteral("String"), QStringLiteral("20"), false,
                   3);
            mapRow(w, 3, QStringLiteral("APPROVED"), QStringLiteral("Boolean"), QStringLiteral("1"), false,
                   4);
            mapRow(w, 4, QStringLiteral("INVOICE_DATE"), QStringLiteral("Date"), QStringLiteral("10"), false,
                   5);
            mapRow(w, 5, QStringLiteral("REFERENCE"), QStringLiteral("String"), QStringLiteral("20"), true,
                   6);
            // The answer the file box will give. It has to be set before the Browse button is
            // clicked.
            files = {indexFile};
            w.cmdInputBrowse->click();
            ASSERT_EQ(w.txtInputFile->text(), indexFile);
            // Run comes after Apply. A click on a disabled button does nothing in Qt, so a Run
            // that stayed disabled would otherwise look like an upload without any result.
            w.cmdApply->click();
            ASSERT_TRUE(w.cmdRun->isEnabled());
            runs(w);
        });
        // Returns after the handlers have done their work, which is why callers may read the
        // variables that their lambda filled.
        ASSERT_TRUE(use(main->menus->Admin_MenuItem[3]));
        // Had the window not opened, none of the checks in its handler would have run and the test
        // could pass without them.
        ASSERT_TRUE(modals.contains(QStringLiteral("Upload_Form")));
    }
    // The log is named after the upload type and lies in the folder of the index file.
    QString uploadLog() const
    {
        return QString::fromUtf8(TempFolder::read(picked.file(QStringLiteral("batch/Into The Library.log"))));
    }

    TempFolder dm;
    // Takes its path from dm, so dm must stay declared first.
    HummingbirdDmStore store{dm.file(QStringLiteral("store"))};
};

} // namespace

// Four rows in one run: a and b are good, c has a blank mandatory reference and d a Boolean of
// "No". Halt on Error is off, so row d is still tried after c has failed.
TEST_F(RoadHummingbirdUpload, EachRowBecomesALibraryDocumentWithItsValuesAndItsFile)
{
    const QList<QStringList> rows = {
        {QStringLiteral("docs/a.tif"), QStringLiteral("Invoice 42"), QStringLiteral("AJONES"),
         QStringLiteral("True"), QStringLiteral("05.11.2024"), QStringLiteral("R-1")},
        {QStringLiteral("docs/b.tif"), QStringLiteral("Invoice 43"), QStringLiteral("BLEE"),
         QStringLiteral("0"), QStringLiteral("31.12.2023"), QStringLiteral("R-2")},
        {QStringLiteral("docs/c.tif"), QStringLiteral("Invoice 44"), QStringLiteral("CKIM"),
         QStringLiteral("1"), QStringLiteral("01.02.2024"), QString()},
        {QStringLiteral("docs/d.tif"), QStringLiteral("Invoice 45"), QStringLiteral("DWU"),
         QStringLiteral("No"), QStringLiteral("01.02.2024"), QStringLiteral("R-4")},
    };
    QByteArray index;
    QHash<QString, QByteArray> images;
    for (int i = 0; i < rows.size(); ++i) {
        const QString document = picked.file(QStringLiteral("batch/") + rows[i][0]);
        QDir().mkpath(QFileInfo(document).absolutePath());
        // The numbers change with the row, 40 and 80 for the first, 41 and 81 for the second, so
        // that an image stored under the wrong row does not go unnoticed.
        ASSERT_TRUE(TiffTestFiles::writeBilevel(document, {40 + i, 80 + i}));
        // Kept by title, because the title is what a stored document is matched by below. The
        // bytes are read before the run, so the comparison does not depend on the file still being
        // there afterwards.
        images[rows[i][1]] = TempFolder::read(document);
        // A plain join will do, as no value holds a comma. Row c has an empty last value and so
        // ends in a comma, which keeps its sixth column present but blank.
        index += rows[i].join(u',').toUtf8() + "\r\n";
    }
    const QString indexFile = picked.write(QStringLiteral("batch/batch.txt"), index);

    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    QString status;
    setUpAndRun(main, indexFile, false, [&](Upload_Form& w) {
        w.cmdRun->click();
        status = w.txtStatus->text();
    });

    EXPECT_EQ(status, QStringLiteral("Upload completed with errors."));
    const QList<StoredDocument> stored = store.documents(QStringLiteral("DOCSLIB"));
    // The loop below indexes two documents, so any other count has to stop the test here.
    ASSERT_EQ(stored.size(), 2) << "the rows with a blank reference and a Boolean \"No\" fail";
    const struct
    {
        const char* name;
        const char* author;
        const char* approved;
        const char* date;
        const char* reference;
    } expected[] = {{"Invoice 42", "AJONES", "1", "2024-11-05", "R-1"},
                    {"Invoice 43", "BLEE", "0", "2023-12-31", "R-2"}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const StoredDocument& d = stored[i];
        EXPECT_EQ(d.applicationId, QStringLiteral("IMAGING"));
        EXPECT_EQ(d.attribute(QStringLiteral("DOCNAME")), QString::fromLatin1(expected[i].name));
        EXPECT_EQ(d.attribute(QStringLiteral("AUTHOR_ID")), QString::fromLatin1(expected[i].author));
        EXPECT_EQ(d.attribute(QStringLiteral("APPROVED")), QString::fromLatin1(expected[i].approved));
        EXPECT_EQ(d.attribute(QStringLiteral("INVOICE_DATE")), QString::fromLatin1(expected[i].date));
        EXPECT_EQ(d.attribute(QStringLiteral("REFERENCE")), QString::fromLatin1(expected[i].reference));
        ASSERT_EQ(d.versions.size(), 1);
        // The version carries the row's AUTHOR_ID, not the SCANNER given to makeCurrent.
        EXPECT_EQ(d.versions[0].author, QString::fromLatin1(expected[i].author));
        EXPECT_EQ(TempFolder::read(d.versions[0].file), images.value(QString::fromLatin1(expected[i].name)))
            << "the document's file byte for byte";
    }

    const QString log = uploadLog();
    // Counted rather than just searched for, so that a row logged twice fails as well.
    EXPECT_EQ(log.count(QStringLiteral("docs/a.tif - upload completed")), 1) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("docs/b.tif - upload completed")), 1) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral(
                  "docs/c.tif - Could not upload. Blank Mandatory field detected - REFERENCE")),
              1)
        << log.toStdString();
    // The library's refusal is the row's reason, never an empty one.
    EXPECT_EQ(log.count(QStringLiteral("docs/d.tif - Could not upload. Type mismatch: \"No\" is not a Boolean\r\n")), 1)
        << log.toStdString();
    EXPECT_EQ(complaints(), QStringList()) << "the window is on screen: the reasons go to the log";
    const QString errors =
        QString::fromUtf8(TempFolder::read(picked.file(QStringLiteral("batch/batch_error.txt"))));
    // Both failed rows are in the error file beside the index file.
    EXPECT_TRUE(errors.contains(QStringLiteral("docs/c.tif"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("docs/d.tif"))) << errors.toStdString();
    EXPECT_TRUE(QFileInfo::exists(picked.file(QStringLiteral("batch/docs/c.tif"))))
        << "a failed row keeps its file";
    EXPECT_TRUE(QFileInfo::exists(picked.file(QStringLiteral("batch/docs/d.tif"))));
}

// A profile whose file could not be written into its version is taken out of the library: the
// row fails with nothing left there, and sending it again stores it once.
TEST_F(RoadHummingbirdUpload, ARowWhoseFileCannotBeStoredLeavesNothingAndARetryStoresItOnce)
{
    const QString document = picked.file(QStringLiteral("batch/docs/a.tif"));
    QDir().mkpath(QFileInfo(document).absolutePath());
    ASSERT_TRUE(TiffTestFiles::writeBilevel(document, {50, 90}));
    const QString indexFile =
        picked.write(QStringLiteral("batch/batch.txt"), "docs/a.tif,Invoice 42,AJONES,1,05.11.2024,R-1\r\n");

    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    QStringList statuses;
    QList<int> documentsAfter;
    setUpAndRun(main, indexFile, true, [&](Upload_Form& w) {
        // RegisterFile comes late, when the profile is already in the library, so the writer has
        // something to take out again.
        HummingbirdDmStore::setFailingCall(QStringLiteral("RegisterFile"));
        w.cmdRun->click();
        statuses << w.txtStatus->text();
        // Counted between the two runs. The count at the end could not tell whether the first run
        // left a document behind.
        documentsAfter << int(store.documents().size());
        HummingbirdDmStore::setFailingCall(QString());
        // The second run picks the same index file anew, so the file box needs its answer again.
        files = {indexFile};
        w.cmdInputBrowse->click();
        w.cmdRun->click();
        statuses << w.txtStatus->text();
        documentsAfter << int(store.documents().size());
    });

    ASSERT_EQ(statuses.size(), 2);
    // Rows are counted from 1, and the file is named as it stands in the index. The reason that
    // follows is not compared.
    EXPECT_TRUE(statuses[0].startsWith(QStringLiteral("Upload halted at row 1 (docs/a.tif): ")))
        << "Halt on Error is on: the run says where it halted";
    EXPECT_EQ(statuses[1], QStringLiteral("Upload completed."));
    EXPECT_EQ(documentsAfter, (QList<int>{0, 1})) << "nothing after the failure, one after the retry";
    const QList<StoredDocument> stored = store.documents();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].attribute(QStringLiteral("DOCNAME")), QStringLiteral("Invoice 42"));
    ASSERT_EQ(stored[0].versions.size(), 1);
    EXPECT_TRUE(stored[0].versions[0].registered);
    // One file in the store's folder as well: the failed run left no orphan beside the registered
    // one.
    EXPECT_EQ(store.localFiles().size(), 1) << store.localFiles().join(u' ').toStdString();
}
