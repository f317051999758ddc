// Submit in the index panel of a ZDX job writes, after the document and its index record,
// the outputs the ZDX asks for beside them: every page as a file of its own (both TIFF
// forms), the zone image of a field that uses its zone as an image, and the backup copy of
// the index file. The output folder is a small disk of its own that fills up just after the
// index record is written (another program taking the room). An output that was not
// written is said to the operator, naming the file; with room on the disk every output is
// there and nothing is said.

#include "foundation/ZoneRect.h"
#include "indexing/IndexingGlobals.h"
#include "mainwindow/Main_Form.h"
#include "output/Profile_Code_ZDXIndex.h"
#include "settings/RootSettings.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "support/ProfileWindowTestBase.h"
#include "support/SmallFileSystem.h"
#include "zdx/entry/IndexPanel.h"

#include <QDir>
#include <QGroupBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

enum class ZdxExtra { BothTiffForms, ZoneImage, IndexBackup };

struct ZdxExtraRow
{
    ZdxExtra extra;
    bool diskFills; // false: the control row, with room on the disk
};

const char* zdxExtraName(ZdxExtra e)
{
    switch (e) {
    case ZdxExtra::BothTiffForms:
        return "BothTiffForms";
    case ZdxExtra::ZoneImage:
        return "ZoneImage";
    case ZdxExtra::IndexBackup:
        return "IndexBackup";
    }
    return "";
}

class ZdxSubmitFullDiskTest : public ProfileWindowTestBase, public ::testing::WithParamInterface<ZdxExtraRow>
{
protected:
    void TearDown() override
    {
        ZDXTesting::setStepHook({});
        Indexing() = IndexingGlobals{};
        ProfileWindowTestBase::TearDown();
        disk.reset();
    }

    // A ZDX job "Scan" of two-page documents into out, whose ZDX "Forms" has a keyed field
    // and a field that writes its zone as a TIFF image; its usual messages are off.
    void useZdxJob(ZdxExtra extra)
    {
        useSettings("\r\n[ZDX]\r\nZDXNames=\"Forms\"\r\nLastZDXName=\"Forms\"\r\n",
                    "IntegrationType=\"ZDX\"\r\nZDXName=\"Forms\"\r\nDefOutputDirectory=\"" + out.toUtf8() +
                        "\"\r\nUseBatchScanning=True\r\nUseFixedPageCount=True\r\nFixedPageCount=2\r\n"
                        "ProfileFileType=\"TIF\"\r\nPageNumberFormat=\"_000\"\r\n");
        Indexing() = IndexingGlobals{};
        Profiling().DocumentIndexed = false;
        ZDX_Class& z = *root->CurrentZDX();
        z.setSuppressZDXMessages(true);
        for (const char* name : {"Invoice No", "Signed Part"}) {
            ASSERT_TRUE(z.Fields().AddNew(z.Fields().Count(), -1));
            z.Fields().item_index(z.Fields().Count() - 1)->setName(QString::fromLatin1(name));
        }
        switch (extra) {
        case ZdxExtra::BothTiffForms:
            z.setOutputBothTIFFormats(true);
            break;
        case ZdxExtra::ZoneImage: {
            ZDX_Field_Class& image = *z.Fields().item_index(1);
            image.setUseZoneAsImage(true);
            image.setZoneImageOutputType(QStringLiteral("TIF"));
            image.SetZoneRect(ZoneRect{10, 200, 10, 200});
            break;
        }
        case ZdxExtra::IndexBackup:
            z.setMakeBackupCopyOfIndexFiles(true);
            break;
        }
    }

    // The files of the output folder that the extra output writes.
    QStringList extraFiles(ZdxExtra extra) const
    {
        QStringList patterns;
        switch (extra) {
        case ZdxExtra::BothTiffForms:
            patterns << QStringLiteral("*_001.tif") << QStringLiteral("*_002.tif");
            break;
        case ZdxExtra::ZoneImage:
            patterns << QStringLiteral("*_z2.tif");
            break;
        case ZdxExtra::IndexBackup:
            patterns << QStringLiteral("*_bak*");
            break;
        }
        return QDir(out).entryList(patterns, QDir::Files, QDir::Name);
    }
    QStringList outputFiles() const { return QDir(out).entryList(QDir::Files, QDir::Name); }

    std::unique_ptr<SmallFileSystem> disk;
};

TEST_P(ZdxSubmitFullDiskTest, AnExtraOutputNotWrittenIsSaid)
{
    const ZdxExtraRow row = GetParam();
    disk = std::make_unique<SmallFileSystem>(out, 2048);
    if (!disk->mounted()) GTEST_SKIP() << disk->failure().toStdString();
    useZdxJob(row.extra);
    ASSERT_FALSE(HasFatalFailure());

    loadBilevel(QStringLiteral("letter.tif"), seeds(2));
    ASSERT_FALSE(HasFatalFailure());
    pressProfile();
    ASSERT_TRUE(form->fraZDX->isVisibleTo(form.get())) << prompts().join(u'|').toStdString();
    form->setFieldValue(0, QStringLiteral("INV7"));
    form->setFieldValue(1, QStringLiteral("x"));

    // The disk fills once the index record is in.
    bool filled = false;
    ZDXTesting::setStepHook([&](const char* step) {
        if (row.diskFills && std::strcmp(step, "record") == 0 && !filled) filled = disk->fill();
    });
    form->indexPanel->Submit_Button->click();
    ZDXTesting::setStepHook({});

    // The document and its index are stored before the disk fills.
    const QStringList files = outputFiles();
    ASSERT_TRUE(files.contains(QStringLiteral("INV7.tif")) || !QDir(out).entryList({"*.tif"}).isEmpty())
        << files.join(u' ').toStdString();
    ASSERT_FALSE(QDir(out).entryList({"*.txt", "*.xml"}, QDir::Files).isEmpty()) << files.join(u' ').toStdString();

    const QStringList extras = extraFiles(row.extra);
    if (!row.diskFills) {
        EXPECT_EQ(extras.size(), row.extra == ZdxExtra::BothTiffForms ? 2 : 1) << files.join(u' ').toStdString();
        EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'|').toStdString();
        return;
    }
    ASSERT_TRUE(filled);
    // The disk was full: the extra output is not (wholly) there, and the operator hears of it.
    const int wanted = row.extra == ZdxExtra::BothTiffForms ? 2 : 1;
    ASSERT_LT(extras.size(), wanted) << files.join(u' ').toStdString();
    EXPECT_FALSE(prompts().isEmpty()) << "nothing was said; the output folder holds " << files.join(u' ').toStdString()
                                      << "; the working file "
                                      << (QFileInfo::exists(workingFile()) ? "stays" : "is gone");
}

std::vector<ZdxExtraRow> zdxExtraRows()
{
    std::vector<ZdxExtraRow> rows;
    for (ZdxExtra e : {ZdxExtra::BothTiffForms, ZdxExtra::ZoneImage, ZdxExtra::IndexBackup})
        for (bool fills : {false, true})
            rows.push_back({e, fills});
    return rows;
}

std::string zdxExtraRowName(const ::testing::TestParamInfo<ZdxExtraRow>& info)
{
    return std::string(zdxExtraName(info.param.extra)) + (info.param.diskFills ? "_DiskFull" : "_Room");
}

INSTANTIATE_TEST_SUITE_P(Outputs, ZdxSubmitFullDiskTest, ::testing::ValuesIn(zdxExtraRows()), zdxExtraRowName);

} // namespace
