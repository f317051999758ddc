// The e-mail dialog's Save Settings as the operator meets it: the real start-up on the
// shipped settings, an e-mail job that asks before it sends, Profile from the main window,
// and Save Settings in the dialog that comes up. A text the settings file cannot hold is
// named before anything is written; a save on a full disk is said; either way the texts
// stay on screen and the settings file holds what it held (never some of the four texts).
// With room on the disk the four texts are stored and the next start reads them back.

#include "forms/SendEmail_Form.h"
#include "mainwindow/ShippedProfileTestBase.h"
#include "support/SmallFileSystem.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace send_email_save_settings {

QByteArray storedSettingsBytes()
{
    QFile f(RequireSettings().MainStore().FileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The four texts of the dialog, as typed or as the job holds them.
struct EmailTexts
{
    QString to, cc, subject, body;
    bool operator==(const EmailTexts&) const = default;
};

std::ostream& operator<<(std::ostream& os, const EmailTexts& t)
{
    return os << '{' << t.to.toStdString() << " | " << t.cc.toStdString() << " | " << t.subject.toStdString()
              << " | " << t.body.toStdString() << '}';
}

EmailTexts jobTexts()
{
    JobSettings_Class* job = RequireSettings().CurrentJob();
    return {job->EmailTo(), job->EmailCC(), job->EmailSubject(), job->EmailBody()};
}

const EmailTexts kStored{QStringLiteral("desk@example.com"), QString(), QStringLiteral("Scans"),
                         QStringLiteral("Attached")};

class SendEmailSaveSettingsRoad : public ShippedProfileTestBase
{
protected:
    void SetUp() override
    {
        ShippedProfileTestBase::SetUp();
        if (HasFatalFailure()) return;
        QString why;
        disks = SmallDataFolders(32768, &why);
        if (disks.empty()) GTEST_SKIP() << why.toStdString();
        out = files.file(QStringLiteral("out"));
        QDir().mkpath(out);
        startWithJob(QByteArray(), "Mailroom",
                     "DefOutputDirectory=\"" + out.toUtf8() +
                         "\"\r\nUseBatchScanning=True\r\nUseFixedPageCount=True\r\nFixedPageCount=2\r\n"
                         "IntegrationType=\"EMAIL\"\r\nAutoSendEmail=False\r\nEmailTo=\"desk@example.com\"\r\n"
                         "EmailSubject=\"Scans\"\r\nEmailBody=\"Attached\"");
        if (HasFatalFailure()) return;
        main().show();
    }
    void TearDown() override
    {
        for (const auto& disk : disks)
            disk->makeRoom();
        ShippedProfileTestBase::TearDown();
        disks.clear();
    }
    int answerModal(QWidget& window) override
    {
        auto* dialog = qobject_cast<SendEmail_Form*>(&window);
        if (!dialog) return 0;
        ++dialogsShown;
        if (inDialog) inDialog(*dialog);
        return dialog->result();
    }
    // F4 on a document of two pages: the job asks in the e-mail dialog, which act handles.
    void profileIntoDialog(std::function<void(SendEmail_Form&)> act)
    {
        inDialog = std::move(act);
        loadPages({10, 11});
        if (HasFatalFailure()) return;
        pressProfile();
        inDialog = nullptr;
    }
    void fillDisks()
    {
        for (const auto& disk : disks)
            ASSERT_TRUE(disk->fill());
    }
    void makeRoom()
    {
        for (const auto& disk : disks)
            ASSERT_TRUE(disk->makeRoom());
    }
    // The program started again on what the settings file holds.
    void startAgain()
    {
        makeRoom();
        Globals_Code::ReleaseGlobals();
        ProfileFile::DropCache();
        int exitCode = -1;
        ASSERT_TRUE(Globals_Code::StartUp(QString(), &exitCode, program.path()));
        ASSERT_EQ(RequireSettings().CurrentJob()->name(), QStringLiteral("Mailroom"));
    }

    std::vector<std::unique_ptr<SmallFileSystem>> disks;
    std::function<void(SendEmail_Form&)> inDialog;
    int dialogsShown = 0;
    QString out;
};

struct SaveCase
{
    const char* name;
    bool fullDisk;
    EmailTexts typed;
    // The words the one message holds, and the box that then has the focus; none for a save
    // that went through.
    const char* told;
    const char* focus;
    // What the next start reads: the texts as stored (typed, without the blanks and line ends
    // around them), or kStored when nothing was written.
    EmailTexts next;
};

const EmailTexts kEdited{QStringLiteral("accounts@example.org"), QStringLiteral("files@example.org"),
                         QStringLiteral("March invoices"), QStringLiteral("Invoices for March\tattached")};

const SaveCase kCases[] = {
    {"full_disk", true, kEdited, "The e-mail settings of job Mailroom could not be saved", "", kStored},
    {"control_character_in_subject", false,
     {kEdited.to, kEdited.cc, QStringLiteral("March\x01invoices"), kEdited.body}, "The text in Subject cannot be saved",
     "Subject_TextBox", kStored},
    {"control_character_in_cc", false,
     {kEdited.to, QStringLiteral("files\x1b@example.org"), kEdited.subject, kEdited.body},
     "The text in CC cannot be saved", "CC_TextBox", kStored},
    // The job keeps the message on one line of the file: a line break inside it is refused
    // (after To, CC and Subject, which the file could hold).
    {"line_break_inside_the_message", false,
     {kEdited.to, kEdited.cc, kEdited.subject, QStringLiteral("Invoices for March\nattached")},
     "The text in Message cannot be saved: a setting cannot hold a line break", "Body_TextBox", kStored},
    {"control_character_in_the_message", false,
     {kEdited.to, kEdited.cc, kEdited.subject, QStringLiteral("Invoices for March\x07")},
     "The text in Message cannot be saved: a setting cannot hold a control character", "Body_TextBox", kStored},
    // A line end typed after the message is no line break inside it: it is not stored.
    {"room_on_the_disk", false,
     {QStringLiteral(" accounts@example.org "), kEdited.cc, kEdited.subject, kEdited.body + QStringLiteral("\n\n")},
     "", "", kEdited},
};

class SendEmailSaveSettings : public SendEmailSaveSettingsRoad, public ::testing::WithParamInterface<SaveCase>
{
};

TEST_P(SendEmailSaveSettings, SaveSettingsStoresTheFourTextsInOneWriteOrSaysWhyNot)
{
    const SaveCase& c = GetParam();
    ASSERT_EQ(jobTexts(), kStored);
    QByteArray before, afterSave;
    EmailTexts onScreen, heldInMemory;
    QString focusName;
    bool stillOpen = false;
    QList<MsgBoxRequest> told;
    profileIntoDialog([&](SendEmail_Form& d) {
        d.show();
        d.To_TextBox->setText(c.typed.to);
        d.CC_TextBox->setText(c.typed.cc);
        d.Subject_TextBox->setText(c.typed.subject);
        d.Body_TextBox->setPlainText(c.typed.body);
        if (c.fullDisk) fillDisks();
        const int boxesBefore = int(boxes.requests().size());
        before = storedSettingsBytes();
        d.SaveSettings_Button->click();
        told = boxes.requests().mid(boxesBefore);
        afterSave = storedSettingsBytes();
        heldInMemory = jobTexts();
        onScreen = {d.To_TextBox->text(), d.CC_TextBox->text(), d.Subject_TextBox->text(),
                    d.Body_TextBox->toPlainText()};
        focusName = d.focusWidget() ? d.focusWidget()->objectName() : QString();
        stillOpen = d.isVisible() && d.result() != QDialog::Accepted;
        makeRoom();
        d.Cancel_Button->click();
    });
    ASSERT_EQ(dialogsShown, 1);
    ASSERT_FALSE(before.isEmpty());
    EXPECT_TRUE(stillOpen) << "Save Settings keeps the dialog open";
    EXPECT_EQ(onScreen, c.typed) << "the texts stay on screen as typed";
    if (*c.told) {
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].prompt.contains(QLatin1String(c.told))) << told[0].prompt.toStdString();
        EXPECT_EQ(told[0].style & 0x70, int(MsgBoxStyle::Exclamation)) << told[0].prompt.toStdString();
        EXPECT_EQ(afterSave, before) << "nothing of the four texts was written";
    } else {
        EXPECT_TRUE(told.isEmpty()) << told.value(0).prompt.toStdString();
        EXPECT_NE(afterSave, before);
    }
    if (*c.focus) {
        EXPECT_EQ(focusName, QLatin1String(c.focus));
        EXPECT_EQ(heldInMemory, kStored) << "a refused text changes nothing, not even the job in memory";
    }

    startAgain();
    if (HasFatalFailure()) return;
    EXPECT_EQ(jobTexts(), c.next) << "the next start";
}

