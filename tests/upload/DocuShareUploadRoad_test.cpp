// The DocuShare upload as an administrator runs it: the real start on a fresh data folder from
// the shipped settings, Admin "&Upload", a new upload type made in the Upload Admin window
// (destination "DocuShare", its server, user and password, the mapping rows with their types,
// the index file picked with the input-file box), Apply, then Run. Rows become new documents
// (in a collection by handle, or by a path whose missing sub-collections are made) and new
// versions in each mode on TIFF and PDF documents; each carries its typed properties. A
// failing row leaves nothing in the store and its document where it was.

#include "connectors/DocushareTestStore.h"
#include "forms/InputBox_Dialog.h"
#include "support/PdfReadBack.h"
#include "support/PdfTestFiles.h"
#include "support/RoadTest.h"
#include "support/TiffTestFiles.h"
#include "upload/admin/Upload_Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using DocuShare::StoredItem;

namespace {

class RoadDocuShareUpload : public RoadTest
{
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(ds.seed());
    }

    static void pick(QComboBox* list, const QString& text)
    {
        const int index = list->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
        Q_EMIT list->activated(index);
    }
    static void mapRow(Upload_Form& w, int i, const QString& name, const QString& type, int column,
                       const QString& length = QString(), bool mandatory = false)
    {
        if (w.cmbDSFieldName[i]->findText(name) >= 0)
            pick(w.cmbDSFieldName[i], name);
        else
            w.cmbDSFieldName[i]->setEditText(name);
        if (w.cmbDSFieldType[i]->isEnabled()) pick(w.cmbDSFieldType[i], type);
        w.txtDSFieldLength[i]->setText(length);
        w.chkDSFieldMandatory[i]->setChecked(mandatory);
        w.cmbInputFieldList[i]->setCurrentIndex(column);
    }
    QString pdfFile(const QString& name, int pages) const
    {
        QList<PdfTestFiles::Page> list;
        for (int i = 0; i < pages; ++i) list << PdfTestFiles::Page{};
        return picked.write(name, PdfTestFiles::document(list));
    }
    QString tiffFile(const QString& name, const QList<int>& seeds) const
    {
        const QString path = picked.file(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(TiffTestFiles::writeBilevel(path, seeds));
        return path;
    }
    QList<QByteArray> fingerprintsOf(const QList<int>& seeds) const
    {
        const QString path = tiffFile(QStringLiteral("expected/%1.tif").arg(++m_expected), seeds);
        return TiffTestFiles::fingerprints(path);
    }

    DocushareTestStore ds;
    mutable int m_expected = 0;
};

} // namespace

