// The TRIM Context upload as an administrator runs it: the real start on a fresh data folder
// from the shipped settings, Admin "&Upload", a new upload type made in the Upload Admin
// window (destination "TRIM Context", its database and record type, the mapping rows, the
// index file picked with the input-file box), Apply, then Run. Each row becomes a record of
// the SDK stand-in's store with its title, new container, attributes, fields and document;
// a failing row leaves nothing in the database, its row in the "_error" file and its
// document where it was.

#include "connectors/TrimTestStore.h"
#include "forms/InputBox_Dialog.h"
#include "support/RoadTest.h"
#include "support/TiffTestFiles.h"
#include "upload/admin/Upload_Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using TrimContext::StoredRecord;
using TrimContext::TrimContextStore;

namespace {

class RoadTrimContextUpload : public RoadTest
{
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(trim.seed());
    }
    void TearDown() override
    {
        TrimContextStore::setFailingCall(QString());
        RoadTest::TearDown();
    }

    static void pick(QComboBox* list, const QString& text)
    {
        const int index = list->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
        Q_EMIT list->activated(index);
    }
    // Mapping row i of the TRIM Context panel, fed by input column `column`.
    static void mapRow(Upload_Form& w, int i, const QString& name, const QString& type, bool mandatory, int column)
    {
        if (w.cmbTRIMFieldName[i]->findText(name) >= 0)
            pick(w.cmbTRIMFieldName[i], name);
        else
            w.cmbTRIMFieldName[i]->setEditText(name); // a user-defined field, typed in
        pick(w.cmbTRIMFieldType[i], type);
        w.chkTRIMFieldMandatory[i]->setChecked(mandatory);
        w.cmbInputFieldList[i]->setCurrentIndex(column);
    }

    TrimTestStore trim;
};

} // namespace

