// The Lotus Domino upload as an administrator runs it: the real start on a fresh data folder
// from the shipped settings, Admin "&Upload", a new upload type made in the Upload Admin window
// (destination Domino, its server, database and form, the mapping rows, the index file picked
// with the input-file box), Apply, then Run. Each row arrives in the Notes stand-in's database
// as a document of the form with its items and the document attached, or fails with its reason
// in the upload log and leaves nothing there.

#include "forms/InputBox_Dialog.h"
#include "platform/dms/domino/DominoStore.h"
#include "support/DefaultLocale.h"
#include "support/RoadTest.h"
#include "support/TiffTestFiles.h"
#include "upload/admin/Upload_Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

// The store is seeded with this pair and the tests read back from it. They do so even when a case
// points the upload type at another database, so a document that should not have been stored would
// show up here.
const QString kServer = QStringLiteral("Mail01/Acme");
const QString kDatabase = QStringLiteral("archive/scans.nsf");

// The fixture couples two sides: the store, which is prepared and inspected directly, and the
// windows, which are only operated through their own controls. A test builds the index file, calls
// start(), then setUpAndRun(), and afterwards checks status, the log and the store.
class RoadDominoUpload : public RoadTest
{
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        // A fatal failure inside the base SetUp returns only from that function, so it has to be
        // asked for here before the store is built.
        if (HasFatalFailure()) return;
        QString error;
        ASSERT_TRUE(store.create(&error)) << error.toStdString();
        ASSERT_TRUE(store.addDatabase(kServer, kDatabase, &error)) << error.toStdString();
        // No index row supplies Status, so finding "Filed" on a document shows that the form
        // contributed it, and finding no Status shows that it did not.
        ASSERT_TRUE(store.addForm(kServer, kDatabase, QStringLiteral("ScannedDoc"),
                                  {{QStringLiteral("Status"), QStringLiteral("Filed")}}, &error))
            << error.toStdString();
        ASSERT_TRUE(store.makeCurrent(&error)) << error.toStdString();
    }
    void TearDown() override
    {
        // The failing call is set through the class and not through the store member, so it would
        // outlast this test's store and make later tests fail.
        Notes::DominoStore::setFailingCall(QString());
        RoadTest::TearDown();
    }

    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the signal is sent by hand to reach whatever the window does on a real pick. A failed lookup
    // returns from this helper alone and the caller goes on.
    static void pick(QComboBox* list, const QString& text)
    {
        const int index = list->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
        Q_EMIT list->activated(index);
    }
    // The controls of one mapping row share the index i. The last argument is a position in the
    // input field list, where 1 stands for the first column of the index file: row 4 with column 5
    // ties Reference to the fifth field, "R-1" in the first test row.
    static void mapRow(Upload_Form& w, int i, const QString& name, const QString& type, bool mandatory, int column)
    {
        w.cmbDominoFieldName[i]->setEditText(name);
        pick(w.cmbDominoFieldType[i], type);
        w.chkDominoFieldMandatory[i]->setChecked(mandatory);
        w.cmbInputFieldList[i]->setCurrentIndex(column);
    }
    // A new upload type "Into Domino": the document in column 1, Title (String) in 2, Amount
    // (Float) in 3, Pages (Integer) in 4, a mandatory Reference (String) in 5. Run once.
    void setUpAndRun(Main_Form* main, const QString& indexFile, bool computeWithForm)
    {
        // Both handlers are registered before the menu item at the end is used, because that is
        // what brings the windows up. They capture locals by reference, so they must have run by
        // the time this function returns.
        onWindow<InputBox_Dialog>([](InputBox_Dialog& box) {
            box.txtInput->setText(QStringLiteral("Into Domino"));
            box.accept();
        });
        onWindow<Upload_Form>([&](Upload_Form& w) {
            w.show();
            w.New_Button->click();
            pick(w.cmbEDRMSType, QStringLiteral("Domino"));
            w.txtDominoServer->setText(kServer);
            // This is the member and not kDatabase, so a test can redirect the upload by changing
            // it before the call.
            w.txtDominoDatabase->setText(database);
            w.txtDominoFormName->setText(QStringLiteral("ScannedDoc"));
            w.chkDominoComputeWithForm->setChecked(computeWithForm);
            w.chkHaltOnError->setChecked(false);
            w.cmbInputFieldList[0]->setCurrentIndex(1);
            mapRow(w, 1, QStringLiteral("Title"), QStringLiteral("String"), false, 2);
            mapRow(w, 2, QStringLiteral("Amount"), QStringLiteral("Float"), false, 3);
            mapRow(w, 3, QStringLiteral("Pages"), QStringLiteral("Integer"), false, 4);
            mapRow(w, 4, QStringLiteral("Reference"), QStringLiteral("String"), true, 5);
            // The choice has to be in place before the browse button is clicked, since the click
            // is what asks for a file.
            files = {indexFile};
            w.cmdInputBrowse->click();
            w.cmdApply->click();
            // A click on a disabled button does nothing in Qt, so without this check a refused
            // Apply would look like a run with no result. The assertion leaves only the handler,
            // and status then stays empty.
            ASSERT_TRUE(w.cmdRun->isEnabled());
            w.cmdRun->click();
            // Copied out while the window is at hand, because the tests compare it after the
            // window has been dealt with.
            status = w.txtStatus->text();
        });
        ASSERT_TRUE(use(main->menus->Admin_MenuItem[3]));
    }
    // An index file of these rows (the document named in column 1 is made, unless it lies in
    // "gone/").
    QString indexOf(const QList<QStringList>& rows)
    {
        QByteArray index;
        for (int i = 0; i < rows.size(); ++i) {
            const QString document = picked.file(QStringLiteral("batch/") + rows[i][0]);
            QDir().mkpath(QFileInfo(document).absolutePath());
            // A file already there is kept, so rows may name the same document twice. The check on
            // writing is an EXPECT because ASSERT needs a function returning void.
            if (!rows[i][0].startsWith(QLatin1String("gone/")) && !QFileInfo::exists(document)) {
                EXPECT_TRUE(TiffTestFiles::writeBilevel(document, {60 + i}));
            }
            QStringList fields;
            // Only fields with a comma are quoted, so the first German row becomes a.tif,Invoice
            // 42,"3,5","12,5",R-1 and still has five columns. Quotes inside a field are not
            // doubled, so test rows should not contain them.
            for (const QString& field : rows[i])
                fields << (field.contains(u',') ? u'"' + field + u'"' : field);
            index += fields.join(u',').toUtf8() + "\r\n";
        }
        return picked.write(QStringLiteral("batch/batch.txt"), index);
    }
    // The log lies beside the index file and carries the name typed for the upload type, so the
    // name given in setUpAndRun and this one must change together.
    QString uploadLog() const
    {
        return QString::fromUtf8(TempFolder::read(picked.file(QStringLiteral("batch/Into Domino.log"))));
    }

    // Declared before the store, whose initializer takes a path from it; members are destroyed in
    // reverse, so the folder also outlives the store.
    TempFolder notes;
    Notes::DominoStore store{notes.file(QStringLiteral("store"))};
    QString database = kDatabase; // the upload type's database
    QString status;
};

} // namespace