TEST_F(RoadDocuShareUpload, RowsBecomeNewDocumentsAndNewVersionsWithTheirProperties)
{
    // Stored documents the version rows add to.
    const int32_t tifPrepend = ds.addDocument(ds.alpha, tiffFile(QStringLiteral("s/p.tif"), {1, 2}), QStringLiteral("p.tif"));
    const int32_t tifAppend = ds.addDocument(ds.alpha, tiffFile(QStringLiteral("s/a.tif"), {1, 2}), QStringLiteral("a.tif"));
    const int32_t tifReplace = ds.addDocument(ds.alpha, tiffFile(QStringLiteral("s/r.tif"), {1, 2}), QStringLiteral("r.tif"));
    const int32_t pdfPrepend = ds.addDocument(ds.alpha, pdfFile(QStringLiteral("s/p.pdf"), 3), QStringLiteral("p.pdf"));
    const int32_t pdfAppend = ds.addDocument(ds.alpha, pdfFile(QStringLiteral("s/a.pdf"), 3), QStringLiteral("a.pdf"));
    const int32_t pdfReplace = ds.addDocument(ds.alpha, pdfFile(QStringLiteral("s/r.pdf"), 3), QStringLiteral("r.pdf"));
    for (int32_t h : {tifPrepend, tifAppend, tifReplace, pdfPrepend, pdfAppend, pdfReplace}) ASSERT_NE(h, 0);

    // Column 1 the document, 2 the target, 3 the title, 4 Approved (Boolean), 5 Received (a
    // date of 10), 6 Pages (Integer), 7 the author.
    struct Row
    {
        QString document;
        QString target;
        QString title;
        QString approved;
        bool pdf;
    };
    const QList<Row> rows{
        {QStringLiteral("n1.tif"), QStringLiteral("Alpha -cf %1").arg(ds.alpha), QStringLiteral("By handle"), QStringLiteral("True"), false},
        {QStringLiteral("n2.pdf"), QStringLiteral("\\Projects\\Alpha\\2024\\Q1"), QStringLiteral("By path"), QStringLiteral("0"), true},
        {QStringLiteral("v1.tif"), QStringLiteral("p.tif -pf %1").arg(tifPrepend), QString(), QStringLiteral("1"), false},
        {QStringLiteral("v2.tif"), QStringLiteral("a.tif -af %1").arg(tifAppend), QString(), QStringLiteral("1"), false},
        {QStringLiteral("v3.tif"), QStringLiteral("r.tif -rf %1").arg(tifReplace), QString(), QStringLiteral("1"), false},
        {QStringLiteral("v4.pdf"), QStringLiteral("p.pdf -pf %1").arg(pdfPrepend), QString(), QStringLiteral("1"), true},
        {QStringLiteral("v5.pdf"), QStringLiteral("a.pdf -af %1").arg(pdfAppend), QString(), QStringLiteral("1"), true},
        {QStringLiteral("v6.pdf"), QStringLiteral("r.pdf -rf %1").arg(pdfReplace), QString(), QStringLiteral("1"), true},
        // Fails: its Boolean is none; nothing is stored for it.
        {QStringLiteral("bad.tif"), QStringLiteral("Alpha -cf %1").arg(ds.alpha), QStringLiteral("Bad"), QStringLiteral("maybe"), false},
    };
    QByteArray index;
    for (const Row& r : rows) {
        if (r.pdf)
            pdfFile(QStringLiteral("batch/") + r.document, 2);
        else
            tiffFile(QStringLiteral("batch/") + r.document, {7, 8});
        index += QStringList{r.document, r.target, r.title, r.approved, QStringLiteral("05.03.2024"),
                             QStringLiteral("12"), QStringLiteral("Ann")}
                     .join(u',')
                     .toUtf8() +
                 "\r\n";
    }
    const QString indexFile = picked.write(QStringLiteral("batch/batch.txt"), index);

    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    QString status;
    onWindow<InputBox_Dialog>([](InputBox_Dialog& box) {
        box.txtInput->setText(QStringLiteral("Into DocuShare"));
        box.accept();
    });
    onWindow<Upload_Form>([&](Upload_Form& w) {
        w.show();
        w.New_Button->click();
        pick(w.cmbEDRMSType, QStringLiteral("DocuShare"));
        w.txtDocuShareServerURL->setText(DocushareTestStore::kAddress);
        w.txtDocuShareUserID->setText(QStringLiteral("alice"));
        w.txtDocuSharePassword->setText(QStringLiteral("secret"));
        w.txtDocuShareObjectType->setText(QStringLiteral("Document"));
        w.chkHaltOnError->setChecked(false);
        w.cmbInputFieldList[0]->setCurrentIndex(1);
        w.cmbInputFieldList[1]->setCurrentIndex(2);
        mapRow(w, 2, QStringLiteral("Title"), QStringLiteral("String"), 3);
        mapRow(w, 3, QStringLiteral("Approved"), QStringLiteral("Boolean"), 4);
        mapRow(w, 4, QStringLiteral("Received"), QStringLiteral("Date"), 5, QStringLiteral("10"));
        mapRow(w, 5, QStringLiteral("Pages"), QStringLiteral("Integer"), 6);
        mapRow(w, 6, QStringLiteral("Author"), QStringLiteral("String"), 7);
        files = {indexFile};
        w.cmdInputBrowse->click();
        ASSERT_EQ(w.txtInputFile->text(), indexFile);
        w.cmdApply->click();
        ASSERT_TRUE(w.cmdRun->isEnabled());
        w.cmdRun->click();
        status = w.txtStatus->text();
    });
    ASSERT_TRUE(use(main->menus->Admin_MenuItem[3]));
    ASSERT_TRUE(modals.contains(QStringLiteral("Upload_Form")));

    EXPECT_EQ(status, QStringLiteral("Upload completed with errors."));
    EXPECT_EQ(complaints(), QStringList()) << "the window is on screen: the reasons go to the log";

    // New documents: by handle in Alpha, by path in the made Alpha\2024\Q1.
    const auto checkProperties = [](const StoredItem& item, bool approved) {
        EXPECT_EQ(item.property(QStringLiteral("Approved")), QVariant(approved));
        EXPECT_EQ(item.property(QStringLiteral("Received")), QVariant(QDate(2024, 3, 5)));
        EXPECT_EQ(item.property(QStringLiteral("Pages")), QVariant(int32_t(12)));
        EXPECT_EQ(item.author, QStringLiteral("Ann"));
    };
    const int32_t byHandle = ds.store.handleByTitle(DocushareTestStore::kAddress, QStringLiteral("By handle"), ds.alpha);
    ASSERT_NE(byHandle, 0);
    checkProperties(ds.item(byHandle), true);
    const int32_t year = ds.store.handleByTitle(DocushareTestStore::kAddress, QStringLiteral("2024"), ds.alpha);
    const int32_t quarter = ds.store.handleByTitle(DocushareTestStore::kAddress, QStringLiteral("Q1"), year);
    ASSERT_NE(quarter, 0);
    const QList<StoredItem> inQuarter = ds.documentsIn(quarter);
    ASSERT_EQ(inQuarter.size(), 1);
    EXPECT_EQ(inQuarter.front().title, QStringLiteral("By path"));
    checkProperties(inQuarter.front(), false);
    EXPECT_EQ(PdfReadBack::read(inQuarter.front().versions.back().file).pageSizes.size(), 2);

    // New versions: TIFF pages by fingerprint, PDF pages by count.
    const struct
    {
        int32_t handle;
        QList<int> seeds;
        int pages;
    } versions[] = {
        {tifPrepend, {7, 8, 1, 2}, 0}, {tifAppend, {1, 2, 7, 8}, 0}, {tifReplace, {7, 8}, 0},
        {pdfPrepend, {}, 5},           {pdfAppend, {}, 5},           {pdfReplace, {}, 2},
    };
    for (const auto& v : versions) {
        SCOPED_TRACE(v.handle);
        const StoredItem item = ds.item(v.handle);
        ASSERT_EQ(item.versions.size(), 2);
        EXPECT_EQ(item.versions.back().comment, QStringLiteral("New version created using Velmora"));
        checkProperties(item, true);
        if (v.seeds.isEmpty())
            EXPECT_EQ(PdfReadBack::read(item.versions.back().file).pageSizes.size(), v.pages);
        else
            EXPECT_EQ(TiffTestFiles::fingerprints(item.versions.back().file), fingerprintsOf(v.seeds));
    }

    // The failed row: nothing stored, its file kept, its reason in the log.
    EXPECT_EQ(ds.store.handleByTitle(DocushareTestStore::kAddress, QStringLiteral("Bad")), 0);
    EXPECT_TRUE(QFileInfo::exists(picked.file(QStringLiteral("batch/bad.tif"))));
    EXPECT_FALSE(QFileInfo::exists(picked.file(QStringLiteral("batch/n1.tif"))));
    const QString log = QString::fromUtf8(TempFolder::read(picked.file(QStringLiteral("batch/Into DocuShare.log"))));
    EXPECT_EQ(log.count(QStringLiteral(" - upload completed")), rows.size() - 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Invalid Boolean value \"maybe\" for DocuShare field Approved")))
        << log.toStdString();
}
