// A ZDX job that deletes the import file once its document is profiled: File > Import of a
// letter from an import folder, F4, a value keyed and Submit. The folder is a small disk of
// its own, read-only in the failing row (the letter cannot be deleted). A letter that stays
// in the import folder is there to be imported and delivered again: the operator is
// told that it was not deleted. With a writable folder the letter goes and nothing is said.

#include "audit/Audit_Code_Database.h"
#include "forms/Import_Form.h"
#include "indexing/IndexingGlobals.h"
#include "mainwindow/Main_Form.h"
#include "settings/RootSettings.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "support/FileDialogAnswers.h"
#include "support/ProfileWindowTestBase.h"
#include "support/SmallFileSystem.h"
#include "zdx/entry/IndexPanel.h"

#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <sys/mount.h>

namespace {

class ZdxImportFileNotDeletedTest : public ProfileWindowTestBase, public ::testing::WithParamInterface<bool>
{
protected:
    int answerModal(QWidget& window) override
    {
        if (auto* dialog = qobject_cast<QFileDialog*>(&window)) {
            if (chosen.isEmpty()) return int(QDialog::Rejected);
            FileDialogAnswers::selectFiles(*dialog, chosen);
            return int(QDialog::Accepted);
        }
        if (auto* import = qobject_cast<Import_Form*>(&window)) {
            import->Import_Button->click();
            return 0;
        }
        return ProfileWindowTestBase::answerModal(window);
    }
    void TearDown() override
    {
        Indexing() = IndexingGlobals{};
        ProfileWindowTestBase::TearDown();
        inbox.reset();
    }

    QStringList chosen;
    std::unique_ptr<SmallFileSystem> inbox;
};

TEST_P(ZdxImportFileNotDeletedTest, AnImportFileThatStaysIsSaid)
{
    const bool readOnly = GetParam();
    const QString folder = tmp.file(QStringLiteral("in"));
    inbox = std::make_unique<SmallFileSystem>(folder, 1024);
    if (!inbox->mounted()) GTEST_SKIP() << inbox->failure().toStdString();
    const QString letter = folder + QStringLiteral("/letter.tif");
    ASSERT_TRUE(TiffTestFiles::writeBilevel(letter, seeds(1)));
    if (readOnly)
        ASSERT_EQ(::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs",
                          MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, "size=1024k"),
                  0);

    useSettings("\r\n[ZDX]\r\nZDXNames=\"Forms\"\r\nLastZDXName=\"Forms\"\r\n",
                "IntegrationType=\"ZDX\"\r\nZDXName=\"Forms\"\r\nDefOutputDirectory=\"" + out.toUtf8() +
                    "\"\r\nUseBatchScanning=True\r\nUseFixedPageCount=True\r\nFixedPageCount=1\r\n"
                    "DeleteImportFileAfterProfiling=True\r\n");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Audit_Code::PrepareAuditDatabase());
    Indexing() = IndexingGlobals{};
    Profiling().DocumentIndexed = false;
    ZDX_Class& z = *root->CurrentZDX();
    z.setSuppressZDXMessages(true);
    ASSERT_TRUE(z.Fields().AddNew(0, -1));
    z.Fields().item_index(0)->setName(QStringLiteral("Invoice No"));

    chosen = {letter};
    form->menus->mnuImport->setEnabled(true);
    form->menus->mnuImport->trigger();
    ASSERT_TRUE(form->isDocumentLoaded()) << prompts().join(u'|').toStdString();
    ASSERT_EQ(Startup().OpenedFilePath, letter);
    pressProfile();
    ASSERT_TRUE(form->fraZDX->isVisibleTo(form.get())) << prompts().join(u'|').toStdString();
    form->setFieldValue(0, QStringLiteral("INV7"));
    form->indexPanel->Submit_Button->click();

    // The document and its index are delivered in both rows.
    ASSERT_FALSE(QDir(out).entryList({"*.tif"}, QDir::Files).isEmpty())
        << QDir(out).entryList(QDir::Files).join(u' ').toStdString() << " " << prompts().join(u'|').toStdString();
    if (!readOnly) {
        EXPECT_FALSE(QFileInfo::exists(letter));
        EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'|').toStdString();
        return;
    }
    ASSERT_TRUE(QFileInfo::exists(letter));
    // The letter is still in the import folder: the operator hears of it, naming it.
    EXPECT_TRUE(prompts().join(u'|').contains(QStringLiteral("letter.tif")))
        << "nothing names the import file that stayed; boxes: " << prompts().join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(ImportFolder, ZdxImportFileNotDeletedTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ReadOnly" : "Writable");
                         });

} // namespace