TEST_F(RoadDominoUpload, EachRowBecomesADocumentWithItsItemsAndItsAttachment)
{
    // With a German default the comma is the decimal mark, so "3,5" has to arrive as 3.5. It is
    // set before start() and held for the whole test.
    const DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    // The two halves are chosen as a pair: 12,5 must give 12 and 13,5 must give 14. Rounding
    // halves up would give 13 for the first, and cutting off would give 13 for the second. The
    // value 40000 lies above 32767, the limit of a signed 16-bit number.
    const QString indexFile = indexOf({
        {QStringLiteral("a.tif"), QStringLiteral("Invoice 42"), QStringLiteral("3,5"), QStringLiteral("12,5"),
         QStringLiteral("R-1")},
        {QStringLiteral("b.tif"), QStringLiteral("Invoice 43"), QString(), QStringLiteral("13,5"), QStringLiteral("R-2")},
        {QStringLiteral("c.tif"), QStringLiteral("Invoice 44"), QStringLiteral("1"), QStringLiteral("40000"),
         QStringLiteral("R-3")},
    });
    // Read before the upload, so the comparison does not depend on the source file still being
    // there afterwards.
    const QByteArray attachedA = TempFolder::read(picked.file(QStringLiteral("batch/a.tif")));
    Main_Form* main = start();
    ASSERT_NE(main, nullptr);

    setUpAndRun(main, indexFile, false);

    EXPECT_EQ(status, QStringLiteral("Upload completed.")) << uploadLog().toStdString();
    const QList<Notes::StoredDocument> stored = store.documents(kServer, kDatabase);
    // Fatal on purpose, since the checks below index all three documents.
    ASSERT_EQ(stored.size(), 3) << uploadLog().toStdString();
    const Notes::StoredDocument& a = stored[0];
    EXPECT_EQ(a.form, QStringLiteral("ScannedDoc"));
    EXPECT_TRUE(a.saveMessageOnSend);
    EXPECT_TRUE(a.posted.isValid());
    EXPECT_EQ(a.item(QStringLiteral("Title")), QVariant(QStringLiteral("Invoice 42")));
    EXPECT_EQ(a.item(QStringLiteral("Amount")), QVariant(3.5)) << "read by the workstation's number format";
    EXPECT_EQ(a.item(QStringLiteral("Pages")), QVariant(12)) << "a half goes to the even neighbour";
    EXPECT_EQ(a.item(QStringLiteral("Reference")), QVariant(QStringLiteral("R-1")));
    EXPECT_FALSE(a.item(QStringLiteral("Status")).isValid()) << "the form's formulas were not asked for";
    ASSERT_EQ(a.attachments.size(), 1);
    EXPECT_EQ(a.attachments[0].item, QStringLiteral("Attachment"));
    EXPECT_EQ(TempFolder::read(a.attachments[0].file), attachedA);
    EXPECT_FALSE(stored[1].item(QStringLiteral("Amount")).isValid()) << "a blank optional value is not written";
    EXPECT_EQ(stored[1].item(QStringLiteral("Pages")), QVariant(14));
    EXPECT_EQ(stored[2].item(QStringLiteral("Pages")), QVariant(40000)) << "whole numbers are 32-bit";
}

