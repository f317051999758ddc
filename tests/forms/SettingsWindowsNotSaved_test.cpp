// The settings windows' OK when what the operator typed cannot be stored: with the settings
// file on a disk that is full, and with a control character pasted into a text box. The
// window says so, stays open with the edits on it, and the settings file holds what it held
// before (the next start reads nothing of the edits).

#include "forms/BarcodeSettings_Form.h"
#include "forms/FormsTestSupport.h"
#include "forms/Option_Form.h"
#include "forms/OutputImageOptions_Form.h"
#include "support/MsgBoxRecorder.h"
#include "support/SmallFileSystem.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// What a case does in its window (the edit, then OK) and what it checks of the window then.
struct WindowCase
{
    const char* what;
    bool fullDisk;
    // Opens the window through its entry; act runs while it is open, before it is cancelled.
    std::function<void(const std::function<void(QDialog&)>& act)> open;
    // Edits the window and presses its OK; the box that now shows the edit.
    std::function<QLineEdit*(QDialog&)> editAndOk;
    QString typed; // what the edit put in that box ("" for a window whose edit is no text)
    // The words the message must hold.
    const char* told;
    // Read from settings loaded afresh from the file: true when the edit was stored.
    std::function<bool(VelmoraSettings_Class&)> stored;
};

