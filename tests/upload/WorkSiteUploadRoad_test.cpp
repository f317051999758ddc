// The WorkSite upload as an administrator runs it: the real start on a fresh data folder from
// the shipped settings, Admin "&Upload", a new upload type made in the Upload Admin window
// (destination WorkSite8X, server, log-in, database and mapping rows, the index file picked
// with the input-file box), Apply, then Run. Each row arrives on the server of the WorkSite
// client stand-in as a document with its profile and file, filed in its folder when the row
// names one, or fails with its reason in the upload log and leaves nothing there.

#include "forms/InputBox_Dialog.h"
#include "platform/dms/worksite/WorkSiteClient.h"
#include "platform/dms/worksite/WorkSiteStore.h"
#include "support/RoadTest.h"
#include "support/TiffTestFiles.h"
#include "support/WorkSiteTestStore.h"
#include "upload/admin/Upload_Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using WorkSite::WorkSiteStore;

namespace {

// Joins the application run of the base class with a document server kept in a temporary folder,
// so a test can drive the windows and then look at what the server holds.
class RoadWorkSiteUpload : public RoadTest
{
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function. Without this check
        // the setup would go on after a failed start.
        if (HasFatalFailure()) return;
        FillWorkSiteTestStore(store);
    }
    void TearDown() override
    {
        // The failing call is a static setting, so it would outlive this test's store and reach
        // the next test.
        WorkSiteStore::setFailingCall(QString());
        RoadTest::TearDown();
    }

    // Chooses an entry as a user would. Setting the index in code does not emit activated, so the
    // signal is sent by hand for the code that listens to it. A missing entry ends only this
    // helper, not the test that calls it.
    static void pick(QComboBox* list, const QString& text)
    {
        const int index = list->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
        Q_EMIT list->activated(index);
    }
    // Fills one mapping row. The field name is typed in and need not be in the list; the column is
    // a list index, where 1 means column 1 of the index file.
    static void mapRow(Upload_Form& w, int i, const QString& name, bool mandatory, int column)
    {
        w.cmbWorkSite8XFieldName[i]->setEditText(name);
        w.chkWorkSite8XFieldMandatory[i]->setChecked(mandatory);
        w.cmbInputFieldList[i]->setCurrentIndex(column);
    }
    // A new upload type "Into WorkSite": server WSPROD as jsmith, database ACTIVE; the document
    // in column 1, the description in 2, the folder in 3, a mandatory Custom1 in 4 and the
    // class in 5.
    void setUpAndRun(Main_Form* main, const QString& indexFile, const std::function<void(Upload_Form&)>& runs)
    {
        // Both handlers are set before the menu item is used, because the windows open and close
        // during that call. This one answers the question for a name that New_Button brings up.
        onWindow<InputBox_Dialog>([](InputBox_Dialog& box) {
            box.txtInput->setText(QStringLiteral("Into WorkSite"));
            box.accept();
        });
        onWindow<Upload_Form>([&](Upload_Form& w) {
            w.show();
            w.New_Button->click();
            ASSERT_EQ(w.cmbUploadTypes->currentText(), QStringLiteral("Into WorkSite"));
            pick(w.cmbEDRMSType, QStringLiteral("WorkSite8X"));
            w.txtWorkSite8XServer->setText(QStringLiteral("WSPROD"));
            w.txtWorkSite8XUserid->setText(QStringLiteral("jsmith"));
            w.txtWorkSite8XPassword->setText(QStringLiteral("s3cret"));
            w.txtWorkSite8XDatabase->setText(QStringLiteral("ACTIVE"));
            // The class for rows that name none: Letter 7 has a blank column 5 and arrives as DOC.
            w.txtWorkSite8XDocType->setText(QStringLiteral("DOC"));
            // A failed row must not end the run, as the tests expect the rows after it to be
            // tried.
            w.chkHaltOnError->setChecked(false);
            // Rows 0 and 1 are the document and the description. They need only a column, while
            // the rows after them also get a field name.
            w.cmbInputFieldList[0]->setCurrentIndex(1);
            w.cmbInputFieldList[1]->setCurrentIndex(2);
            mapRow(w, 2, QStringLiteral("Folder"), false, 3);
            mapRow(w, 3, QStringLiteral("Custom1"), true, 4);
            mapRow(w, 4, QStringLiteral("Class"), false, 5);
            // The answer for the file box, which has to be in place before the browse button opens
            // it.
            files = {indexFile};
            w.cmdInputBrowse->click();
            ASSERT_EQ(w.txtInputFile->text(), indexFile);
            w.cmdApply->click();
            ASSERT_TRUE(w.cmdRun->isEnabled());
            // Runs while the window is still open, so a test has to read the window's texts inside
            // its own function.
            runs(w);
        });
        ASSERT_TRUE(use(main->menus->Admin_MenuItem[3]));
        // If the window never opened, the checks in its handler would not have run and could not
        // have failed.
        ASSERT_TRUE(modals.contains(QStringLiteral("Upload_Form")));
    }
    QString uploadLog() const
    {
        // The log lies beside the index file and takes its name from the upload type.
        return QString::fromUtf8(TempFolder::read(picked.file(QStringLiteral("batch/Into WorkSite.log"))));
    }
    // Writes one image per row and the index file that lists them. Fields are joined without
    // quotes, so they must hold no comma. The images are kept by description, which must therefore
    // be unique; pass null when the bytes are not needed.
    QString writeDocuments(const QList<QStringList>& rows, QHash<QString, QByteArray>* images)
    {
        QByteArray index;
        for (int i = 0; i < rows.size(); ++i) {
            const QString document = picked.file(QStringLiteral("batch/") + rows[i][0]);
            QDir().mkpath(QFileInfo(document).absolutePath());
            // The size grows with the row number, so no two files are alike and a mix-up shows in
            // the byte comparison.
            EXPECT_TRUE(TiffTestFiles::writeBilevel(document, {40 + i, 80 + i}));
            if (images) (*images)[rows[i][1]] = TempFolder::read(document);
            index += rows[i].join(u',').toUtf8() + "\r\n";
        }
        return picked.write(QStringLiteral("batch/batch.txt"), index);
    }

