// ZDX Admin when what the operator asked for cannot be stored: OK, Apply and Delete with
// the settings file on a disk that is full (a small file system of its own, filled up), and
// a text the settings file cannot hold (a control character or a line break pasted into a
// box or a grid cell). The window says so, keeps the edits on screen, stores nothing half,
// and a fresh start reads what the file really holds; with room the same steps are stored.

#include "settings/UserSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Collection.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "support/MainFormTestBase.h"
#include "support/SmallFileSystem.h"
#include "support/Text.h"
#include "zdx/designer/ZDXDesignerGlobals.h"
#include "zdx/designer/ZDX_Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <functional>
#include <memory>

namespace {

constexpr int kNameColumn = 1;
constexpr int kDefaultColumn = 2;

class ZdxAdminNotSavedTest : public MainFormTestBase
{
protected:
    ZdxAdminNotSavedTest() : MainFormTestBase(MsgBoxResult::No) {}

    void SetUp() override
    {
        MainFormTestBase::SetUp();
        if (HasFatalFailure()) return;
        disk = std::make_unique<SmallFileSystem>(tmp.file(q("disk")), 512);
        if (!disk->mounted()) GTEST_SKIP() << disk->failure().toStdString();
        // The settings file on the small disk, read from there as a start does.
        settingsFile = tmp.file(q("disk/Velmora.cfg"));
        ASSERT_TRUE(QFile::copy(root->MainStore().FileName(), settingsFile));
        startFrom();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(root->UserSettings().SettingsStore()->FileName(), settingsFile)
            << "the ZDXs live in this file";
        // Two stored ZDXs, each with a field and a server of its own.
        ZDX_Collection& zdxs = root->UserSettings().ZDXS();
        for (const QString& name : {q("Invoices"), q("Letters")}) {
            ASSERT_TRUE(zdxs.AddNew(name, QString()));
            ZDX_Class& z = *zdxs.Item(name);
            ASSERT_TRUE(z.Load());
            z.Fields().Resize(1);
            z.Fields().item_index(0)->setName(q("Number"));
            z.setMeridioServer(q("http://stored/") + name);
            ASSERT_TRUE(z.Save());
        }
        root->UserSettings().setLastZDXName(q("Invoices"));
        ASSERT_TRUE(root->UserSettings().Save(false));
        startFrom();
    }
    void TearDown() override
    {
        ZDXDesigner() = ZDXDesignerGlobals{};
        MainFormTestBase::TearDown();
        disk.reset();
    }

    // The settings read again from the file, as the next start does.
    void startFrom()
    {
        InstallSettings(nullptr);
        root.reset();
        ProfileFile::DropCache();
        root = std::make_unique<VelmoraSettings_Class>();
        root->MainStore().setFileName(settingsFile);
        root->MainStore().setUseRegistry(false);
        ASSERT_TRUE(root->Load());
        InstallSettings(root.get());
    }
    QByteArray fileBytes() const { return TempFolder::read(settingsFile); }
    // The file without the line of the tab the window opens on next, which a change of tab
    // stores at once.
    QByteArray fileBytesBesideTheTab() const
    {
        QByteArray out;
        for (const QByteArray& line : fileBytes().split('\n'))
            if (!line.startsWith("LastZDXTab=")) out += line + '\n';
        return out;
    }

    // A ZDX as a fresh start reads it.
    struct Stored
    {
        bool listed = false;
        QString server;
        QString firstField;
    };
    Stored storedAfterStart(const QString& name)
    {
        startFrom();
        Stored out;
        const auto z = root->UserSettings().ZDXS().Item(name);
        if (!z) return out;
        out.listed = true;
        EXPECT_TRUE(z->Load());
        out.server = z->MeridioServer();
        const auto field = z->Fields().item_index(0);
        out.firstField = field ? field->Name() : QString();
        return out;
    }

