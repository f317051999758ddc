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

#include <algorithm>
#include <functional>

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

    // Admin "&Upload": a new upload type "Into DocuShare" logged on as alice, column 1 the
    // document, column 2 the target, then the mapping rows map() chooses; Apply, then Run.
    void runUpload(Main_Form* main, const QString& indexFile, const std::function<void(Upload_Form&)>& map)
    {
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
            map(w);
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
    }
    // Column 3 the title, 4 Approved (Boolean), 5 the author.
    static void mapTitleApprovedAuthor(Upload_Form& w)
    {
        mapRow(w, 2, QStringLiteral("Title"), QStringLiteral("String"), 3);
        mapRow(w, 3, QStringLiteral("Approved"), QStringLiteral("Boolean"), 4);
        mapRow(w, 4, QStringLiteral("Author"), QStringLiteral("String"), 5);
    }
    // An index file of rows (the first column a document under batch/, made as a TIFF).
    QString indexOf(const QList<QStringList>& rows) const
    {
        QByteArray index;
        for (const QStringList& row : rows) {
            if (!QFileInfo::exists(picked.file(QStringLiteral("batch/") + row[0])))
                tiffFile(QStringLiteral("batch/") + row[0], {7, 8});
            index += row.join(u',').toUtf8() + "\r\n";
        }
        return picked.write(QStringLiteral("batch/batch.txt"), index);
    }
    QString uploadLog() const
    {
        return QString::fromUtf8(TempFolder::read(picked.file(QStringLiteral("batch/Into DocuShare.log"))));
    }
    // Every collection of the server, by handle.
    QList<int32_t> collections() const
    {
        QList<int32_t> found;
        QList<int32_t> parents{0};
        while (!parents.isEmpty()) {
            for (const StoredItem& child : ds.store.children(DocushareTestStore::kAddress, parents.takeFirst()))
                if (child.isCollection()) {
                    found << child.handle;
                    parents << child.handle;
                }
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    DocushareTestStore ds;
    mutable int m_expected = 0;
    QString status;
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
    runUpload(main, indexFile, [](Upload_Form& w) {
        mapRow(w, 2, QStringLiteral("Title"), QStringLiteral("String"), 3);
        mapRow(w, 3, QStringLiteral("Approved"), QStringLiteral("Boolean"), 4);
        mapRow(w, 4, QStringLiteral("Received"), QStringLiteral("Date"), 5, QStringLiteral("10"));
        mapRow(w, 5, QStringLiteral("Pages"), QStringLiteral("Integer"), 6);
        mapRow(w, 6, QStringLiteral("Author"), QStringLiteral("String"), 7);
    });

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

// A row the server takes only in part fails whole: a refused property, a refused save of the
// properties, or a refused upload after a path made sub-collections leaves nothing in the
// store (the collections the row made are gone again), and the row with its document stays
// for a rerun of the _error rows.
struct DsRefusedRow
{
    const char* name;
    bool pathForm;        // "\Projects\Alpha\2024\Q1", else Alpha by handle
    const char* failingCall;
    int succeedFirst;     // calls of that name that work before it fails
    const char* logged;   // the row's line in the upload log
};

void PrintTo(const DsRefusedRow& c, std::ostream* os)
{
    *os << c.name;
}

class RoadDocuShareUploadRefusals : public RoadDocuShareUpload, public testing::WithParamInterface<DsRefusedRow>
{
};

TEST_P(RoadDocuShareUploadRefusals, TheRowFailsWholeAndTheStoreIsAsItWas)
{
    const DsRefusedRow& c = GetParam();
    const QString target = c.pathForm ? QStringLiteral("\\Projects\\Alpha\\2024\\Q1")
                                      : QStringLiteral("Alpha -cf %1").arg(ds.alpha);
    const QStringList row{QStringLiteral("a.tif"), target, QStringLiteral("Refused"), QStringLiteral("True"),
                          QStringLiteral("Ann")};
    const QString indexFile = indexOf({row});
    const QList<int32_t> collectionsBefore = collections();
    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    DocuShare::DocuShareStore::setFailingCall(QString::fromLatin1(c.failingCall), c.succeedFirst);

    runUpload(main, indexFile, mapTitleApprovedAuthor);
    DocuShare::DocuShareStore::setFailingCall(QString());

    EXPECT_EQ(status, QStringLiteral("Upload completed with errors."));
    EXPECT_TRUE(uploadLog().contains(QStringLiteral("a.tif - Could not upload. ") + QString::fromUtf8(c.logged)))
        << uploadLog().toStdString();
    EXPECT_EQ(ds.store.handleByTitle(DocushareTestStore::kAddress, QStringLiteral("Refused")), 0);
    EXPECT_TRUE(ds.store.storedFiles().isEmpty());
    EXPECT_EQ(collections(), collectionsBefore) << "the sub-collections the row made are removed";
    EXPECT_TRUE(QFileInfo::exists(picked.file(QStringLiteral("batch/a.tif")))) << "the row keeps its document";
    EXPECT_TRUE(TempFolder::read(picked.file(QStringLiteral("batch/batch_error.txt"))).contains("Refused"))
        << "the row waits in the _error rows with its values";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoadDocuShareUploadRefusals,
    testing::Values(
        DsRefusedRow{"CustomPropertyRefused", false, "setCustomProp", 0,
                     "The DocuShare server refused the property Approved: The DocuShare server refused setCustomProp"},
        DsRefusedRow{"StandardPropertyRefused", false, "setAuthor", 0,
                     "The DocuShare server refused the property Author: The DocuShare server refused setAuthor"},
        DsRefusedRow{"PropertySaveRefused", false, "DSSaveProps", 0, "DSSaveProps failed with result: 1"},
        DsRefusedRow{"PathCustomPropertyRefused", true, "setCustomProp", 0,
                     "The DocuShare server refused the property Approved: The DocuShare server refused setCustomProp"},
        DsRefusedRow{"PathPropertySaveRefused", true, "DSSaveProps", 0, "DSSaveProps failed with result: 1"},
        DsRefusedRow{"PathUploadRefused", true, "DSUpload", 0, "DSUpload failed with result: 1"},
        DsRefusedRow{"PathSecondCollectionRefused", true, "DSCreate", 1,
                     "Unable To Create Sub Level Collection Q1!"}),
    [](const testing::TestParamInfo<DsRefusedRow>& info) { return std::string(info.param.name); });

TEST_F(RoadDocuShareUpload, AVersionStoredBeforeARefusedPropertySaveCountsTheRowAsUploaded)
{
    // The upload stores the version with its properties; the save after it is refused. The
    // row is uploaded, so no _error row is left to add the pages a second time.
    const int32_t handle =
        ds.addDocument(ds.alpha, tiffFile(QStringLiteral("s/p.tif"), {1, 2}), QStringLiteral("p.tif"));
    ASSERT_NE(handle, 0);
    const QString indexFile = indexOf({{QStringLiteral("v.tif"), QStringLiteral("p.tif -af %1").arg(handle),
                                        QString(), QStringLiteral("True"), QStringLiteral("Ann")}});
    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    DocuShare::DocuShareStore::setFailingCall(QStringLiteral("DSSaveProps"));

    runUpload(main, indexFile, mapTitleApprovedAuthor);
    DocuShare::DocuShareStore::setFailingCall(QString());

    EXPECT_EQ(status, QStringLiteral("Upload completed.")) << uploadLog().toStdString();
    const StoredItem item = ds.item(handle);
    ASSERT_EQ(item.versions.size(), 2);
    EXPECT_EQ(TiffTestFiles::fingerprints(item.versions.back().file), fingerprintsOf({1, 2, 7, 8}));
    EXPECT_EQ(item.property(QStringLiteral("Approved")), QVariant(true));
    EXPECT_EQ(item.author, QStringLiteral("Ann"));
    EXPECT_TRUE(uploadLog().contains(QStringLiteral("v.tif - upload completed"))) << uploadLog().toStdString();
    EXPECT_FALSE(QFileInfo::exists(picked.file(QStringLiteral("batch/batch_error.txt"))));
}

TEST_F(RoadDocuShareUpload, TitlesHoldingSwitchTextAreUploadedTo)
{
    // Server titles with switch text of their own; the browse wrote its switch after them.
    const int32_t minutes = ds.store.addCollection(DocushareTestStore::kAddress, QStringLiteral("Minutes -pf 3"), ds.alpha);
    ASSERT_NE(minutes, 0);
    const int32_t plan =
        ds.addDocument(ds.alpha, tiffFile(QStringLiteral("s/plan.tif"), {1, 2}), QStringLiteral("Plan -cf 3.tif"));
    ASSERT_NE(plan, 0);
    const QString indexFile = indexOf({
        {QStringLiteral("n.tif"), QStringLiteral("Minutes -pf 3 -cf %1").arg(minutes), QStringLiteral("In minutes"),
         QStringLiteral("True"), QStringLiteral("Ann")},
        {QStringLiteral("v.tif"), QStringLiteral("Plan -cf 3.tif -pf %1").arg(plan), QString(), QStringLiteral("True"),
         QStringLiteral("Ann")},
    });
    Main_Form* main = start();
    ASSERT_NE(main, nullptr);

    runUpload(main, indexFile, mapTitleApprovedAuthor);

    EXPECT_EQ(status, QStringLiteral("Upload completed.")) << uploadLog().toStdString();
    const QList<StoredItem> inMinutes = ds.documentsIn(minutes);
    ASSERT_EQ(inMinutes.size(), 1);
    EXPECT_EQ(inMinutes.front().title, QStringLiteral("In minutes"));
    const StoredItem item = ds.item(plan);
    ASSERT_EQ(item.versions.size(), 2);
    EXPECT_EQ(TiffTestFiles::fingerprints(item.versions.back().file), fingerprintsOf({7, 8, 1, 2}));
}
