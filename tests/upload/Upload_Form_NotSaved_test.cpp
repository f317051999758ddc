// The Upload Admin window (Admin "&Upload") when what it stores does not reach the settings
// file: the file on a small disk that is full, or a box holding a pasted control character or
// line break. Apply, OK, New and Delete say so, keep the operator's edits on screen (OK does
// not close), and a fresh load of the settings file shows what was really stored; with room
// on the disk the same edits are stored.
#include "connectors/common/UploadGlobals.h"
#include "forms/InputBox_Dialog.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/ini/ProfileFile.h"
#include "settings/Upload_Class.h"
#include "settings/Uploads_Collection.h"
#include "support/MainFormTestBase.h"
#include "support/SmallFileSystem.h"
#include "upload/admin/Upload_Form.h"

#include <QAction>
#include <QComboBox>

#include <deque>
#include <functional>
#include <memory>

namespace {

// Two upload types beside "_Default", both DocuShare with the file path in field 1.
const QByteArray kNotSavedUploads =
    "\r\n[Upload]\r\nUploadNames=\"_Default;Invoices;Letters\"\r\nLastUploadName=\"Invoices\"\r\n"
    "\r\n[Upload_Invoices]\r\nEDRMSTab=\"DocuShare\"\r\nInputFieldNumber0=1\r\n"
    "DocuShareServerURL=\"http://stored.example\"\r\nFieldDelimiter=\";\"\r\n"
    "\r\n[Upload_Letters]\r\nEDRMSTab=\"DocuShare\"\r\nInputFieldNumber0=1\r\n";

const QString kStoredUrl = QStringLiteral("http://stored.example");
const QString kEditedUrl = QStringLiteral("http://edited.example");

class UploadFormNotSavedTest : public MainFormTestBase
{
protected:
    UploadFormNotSavedTest() : MainFormTestBase(MsgBoxResult::Yes) { settingsBeforeForm = kNotSavedUploads; }

    void SetUp() override
    {
        MainFormTestBase::SetUp();
        if (HasFatalFailure()) return;
        UploadState() = UploadGlobals{};
        // The settings file moves onto a disk of its own, which a test fills.
        disk = std::make_unique<SmallFileSystem>(tmp.file(QStringLiteral("disk")), 512);
        if (!disk->mounted()) GTEST_SKIP() << disk->failure().toStdString();
        settingsPath = disk->path() + QStringLiteral("/Velmora.cfg");
        ASSERT_TRUE(QFile::copy(tmp.file(QStringLiteral("Velmora.cfg")), settingsPath));
        ProfileFile::DropCache();
        root->MainStore().setFileName(settingsPath);
    }
    void TearDown() override
    {
        MainFormTestBase::TearDown();
        disk.reset();
    }