    static void click(ZDX_Form& w, const char* button)
    {
        auto* b = w.findChild<QPushButton*>(QLatin1String(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    static void choose(ZDX_Form& w, const QString& name)
    {
        const int index = w.ZDX_ComboBox->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        w.ZDX_ComboBox->setCurrentIndex(index);
        Q_EMIT w.ZDX_ComboBox->activated(index);
    }
    static QStringList entries(const QComboBox& list)
    {
        QStringList out;
        for (int i = 0; i < list.count(); ++i)
            out << list.itemText(i);
        return out;
    }
    QStringList saidSince(qsizetype before) const { return boxes.prompts().mid(before); }

    std::unique_ptr<SmallFileSystem> disk;
    QString settingsFile;
};

// OK and Apply on a full disk: told, the window stays open with the edits, the file keeps
// what it held; with room the same edits are stored.
TEST_F(ZdxAdminNotSavedTest, OkAndApplyOnAFullDiskSayNotSavedAndKeepTheEdits)
{
    const struct
    {
        const char* what;
        bool full;
        const char* button;
    } cases[] = {
        {"OK on a full disk", true, "Save_Button"},
        {"Apply on a full disk", true, "Apply_Button"},
        {"OK with room", false, "Save_Button"},
        {"Apply with room", false, "Apply_Button"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(disk->makeRoom());
        startFrom();
        ASSERT_FALSE(HasFatalFailure());
        const Stored before = storedAfterStart(q("Invoices"));
        const Stored letters = storedAfterStart(q("Letters"));
        const QString server = q("http://edited/%1").arg(++n);
        const QString fieldName = q("Total %1").arg(n);
        {
            ZDX_Form w;
            ASSERT_EQ(w.ZDX_ComboBox->currentText(), q("Invoices"));
            const QByteArray held = fileBytes();
            if (c.full) ASSERT_TRUE(disk->fill());
            const qsizetype shown = boxes.prompts().size();
            w.MeridioServer_TextBox->setText(server);
            w.Zone_Grid->item(0, kNameColumn)->setText(fieldName);
            click(w, c.button);
            const QStringList said = saidSince(shown);
            if (c.full) {
                ASSERT_EQ(said.size(), 1) << said.join(u'|').toStdString();
                EXPECT_TRUE(said[0].startsWith(q("ZDX Invoices could not be saved")))
                    << said[0].toStdString();
                EXPECT_TRUE(said[0].contains(q("still on screen")));
                EXPECT_NE(w.result(), int(QDialog::Accepted)) << "the window stays open";
                EXPECT_EQ(w.MeridioServer_TextBox->text(), server) << "the edits stay on screen";
                EXPECT_EQ(w.Zone_Grid->item(0, kNameColumn)->text(), fieldName);
                EXPECT_TRUE(w.ZDX_NeedsSaving()) << "and are still to be saved";
                EXPECT_EQ(fileBytes(), held) << "nothing of them was written";
                // Cancel is still there to leave without them.
                click(w, "Cancel_Button");
                EXPECT_EQ(w.result(), int(QDialog::Rejected));
            } else {
                EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();
                if (QLatin1String(c.button) == QLatin1String("Save_Button"))
                    EXPECT_EQ(w.result(), int(QDialog::Accepted));
                else
                    w.done(QDialog::Accepted);
            }
        }
        ASSERT_TRUE(disk->makeRoom());
        const Stored after = storedAfterStart(q("Invoices"));
        EXPECT_TRUE(after.listed);
        EXPECT_EQ(after.server, c.full ? before.server : server);
        EXPECT_EQ(after.firstField, c.full ? before.firstField : fieldName);
        const Stored otherAfter = storedAfterStart(q("Letters"));
        EXPECT_EQ(otherAfter.server, letters.server) << "nothing stored before is lost";
        EXPECT_EQ(otherAfter.firstField, letters.firstField);
    }
}

// Delete on a full disk: told, the ZDX stays in the list and in the file as it was, and a
// later Delete with room deletes it; with room it goes from the list and from the file.
TEST_F(ZdxAdminNotSavedTest, DeleteOnAFullDiskLeavesTheZdxInTheListAndTheFile)
{
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "full disk" : "room");
        ASSERT_TRUE(disk->makeRoom());
        startFrom();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(root->UserSettings().ZDXS().Contains(q("Letters")));
        {
            ZDX_Form w;
            choose(w, q("Letters"));
            ASSERT_EQ(w.ZDX_ComboBox->currentText(), q("Letters"));
            const QByteArray held = fileBytes();
            if (full) ASSERT_TRUE(disk->fill());
            const qsizetype shown = boxes.prompts().size();
            boxes.queueAnswer(MsgBoxResult::Yes);
            click(w, "Delete_Button");
            const QStringList said = saidSince(shown);
            ZDX_Collection& zdxs = root->UserSettings().ZDXS();
            if (full) {
                ASSERT_EQ(said.size(), 2) << said.join(u'|').toStdString();
                EXPECT_EQ(said[0], q("Are you sure you want to delete ZDX Letters?"));
                EXPECT_TRUE(said[1].startsWith(q("ZDX Letters could not be deleted")))
                    << said[1].toStdString();
                EXPECT_TRUE(said[1].contains(q("still in the list")));
                EXPECT_TRUE(entries(*w.ZDX_ComboBox).contains(q("Letters")));
                EXPECT_EQ(w.ZDX_ComboBox->currentText(), q("Letters"));
                EXPECT_EQ(zdxs.names(), (QStringList{q("_Default"), q("Invoices"), q("Letters")}))
                    << "back at its place";
                const auto kept = zdxs.Item(q("Letters"));
                ASSERT_NE(kept, nullptr);
                EXPECT_NE(kept->SettingsStore(), nullptr) << "still stored where it was";
                EXPECT_EQ(kept->MeridioServer(), q("http://stored/Letters"));
                ASSERT_NE(kept->Fields().item_index(0), nullptr);
                EXPECT_EQ(kept->Fields().item_index(0)->Name(), q("Number"));
                EXPECT_EQ(fileBytes(), held) << "the file still holds it";
                // With room again, the same Delete goes through.
                ASSERT_TRUE(disk->makeRoom());
                boxes.queueAnswer(MsgBoxResult::Yes);
                const qsizetype again = boxes.prompts().size();
                click(w, "Delete_Button");
                EXPECT_EQ(saidSince(again).size(), 1) << saidSince(again).join(u'|').toStdString();
            } else {
                ASSERT_EQ(said.size(), 1) << said.join(u'|').toStdString();
            }
            EXPECT_FALSE(entries(*w.ZDX_ComboBox).contains(q("Letters")));
            EXPECT_FALSE(zdxs.Contains(q("Letters")));
            w.done(QDialog::Rejected);
        }
        EXPECT_FALSE(storedAfterStart(q("Letters")).listed) << "the next start does not bring it back";
        EXPECT_FALSE(fileBytes().contains("http://stored/Letters")) << "its sections went with it";
        EXPECT_EQ(storedAfterStart(q("Invoices")).server, q("http://stored/Invoices"));
        // Letters again for the next row.
        if (full) {
            ZDX_Collection& zdxs = root->UserSettings().ZDXS();
            ASSERT_TRUE(zdxs.AddNew(q("Letters"), QString()));
            ZDX_Class& z = *zdxs.Item(q("Letters"));
            ASSERT_TRUE(z.Load());
            z.Fields().Resize(1);
            z.Fields().item_index(0)->setName(q("Number"));
            z.setMeridioServer(q("http://stored/Letters"));
            ASSERT_TRUE(z.Save());
        }
    }
}

// A control character or a line break pasted into a box or a grid cell: OK refuses, naming
// the box and showing its tab, before anything is written; the other edits stay on screen.
TEST_F(ZdxAdminNotSavedTest, TextTheSettingsFileCannotHoldIsRefusedAtOkNamingTheBox)
{
    const struct
    {
        const char* what;
        std::function<QWidget*(ZDX_Form&)> paste; // the box that gets the text
        const char* named;
    } cases[] = {
        {"control character in a text box",
         [](ZDX_Form& w) {
             w.MeridioServer_TextBox->setText(q("http://records\x07.example/"));
             return static_cast<QWidget*>(w.MeridioServer_TextBox);
         },
         "The text in Server cannot be saved: a setting cannot hold a control character"},
        {"line break in a text box",
         [](ZDX_Form& w) {
             w.MeridioServer_TextBox->setText(q("http://records\n.example/"));
             return static_cast<QWidget*>(w.MeridioServer_TextBox);
         },
         "The text in Server cannot be saved: a setting cannot hold a line break"},
        {"control character in a grid cell",
         [](ZDX_Form& w) {
             w.Zone_Grid->item(0, kNameColumn)
                 ->setText(q("Num\x01"
                             "ber"));
             return static_cast<QWidget*>(w.Zone_Grid);
         },
         "The text in Field Name of row 1 cannot be saved: a setting cannot hold a control character"},
        {"line break in a grid cell",
         [](ZDX_Form& w) {
             w.Zone_Grid->item(0, kDefaultColumn)->setText(q("first\r\nsecond"));
             return static_cast<QWidget*>(w.Zone_Grid);
         },
         "The text in Default Value (or list of values) of row 1 cannot be saved: a setting cannot hold a "
         "line "
         "break"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startFrom();
        ASSERT_FALSE(HasFatalFailure());
        const QByteArray held = fileBytesBesideTheTab();
        ZDX_Form w;
        ASSERT_EQ(w.ZDX_ComboBox->currentText(), q("Invoices"));
        // Another edit of the same OK, on another tab.
        w.ZDX_SSTab->setCurrentIndex(0);
        const bool print = !w.DisableZDXPrint_Checkbox->isChecked();
        w.DisableZDXPrint_Checkbox->setChecked(print);
        QWidget* box = c.paste(w);
        const qsizetype shown = boxes.prompts().size();
        click(w, "Save_Button");
        const QStringList said = saidSince(shown);
        ASSERT_EQ(said.size(), 1) << said.join(u'|').toStdString();
        EXPECT_TRUE(said[0].startsWith(QString::fromUtf8(c.named))) << said[0].toStdString();
        EXPECT_NE(w.result(), int(QDialog::Accepted)) << "the window stays open";
        EXPECT_TRUE(w.ZDX_SSTab->currentWidget()->isAncestorOf(box)) << "the box is shown";
        EXPECT_EQ(w.DisableZDXPrint_Checkbox->isChecked(), print) << "the other edit stays on screen";
        EXPECT_EQ(fileBytesBesideTheTab(), held) << "nothing was written";
        w.done(QDialog::Rejected);
    }
    EXPECT_EQ(storedAfterStart(q("Invoices")).server, q("http://stored/Invoices"));
    EXPECT_EQ(storedAfterStart(q("Invoices")).firstField, q("Number"));
}

} // namespace