    // Must stay ahead of the store, whose path comes from it: members are built in this order and
    // destroyed in reverse.
    TempFolder ws;
    WorkSiteStore store{ws.file(QStringLiteral("store"))};
};

} // namespace

TEST_F(RoadWorkSiteUpload, RowsAreCheckedInIntoTheirFolderOrWithoutOne)
{
    // The first row fills every column, the second has neither folder nor class, and the third
    // lacks the mandatory Custom1.
    const QList<QStringList> rows = {
        {QStringLiteral("docs/a.tif"), QStringLiteral("Invoice 42"), QStringLiteral("F100"), QStringLiteral("C1"),
         QStringLiteral("INV")},
        {QStringLiteral("docs/b.tif"), QStringLiteral("Letter 7"), QString(), QStringLiteral("C2"), QString()},
        {QStringLiteral("docs/c.tif"), QStringLiteral("Invoice 44"), QStringLiteral("F101"), QString(),
         QStringLiteral("INV")},
    };
    QHash<QString, QByteArray> images;
    const QString indexFile = writeDocuments(rows, &images);

    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    QString status;
    setUpAndRun(main, indexFile, [&](Upload_Form& w) {
        w.cmdRun->click();
        status = w.txtStatus->text();
    });

    EXPECT_EQ(status, QStringLiteral("Upload completed with errors."));
    const QList<WorkSite::StoredDocument> stored = store.documents();
    // Has to be fatal, as the loop below reads two entries.
    ASSERT_EQ(stored.size(), 2) << "the row with a blank Custom1 fails";
    const struct
    {
        const char* description;
        const char* className;
        const char* client;
        QStringList folders;
    } expected[] = {{"Invoice 42", "INV", "C1", {QStringLiteral("F100")}}, {"Letter 7", "DOC", "C2", {}}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const WorkSite::StoredDocument& d = stored[i];
        EXPECT_EQ(d.database, QStringLiteral("ACTIVE"));
        EXPECT_EQ(d.attribute(WorkSite::kDescription), QString::fromLatin1(expected[i].description));
        EXPECT_EQ(d.attribute(WorkSite::kClass), QString::fromLatin1(expected[i].className));
        EXPECT_EQ(d.attribute(WorkSite::kCustomBase + 1), QString::fromLatin1(expected[i].client));
        // No column is mapped to the author; it is the user who logged in.
        EXPECT_EQ(d.attribute(WorkSite::kAuthor), QStringLiteral("jsmith"));
        EXPECT_EQ(d.attribute(WorkSite::kType), QStringLiteral("TIF"));
        EXPECT_EQ(d.folders, expected[i].folders);
        EXPECT_EQ(TempFolder::read(d.file), images.value(QString::fromLatin1(expected[i].description)))
            << "the document's file byte for byte";
    }

    const QString log = uploadLog();
    EXPECT_EQ(log.count(QStringLiteral("docs/a.tif - upload completed")), 1) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("docs/b.tif - upload completed")), 1) << log.toStdString();
    // A count of exactly 1 also shows that the row was not tried or reported twice.
    EXPECT_EQ(log.count(QStringLiteral("docs/c.tif - Could not upload. Blank Mandatory field detected - Custom1")), 1)
        << log.toStdString();
    EXPECT_EQ(complaints(), QStringList()) << "the window is on screen: the reasons go to the log";
    EXPECT_TRUE(QFileInfo::exists(picked.file(QStringLiteral("batch/docs/c.tif")))) << "a failed row keeps its file";
    // The log-in password must not reach the log.
    EXPECT_FALSE(log.contains(QStringLiteral("s3cret")));
}

// A folder that refuses new documents is tested before the check-in: its row fails and the
// server holds nothing of it; the next row goes on.
TEST_F(RoadWorkSiteUpload, ARefusedFolderLeavesNothingBehind)
{
    // Both rows are complete and differ in their folder: F200 refuses new documents and F100 takes
    // them. The refused row comes first, to show that the run goes on.
    const QList<QStringList> rows = {
        {QStringLiteral("docs/a.tif"), QStringLiteral("Closed matter"), QStringLiteral("F200"), QStringLiteral("C1"),
         QString()},
        {QStringLiteral("docs/b.tif"), QStringLiteral("Open matter"), QStringLiteral("F100"), QStringLiteral("C1"),
         QString()},
    };
    const QString indexFile = writeDocuments(rows, nullptr);

    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    setUpAndRun(main, indexFile, [&](Upload_Form& w) { w.cmdRun->click(); });

    const QList<WorkSite::StoredDocument> stored = store.documents();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].attribute(WorkSite::kDescription), QStringLiteral("Open matter"));
    // Counts the files on the server apart from the documents, so a file sent before the refusal
    // and left without a profile would be noticed.
    EXPECT_EQ(store.storedFiles().size(), 1) << store.storedFiles().join(u' ').toStdString();
    const QString log = uploadLog();
    EXPECT_EQ(log.count(QStringLiteral("docs/a.tif - Could not upload. No permissions to write to the folder!")), 1)
        << log.toStdString();
    // The refused document stays on disk, ready for another upload.
    EXPECT_TRUE(QFileInfo::exists(picked.file(QStringLiteral("batch/docs/a.tif"))));
}