class SettingsWindowsNotSaved : public CaptureSettingsTest
{
protected:
    // The settings file moved onto a small disk of its own, loaded from there.
    bool settingsOnSmallDisk()
    {
        disk = std::make_unique<SmallFileSystem>(tmp.file(QStringLiteral("disk")), 256);
        if (!disk->mounted()) return false;
        const QString file = disk->path() + QStringLiteral("/Velmora.cfg");
        EXPECT_TRUE(QFile::copy(tmp.file(QStringLiteral("Velmora.cfg")), file));
        loadFrom(file);
        return true;
    }
    void loadFrom(const QString& file)
    {
        InstallSettings(nullptr);
        root.reset();
        ProfileFile::DropCache();
        root = std::make_unique<VelmoraSettings_Class>();
        root->MainStore().setFileName(file);
        ASSERT_TRUE(root->Load());
        ASSERT_NE(root->CurrentJob(), nullptr);
        InstallSettings(root.get());
        settingsFile = file;
    }
    QByteArray fileBytes() const
    {
        QFile f(settingsFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<SmallFileSystem> disk;
    QString settingsFile = tmp.file(QStringLiteral("Velmora.cfg"));
};

// Opens a window of type W through open() and runs act on it while it is shown.
template <typename W>
std::function<void(const std::function<void(QDialog&)>&)> through(std::function<void()> open)
{
    return [open](const std::function<void(QDialog&)>& act) {
        int shown = 0;
        ModalAnswer answer([&](QWidget& w) {
            auto* window = qobject_cast<W*>(&w);
            if (!window) return int(QDialog::Rejected);
            ++shown;
            act(*window);
            return int(QDialog::Rejected);
        });
        open();
        EXPECT_EQ(shown, 1);
    };
}

TEST_F(SettingsWindowsNotSaved, OkThatCannotStoreTheEditsSaysSoAndKeepsThemOnScreen)
{
    const QString controlText = QStringLiteral("mail\x01host");
    // Longer than the room a page of the file has left: the write needs more of the disk.
    const QString longHost = QStringLiteral("mail.") + QString(8000, u'x') + QStringLiteral(".example");
    const WindowCase cases[] = {
        {"Options, full disk", true,
         [](const std::function<void(QDialog&)>& act) {
             Option_Form window;
             ModalAnswer answer([&](QWidget& w) {
                 if (&w != &window) return int(QDialog::Rejected);
                 act(window);
                 return int(QDialog::Rejected);
             });
             ShowModal(window);
         },
         [&](QDialog& d) {
             auto& w = static_cast<Option_Form&>(d);
             w.txtSMTPHost->setText(longHost);
             w.Save_Button->click();
             return w.txtSMTPHost;
         },
         longHost, "The options could not be saved",
         [](VelmoraSettings_Class& s) { return s.UserSettings().SMTPHost().startsWith(QLatin1String("mail.")); }},
        {"Options, control character", false,
         [](const std::function<void(QDialog&)>& act) {
             Option_Form window;
             ModalAnswer answer([&](QWidget& w) {
                 if (&w != &window) return int(QDialog::Rejected);
                 act(window);
                 return int(QDialog::Rejected);
             });
             ShowModal(window);
         },
         [&](QDialog& d) {
             auto& w = static_cast<Option_Form&>(d);
             w.txtSMTPHost->setText(controlText);
             w.txtSMTPLogin->setText(QStringLiteral("ann")); // another edit of the same OK
             w.Save_Button->click();
             return w.txtSMTPHost;
         },
         controlText, "SMTP Host",
         [](VelmoraSettings_Class& s) {
             return s.UserSettings().SMTPHost().startsWith(QLatin1String("mail")) ||
                    s.UserSettings().SMTPLogin() == QLatin1String("ann");
         }},
        {"Barcode settings, control character", false,
         through<BarcodeSettings_Form>([] { BarcodeSettings_Form::ShowForScan(*RequireSettings().CurrentJob(), 1); }),
         [&](QDialog& d) {
             auto& w = static_cast<BarcodeSettings_Form&>(d);
             w.txtStartsWith->setText(controlText);
             w.OK_Button->click();
             return w.txtStartsWith;
         },
         controlText, "",
         [](VelmoraSettings_Class&) {
             return RequireSettings().CurrentJob()->BarcodeStartsWith().startsWith(QLatin1String("mail"));
         }},
        {"Output image options, control character", false,
         through<OutputImageOptions_Form>([] { OutputImageOptions_Form::ShowSettings(QStringLiteral("PDF"), QString()); }),
         [&](QDialog& d) {
             auto& w = static_cast<OutputImageOptions_Form&>(d);
             w.txtCopyFolder->setText(controlText);
             w.OK_Button->click();
             return w.txtCopyFolder;
         },
         controlText, "",
         [](VelmoraSettings_Class&) {
             return RequireSettings().CurrentJob()->OutputOriginalFolder().startsWith(QLatin1String("mail"));
         }},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.what);
        useJob("");
        settingsFile = tmp.file(QStringLiteral("Velmora.cfg"));
        disk.reset();
        if (c.fullDisk) {
            if (!settingsOnSmallDisk()) GTEST_SKIP() << disk->failure().toStdString();
        }
        const QByteArray before = fileBytes();
        ASSERT_FALSE(before.isEmpty());
        if (disk) ASSERT_TRUE(disk->fill());

        MsgBoxRecorder boxes;
        bool stayedOpen = false;
        QString shown;
        c.open([&](QDialog& window) {
            QLineEdit* box = c.editAndOk(window);
            stayedOpen = window.result() != QDialog::Accepted;
            if (box) shown = box->text();
        });
        EXPECT_TRUE(stayedOpen) << "the window closed as saved";
        EXPECT_EQ(shown, c.typed) << "the edit is still on screen";
        EXPECT_EQ(boxes.requests().size(), 1) << boxes.prompts().join(u'|').toStdString();
        EXPECT_TRUE(boxes.prompts().value(0).contains(QLatin1String(c.told))) << boxes.prompts().value(0).toStdString();
        // A text refused before the save touches nothing, not even the settings in memory.
        if (!c.fullDisk) EXPECT_FALSE(c.stored(*root)) << "the edit went into the settings";

        // The next start reads what the file held before.
        if (disk) ASSERT_TRUE(disk->makeRoom());
        EXPECT_EQ(fileBytes(), before);
        VelmoraSettings_Class next;
        next.MainStore().setFileName(settingsFile);
        ProfileFile::DropCache();
        ASSERT_TRUE(next.Load());
        EXPECT_FALSE(c.stored(next)) << "the next start reads the edit";
        InstallSettings(nullptr);
        root.reset();
        disk.reset();
    }
}

} // namespace