    int answerModal(QWidget& window) override
    {
        if (auto* upload = qobject_cast<Upload_Form*>(&window)) {
            if (act) act(*upload);
            return upload->result();
        }
        if (auto* input = qobject_cast<InputBox_Dialog*>(&window)) {
            if (names.empty()) return int(QDialog::Rejected);
            input->txtInput->setText(names.front());
            names.pop_front();
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    }

    // Admin "&Upload", with the test acting in the window as the operator.
    void openFromAdmin(std::function<void(Upload_Form&)> onWindow)
    {
        act = std::move(onWindow);
        QAction* item = form->menus->Admin_MenuItem[3];
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        act = nullptr;
    }

    // The settings file as the next start reads it: a root object of its own.
    std::unique_ptr<VelmoraSettings_Class> freshLoad() const
    {
        ProfileFile::DropCache();
        auto fresh = std::make_unique<VelmoraSettings_Class>();
        fresh->MainStore().setFileName(settingsPath);
        EXPECT_TRUE(fresh->Load());
        return fresh;
    }
    QStringList storedTypes() const { return freshLoad()->UserSettings().Uploads().names(); }
    // The stored server address of the upload type, as a fresh load reads it.
    QString storedUrl(const QString& type) const
    {
        const auto fresh = freshLoad();
        const auto upload = fresh->UserSettings().Uploads().Item(type);
        if (!upload) return QStringLiteral("(no upload type ") + type + u')';
        EXPECT_TRUE(upload->isLoaded() || upload->Load());
        return upload->value(Upload_Class::Key_DocuShareServerURL).toString();
    }
    QStringList promptsWith(const QString& words) const { return boxes.prompts().filter(words); }

    std::unique_ptr<SmallFileSystem> disk;
    QString settingsPath;
    std::function<void(Upload_Form&)> act;
    std::deque<QString> names;
};

// Apply and OK, each on a full disk and with a text the settings file cannot hold in a box:
// said, kept on screen, nothing stored; with room and a clean box, stored.
struct RefusedSave
{
    const char* name;
    bool fullDisk;       // the settings file's disk is full
    const char* pasted;  // a text pasted into the delimiter box ("" for none)
    bool ok;             // OK rather than Apply
    const char* told;    // the words of the box that says so
};

class UploadFormRefusedSave : public UploadFormNotSavedTest, public ::testing::WithParamInterface<RefusedSave>
{
};

TEST_P(UploadFormRefusedSave, IsSaidKeepsTheEditsAndStoresNothingUntilItCan)
{
    const RefusedSave& c = GetParam();
    if (c.fullDisk) ASSERT_TRUE(disk->fill());
    const QString pasted = QString::fromUtf8(c.pasted);
    openFromAdmin([&](Upload_Form& w) {
        ASSERT_EQ(w.cmbUploadTypes->currentText(), QStringLiteral("Invoices"));
        ASSERT_EQ(w.txtDocuShareServerURL->text(), kStoredUrl);
        w.txtDocuShareServerURL->setText(kEditedUrl);
        if (!pasted.isEmpty()) w.FieldDelimiter_TextBox->setText(pasted);
        (c.ok ? w.cmdOK : w.cmdApply)->click();

        EXPECT_EQ(promptsWith(QString::fromUtf8(c.told)).size(), 1) << boxes.prompts().join(u'|').toStdString();
        EXPECT_NE(w.result(), int(QDialog::Accepted)) << "the window stays open";
        EXPECT_EQ(w.txtDocuShareServerURL->text(), kEditedUrl) << "the edit stays on screen";
        if (!pasted.isEmpty()) EXPECT_EQ(w.FieldDelimiter_TextBox->text(), pasted);
        EXPECT_EQ(storedUrl(QStringLiteral("Invoices")), kStoredUrl) << "nothing of it was stored";

        // With room on the disk and the box mended, the same press stores the edits.
        ASSERT_TRUE(disk->makeRoom());
        w.FieldDelimiter_TextBox->setText(QStringLiteral("|"));
        const qsizetype said = boxes.prompts().size();
        (c.ok ? w.cmdOK : w.cmdApply)->click();
        EXPECT_EQ(boxes.prompts().size(), said) << boxes.prompts().join(u'|').toStdString();
        if (c.ok) EXPECT_EQ(w.result(), int(QDialog::Accepted));
    });
    EXPECT_EQ(storedUrl(QStringLiteral("Invoices")), kEditedUrl);
}

INSTANTIATE_TEST_SUITE_P(
    Saves, UploadFormRefusedSave,
    ::testing::Values(RefusedSave{"ApplyFullDisk", true, "", false, "Upload Invoices could not be saved"},
                      RefusedSave{"OkFullDisk", true, "", true, "Upload Invoices could not be saved"},
                      RefusedSave{"ApplyControlCharacter", false, "a\x01" "b", false, "The text in Field Delimiter cannot be saved"},
                      RefusedSave{"OkControlCharacter", false, "a\x1b" "b", true, "The text in Field Delimiter cannot be saved"},
                      RefusedSave{"ApplyLineBreak", false, "a\r\nb", false, "The text in Field Delimiter cannot be saved"},
                      RefusedSave{"OkLineBreak", false, "a\nb", true, "The text in Field Delimiter cannot be saved"}),
    [](const ::testing::TestParamInfo<RefusedSave>& info) { return std::string(info.param.name); });

// New on a full disk: said, no list entry, the next start has no such type; with room, made.
TEST_F(UploadFormNotSavedTest, NewOnAFullDiskIsSaidAndAddsNothing)
{
    ASSERT_TRUE(disk->fill());
    names = {QStringLiteral("Receipts"), QStringLiteral("Receipts")};
    openFromAdmin([&](Upload_Form& w) {
        w.New_Button->click();
        EXPECT_EQ(promptsWith(QStringLiteral("Upload Receipts could not be saved")).size(), 1)
            << boxes.prompts().join(u'|').toStdString();
        EXPECT_EQ(w.cmbUploadTypes->findText(QStringLiteral("Receipts")), -1);
        EXPECT_EQ(w.cmbUploadTypes->currentText(), QStringLiteral("Invoices"));
        EXPECT_FALSE(root->UserSettings().Uploads().Contains(QStringLiteral("Receipts")));
        EXPECT_FALSE(storedTypes().contains(QStringLiteral("Receipts")));

        ASSERT_TRUE(disk->makeRoom());
        w.New_Button->click();
        EXPECT_EQ(w.cmbUploadTypes->currentText(), QStringLiteral("Receipts"));
    });
    EXPECT_TRUE(storedTypes().contains(QStringLiteral("Receipts")));
}

// Delete on a full disk: said, the type stays in the list and in the settings file; with room,
// it goes from both.
TEST_F(UploadFormNotSavedTest, DeleteOnAFullDiskIsSaidAndKeepsTheType)
{
    ASSERT_TRUE(disk->fill());
    openFromAdmin([&](Upload_Form& w) {
        ASSERT_EQ(w.cmbUploadTypes->currentText(), QStringLiteral("Invoices"));
        w.Delete_Button->click(); // Yes
        EXPECT_EQ(promptsWith(QStringLiteral("Upload Invoices could not be deleted")).size(), 1)
            << boxes.prompts().join(u'|').toStdString();
        EXPECT_NE(w.cmbUploadTypes->findText(QStringLiteral("Invoices")), -1) << "the entry stays in the list";
        EXPECT_TRUE(storedTypes().contains(QStringLiteral("Invoices")));

        ASSERT_TRUE(disk->makeRoom());
        w.cmbUploadTypes->setCurrentIndex(w.cmbUploadTypes->findText(QStringLiteral("Invoices")));
        w.Delete_Button->click(); // Yes
        EXPECT_EQ(w.cmbUploadTypes->findText(QStringLiteral("Invoices")), -1);
    });
    EXPECT_FALSE(storedTypes().contains(QStringLiteral("Invoices")));
    EXPECT_TRUE(storedTypes().contains(QStringLiteral("Letters")));
}

} // namespace
