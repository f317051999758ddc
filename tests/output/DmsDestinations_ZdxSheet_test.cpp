// A ZDX document that its upload filed as a record: the dispatcher shows the record's barcode
// cover sheet (on the job's barcode definition, for the current upload type's TRIM
// database) when the job prints record numbers as barcodes, and the "Document Profiled"
// message otherwise; with the ZDX's messages suppressed, neither.

#include "foundation/CurrentDocumentState.h"
#include "output/Profile_Code_Destinations.h"
#include "output/ZdxOutputFixture.h"
#include "settings/Upload_Class.h"
#include "support/TiffTestFiles.h"

#include <gtest/gtest.h>

namespace {

// The window's side: the ZDX host of the fixture, and the sheets asked for.
class ZdxSheetHost : public Profile_Code::DestinationHost
{
public:
    explicit ZdxSheetHost(Profile_Code::ZDXHost& zdx) : m_zdx(zdx) {}
    bool WriteAuditRow(const Profile_Code::DocumentAuditRow&) override { return true; }
    bool ChooseInsertTarget(const SaveFileRequest&, QString*) override { return false; }
    Profile_Code::ZDXHost& Zdx() override { return m_zdx; }
    void ShowRecordBarcodeSheet(const QString& barcodeName, const QString& databaseId) override
    {
        sheets << barcodeName + u'|' + databaseId + u'|' + Profiling().SavedRecordUri;
    }
    QStringList sheets;

private:
    Profile_Code::ZDXHost& m_zdx;
};

// The upload of the index file files the document as record 100, as the TRIM Context upload
// does.
class RecordFilingZdxHost : public ZdxTestHost
{
public:
    bool RunUpload(const QString& type, const QString& file) override
    {
        Profiling().SavedRecordUri = QStringLiteral("100");
        Profiling().SavedRecordNumberText = QStringLiteral("(TRIM Record Number = D24/17)");
        return ZdxTestHost::RunUpload(type, file);
    }
};

struct ZdxSheetCase
{
    const char* name;
    bool printAsBarcodes;
    bool suppressZdxMessages;
    bool sheet;
    bool message;
};

class ZdxSheetTable : public ZdxOutputTest, public ::testing::WithParamInterface<ZdxSheetCase>
{
};

TEST_P(ZdxSheetTable, ShowsTheFiledRecordAsTheJobAsks)
{
    const ZdxSheetCase& c = GetParam();
    job->setPrintERDMSRecordNumbersAsBarcodes(c.printAsBarcodes);
    job->setEDRMSBarcodeName(QStringLiteral("Records"));
    zdx->setSuppressZDXMessages(c.suppressZdxMessages);
    zdx->setUploadName(QStringLiteral("Into TRIM"));
    Upload_Class* upload = root->CurrentUpload();
    ASSERT_NE(upload, nullptr);
    upload->setTRIMDatabaseName(QStringLiteral("12"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(work + QStringLiteral("/Doc_1.tif"), {1, 2}));
    for (int i = 0; i < 3; ++i)
        field(i).setFieldValue(QStringLiteral("v%1").arg(i));
    Output().IndexOutcome = IndexOutcomeCode::Submit;
    RecordFilingZdxHost zdxHost;
    ZdxSheetHost window(zdxHost);
    CurrentDocumentState doc;
    ZdxTestPrompts prompts;
    Profile_Code::NamingContext naming{*job, prompts, QString(), nullptr};
    Profile_Code::DestinationInput in;
    in.workingFolder = work;
    in.fileName = QStringLiteral("Doc_1.tif");
    in.documentTime = time;
    in.pageCount = 2;
    QString target;

    ASSERT_TRUE(Profile_Code::SaveToEDRMS(*job, naming, window, doc, in, &target));

    ASSERT_EQ(zdxHost.uploads.size(), 1);
    EXPECT_EQ(window.sheets, c.sheet ? QStringList{QStringLiteral("Records|12|100")} : QStringList());
    const QStringList profiled{QStringLiteral("Document Profiled (TRIM Record Number = D24/17)")};
    EXPECT_EQ(boxes.prompts(), c.message ? profiled : QStringList());
}

INSTANTIATE_TEST_SUITE_P(Messages, ZdxSheetTable,
                         ::testing::Values(ZdxSheetCase{"BarcodeSheet", true, false, true, false},
                                           ZdxSheetCase{"Message", false, false, false, true},
                                           ZdxSheetCase{"Suppressed", true, true, false, false}),
                         [](const ::testing::TestParamInfo<ZdxSheetCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