TEST_F(RoadTrimContextUpload, TwentyRowsBecomeRecordsAndAFailedRowLeavesNothingBehind)
{
    // Column 1 the document, 2 the title, 3 a new container, 4 the author (by URI: the
    // index file is split at commas), 5 an invoice
    // number (a user-defined field), 6 a Boolean field, 7 the classification, 8 mandatory notes.
    const int rowCount = 20;
    const int unresolvedRow = 7;  // its author is nobody: refused before anything is made
    const int refusedSaveRow = 13; // TRIM refuses its record's save after its container was made
    QByteArray index;
    QHash<QString, QByteArray> images;
    for (int n = 1; n <= rowCount; ++n) {
        const QString name = QStringLiteral("docs/d%1.tif").arg(n, 2, 10, QLatin1Char('0'));
        const QString document = picked.file(QStringLiteral("batch/") + name);
        QDir().mkpath(QFileInfo(document).absolutePath());
        ASSERT_TRUE(TiffTestFiles::writeBilevel(document, {40 + n, 80 + n}));
        images[name] = TempFolder::read(document);
        const QStringList columns{name,
                                  QStringLiteral("Invoice %1").arg(n),
                                  QStringLiteral("Folder||Box %1").arg(n),
                                  n == unresolvedRow ? QStringLiteral("Nobody") : QString::number(trim.smith),
                                  QStringLiteral("INV-%1").arg(n),
                                  n % 2 ? QStringLiteral("True") : QStringLiteral("0"),
                                  QStringLiteral("Administration - Finance"),
                                  QStringLiteral("Scanned batch row %1").arg(n)};
        index += columns.join(u',').toUtf8() + "\r\n";
    }
    const QString indexFile = picked.write(QStringLiteral("batch/batch.txt"), index);

    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    QString status;
    onWindow<InputBox_Dialog>([](InputBox_Dialog& box) {
        box.txtInput->setText(QStringLiteral("Into TRIM"));
        box.accept();
    });
    onWindow<Upload_Form>([&](Upload_Form& w) {
        w.show(); // on screen, as the modal window is for the operator
        w.New_Button->click();
        ASSERT_EQ(w.cmbUploadTypes->currentText(), QStringLiteral("Into TRIM"));
        pick(w.cmbEDRMSType, QStringLiteral("TRIM Context"));
        w.txtTRIMDatabase->setText(QStringLiteral("45"));
        w.txtTRIMObjectType->setText(QStringLiteral("Document"));
        w.chkHaltOnError->setChecked(false);
        w.cmbInputFieldList[0]->setCurrentIndex(1);
        w.cmbInputFieldList[1]->setCurrentIndex(2);
        mapRow(w, 2, QStringLiteral("Container New"), QStringLiteral("String"), false, 3);
        mapRow(w, 3, QStringLiteral("AuthorLoc"), QStringLiteral("String"), false, 4);
        mapRow(w, 4, QStringLiteral("Invoice Number"), QStringLiteral("String"), false, 5);
        mapRow(w, 5, QStringLiteral("Approved"), QStringLiteral("Boolean"), false, 6);
        mapRow(w, 6, QStringLiteral("Classification"), QStringLiteral("String"), false, 7);
        mapRow(w, 7, QStringLiteral("Notes"), QStringLiteral("Text"), true, 8);
        files = {indexFile};
        w.cmdInputBrowse->click();
        ASSERT_EQ(w.txtInputFile->text(), indexFile);
        w.cmdApply->click();
        ASSERT_TRUE(w.cmdRun->isEnabled());
        // Each filed row saves its container and its record (which keeps the row's title, so
        // it is not saved again); the unresolved row saves nothing.
        const int savesBefore = 2 * (refusedSaveRow - 2);
        TrimContextStore::setFailingCall(QStringLiteral("Save:%1").arg(savesBefore + 2));
        w.cmdRun->click();
        status = w.txtStatus->text();
    });
    ASSERT_TRUE(use(main->menus->Admin_MenuItem[3]));
    ASSERT_TRUE(modals.contains(QStringLiteral("Upload_Form")));

    EXPECT_EQ(status, QStringLiteral("Upload completed with errors."));
    EXPECT_EQ(complaints(), QStringList()) << "the window is on screen: the reasons go to the log";
    const QList<StoredRecord> records = trim.records();
    ASSERT_EQ(records.size(), 2 * (rowCount - 2)) << "a record and its container for each filed row";
    for (int n = 1; n <= rowCount; ++n) {
        SCOPED_TRACE(n);
        const QString name = QStringLiteral("docs/d%1.tif").arg(n, 2, 10, QLatin1Char('0'));
        const int32_t recordUri = trim.store.recordUriByTitle(QStringLiteral("45"), QStringLiteral("Invoice %1").arg(n));
        const int32_t boxUri = trim.store.recordUriByTitle(QStringLiteral("45"), QStringLiteral("Box %1").arg(n));
        if (n == unresolvedRow || n == refusedSaveRow) {
            EXPECT_EQ(recordUri, 0);
            EXPECT_EQ(boxUri, 0) << "no container is left behind";
            EXPECT_TRUE(QFileInfo::exists(picked.file(QStringLiteral("batch/") + name))) << "a failed row keeps its file";
            continue;
        }
        ASSERT_NE(recordUri, 0);
        const StoredRecord r = trim.record(recordUri);
        EXPECT_EQ(r.recordType, QStringLiteral("Document"));
        EXPECT_EQ(r.containerUri, boxUri);
        EXPECT_EQ(trim.record(boxUri).recordType, QStringLiteral("Folder"));
        EXPECT_EQ(r.locationOf(QStringLiteral("Author")), trim.smith);
        EXPECT_EQ(r.field(QStringLiteral("Invoice Number")).toString(), QStringLiteral("INV-%1").arg(n));
        EXPECT_EQ(r.field(QStringLiteral("Approved")).toString(), n % 2 ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(r.classificationUri, trim.finance);
        EXPECT_EQ(r.notes, QStringLiteral("Scanned batch row %1").arg(n));
        ASSERT_EQ(r.revisions.size(), 1);
        EXPECT_EQ(TempFolder::read(r.revisions[0]), images.value(name)) << "the document byte for byte";
        EXPECT_FALSE(QFileInfo::exists(picked.file(QStringLiteral("batch/") + name)))
            << "a filed row's document is deleted after the upload";
    }

    const QString log = QString::fromUtf8(TempFolder::read(picked.file(QStringLiteral("batch/Into TRIM.log"))));
    EXPECT_EQ(log.count(QStringLiteral(" - upload completed")), rowCount - 2) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("docs/d07.tif - Could not upload. Unresolved AuthorLoc location Nobody")), 1)
        << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("docs/d13.tif - Could not upload. The TRIM server refused the call Save")), 1)
        << log.toStdString();
    const QString errors = QString::fromUtf8(TempFolder::read(picked.file(QStringLiteral("batch/batch_error.txt"))));
    EXPECT_EQ(errors.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size(), 2) << errors.toStdString();
    EXPECT_TRUE(errors.startsWith(QStringLiteral("docs/d07.tif,Invoice 7,Folder||Box 7,Nobody,")))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("docs/d13.tif,Invoice 13,"))) << errors.toStdString();
}