INSTANTIATE_TEST_SUITE_P(Cases, SendEmailSaveSettings, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The operator who was told of the full disk makes room and presses Save Settings again: the
// texts still on screen are stored then, all four, and the next start reads them.
TEST_F(SendEmailSaveSettingsRoad, SaveAgainWithRoomStoresWhatStayedOnScreen)
{
    QList<MsgBoxRequest> told;
    profileIntoDialog([&](SendEmail_Form& d) {
        d.show();
        d.To_TextBox->setText(kEdited.to);
        d.CC_TextBox->setText(kEdited.cc);
        d.Subject_TextBox->setText(kEdited.subject);
        d.Body_TextBox->setPlainText(kEdited.body);
        fillDisks();
        const int boxesBefore = int(boxes.requests().size());
        d.SaveSettings_Button->click();
        makeRoom();
        d.SaveSettings_Button->click();
        told = boxes.requests().mid(boxesBefore);
        d.Cancel_Button->click();
    });
    ASSERT_EQ(dialogsShown, 1);
    ASSERT_EQ(told.size(), 1) << "only the first save is told of";
    EXPECT_TRUE(told[0].prompt.contains(QStringLiteral("could not be saved"))) << told[0].prompt.toStdString();
    startAgain();
    if (HasFatalFailure()) return;
    EXPECT_EQ(jobTexts(), kEdited);
}

} // namespace send_email_save_settings