TEST_F(RoadDominoUpload, TheFormsFormulasRunWhenTheUploadTypeAsks)
{
    const QString indexFile = indexOf({{QStringLiteral("a.tif"), QStringLiteral("Invoice 42"), QStringLiteral("1"),
                                        QStringLiteral("2"), QStringLiteral("R-1")}});
    Main_Form* main = start();
    ASSERT_NE(main, nullptr);

    setUpAndRun(main, indexFile, true);

    const QList<Notes::StoredDocument> stored = store.documents(kServer, kDatabase);
    ASSERT_EQ(stored.size(), 1) << uploadLog().toStdString();
    EXPECT_EQ(stored[0].item(QStringLiteral("Status")), QVariant(QStringLiteral("Filed")));
}

// An aggregate filled in braces: database comes last and has a default, so a case that uses the
// store's own database simply leaves it out.
struct FailingRow
{
    const char* name;
    QStringList row;
    const char* failingCall; // the Notes call made to fail, "" none
    const char* logged;      // the row's line in the upload log
    const char* database = nullptr; // the upload type's database when not the store's
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FailingRow. Without it a failing case would be printed as raw bytes.
void PrintTo(const FailingRow& c, std::ostream* os)
{
    *os << c.name;
}

// The parameter interface is added to the existing fixture because TestWithParam would bring in
// testing::Test a second time.
class RoadDominoUploadFailures : public RoadDominoUpload, public testing::WithParamInterface<FailingRow>
{
};

TEST_P(RoadDominoUploadFailures, TheRowFailsAndLeavesNothingInTheDatabase)
{
    const FailingRow& c = GetParam();
    const QString indexFile = indexOf({c.row});
    // Set only now, after SetUp has created the database and form, so the preparation itself
    // cannot run into the refusal.
    Notes::DominoStore::setFailingCall(QString::fromLatin1(c.failingCall));
    if (c.database) database = QString::fromLatin1(c.database);
    Main_Form* main = start();
    ASSERT_NE(main, nullptr);

    setUpAndRun(main, indexFile, false);

    // This matters most for the refusals that come late, such as EmbedObject and Save, when items
    // have already been set on a document.
    EXPECT_TRUE(store.documents(kServer, kDatabase).isEmpty());
    EXPECT_EQ(status, QStringLiteral("Upload completed with errors."));
    EXPECT_TRUE(uploadLog().contains(QString::fromLatin1(c.logged))) << uploadLog().toStdString();
    if (!c.row[0].startsWith(QLatin1String("gone/"))) {
        EXPECT_TRUE(QFileInfo::exists(picked.file(QStringLiteral("batch/") + c.row[0]))) << "the row keeps its file";
    }
}

// The blank case holds two spaces, so blanks alone count as empty. 3000000000 exceeds 2147483647,
// the largest signed 32-bit number. ItemRefused names Title because that is the first mapped item.
// Expected texts are searched for within the log: those ending in a line break also pin the end of
// the message, the others only its beginning. Case names become part of the test names, so they
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoadDominoUploadFailures,
    testing::Values(
        FailingRow{"BlankMandatory",
                   {QStringLiteral("a.tif"), QStringLiteral("T"), QStringLiteral("1"), QStringLiteral("2"),
                    QStringLiteral("  ")},
                   "",
                   "a.tif - Could not upload. Blank Mandatory field detected - Reference"},
        FailingRow{"NotANumber",
                   {QStringLiteral("a.tif"), QStringLiteral("T"), QStringLiteral("abc"), QStringLiteral("2"),
                    QStringLiteral("R")},
                   "",
                   "a.tif - Could not upload. Domino item Amount: the value \"abc\" is not a number\r\n"},
        FailingRow{"Beyond32Bits",
                   {QStringLiteral("a.tif"), QStringLiteral("T"), QStringLiteral("1"), QStringLiteral("3000000000"),
                    QStringLiteral("R")},
                   "",
                   "a.tif - Could not upload. Domino item Pages: the value \"3000000000\" is not a 32-bit whole "
                   "number\r\n"},
        FailingRow{"MissingDocument",
                   {QStringLiteral("gone/a.tif"), QStringLiteral("T"), QStringLiteral("1"), QStringLiteral("2"),
                    QStringLiteral("R")},
                   "",
                   "Missing upload file "},
        FailingRow{"ItemRefused",
                   {QStringLiteral("a.tif"), QStringLiteral("T"), QStringLiteral("1"), QStringLiteral("2"),
                    QStringLiteral("R")},
                   "ReplaceItemValue",
                   "a.tif - Could not upload. Unable to set the Domino item Title: Notes refused the call "
                   "ReplaceItemValue"},
        FailingRow{"DatabaseRefused",
                   {QStringLiteral("a.tif"), QStringLiteral("T"), QStringLiteral("1"), QStringLiteral("2"),
                    QStringLiteral("R")},
                   "GetDatabase",
                   "a.tif - Could not upload. Unable to connect to Domino database! Notes refused the call "
                   "GetDatabase\r\n"},
        FailingRow{"NoDatabase",
                   {QStringLiteral("a.tif"), QStringLiteral("T"), QStringLiteral("1"), QStringLiteral("2"),
                    QStringLiteral("R")},
                   "",
                   "a.tif - Could not upload. Unable to connect to Domino database! Database Mail01/Acme!!archive/"
                   "gone.nsf has not been opened yet\r\n",
                   "archive/gone.nsf"},
        FailingRow{"AttachmentRefused",
                   {QStringLiteral("a.tif"), QStringLiteral("T"), QStringLiteral("1"), QStringLiteral("2"),
                    QStringLiteral("R")},
                   "EmbedObject",
                   "a.tif - Could not upload. Unable to create document to upload to Domino database! Notes "
                   "refused the call EmbedObject\r\n"},
        FailingRow{"SaveRefused",
                   {QStringLiteral("a.tif"), QStringLiteral("T"), QStringLiteral("1"), QStringLiteral("2"),
                    QStringLiteral("R")},
                   "Save",
                   "a.tif - Could not upload. Upload failed to Domino database! Notes refused the call Save\r\n"}),
    [](const testing::TestParamInfo<FailingRow>& info) { return std::string(info.param.name); });
